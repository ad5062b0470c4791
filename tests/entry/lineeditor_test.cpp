/*
 * Tests LineEditor, which turns the text typed into one field of a memory-table line into that
 * field's value. It reports whether the value changed, and it forwards field leave and F9 to
 * LineRules. SetUp appends and posts one payment line, so each test starts in browse on a stored
 * line. The rules and editor work over that table, reference lists that are never filled, and
 * default switches.
 */
#include "choicedialogs.h"

#include "entry/lineeditor.h"
#include "entry/referencelists.h"
#include "store/memtable.h"
#include "store/tables.h"
#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::entry;

namespace {

// One posted line, shown (not in edit), as a screen finds it when the user
// comes onto it.
class LineEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lines.setFieldDefs(store::tables::buchungen().fields);
        lines.open();
        lines.append();
        lines.fieldByName(QStringLiteral("EA")).setString(QStringLiteral("A"));
        lines.fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 20));
        lines.fieldByName(QStringLiteral("Brutto")).setFloat(12.5);
        lines.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Porto"));
        lines.post();
    }

    store::MemTable lines;
    ReferenceLists lists;
    LineSwitches sw;
    test::ScriptedPrompts prompts;
    test::ChoiceDialogs dialogs;
    // Members are built in declaration order, so rules and editor take references to lines, lists,
    // switches, prompts and dialogs only after those exist.
    LineRules rules{lines, lists, sw, prompts, dialogs};
    LineEditor editor{lines, rules};
    // Each EditorField pairs a field name with the kind of editor that parses the typed text.
    const EditorField date{QStringLiteral("Belegdatum"), EditorKind::Date};
    const EditorField gross{QStringLiteral("Brutto"), EditorKind::Amount};
    const EditorField text{QStringLiteral("BuchungsText"), EditorKind::Text};
};

// What is typed reaches the line in every form the editors take; what leaves
// the value as it was does not put the line into edit (edit locks it).
TEST_F(LineEditorTest, TypedTextChangesTheLineOnlyWhenTheValueChanges)
{
    // Cases run in order on the same line, and each commit compares with what the previous case
    // left. So "12,3,4" is not taken and still shows 1234,50, and the second empty gross finds the
    // field already cleared. A two-digit year such as 24 is read as 2024.
    const struct
    {
        const EditorField &field;
        const char *typed;
        bool changes;
        const char *shown;
    } cases[] = {
        {date, "20.03.2024", false, "20.03.2024"},
        {date, " 20032024 ", false, "20.03.2024"},
        {date, "20.03.24", false, "20.03.2024"},
        {date, "21032024", true, "21.03.2024"},
        {date, "5.4.2024", true, "05.04.2024"},
        {date, "22.03.24", true, "22.03.2024"},
        {date, "..", true, ""},
        {date, "", false, ""},
        {gross, "12,50", false, "12,50"},
        {gross, " 12,5 ", false, "12,50"},
        {gross, "1.234,5", true, "1234,50"},
        {gross, "12,3,4", false, "1234,50"},
        {gross, "", true, ""},
        {gross, "", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(editor.commit(c.field, QString::fromUtf8(c.typed)), c.changes);
        EXPECT_EQ(editor.shown(c.field), QString::fromUtf8(c.shown));
    }
    // Cancel drops the edits made by the changing cases and returns the line to its posted values
    // and browse state.
    lines.cancel();

    // Surrounding spaces are trimmed, so " Porto " matches the stored text and the line stays out
    // of edit.
    EXPECT_FALSE(editor.commit(text, QStringLiteral(" Porto ")));
    EXPECT_FALSE(editor.commit(gross, QStringLiteral("12,50")));
    EXPECT_FALSE(editor.commit(date, QStringLiteral("20.03.24")));
    EXPECT_EQ(lines.state(), store::DataSetState::Browse);
    EXPECT_TRUE(editor.commit(text, QStringLiteral("Briefmarken")));
    EXPECT_EQ(lines.state(), store::DataSetState::Edit);
    EXPECT_EQ(editor.shown(text), "Briefmarken");
}

// Leaving a field runs that field's rule; F9 opens a choice only where there is one.
TEST_F(LineEditorTest, LeavingAndF9RunTheRulesOfTheField)
{
    // Leaving gross fills Netto from the amount, as read back through the editor's display of that
    // field.
    editor.commit(gross, QStringLiteral("20,00"));
    editor.leave(gross.name, LeftWith::EnterOrTab, true, true);
    EXPECT_EQ(editor.shown({QStringLiteral("Netto"), EditorKind::Amount}), "20,00");
    EXPECT_EQ(editor.leave(date.name, LeftWith::EnterOrTab, true, true), FocusMove{});
    const FocusMove stay{FocusTarget::Stay, false};
    // F9 on gross or text has no choice to open: the focus stays, with the flag false, and no
    // prompt is shown.
    EXPECT_EQ(editor.f9(gross.name), stay);
    EXPECT_EQ(editor.f9(text.name), stay);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

} // namespace
