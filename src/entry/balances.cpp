#include "balances.h"

#include "linefields.h"
#include "linetable.h"

namespace quendo::entry {

namespace {

bool markedDeleted(const QVector<store::Value> &values, int l1)
{
    if (l1 < 0)
        return false;
    const auto *deleted = std::get_if<qint64>(&values.at(l1));
    return deleted && *deleted != 0;
}

} // namespace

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
    const store::Value &brutto = values.at(pos.brutto);
    if (store::isNull(brutto))
        return std::nullopt;
    const auto *ea = std::get_if<QString>(&values.at(pos.ea));
    if (!ea || (*ea != QLatin1String("E") && *ea != QLatin1String("A")))
        return std::nullopt;
    const auto *number = std::get_if<double>(&brutto);
    const qint64 units = common::toUnits(number ? *number : double(std::get<qint64>(brutto)));
    return LineAmount{*ea == QLatin1String("E"), units};
}

void forEachCountedLine(const LineTable &lines, const std::function<void(const QVector<store::Value> &)> &f)
{
    const int l1 = lines.fieldPosition(fields::kL1);
    const auto state = lines.state();
    const bool editing = state == store::DataSetState::Edit;
    const bool inserting = state == store::DataSetState::Insert;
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
    const BalanceFields pos = BalanceFields::of(lines);
    const auto state = lines.state();
    store::Value currentNumber;
    if (state == store::DataSetState::Edit || state == store::DataSetState::Insert || !lines.isEmpty())
        currentNumber = lines.value(pos.number);

    qint64 receipts = 0;
    qint64 payments = 0;
    qint64 voucher = 0;
    forEachCountedLine(lines, [&](const QVector<store::Value> &v) {
        const std::optional<LineAmount> amount = lineAmount(v, pos);
        if (!amount)
            return;
        qint64 &sum = amount->receipt ? receipts : payments;
        sum = common::addUnits(sum, amount->units);
        if (!store::isNull(currentNumber) && store::valuesEqual(v.at(pos.number), currentNumber, false))
            voucher = common::addUnits(voucher, amount->movement());
    });

    Balances b;
    b.vortrag = common::Total(common::toUnits(vortrag));
    b.receipts = common::Total(receipts);
    b.payments = common::Total(payments);
    b.saldo = common::Total(common::subtractUnits(common::addUnits(b.vortrag.units(), receipts), payments));
    b.voucher = common::Total(voucher);
    b.reconciliation = common::Total(common::toUnits(reconciliation));
    b.shortfall = b.reconciliation.isZero()
                      ? common::Total()
                      : common::Total(common::subtractUnits(b.reconciliation.units(), b.saldo.units()));
    return b;
}

} // namespace quendo::entry
