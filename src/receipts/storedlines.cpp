/*
 * Reads a register's booking table into memory for the line chooser. It also looks up split lines
 * for a chosen line in the register's split table. load reopens the table on every call, converts
 * each row into a display Line plus its ready-made receipt values, and picks the row colour.
 * storedSplitLineValues later starts from such a Line's values and overlays the text and amounts
 * of one split row.
 */
#include "storedlines.h"

#include "amountwords.h"

#include "app/sessioncontext.h"
#include "entry/linefields.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::receipts {

namespace f = entry::fields;
namespace tables = store::tables;

namespace {

bool isSplitKey(const QString &key)
{
    // An empty key and "0" both mean the line has no split lines.
    return !key.isEmpty() && key != QLatin1String("0");
}

} // namespace

bool StoredLines::load(const app::SessionContext &session, const QString &registerNummer,
                       const QString &registerDescription)
{
    // The list is cleared first, so a missing table leaves it empty as well as returning false.
    m_lines.clear();
    const QString name = tables::bookingTable(registerNummer);
    if (!store::tableExists(session.clientDir, name))
        return false;
    store::Table bookings;
    bookings.setDirectory(session.clientDir);
    bookings.setTableName(name);
    // The index on the line number gives the line order in which the chooser lists the rows.
    bookings.setIndexName(f::kZeile);
    bookings.open();
    // One date is taken for the whole load, so every line with a missing voucher date prints the
    // same day.
    const QDate today = QDate::currentDate();
    for (bookings.first(); !bookings.eof(); bookings.next()) {
        Line line;
        line.zeile = bookings.fieldByName(f::kZeile).asInteger();
        line.belegnummer = bookings.fieldByName(f::kBelegnummer).asString();
        line.kind = bookings.fieldByName(f::kEa).asString();
        line.betrag = receiptAmountText(bookings.fieldByName(f::kBrutto).asFloat());
        line.steuerSchluessel = bookings.fieldByName(f::kMwstSchl).asString();
        line.satz = bookings.fieldByName(f::kMwstSatz).asString();
        line.text = bookings.fieldByName(f::kText).asString();
        line.belegnummer2 = bookings.fieldByName(f::kBelegnummer2).asString();
        // The Fibu and L2 flags win over the kind, so such a line is grey even when it is a
        // payment. Lines with neither flag and a kind other than "A" keep the default Receipt
        // colour.
        if (bookings.fieldByName(f::kFibu).asBoolean() || bookings.fieldByName(f::kL2).asBoolean())
            line.colour = Colour::Grey;
        else if (line.kind == QLatin1String("A"))
            line.colour = Colour::Payment;
        line.values = valuesOfLine(bookings, registerDescription, today);
        m_lines.append(line);
    }
    return true;
}

// A linear search over the loaded lines. The pointer stays valid only until the next load clears
// the list.
const StoredLines::Line *StoredLines::byZeile(qint64 zeile) const
{
    for (const Line &line : m_lines) {
        if (line.zeile == zeile)
            return &line;
    }
    return nullptr;
}

std::optional<ReceiptValues> storedSplitLineValues(const app::SessionContext &session, const QString &registerNummer,
                                                   const StoredLines::Line &line, int split)
{
    const QString name = tables::splitTable(registerNummer);
    // Any split below 1, a line without a split key, or a missing split table yields nothing
    // without opening a table.
    if (split < 1 || !isSplitKey(line.belegnummer2) || !store::tableExists(session.clientDir, name))
        return std::nullopt;
    store::Table splits;
    splits.setDirectory(session.clientDir);
    splits.setTableName(name);
    // No index is set here, so split rows are counted in the table's own order.
    splits.open();
    int seen = 0;
    for (splits.first(); !splits.eof(); splits.next()) {
        if (splits.fieldByName(f::kBelegnummer2).asString() != line.belegnummer2 ||
            splits.fieldByName(f::kL1).asBoolean())
            continue;
        // The split rows are counted per line. For split 2, the first matching row raises seen to
        // 1 and is skipped, and the second one is taken.
        if (++seen < split)
            continue;
        // The copy keeps the line's kind, date, voucher number and register text. takeAmountsOf
        // then replaces only the text, the amounts and the tax rate.
        ReceiptValues values = line.values;
        takeAmountsOf(values, splits);
        return values;
    }
    return std::nullopt;
}

} // namespace quendo::receipts
