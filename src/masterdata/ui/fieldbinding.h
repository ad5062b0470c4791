#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace quendo::store {
class DataSet;
}

namespace quendo::masterdata::ui {

// Edit widgets bound to fields of a data set's current row: load() shows the
// row, typing puts the row into edit and writes the field.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinding(store::DataSet &dataSet, QObject *parent = nullptr);

    // decimals >= 0 shows a number with that many places and a decimal comma.
    // A field that is not written on typing is only shown; the screen writes
    // it itself (when leaving the widget, say).
    void bindText(QLineEdit *edit, const QString &field, int decimals = -1, bool writeOnTyping = true);
    void bindCheck(QCheckBox *box, const QString &field);
    // Item i of the list stands for codes[i] in the field.
    void bindChoice(QComboBox *box, const QString &field, const QStringList &codes);

    // Shows the current row (empty widgets when there is none).
    void load();
    // Called after a widget wrote into the row.
    std::function<void()> onChanged;

private:
    struct Bound
    {
        QWidget *widget = nullptr;
        QString field;
        int decimals = -1;
        QStringList codes;
        enum class Kind { Text, Check, Choice } kind = Kind::Text;
    };

    bool beginEdit();
    void write(const Bound &bound, const std::function<void()> &writeValue);

    store::DataSet &m_dataSet;
    QList<Bound> m_bound;
};

} // namespace quendo::masterdata::ui
