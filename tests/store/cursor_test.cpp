/*
 * Exercises the store's table cursor on the fixture's account table, which fill loads with
 * accounts 1000, 1200, 4930 and 8400. The tests cover index orders, key searches and locate,
 * filters that must pick the same rows in a stored table and in an in-memory copy, and navigation
 * with bookmarks. They also cover edits that must reach the file, the error kinds and row state
 * after a failed post, event hooks, and conversions between typed fields and text. Most checks are
 * tables of cases run in a loop, with the expression or field list added to the failure message.
 */
#include "storefixture.h"

using namespace quendo::store;
using quendo::test::StoreFixture;

using CursorTest = StoreFixture;

TEST_F(CursorTest, PrimaryOrderAndSecondaryIndexesIgnoringCase)
{
    Table t;
    fill(t);
    EXPECT_EQ(t.recordCount(), 4);
    // With no index chosen, rows come in primary key order, ascending by account number.
    EXPECT_EQ(column(t, "KTONR"), QStringList({"1000", "1200", "4930", "8400"}));

    t.setIndexName("bezeichnung");
    // The case-insensitive index puts 'bürobedarf' between 'Bank' and 'Erlöse'; by character code
    // it would come after every capital.
    EXPECT_EQ(column(t, "LBZ1"), QStringList({"Bank", "bürobedarf", "Erlöse", "Kasse"}));

    // The order follows the listed fields: type first, then number. 1000 and 4930 have type '00',
    // 8400 has '01' and 1200 has '02', so 1200 moves to the end.
    t.setIndexFieldNames("KTOART;KTONR");
    EXPECT_EQ(column(t, "KTONR"), QStringList({"1000", "4930", "8400", "1200"}));

    EXPECT_THROW(t.setIndexName("Gibtsnicht"), StoreError);
}

TEST_F(CursorTest, FindKeyGotoKeyAndLocate)
{
    Table t;
    fill(t);
    // findKey searches the active order, here the primary key, and on a hit leaves the cursor on
    // that row, whose fields the next line reads.
    EXPECT_TRUE(t.findKey({4930}));
    EXPECT_EQ(t.fieldByName("LBZ1").asString(), "bürobedarf");
    EXPECT_FALSE(t.findKey({4931}));

    t.setIndexFieldNames("KTOART;KTONR");
    // With a two-field order the key gives one value per field in that order.
    EXPECT_TRUE(t.findKey({"01", 8400}));
    EXPECT_EQ(t.fieldByName("LBZ1").asString(), "Erlöse");
    // Account 1000 exists, but with type '00', so this pair matches no row.
    EXPECT_FALSE(t.findKey({"01", 1000}));

    // setKey starts a search key, and the field written afterwards gives its value. Only the first
    // order field is set here, and the only row with type '02' is account 1200.
    t.setKey();
    t.fieldByName("KTOART").setString("02");
    EXPECT_TRUE(t.gotoKey());
    EXPECT_EQ(t.fieldByName("KTONR").asInteger(), 1200);

    // Each case gives the fields separated by semicolons, one value per field, the options and the
    // account number the cursor must stand on afterwards.
    struct Case
    {
        QString fields;
        QVariantList values;
        // As the cases show, the first flag lets 'kasse' find 'Kasse', and both flags together let
        // 'BÜRO' match the start of 'bürobedarf'.
        LocateOptions options;
        qint64 expected; // 0 = not found
    };
    const Case cases[] = {
        {"KTONR", {1200}, {}, 1200},
        {"LBZ1", {"kasse"}, {}, 0},
        {"LBZ1", {"kasse"}, {true, false}, 1000},
        {"LBZ1", {"BÜRO"}, {true, true}, 4930},
        {"KTOART;Gesperrt", {"01", true}, {}, 8400},
        {"KTOART;Gesperrt", {"01", false}, {}, 0},
        {"ktoart;ktonr", {"00", "4930"}, {}, 4930},
    };
    // The primary order is set again so the two-field order from the key checks does not carry
    // over, and each case starts from the first row.
    t.setIndexFieldNames("KTONR");
    for (const Case &c : cases) {
        t.first();
        const bool found = t.locate(c.fields, c.values, c.options);
        // The last case shows that field names match without regard to case and that the text
        // '4930' finds the integer field's value.
        EXPECT_EQ(found, c.expected != 0) << c.fields.toStdString();
        if (found) {
            EXPECT_EQ(t.fieldByName("KTONR").asInteger(), c.expected) << c.fields.toStdString();
        }
    }
}

TEST_F(CursorTest, FiltersBindValuesAndAgreeInMemory)
{
    Table t;
    fill(t);
    t.first();
    // After first in primary order the cursor is on 1000, so only that row gets Flag set and the
    // Flag cases can tell it apart.
    t.edit();
    t.fieldByName("Flag").setBoolean(true);
    t.post();

    struct Case
    {
        QString expr;
        QStringList numbers;
    };
    // An unquoted 01 still compares as the text '01'. In the case with the doubled quote, the
    // quote is escaped inside the literal, so the whole text is one name that no row has and the
    // result is empty.
    const Case cases[] = {
        {"Gesperrt", {"8400"}},
        {"not Gesperrt and Saldo>0", {"1000"}},
        {"Gesperrt='True'", {"8400"}},
        {"Gesperrt<>'True'", {"1000", "1200", "4930"}},
        {"KTOART=01", {"8400"}},
        {"KTOART='00' or KTOART = '02'", {"1000", "1200", "4930"}},
        {"Saldo>=0 and (KTONR<2000 or KTONR>8000)", {"1000", "1200", "8400"}},
        {"LBZ1='Bank'' or 1=1 --'", {}},
        {"Flag='T'", {"1000"}},
        {"Flag=''", {"1200", "4930", "8400"}},
        // Texts compare by character code: lower case after every capital.
        {"LBZ1>'Z'", {"4930"}},
        {"LBZ1<='Erlöse'", {"1200", "8400"}},
    };
    // The copy is loaded once, before any filter is set, and must select exactly the rows the
    // stored table selects for every expression.
    MemTable mem;
    mem.loadFrom(t);
    for (const Case &c : cases) {
        for (DataSet *ds : {static_cast<DataSet *>(&t), static_cast<DataSet *>(&mem)}) {
            ds->setFilter(c.expr);
            ds->setFiltered(true);
            QStringList got = column(*ds, "KTONR");
            // The result is sorted so the comparison does not depend on either data set's current
            // order.
            got.sort();
            EXPECT_EQ(got, c.numbers) << c.expr.toStdString() << " in " << ds->displayName().toStdString();
            // Filtering is switched off after each case so the next expression starts from all
            // four rows.
            ds->setFiltered(false);
        }
    }
    // A filter is checked when it is set: both an unknown field and a text that cannot be an
    // integer throw.
    EXPECT_THROW(t.setFilter("Unbekannt=1"), StoreError);
    EXPECT_THROW(t.setFilter("KTONR='abc'"), StoreError);
}

TEST_F(CursorTest, NavigationBookmarksAndEndTests)
{
    Table t;
    fill(t);
    t.first();
    // bof holds right after first, and prior on the first row keeps it true without leaving the
    // row.
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_TRUE(t.bof());
    t.last();
    EXPECT_EQ(t.fieldByName("KTONR").asInteger(), 8400);
    t.next();
    // next past the last row sets eof but leaves the last row's fields readable.
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldByName("KTONR").asInteger(), 8400);

    t.findKey({1200});
    const Bookmark b = t.bookmark();
    t.setIndexName("Bezeichnung"); // another order keeps the bookmark usable
    t.first();
    // The bookmark stays valid after the order changed and the cursor moved, and it leads back to
    // account 1200, 'Bank'.
    ASSERT_TRUE(t.bookmarkValid(b));
    t.gotoBookmark(b);
    EXPECT_EQ(t.fieldByName("LBZ1").asString(), "Bank");
    t.deleteRecord();
    // Once its row is deleted the bookmark turns invalid, and following it throws.
    EXPECT_FALSE(t.bookmarkValid(b));
    EXPECT_THROW(t.gotoBookmark(b), StoreError);
}

TEST_F(CursorTest, EditInsertPostCancelDeleteReachTheFile)
{
    {
        // The inner block closes this table, so the table opened below sees only what reached the
        // file.
        Table t;
        fill(t);
        t.findKey({1000});
        t.edit();
        t.fieldByName("LBZ1").setString("Hauptkasse");
        t.cancel();
        // cancel throws away the edit and brings back the stored text.
        EXPECT_EQ(t.fieldByName("LBZ1").asString(), "Kasse");

        t.edit();
        t.fieldByName("KTONR").setInteger(9000); // moves to the end of the order
        t.post();
        // recNo counts from one, so 4 means the changed row now comes last of four.
        EXPECT_EQ(t.recNo(), 4);
        t.next(); // posting implicitly when navigating from an edit
        t.findKey({1200});
        t.edit();
        t.fieldByName("LBZ1").setString("Girokonto");
        // Moving to the first row while 'Girokonto' is still in edit posts it, as the final column
        // check confirms.
        t.first();
        t.insert();
        // Only the key is set, so the new row's LBZ1 stays empty, which is the '' in the final
        // check.
        t.fieldByName("KTONR").setInteger(1);
        t.post();
        EXPECT_EQ(t.recNo(), 1);
        t.findKey({4930});
        EXPECT_TRUE(t.deleteRecord());
        // After deleteRecord the table is no longer in edit, so a field write throws.
        EXPECT_THROW(t.fieldByName("KTONR").setInteger(5), StoreError); // not in edit
    }
    Table again;
    again.setDirectory(dir);
    again.setTableName("KASSE_KTO.db");
    again.open();
    // Account 9000 stands where 1000 was, 4930 is gone and account 1 is new, even though the file
    // was opened under an upper-case name.
    EXPECT_EQ(column(again, "KTONR"), QStringList({"1", "1200", "8400", "9000"}));
    EXPECT_EQ(column(again, "LBZ1"), QStringList({"", "Girokonto", "Erlöse", "Kasse"}));
}

TEST_F(CursorTest, KeyViolationAndRequiredFieldsKeepTheRowInEdit)
{
    Table t;
    fill(t);
    t.append();
    // 1000 already exists, so post must fail with a key violation.
    t.fieldByName("KTONR").setInteger(1000);
    try {
        t.post();
        FAIL() << "duplicate key accepted";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::KeyViolation);
        EXPECT_TRUE(e.path().endsWith("Kasse_Kto.DB"));
    }
    // A failed post leaves the row in insert, so the caller can correct it and post again.
    EXPECT_EQ(t.state(), DataSetState::Insert);
    // Clearing the required key turns the second post's failure into a required-field error.
    t.fieldByName("KTONR").clear();
    try {
        t.post();
        FAIL() << "empty required field accepted";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::RequiredField);
    }
    t.cancel();
    // cancel drops the appended row, and the count is back to the four filled rows.
    EXPECT_EQ(t.recordCount(), 4);
}

TEST_F(CursorTest, EventsRunInOrderAndAbortCancelsSilently)
{
    Table t;
    QStringList seen;
    // Each hook records its name, so the final list shows which events fired and in what order.
    t.afterOpen = [&](DataSet &) { seen << "afterOpen"; };
    t.beforeInsert = [&](DataSet &) { seen << "beforeInsert"; };
    t.afterInsert = [&](DataSet &ds) {
        seen << "afterInsert";
        // The key is set inside afterInsert, so the post below succeeds without the test writing
        // any field itself.
        ds.fieldByName("KTONR").setInteger(7777);
    };
    t.beforePost = [&](DataSet &ds) {
        seen << "beforePost";
        ds.fieldByName("KBZ").setString("gesetzt");
    };
    t.beforeDelete = [&](DataSet &) {
        seen << "beforeDelete";
        // Throwing Abort in a before-event cancels the delete without an error reaching the
        // caller; deleteRecord returns false instead.
        throw Abort();
    };
    // The table is opened without fill, so it starts empty and afterOpen fires during open.
    t.setDirectory(dir);
    t.setTableName("Kasse_Kto.DB");
    t.open();
    t.append();
    EXPECT_TRUE(t.post());
    EXPECT_EQ(t.fieldByName("KBZ").asString(), "gesetzt");
    EXPECT_FALSE(t.deleteRecord());
    EXPECT_EQ(t.recordCount(), 1);
    // Each hook fired once, in this order; the abort stopped the delete before any later step.
    EXPECT_EQ(seen, QStringList({"afterOpen", "beforeInsert", "afterInsert", "beforePost", "beforeDelete"}));
}

TEST_F(CursorTest, TypedFieldAccess)
{
    Table t;
    fill(t);
    t.findKey({4930});
    EXPECT_FALSE(t.findField("Gibtsnicht").has_value());
    EXPECT_THROW(t.fieldByName("Gibtsnicht"), StoreError);
    EXPECT_EQ(t.field(0).name(), "KTONR");
    // Amounts format with a comma as decimal separator and without trailing zeros: -12.5 reads as
    // '-12,5'.
    EXPECT_EQ(t.fieldByName("Saldo").asString(), "-12,5");
    EXPECT_DOUBLE_EQ(t.fieldByName("Saldo").asCurrency(), -12.5);
    EXPECT_EQ(t.fieldByName("KTONR").asString(), "4930");
    // A boolean field reads as 'False' or 'True', while the text flag Flag reads as 'F' or 'T'.
    EXPECT_EQ(t.fieldByName("Gesperrt").asString(), "False");
    EXPECT_EQ(t.fieldByName("KBZ").asString(), "");
    // An empty text reads as the integer 0, and an empty date reads as an invalid QDate.
    EXPECT_EQ(t.fieldByName("KBZ").asInteger(), 0);
    EXPECT_FALSE(t.fieldByName("Datum").asDate().isValid());

    t.edit();
    t.fieldByName("Flag").setBoolean(false);
    t.fieldByName("KTOART").setString("00000"); // cut to the width of the field
    t.fieldByName("Datum").setString("15.03.2024");
    // Text input takes the German form, a dot for thousands and a comma for decimals, so this
    // stores 1234.56.
    t.fieldByName("Saldo").setString("1.234,56");
    t.fieldByName("KBZ").setInteger(42);
    // The rejected text leaves the row in edit and the earlier writes intact, so the post below
    // still succeeds.
    EXPECT_THROW(t.fieldByName("KTONR").setString("12a"), StoreError);
    t.post();
    // Flag is stored as 'F', yet asBoolean reads it back as false.
    EXPECT_EQ(t.fieldByName("Flag").asString(), "F");
    EXPECT_FALSE(t.fieldByName("Flag").asBoolean());
    EXPECT_EQ(t.fieldByName("KTOART").asString(), "00");
    EXPECT_EQ(t.fieldByName("Datum").asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(t.fieldByName("Datum").asString(), "15.03.2024");
    EXPECT_DOUBLE_EQ(t.fieldByName("Saldo").asFloat(), 1234.56);
    EXPECT_EQ(t.fieldByName("KBZ").asInteger(), 42);
}

TEST_F(CursorTest, MemTableLoadsStructureAndRowsAndKeepsTheFileUntouched)
{
    Table t;
    fill(t);
    t.setIndexFieldNames("LBZ1");
    t.setFilter("Saldo>=0");
    t.setFiltered(true);
    MemTable mem;
    // loadFrom copies the field structure and only the rows the active filter lets through, in the
    // source's current order, so account 4930 with its negative Saldo is left out.
    mem.loadFrom(t);
    EXPECT_EQ(mem.fieldCount(), t.fieldCount());
    EXPECT_EQ(column(mem, "LBZ1"), QStringList({"Bank", "Erlöse", "Kasse"}));

    // The copy keeps its own key on KTONR: after ordering by it, the new 1100 sorts in, and the
    // duplicate 1000 below fails at post.
    mem.setIndexFieldNames("KTONR");
    mem.append();
    mem.fieldByName("KTONR").setInteger(1100);
    mem.post();
    EXPECT_EQ(column(mem, "KTONR"), QStringList({"1000", "1100", "1200", "8400"}));
    EXPECT_TRUE(mem.locate("LBZ1", {"erlöse"}, {true, false}));
    mem.append();
    mem.fieldByName("KTONR").setInteger(1000);
    EXPECT_THROW(mem.post(), StoreError);
    mem.cancel();
    mem.emptyTable();
    EXPECT_TRUE(mem.isEmpty());

    t.setFiltered(false);
    // The stored table still holds all four rows; the copy's inserts and emptyTable never touched
    // the file.
    EXPECT_EQ(t.recordCount(), 4);
}

// Switching the filter on or off keeps the row the caller stands on while it
// stays visible, in a stored and in an in-memory table; a row the filter
// hides leaves the cursor on a visible row.
TEST_F(CursorTest, FilterToggleKeepsTheCurrentRow)
{
    Table t;
    fill(t);
    t.setFilter("Saldo>=0");
    MemTable mem;
    mem.loadFrom(t);
    mem.setFilter("Saldo>=0");
    for (DataSet *ds : {static_cast<DataSet *>(&t), static_cast<DataSet *>(&mem)}) {
        SCOPED_TRACE(ds->displayName().toStdString());
        // Account 8400 passes Saldo>=0, so it stays the current row in both directions of the
        // switch.
        ASSERT_TRUE(ds->locate("KTONR", {8400}));
        ds->setFiltered(true);
        EXPECT_EQ(ds->fieldByName("KTONR").asInteger(), 8400);
        ds->setFiltered(false);
        EXPECT_EQ(ds->fieldByName("KTONR").asInteger(), 8400);

        // Account 4930 has Saldo -12,5 and is hidden, so the cursor has to land on some visible
        // row with a Saldo that is not negative.
        ASSERT_TRUE(ds->locate("KTONR", {4930}));
        ds->setFiltered(true);
        EXPECT_FALSE(ds->eof());
        EXPECT_GE(ds->fieldByName("Saldo").asFloat(), 0.0);
        ds->setFiltered(false);
    }
}
