/*
 * Builds the exchange file of one register: an A record from the register row, then for each
 * booking line a Z record followed by Y records for the split rows that share its document key,
 * then K, O and T records for the master rows the lines and splits reference. Slot layouts are
 * bound once to each table's field positions, and fill writes a row into a blank record through
 * them. RecordOutput encodes each record to Windows-1252 with CRLF, adds unmappable characters to
 * the content's count and hands the sink blocks of at least 256 KiB, except the last. MasterUse
 * records the master numbers it meets in first-met order, so master records come out only after
 * every line has been seen.
 */
#include "exchangewriter.h"

#include "exchangeerror.h"
#include "exchangeformat.h"

#include "common/windows1252.h"
#include "entry/linefields.h"
#include "store/store.h"
#include "store/tables.h"

#include <QHash>
#include <QSet>

namespace quendo::exchange {

using store::Value;

namespace {

namespace tables = store::tables;

// The layout of a layout resolved to the positions of one table's fields.
struct BoundSlot
{
    Slot slot;
    int position = -1; // -1: the table has no such field
    // The type stays Text when the slot is fixed or the table lacks the field.
    store::FieldType type = store::FieldType::Text;
};

// A template so that it works with any source offering fieldPosition and fieldDefs, here Table and
// RowStream. Fixed slots are never looked up and keep position -1.
template <typename Source> QVector<BoundSlot> bind(const QVector<Slot> &layout, const Source &table)
{
    QVector<BoundSlot> bound;
    bound.reserve(layout.size());
    for (const Slot &s : layout) {
        BoundSlot b{s};
        if (s.code != Code::Fixed) {
            b.position = table.fieldPosition(s.field);
            if (b.position >= 0)
                b.type = table.fieldDefs().at(b.position).type;
        }
        bound.append(b);
    }
    return bound;
}

void fill(QString &record, const QVector<BoundSlot> &layout, const QVector<Value> &row)
{
    // This empty value stands in for fields the table lacks, so writeSlot has a value for every
    // slot.
    static const Value none;
    QChar *out = record.data();
    for (const BoundSlot &b : layout)
        writeSlot(out + b.slot.pos - 1, b.slot, b.position >= 0 ? row.at(b.position) : none, b.type);
}

QVector<Value> rowValues(const store::DataSet &table)
{
    // Copies the row the table's cursor is on.
    QVector<Value> row(table.fieldCount());
    for (int i = 0; i < row.size(); ++i)
        row[i] = table.value(i);
    return row;
}

// The records in Windows-1252, each with its line end, handed on in blocks.
class RecordOutput
{
public:
    RecordOutput(ExchangeContent &content, const ExchangeSink &sink) : m_content(content), m_sink(sink)
    {
        // One block plus one long record and its CRLF is the most the block holds before it is
        // flushed.
        m_block.reserve(kBlock + kLongLineRecordLength + 2);
    }

    void append(const QString &record)
    {
        // appendWindows1252 returns how many characters it could not map, and they are added to
        // the content's count.
        m_content.unmappable += common::appendWindows1252(m_block, record);
        m_block += "\r\n";
        // Flushing only once the threshold is reached means a block exceeds kBlock by at most one
        // record.
        if (m_block.size() >= kBlock)
            flush();
    }

    void flush()
    {
        // An empty block is never handed to the sink.
        if (m_block.isEmpty())
            return;
        m_sink(m_block);
        m_block.resize(0);
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;
    ExchangeContent &m_content;
    // Only the reference is kept, so the sink must outlive this output.
    const ExchangeSink &m_sink;
    QByteArray m_block;
};

// Text is trimmed and parsed, so " 1200 " gives 1200. An integer is taken as it is. Any other
// value, or text that does not parse, gives 0, which meet treats as no number.
qint64 masterNumber(const Value &value)
{
    bool ok = false;
    qint64 n = 0;
    if (const auto *text = std::get_if<QString>(&value))
        n = text->trimmed().toLongLong(&ok);
    else if (const auto *i = std::get_if<qint64>(&value)) {
        n = *i;
        ok = true;
    }
    return ok ? n : 0;
}

// The master rows of one kind the lines use, in the order first met.
class MasterUse
{
public:
    MasterUse(const QString &clientDir, const QString &tableName) : m_tableName(tableName)
    {
        // With no master table, m_rows stays empty, so meet records nothing and write writes
        // nothing.
        if (!store::tableExists(clientDir, tableName))
            return;
        m_table.setDirectory(clientDir);
        m_table.setTableName(tableName);
        m_table.open();
        const int key = m_table.fieldPosition(QStringLiteral("KTONR"));
        for (m_table.first(); !m_table.eof(); m_table.next())
            m_rows.insert(masterNumber(m_table.value(key)), rowValues(m_table));
        m_slots = bind(masterSlots(), m_table);
    }

    void meet(const Value &value)
    {
        const qint64 n = masterNumber(value);
        // Zero, repeated and unknown numbers are skipped, so each used master row is written once.
        if (n == 0 || m_seen.contains(n) || !m_rows.contains(n))
            return;
        m_seen.insert(n);
        m_order.append(n);
    }

    int write(RecordOutput &out, QChar kind) const
    {
        QString record;
        for (qint64 n : m_order) {
            // Refilling the whole record clears every trace of the previous row before the kind
            // and slots are written.
            record.fill(QLatin1Char(' '), kRecordLength);
            record[0] = kind;
            fill(record, m_slots, m_rows.value(n));
            out.append(record);
        }
        return m_order.size();
    }

private:
    QString m_tableName;
    store::Table m_table;
    QHash<qint64, QVector<Value>> m_rows;
    QVector<BoundSlot> m_slots;
    QSet<qint64> m_seen;
    QVector<qint64> m_order;
};

} // namespace

ExchangeContent buildExchangeFile(const ExchangeSource &source)
{
    QByteArray bytes;
    // Each block is appended to a local array, which is moved into the content once the build
    // returns.
    ExchangeContent content = buildExchangeFile(source, [&bytes](QByteArrayView block) { bytes += block; });
    content.bytes = bytes;
    return content;
}

ExchangeContent buildExchangeFile(const ExchangeSource &source, const ExchangeSink &sink)
{
    namespace f = entry::fields;
    ExchangeContent content;
    // The output writes its unmappable count into content, so the returned content includes it.
    RecordOutput out(content, sink);

    store::Table kassen;
    kassen.setDirectory(source.clientDir);
    kassen.setTableName(source.registerTableName);
    kassen.open();
    // locate puts the cursor on the register row, which rowValues then copies. A missing register
    // ends the build before any record is written.
    if (!kassen.locate(QStringLiteral("Nummer"), {source.nummer}))
        throw ExchangeError(QStringLiteral("Die Kasse ") + source.nummer + QStringLiteral(" wurde nicht gefunden."));
    {
        QVector<Value> row = rowValues(kassen);
        // Only the copied row is changed, and only when the table has the field. The table itself
        // is not written to.
        const auto set = [&](const char *field, const Value &v) {
            const int p = kassen.fieldPosition(QLatin1String(field));
            if (p >= 0)
                row[p] = v;
        };
        set("ExportDat", Value{source.today.toString(QStringLiteral("yyyy-MM-dd"))});
        set("ExportKuerzel", Value{source.userKbz});
        QString record(kRecordLength, QLatin1Char(' '));
        record[0] = QLatin1Char('A');
        fill(record, bind(registerSlots(), kassen), row);
        out.append(record);
    }

    const QString bookingName = tables::bookingTable(source.nummer);
    if (!store::tableExists(source.clientDir, bookingName)) {
        // Without a booking table the file holds only the A record, which must still be flushed
        // before the early return.
        out.flush();
        return content;
    }
    // The lines are read one at a time: a register may hold many.
    store::RowStream lines(source.clientDir, bookingName);
    // The presence of a period field decides the long form, and then every Z and Y record uses the
    // long length and the period slots.
    const bool longForm = lines.fieldPosition(f::kSPeriode) >= 0;
    const int recordLength = longForm ? kLongLineRecordLength : kRecordLength;
    QVector<Slot> layout = lineSlots();
    if (longForm)
        layout += periodSlots();
    const QVector<BoundSlot> lineBound = bind(layout, lines);

    // Split lines grouped by their key, each group in stored order.
    QHash<QString, QVector<QVector<Value>>> splitsByKey;
    QVector<BoundSlot> splitBound;
    const QString splitName = tables::splitTable(source.nummer);
    const bool haveSplits = store::tableExists(source.clientDir, splitName);
    // These positions stay -1 without a split table, and the meet lambda skips negative positions.
    int splitKtoNr = -1, splitGegen = -1, splitMwstKto = -1, splitKst = -1, splitI2 = -1;
    if (haveSplits) {
        store::Table splits;
        splits.setDirectory(source.clientDir);
        splits.setTableName(splitName);
        splits.open();
        const int link = splits.fieldPosition(f::kBelegnummer2);
        for (splits.first(); !splits.eof(); splits.next()) {
            // The key is taken from text or from an integer written in decimal. Other types give
            // an empty key. Trimming lets it match the line's trimmed key.
            const QString key = std::visit(
                [](const auto &v) -> QString {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, QString>)
                        return v;
                    else if constexpr (std::is_same_v<T, qint64>)
                        return QString::number(v);
                    else
                        return QString();
                },
                splits.value(link));
            // Rows are appended in stored order, so each group keeps the order of the split table.
            splitsByKey[key.trimmed()].append(rowValues(splits));
        }
        QVector<Slot> splitLayout = lineSlots();
        if (longForm)
            splitLayout += periodSlots();
        splitBound = bind(splitLayout, splits);
        splitKtoNr = splits.fieldPosition(f::kKtoNr);
        splitGegen = splits.fieldPosition(f::kGegenKto);
        splitMwstKto = splits.fieldPosition(f::kMwstKto);
        splitKst = splits.fieldPosition(f::kKstNr);
        splitI2 = splits.fieldPosition(f::kI2);
    }

    MasterUse accounts(source.clientDir, tables::kKonten);
    MasterUse costCentres(source.clientDir, tables::kKst);
    MasterUse costUnits(source.clientDir, tables::kKtr);
    const auto meet = [&](const QVector<Value> &row, int kto, int gegen, int mwst, int kst, int i2) {
        // The account number, contra account and VAT account fields all point into the accounts
        // table.
        for (int p : {kto, gegen, mwst})
            if (p >= 0)
                accounts.meet(row.at(p));
        if (kst >= 0)
            costCentres.meet(row.at(kst));
        if (i2 >= 0)
            costUnits.meet(row.at(i2));
    };

    const int lineKtoNr = lines.fieldPosition(f::kKtoNr), lineGegen = lines.fieldPosition(f::kGegenKto),
              lineMwstKto = lines.fieldPosition(f::kMwstKto), lineKst = lines.fieldPosition(f::kKstNr),
              lineI2 = lines.fieldPosition(f::kI2), lineA1 = lines.fieldPosition(f::kA1),
              lineKey = lines.fieldPosition(f::kBelegnummer2);
    QString record;
    while (lines.next()) {
        const QVector<Value> &row = lines.values();
        // The record is refilled at the register's line length, long or short, before every line.
        record.fill(QLatin1Char(' '), recordLength);
        record[0] = QLatin1Char('Z');
        fill(record, lineBound, row);
        out.append(record);
        ++content.lines;
        meet(row, lineKtoNr, lineGegen, lineMwstKto, lineKst, lineI2);

        int written = 0;
        const auto text = [&](int p) {
            if (p < 0)
                return QString();
            // The line's key and A1 are read only when they hold text. Any other type counts as
            // empty.
            const auto *t = std::get_if<QString>(&row.at(p));
            return t ? t->trimmed() : QString();
        };
        const QString key = text(lineKey);
        // Y records are written only when the line's A1 holds text and its key is not empty. Split
        // rows whose key matches no such line are never written.
        if (haveSplits && !text(lineA1).isEmpty() && !key.isEmpty()) {
            for (const QVector<Value> &split : splitsByKey.value(key)) {
                record.fill(QLatin1Char(' '), recordLength);
                record[0] = QLatin1Char('Y');
                fill(record, splitBound, split);
                out.append(record);
                meet(split, splitKtoNr, splitGegen, splitMwstKto, splitKst, splitI2);
                ++written;
            }
        }
        // There is one entry per line, 0 included, so the list follows the line order.
        content.splitsPerLine.append(written);
        content.splitLines += written;
    }

    // The masters are written after all lines, because the lines and splits must first have met
    // every number. The K, O, T order matches the stages the reader requires.
    content.accounts = accounts.write(out, QLatin1Char('K'));
    content.costCentres = costCentres.write(out, QLatin1Char('O'));
    content.costUnits = costUnits.write(out, QLatin1Char('T'));
    // The final flush hands the last, smaller block to the sink.
    out.flush();
    return content;
}

} // namespace quendo::exchange
