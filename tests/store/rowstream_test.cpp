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

TEST_F(RowStreamTest, UnknownTableIndexOrFieldIsAnError)
{
    EXPECT_THROW(RowStream(dir, "Kasse_Fehlt.DB"), StoreError);
    RowStream stream(dir, "Kasse_Kto.DB");
    EXPECT_THROW(stream.setIndexName("Gibtsnicht"), StoreError);
    EXPECT_THROW(stream.setIndexFieldNames("KTONR;Gibtsnicht"), StoreError);
}

} // namespace
