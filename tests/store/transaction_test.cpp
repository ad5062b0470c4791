/*
 * Tests that a Transaction over several Table handles makes a save all or nothing. The fixture
 * creates two booking tables with an auto-increment key, fills the account table and posts one
 * line (Zeile 1, Brutto 10). save() then posts into all three handles inside one Transaction and
 * can throw midway, before commit. A failed save is checked by comparing SHA-256 digests of the
 * files before and after it. A duplicate key inside a transaction shows that one failing post also
 * undoes the other handle's changes.
 */
#include "storefixture.h"

#include <QCryptographicHash>
#include <QFile>

using namespace quendo::store;
using quendo::test::StoreFixture;

namespace {

TableDef bookingDef()
{
    TableDef def;
    def.fields = {{"INTNR", FieldType::AutoInc}, {"Zeile", FieldType::Integer}, {"BelegNummer2", FieldType::Text, 20},
                  {"Brutto", FieldType::Number}};
    def.indexes = {{"Primary", {"INTNR"}, true}, {"Zeile", {"Zeile"}}};
    return def;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // A hash of the whole file, so any byte an uncommitted save wrote shows up as a difference.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class TransactionTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        createTable(dir, "Kasse_Bu1.DB", bookingDef());
        createTable(dir, "Kasse_Bu1_AT.DB", bookingDef());
        for (Table *t : {&lines, &splits, &registers}) {
            t->setDirectory(dir);
        }
        lines.setTableName("Kasse_Bu1.DB");
        splits.setTableName("Kasse_Bu1_AT.DB");
        fill(registers);
        lines.open();
        splits.open();
        // This single line is what a failed save has to leave behind: one row with Brutto 10.
        addLine(lines, 1, 10.0);
    }

    static void addLine(Table &t, int zeile, double brutto)
    {
        t.append();
        t.fieldByName("Zeile").setInteger(zeile);
        t.fieldByName("Brutto").setFloat(brutto);
        t.post();
    }

    // A save: lines, split lines and the register's balance.
    void save(bool failHalfWay)
    {
        Transaction tx{&lines, &splits, &registers};
        addLine(lines, 2, 20.0);
        addLine(lines, 3, 30.0);
        lines.findKey({1});
        lines.edit();
        lines.fieldByName("Brutto").setFloat(11.0);
        lines.post();
        addLine(splits, 1, 5.0);
        // The throw leaves tx without commit, so its destructor has to undo the posts already made
        // to lines and splits.
        if (failHalfWay)
            throw std::runtime_error("Abbruch mitten im Speichern");
        registers.findKey({1000});
        registers.edit();
        // 161 is account 1000's 100 from fill plus the lines' 11, 20 and 30.
        registers.fieldByName("Saldo").setCurrency(161.0);
        registers.post();
        tx.commit();
    }

    Table lines, splits, registers;
};

} // namespace

TEST_F(TransactionTest, SaveOverThreeFilesIsAllOrNothing)
{
    const QStringList files{dir + "/Kasse_Bu1.DB", dir + "/Kasse_Bu1_AT.DB", dir + "/Kasse_Kto.DB"};
    QList<QByteArray> before;
    for (const QString &f : files)
        before << digest(f);

    EXPECT_THROW(save(true), std::runtime_error);
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(digest(files.at(i)), before.at(i)) << files.at(i).toStdString();
    // The cursors show the files again, not what was posted before the failure.
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.fieldByName("Brutto").asFloat(), 10.0);
    EXPECT_TRUE(splits.isEmpty());

    save(false);
    Table check;
    check.setDirectory(dir);
    check.setTableName("Kasse_Bu1.DB");
    check.setIndexName("Zeile");
    check.open();
    EXPECT_EQ(column(check, "Brutto"), QStringList({"11", "20", "30"}));
    EXPECT_EQ(column(check, "INTNR"), QStringList({"1", "2", "3"}));
    Table reg;
    reg.setDirectory(dir);
    reg.setTableName("Kasse_Kto.DB");
    reg.open();
    reg.findKey({1000});
    EXPECT_DOUBLE_EQ(reg.fieldByName("Saldo").asCurrency(), 161.0);

    // After the transaction the handles work on their own files again.
    addLine(splits, 2, 6.0);
    EXPECT_EQ(splits.recordCount(), 2);
}

TEST_F(TransactionTest, KeyViolationInsideRollsEverythingBack)
{
    {
        Transaction tx{&registers, &lines};
        addLine(lines, 9, 99.0);
        registers.append();
        registers.fieldByName("KTONR").setInteger(1000);
        EXPECT_THROW(registers.post(), StoreError);
    }
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(registers.recordCount(), 4);
    // The failed append must not leave registers in insert state once the transaction is gone.
    EXPECT_EQ(registers.state(), DataSetState::Browse);
}
