/*
 * Reads a register's booking table into memory as value rows, keeping only the requested fields,
 * and groups the rows of the matching split table by BelegNummer2. BookingFields resolves field
 * positions by name, with -1 for a missing field. The text, amount and integer helpers turn -1
 * into an empty or zero value instead of indexing. linesWithSplitsInPlace replaces each split line
 * by its split rows, and the sort helpers and placeholderRow work on such rows.
 */
#include "bookingrows.h"

#include "store/rowstream.h"
#include "store/tablefiles.h"
#include "store/tables.h"
#include "store/value.h"

#include <algorithm>

namespace quendo::reports {

namespace {

// Case-insensitive linear search over the field list; -1 means the field is absent.
int positionOf(const QVector<store::FieldDef> &fields, const char *name)
{
    const QLatin1String wanted(name);
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int compareAt(const RowValues &a, const RowValues &b, int position)
{
    // A missing field makes every pair compare equal, so the stable sorts keep the existing order
    // for that key.
    if (position < 0)
        return 0;
    return store::compareValues(a.at(position), b.at(position), false);
}

} // namespace

// Positions refer to the field list passed in. Positions built from a trimmed field list fit only
// rows read with that same list.
BookingFields::BookingFields(const QVector<store::FieldDef> &fields)
    : intNr(positionOf(fields, "INTNR")), ktoStamm(positionOf(fields, "KTOSTAMM")), ktoNr(positionOf(fields, "KTONR")),
      zeile(positionOf(fields, "Zeile")), belegdatum(positionOf(fields, "Belegdatum")),
      belegnummer(positionOf(fields, "BelegNummer")), belegnummer2(positionOf(fields, "BelegNummer2")),
      ea(positionOf(fields, "EA")), text(positionOf(fields, "BuchungsText")), netto(positionOf(fields, "Netto")),
      mwstSchl(positionOf(fields, "MwStSchl")), mwstSchl2(positionOf(fields, "MwStSchl2")),
      mwstSatz(positionOf(fields, "MwstSatz")), mwstBetrag(positionOf(fields, "MwStBetrag")),
      mwstSatzA(positionOf(fields, "MwStSatzA")), brutto(positionOf(fields, "Brutto")),
      waehrung(positionOf(fields, "Waehrung")), kstNr(positionOf(fields, "KstNr")), a1(positionOf(fields, "A1")),
      a2(positionOf(fields, "A2")), i2(positionOf(fields, "I2")), sPeriode(positionOf(fields, "SPeriode")),
      bezBelNr(positionOf(fields, "BezBelNr"))
{
}

// Values that are not a string, integer or double give empty text. Doubles use QString::number's
// default format, so 19.0 gives "19".
QString valueText(const store::Value &v)
{
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&v))
        return QString::number(*d);
    return {};
}

// Strings count as 0.0 here; they are not parsed.
double valueAmount(const store::Value &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    return 0.0;
}

QString text(const RowValues &row, int position)
{
    return position < 0 ? QString() : valueText(row.at(position));
}

double amount(const RowValues &row, int position)
{
    return position < 0 ? 0.0 : valueAmount(row.at(position));
}

QString text(const store::DataSet &row, int position)
{
    return position < 0 ? QString() : valueText(row.value(position));
}

double amount(const store::DataSet &row, int position)
{
    return position < 0 ? 0.0 : valueAmount(row.value(position));
}

// Doubles are truncated toward zero, so 3.9 gives 3. A string that is not a number gives 0 through
// toLongLong.
qint64 integer(const RowValues &row, int position)
{
    if (position < 0)
        return 0;
    const store::Value &v = row.at(position);
    if (const auto *i = std::get_if<qint64>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return qint64(*d);
    if (const auto *s = std::get_if<QString>(&v))
        return s->toLongLong();
    return 0;
}

// A line counts as split when its A1 field holds non-blank text. The positions are resolved again
// on every call.
bool RegisterBooking::isSplit(const RowValues &line) const
{
    return !text(line, BookingFields(fields).a1).trimmed().isEmpty();
}

QVector<RowValues> RegisterBooking::splitLinesOf(const RowValues &line) const
{
    // Split rows are keyed by trimmed BelegNummer2. Without a split table, or with a blank key,
    // the line has no split rows.
    const QString key = text(line, positionOf(fields, "BelegNummer2")).trimmed();
    if (!hasSplitTable || key.isEmpty())
        return {};
    return splitLines.value(key);
}

RegisterBooking readRegisterBooking(const QString &clientDir, const QString &nummer, const QString &order,
                                    const QStringList &keep)
{
    // Read row by row: only the rows themselves are held, not a cursor's copy.
    RegisterBooking booking;
    store::RowStream lines(clientDir, store::tables::bookingTable(nummer));
    lines.setIndexFieldNames(order);
    QVector<int> kept;
    for (int i = 0; i < lines.fieldCount(); ++i) {
        const store::FieldDef &field = lines.fieldDefs().at(i);
        // An empty keep list keeps every field. Names compare case-insensitively, and kept fields
        // stay in table order.
        if (keep.isEmpty() || keep.contains(field.name, Qt::CaseInsensitive)) {
            kept.append(i);
            booking.fields.append(field);
        }
    }
    // When every field is kept, the stream's whole value row is appended as it is, without the
    // per-field copy.
    const bool whole = kept.size() == lines.fieldCount();
    while (lines.next()) {
        if (whole) {
            booking.lines.append(lines.values());
            continue;
        }
        // Only the fields kept are converted at all.
        RowValues row(kept.size());
        for (int i = 0; i < kept.size(); ++i)
            row[i] = lines.value(kept.at(i));
        booking.lines.append(std::move(row));
    }

    const QString splitName = store::tables::splitTable(nummer);
    // Without a split table the booking returns with hasSplitTable false and no split groups;
    // splitLinesOf checks that flag.
    booking.hasSplitTable = store::tableExists(clientDir, splitName);
    if (!booking.hasSplitTable)
        return booking;
    store::RowStream split(clientDir, splitName);
    // The split table has the booking layout; fields are matched by name all
    // the same, so that a table of an older layout still reads.
    QVector<int> source(booking.fields.size(), -1);
    // Maps each kept field to its column in the split table, or -1 where the split table lacks it.
    // Such cells stay default-constructed.
    for (int i = 0; i < booking.fields.size(); ++i)
        source[i] = split.fieldPosition(booking.fields.at(i).name);
    const int keyPosition = split.fieldPosition(QStringLiteral("BelegNummer2"));
    while (split.next()) {
        RowValues row(booking.fields.size());
        for (int i = 0; i < source.size(); ++i) {
            if (source.at(i) >= 0)
                row[i] = split.value(source.at(i));
        }
        // Without a BelegNummer2 column, every split row lands under the empty key, which
        // splitLinesOf never looks up.
        const QString key = keyPosition < 0 ? QString() : valueText(split.value(keyPosition));
        booking.splitLines[key.trimmed()].append(std::move(row));
    }
    return booking;
}

QVector<RowValues> linesWithSplitsInPlace(const RegisterBooking &booking)
{
    const BookingFields f = booking.positions();
    QVector<RowValues> rows;
    rows.reserve(booking.lines.size());
    for (const RowValues &line : booking.lines) {
        // Lines with blank A1 pass through unchanged. A split line is replaced by its split rows,
        // so a split line with no split rows drops out of the result.
        if (text(line, f.a1).trimmed().isEmpty()) {
            rows.append(line);
            continue;
        }
        for (RowValues split : booking.splitLinesOf(line)) {
            // Each split row is marked A1 = "JA" and copies EA, Zeile, BelegNummer and Belegdatum
            // from its booking line, so it sorts and prints together with that line.
            split[f.a1] = store::Value{QStringLiteral("JA")};
            for (int p : {f.ea, f.zeile, f.belegnummer, f.belegdatum}) {
                if (p >= 0)
                    split[p] = line.at(p);
            }
            rows.append(std::move(split));
        }
    }
    return rows;
}

void sortByAccount(QVector<RowValues> &rows, const BookingFields &f)
{
    // Orders by account number, then BelegNummer; rows equal on both keep their read order.
    std::stable_sort(rows.begin(), rows.end(), [&f](const RowValues &a, const RowValues &b) {
        const int byAccount = compareAt(a, b, f.ktoNr);
        return byAccount != 0 ? byAccount < 0 : compareAt(a, b, f.belegnummer) < 0;
    });
}

void sortByTaxKey(QVector<RowValues> &rows, const BookingFields &f)
{
    std::stable_sort(rows.begin(), rows.end(), [&f](const RowValues &a, const RowValues &b) {
        // MwStSchl2 is the first key and MwStSchl breaks ties.
        const int bySecond = compareAt(a, b, f.mwstSchl2);
        return bySecond != 0 ? bySecond < 0 : compareAt(a, b, f.mwstSchl) < 0;
    });
}

void sortForCashReport(QVector<RowValues> &rows, const BookingFields &f, QChar sort)
{
    // Sort code 'A' orders by BelegNummer; any other code orders by Zeile.
    const int position = sort == QLatin1Char('A') ? f.belegnummer : f.zeile;
    std::stable_sort(rows.begin(), rows.end(),
                     [position](const RowValues &a, const RowValues &b) { return compareAt(a, b, position) < 0; });
}

RowValues placeholderRow(const RegisterBooking &booking)
{
    const BookingFields f = booking.positions();
    // The row has the booking's field count with every cell default-constructed. INTNR and Zeile
    // are set only where the kept field list contains them.
    RowValues row(booking.fields.size());
    // The row must count as data for the preview.
    if (f.intNr >= 0)
        row[f.intNr] = store::Value{qint64(0)};
    if (f.zeile >= 0)
        row[f.zeile] = store::Value{kPlaceholderZeile};
    return row;
}

} // namespace quendo::reports
