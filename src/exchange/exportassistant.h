#pragma once

#include "exchangeexport.h"

#include "app/collectedprotocol.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Dialogs;
class MailClient;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::exchange {

// The four steps of handing a closed register to another installation:
// register and way of dispatch, folder or mail, summary, the run. The
// form shows the page the logic is on and what it says.
class InternExportAssistant
{
public:
    static constexpr int kHelpTopic = 17;
    enum Page { Welcome, Target, Summary, Run };

    InternExportAssistant(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                          app::Dialogs &dialogs, app::MailClient *mail);

    // Opens the register table of the year; false after the warning when it
    // is missing (the assistant closes).
    bool FormCreate();
    QString caption() const;
    // The ways of dispatch offered; mail only when a mail program exists.
    const QStringList &dispatchItems() const { return m_dispatchItems; }
    static QString pageTitle(Page page);

    Page page() const { return m_page; }
    // "... suchen.": the register selection of the closed, unsent registers.
    bool searchRegister();
    const QString &nummer() const { return m_nummer; }
    const QString &beschreibung() const { return m_beschreibung; }
    void setDispatch(int index) { m_dispatch = index; }
    int dispatch() const { return m_dispatch; }
    bool byMail() const { return m_dispatch == 1; }

    ExportTarget &target() { return m_target; }
    const ExportTarget &target() const { return m_target; }

    // The summary page.
    QString fiscalYear() const;
    const QString &periode() const { return m_periode; }
    QString dispatchText() const;

    // "&weiter": the checks of the page being left; false keeps (or returns
    // to) the page the logic names.
    bool nextBTNClick();
    void backBTNClick();

    // Page 4: the run itself; true when the file was written.
    bool runExport();
    const ExportOutcome &outcome() const { return m_outcome; }
    bool finished() const { return m_finished; }
    const app::CollectedProtocol &protocol() const { return m_protocol; }

    // "&Protokoll": the pending lines into the protocol file.
    bool writeProtocol();
    // "Abbruch" before the run.
    void cancel();
    // The assistant closes: the pending lines are written.
    void FormClose();

private:
    void enterWelcome();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::Dialogs &m_dialogs;
    app::MailClient *m_mail;
    app::CollectedProtocol m_protocol;
    QStringList m_dispatchItems;
    Page m_page = Welcome;
    QString m_nummer;
    QString m_beschreibung;
    QString m_periode;
    int m_dispatch = -1;
    ExportTarget m_target;
    ExportOutcome m_outcome;
    bool m_finished = false;
};

} // namespace quendo::exchange
