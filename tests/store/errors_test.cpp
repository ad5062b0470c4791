/*
 * Checks that engine failures are turned into the matching StoreError kind and that the statement
 * text, which may hold data, stays out of the user message and appears only in the detail. It then
 * checks that doubles stored into an integer field throw BadValue when they lie outside the 64-bit
 * range, are not finite or have a fraction, and that reading a float field as an integer refuses
 * values of that kind.
 */
#include "storefixture.h"

#include "store/sqlitefile.h"

#include <cmath>
#include <limits>

using namespace quendo::store;
using quendo::test::StoreFixture;

using StoreErrorTest = StoreFixture;

TEST_F(StoreErrorTest, EngineFailuresGetTheirKindAndKeepSqlOutOfTheMessage)
{
    const QString path = dir + "/Kasse_Kto.DB";
    // Opens the fixture's table file through the SQLite layer; the temporary tables exist only on
    // this connection.
    const sqlitefile::Connection db = sqlitefile::openTableFile(path);
    sqlitefile::exec(db.get(), "CREATE TEMP TABLE pflicht(a NOT NULL); CREATE TEMP TABLE eindeutig(a UNIQUE);"
                               "INSERT INTO eindeutig VALUES(1)",
                     path, "Test");
    const struct
    {
        const char *sql;
        StoreError::Kind kind;
    } cases[] = {{"INSERT INTO pflicht VALUES(NULL)", StoreError::Kind::RequiredField},
                 {"INSERT INTO eindeutig VALUES(1)", StoreError::Kind::KeyViolation},
                 {"SELECT * FROM gibtsnicht", StoreError::Kind::Io}};
    for (const auto &c : cases) {
        try {
            sqlitefile::exec(db.get(), c.sql, path, "Speichern");
            ADD_FAILURE() << c.sql;
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql;
            // The check uses only the first twelve characters of each statement, enough to notice
            // SQL in the message.
            EXPECT_FALSE(e.text().contains(QString(c.sql).left(12), Qt::CaseInsensitive)) << e.text().toStdString();
            EXPECT_TRUE(e.detail().contains(c.sql)) << e.detail().toStdString();
        }
    }

    Query q;
    q.setDirectory(dir);
    q.setSql("select KTONR frmo Kasse_Kto.DB where geheim = 1");
    try {
        q.open();
        FAIL() << "a broken query opened";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Query);
        EXPECT_FALSE(e.text().contains("geheim")) << e.text().toStdString();
        EXPECT_TRUE(e.detail().contains("geheim"));
    }
}

TEST_F(StoreErrorTest, DoublesOutsideTheIntegerRangeAreBadValuesNotGarbage)
{
    Table t;
    fill(t);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    t.findKey({1000});
    t.edit();
    // 9223372036854775808.0 is 2^63, one past the largest qint64, so it must fail, while -2^63
    // below is exactly the smallest qint64 and must pass. 1.5 fails because of its fraction.
    for (double v : {1e19, -1e19, 9223372036854775808.0, 1e300, nan, inf, -inf, 1.5}) {
        try {
            t.fieldByName("KTONR").setFloat(v);
            ADD_FAILURE() << "stored " << v << " into an integer field";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::BadValue) << v;
        }
    }
    t.fieldByName("KTONR").setFloat(-9223372036854775808.0);
    EXPECT_EQ(t.fieldByName("KTONR").asInteger(), std::numeric_limits<qint64>::min());
    t.fieldByName("KTONR").setFloat(1000);

    for (double v : {1e19, -1e300, nan, inf}) {
        t.fieldByName("Saldo").setFloat(v);
        EXPECT_THROW(t.fieldByName("Saldo").asInteger(), StoreError) << v;
    }
    t.fieldByName("Saldo").setFloat(-12.75);
    // Reading a float field as an integer truncates toward zero: -12.75 gives -12.
    EXPECT_EQ(t.fieldByName("Saldo").asInteger(), -12);
    t.cancel();

    // An unsigned key value above the qint64 range throws instead of being searched for.
    EXPECT_THROW(t.findKey({QVariant::fromValue(std::numeric_limits<quint64>::max())}), StoreError);
}
