/*
 * Serves the cash-line grid from a LineTable and reads each cell only when the grid asks for it.
 * readRowIds caches each column's field position and every record's row id. data turns a cell into
 * text, colour, tooltip or alignment. sync compares the cached row ids with the table's to emit a
 * narrow insert or removal, or else a reset. currentRow and moveTo map grid rows to the table's
 * 1-based record number and to bookmarks. After lines come or go, callers must run sync; after the
 * current line is edited, they must run lineChanged.
 */
#include "linesmodel.h"

#include "entry/linefields.h"
#include "entry/linetable.h"

#include "common/money.h"
#include "store/convert.h"

#include <QBrush>
#include <QColor>

namespace quendo::entry::ui {

namespace f = entry::fields;

namespace {

// kFields and kTitles are indexed by Column, so both must keep the enum's order with one entry per
// column (11 here); the Locked column reads field kL2.
const QString kFields[] = {f::kBelegdatum, f::kBelegnummer, f::kEa, f::kBrutto, f::kMwstSchl, f::kMwstSatz,
                           f::kText,       f::kZeile,       f::kA1, f::kFibu,   f::kL2};
// The Ea column has no title; its value shows only as text colour.
const QString kTitles[] = {QStringLiteral("Belegdatum"), QStringLiteral("Belegnummer"), QString(),
                           QStringLiteral("Betrag"),     QStringLiteral("St. Schl."),   QStringLiteral("%"),
                           QStringLiteral("Belegtext"),  QStringLiteral("Zeile"),       QStringLiteral("A"),
                           QStringLiteral("FIBU"),       QStringLiteral("L2")};

// Integers and doubles are taken as they are. Any other value is written as text and read back as
// a Number field. A text that does not parse counts as 0.0.
double number(const store::FieldDef &def, const store::Value &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    const auto parsed =
        store::valueFromText(store::FieldDef{def.name, store::FieldType::Number}, store::valueToText(def, v));
    const auto *d = parsed ? std::get_if<double>(&*parsed) : nullptr;
    return d ? *d : 0.0;
}

} // namespace

LinesModel::LinesModel(LineTable &lines, bool locksPostedLines, QObject *parent)
    : QAbstractTableModel(parent), m_lines(lines), m_locksPostedLines(locksPostedLines)
{
    // Reading at construction makes rowCount right before the first sync.
    readRowIds();
}

void LinesModel::readRowIds()
{
    // Both vectors stay empty for a closed table; sync reads empty positions as "not loaded".
    m_positions.clear();
    m_rowIds.clear();
    if (!m_lines.isOpen())
        return;
    // Positions follow kFields, so m_positions[column] is that column's field position in the
    // table.
    for (const QString &field : kFields)
        m_positions.append(m_lines.fieldPosition(field));
    const int count = m_lines.recordCount();
    m_rowIds.reserve(count);
    for (int row = 0; row < count; ++row)
        m_rowIds.append(m_lines.rowIdAt(row));
}

int LinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowIds.size());
}

int LinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kTitles[section];
}

int LinesModel::currentRow() const
{
    // A line being inserted has no row yet. recNo is 1-based, so record 1 is row 0.
    if (!m_lines.isOpen() || m_lines.state() == store::DataSetState::Insert)
        return -1;
    return m_lines.recNo() - 1;
}

void LinesModel::moveTo(int row)
{
    // Moving is ignored while a line is in edit or insert, so an unposted line is never left
    // behind.
    if (row < 0 || row >= m_rowIds.size() || m_lines.state() != store::DataSetState::Browse)
        return;
    // The record is found by its row id, not its position; a stale id fails bookmarkValid and
    // leaves the current line as it is.
    const store::Bookmark target{m_rowIds.at(row)};
    if (m_lines.bookmarkValid(target))
        m_lines.gotoBookmark(target);
}

// The cell as text; empty while the grid has not caught up with a change
// of the lines yet.
QString LinesModel::text(int row, int column) const
{
    const int position = m_positions.value(column, -1);
    // A column without a field, a row past the table's end, or a row whose table id differs from
    // the cached id (sync not yet run) gives an empty cell.
    if (position < 0 || row >= m_lines.recordCount() || m_lines.rowIdAt(row) != m_rowIds.at(row))
        return {};
    // The line in edit is read from the record buffer, so typed but unposted values show; every
    // other row comes from the stored rows.
    const bool inEdit = m_lines.state() == store::DataSetState::Edit && row == currentRow();
    const store::Value value = inEdit ? m_lines.value(position) : m_lines.valueAt(row, position);
    const store::FieldDef &def = m_lines.fieldDefs().at(position);
    // Betrag and Satz always show two decimals, e.g. a rate of 19 becomes formatAmount(19.0, 2).
    // Other currency fields use formatAmount's default decimals. A null currency value falls
    // through to valueToText.
    if (column == Betrag || column == Satz)
        return common::formatAmount(number(def, value), 2);
    if (def.type == store::FieldType::Currency && !store::isNull(value))
        return common::formatAmount(number(def, value));
    return store::valueToText(def, value);
}

bool LinesModel::flag(int row, Column column) const
{
    // After trimming and uppercasing, only T, TRUE, 1 or JA count as set; an empty or unreadable
    // cell is false.
    const QString text = this->text(row, column).trimmed().toUpper();
    return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") ||
           text == QLatin1String("JA");
}

QVariant LinesModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the cached ids answer nothing, even if the table already has more records.
    if (!index.isValid() || index.row() >= m_rowIds.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // The "A" cell shows a blank; its colour tells.
        if (index.column() == A)
            return QString();
        return text(row, index.column());
    case Qt::ForegroundRole: {
        // Grey wins over red: an exported line, or a locked line when locks apply, is grey
        // whatever its Ea; otherwise Ea "A" is red and anything else black.
        if (flag(row, Fibu) || (m_locksPostedLines && flag(row, Locked)))
            return QBrush(Qt::gray);
        return QBrush(text(row, Ea) == QLatin1String("A") ? Qt::red : Qt::black);
    }
    case Qt::BackgroundRole:
        // Only the A cell of a line with its A flag set gets a background.
        if (index.column() == A && flag(row, A))
            return QBrush(QColor(249, 126, 123));
        return {};
    case Qt::ToolTipRole:
        if (index.column() == A)
            return flag(row, A) ? QStringLiteral("Es sind Aufteilungsbuchungen vorhanden ...")
                                : QStringLiteral("Es sind KEINE Aufteilungsbuchungen vorhanden ...");
        // Every column except A shares this tooltip.
        return QStringLiteral("... bisher erfasste Kassenzeilen.");
    case Qt::TextAlignmentRole:
        if (index.column() == Betrag || index.column() == Satz)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

void LinesModel::lineChanged()
{
    // A line being inserted (row -1) or a row not yet cached emits nothing; such lines reach the
    // grid only through sync.
    const int row = currentRow();
    if (row >= 0 && row < m_rowIds.size())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void LinesModel::sync()
{
    // True when the table is open but was never read, or has closed while rows are cached; both
    // cases need a full reset.
    if (m_positions.isEmpty() == m_lines.isOpen()) {
        beginResetModel();
        readRowIds();
        endResetModel();
        return;
    }
    const int count = m_lines.isOpen() ? m_lines.recordCount() : 0;
    const int shown = static_cast<int>(m_rowIds.size());
    // front and back count the row ids that match at the start and at the end. Example: shown
    // [1,2,3,4], table [1,2,5,3,4] gives front 2, back 2, gone 0, come 1, so one row is inserted
    // at row 2.
    int front = 0;
    while (front < shown && front < count && m_rowIds.at(front) == m_lines.rowIdAt(front))
        ++front;
    int back = 0;
    while (back < shown - front && back < count - front &&
           m_rowIds.at(shown - 1 - back) == m_lines.rowIdAt(count - 1 - back))
        ++back;
    const int gone = shown - front - back;
    const int come = count - front - back;
    // When rows went and others came in the same span, the change is not a plain insert or
    // removal, so the model resets.
    if (gone > 0 && come > 0) {
        beginResetModel();
        readRowIds();
        endResetModel();
        return;
    }
    if (gone > 0) {
        beginRemoveRows({}, front, front + gone - 1);
        m_rowIds.remove(front, gone);
        endRemoveRows();
    } else if (come > 0) {
        beginInsertRows({}, front, front + come - 1);
        // Placeholder ids are inserted, then filled from the table, between begin and end so the
        // view sees the finished ids.
        m_rowIds.insert(front, come, 0);
        for (int row = front; row < front + come; ++row)
            m_rowIds[row] = m_lines.rowIdAt(row);
        endInsertRows();
    }
    // Any line may have been changed by the logic (renumbered, flagged after
    // a split or a save); the grid asks again for the rows it shows only.
    if (count > 0)
        emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1));
}

} // namespace quendo::entry::ui
