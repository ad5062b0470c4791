/*
 * Checks building and repairing an installation. initInstallation writes every template table into
 * its template folder and copies it into the program folder or the template client 9996. It adds a
 * first administrator with a hashed password and sets group-shared folder modes. restoreRootFiles
 * brings back missing tables without replacing existing ones, and createScratchTable rebuilds
 * export tables empty. initDemoInstallation creates a demo client with registers, booking lines
 * and a split voucher. TempInstallation supplies a ready installation for most tests, and the
 * small helpers below open tables and list field names.
 */
#include "app/installation.h"
#include "app/passwordhash.h"
#include "app/sessioncontext.h"
#include "demo/installationdemo.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quendo::app::installation {
namespace {

namespace tables = store::tables;

// The order is set only when given. findKey looks up values by these index fields, so a table
// searched with findKey needs one.
void openTable(store::Table &t, const QString &dir, const QString &name, const QString &order = {})
{
    t.setDirectory(dir);
    t.setTableName(name);
    if (!order.isEmpty())
        t.setIndexFieldNames(order);
    t.open();
}

// Names keep their stored order, so comparisons also check the order of the fields.
QStringList fieldNames(const store::TableDef &def)
{
    QStringList names;
    for (const store::FieldDef &f : def.fields)
        names.append(f.name);
    return names;
}

TEST(InstallationTest, InitCreatesEveryTemplateWithItsLayout)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    const QString dir = inst.programDir();

    // Each template must exist in its folder with the same fields in order and the same number of
    // indexes. Root-file templates must also be copied into the program folder, and source
    // templates whose name starts with Kasse into the client folder.
    for (const tables::TemplateTable &t : tables::templateTables()) {
        const QString folder =
            t.folder == tables::TemplateFolder::RootFiles ? tables::rootFilesDir(dir) : tables::sourceDir(dir);
        ASSERT_TRUE(store::tableExists(folder, t.fileName)) << t.fileName.toStdString();
        const store::TableDef stored = store::readTableDef(folder, t.fileName);
        EXPECT_EQ(fieldNames(stored), fieldNames(t.def)) << t.fileName.toStdString();
        EXPECT_EQ(stored.indexes.size(), t.def.indexes.size()) << t.fileName.toStdString();
        if (t.folder == tables::TemplateFolder::RootFiles) {
            EXPECT_TRUE(store::tableExists(dir, t.fileName)) << "program-wide table " << t.fileName.toStdString();
        } else if (t.fileName.startsWith(QLatin1String("Kasse"))) {
            EXPECT_TRUE(store::tableExists(inst.clientDir(), t.fileName))
                << "client table " << t.fileName.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(inst.clientDir() + QStringLiteral("/Kasse/Kasse_EventLog")).isDir());
    EXPECT_TRUE(QFileInfo(inst.clientDir() + QStringLiteral("/Kasse/Kasse_Aufteilung")).isDir());

    QSettings ini(dir + QStringLiteral("/Vornal_Quendo.INI"), QSettings::IniFormat);
    // The INI file written at setup must hold this table password.
    EXPECT_EQ(ini.value(QStringLiteral("System/TablePassword")).toString(), QStringLiteral("kelvor"));
}

TEST(InstallationTest, RightsTablesCarryEveryCodeFromTheFifthFieldOn)
{
    // Both rights tables must hold the rights codes in order from field kFirstRightsField on, 33
    // codes in all.
    for (const store::TableDef &def : {tables::userId(), tables::profile()}) {
        const QStringList names = fieldNames(def);
        EXPECT_EQ(names.mid(tables::kFirstRightsField), tables::rightsCodes());
    }
    EXPECT_EQ(tables::rightsCodes().size(), 33);
}

TEST(InstallationTest, FirstAdministratorMayDoEverythingInTheTemplateClient)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());

    store::Table user;
    openTable(user, inst.programDir(), tables::kUser);
    ASSERT_EQ(user.recordCount(), 1);
    EXPECT_EQ(user.fieldByName(QStringLiteral("INTNR")).asInteger(), 1);
    EXPECT_EQ(user.fieldByName(QStringLiteral("KBZ")).asString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(user.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Administrator"));
    EXPECT_EQ(user.fieldByName(QStringLiteral("AKTIV")).asString(), QStringLiteral("F"));
    EXPECT_EQ(user.fieldByName(QStringLiteral("F1")).asString(), QStringLiteral("9996"));
    EXPECT_EQ(user.fieldByName(QStringLiteral("BIS")).asDate(), QDate(2099, 12, 31));

    store::Table rights;
    openTable(rights, inst.programDir(), tables::kUserId, QStringLiteral("Mandant;USERID"));
    // The key is client 9996 and user number 1, in the index order Mandant;USERID.
    ASSERT_TRUE(rights.findKey({QStringLiteral("9996"), 1}));
    for (const QString &code : tables::rightsCodes())
        EXPECT_EQ(rights.fieldByName(code).asInteger(), 2) << code.toStdString();

    store::Table fstamm;
    openTable(fstamm, inst.programDir(), tables::kFStamm);
    ASSERT_EQ(fstamm.recordCount(), 1);
    EXPECT_EQ(fstamm.fieldByName(QStringLiteral("ENR")).asString(), QStringLiteral("9996"));
    EXPECT_EQ(fstamm.fieldByName(QStringLiteral("P0")).asString(), QStringLiteral("1000"));

    store::Table options;
    openTable(options, inst.clientDir(), tables::kOptionen);
    ASSERT_EQ(options.recordCount(), 1);
    EXPECT_EQ(options.fieldByName(QStringLiteral("MandNr")).asString(), QStringLiteral("9996"));
    // Of KZ1 to KZ30, only KZ1, KZ2 and KZ5 are set.
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(options.fieldByName(QStringLiteral("KZ%1").arg(i)).asBoolean(), i == 1 || i == 2 || i == 5) << i;
}

TEST(InstallationTest, PasswordIsStoredOnlyAsItsHash)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());

    // The raw file bytes are read, so the plain password must not appear anywhere in the file,
    // while an argon2id hash must.
    QFile file(store::resolvePath(inst.programDir(), tables::kUser));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(test::TempInstallation::kAdminPassword));
    EXPECT_TRUE(bytes.contains("$argon2id$"));

    store::Table user;
    openTable(user, inst.programDir(), tables::kUser);
    const QString hash = user.fieldByName(QStringLiteral("PASS")).asString();
    EXPECT_TRUE(verifyPassword(hash, QString::fromLatin1(test::TempInstallation::kAdminPassword)));
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("Geheim")));
}

TEST(InstallationTest, InitSharesTheProgramFolderWithItsGroupOnly)
{
    // A umask of 022 alone would give 0755 folders, so the 0770 modes below can only come from
    // initInstallation itself. The old mask is restored right after.
    const mode_t oldMask = ::umask(022);
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("quendo"));
    initInstallation(programDir, {QStringLiteral("ADMIN"), QStringLiteral("geheim")}, nullptr);
    ::umask(oldMask);
    const auto modeOf = [](const QString &path) {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // Masking with 07777 keeps the setgid bit, which the folder checks expect.
        return st.st_mode & 07777;
    };
    // New files keep the folder's group; the user table with its password
    // hashes is nobody else's business.
    EXPECT_EQ(modeOf(programDir), 0770u | S_ISGID);
    // Files get 0660: owner and group may read and write, and others get nothing.
    EXPECT_EQ(modeOf(store::resolvePath(programDir, tables::kUser)), 0660u);
    EXPECT_EQ(modeOf(tables::sourceDir(programDir)), 0770u | S_ISGID);
    EXPECT_EQ(modeOf(store::resolvePath(tables::sourceDir(programDir), tables::kKonten)), 0660u);
}

TEST(InstallationTest, TemplatesCarryTheGermanDefaults)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    const QString source = tables::sourceDir(inst.programDir());

    store::Table steuer;
    openTable(steuer, source, tables::kSteuer, QStringLiteral("A1"));
    QStringList keys;
    for (steuer.first(); !steuer.eof(); steuer.next()) {
        keys.append(steuer.fieldByName(QStringLiteral("A1")).asString() + QLatin1Char(' ') +
                    steuer.fieldByName(QStringLiteral("N1")).asString() + QLatin1Char(' ') +
                    steuer.fieldByName(QStringLiteral("STKTONR")).asString());
    }
    // Read in A1 order, each row gives its key, its N1 value and its STKTONR account.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("U0000000001 19 1776"), QStringLiteral("U0000000002 7 1771"),
                                 QStringLiteral("V0000000003 19 1576"), QStringLiteral("V0000000004 7 1571")}));

    store::Table konten;
    openTable(konten, source, tables::kKonten, QStringLiteral("KTONR"));
    for (int account : {1000, 1200, 1360, 1571, 1576, 1771, 1776, 1800, 1890, 3400, 4210, 4240, 4600, 4650, 4910, 4930,
                        4970, 8300, 8400})
        EXPECT_TRUE(konten.findKey({account})) << account;
    // The loop left the table on 8400, so 4930 is looked up again before its LBZ1 text is read.
    EXPECT_TRUE(konten.findKey({4930}));
    EXPECT_EQ(konten.fieldByName(QStringLiteral("LBZ1")).asString(), QStringLiteral("Bürobedarf"));

    store::Table profile;
    openTable(profile, tables::rootFilesDir(inst.programDir()), tables::kProfile, QStringLiteral("BESCHREIBUNG"));
    ASSERT_TRUE(profile.findKey({QStringLiteral("Kasse")}));
    // Rights codes are field names here: the Kasse profile has 2 for code 21 and 1 for code 1000.
    EXPECT_EQ(profile.fieldByName(QStringLiteral("21")).asInteger(), 2);
    EXPECT_EQ(profile.fieldByName(QStringLiteral("1000")).asInteger(), 1);

    store::Table muster;
    openTable(muster, source, tables::kMuster);
    EXPECT_GE(muster.recordCount(), 2);
    EXPECT_TRUE(muster.locate(QStringLiteral("BuchungsText"), {QStringLiteral("Büromaterial")}));
    EXPECT_EQ(muster.fieldByName(QStringLiteral("MwStKTO")).asString(), QStringLiteral("1576"));

    store::Table gesch;
    openTable(gesch, source, tables::kGesch);
    EXPECT_TRUE(gesch.isEmpty());
}

TEST(InstallationTest, InitRefusesAnExistingInstallationAndTouchesNothing)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    const QString userPath = store::resolvePath(inst.programDir(), tables::kUser);
    QFile before(userPath);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    // Bytes and modification time are saved so the test can show the refused call changed nothing.
    const QDateTime modified = QFileInfo(userPath).lastModified();

    try {
        initInstallation(inst.programDir(), {QStringLiteral("CHEF"), QStringLiteral("anders")}, nullptr);
        // This line is reached only if no InstallationError was thrown.
        FAIL() << "an existing installation was accepted";
    } catch (const InstallationError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("bereits eine Installation"))) << e.what();
    }

    QFile after(userPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(QFileInfo(userPath).lastModified(), modified);
}

TEST(InstallationTest, InitRefusesAMissingPasswordBeforeCreatingAnything)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/neu");
    // An empty password and an empty user name are both refused, and the folder is never created.
    EXPECT_THROW(initInstallation(dir, {QStringLiteral("ADMIN"), QString()}, nullptr), InstallationError);
    EXPECT_THROW(initInstallation(dir, {QString(), QStringLiteral("x")}, nullptr), InstallationError);
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST(InstallationTest, RootFileRefreshCopiesOnlyMissingTables)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    const QString dir = inst.programDir();
    store::deleteTable(dir, tables::kProfile);

    restoreRootFiles(dir);

    EXPECT_TRUE(store::tableExists(dir, tables::kProfile));
    store::Table user;
    openTable(user, dir, tables::kUser);
    // The user table already existed, so it is not replaced by its template and keeps its one
    // administrator.
    EXPECT_EQ(user.recordCount(), 1) << "the user table with the administrator stays";
}

TEST(InstallationTest, LostClientTableComesBackWithoutTouchingUsersRightsOrProfiles)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    const QString dir = inst.programDir();
    {
        store::Table profile;
        openTable(profile, dir, tables::kProfile);
        // Adding an own profile makes three rows, so a profile table replaced by its template
        // would show up in the count.
        profile.append();
        profile.fieldByName("INTNR").setInteger(3);
        profile.fieldByName("BESCHREIBUNG").setString("Eigenes Profil");
        profile.post();
    }
    // Deleting both tables checks that several missing tables come back in one run.
    store::deleteTable(dir, tables::kFStamm);
    store::deleteTable(dir, tables::kFStamm2);

    restoreRootFiles(dir);

    EXPECT_TRUE(store::tableExists(dir, tables::kFStamm));
    EXPECT_TRUE(store::tableExists(dir, tables::kFStamm2));
    const struct
    {
        QString table;
        int rows;
    } kept[] = {{tables::kUser, 1}, {tables::kUserId, 1}, {tables::kProfile, 3}};
    for (const auto &k : kept) {
        store::Table t;
        openTable(t, dir, k.table);
        EXPECT_EQ(t.recordCount(), k.rows) << k.table.toStdString() << " was replaced by its template";
    }
}

TEST(InstallationTest, ScratchTablesAreRebuiltEmpty)
{
    test::TempInstallation inst;
    ASSERT_TRUE(inst.isValid());
    // The export folder lies under KASTMP and belongs to client 9996.
    const QString exportDir =
        tables::fibuKasBuDir(inst.programDir() + QStringLiteral("/KASTMP"), QStringLiteral("9996"));
    // The export layout is built from the template table's definition read from the source folder.
    const store::TableDef def =
        tables::fibuKasBu(store::readTableDef(tables::sourceDir(inst.programDir()), tables::kFibuExportTemplate));

    tables::createScratchTable(exportDir, tables::kFibuKasBu, def);
    {
        store::Table t;
        openTable(t, exportDir, tables::kFibuKasBu);
        t.append();
        t.fieldByName(QStringLiteral("TEXT")).setString(QStringLiteral("alter Lauf"));
        t.post();
    }
    // The second call runs over a table holding one row, which must be gone afterwards.
    tables::createScratchTable(exportDir, tables::kFibuKasBu, def);

    store::Table t;
    openTable(t, exportDir, tables::kFibuKasBu);
    EXPECT_TRUE(t.isEmpty());
    QStringList indexes;
    for (const store::IndexDef &idx : t.indexDefs())
        indexes.append(idx.name + QLatin1Char('=') + idx.fields.join(QLatin1Char(';')));
    // Both indexes must exist with their names and fields in order.
    EXPECT_EQ(indexes, (QStringList{QStringLiteral("I=INTNR"), QStringLiteral("EB=EmpfNr;BNR")}));
}

TEST(InstallationTest, DemoHasAClientWithRegistersLinesAndASplitVoucher)
{
    QTemporaryDir tmp;
    SessionContext session;
    session.programDir = tmp.path() + QStringLiteral("/demo");
    test::ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;

    // The clock is fixed at 2024-03-15 09:00, so the demo's register table and booking year are
    // 2024.
    initDemoInstallation(session, prompts, sysLog, QDateTime(QDate(2024, 3, 15), QTime(9, 0)));

    EXPECT_TRUE(prompts.shown().isEmpty());
    // The demo client is number 1000.
    const QString clientDir = session.programDir + QStringLiteral("/1000");
    store::Table kassen;
    openTable(kassen, clientDir, tables::registerTable(QStringLiteral("2024")), QStringLiteral("Nummer"));
    ASSERT_EQ(kassen.recordCount(), 2);
    ASSERT_TRUE(kassen.findKey({QStringLiteral("2403010001")}));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Beschreibung")).asString(), QStringLiteral("Hauptkasse"));
    // 500,00 carried forward + 610,50 receipts - 694,20 payments
    EXPECT_DOUBLE_EQ(kassen.fieldByName(QStringLiteral("Bestand")).asFloat(), 416.30);
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("BelegNr")).asInteger(), 12);
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Bebucht")).asInteger(), 2024);
    EXPECT_TRUE(kassen.findKey({QStringLiteral("2403010002")}));

    store::Table lines;
    openTable(lines, clientDir, tables::bookingTable(QStringLiteral("2403010001")), QStringLiteral("Zeile"));
    // The main register has twelve booking lines, matching its voucher number 12.
    EXPECT_EQ(lines.recordCount(), 12);
    ASSERT_TRUE(lines.locate(QStringLiteral("Zeile"), {1}));
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("Netto")).asFloat(), 100.00);
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("MwStBetrag")).asFloat(), 19.00);
    // The line marked JA in A1 is the split voucher; its BelegNummer2 equals its own INTNR.
    ASSERT_TRUE(lines.locate(QStringLiteral("A1"), {QStringLiteral("JA")}));
    const QString key = lines.fieldByName(QStringLiteral("BelegNummer2")).asString();
    EXPECT_EQ(key, lines.fieldByName(QStringLiteral("INTNR")).asString());

    store::Table split;
    openTable(split, clientDir, tables::splitTable(QStringLiteral("2403010001")));
    // Filtering on that key leaves the two split rows of the voucher.
    split.setFilter(QStringLiteral("BelegNummer2='%1'").arg(key));
    split.setFiltered(true);
    EXPECT_EQ(split.recordCount(), 2);

    store::Table rights;
    openTable(rights, session.programDir, tables::kUserId, QStringLiteral("Mandant;USERID"));
    EXPECT_TRUE(rights.findKey({QStringLiteral("1000"), 1}));
    store::Table user;
    openTable(user, session.programDir, tables::kUser);
    // The demo user's F2 names client 1000, and the password demo matches the stored hash.
    EXPECT_EQ(user.fieldByName(QStringLiteral("F2")).asString(), QStringLiteral("1000"));
    EXPECT_TRUE(verifyPassword(user.fieldByName(QStringLiteral("PASS")).asString(), QStringLiteral("demo")));
    // Creating the register's booking file writes this line to the system log.
    EXPECT_TRUE(sysLog.lines().contains(QStringLiteral("Neue Erfassungsdatei Kasse_Bu2403010001.DB angelegt!")));
}

} // namespace
} // namespace quendo::app::installation
