#pragma once

#include "fiscalyears.h"

#include "store/table.h"

#include <QString>

#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// Logic of the client master screen TEdtMAND over its four tables: the
// clients, their tax data (a detail following the client's IENR), the current
// client's fiscal years and options.
class ClientMaster
{
public:
    enum class Move { First, Prior, Next, Last };

    ClientMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                 app::TDatamodule1 &dataModule);

    // False after the warning of a missing table: the screen does not open.
    bool open(const QDate &today = QDate::currentDate());
    QString caption() const;
    QString header();
    // "Nicht angelegt" without a current year.
    QString currentYearText() const;
    QString proposedYear() const { return m_proposedYear; }

    store::Table &clients() { return m_clients; }
    store::Table &taxData() { return m_taxData; }
    store::Table &years() { return m_years; }
    store::Table &options() { return m_options; }

    // The session's client shows every tab; other clients only the first,
    // and only they may be deleted.
    bool isCurrentClient();
    bool deleteOffered() { return !isCurrentClient(); }
    void move(Move move);
    // Tax data row of the displayed client, appended when it has none yet.
    void editTaxData();
    bool deleteClient();

    // Leaving "letzte Kassennummer": false (after the information) when the
    // range is reversed; the focus goes back to "Erste Kassennummer".
    bool checkRegisterRange(const QString &first, const QString &last);

    bool ok();
    void cancel();
    bool hasPendingChange() const;

    // "&Neu" and "&Wechseln" with the year chosen in the dialog.
    bool newYear(const std::optional<QString> &chosen);
    bool switchYear(const std::optional<QString> &chosen);

    // Client range of the consolidated report (Olvenar edition only).
    struct ClientRange
    {
        QString from = QStringLiteral("0");
        QString to = QStringLiteral("0");
    };
    static ClientRange loadClientRange(const QString &programDir);
    static bool saveClientRange(const QString &programDir, const ClientRange &range);

private:
    void followClient();
    void closeAll();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::TDatamodule1 &m_dataModule;
    store::Table m_clients;
    store::Table m_taxData;
    store::Table m_years;
    store::Table m_options;
    QString m_currentYear;
    QString m_proposedYear;
    bool m_taxDataPresent = false;
};

} // namespace quendo::masterdata
