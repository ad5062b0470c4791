#include "balances.h"

#include "linefields.h"
#include "linetable.h"

namespace quendo::entry {

namespace {

struct Positions
{
    int ea;
    int brutto;
    int number;
    int l1;
};

} // namespace

Balances computeBalances(const LineTable &lines, double vortrag, double reconciliation)
{
    const Positions pos{lines.fieldPosition(fields::kEa), lines.fieldPosition(fields::kBrutto),
                        lines.fieldPosition(fields::kBelegnummer), lines.fieldPosition(fields::kL1)};
    const auto state = lines.state();
    const bool editing = state == store::DataSetState::Edit;
    const bool inserting = state == store::DataSetState::Insert;
    const qint64 editedRow = editing ? lines.bookmark().rowId : 0;

    store::Value currentNumber;
    if (editing || inserting || !lines.isEmpty())
        currentNumber = lines.value(pos.number);

    qint64 receipts = 0;
    qint64 payments = 0;
    qint64 voucher = 0;
    const auto count = [&](const QVector<store::Value> &v) {
        const store::Value &brutto = v.at(pos.brutto);
        if (store::isNull(brutto))
            return;
        const auto *number = std::get_if<double>(&brutto);
        const qint64 units = common::toUnits(number ? *number : double(std::get<qint64>(brutto)));
        const auto *ea = std::get_if<QString>(&v.at(pos.ea));
        if (!ea)
            return;
        const bool sameVoucher =
            !store::isNull(currentNumber) && store::valuesEqual(v.at(pos.number), currentNumber, false);
        if (*ea == QLatin1String("E")) {
            receipts += units;
            if (sameVoucher)
                voucher += units;
        } else if (*ea == QLatin1String("A")) {
            payments += units;
            if (sameVoucher)
                voucher -= units;
        }
    };
    lines.forEachRow([&](qint64 rowId, const QVector<store::Value> &values) {
        if (rowId != editedRow || !editing)
            count(values);
    });
    if (editing || inserting) {
        QVector<store::Value> buffer;
        buffer.reserve(lines.fieldCount());
        for (int i = 0; i < lines.fieldCount(); ++i)
            buffer.append(lines.value(i));
        const auto *deleted = std::get_if<qint64>(&buffer.at(pos.l1));
        if (!deleted || *deleted == 0)
            count(buffer);
    }

    Balances b;
    b.vortrag = common::Total(common::toUnits(vortrag));
    b.receipts = common::Total(receipts);
    b.payments = common::Total(payments);
    b.saldo = common::Total(b.vortrag.units() + receipts - payments);
    b.voucher = common::Total(voucher);
    b.reconciliation = common::Total(common::toUnits(reconciliation));
    b.shortfall =
        b.reconciliation.isZero() ? common::Total() : common::Total(b.reconciliation.units() - b.saldo.units());
    return b;
}

} // namespace quendo::entry
