/*
 * Runs the program's start-up in a fixed order. First come the single-instance lock, the
 * date-format check, the program, private and app-data folders, the terminal identity and the
 * database session. Then come the edition markers, the root templates, the login, the client
 * choice, and the client's folders, journal and cost-unit table. A failing step records where it
 * stopped through stop(), clears mayContinue and returns false, so FormCreate's result tells
 * whether the main window may open. After a login, failures go through stopAfterLogin, which first
 * frees that user's login. GetRegKeys catches any exception from the login onward and reports it
 * instead of letting it leave the process.
 */
#include "startup.h"

#include "clientjournal.h"

#include "clientchoice.h"
#include "dialogs.h"
#include "environment.h"
#include "fiscalyear.h"
#include "installation.h"
#include "login.h"
#include "presence.h"
#include "prompts.h"
#include "runcontext.h"
#include "singleinstance.h"
#include "syslog.h"
#include "unhandlederror.h"
#include "version.h"

#include "common/dates.h"
#include "common/privatefolder.h"
#include "store/changejournal.h"
#include "store/database.h"
#include "store/installationvfs.h"
#include "store/storeerror.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDir>
#include <QStandardPaths>

namespace quendo::app {

namespace tables = store::tables;

StartUpEnvironment StartUpEnvironment::system(const QStringList &arguments)
{
    // shortDate and clock are left empty here; the StartUp constructor fills them with the real
    // formatter and the local clock.
    StartUpEnvironment env;
    env.arguments = arguments;
    env.privateBase = common::privateFolderBase(env.environment);
    env.appDataBase = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return env;
}

StartUp::StartUp(RunContext &run, Prompts &prompts, SysLog &sysLog, Dialogs &dialogs, SingleInstanceGuard &guard,
                 StartUpEnvironment environment)
    : m_run(run), m_prompts(prompts), m_sysLog(sysLog), m_dialogs(dialogs), m_guard(guard),
      m_env(std::move(environment))
{
    // Unset hooks get the real date formatter and local time, so later code calls them without
    // checks.
    if (!m_env.shortDate)
        m_env.shortDate = &common::formatDate;
    if (!m_env.clock)
        m_env.clock = [] { return QDateTime::currentDateTime(); };
}

// Skips argv[0] and the --dir option together with its value. For {"quendo", "--dir", "/opt/q",
// "/FreeAllUsers"} this returns "/FreeAllUsers". It returns empty when nothing else is given.
QString StartUp::firstParameter(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--dir") {
            // Steps over the separate value of "--dir".
            ++i;
            continue;
        }
        if (argument.startsWith(u"--dir="))
            continue;
        return argument;
    }
    return {};
}

bool StartUp::stop(Stop where, const QString &message, const QString &protocolLine)
{
    // Always returns false, so every step can return its result directly. An empty message or
    // protocol line skips that box or that line.
    m_stop = where;
    m_run.session.mayContinue = false;
    if (!message.isEmpty())
        m_prompts.error(message);
    if (!protocolLine.isEmpty())
        m_sysLog.WriteSysLogFile(protocolLine);
    return false;
}

bool StartUp::FormCreate()
{
    SessionContext &session = m_run.session;
    session.tesmo = false;
    session.olvenar = false;
    session.mayContinue = true;
    m_run.sortChoice = QLatin1Char('B');

    // A second copy gets a warning with its own caption rather than the error box of stop().
    if (!m_guard.acquire()) {
        m_prompts.warning(QStringLiteral("Das Programm Quendo wird auf diesem PC bereits ausgeführt."),
                          QStringLiteral("Quendo..."));
        return stop(Stop::SecondInstance);
    }

    // A short date format yielding "15.03.2024" has 10 characters and passes; one yielding
    // "15.3.24" has 7 and stops the start.
    if (m_env.shortDate(m_env.clock().date()).size() != 10)
        return stop(Stop::RegionalSettings,
                    QStringLiteral("Die Ländereinstellungen, die von dieser Software benötigt werden, sind nicht "
                                   "korrekt. Bitte prüfen Sie die Einstellung kurzes Datumsformat. Diese muss den "
                                   "Wert TT.MM.JJJJ haben."));

    const DirectoryResult programDir = programDirectoryFrom(m_env.arguments, m_env.environment);
    if (!programDir.ok())
        return stop(Stop::ProgramDirectory, programDir.message);
    session.programDir = programDir.path;
    // The event-log folder points at the program folder until setClientDirectories replaces it
    // after the client choice.
    session.eventLogDir = programDir.path;

    const DirectoryResult privateDir = preparePrivateDirectory(m_env.privateBase);
    if (!privateDir.ok())
        return stop(Stop::PrivateDirectory, privateDir.message, privateDir.protocolLine);
    session.privateDir = privateDir.path;

    const DirectoryResult appData = prepareAppDataDirectory(m_env.appDataBase);
    if (!appData.ok())
        return stop(Stop::AppDataDirectory, appData.message, appData.protocolLine);
    session.appDataDir = appData.path;

    // The terminal file is written on the first run and then read back, so the id always comes
    // from the file.
    if (!terminalFileExists(session.appDataDir))
        SaveInitialTerminalFile(session.appDataDir, m_run.terminalId, m_env.clock(), m_env.random);
    m_run.terminalId = LoadTerminalFile(session.appDataDir, m_env.random);
    // Before login the store acts with an empty user and only the terminal id.
    session.store->setActor(QString(), m_run.terminalId);
    m_run.terminalSettings = LoadTerminalSettings(session.programDir, m_run.terminalId);

    // Any StoreError in this block, other than a failed connection, ends in the general
    // initialisation message.
    try {
        m_run.session.store->setPrivateDir(session.privateDir);
        m_run.session.store->setNetDir(session.programDir);
        store::setInstallationRoot(session.programDir);
        const ProgramSettings programSettings = loadProgramSettings(session.programDir);
        // The database can come from the arguments, the environment or the settings' database
        // value.
        const DirectoryResult database = databaseFrom(m_env.arguments, m_env.environment, programSettings.database);
        if (!database.ok())
            return stop(Stop::DatabaseSession, database.message);
        store::setDatabase(database.path);
        // A failed connection gets its own message, naming the path and the store's detail text.
        try {
            store::connectDatabase();
        } catch (const store::StoreError &e) {
            return stop(Stop::DatabaseSession, e.message() + QStringLiteral(" (") + e.path() + QStringLiteral(")"),
                        QStringLiteral("Die Datenbank ist nicht erreichbar: ") + e.detail());
        }
        // The table password is registered before the session is activated.
        m_run.session.store->addPassword(programSettings.tablePassword);
        m_run.session.store->activate();
    } catch (const store::StoreError &) {
        return stop(Stop::DatabaseSession,
                    QStringLiteral("Bei der Initialisierung der Datenbankumgebung ist ein Fehler aufgetreten. Die "
                                   "Ausführung des Programms ist nicht möglich. Bitte starten Sie Ihren Computer neu "
                                   "und versuchen Sie es noch einmal."),
                    QStringLiteral("Fataler Fehler! HauptPGM - Beim Initialisieren der Datenbank"));
    }

    // The edition markers decide the session flags and which menu entries applyEditions keeps.
    m_run.editions = detectEditionMarkers(session.programDir);
    session.tesmo = m_run.editions.tesmo;
    session.olvenar = m_run.editions.olvenar;
    applyEditions(m_run.menu, m_run.editions.tesmo, m_run.editions.olvenar);

    try {
        // A failure to restore templates does not stop the start; the table left missing is
        // reported when it is opened.
        installation::restoreRootFiles(session.programDir);
    } catch (const store::StoreError &) {
        // A template missing in SOURCEDB leaves its table missing; whoever
        // opens that table reports it.
    }

    return GetRegKeys();
}

bool StartUp::GetRegKeys()
{
    try {
        // catch (...) also takes errors that are not StoreErrors, so every failure after this
        // point ends through stopAfterLogin.
        return continueAfterTemplates();
    } catch (...) {
        // An error in the login, the client choice or what follows them ends
        // the start-up in order instead of ending the process.
        reportUnhandledError(m_sysLog, m_prompts, m_module, describeError(std::current_exception()));
        return stopAfterLogin(Stop::SystemError);
    }
}

bool StartUp::stopAfterLogin(Stop where, const QString &message, const QString &protocolLine)
{
    // Whoever logged in must be able to log in again after this stop.
    try {
        // A failing user table must not keep the stop from being recorded, so its error is
        // swallowed.
        FreeAktUser(m_run.session);
    } catch (const store::StoreError &) {
        // The user table itself fails; only "Benutzer freigeben" can help now.
    }
    return stop(where, message, protocolLine);
}

bool StartUp::continueAfterTemplates()
{
    SessionContext &session = m_run.session;
    // m_module names the part that is running. It is switched around each dialog, so
    // reportUnhandledError names where an exception escaped.
    m_module = QStringLiteral("HauptPGM");
    // "/FreeAllUsers" as the first real parameter frees all users before anyone logs in.
    if (firstParameter(m_env.arguments) == u"/FreeAllUsers")
        FreeAllUser(session.programDir, session.store.get(), m_prompts);

    LoginLogic login(session, m_prompts, m_sysLog, m_env.clock);
    m_module = QStringLiteral("PasswordDlg");
    m_dialogs.login(login);
    m_module = QStringLiteral("HauptPGM");
    // A failed login uses the plain stop, since there is no login to free.
    if (!login.loggedIn())
        return stop(Stop::Login);

    if (!chooseClient())
        return stopAfterLogin(Stop::ClientChoice);

    m_run.versionText = versionText();
    m_run.dottedVersion = dottedVersion();
    m_run.caption = QStringLiteral("Vornal Quendo' für Windows 32/64 Bit - Benutzer ") + session.userKbz;

    // The client's folders are set only here, because they are derived from the clientNr the
    // choice just set.
    session.setClientDirectories();
    const DirectoryResult eventLog = prepareEventLogDirectory(session.eventLogDir);
    if (!eventLog.ok())
        return stopAfterLogin(Stop::EventLogDirectory, eventLog.message, eventLog.protocolLine);
    const DirectoryResult split = prepareSplitDirectory(session.splitDir);
    if (!split.ok())
        return stopAfterLogin(Stop::SplitDirectory, split.message, split.protocolLine);

    // The hook runs before checkForNewMandFiles and AktuellesGSholen read the client's files.
    if (m_run.openingClient)
        m_run.openingClient(session, m_prompts, m_sysLog);
    checkForNewMandFiles();
    AktuellesGSholen(session, m_prompts, m_env.clock().date());
    SetMenuItems(m_run.menu, session);

    m_sysLog.WriteSysLogFile(QString(44, QLatin1Char('=')));
    m_sysLog.WriteSysLogFile(QStringLiteral("Programmstart : QUENDO' Mandant: (") + session.clientNr +
                             QLatin1Char(')'));

    session.mayContinue = true;
    // The settings are loaded again into the run for the main window; the earlier load served only
    // to find the database.
    m_run.settings = loadProgramSettings(session.programDir);
    return true;
}

bool StartUp::chooseClient()
{
    // Shown again until a client is accepted or the user gives up.
    for (;;) {
        ClientChoiceLogic choice(m_run.session, m_prompts, ClientChoiceLogic::Mode::StartUp, m_env.clock);
        if (!choice.FormCreate())
            return false; // without a client table there is nothing to choose from
        m_module = QStringLiteral("GetMandant");
        m_dialogs.chooseClient(choice);
        m_module = QStringLiteral("HauptPGM");
        if (choice.state() == ClientChoiceLogic::State::Cancelled)
            return false;
        if (choice.state() == ClientChoiceLogic::State::Accepted)
            return !m_run.session.clientNr.isEmpty();
    }
}

void StartUp::checkForNewMandFiles()
{
    const SessionContext &session = m_run.session;
    try {
        // Clients from before the journal get theirs now; changes from here on
        // are journaled. The client choice refused a client whose journal went
        // missing after lines were booked.
        if (!store::journal::exists(session.clientDir) && !hasBookedLines(session.clientDir))
            store::journal::createIfMissing(session.clientDir);
    } catch (const store::StoreError &) {
        // A folder without write rights fails on the first save anyway, with its message.
    }
    // When the cost-unit table is missing, all files of its base name are copied from the source
    // folder. A copy error is ignored here.
    if (store::tableExists(session.clientDir, tables::kKtr))
        return;
    try {
        store::copyTables(tables::sourceDir(session.programDir), session.clientDir,
                          tables::baseName(tables::kKtr) + QStringLiteral(".*"));
    } catch (const store::StoreError &) {
        // The cost-unit screens report the missing table.
    }
}

} // namespace quendo::app
