/*
 * Builds a new installation in a program directory, and offers each building step on its own. The
 * steps are: a group-shared folder, the template tables created and filled, the settings file, the
 * program-wide tables copied from the templates, the template client's folder, and a first
 * administrator with a rights row. initInstallation validates the administrator and refuses an
 * existing installation before it touches the disk. It then runs the steps in dependency order:
 * templates first, because restoreRootFiles and createClientFiles copy from them, and the user and
 * rights rows last, because they are written into tables in the program directory itself. If any
 * step fails, a program folder that this call created is removed, and store errors are rethrown as
 * InstallationError.
 */
#include "installation.h"

#include "installationtemplates.h"
#include "passwordhash.h"
#include "programsettings.h"
#include "sessioncontext.h"

#include "common/dates.h"
#include "common/filemodes.h"
#include "store/changejournal.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quendo::app::installation {

namespace tables = store::tables;

// Keeps the text twice: as UTF-8 for what() and as the original QString for message().
InstallationError::InstallationError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

// Users may log in up to and including this date; the administrator never expires.
constexpr int kFarFutureYear = 2099;

// Builds a store::Table bound to session (none by default), points it at dir and name, and opens
// it, so the callers below get a ready table in one line. The table lives exactly as long as this
// object.
class OpenTable
{
public:
    OpenTable(const QString &dir, const QString &name, store::Session *session = nullptr) : m_table(session)
    {
        m_table.setDirectory(dir);
        m_table.setTableName(name);
        m_table.open();
    }
    store::Table &operator*() { return m_table; }
    store::Table *operator->() { return &m_table; }

private:
    store::Table m_table;
};

// Turns a failed makeFolders into an InstallationError that names the path with native separators.
void makeDir(const QString &path)
{
    if (!common::makeFolders(path))
        throw InstallationError(
            QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden. Nicht genügend Rechte?")
                .arg(QDir::toNativeSeparators(path)));
}

// The workstation users share the program folder through its group: the
// set-group-id bit makes every file and folder created in it belong to that
// group, whoever creates it.
void shareWithGroup(const QString &programDir)
{
    // chmod replaces the whole permission set, so the folder ends up with exactly
    // kSharedFolderMode plus set-group-id, however makeDir created it.
    if (::chmod(QFile::encodeName(programDir).constData(), common::kSharedFolderMode | S_ISGID) != 0)
        throw InstallationError(
            QStringLiteral("Die Rechte des Verzeichnisses %1 konnten nicht gesetzt werden. Nicht genügend Rechte?")
                .arg(QDir::toNativeSeparators(programDir)));
}

// Searches the definition's fields without regard to letter case and returns 0 when none matches.
// With 0 as the KBZ width, initInstallation would refuse every short name.
int fieldWidth(const store::TableDef &def, const QString &name)
{
    for (const store::FieldDef &f : def.fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.size;
    }
    return 0;
}

// Dispatches on the table's file name to the matching fill function in installationtemplates,
// giving it a freshly opened table in the folder where the template was created.
void fillTemplate(const QString &dir, const QString &name)
{
    // Tables not named here stay empty.
    if (name == tables::kFStamm) {
        OpenTable t(dir, name);
        fillClientTemplate(*t);
    } else if (name == tables::kProfile) {
        OpenTable t(dir, name);
        fillProfiles(*t);
    } else if (name == tables::kSteuer) {
        OpenTable t(dir, name);
        fillTaxKeys(*t);
    } else if (name == tables::kKonten) {
        OpenTable t(dir, name);
        fillAccounts(*t);
    } else if (name == tables::kKst) {
        OpenTable t(dir, name);
        fillCostCentres(*t);
    } else if (name == tables::kMuster) {
        OpenTable muster(dir, name);
        // Opens the tax keys from the same folder as the sample lines. Their tax data are read
        // from it, so it must already be filled, which depends on kSteuer coming before kMuster in
        // templateTables.
        OpenTable steuer(dir, tables::kSteuer);
        fillSampleLines(*muster, *steuer);
    }
}

} // namespace

// Only the client table decides. A folder with other tables but no client table is not an
// installation, and restoreRootFiles would then copy every template into it.
bool isInstallation(const QString &programDir)
{
    return store::tableExists(programDir, tables::kFStamm);
}

void writeTemplates(const QString &programDir)
{
    const QString source = tables::sourceDir(programDir);
    const QString root = tables::rootFilesDir(programDir);
    makeDir(root);
    // Every template is created empty before any is filled, so a fill function can open another
    // template table that already exists.
    for (const tables::TemplateTable &t : tables::templateTables())
        store::createTable(t.folder == tables::TemplateFolder::RootFiles ? root : source, t.fileName, t.def);
    // The sample lines take their tax data from the tax keys, so those come first.
    for (const tables::TemplateTable &t : tables::templateTables())
        fillTemplate(t.folder == tables::TemplateFolder::RootFiles ? root : source, t.fileName);
}

void writeProgramSettings(const QString &programDir)
{
    const QString path = programSettingsPath(programDir);
    // An existing settings file is left untouched, so rerunning this step never resets values the
    // administrator has edited.
    if (QFileInfo::exists(path))
        return;
    // Every key with its default, so the administrator finds them all to edit.
    if (!saveProgramSettings(programDir, ProgramSettings{}))
        throw InstallationError(
            QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path)));
}

namespace {

// Copies table name (all its files) from the templates unless the program
// directory has it: a lost client table must never cost the users and rights
// that are still there.
void copyMissingTable(const QString &root, const QString &programDir, const QString &name)
{
    // Only the .DB file is tested. When it is absent, every file whose name starts with name and a
    // dot is copied, so the table arrives with all of its files.
    if (!store::tableExists(programDir, name + QStringLiteral(".DB")))
        store::copyTables(root, programDir, name + QStringLiteral(".*"));
}

} // namespace

void restoreRootFiles(const QString &programDir)
{
    const QString root = tables::rootFilesDir(programDir);
    // With no client table, every template in the root-files folder is offered. Each one is still
    // checked on its own, so tables already present are kept.
    if (!store::tableExists(programDir, tables::kFStamm)) {
        const QStringList templates =
            QDir(root).entryList({QStringLiteral("*.DB")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &file : templates)
            copyMissingTable(root, programDir, QFileInfo(file).completeBaseName());
    }
    // Runs on every call, also on an existing installation, so a table from this list that has
    // since gone missing is brought back.
    for (const QString &name : tables::rootTablesCheckedAtStart())
        copyMissingTable(root, programDir, name);
    // Users and rights are journaled here, beside the clients.
    store::journal::createIfMissing(programDir);
}

void createClientFiles(const QString &programDir, const QString &enr)
{
    // The context is used only to derive the client's folder paths from the program directory and
    // enr.
    SessionContext dirs;
    dirs.programDir = programDir;
    dirs.clientNr = enr;
    dirs.setClientDirectories();
    const QString source = tables::sourceDir(programDir);
    // The source folder is the one writeTemplates fills, so that step has to have run first.
    if (!QFileInfo(source).isDir())
        throw InstallationError(
            QStringLiteral("Das Quellverzeichnis %1 existiert nicht.").arg(QDir::toNativeSeparators(source)));

    // Taken before makeDir; afterwards the folder would always exist and no options row would ever
    // be written.
    const bool newFolder = !QFileInfo(dirs.clientDir).isDir();
    makeDir(dirs.clientDir);
    // Copies the client tables only when the account table is missing, so an existing client's
    // data are not replaced.
    if (!store::tableExists(dirs.clientDir, tables::kKonten))
        store::copyTables(source, dirs.clientDir, QStringLiteral("Kasse*.*"));
    store::journal::createIfMissing(dirs.clientDir);
    // Checked after the copy: if the account or business table is still missing, for example a
    // folder that has accounts but lost its business table, the step fails.
    if (!store::tableExists(dirs.clientDir, tables::kKonten) || !store::tableExists(dirs.clientDir, tables::kGesch))
        throw InstallationError(
            QStringLiteral("Datenbanken im Verzeichnis %1 konnten nicht angelegt werden. Nicht genügend Rechte?")
                .arg(QDir::toNativeSeparators(dirs.clientDir)));

    // A client gets its options row only together with a new folder.
    if (newFolder && store::tableExists(dirs.clientDir, tables::kOptionen)) {
        OpenTable options(dirs.clientDir, tables::kOptionen);
        // Looks the client up by its number on the table's current index. An existing row is left
        // as it is.
        if (!options->findKey({enr})) {
            options->append();
            options->fieldByName(QStringLiteral("MandNr")).setString(enr);
            // Sets flags KZ1 to KZ30: only KZ1, KZ2 and KZ5 are true, so KZ3, for example, is
            // false.
            for (int i = 1; i <= 30; ++i)
                options->fieldByName(QStringLiteral("KZ%1").arg(i)).setBoolean(i == 1 || i == 2 || i == 5);
            options->fieldByName(QStringLiteral("Sprache")).setInteger(1);
            options->post();
        }
    }
    // Both folders are requested on every call, also for an existing client.
    makeDir(dirs.eventLogDir);
    makeDir(dirs.splitDir);
}

qint64 createAdministrator(const QString &programDir, const Administrator &admin, const QString &enr,
                           store::Session *session)
{
    // Only the hash is stored in PASS; LoginLogic later checks the typed password against it.
    const QString hash = hashPassword(admin.password);
    OpenTable user(programDir, tables::kUser, session);
    user->append();
    user->fieldByName(QStringLiteral("NAME")).setString(QStringLiteral("Administrator"));
    user->fieldByName(QStringLiteral("KBZ")).setString(admin.kbz);
    user->fieldByName(QStringLiteral("PASS")).setString(hash);
    // kFarFutureYear makes BIS 31 December of that year. LoginLogic refuses a user once the
    // current date passes BIS.
    user->fieldByName(QStringLiteral("BIS")).setDate(QDate(kFarFutureYear, 12, 31));
    // AKTIV false means not logged in anywhere. LoginLogic refuses a user whose AKTIV reads "T".
    user->fieldByName(QStringLiteral("AKTIV")).setBoolean(false);
    user->fieldByName(QStringLiteral("F1")).setString(enr);
    // The formatted current date, a slash and the administrator's short name; with the default kbz
    // it ends in "/ADMIN".
    user->fieldByName(QStringLiteral("LASTCHANGE"))
        .setString(common::formatDate(QDate::currentDate()) + QLatin1Char('/') + admin.kbz);
    user->post();
    // Read after post(), so the number the table holds for the new row is what the caller and the
    // rights row receive.
    const qint64 intNr = user->fieldByName(QStringLiteral("INTNR")).asInteger();
    grantRights(programDir, intNr, enr, tables::kAccess, session);
    return intNr;
}

void grantRights(const QString &programDir, qint64 intNr, const QString &enr, int value, store::Session *session)
{
    OpenTable rights(programDir, tables::kUserId, session);
    // The rights table is searched by client first, then user, matching the order of the key
    // values passed to findKey.
    rights->setIndexFieldNames(QStringLiteral("Mandant;USERID"));
    // An existing row for this client and user is edited rather than duplicated. Only a new row
    // gets its key fields written.
    if (rights->findKey({enr, intNr})) {
        rights->edit();
    } else {
        rights->append();
        rights->fieldByName(QStringLiteral("USERID")).setInteger(intNr);
        rights->fieldByName(QStringLiteral("Mandant")).setString(enr);
    }
    for (const QString &code : tables::rightsCodes())
        rights->fieldByName(code).setInteger(value);
    rights->post();
}

void initInstallation(const QString &programDir, const Administrator &admin, store::Session *session)
{
    // A short name of blanks only is refused. A short name with surrounding blanks is stored as
    // given, and its untrimmed length counts against the field width.
    if (admin.kbz.trimmed().isEmpty())
        throw InstallationError(QStringLiteral("Das Kürzel des Administrators darf nicht leer sein."));
    const int kbzWidth = fieldWidth(tables::user(), QStringLiteral("KBZ"));
    // For example, with a field 8 wide, "ADMINISTRATOR" (13 characters) is refused.
    if (admin.kbz.size() > kbzWidth)
        throw InstallationError(
            QStringLiteral("Das Kürzel des Administrators darf höchstens %1 Zeichen haben.").arg(kbzWidth));
    if (admin.password.isEmpty())
        throw InstallationError(QStringLiteral("Das Kennwort des Administrators darf nicht leer sein."));
    // Checked before anything is created, so a refusal leaves the disk unchanged.
    if (isInstallation(programDir))
        throw InstallationError(
            QStringLiteral("Im Verzeichnis %1 ist bereits eine Installation vorhanden. Es wurde nichts geändert.")
                .arg(QDir::toNativeSeparators(programDir)));

    // Recorded before makeDir, so the cleanup below removes only a folder that this call made. A
    // folder that already existed is left behind with whatever the steps wrote into it.
    const bool created = !QFileInfo::exists(programDir);
    try {
        makeDir(programDir);
        // Done before any file is written, so every table created by the later steps gets the
        // shared group.
        shareWithGroup(programDir);
        writeTemplates(programDir);
        writeProgramSettings(programDir);
        restoreRootFiles(programDir);
        createClientFiles(programDir, kTemplateClient);
        createAdministrator(programDir, admin, kTemplateClient, session);
    } catch (const store::StoreError &e) {
        if (created)
            QDir(programDir).removeRecursively();
        throw InstallationError(QStringLiteral("Die Installation konnte nicht angelegt werden: %1").arg(e.text()));
    } catch (...) {
        if (created)
            QDir(programDir).removeRecursively();
        throw;
    }
}

} // namespace quendo::app::installation
