/*
 * Tests BulkWrite on a write-only table: with keys taken from the caller it removes rows, leaves
 * equal rows alone, updates changed ones and inserts rows whose key is new or already gone. Its
 * changes commit or roll back with the Transaction around it, it keeps working when a transaction
 * starts or ends while it lives, and for its whole lifetime it holds a lock that other tables'
 * edits run into. Each test starts from three rows and reads the result through a separately
 * opened table.
 */
#include "storefixture.h"

using namespace quendo::store;
using quendo::test::StoreFixture;

namespace {

// INTNR is an auto-increment primary key, so inserted rows get keys above the highest key used so
// far.
TableDef linesDef()
{
    TableDef def;
    def.fields = {{"INTNR", FieldType::AutoInc}, {"Zeile", FieldType::Integer}, {"Text", FieldType::Text, 20},
                  {"Brutto", FieldType::Number}};
    def.indexes = {{"Primary", {"INTNR"}, true}};
    return def;
}

QVector<Value> line(qint64 intNr, qint64 zeile, const QString &text, double brutto)
{
    return {Value{intNr}, Value{zeile}, Value{text}, Value{brutto}};
}

class BulkWriteTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        createTable(dir, "Kasse_Bu1.DB", linesDef());
        Table t;
        open(t);
        // The setup rows get keys 1 to 3 and read "n:n:Zeile n:10n" through rows().
        for (int z = 1; z <= 3; ++z) {
            t.append();
            t.fieldByName("Zeile").setInteger(z);
            t.fieldByName("Text").setString(QStringLiteral("Zeile %1").arg(z));
            t.fieldByName("Brutto").setFloat(z * 10.0);
            t.post();
        }
    }

    // A write-only open loads no rows, so results must be read back through a second, normal
    // table.
    void open(Table &t, bool writeOnly = false)
    {
        t.setDirectory(dir);
        t.setTableName("Kasse_Bu1.DB");
        t.setWriteOnly(writeOnly);
        t.open();
    }

    // Each row is shown as key:Zeile:Text:Brutto; Brutto is formatted as a number, so 10.0 appears
    // as "10" and 30.5 as "30.5".
    QStringList rows()
    {
        Table t;
        open(t);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(t.fieldByName("INTNR").asInteger())
                       .arg(t.fieldByName("Zeile").asInteger())
                       .arg(t.fieldByName("Text").asString())
                       .arg(t.fieldByName("Brutto").asFloat());
        return out;
    }
};

TEST_F(BulkWriteTest, UpdatesChangedRowsInsertsNewOnesAndRemoves)
{
    Table t;
    open(t, true);
    EXPECT_EQ(t.recordCount(), 0); // write-only: nothing loaded
    {
        Transaction tx{&t};
        BulkWrite w(t, QStringLiteral("besetzt"));
        // Key 2 exists and is removed; key 99 has no row, so remove reports false.
        EXPECT_TRUE(w.remove(2));
        EXPECT_FALSE(w.remove(99));
        // All four values match the stored row, so nothing is written.
        EXPECT_EQ(w.write(line(1, 1, "Zeile 1", 10.0)), BulkWrite::Outcome::Unchanged);
        EXPECT_EQ(w.write(line(3, 2, "neu", 30.5)), BulkWrite::Outcome::Updated);
        // Key -7 matches no row, so the row is inserted and gets the next key, 4.
        EXPECT_EQ(w.write(line(-7, 3, "ungespeichert", 1.0)), BulkWrite::Outcome::Inserted);
        // A row removed meanwhile is kept under a new key, not dropped.
        EXPECT_EQ(w.write(line(2, 4, "weg", 2.0)), BulkWrite::Outcome::Inserted);
        tx.commit();
    }
    // The row written under the removed key 2 lands at key 5, after the -7 row took 4.
    EXPECT_EQ(rows(), (QStringList{"1:1:Zeile 1:10", "3:2:neu:30.5", "4:3:ungespeichert:1", "5:4:weg:2"}));
}

// A row the caller knows it changed: updated where it is, inserted when its
// key has gone, and a new row gets a key the caller can take over.
TEST_F(BulkWriteTest, ChangedRowsAreWrittenByKeyAndGoneOnesKept)
{
    Table t;
    open(t, true);
    {
        Transaction tx{&t};
        BulkWrite w(t, QStringLiteral("besetzt"));
        EXPECT_TRUE(w.remove(2));
        // writeChanged reports Updated where the key still exists.
        EXPECT_EQ(w.writeChanged(line(1, 1, "geändert", 11.0)), BulkWrite::Outcome::Updated);
        // Key 2 was removed just before, so the row is inserted, and insertedKey returns its new
        // key 4.
        EXPECT_EQ(w.writeChanged(line(2, 2, "weg", 2.0)), BulkWrite::Outcome::Inserted);
        EXPECT_EQ(w.insertedKey(), 4);
        EXPECT_EQ(w.writeChanged(line(-1, 5, "neu", 5.0)), BulkWrite::Outcome::Inserted);
        // Negative keys also insert, here as 5, so the caller can store the key it gets back.
        EXPECT_EQ(w.insertedKey(), 5);
        tx.commit();
    }
    EXPECT_EQ(rows(), (QStringList{"1:1:geändert:11", "3:3:Zeile 3:30", "4:2:weg:2", "5:5:neu:5"}));
}

TEST_F(BulkWriteTest, RolledBackWithItsTransaction)
{
    const QStringList before = rows();
    Table t;
    open(t, true);
    {
        Transaction tx{&t};
        BulkWrite w(t, QStringLiteral("besetzt"));
        w.remove(1);
        w.write(line(2, 9, "x", 0.0));
        // Key 0 matches no setup row, so this one would be an insert; the rollback drops it with
        // the rest.
        w.write(line(0, 9, "y", 0.0));
        // no commit
    }
    // Leaving the scope without commit rolls back the removal and both writes.
    EXPECT_EQ(rows(), before);
}

// The handle's statement cache is emptied when a transaction begins or ends;
// a writer that outlives that boundary must prepare again, not step freed ones.
TEST_F(BulkWriteTest, SurvivesTransactionBoundaries)
{
    Table t;
    open(t, true);
    BulkWrite w(t, QStringLiteral("besetzt"));
    // This write runs with no transaction open and replaces row 1's values.
    w.write(line(1, 1, "vorher", 1.0));
    {
        Transaction tx{&t};
        w.write(line(2, 2, "drin", 2.0));
        tx.commit();
    }
    w.write(line(3, 3, "nachher", 3.0));
    // Rows 2 and 3 are overwritten by key, so the table still holds exactly three rows.
    EXPECT_EQ(rows(), (QStringList{"1:1:vorher:1", "2:2:drin:2", "3:3:nachher:3"}));
}

TEST_F(BulkWriteTest, RefusedWhileARowIsInEditElsewhereAndHoldsOthersOff)
{
    Table editor;
    open(editor);
    editor.first();
    editor.edit();
    Table t;
    open(t, true);
    try {
        // The message handed to the constructor is the one the lock error carries.
        BulkWrite w(t, QStringLiteral("Die Kassenzeilen werden bearbeitet"));
        FAIL() << "bulk write while a row is in edit";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::RecordLocked);
        EXPECT_EQ(e.message(), QStringLiteral("Die Kassenzeilen werden bearbeitet"));
    }
    // Once the other edit is cancelled, a bulk write can start.
    editor.cancel();
    {
        BulkWrite w(t, QStringLiteral("besetzt"));
        editor.first();
        // While the writer lives, another table cannot put a row into edit.
        EXPECT_THROW(editor.edit(), StoreError);
    }
    editor.first();
    // The writer's lock ends with its scope.
    EXPECT_NO_THROW(editor.edit());
    editor.cancel();
}

} // namespace
