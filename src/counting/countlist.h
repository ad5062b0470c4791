#pragma once

#include "denominations.h"

#include "store/table.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::counting {

// Logic of the count screen: how many notes and coins of each denomination
// are in the drawer of the session's current register, the counted total
// against the register's book balance, and the printed count list. The counts
// live only in the scratch table Kasse_Kassensturz.DB of the private folder
// while the screen is open.
class CountList
{
public:
    using Today = std::function<QDate()>;

    CountList(
        app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, app::Dialogs &dialogs,
        Today today = [] { return QDate::currentDate(); });
    ~CountList();
    CountList(const CountList &) = delete;
    CountList &operator=(const CountList &) = delete;

    // Opening, once the register has been chosen into the session: every
    // count 0, the scratch table built afresh with its one row.
    void FormCreate();

    QString caption() const; // "Aktueller Kassenbestand - Benutzer ADMIN"
    const QString &registerNummer() const { return m_nummer; }
    const QString &registerDescription() const { return m_beschreibung; }
    const QString &currency() const { return m_waehrung; }
    QString bookBalanceCaption() const { return m_bookCaption; } // "Kassen-Soll in 2024 :"

    int count(int index) const { return m_counts[index]; }
    QString countText(int index) const { return QString::number(m_counts[index]); }
    qint64 countedUnits() const { return m_countedUnits; }
    qint64 bookUnits() const { return m_bookUnits; }
    qint64 differenceUnits() const { return m_countedUnits - m_bookUnits; }

    QString countedText() const;    // "106,07 EUR"
    QString bookText() const;       // "106,57 EUR"
    QString differenceText() const; // "-0,50EUR"
    // Drawn red when negative, black otherwise.
    bool differenceNegative() const { return differenceUnits() < 0; }

    // The count a field's text stands for: empty, a blank or anything that is
    // no number of up to three digits is 0.
    static int countOf(const QString &text);

    // Typing in a count field: the count as typed, stored and recomputed.
    void CountChange(int index, const QString &text);
    // Clicking into a count field: it becomes 0 at once.
    void CountClick(int index);
    // Leaving a count field: an empty field becomes 0.
    void CountExit(int index, const QString &text);

    // "Kasase auswählen ...": another register starts from 0. False and
    // nothing changed when the choice was cancelled.
    bool KasseBtnClick();

    // The print button: printer check, the count list in the preview, then
    // the register's D2 date stamp and the protocol line. True when the list
    // was shown: the screen closes then.
    bool PrintBtnClick(reports::ReportServices &services);

    // "&Ok" and "Abb&ruch": the scratch table goes, nothing of the counts is kept.
    void FormClose();

    // The text after the printed difference.
    static QString differenceRemark(qint64 bookUnits, qint64 countedUnits);

private:
    void takeRegister();
    void compute();
    void saveRow();
    void stampRegister();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::Dialogs &m_dialogs;
    Today m_today;

    QString m_nummer;
    QString m_beschreibung;
    QString m_waehrung;
    QString m_bookCaption;
    qint64 m_bookUnits = 0;
    Counts m_counts{};
    qint64 m_countedUnits = 0;
    store::Table m_scratch;
};

} // namespace quendo::counting
