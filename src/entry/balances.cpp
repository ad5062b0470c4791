/*
 * Computes the figures of the cash balance panel from a line table. computeBalances normally
 * starts from the running sums the table keeps. It then corrects them for the one line in edit or
 * insert, taking that line's stored values out and its edit buffer in. It scans every counted line
 * only when the table reports irregular voucher numbers or the current number is not a whole
 * number. Both paths classify lines through countLine and lineAmount; the scan walks the lines
 * through forEachCountedLine, which skips deleted rows and uses the edit buffer for the current
 * line.
 */
#include "balances.h"

#include "linefields.h"
#include "linetable.h"

namespace quendo::entry {

namespace {

// A table without an L1 field (position below zero) has no deleted lines; otherwise only a nonzero
// integer in L1 marks a line deleted.
bool markedDeleted(const QVector<store::Value> &values, int l1)
{
    if (l1 < 0)
        return false;
    const auto *deleted = std::get_if<qint64>(&values.at(l1));
    return deleted && *deleted != 0;
}

// The receipt and payment totals, plus the net cash movement of the lines carrying the current
// voucher number.
struct Sums
{
    LineSums lines;
    qint64 voucher = 0;
};

// Reads every line: for voucher numbers the kept sums cannot match.
Sums scanSums(const LineTable &lines, const BalanceFields &pos, const store::Value &currentNumber)
{
    Sums s;
    forEachCountedLine(lines, [&](const QVector<store::Value> &v) {
        const std::optional<qint64> movement = countLine(s.lines, v, pos, true);
        // A null current number never matches, so the voucher sum stays zero when there is no
        // current line.
        if (movement && !store::isNull(currentNumber) && store::valuesEqual(v.at(pos.number), currentNumber, false))
            s.voucher = common::addUnits(s.voucher, *movement);
    });
    return s;
}

// The kept sums of the stored lines, with the line in edit or insert
// counted by its edit buffer instead of its stored values.
Sums keptSums(const LineTable &lines, const BalanceFields &pos, qint64 currentNumber)
{
    const LineTotals &totals = lines.totals();
    Sums s{totals.sums, totals.voucherMovement.value(currentNumber)};
    const auto apply = [&](const QVector<store::Value> &v, bool add) {
        const std::optional<qint64> movement = countLine(s.lines, v, pos, add);
        const auto *number = std::get_if<qint64>(&v.at(pos.number));
        if (movement && number && *number == currentNumber)
            s.voucher = add ? common::addUnits(s.voucher, *movement) : common::subtractUnits(s.voucher, *movement);
    };
    // The stored version of the edited row is already inside the kept totals, so it is taken out
    // before the buffer is added; otherwise the line would count twice.
    if (const QVector<store::Value> *stored = lines.storedEditedRow())
        apply(*stored, false);
    const auto state = lines.state();
    if (state == store::DataSetState::Edit || state == store::DataSetState::Insert) {
        // Only the fields the sums read.
        QVector<store::Value> buffer(lines.fieldCount());
        // All other buffer fields keep default values; a field the table lacks (position -1) is
        // skipped.
        for (int p : {pos.ea, pos.brutto, pos.number, pos.l1})
            if (p >= 0)
                buffer[p] = lines.value(p);
        apply(buffer, true);
    }
    return s;
}

} // namespace

std::optional<qint64> countLine(LineSums &sums, const QVector<store::Value> &values, const BalanceFields &pos, bool add)
{
    if (markedDeleted(values, pos.l1))
        return std::nullopt;
    const std::optional<LineAmount> amount = lineAmount(values, pos);
    if (!amount)
        return std::nullopt;
    // E counts into receipts and A into payments; taking a line out subtracts from the same total
    // it was added to.
    qint64 &sum = amount->receipt ? sums.receipts : sums.payments;
    sum = add ? common::addUnits(sum, amount->units) : common::subtractUnits(sum, amount->units);
    return amount->movement();
}

BalanceFields BalanceFields::of(const LineTable &lines)
{
    BalanceFields pos;
    pos.ea = lines.fieldPosition(fields::kEa);
    pos.brutto = lines.fieldPosition(fields::kBrutto);
    pos.number = lines.fieldPosition(fields::kBelegnummer);
    pos.l1 = lines.fieldPosition(fields::kL1);
    pos.date = lines.fieldPosition(fields::kBelegdatum);
    return pos;
}

std::optional<LineAmount> lineAmount(const QVector<store::Value> &values, const BalanceFields &pos)
{
    // A null amount, or a kind that is not exactly E or A, gives nothing, so such a line counts in
    // no sum.
    const store::Value &brutto = values.at(pos.brutto);
    if (store::isNull(brutto))
        return std::nullopt;
    const auto *ea = std::get_if<QString>(&values.at(pos.ea));
    if (!ea || (*ea != QLatin1String("E") && *ea != QLatin1String("A")))
        return std::nullopt;
    const auto *number = std::get_if<double>(&brutto);
    // The amount may be held as a double or as an integer; either way it is converted to units.
    const qint64 units = common::toUnits(number ? *number : double(std::get<qint64>(brutto)));
    return LineAmount{*ea == QLatin1String("E"), units};
}

void forEachCountedLine(const LineTable &lines, const std::function<void(const QVector<store::Value> &)> &f)
{
    const int l1 = lines.fieldPosition(fields::kL1);
    const auto state = lines.state();
    const bool editing = state == store::DataSetState::Edit;
    const bool inserting = state == store::DataSetState::Insert;
    // Only in edit does a stored row stand for the current line; in insert the buffer is a row not
    // yet in the table, so no stored row is skipped.
    const qint64 editedRow = editing ? lines.bookmark().rowId : 0;
    lines.forEachRow([&](qint64 rowId, const QVector<store::Value> &values) {
        if ((rowId != editedRow || !editing) && !markedDeleted(values, l1))
            f(values);
    });
    if (editing || inserting) {
        QVector<store::Value> buffer;
        buffer.reserve(lines.fieldCount());
        for (int i = 0; i < lines.fieldCount(); ++i)
            buffer.append(lines.value(i));
        if (!markedDeleted(buffer, l1))
            f(buffer);
    }
}

Balances computeBalances(const LineTable &lines, double vortrag, double reconciliation)
{
    const BalanceFields &pos = lines.balanceFields();
    const auto state = lines.state();
    store::Value currentNumber;
    // An empty table in browse has no current line, so currentNumber stays null.
    if (state == store::DataSetState::Edit || state == store::DataSetState::Insert || !lines.isEmpty())
        currentNumber = lines.value(pos.number);

    // Without a current line no voucher sum is shown; a number that is no
    // whole number (or a line holding one) is beyond the kept sums.
    Sums sums;
    const auto *number = std::get_if<qint64>(&currentNumber);
    // Example: current number 7 with no irregular numbers uses the kept sums and the kept movement
    // of voucher 7. A null number uses the kept sums with the voucher sum set to 0. A non-integer
    // number, or any irregular number in the table, scans every line.
    if (lines.totals().irregularNumbers == 0 && (number || store::isNull(currentNumber))) {
        sums = keptSums(lines, pos, number ? *number : 0);
        if (!number)
            sums.voucher = 0;
    } else {
        sums = scanSums(lines, pos, currentNumber);
    }
    const qint64 receipts = sums.lines.receipts;
    const qint64 payments = sums.lines.payments;
    const qint64 voucher = sums.voucher;

    Balances b;
    b.vortrag = common::Total(common::toUnits(vortrag));
    b.receipts = common::Total(receipts);
    b.payments = common::Total(payments);
    // Example: vortrag 100, receipts 30 and payments 50 give a saldo of 80. A reconciliation of 75
    // then gives a shortfall of 75 - 80 = -5, while a reconciliation of zero leaves the shortfall
    // as a default Total.
    b.saldo = common::Total(common::subtractUnits(common::addUnits(b.vortrag.units(), receipts), payments));
    b.voucher = common::Total(voucher);
    b.reconciliation = common::Total(common::toUnits(reconciliation));
    b.shortfall = b.reconciliation.isZero()
                      ? common::Total()
                      : common::Total(common::subtractUnits(b.reconciliation.units(), b.saldo.units()));
    return b;
}

} // namespace quendo::entry
