#pragma once

#include "linerules.h"

#include <QString>

namespace quendo::store {
class DataSet;
}

namespace quendo::entry {

// How an editor of a line reads what is typed and shows the field.
enum class EditorKind { Text, Date, Amount };

struct EditorField
{
    QString name;
    EditorKind kind = EditorKind::Text;
};

// The editors of a cash or split line without their widgets: what a typed
// text does to the line, what an editor shows, and which rule leaving a
// field or F9 in it runs. Both line screens go through it, so that a field
// behaves the same in both.
class LineEditor
{
public:
    LineEditor(store::DataSet &lines, LineRules &rules) : m_lines(lines), m_rules(rules) {}

    LineRules &rules() { return m_rules; }

    // The field of the current line as its editor shows it: dates as
    // dd.mm.yyyy, amounts with two decimals, empty fields empty.
    QString shown(const EditorField &field);
    // Writes the typed text into the current line, putting a shown line into
    // edit first; true when the value changed. A text that is no amount
    // changes nothing (it stays typed, to be mended); one that is no date
    // empties the date.
    bool commit(const EditorField &field, const QString &typed);
    // Puts the current line into edit unless it is already, or there is none.
    void ensureEditing();

    // The rule of leaving the field; Default for a field without one.
    // newLine/saveLine: whether the buttons that finish the line are enabled.
    FocusMove leave(const QString &field, LeftWith key, bool newLine, bool saveLine);
    // F9 in the field: its choice list; Stay for a field without one.
    FocusMove f9(const QString &field);

private:
    store::DataSet &m_lines;
    LineRules &m_rules;
};

} // namespace quendo::entry
