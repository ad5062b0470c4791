/*
 * Exercises the change journal: each insert, change and delete in a journaled directory appends
 * one row, numbered and chained to the row before it, that names the writing session's actor.
 * verify, anchors and restore rows are checked for catching altered, missing, moved or cut-off
 * rows. JournalTest creates a fresh directory with a journal, a booking table for register 0001
 * and the account table, and activates a session with actor KA at terminal 00001234. Transactions
 * and BulkWrite group writes so their rows land on commit or not at all. tamper edits the journal
 * file with SQL to stage the alterations that must be found.
 */
#include "storefixture.h"

#include "store/database.h"
#include "store/bulkwrite.h"
#include "store/changejournal.h"
#include "store/tables.h"
#include "support/journalrows.h"

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
namespace journal = quendo::store::journal;
namespace tables = quendo::store::tables;

namespace {

class JournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        dir = m_tmp.path();
        // The journal is created before the tables, so every row written later is journaled.
        ASSERT_TRUE(journal::createIfMissing(dir));
        createTable(dir, tables::bookingTable("0001"), tables::buchungen());
        createTable(dir, tables::kKonten, tables::konten());
        session.setActor("KA", "00001234");
        session.activate();
    }

    void open(Table &t, const QString &name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    // Appends a receipt line with text, gross amount and EA 'E'; INTNR is left empty and the
    // journal rows show it numbered 1, 2 and so on.
    void addLine(Table &t, const QString &text, double brutto)
    {
        t.append();
        t.fieldByName("BuchungsText").setString(text);
        t.fieldByName("Brutto").setFloat(brutto);
        t.fieldByName("EA").setString("E");
        ASSERT_TRUE(t.post());
    }

    QVector<journal::Entry> entries() { return journal::readAll(dir); }

    void tamper(const char *sql) { quendo::test::tamperJournal(dir, sql); }

    QTemporaryDir m_tmp;
    QString dir;
    Session session;
};

TEST_F(JournalTest, InsertChangeDeleteOfALineEachWriteOneChainedRow)
{
    Table t(&session);
    open(t, tables::bookingTable("0001"));
    addLine(t, "Porto", 12.5);
    t.edit();
    t.fieldByName("Brutto").setFloat(13.0);
    t.fieldByName("BuchungsText").setString("Porto; Briefe");
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.deleteRecord());

    const auto e = entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].seq, 1);
    EXPECT_EQ(e[0].action, "Neu");
    EXPECT_EQ(e[0].table, "Kasse_Bu0001");
    EXPECT_EQ(e[0].kasse, "0001");
    // The key joins the register number and INTNR.
    EXPECT_EQ(e[0].key, "0001/1");
    EXPECT_EQ(e[0].user, "KA");
    EXPECT_EQ(e[0].terminal, "00001234");
    EXPECT_TRUE(e[0].oldValues.isEmpty());
    // A new row lists only its non-empty fields in field order, with amounts in two decimals and a
    // comma.
    EXPECT_EQ(e[0].newValues, "INTNR=1; EA=E; BuchungsText=Porto; Brutto=12,50");
    EXPECT_EQ(e[1].action, "Geändert");
    // A change lists only the fields that changed, with their old and new values.
    EXPECT_EQ(e[1].oldValues, "BuchungsText=Porto; Brutto=12,50");
    // A semicolon inside a value is escaped with a backslash, so '; ' between fields stays
    // unambiguous.
    EXPECT_EQ(e[1].newValues, "BuchungsText=Porto\\; Briefe; Brutto=13,00");
    EXPECT_EQ(e[2].action, "Gelöscht");
    EXPECT_EQ(e[2].key, "0001/1");
    EXPECT_EQ(e[2].oldValues, "INTNR=1; EA=E; BuchungsText=Porto\\; Briefe; Brutto=13,00");
    EXPECT_TRUE(e[2].newValues.isEmpty());
    EXPECT_EQ(e[2].seq, 3);
    // utc holds milliseconds, 23 characters as in 2024-03-20T09:00:00.000.
    EXPECT_EQ(e[0].utc.size(), 23);
    const auto v = journal::verify(e);
    EXPECT_TRUE(v.ok()) << v.problem.toStdString();
    EXPECT_EQ(v.count, 3);
}

// Two sessions in one process: every row names the actor of the session of
// the table that wrote it, as the actor is when the row is written (a login
// comes after tables were opened). A table of no session names nobody.
TEST_F(JournalTest, EachSessionJournalsItsOwnActor)
{
    // A default session's terminal is the host's, the value expected below where no terminal was
    // given.
    const QString host = Session().actorTerminal();
    ASSERT_FALSE(host.isEmpty());
    Session admin;
    admin.setActor("quendo-admin (root)", "host");
    admin.activate();
    // none has no session; the others belong to the session they were given.
    Table lines(&session), writer(&admin), konten(&admin), none;
    open(lines, tables::bookingTable("0001"));
    // A write-only table is the target BulkWrite writes through.
    writer.setWriteOnly(true);
    open(writer, tables::bookingTable("0001"));
    open(konten, tables::kKonten);
    open(none, tables::kKonten);

    addLine(lines, "Porto", 1.0);
    {
        Transaction tx({&lines, &konten});
        addLine(lines, "Tinte", 2.0);
        konten.append();
        konten.fieldByName("KTONR").setInteger(1000);
        ASSERT_TRUE(konten.post());
        tx.commit();
    }
    {
        BulkWrite bulk(writer, "gesperrt");
        QVector<Value> fresh(writer.fieldCount());
        fresh[writer.fieldPosition("BuchungsText")] = Value{QString("neu")};
        EXPECT_EQ(bulk.write(fresh), BulkWrite::Outcome::Inserted);
    }
    // The actor changes after the table was opened; the next row must name KB, and the empty
    // terminal falls back to the host's.
    session.setActor("KB", QString());
    addLine(lines, "Papier", 3.0);
    none.append();
    none.fieldByName("KTONR").setInteger(2000);
    ASSERT_TRUE(none.post());
    // An event row written for the admin session.
    journal::appendEvent(dir, {}, &admin);

    // In order: Porto, Tinte, account 1000 through admin's table, the bulk insert, Papier under
    // KB, the sessionless row and the event.
    const struct
    {
        const char *user;
        QString terminal;
    } expected[] = {
        {"KA", "00001234"}, {"KA", "00001234"}, {"quendo-admin (root)", "host"}, {"quendo-admin (root)", "host"},
        {"KB", host},       {"", host},         {"quendo-admin (root)", "host"},
    };
    const auto e = entries();
    ASSERT_EQ(e.size(), std::size(expected));
    for (int i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(e[i].user, expected[i].user);
        EXPECT_EQ(e[i].terminal, expected[i].terminal);
    }
    EXPECT_TRUE(journal::verify(e).ok());
}

TEST_F(JournalTest, RolledBackTransactionAndFailedPostLeaveNoRow)
{
    Table lines, konten;
    open(lines, tables::bookingTable("0001"));
    open(konten, tables::kKonten);
    {
        Transaction tx({&lines, &konten});
        addLine(lines, "weg", 1.0);
        konten.append();
        konten.fieldByName("KTONR").setInteger(4930);
        ASSERT_TRUE(konten.post());
        // no commit
    }
    // No journal row is left from the rolled-back work, since rows are written with the commit.
    EXPECT_TRUE(entries().isEmpty());

    konten.append();
    konten.fieldByName("KTONR").setInteger(4930);
    ASSERT_TRUE(konten.post());
    konten.append();
    konten.fieldByName("KTONR").setInteger(4930); // unique key taken
    // The duplicate key fails at post, and the cancel below leaves the journal with only the first
    // insert.
    EXPECT_THROW(konten.post(), StoreError);
    konten.cancel();
    const auto e = entries();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].table, "Kasse_Konten");
    EXPECT_EQ(e[0].key, "4930");
    // The account table belongs to no register, so kasse stays empty and the key is the account
    // number alone.
    EXPECT_TRUE(e[0].kasse.isEmpty());
}

TEST_F(JournalTest, CommittedTransactionAndBulkWriteJournalEveryRow)
{
    Table lines;
    open(lines, tables::bookingTable("0001"));
    addLine(lines, "a", 1.0);
    addLine(lines, "b", 2.0);
    Table writer, konten;
    writer.setWriteOnly(true);
    open(writer, tables::bookingTable("0001"));
    open(konten, tables::kKonten);
    {
        Transaction tx({&konten, &writer});
        BulkWrite bulk(writer, "gesperrt");
        QVector<Value> changed(writer.fieldCount());
        const int intnr = writer.fieldPosition("INTNR");
        const int brutto = writer.fieldPosition("Brutto");
        const int text = writer.fieldPosition("BuchungsText");
        // The full stored values of row 1 with Brutto changed from 1,00 to 5,25, so only Brutto
        // shows up as changed.
        changed[intnr] = Value{qint64(1)};
        changed[text] = Value{QString("a")};
        changed[brutto] = Value{5.25};
        changed[writer.fieldPosition("EA")] = Value{QString("E")};
        EXPECT_EQ(bulk.write(changed), BulkWrite::Outcome::Updated);
        QVector<Value> fresh(writer.fieldCount());
        // A row without INTNR is inserted and numbered 3, after the two lines above.
        fresh[text] = Value{QString("neu")};
        EXPECT_EQ(bulk.write(fresh), BulkWrite::Outcome::Inserted);
        EXPECT_TRUE(bulk.remove(2));
        konten.append();
        konten.fieldByName("KTONR").setInteger(1000);
        ASSERT_TRUE(konten.post());
        tx.commit();
    }
    const auto e = entries();
    // Six rows: the two lines, the change, the insert, the removal of row 2 and the account.
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[2].action, "Geändert");
    EXPECT_EQ(e[2].key, "0001/1");
    EXPECT_EQ(e[2].oldValues, "Brutto=1,00");
    EXPECT_EQ(e[2].newValues, "Brutto=5,25");
    EXPECT_EQ(e[3].action, "Neu");
    EXPECT_EQ(e[3].key, "0001/3");
    EXPECT_EQ(e[3].newValues, "INTNR=3; BuchungsText=neu");
    EXPECT_EQ(e[4].action, "Gelöscht");
    EXPECT_EQ(e[4].key, "0001/2");
    EXPECT_EQ(e[5].table, "Kasse_Konten");
    EXPECT_TRUE(journal::verify(e).ok());
}

// A row the caller changed since it loaded it is journaled with what was
// stored as its old values: taken from the caller only where the stored row
// still holds them, else read; the file having been written since the load
// counts. A row changed behind the caller's back is journaled with the other
// writer's values and overwritten, one removed meanwhile is kept as a new row.
TEST_F(JournalTest, ChangedRowsJournalWhatWasStoredAlsoWhenChangedBehindTheCallersBack)
{
    Table lines;
    open(lines, tables::bookingTable("0001"));
    for (const char *text : {"eins", "zwei", "drei", "vier", "fünf"})
        addLine(lines, text, 1.0);
    Table writer;
    writer.setWriteOnly(true);
    open(writer, tables::bookingTable("0001"));
    const int text = writer.fieldPosition("BuchungsText");
    const int brutto = writer.fieldPosition("Brutto");
    // What the caller loaded, before anyone else writes, and the state of
    // the file it loaded them in.
    lines.refresh();
    // Records the state of the file at the moment the caller's snapshot below is read.
    const TableFileState loadedAt = BulkWrite::loadedState(lines);
    // (A file's state; on the server the stored rows are always read.)
    ASSERT_TRUE(loadedAt.valid || onServer());
    QVector<QVector<Value>> loaded;
    for (lines.first(); !lines.eof(); lines.next()) {
        QVector<Value> row(lines.fieldCount());
        for (int i = 0; i < row.size(); ++i)
            row[i] = lines.value(i);
        loaded.append(row);
    }
    ASSERT_EQ(loaded.size(), 5);
    // Behind the caller's back: row 2 gets another text, row 3 an amount
    // on top, row 4 goes.
    const auto changeStored = [&](qint64 key, int position, const Value &v) {
        ASSERT_TRUE(lines.locate("INTNR", {key}));
        lines.edit();
        lines.setValue(position, v);
        ASSERT_TRUE(lines.post());
    };
    changeStored(2, text, Value{QString("anders")});
    changeStored(3, brutto, Value{7.0});
    ASSERT_TRUE(lines.locate("INTNR", {qint64(4)}));
    ASSERT_TRUE(lines.deleteRecord());
    // Rows written from here on belong to the bulk write.
    const qint64 start = entries().size();

    struct Case
    {
        qint64 key;
        Value brutto; // what the caller sets; the text stays as loaded unless given
        std::optional<QString> text;
        BulkWrite::Outcome outcome;
        QString oldValues, newValues;
    };
    // Row 1 is unchanged in the file, so its old amount comes from the caller. Row 2 was given
    // another text, so old shows 'anders' and the caller's full row writes 'zwei' back. Row 3
    // shows the other writer's 7,00 as its old value.
    const Case cases[] = {
        {1, Value{2.0}, {}, BulkWrite::Outcome::Updated, "Brutto=1,00", "Brutto=2,00"},
        {2,
         Value{3.0},
         {},
         BulkWrite::Outcome::Updated,
         "BuchungsText=anders; Brutto=1,00",
         "BuchungsText=zwei; Brutto=3,00"},
        {3, Value{4.0}, {}, BulkWrite::Outcome::Updated, "Brutto=7,00", "Brutto=4,00"},
        // Changed and changed back: nothing to write or journal.
        {5, Value{1.0}, QString("fünf"), BulkWrite::Outcome::Unchanged, {}, {}},
    };
    {
        Transaction tx({&writer});
        BulkWrite bulk(writer, "gesperrt");
        // Tells BulkWrite when the snapshot was taken, so that on seeing the file written since
        // then it reads the stored row instead of trusting the caller's copy.
        bulk.assumeLoadedAt(loadedAt);
        for (const Case &c : cases) {
            QVector<Value> values = loaded.at(int(c.key) - 1);
            values[brutto] = c.brutto;
            if (c.text)
                values[text] = Value{*c.text};
            // The second argument is the row as the caller loaded it, compared against the stored
            // row to find the old values.
            EXPECT_EQ(bulk.writeChanged(values, &loaded.at(int(c.key) - 1)), c.outcome) << c.key;
        }
        // Row 4 was deleted meanwhile, so writing it again inserts it under the next free number,
        // 6.
        QVector<Value> gone = loaded.at(3);
        gone[brutto] = Value{9.0};
        EXPECT_EQ(bulk.writeChanged(gone, &loaded.at(3)), BulkWrite::Outcome::Inserted);
        tx.commit();
    }
    const auto e = entries();
    ASSERT_EQ(e.size(), start + 4);
    for (int i = 0; i < 3; ++i) {
        const Case &c = cases[i];
        const journal::Entry &row = e.at(start + i);
        EXPECT_EQ(row.action, "Geändert") << c.key;
        EXPECT_EQ(row.key, QStringLiteral("0001/%1").arg(c.key));
        EXPECT_EQ(row.oldValues, c.oldValues) << c.key;
        EXPECT_EQ(row.newValues, c.newValues) << c.key;
    }
    EXPECT_EQ(e.last().action, "Neu");
    EXPECT_EQ(e.last().key, "0001/6");
    EXPECT_TRUE(journal::verify(e).ok());
    Table check;
    open(check, tables::bookingTable("0001"));
    QStringList stored;
    for (check.first(); !check.eof(); check.next())
        stored << QStringLiteral("%1:%2:%3")
                      .arg(check.fieldByName("INTNR").asInteger())
                      .arg(check.fieldByName("BuchungsText").asString())
                      .arg(check.fieldByName("Brutto").asFloat());
    // Rows 1 to 3 carry the caller's amounts and texts, and row 4 lives on as 6 with amount 9.
    EXPECT_EQ(stored, (QStringList{"1:eins:2", "2:zwei:3", "3:drei:4", "5:fünf:1", "6:vier:9"}));
}

// Setting one field of stored rows writes that column alone, journals the
// change with the row's key, leaves a row that already has the value as it
// is and refuses a key no row has.
TEST_F(JournalTest, SetFieldChangesOneFieldAndJournalsIt)
{
    Table lines;
    open(lines, tables::bookingTable("0001"));
    addLine(lines, "a", 1.0);
    addLine(lines, "b", 2.0);
    Table writer;
    writer.setWriteOnly(true);
    open(writer, tables::bookingTable("0001"));
    const int fibu = writer.fieldPosition("FIBU");
    {
        Transaction tx({&writer});
        BulkWrite bulk(writer, "gesperrt");
        EXPECT_TRUE(bulk.setField(2, fibu, Value{qint64(1)}));
        // The same value again writes and journals nothing but still returns true, because the row
        // exists.
        EXPECT_TRUE(bulk.setField(2, fibu, Value{qint64(1)}));
        // No row has key 9, so nothing is written and false comes back.
        EXPECT_FALSE(bulk.setField(9, fibu, Value{qint64(1)}));
        tx.commit();
    }
    const auto e = entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[2].action, "Geändert");
    EXPECT_EQ(e[2].key, "0001/2");
    EXPECT_EQ(e[2].oldValues, "FIBU=");
    // The boolean is journaled as empty before and 'ja' after.
    EXPECT_EQ(e[2].newValues, "FIBU=ja");
    EXPECT_TRUE(journal::verify(e).ok());
    Table check;
    open(check, tables::bookingTable("0001"));
    check.first();
    EXPECT_FALSE(check.fieldByName("FIBU").asBoolean());
    check.next();
    EXPECT_TRUE(check.fieldByName("FIBU").asBoolean());
    EXPECT_EQ(check.fieldByName("BuchungsText").asString(), "b");
    // Only FIBU changed; the row's other fields keep their values.
    EXPECT_EQ(check.fieldByName("Brutto").asFloat(), 2.0);
}

// The chain value is SHA-256 over the previous value, a line feed, the
// number and the fields in UTF-8, each after a unit separator; journals
// written so far hold exactly these values.
TEST(JournalChain, ValuesStayAsWrittenJournalsHoldThem)
{
    journal::Entry e;
    e.seq = 7;
    e.utc = "2024-03-20T09:00:00.000";
    e.local = "2024-03-20T10:00:00.000";
    e.user = "KA";
    e.terminal = "Kasse 1";
    e.action = "Geändert";
    e.table = "Kasse_Bu0001";
    e.kasse = "0001";
    e.key = "0001/5";
    e.oldValues = "BuchungsText=Bürobedarf\\; alt";
    e.newValues = "BuchungsText=Bürobedarf € neu";
    QString previous;
    // A previous chain value of 64 hex characters.
    for (int i = 0; i < 32; ++i)
        previous += "ab";
    // Fixed expected values: any change in how the value is computed would make journals written
    // so far fail verify.
    EXPECT_EQ(journal::chainValue(previous, e), "ced0d0131294a500fc42191a5172527ee4417d572334c46e827f3098c03d17ae");
    e.seq = 1;
    // The first row of a journal chains from an empty previous value.
    EXPECT_EQ(journal::chainValue(QString(), e), "3966e0519418d9f54223b05cd5e7da2db29cc86d5bde5601d408529042b2ce87");
}

// A save inserts its journal rows many at a time: every row lands, in
// order and chained, also across a rolled-back save.
TEST_F(JournalTest, ManyRowsOfOneSaveAllLandChainedOrNoneWithARollback)
{
    Table lines;
    open(lines, tables::bookingTable("0001"));
    addLine(lines, "vorher", 1.0);
    Table writer;
    writer.setWriteOnly(true);
    open(writer, tables::bookingTable("0001"));
    const int text = writer.fieldPosition("BuchungsText");
    // One save writes the given number of new lines in a single transaction and commits only when
    // asked.
    const auto save = [&](int rows, bool commit) {
        Transaction tx({&writer});
        BulkWrite bulk(writer, "gesperrt");
        for (int i = 0; i < rows; ++i) {
            QVector<Value> fresh(writer.fieldCount());
            fresh[text] = Value{QStringLiteral("Zeile %1").arg(i)};
            bulk.write(fresh);
        }
        if (commit)
            tx.commit();
    };
    save(150, false);
    // The rolled-back save of 150 lines leaves only the 'vorher' row.
    EXPECT_EQ(entries().size(), 1);
    save(150, true);
    save(3, true);
    const auto e = entries();
    // 1 + 150 + 3 rows.
    ASSERT_EQ(e.size(), 154);
    for (int i = 0; i < e.size(); ++i)
        ASSERT_EQ(e[i].seq, i + 1);
    // INTNR also goes on at 2, so the rolled-back save used up no numbers.
    EXPECT_EQ(e[1].newValues, "INTNR=2; BuchungsText=Zeile 0");
    EXPECT_EQ(e[150].newValues, "INTNR=151; BuchungsText=Zeile 149");
    EXPECT_EQ(e[153].newValues, "INTNR=154; BuchungsText=Zeile 2");
    EXPECT_TRUE(journal::verify(e).ok());
}

TEST_F(JournalTest, EmptyingATableJournalsEachRowAndPasswordsNeverShow)
{
    Table konten;
    open(konten, tables::kKonten);
    for (int nr : {1000, 1200}) {
        konten.append();
        konten.fieldByName("KTONR").setInteger(nr);
        ASSERT_TRUE(konten.post());
    }
    // emptyTable journals one deletion for each row it removes.
    konten.emptyTable();

    createTable(dir, tables::kUser, tables::user());
    Table users;
    open(users, tables::kUser);
    users.append();
    users.fieldByName("KBZ").setString("KA");
    users.fieldByName("PASS").setString("$argon2id$geheim");
    ASSERT_TRUE(users.post());

    const auto e = entries();
    // Two inserts, two deletions and the user.
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[2].action, "Gelöscht");
    EXPECT_EQ(e[2].key, "1000");
    EXPECT_EQ(e[3].key, "1200");
    // The password is journaled as *** whatever it holds.
    EXPECT_EQ(e[4].newValues, "INTNR=1; KBZ=KA; PASS=***");
    EXPECT_TRUE(journal::verify(e).ok());
}

TEST_F(JournalTest, TablesOfADirectoryWithoutJournalAreNotJournaled)
{
    QTemporaryDir other;
    createTable(other.path(), tables::kKonten, tables::konten());
    Table konten;
    konten.setDirectory(other.path());
    konten.setTableName(tables::kKonten);
    konten.open();
    konten.append();
    konten.fieldByName("KTONR").setInteger(1000);
    ASSERT_TRUE(konten.post());
    // A directory without a journal gets none from writing into its tables.
    EXPECT_FALSE(journal::exists(other.path()));
    // And a second creation keeps the journal that is there.
    Table lines;
    open(lines, tables::bookingTable("0001"));
    addLine(lines, "x", 1.0);
    // createIfMissing returns false when a journal exists and leaves its row in place.
    EXPECT_FALSE(journal::createIfMissing(dir));
    EXPECT_EQ(entries().size(), 1);
}

TEST_F(JournalTest, VerifyFindsTheFirstAlteredMissingOrMovedRow)
{
    struct Case
    {
        const char *what;
        const char *sql;
        qint64 firstBad;
    };
    // 'Moved to the end' copies row 2 back after the others, so it keeps its number but changes
    // its place.
    const Case cases[] = {
        {"altered", "UPDATE data SET NEU='Brutto=99,00' WHERE LFDNR=3", 3},
        {"deleted", "DELETE FROM data WHERE LFDNR=2", 2},
        {"moved to the end",
         "CREATE TEMP TABLE x AS SELECT * FROM data WHERE LFDNR=2; DELETE FROM data WHERE LFDNR=2;"
         "INSERT INTO data SELECT * FROM x;",
         2},
        {"chain rewritten without the rest", "UPDATE data SET KETTE='00' WHERE LFDNR=4", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // On the server a row keeps its row id when copied back.
        if (onServer() && QByteArray(c.what) == "moved to the end")
            continue;
        QTemporaryDir fresh;
        // Each case works in its own directory, so dir is pointed at it and the one from SetUp is
        // left aside.
        dir = fresh.path();
        ASSERT_TRUE(journal::createIfMissing(dir));
        createTable(dir, tables::bookingTable("0001"), tables::buchungen());
        {
            Table t;
            open(t, tables::bookingTable("0001"));
            for (int i = 1; i <= 5; ++i)
                addLine(t, QString::number(i), i);
        }
        ASSERT_TRUE(journal::verify(entries()).ok());
        tamper(c.sql);
        const auto v = journal::verify(entries());
        // firstBad is the number of the first row verify rejects.
        EXPECT_EQ(v.firstBad, c.firstBad) << v.problem.toStdString();
        EXPECT_FALSE(v.problem.isEmpty());
    }
}

TEST_F(JournalTest, TwoProcessesSavingIntoOneDirectoryKeepOneChain)
{
    createTable(dir, tables::bookingTable("0002"), tables::buchungen());
    constexpr int kLines = 40;
    auto run = [this](const QString &nummer) -> pid_t {
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        int rc = 0;
        try {
            Table t;
            open(t, tables::bookingTable(nummer));
            for (int i = 0; i < kLines; ++i) {
                // Every fifth step writes two lines in one transaction and skips one step, so each
                // child still writes kLines lines.
                if (i % 5 == 0) {
                    Transaction tx({&t});
                    addLine(t, nummer, i);
                    addLine(t, nummer, i);
                    tx.commit();
                    ++i;
                } else {
                    addLine(t, nummer, i);
                }
            }
        } catch (...) {
            rc = 3;
        }
        // _exit ends the child without running the test teardown it inherited from the parent.
        _exit(rc);
    };
    const pid_t a = run("0001");
    const pid_t b = run("0002");
    for (pid_t p : {a, b}) {
        int status = 0;
        waitpid(p, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const auto e = entries();
    // Both processes append to the one journal, and the chain must verify across their interleaved
    // rows.
    EXPECT_EQ(e.size(), 2 * kLines);
    const auto v = journal::verify(e);
    EXPECT_TRUE(v.ok()) << v.problem.toStdString();
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const journal::Entry &x) { return x.kasse == "0002"; }), kLines);
}

TEST_F(JournalTest, LinesOfATablePutAsideAreJournaledAsDeletedUnderTheirName)
{
    {
        Table t;
        open(t, tables::bookingTable("0001"));
        addLine(t, "a", 1.0);
        addLine(t, "b", 2.0);
    }
    renameTable(dir, tables::bookingTable("0001"), ".loeschen-Kasse_Bu0001.DB");
    // Empties the table that was put aside and journals each row as deleted under the table's real
    // name; it returns the count, 2.
    EXPECT_EQ(journal::removeAllJournaled(dir, ".loeschen-Kasse_Bu0001.DB", tables::bookingTable("0001"), &session), 2);
    const auto e = entries();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[2].action, "Gelöscht");
    EXPECT_EQ(e[2].table, "Kasse_Bu0001");
    EXPECT_EQ(e[3].key, "0001/2");
    EXPECT_EQ(e[3].oldValues, "INTNR=2; EA=E; BuchungsText=b; Brutto=2,00");
    EXPECT_TRUE(journal::verify(e).ok());
    Table aside;
    open(aside, ".loeschen-Kasse_Bu0001.DB");
    EXPECT_EQ(aside.recordCount(), 0);
}

TEST(JournalFilter, DatesAndRegister)
{
    journal::Entry e;
    e.local = "2026-03-15T10:00:00.000";
    e.kasse = "0001";
    // An empty filter matches every entry; otherwise the from and to dates compare with the local
    // day, both inclusive, and the register must be equal.
    EXPECT_TRUE(journal::matches(e, {}));
    EXPECT_TRUE(journal::matches(e, {QDate(2026, 3, 15), QDate(2026, 3, 15), "0001"}));
    EXPECT_FALSE(journal::matches(e, {QDate(2026, 3, 16), {}, {}}));
    EXPECT_FALSE(journal::matches(e, {{}, QDate(2026, 3, 14), {}}));
    EXPECT_FALSE(journal::matches(e, {{}, {}, "0002"}));
}

} // namespace

// The journal alone cannot tell a cut-off tail or a chain computed anew
// after an edit: the number and chain value recorded elsewhere can.
TEST_F(JournalTest, AnchorsRevealACutTailAndARechainedJournal)
{
    {
        Table t;
        open(t, tables::bookingTable("0001"));
        for (int i = 1; i <= 5; ++i)
            addLine(t, QString::number(i), i);
    }
    // The anchor is the journal's last number and chain value, here row 5.
    const journal::Anchor anchor = journal::current(dir);
    ASSERT_EQ(anchor.seq, 5);
    // Written in a protocol line, on paper (short) or in an archive title: found again in the text.
    const QString written = "... Kasse abgeschlossen " + journal::anchorText(anchor);
    const QString printed = journal::anchorText(anchor, true);
    // The short form shows the first eight characters of the chain value in upper case.
    EXPECT_EQ(printed, "Journal: Nr. 5, Prüfwert " + anchor.chain.left(8).toUpper());
    // findAnchors picks anchors out of free text and tags each one with the source given.
    QVector<journal::Anchor> found = journal::findAnchors(written, "Protokoll");
    found += journal::findAnchors("Seite 1\n" + printed + "\n", "Kassenbericht");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).chain, anchor.chain);
    for (const journal::Anchor &a : found)
        EXPECT_EQ(journal::checkAnchor(entries(), a), QString()) << a.source.toStdString();

    QTemporaryDir aside;
    // The journal is copied aside so each case below starts again from the untouched journal.
    copyTables(dir, aside.path(), tables::kJournal);
    auto restore = [&] { copyTables(aside.path(), dir, tables::kJournal); };
    struct Case
    {
        const char *what;
        std::function<void()> tamper;
        const char *reported;
    };
    const Case cases[] = {
        {"tail deleted", [this] { tamper("DELETE FROM data WHERE LFDNR>=4"); }, "Einträge am Ende wurden entfernt"},
        {"booking edited and chain recomputed",
         [this] { quendo::test::rechainJournal(dir, 2, "BuchungsText=2; Brutto=200,00; EA=E"); }, "neu verkettet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        c.tamper();
        ASSERT_TRUE(journal::verify(entries()).ok()) << "the journal alone does not notice";
        for (const journal::Anchor &a : found) {
            const QString problem = journal::checkAnchor(entries(), a);
            EXPECT_TRUE(problem.contains(c.reported)) << problem.toStdString();
            // The problem also names the source the anchor was found in.
            EXPECT_TRUE(problem.contains(a.source)) << problem.toStdString();
        }
    }
}

TEST_F(JournalTest, OnlyAMissingOrEmptyJournalIsBegunAnew)
{
    {
        Table t;
        open(t, tables::bookingTable("0001"));
        addLine(t, "Porto", 1);
    }
    EXPECT_FALSE(journal::isMissingOrEmpty(dir));
    // startNew is refused while the journal still has rows.
    EXPECT_THROW(journal::startNew(dir, "neu", &session), StoreError);
    // An anchor recorded a minute ago, before the new beginning, pointing at row 1.
    const journal::Anchor before{1, journal::current(dir).chain, "Sicherung",
                                 QDateTime::currentDateTimeUtc().addSecs(-60)};

    tamper("DELETE FROM data");
    EXPECT_TRUE(journal::isMissingOrEmpty(dir));
    deleteTable(dir, tables::kJournal);
    EXPECT_TRUE(journal::isMissingOrEmpty(dir));
    EXPECT_EQ(journal::current(dir).seq, 0);

    Session admin;
    admin.setActor("quendo-admin (root)", "host");
    const journal::Entry first = journal::startNew(dir, "Das vorige Journal fehlte.", &admin);
    const QVector<journal::Entry> all = entries();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.at(0).seq, 1);
    EXPECT_EQ(all.at(0).action, "Neubeginn");
    EXPECT_EQ(all.at(0).user, "quendo-admin (root)");
    EXPECT_EQ(all.at(0).newValues, "Das vorige Journal fehlte.");
    EXPECT_TRUE(journal::verify(all).ok());
    // What was anchored before the new beginning belongs to the old journal.
    EXPECT_EQ(journal::checkAnchor(all, before), QString());
    journal::Anchor later = before;
    later.seq = 3;
    later.recorded = QDateTime::currentDateTimeUtc().addSecs(60);
    // An anchor recorded after the new beginning and pointing past its only row is reported.
    EXPECT_FALSE(journal::checkAnchor(all, later).isEmpty());
}

// A restore brings back an older journal and says so in its row: points
// recorded before it beyond the restored rows belonged to the journal it
// replaced; the restored rows themselves are still held to them.
TEST_F(JournalTest, ARestoreRowExcusesOnlyWhatLayBeyondTheRestoredRows)
{
    {
        Table t;
        open(t, tables::bookingTable("0001"));
        for (int i = 1; i <= 4; ++i)
            addLine(t, QString::number(i), i);
    }
    const QVector<journal::Entry> before = entries();
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Recorded before the restore, beyond the two rows that will remain.
    const journal::Anchor beyond{4, before.at(3).chain, "Sicherung", earlier};
    const journal::Anchor within{2, before.at(1).chain, "Sicherung", earlier};
    // Points at row 2 but carries row 4's chain value, so it matches no restored row.
    journal::Anchor forged = within;
    forged.chain = before.at(3).chain;

    // Cutting the journal to two rows stands for the older journal a restore brings back.
    tamper("DELETE FROM data WHERE LFDNR>=3");
    journal::Entry restore;
    restore.action = journal::restoreAction();
    // The restore row becomes number 3 and excuses earlier anchors beyond row 2.
    journal::appendEvent(dir, restore, &session);
    const QVector<journal::Entry> restored = entries();
    ASSERT_TRUE(journal::verify(restored).ok());
    EXPECT_EQ(journal::checkAnchor(restored, beyond), QString());
    EXPECT_EQ(journal::checkAnchor(restored, within), QString());
    EXPECT_FALSE(journal::checkAnchor(restored, forged).isEmpty());
    journal::Anchor afterwards = beyond;
    afterwards.recorded = QDateTime::currentDateTimeUtc().addSecs(60);
    EXPECT_FALSE(journal::checkAnchor(restored, afterwards).isEmpty()) << "recorded after the restore";
}
