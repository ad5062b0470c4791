/*
 * Covers the store's table files on disk: the structure kept inside each file, name matching that
 * ignores case, copying, renaming and deleting every file of a table, and the modes of new files.
 * It also covers refusing foreign or damaged files without overwriting them, queries over a
 * directory, and replacing a table either fully or not at all. Several tests work below the store:
 * they edit raw bytes, count open descriptors through /proc, and fork a child that dies in the
 * middle of a transaction so that its hot journal stays behind. readAll and writeFile do not check
 * whether open succeeded.
 */
#include "storefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
using quendo::test::StoreFixture;

using TableFilesTest = StoreFixture;

namespace {

// If the file cannot be opened the result is empty bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

TEST_F(TableFilesTest, StructureTravelsWithTheFileAndNamesIgnoreCase)
{
    // The lower-case name and the name without its extension both find the table.
    EXPECT_TRUE(tableExists(dir, "kasse_kto.db"));
    EXPECT_TRUE(tableExists(dir, "KASSE_KTO"));
    const TableDef def = readTableDef(dir, "KASSE_KTO.DB");
    ASSERT_EQ(def.fields.size(), 8);
    EXPECT_EQ(def.fields.at(1).name, "KBZ");
    // size is the text width of KBZ, 27 characters.
    EXPECT_EQ(def.fields.at(1).size, 27);
    EXPECT_TRUE(def.fields.at(0).required);
    ASSERT_EQ(def.indexes.size(), 3);
    // The second index is the case-insensitive one the cursor tests use under the name
    // bezeichnung; the third spans type and number.
    EXPECT_TRUE(def.indexes.at(1).caseInsensitive);
    EXPECT_EQ(def.indexes.at(2).fields, QStringList({"KTOART", "KTONR"}));
}

TEST_F(TableFilesTest, CopyRenameAndDeleteTakeAllFilesOfATable)
{
    // An empty .RLK file next to the table plays the row lock file, which copyTables must leave
    // behind.
    writeFile(dir + "/Kasse_Kto.RLK", "");
    createTable(dir, "Kasse_KTR.DB", accountDef());
    createTable(dir, "Andere.DB", accountDef());
    QTemporaryDir target;

    EXPECT_EQ(copyTables(dir, target.path(), "kasse_ktr.*"), QStringList({"Kasse_KTR.DB"}));
    // The pattern matches both Kasse tables but not Andere, and it returns the table names, not
    // every file copied.
    QStringList copied = copyTables(dir, target.path(), "Kasse*.*");
    copied.sort();
    EXPECT_EQ(copied, QStringList({"Kasse_KTR.DB", "Kasse_Kto.DB"})); // lock files stay behind
    EXPECT_FALSE(tableExists(target.path(), "Andere.DB"));

    renameTable(target.path(), "KASSE_KTR.DB", "Kasse_Bu2403150001.DB");
    EXPECT_TRUE(tableExists(target.path(), "Kasse_Bu2403150001.DB"));
    EXPECT_FALSE(tableExists(target.path(), "Kasse_KTR.DB"));
    // Renaming onto a name that already exists, differing only in case, throws.
    EXPECT_THROW(renameTable(target.path(), "Kasse_Kto.DB", "kasse_bu2403150001.db"), StoreError);

    deleteTable(dir, "kasse_kto.db");
    EXPECT_EQ(QDir(dir).entryList({"Kasse_Kto.*"}, QDir::Files), QStringList());
    // A second delete fails because the table is gone, and a name with a path part is refused.
    EXPECT_THROW(deleteTable(dir, "Kasse_Kto.DB"), StoreError);
    EXPECT_THROW(deleteTable(dir, "../x.DB"), StoreError);
}

TEST_F(TableFilesTest, TablesAndTheirCopiesAreForTheGroupAndLinksAreNotCopied)
{
    // With umask 022 group write would be dropped, so the expected 0660 shows the store sets the
    // group mode itself; the old mask is put back after the copy.
    const mode_t oldMask = ::umask(022);
    createTable(dir, "Kasse_KTR.DB", accountDef());
    {
        Table t;
        t.setDirectory(dir);
        t.setTableName("Kasse_KTR.DB");
        t.open();
        addAccount(t, 1000, "Kasse", "S");
        t.first();
        t.edit(); // the row lock file: every workstation user locks rows in it
        t.cancel();
    }
    QTemporaryDir outside;
    writeFile(outside.path() + "/shadow", "root:geheim");
    // A link that looks like a table but points outside the directory; copyTables must skip it.
    ASSERT_TRUE(QFile::link(outside.path() + "/shadow", dir + "/Kasse_Shadow.DB"));
    QTemporaryDir target;
    QStringList copied = copyTables(dir, target.path(), "Kasse*.*");
    copied.sort();
    ::umask(oldMask);

    EXPECT_EQ(copied, QStringList({"Kasse_KTR.DB", "Kasse_Kto.DB"}));
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/Kasse_Shadow.DB"));
    for (const QString &path : {dir + "/Kasse_KTR.DB", dir + "/Kasse_KTR.RLK", target.path() + "/Kasse_KTR.DB"}) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // Only the permission bits are compared, for the table, its row lock file and the copy.
        EXPECT_EQ(st.st_mode & 07777, 0660u) << path.toStdString();
    }
}

TEST_F(TableFilesTest, ForeignAndDamagedFilesAreRefusedAndNeverOverwritten)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        StoreError::Kind kind;
    };
    // A real SQLite file of someone else, a text file, an empty file.
    const QString foreign = dir + "/Fremd.DB";
    {
        QTemporaryDir other;
        createTable(other.path(), "X.DB", accountDef());
        QByteArray bytes = readAll(other.path() + "/X.DB");
        // Zeroing these four bytes turns a table of ours into a valid SQLite file that lacks our
        // mark.
        bytes[68] = 0; // application id in the header
        bytes[69] = 0;
        bytes[70] = 0;
        bytes[71] = 0;
        writeFile(foreign, bytes);
    }
    QByteArray damaged = readAll(dir + "/Kasse_Kto.DB");
    // Overwriting the first sixteen bytes destroys the SQLite file header.
    damaged.replace(0, 16, QByteArray(16, 'x'));
    const Case cases[] = {
        {"Fremd.DB", readAll(foreign), StoreError::Kind::NotOurTable},
        {"Text.DB", "Kontonummer;Name\n1000;Kasse\n", StoreError::Kind::NotOurTable},
        {"Leer.DB", "", StoreError::Kind::NotOurTable},
        {"Kaputt.DB", damaged, StoreError::Kind::NotOurTable},
    };
    for (const Case &c : cases) {
        const QString path = dir + "/" + c.name;
        writeFile(path, c.bytes);
        Table t;
        t.setDirectory(dir);
        t.setTableName(c.name);
        try {
            t.open();
            ADD_FAILURE() << c.name << " opened";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
            EXPECT_EQ(e.path(), path);
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_THROW(createTable(dir, c.name, accountDef()), StoreError) << c.name;
        EXPECT_THROW(deleteTable(dir, c.name), StoreError) << c.name;
        // None of these files may be overwritten by createTable or removed by deleteTable, so the
        // bytes must still be exactly as written.
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }

    Table missing;
    missing.setDirectory(dir);
    missing.setTableName("Kasse_Gibtsnicht.DB");
    try {
        missing.open();
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::TableMissing);
        // The message names the missing table.
        EXPECT_TRUE(e.text().contains("Kasse_Gibtsnicht.DB"));
    }
}

TEST_F(TableFilesTest, DamagedPagesInsideAValidFileAreReported)
{
    {
        Table t;
        fill(t);
        // Three hundred long rows in one transaction grow the file past six 4096-byte pages.
        Transaction tx{&t};
        for (int i = 0; i < 300; ++i)
            addAccount(t, 20000 + i, QString("Konto %1 mit einem längeren Namen").arg(i), "00");
        tx.commit();
    }
    QByteArray bytes = readAll(dir + "/Kasse_Kto.DB");
    ASSERT_GT(bytes.size(), 4096 * 6);
    // Everything from the fourth page on is overwritten with one byte, while the header stays
    // intact so the file still looks like one of ours.
    for (int i = 4096 * 3; i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    writeFile(dir + "/Kasse_Kto.DB", bytes);
    Table t;
    t.setDirectory(dir);
    t.setTableName("Kasse_Kto.DB");
    try {
        t.open();
        FAIL() << "damaged table opened";
    } catch (const StoreError &e) {
        // open also checks the pages behind the header and reports Damaged rather than
        // NotOurTable.
        EXPECT_EQ(e.kind(), StoreError::Kind::Damaged);
    }
}

TEST_F(TableFilesTest, QueryReadsTablesOfADirectoryLikeATable)
{
    {
        Table t;
        fill(t);
    }
    Query q;
    q.setDirectory(dir);
    // The SQL can be given as a list of lines; the table name in FROM matches without regard to
    // case, and the ? takes the parameter.
    q.setSql(QStringList{"select KTONR, LBZ1,", "Saldo from kasse_KTO.db", " where Saldo >= ? order by LBZ1"});
    q.setParams({0});
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("KTONR").asInteger(), 1200);
    // Ordered by LBZ1, the first of the three rows with Saldo >= 0 is 'Bank', account 1200, whose
    // Saldo reads as '0'.
    EXPECT_EQ(q.fieldByName("Saldo").asString(), "0");
    q.last();
    EXPECT_EQ(q.fieldByName("LBZ1").asString(), "Kasse");
    // A query result is read-only, so edit throws.
    EXPECT_THROW(q.edit(), StoreError);

    Query bad;
    bad.setDirectory(dir);
    // Only reading statements are accepted, and a table that does not exist is refused at open.
    bad.setSql("delete from Kasse_Kto.DB");
    EXPECT_THROW(bad.open(), StoreError);
    Query missing;
    missing.setDirectory(dir);
    missing.setSql("select * from Kasse_USER.DB");
    EXPECT_THROW(missing.open(), StoreError);
}

namespace {

// Descriptors of this process that still point at a file whose name contains part.
int openDescriptorsOn(const QString &part)
{
    int n = 0;
    // Each entry under /proc/self/fd is a link to what the descriptor has open, so this works on
    // Linux only.
    const QStringList fds = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds)
        if (QFile::symLinkTarget("/proc/self/fd/" + fd).contains(part))
            ++n;
    return n;
}

} // namespace

TEST_F(TableFilesTest, ReplacingATableThatFailsHalfWayLeavesTheOldTableWithItsRows)
{
    {
        Table t;
        fill(t);
    }
    TableDef tooManyColumns = accountDef();
    QStringList repeated;
    for (int i = 0; i < 2100; ++i)
        repeated << "KTONR";
    // The repeated field list fails only at CREATE INDEX, after the fields of the new table were
    // built, so the replacement is half done when it stops.
    tooManyColumns.indexes.append(IndexDef{"Zuviel", repeated}); // the engine refuses it at CREATE INDEX
    TableDef unknownField = accountDef();
    unknownField.indexes.append(IndexDef{"Fehlt", {"GIBTSNICHT"}});
    const struct
    {
        const char *what;
        TableDef def;
    } cases[] = {{"index on a missing field", unknownField}, {"index the engine refuses", tooManyColumns}};
    for (const auto &c : cases) {
        EXPECT_THROW(createTable(dir, "Kasse_Kto.DB", c.def), StoreError) << c.what;
        Table t;
        t.setDirectory(dir);
        t.setTableName("kasse_kto.db");
        t.open();
        EXPECT_EQ(t.recordCount(), 4) << c.what;
        // Only the old table file remains, and no hidden half-built file is left next to it.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"Kasse_Kto.DB"})) << c.what;
        // Nothing of the half-built file stays open either.
        EXPECT_EQ(openDescriptorsOn(".creating-"), 0) << c.what;
    }
}

TEST_F(TableFilesTest, ReplacingATableIsRefusedWhileARowIsInEditAndOtherwiseSwapsTheFile)
{
    QTemporaryDir source;
    createTable(source.path(), "Kasse_Kto.DB", accountDef());
    {
        Table t;
        fill(t);
    }
    Table editing;
    editing.setDirectory(dir);
    editing.setTableName("Kasse_Kto.DB");
    editing.open();
    editing.findKey({1000});
    editing.edit();
    // A row in edit blocks replacing its table: createTable throws, and copyTables throws with
    // RecordLocked.
    EXPECT_THROW(createTable(dir, "Kasse_Kto.DB", accountDef()), StoreError);
    try {
        copyTables(source.path(), dir, "Kasse_Kto.*");
        ADD_FAILURE() << "a table with a row in edit was replaced";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::RecordLocked);
    }
    editing.cancel();
    // After the refused replacements the reopened data still holds the four filled rows.
    editing.refresh();
    EXPECT_EQ(editing.recordCount(), 4);

    // Without a row in edit the copy takes the table's place.
    EXPECT_EQ(copyTables(source.path(), dir, "Kasse_Kto.*"), QStringList({"Kasse_Kto.DB"}));
    Table fresh;
    fresh.setDirectory(dir);
    fresh.setTableName("Kasse_Kto.DB");
    fresh.open();
    // The copied table, created empty in source, has taken the place of the filled one.
    EXPECT_EQ(fresh.recordCount(), 0);
    createTable(dir, "Kasse_Kto.DB", accountDef());
    // createTable replaces the existing table once no row is in edit; the .RLK listed is the row
    // lock file left from the edit above.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"Kasse_Kto.DB", "Kasse_Kto.RLK"}));
}

TEST_F(TableFilesTest, AJournalLeftBehindByALostTableNeverReachesANewTableOfThatName)
{
    {
        Table t;
        fill(t);
    }
    // A writer dies in the middle of a change: its journal stays hot.
    int ready[2];
    // The pipe lets the child report that its change has reached the file before the parent kills
    // it.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child writes through SQLite directly, so no store code runs in it, and it waits
        // after signalling.
        sqlite3 *db = nullptr;
        sqlite3_open((dir + "/Kasse_Kto.DB").toUtf8().constData(), &db);
        // A tiny cache makes the change reach the table file before commit.
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN; UPDATE _fields SET name='X'; INSERT INTO data(LBZ1) "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) SELECT "
                     "hex(randomblob(300)) FROM n;",
                     nullptr, nullptr, nullptr);
        char c = 'r';
        if (write(ready[1], &c, 1) != 1)
            _exit(3);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // SIGKILL gives the child no chance to roll back, so its journal file stays next to the table.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(QFile::exists(dir + "/Kasse_Kto.DB-journal"));
    // The table file is lost; a new one of another structure takes its name.
    ASSERT_TRUE(QFile::remove(dir + "/Kasse_Kto.DB"));
    TableDef other;
    other.fields = {{"Zeile", FieldType::Integer}, {"Text", FieldType::Text, 40}};
    // The new table has the old name but a different structure; the old journal must not be
    // applied to it.
    createTable(dir, "Kasse_Kto.DB", other);

    Table t;
    t.setDirectory(dir);
    t.setTableName("Kasse_Kto.DB");
    t.open();
    // Only the new structure's two fields and none of the old rows appear, and a row can be
    // written.
    EXPECT_EQ(t.fieldCount(), 2);
    EXPECT_TRUE(t.isEmpty());
    t.append();
    t.fieldByName("Zeile").setInteger(1);
    EXPECT_TRUE(t.post());
}
