#include "storefixture.h"

using namespace quendo::store;
using quendo::test::StoreFixture;

namespace {

using RowStreamTest = StoreFixture;

// A stream shows the rows a Table with the same order and filter shows, in
// the same order, empty fields included.
TEST_F(RowStreamTest, ReadsTheRowsATableShows)
{
    {
        Table t;
        fill(t);
        addAccount(t, 1300, "bank", "02"); // equal to "Bank" ignoring case: the row id decides
        addAccount(t, 1100, "Kasse", "");
    }
    struct Case
    {
        QString index;
        QString fields;
        QString filter;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {"Bezeichnung", {}, {}},
        {{}, "KTOART;KTONR", {}},
        {{}, "lbz1", {}}, // the fields of a case-insensitive index sort as it does
        {{}, "LBZ1", "not Gesperrt"},
        {"Bezeichnung", {}, "Saldo > 0 or KTOART = '02'"},
        {{}, {}, "KTONR > 9000"},
    };
    for (const Case &c : cases) {
        Table table;
        table.setDirectory(dir);
        table.setTableName("Kasse_Kto.DB");
        if (!c.index.isEmpty())
            table.setIndexName(c.index);
        if (!c.fields.isEmpty())
            table.setIndexFieldNames(c.fields);
        table.setFilter(c.filter);
        table.setFiltered(!c.filter.isEmpty());
        table.open();
        QVector<QVector<Value>> expected;
        for (table.first(); !table.eof(); table.next()) {
            QVector<Value> row;
            for (int i = 0; i < table.fieldCount(); ++i)
                row.append(table.value(i));
            expected.append(row);
        }

        RowStream stream(dir, "kasse_kto.db");
        if (!c.index.isEmpty())
            stream.setIndexName(c.index);
        if (!c.fields.isEmpty())
            stream.setIndexFieldNames(c.fields);
        stream.setFilter(c.filter);
        QVector<QVector<Value>> streamed;
        while (stream.next())
            streamed.append(stream.values());
        EXPECT_FALSE(stream.next());
        EXPECT_EQ(streamed, expected) << c.index.toStdString() << c.fields.toStdString() << c.filter.toStdString();
        EXPECT_EQ(stream.fieldDefs().size(), table.fieldCount());
        EXPECT_EQ(stream.fieldPosition("ktoart"), table.fieldPosition("KTOART"));
    }
}

// Once the last row is read the file is free again: a writer of this
// process does not wait for the stream to go.
TEST_F(RowStreamTest, EndsItsReadWithTheLastRow)
{
    {
        Table t;
        fill(t);
    }
    RowStream stream(dir, "Kasse_Kto.DB");
    int rows = 0;
    while (stream.next())
        ++rows;
    EXPECT_EQ(rows, 4);
    Table t;
    t.setDirectory(dir);
    t.setTableName("Kasse_Kto.DB");
    t.open();
    addAccount(t, 2000, "Neu", "00");
    EXPECT_EQ(t.recordCount(), 5);
}

// Equal texts of different rows come out sharing their characters, every
// value as a Table reads it (empty texts included), also in a column whose
// texts keep differing past the number a stream collects.
TEST_F(RowStreamTest, EqualTextsOfDifferentRowsShareTheirCharacters)
{
    const int count = 5000;
    {
        Table t;
        t.setDirectory(dir);
        t.setTableName("Kasse_Kto.DB");
        t.open();
        Transaction tx{&t};
        for (int i = 0; i < count; ++i) {
            t.append();
            t.fieldByName("KTONR").setInteger(i + 1);
            t.fieldByName("LBZ1").setString(QStringLiteral("Konto %1").arg(i));
            t.fieldByName("KTOART").setString(i % 3 == 0 ? QStringLiteral("01") : QStringLiteral("02"));
            if (i % 5 == 0)
                t.fieldByName("KBZ").setString(QStringLiteral(""));
            else if (i % 5 == 1)
                t.fieldByName("KBZ").setString(QStringLiteral("Büro"));
            t.fieldByName("Datum").setDate(QDate(2024, 1, 1).addDays(i % 7));
            ASSERT_TRUE(t.post());
        }
        tx.commit();
    }
    Table table;
    table.setDirectory(dir);
    table.setTableName("Kasse_Kto.DB");
    table.open();
    RowStream stream(dir, "Kasse_Kto.DB");
    QVector<QVector<Value>> streamed;
    while (stream.next())
        streamed.append(stream.values());
    ASSERT_EQ(streamed.size(), table.recordCount());
    int row = 0;
    for (table.first(); !table.eof(); table.next(), ++row) {
        for (int i = 0; i < table.fieldCount(); ++i) {
            const Value expected = table.value(i);
            const Value &got = streamed.at(row).at(i);
            ASSERT_EQ(got, expected) << "row " << row << ", field " << i;
            if (const auto *text = std::get_if<QString>(&expected)) {
                ASSERT_EQ(std::get<QString>(got).isNull(), text->isNull()) << "row " << row << ", field " << i;
            }
        }
    }

    const auto text = [&](int row, const char *field) {
        return std::get<QString>(streamed.at(row).at(stream.fieldPosition(field)));
    };
    EXPECT_TRUE(text(0, "KTOART").isSharedWith(text(count - 2, "KTOART")));
    EXPECT_FALSE(text(0, "KTOART").isSharedWith(text(1, "KTOART")));
    EXPECT_TRUE(text(1, "KBZ").isSharedWith(text(count - 4, "KBZ")));
    EXPECT_TRUE(text(2, "Datum").isSharedWith(text(count - 7, "Datum")));
    EXPECT_EQ(text(count - 1, "LBZ1"), QStringLiteral("Konto %1").arg(count - 1));
}

TEST_F(RowStreamTest, UnknownTableIndexOrFieldIsAnError)
{
    EXPECT_THROW(RowStream(dir, "Kasse_Fehlt.DB"), StoreError);
    RowStream stream(dir, "Kasse_Kto.DB");
    EXPECT_THROW(stream.setIndexName("Gibtsnicht"), StoreError);
    EXPECT_THROW(stream.setIndexFieldNames("KTONR;Gibtsnicht"), StoreError);
}

} // namespace
