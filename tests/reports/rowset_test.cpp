/*
 * Checks that a RowSet holds only the rows handed to it: setRows replaces earlier rows and puts
 * the cursor on the first, edit and append throw StoreError, and rowValues copies another data
 * set's rows in its index order without moving that set's cursor.
 */
#include "reports/engine/rowset.h"

#include "store/storeerror.h"

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

using reports::RowSet;

// Values are in field order, number first, text second, to match the field definitions both tests
// set.
RowSet::Values row(qint64 number, const QString &text)
{
    return {store::Value{number}, store::Value{text}};
}

TEST(RowSetTest, HoldsTheRowsGivenInTheirOrderAndRefusesChanges)
{
    RowSet rows;
    rows.setFieldDefs({{"Nummer", store::FieldType::Integer, 0, false}, {"Text", store::FieldType::Text, 20, false}});
    rows.setRows({row(3, "drei"), row(1, "eins")});
    ASSERT_TRUE(rows.isOpen());
    EXPECT_EQ(rows.recordCount(), 2);
    // The rows stay in the order given, not sorted, so the first row is 3 "drei".
    EXPECT_EQ(rows.fieldByName("Text").asString(), "drei");
    rows.next();
    EXPECT_EQ(rows.fieldByName("Nummer").asInteger(), 1);

    // New rows replace the old ones, and the cursor starts at the first.
    rows.setRows({row(7, "sieben")});
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName("Text").asString(), "sieben");
    rows.setRows({});
    EXPECT_TRUE(rows.isEmpty());
    // An empty row list leaves the set both empty and at eof.
    EXPECT_TRUE(rows.eof());

    rows.setRows({row(1, "eins")});
    EXPECT_THROW(rows.edit(), store::StoreError);
    EXPECT_THROW(rows.append(), store::StoreError);
    // The refused changes leave the current row as it was.
    EXPECT_EQ(rows.fieldByName("Text").asString(), "eins");
}

TEST(RowSetTest, ReadsTheRowsOfAnotherDataSetInItsOrder)
{
    RowSet source;
    source.setFieldDefs({{"Nummer", store::FieldType::Integer, 0, false}, {"Text", store::FieldType::Text, 20, false}});
    source.setRows({row(2, "zwei"), row(1, "eins"), row(3, "drei")});
    // With the index on Nummer the order becomes 1, 2, 3, so rowValues gives "eins" first and
    // "drei" last.
    source.setIndexFieldNames("Nummer");
    source.last();
    const QVector<RowSet::Values> values = RowSet::rowValues(source);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(std::get<QString>(values.at(0).at(1)), "eins");
    EXPECT_EQ(std::get<QString>(values.at(2).at(1)), "drei");
    EXPECT_EQ(source.fieldByName("Nummer").asInteger(), 3); // the cursor stayed
}

} // namespace
} // namespace quendo::test
