#pragma once

#include "store/changejournal.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::app {
class Prompts;
}

namespace quendo::reports {

// The filter of the change-journal report: from and to date (empty for
// open) and one register or all. The dialog shows the presets and hands its
// texts to OKBtnClick; a wrong date keeps the dialog open.
class JournalFilterChoice
{
public:
    // registers: the register numbers offered besides "alle Kassen".
    explicit JournalFilterChoice(QStringList registers);

    // The registers that have rows in the journal, in ascending order.
    static QStringList registersOf(const QVector<store::journal::Entry> &entries);

    // The choice box's items: "alle Kassen" first, then the registers.
    QStringList registerItems() const;
    static QString allRegistersText() { return QStringLiteral("alle Kassen"); }

    // Presets of the dialog.
    QString fromText() const { return m_fromText; }
    QString toText() const { return m_toText; }
    int registerIndex() const { return m_registerIndex; }

    // OK: true and the filter taken when both dates are empty or valid and
    // in order; otherwise the warning and false.
    bool OKBtnClick(const QString &from, const QString &to, int registerIndex, app::Prompts &prompts);

    const store::journal::Filter &filter() const { return m_filter; }
    // A filter given without the dialog (quendo-admin).
    void setFilter(const store::journal::Filter &filter) { m_filter = filter; }

private:
    QStringList m_registers;
    QString m_fromText;
    QString m_toText;
    int m_registerIndex = 0;
    store::journal::Filter m_filter;
};

} // namespace quendo::reports
