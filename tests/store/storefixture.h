#pragma once

#include "store/database.h"
#include "store/store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// For a test of the table files themselves (their bytes, the engine, the
// lock calls): the run with every table on the server skips it.
#define QUENDO_TABLE_FILES_ONLY()                                                                                                \
    if (quendo::store::onServer())                                                                                               \
    GTEST_SKIP() << "prüft die Tabellendateien selbst"

namespace quendo::test {

// A cash-line-like table for the tests that save lines without pause.
inline store::TableDef lineDef()
{
    using store::FieldType;
    store::TableDef def;
    def.fields = {{"INTNR", FieldType::AutoInc}, {"Zeile", FieldType::Integer}, {"Brutto", FieldType::Number}};
    def.indexes = {{"Primary", {"INTNR"}, true}};
    return def;
}

// A temporary folder with a small register-like table "Kasse_Kto.DB".
class StoreFixture : public ::testing::Test
{
protected:
    static store::TableDef accountDef()
    {
        using store::FieldType;
        store::TableDef def;
        def.fields = {{"KTONR", FieldType::Integer, 0, true}, {"KBZ", FieldType::Text, 27},
                      {"LBZ1", FieldType::Text, 60},           {"KTOART", FieldType::Text, 2},
                      {"Gesperrt", FieldType::Logical},       {"Saldo", FieldType::Currency},
                      {"Flag", FieldType::Text, 1},            {"Datum", FieldType::Date}};
        def.indexes = {{"Primary", {"KTONR"}, true},
                       {"Bezeichnung", {"LBZ1"}, false, true},
                       {"ArtNr", {"KTOART", "KTONR"}}};
        return def;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        dir = m_tmp.path();
        store::createTable(dir, "Kasse_Kto.DB", accountDef());
    }

    void addAccount(store::Table &t, qint64 nr, const QString &name, const QString &art, double saldo = 0, bool gesperrt = false)
    {
        t.append();
        t.fieldByName("KTONR").setInteger(nr);
        t.fieldByName("LBZ1").setString(name);
        t.fieldByName("KTOART").setString(art);
        t.fieldByName("Saldo").setCurrency(saldo);
        t.fieldByName("Gesperrt").setBoolean(gesperrt);
        ASSERT_TRUE(t.post());
    }

    // Opens the table with accounts 1000 Kasse, 1200 Bank, 4930 bürobedarf, 8400 Erlöse.
    void fill(store::Table &t)
    {
        t.setDirectory(dir);
        t.setTableName("Kasse_Kto.DB");
        t.open();
        addAccount(t, 4930, "bürobedarf", "00", -12.5);
        addAccount(t, 1000, "Kasse", "00", 100.0);
        addAccount(t, 8400, "Erlöse", "01", 250.0, true);
        addAccount(t, 1200, "Bank", "02", 0.0);
    }

    static QStringList column(store::DataSet &ds, const QString &field)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field).asString();
        return out;
    }

    QString dir;

private:
    QTemporaryDir m_tmp;
};

} // namespace quendo::test
