/*
 * Holds a list of bound widgets and writes into the data set's current row when the user changes
 * one. Each write goes through write(), which puts a browsing, non-empty data set into Edit,
 * swallows a StoreError and calls onChanged only after a successful write. load() fills every
 * widget from the current row with its signals blocked, so showing a row never writes it back.
 */
#include "fieldbinding.h"

#include "store/dataset.h"
#include "store/storeerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace quendo::masterdata::ui {

FieldBinding::FieldBinding(store::DataSet &dataSet, QObject *parent) : QObject(parent), m_dataSet(dataSet) {}

void FieldBinding::bindText(QLineEdit *edit, const QString &field, int decimals, bool writeOnTyping)
{
    m_bound.append({edit, field, decimals, {}, Bound::Kind::Text});
    if (!writeOnTyping)
        return;
    // A copy, so later appends to m_bound cannot leave the lambda with a dangling reference.
    const Bound bound = m_bound.last();
    // The widget's text rather than the signal's: a filter connected earlier
    // may have dropped characters from what was typed.
    connect(edit, &QLineEdit::textEdited, this, [this, bound, edit] {
        write(bound, [this, bound, edit] { m_dataSet.fieldByName(bound.field).setString(edit->text().trimmed()); });
    });
}

void FieldBinding::bindCheck(QCheckBox *box, const QString &field)
{
    m_bound.append({box, field, -1, {}, Bound::Kind::Check});
    const Bound bound = m_bound.last();
    connect(box, &QCheckBox::toggled, this, [this, bound](bool on) {
        write(bound, [this, bound, on] { m_dataSet.fieldByName(bound.field).setBoolean(on); });
    });
}

void FieldBinding::bindChoice(QComboBox *box, const QString &field, const QStringList &codes)
{
    m_bound.append({box, field, -1, codes, Bound::Kind::Choice});
    const Bound bound = m_bound.last();
    // activated is emitted only for a user choice, so setCurrentIndex in load() does not write; a
    // position beyond the codes is ignored.
    connect(box, &QComboBox::activated, this, [this, bound](int index) {
        if (index < 0 || index >= bound.codes.size())
            return;
        write(bound, [this, bound, index] { m_dataSet.fieldByName(bound.field).setString(bound.codes.at(index)); });
    });
}

bool FieldBinding::beginEdit()
{
    if (!m_dataSet.isOpen())
        return false;
    if (m_dataSet.state() == store::DataSetState::Browse) {
        // An empty browsing data set has no row to edit, so the write and onChanged are skipped.
        if (m_dataSet.isEmpty())
            return false;
        m_dataSet.edit();
    }
    return true;
}

void FieldBinding::write(const Bound &, const std::function<void()> &writeValue)
{
    // beginEdit is inside the try as well, so a StoreError from edit() is swallowed like one from
    // the write.
    try {
        if (!beginEdit())
            return;
        writeValue();
    } catch (const store::StoreError &) {
        // A half-typed value the field cannot hold yet; the widget keeps it.
        return;
    }
    // Not called when the write was skipped or failed.
    if (onChanged)
        onChanged();
}

void FieldBinding::load()
{
    // A row being inserted counts even while the data set holds no rows yet.
    const bool hasRow = m_dataSet.isOpen() &&
                        (!m_dataSet.isEmpty() || m_dataSet.state() == store::DataSetState::Insert);
    for (const Bound &bound : std::as_const(m_bound)) {
        // Without the blocker setChecked would emit toggled, and the handler would put the row
        // into edit.
        const QSignalBlocker block(bound.widget);
        const auto field = hasRow ? m_dataSet.findField(bound.field) : std::nullopt;
        switch (bound.kind) {
        case Bound::Kind::Text: {
            auto *edit = static_cast<QLineEdit *>(bound.widget);
            if (!field)
                edit->clear();
            else if (bound.decimals >= 0)
                edit->setText(QLocale(QLocale::German).toString(field->asFloat(), 'f', bound.decimals)
                                  .remove(QLocale(QLocale::German).groupSeparator()));
            else
                edit->setText(field->asString());
            break;
        }
        case Bound::Kind::Check:
            static_cast<QCheckBox *>(bound.widget)->setChecked(field && field->asBoolean());
            break;
        case Bound::Kind::Choice:
            // A code not in the list gives index -1, so the box shows no item.
            static_cast<QComboBox *>(bound.widget)->setCurrentIndex(field ? bound.codes.indexOf(field->asString()) : -1);
            break;
        }
    }
}

} // namespace quendo::masterdata::ui
