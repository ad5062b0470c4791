/*
 * Connects the line screens' editors to the current row of the lines data set. shown() formats a
 * field for display. commit() parses typed text by the field's kind and writes it only when the
 * value differs. leave() and f9() send a field name to the matching LineRules handler. Writes go
 * through ensureEditing, so a browsed row is put into edit only when something actually changes.
 */
#include "lineeditor.h"

#include "linefields.h"

#include "common/dates.h"
#include "common/money.h"
#include "store/dataset.h"

namespace quendo::entry {

namespace f = entry::fields;

QString LineEditor::shown(const EditorField &field)
{
    const store::Field value = m_lines.fieldByName(field.name);
    // Text fields are shown exactly as stored, with no null check.
    if (field.kind == EditorKind::Text)
        return value.asString();
    if (value.isNull())
        return {};
    return field.kind == EditorKind::Date ? common::formatDate(value.asDate())
                                          : common::formatAmount(value.asFloat(), 2);
}

void LineEditor::ensureEditing()
{
    // An empty data set has no row, so edit() is not called.
    if (m_lines.state() == store::DataSetState::Browse && !m_lines.isEmpty())
        m_lines.edit();
}

bool LineEditor::commit(const EditorField &field, const QString &typed)
{
    const store::Field current = m_lines.fieldByName(field.name);
    const QString text = typed.trimmed();
    switch (field.kind) {
    case EditorKind::Date: {
        const QDate date = common::parseDate(text);
        // There is no change when the parsed date equals the stored one, or when unparsable text
        // meets an empty field. Unparsable text over a filled date clears it.
        if (date == current.asDate() || (!date.isValid() && current.isNull()))
            return false;
        ensureEditing();
        if (date.isValid())
            m_lines.fieldByName(field.name).setDate(date);
        else
            m_lines.fieldByName(field.name).clear();
        return true;
    }
    case EditorKind::Amount: {
        const std::optional<double> amount = text.isEmpty() ? std::nullopt : common::parseAmount(text);
        // Non-empty text that doesn't parse is refused without any write, so the editor keeps
        // showing it.
        if (!text.isEmpty() && !amount)
            return false;
        // An equal amount over a filled field, or empty text over a null field, counts as no
        // change and leaves the row in browse.
        if (amount ? (!current.isNull() && current.asFloat() == *amount) : current.isNull())
            return false;
        ensureEditing();
        if (amount)
            m_lines.fieldByName(field.name).setFloat(*amount);
        else
            m_lines.fieldByName(field.name).clear();
        return true;
    }
    case EditorKind::Text:
        break;
    }
    // The typed text is trimmed before both the comparison and the write, so added outer spaces
    // alone are no change.
    if (current.asString() == text)
        return false;
    ensureEditing();
    m_lines.fieldByName(field.name).setString(text);
    return true;
}

FocusMove LineEditor::leave(const QString &field, LeftWith key, bool newLine, bool saveLine)
{
    // Fields are matched by exact name; one without a leave rule gets a default FocusMove.
    if (field == f::kBrutto)
        return m_rules.leaveGross();
    if (field == f::kMwstSchl)
        return m_rules.leaveTaxKey();
    if (field == f::kKtoNr)
        return m_rules.leaveAccount(key);
    if (field == f::kKstNr)
        return m_rules.leaveCostCentre();
    if (field == f::kI2)
        return m_rules.leaveCostUnit();
    if (field == f::kText)
        return m_rules.leaveText(key, newLine, saveLine);
    return {};
}

FocusMove LineEditor::f9(const QString &field)
{
    if (field == f::kMwstSchl)
        return m_rules.taxKeyF9();
    if (field == f::kKtoNr)
        return m_rules.accountF9();
    if (field == f::kKstNr)
        return m_rules.costCentreF9();
    if (field == f::kI2)
        return m_rules.costUnitF9();
    // Stay with no selection keeps focus where F9 was pressed.
    return {FocusTarget::Stay, false};
}

} // namespace quendo::entry
