/*
 * Tests that saving a cash entry journals changed, new and deleted lines, the split lines of a
 * deleted line and the register balance, and that a failed save journals nothing. SetUp stores
 * three lines through a first entry and marks the second as split group S1. It writes two split
 * rows for that group, makes sure the journal exists and clears the syslog. Each test notes the
 * journal end before it saves and reads only the rows written after it. intnrBy maps stored values
 * to INTNR, so journal keys can be built from lines that the save has already deleted.
 */
#include "entryfixture.h"

#include "store/changejournal.h"
#include "support/journalrows.h"

using namespace quendo;
using namespace quendo::test;

namespace {

// The entry's save journals every line it inserts, changes or deletes, the
// split lines of a deleted line and the register row's new balance; a save
// that fails journals nothing.
class EntryJournalTest : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // Vortrag 100; after the three lines below the stored balance is 100 + 50 - 80 - 5 = 65.
        putRegister({100.0});
        // E 50 "Einlage" (1), A 80 "Einkauf" (2, split into S1), A 5 "Porto" (3).
        {
            // The block ends the first entry once ok() has saved its lines, so each test opens a
            // fresh entry on stored data.
            auto e = openEntry();
            addLine(*e, QStringLiteral("E"), 50.0, QStringLiteral("Einlage"), 1);
            addLine(*e, QStringLiteral("A"), 80.0, QStringLiteral("Einkauf"), 2);
            // The posted line is marked as split directly in the memory table (A1 "JA", group S1),
            // without going through the field rules.
            e->lines().edit();
            e->lines().fieldByName(QStringLiteral("A1")).setString(QStringLiteral("JA"));
            e->lines().fieldByName(QStringLiteral("BelegNummer2")).setString(QStringLiteral("S1"));
            e->lines().post();
            addLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"), 3);
            ASSERT_TRUE(e->ok());
        }
        // The split table is created from the booking template under the split name; its two rows
        // of 50 and 30 add up to the 80 of the split line.
        ASSERT_TRUE(
            app::copyBookingTemplate(store::tables::sourceDir(session.programDir), session.clientDir, splitName()));
        store::Table splits;
        splits.setDirectory(session.clientDir);
        splits.setTableName(splitName());
        splits.open();
        for (const double brutto : {50.0, 30.0}) {
            splits.append();
            splits.fieldByName(QStringLiteral("BelegNummer2")).setString(QStringLiteral("S1"));
            splits.fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
            splits.post();
        }
        // The journal is created here, after the setup saves, so only the tests' own saves can
        // write rows to it.
        store::journal::createIfMissing(session.clientDir);
        ASSERT_TRUE(store::journal::exists(session.clientDir));
        // Clearing the syslog leaves only what the test's own steps log.
        sysLog.clear();
    }

    static QString splitName() { return store::tables::splitTable(QLatin1String(kNummer)); }

    // INTNR by column value of the stored lines of table.
    QMap<QString, QString> intnrBy(const QString &table, const QString &column)
    {
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(table);
        t.open();
        QMap<QString, QString> out;
        for (t.first(); !t.eof(); t.next())
            out.insert(t.fieldByName(column).asString(), t.fieldByName(QStringLiteral("INTNR")).asString());
        return out;
    }

    // In memory: "Einlage" to 62,50, "Einkauf" deleted, E 7 "Neu" added.
    void changeDeleteAdd(entry::CashEntry &e)
    {
        // lineBecameCurrent follows each cursor move so the entry knows which line is current
        // before it is edited or deleted. The yes answer is queued before deleteLine because
        // deleting asks first. The new line gets voucher number 9.
        e.lines().first();
        e.lineBecameCurrent();
        e.lines().edit();
        e.lines().fieldByName(QStringLiteral("Brutto")).setFloat(62.5);
        e.rules().leaveGross();
        ASSERT_TRUE(e.postLine().ok);
        e.lines().next();
        e.lineBecameCurrent();
        prompts.answerYes();
        e.deleteLine();
        addLine(e, QStringLiteral("E"), 7.0, QStringLiteral("Neu"), 9);
    }

    // A line's journal key is the register number, a slash, and the line's INTNR.
    QString lineKey(const QString &intnr) const { return QLatin1String(kNummer) + QLatin1Char('/') + intnr; }
};

TEST_F(EntryJournalTest, SaveJournalsChangedNewAndDeletedLinesSplitLinesAndTheBalance)
{
    const QString booking = store::tables::bookingTable(QLatin1String(kNummer));
    // Keys are read before the save because the deleted line and split rows are no longer stored
    // afterwards.
    const QMap<QString, QString> before = intnrBy(booking, QStringLiteral("BuchungsText"));
    const QMap<QString, QString> splitsBefore = intnrBy(splitName(), QStringLiteral("Brutto"));
    // Only journal rows after this position are read, so the rows written by SetUp are ignored.
    const qint64 start = journalEnd(session.clientDir);

    auto e = openEntry();
    changeDeleteAdd(*e);
    ASSERT_TRUE(e->ok());
    const QMap<QString, QString> after = intnrBy(booking, QStringLiteral("BuchungsText"));
    const auto rows = journalRowsAfter(session.clientDir, start);

    const auto changed = journalRow(rows, "Geändert", "Kasse_Bu2403150001", lineKey(before.value("Einlage")));
    EXPECT_TRUE(hasValue(changed.oldValues, "Brutto=50,00")) << changed.oldValues.toStdString();
    EXPECT_TRUE(hasValue(changed.newValues, "Brutto=62,50")) << changed.newValues.toStdString();
    EXPECT_FALSE(changed.oldValues.contains("BuchungsText")) << "only the changed fields";

    const auto deleted = journalRow(rows, "Gelöscht", "Kasse_Bu2403150001", lineKey(before.value("Einkauf")));
    EXPECT_TRUE(hasValue(deleted.oldValues, "BuchungsText=Einkauf")) << deleted.oldValues.toStdString();
    EXPECT_TRUE(hasValue(deleted.oldValues, "Brutto=80,00"));
    EXPECT_TRUE(deleted.newValues.isEmpty());

    // Both stored split rows of group S1 are journaled as deleted, under the split table name that
    // ends in _AT.
    for (const char *brutto : {"50", "30"}) {
        const auto split =
            journalRow(rows, "Gelöscht", "Kasse_Bu2403150001_AT", lineKey(splitsBefore.value(QLatin1String(brutto))));
        EXPECT_TRUE(hasValue(split.oldValues, "BelegNummer2=S1")) << split.oldValues.toStdString();
    }

    ASSERT_TRUE(after.contains("Neu"));
    const auto inserted = journalRow(rows, "Neu", "Kasse_Bu2403150001", lineKey(after.value("Neu")));
    EXPECT_TRUE(hasValue(inserted.newValues, "Brutto=7,00")) << inserted.newValues.toStdString();
    EXPECT_TRUE(hasValue(inserted.newValues, "EA=E"));
    EXPECT_TRUE(inserted.oldValues.isEmpty());

    // 100 + 62,50 - 5 + 7
    const auto balance = journalRow(rows, "Geändert", "Kasse_Kassen2024", QLatin1String(kNummer));
    // 65,00 is the balance stored by SetUp: 100 + 50 - 80 - 5.
    EXPECT_TRUE(hasValue(balance.oldValues, "Bestand=65,00")) << balance.oldValues.toStdString();
    EXPECT_TRUE(hasValue(balance.newValues, "Bestand=164,50")) << balance.newValues.toStdString();

    // Every journal row of the save carries the register number, including rows for split lines
    // and for the register table itself.
    for (const auto &row : rows)
        EXPECT_EQ(row.kasse, QLatin1String(kNummer)) << row.table.toStdString() << " " << row.key.toStdString();
}

// The save takes the old values of a changed line from the lines as loaded
// only while the stored line still holds them: a line another workstation
// changed meanwhile is journaled with what it had stored.
TEST_F(EntryJournalTest, ALineChangedElsewhereMeanwhileIsJournaledWithWhatWasStored)
{
    const QString booking = store::tables::bookingTable(QLatin1String(kNummer));
    const QString einlage = intnrBy(booking, QStringLiteral("BuchungsText")).value("Einlage");
    auto e = openEntry();
    e->lines().first();
    e->lineBecameCurrent();
    e->lines().edit();
    e->lines().fieldByName(QStringLiteral("Brutto")).setFloat(62.5);
    e->rules().leaveGross();
    // The change is posted only in memory; nothing is stored until ok() runs below.
    ASSERT_TRUE(e->postLine().ok);
    {
        // A second table handle changes the stored line between the in-memory edit and the save,
        // as another workstation would.
        store::Table elsewhere;
        elsewhere.setDirectory(session.clientDir);
        elsewhere.setTableName(booking);
        elsewhere.open();
        // INTNR is located as an integer, so the string key from intnrBy is converted first.
        ASSERT_TRUE(elsewhere.locate(QStringLiteral("INTNR"), {einlage.toLongLong()}));
        elsewhere.edit();
        elsewhere.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Einlage Bank"));
        elsewhere.fieldByName(QStringLiteral("Brutto")).setFloat(55.0);
        ASSERT_TRUE(elsewhere.post());
    }
    const qint64 start = journalEnd(session.clientDir);
    ASSERT_TRUE(e->ok());
    const auto rows = journalRowsAfter(session.clientDir, start);
    const auto changed = journalRow(rows, "Geändert", "Kasse_Bu2403150001", lineKey(einlage));
    EXPECT_TRUE(hasValue(changed.oldValues, "Brutto=55,00")) << changed.oldValues.toStdString();
    EXPECT_TRUE(hasValue(changed.oldValues, "BuchungsText=Einlage Bank")) << changed.oldValues.toStdString();
    EXPECT_TRUE(hasValue(changed.newValues, "Brutto=62,50")) << changed.newValues.toStdString();
    EXPECT_TRUE(hasValue(changed.newValues, "BuchungsText=Einlage")) << changed.newValues.toStdString();
    // The save updates the existing line in place, so it keeps its INTNR.
    EXPECT_EQ(intnrBy(booking, QStringLiteral("BuchungsText")).value("Einlage"), einlage) << "the line as saved";
}

TEST_F(EntryJournalTest, FailedSaveWritesNoJournalRowAndTheRetryKeepsTheChain)
{
    const qint64 start = journalEnd(session.clientDir);
    auto e = openEntry();
    changeDeleteAdd(*e);
    // Throwing a store error at step 2 makes the save fail partway through, after some of its work
    // has been done.
    e->progress = [](int done, int) {
        if (done == 2)
            throw store::StoreError(store::StoreError::Kind::Io, QStringLiteral("/x/Kasse_Bu2403150001.DB"),
                                    QStringLiteral("Schreibfehler"));
    };
    // The failed save must leave no journal rows behind, even for the steps before the throw.
    EXPECT_FALSE(e->ok());
    EXPECT_TRUE(journalRowsAfter(session.clientDir, start).isEmpty());

    // The same entry, with its pending changes still in memory, is saved again without the failing
    // callback.
    e->progress = {};
    ASSERT_TRUE(e->ok());
    const auto rows = journalRowsAfter(session.clientDir, start);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().seq, start + 1) << "no gap left by the failed save";
    journalRow(rows, "Geändert", "Kasse_Kassen2024", QLatin1String(kNummer));
}

} // namespace
