/*
 * Imports cash lines from a semicolon-separated file and lists stored lines back as text.
 * importLines drives a CashEntry row by row as the screen would: it sets each field, then calls
 * the matching leave method of LineRules. RowPrompts catches the first message a rule raises, and
 * that message refuses the row and stops the import. A row with an empty kind is a split line of
 * the line above; consecutive split rows share one VoucherSplit, which is checked and saved when
 * the next line or the file's end arrives. listLines hands each undeleted booking row and a final
 * balance line to a callback.
 */
#include "linesscript.h"

#include "balances.h"
#include "cashentry.h"
#include "fieldlimits.h"
#include "linefields.h"
#include "vouchersplit.h"

#include "app/sessioncontext.h"
#include "common/dates.h"
#include "common/money.h"
#include "store/convert.h"
#include "store/rowstream.h"
#include "store/store.h"
#include "store/tables.h"

#include <memory>
#include <vector>

namespace quendo::entry {

namespace f = fields;

// While capturing, a message is kept instead of shown, and only the first one counts, so a later
// message cannot hide the cause. Returns false when not capturing so the caller passes the message
// on.
bool RowPrompts::capture(const QString &text)
{
    if (!m_capturing)
        return false;
    if (m_first.isEmpty())
        m_first = text;
    return true;
}

void RowPrompts::information(const QString &text, const QString &caption)
{
    if (!capture(text))
        m_inner.information(text, caption);
}

void RowPrompts::warning(const QString &text, const QString &caption)
{
    if (!capture(text))
        m_inner.warning(text, caption);
}

void RowPrompts::error(const QString &text, const QString &caption)
{
    if (!capture(text))
        m_inner.error(text, caption);
}

// A captured question answers no, since a file has nobody to confirm anything.
bool RowPrompts::question(const QString &text, const QString &caption, bool defaultNo)
{
    if (capture(text))
        return false;
    return m_inner.question(text, caption, defaultNo);
}

namespace {

// The columns a line and a split line share: gross amount, tax key, account,
// cost centre and cost unit, each left as the screen leaves it. Returns the
// refusal, or nothing.
QString enterAmountAndAccounts(store::DataSet &lines, LineRules &rules, const LineSwitches &sw, RowPrompts &prompts,
                               const QStringList &cells)
{
    // cells.value gives an empty string past the end, so a short row reads its missing columns as
    // empty.
    const auto cell = [&](int i) { return cells.value(i).trimmed(); };
    const auto refusedNow = [&] { return !prompts.firstMessage().isEmpty(); };
    if (cell(3).isEmpty()) {
        lines.fieldByName(f::kBrutto).clear();
    } else {
        const auto amount = common::parseAmount(cell(3));
        if (!amount)
            return QStringLiteral("Ungültiger Betrag: ") + cell(3);
        lines.fieldByName(f::kBrutto).setFloat(*amount);
    }
    rules.leaveGross();
    // The tax key column is read only when kz4 is on; an empty key becomes "0".
    if (sw.kz4) {
        lines.fieldByName(f::kMwstSchl).setString(cell(4).isEmpty() ? QStringLiteral("0") : cell(4));
        rules.leaveTaxKey();
    }
    // A refusal from the amount or the tax key stops the row before the account is set.
    if (refusedNow())
        return prompts.firstMessage();
    if (sw.kto) {
        lines.fieldByName(f::kKtoNr).setString(cell(5));
        rules.leaveAccount(LeftWith::EnterOrTab);
        if (refusedNow())
            return prompts.firstMessage();
        // leaveAccount decides whether cost centre and cost unit apply, so columns 6 and 7 are
        // read only then, empty as "0". Their refusals are not checked here; the callers see them
        // through firstMessage later.
        if (rules.costCentreEnabled()) {
            lines.fieldByName(f::kKstNr).setString(cell(6).isEmpty() ? QStringLiteral("0") : cell(6));
            rules.leaveCostCentre();
        }
        if (rules.costUnitEnabled()) {
            lines.fieldByName(f::kI2).setString(cell(7).isEmpty() ? QStringLiteral("0") : cell(7));
            rules.leaveCostUnit();
        }
    }
    return {};
}

// Enters one row; the first message of the rules or of the reading refuses it.
QString enterRow(CashEntry &entry, RowPrompts &prompts, const QStringList &cells)
{
    store::MemTable &lines = entry.lines();
    LineRules &rules = entry.rules();
    const LineSwitches &sw = entry.switches();
    const auto cell = [&](int i) { return cells.value(i).trimmed(); };
    const auto refusedNow = [&] { return !prompts.firstMessage().isEmpty(); };

    // When newLine fails, the refusal is whatever message was captured.
    if (!entry.newLine().ok)
        return prompts.firstMessage();
    if (cell(0).isEmpty()) {
        lines.fieldByName(f::kBelegdatum).clear();
    } else {
        const QDate date = common::parseDate(cell(0));
        if (!date.isValid())
            return QStringLiteral("Ungültiges Belegdatum: ") + cell(0);
        // The screen asks; a file has nobody to answer.
        if (const QString implausible = entry.implausibleDateMessage(date); !implausible.isEmpty())
            return implausible;
        lines.fieldByName(f::kBelegdatum).setDate(date);
    }
    // The size check runs on the raw cell before parsing, so a number that is too large gets its
    // own message rather than the parse error.
    if (voucherNumberTooLarge(cell(1)))
        return voucherNumberTooLargeMessage();
    if (!cell(1).isEmpty()) {
        bool ok = false;
        const qint64 number = cell(1).toLongLong(&ok);
        if (!ok)
            return QStringLiteral("Ungültige Belegnummer: ") + cell(1);
        lines.fieldByName(f::kBelegnummer).setInteger(number);
    } else {
        lines.fieldByName(f::kBelegnummer).clear();
    }
    entry.leaveVoucherNumber();
    // The kind is uppercased before leaveKind sees it.
    lines.fieldByName(f::kEa).setString(cell(2).toUpper());
    entry.leaveKind();
    if (const QString refused = enterAmountAndAccounts(lines, rules, sw, prompts, cells); !refused.isEmpty())
        return refused;
    if (const std::optional<QString> tooLong = lineTextRefusal(cell(8)))
        return *tooLong;
    lines.fieldByName(f::kText).setString(cell(8));
    // The text is left with LeftWith::Other and both buttons given as disabled.
    rules.leaveText(LeftWith::Other, false, false);
    if (refusedNow())
        return prompts.firstMessage();
    // After postLine an empty first message means the row was accepted; any message raised by the
    // post refuses it.
    entry.postLine();
    return prompts.firstMessage();
}

// A file has no one to name or choose a split template.
class NoSplitDialogs : public SplitDialogs
{
public:
    // Both dialogs answer as cancelled, so the split code never gets a template name or a chosen
    // template.
    std::optional<QString> askTemplateName() override { return std::nullopt; }
    std::optional<QString> chooseTemplate() override { return std::nullopt; }
};

// A row with an empty kind: one split line of the line above.
bool isSplitRow(const QStringList &cells)
{
    // Column 2 is the kind; every line row needs one.
    return cells.value(2).trimmed().isEmpty();
}

// Enters one split line; the first message of the rules refuses it.
QString enterSplitRow(VoucherSplit &split, RowPrompts &prompts, const QStringList &cells)
{
    store::MemTable &lines = split.lines();
    LineRules &rules = split.rules();
    const LineSwitches &sw = split.switches();
    const auto cell = [&](int i) { return cells.value(i).trimmed(); };
    const auto refusedNow = [&] { return !prompts.firstMessage().isEmpty(); };

    // A split row sets no date, number or kind of its own, only the shared columns and the text.
    if (!split.newLine().ok)
        return prompts.firstMessage();
    if (const QString refused = enterAmountAndAccounts(lines, rules, sw, prompts, cells); !refused.isEmpty())
        return refused;
    if (const std::optional<QString> tooLong = lineTextRefusal(cell(8)))
        return *tooLong;
    // Without a text of its own the split line keeps the line's.
    if (!cell(8).isEmpty())
        lines.fieldByName(f::kText).setString(cell(8));
    // This catches refusals from the cost centre or cost unit rules, which enterAmountAndAccounts
    // does not check.
    if (refusedNow())
        return prompts.firstMessage();
    split.postLine();
    return prompts.firstMessage();
}

QStringList cellsOf(QString row)
{
    // Splitting the file on '\n' leaves a '\r' at the end of each row when the file has CRLF line
    // ends.
    if (row.endsWith(QLatin1Char('\r')))
        row.chop(1);
    QStringList cells = row.split(QLatin1Char(';'));
    // The text is the last column and may hold the separator itself.
    if (cells.size() > 9)
        cells = cells.mid(0, 8) << cells.mid(8).join(QLatin1Char(';'));
    return cells;
}

} // namespace

ImportResult importLines(CashEntry &entry, RowPrompts &prompts, const QByteArray &csv)
{
    ImportResult result;
    QString text = QString::fromUtf8(csv);
    // A leading byte-order mark is dropped so that the header compares equal.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    const QStringList rows = text.split(QLatin1Char('\n'));
    if (rows.isEmpty() || rows.first().trimmed() != kImportHeader) {
        result.line = 1;
        result.message = QStringLiteral("Die Kopfzeile muss lauten: ") + kImportHeader;
        return result;
    }
    // The file holds amounts with a decimal comma, never cents.
    LineSwitches &sw = entry.switches();
    sw.kz1 = false;
    // All three checks are switched on for the import, and the balance display and the
    // negative-balance question start fresh.
    sw.checkAccount = sw.checkCostCentre = sw.checkCostUnit = true;
    entry.display() = BalanceDisplay{};
    entry.setNegativeBalanceAsked(false);
    NoSplitDialogs noDialogs;
    SplitRemembered remembered;
    // Split lines go to the entry's save with the lines.
    std::vector<std::unique_ptr<VoucherSplit>> splits;
    VoucherSplit *split = nullptr;
    // lineRow holds the 1-based file line of the last line row, or 0 before any, and names that
    // line when its split fails.
    int lineRow = 0;
    // split is cleared first, so a refused split is not checked again at the file's end. The sums
    // must match; an inert split saves nothing; otherwise SaveMT1 and endSplit hand the split
    // lines to the entry under the source's key.
    const auto finishSplit = [&]() -> QString {
        if (!split)
            return {};
        VoucherSplit *done = split;
        split = nullptr;
        done->UpdateSalden();
        if (!done->sums().matches)
            return VoucherSplit::sumMismatchMessage();
        if (done->inert())
            return {};
        done->SaveMT1();
        endSplit(entry, done->source().key);
        return {};
    };
    const auto refuse = [&](int line, const QString &message) {
        result.line = line;
        result.message = message;
        return result;
    };
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().isEmpty())
            continue;
        const QStringList cells = cellsOf(rows.at(i));
        prompts.beginRow();
        QString refusal;
        if (isSplitRow(cells)) {
            // A split row before any line row has no line to split.
            if (!split && lineRow == 0) {
                refusal = QStringLiteral("Aufteilungszeile ohne Kassenzeile darüber");
            } else {
                // The first split row after a line begins the split; when beginSplit gives no
                // source, the new split is not opened.
                if (!split) {
                    const std::optional<SplitSource> source = beginSplit(entry);
                    splits.push_back(std::make_unique<VoucherSplit>(splitContextOf(entry), noDialogs, remembered));
                    split = splits.back().get();
                    if (source)
                        split->open(*source);
                }
                refusal = enterSplitRow(*split, prompts, cells);
            }
        } else {
            refusal = finishSplit();
            if (!refusal.isEmpty()) {
                prompts.endRow();
                return refuse(lineRow, refusal);
            }
            refusal = enterRow(entry, prompts, cells);
            // lineRow is set whether or not the row was accepted; a refusal returns just below.
            lineRow = i + 1;
            if (refusal.isEmpty())
                ++result.imported;
        }
        prompts.endRow();
        if (!refusal.isEmpty())
            return refuse(i + 1, refusal);
    }
    // The file's end closes a split that is still open.
    if (const QString refusal = finishSplit(); !refusal.isEmpty())
        return refuse(lineRow, refusal);
    result.ok = true;
    return result;
}

// Returns false after a warning when the register row cannot be read; a missing booking table
// still gives the balance line from Vortrag alone.
bool listLines(const app::SessionContext &session, const QString &nummer, app::Prompts &prompts,
               const std::function<void(const QString &)> &out)
{
    namespace t = store::tables;
    double vortrag = 0.0;
    {
        const QString registers = t::registerTable(session.fiscalYear);
        store::Table kassen;
        // The register table is opened only with a fiscal year and an existing table; otherwise
        // kassen stays closed and the check below fails.
        if (session.hasFiscalYear() && store::tableExists(session.clientDir, registers)) {
            kassen.setDirectory(session.clientDir);
            kassen.setTableName(registers);
            kassen.open();
        }
        if (!kassen.isOpen() || !kassen.locate(QStringLiteral("Nummer"), {nummer})) {
            prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
            return false;
        }
        vortrag = kassen.fieldByName(QStringLiteral("Vortrag")).asFloat();
    }
    qint64 receipts = 0;
    qint64 payments = 0;
    const QString name = t::bookingTable(nummer);
    if (store::tableExists(session.clientDir, name)) {
        store::RowStream lines(session.clientDir, name);
        lines.setIndexName(QStringLiteral("Zeile"));
        // The index Zeile gives line order, and the filter leaves out lines marked deleted.
        lines.setFilter(QStringLiteral("not L1"));
        const auto at = [&](const QString &field) {
            // A field missing from the booking table throws a StoreError that names the table's
            // path.
            const int p = lines.fieldPosition(field);
            if (p < 0)
                throw store::StoreError(store::StoreError::Kind::FieldMissing, lines.path(),
                                        QStringLiteral("Feld %1 nicht gefunden").arg(field));
            return p;
        };
        const int zeile = at(f::kZeile), datum = at(f::kBelegdatum), beleg = at(f::kBelegnummer), ea = at(f::kEa),
                  brutto = at(f::kBrutto), schl = at(f::kMwstSchl), netto = at(f::kNetto), mwst = at(f::kMwstBetrag),
                  kto = at(f::kKtoNr), kst = at(f::kKstNr), text = at(f::kText);
        // The balance reads kind and amount only, from a row of those two.
        BalanceFields pos;
        pos.ea = 0;
        pos.brutto = 1;
        QVector<store::Value> counted(2);
        const QVector<store::FieldDef> &defs = lines.fieldDefs();
        const auto plain = [&](int p) { return store::valueToText(defs.at(p), lines.value(p)); };
        const auto amount = [&](int p) {
            const store::Value &v = lines.value(p);
            const auto *number = std::get_if<double>(&v);
            const auto *integer = std::get_if<qint64>(&v);
            // A double or an integer is shown as an amount; any other value, such as null, shows
            // as 0.
            return common::formatAmount(number ? *number : integer ? double(*integer) : 0.0);
        };
        const QChar sep = QLatin1Char(';');
        QString line;
        while (lines.next()) {
            line.clear();
            // Eleven columns: line, date, number, kind, gross, tax key, net, tax, account, cost
            // centre, text.
            line += plain(zeile) + sep + common::formatDate(store::storedDate(lines.value(datum))) + sep +
                    plain(beleg) + sep + plain(ea) + sep + amount(brutto) + sep + plain(schl) + sep + amount(netto) +
                    sep + amount(mwst) + sep + plain(kto) + sep + plain(kst) + sep + plain(text);
            out(line);
            counted[0] = lines.value(ea);
            counted[1] = lines.value(brutto);
            // lineAmount sorts the row into receipts or payments by its kind and gross; a row for
            // which it gives nothing counts in neither sum.
            if (const std::optional<LineAmount> moved = lineAmount(counted, pos)) {
                qint64 &sum = moved->receipt ? receipts : payments;
                sum = common::addUnits(sum, moved->units);
            }
        }
    }
    // Summed as the balance panel sums them.
    const qint64 saldo = common::subtractUnits(common::addUnits(common::toUnits(vortrag), receipts), payments);
    out(QStringLiteral("Saldo;") + common::formatAmount(common::Total(saldo).value()));
    return true;
}

} // namespace quendo::entry
