/*
 * Lays out and fills the change-journal list as a landscape report over an in-memory RowSet of
 * nine text columns. The constructor defines the fields and builds the header, detail, summary and
 * footer bands. Only build knows the filter and the entries, so it fills the filter label and the
 * check line and turns each passing entry into one or more rows. A row with an empty number
 * continues the entry above it.
 */
#include "changejournalreport.h"

#include "journaltexts.h"

#include "reports/lists/masterlistreport.h"

#include "app/sessioncontext.h"

namespace quendo::reports {

namespace {

namespace journal = store::journal;

// Millimetres. The header holds the title, four info rows from y 9 to 26.5, the column heads at y
// 29 and a rule at y 33.4, all within its height of 34.
constexpr double kJournalLineHeight = 3.8;
constexpr double kJournalHeaderHeight = 34.0;
constexpr double kJournalCellGap = 1.0;
constexpr double kFontSize = 7.0;
// Width of an average character of the list's font, with some room: long
// values are cut into lines of the column's width by characters.
constexpr double kCharWidth = 1.45;
// A change of many fields stops after this many lines with "…".
constexpr int kMaxValueLines = 6;

struct JournalColumn
{
    const char *head;
    const char *field;
    double width; // mm; 0 shares what is left with the other 0 columns
};

// The order of these nine columns fixes the positions build writes into row[0..8], so the two must
// change together. The fixed widths add up to 150 mm, and the two 0 columns split whatever width
// is left.
const JournalColumn kColumns[] = {
    {"Nr.", "Nr", 12},        {"Zeit", "Zeit", 30},       {"Benutzer", "Benutzer", 18},    {"Terminal", "Terminal", 18},
    {"Aktion", "Aktion", 17}, {"Tabelle", "Tabelle", 28}, {"Schlüssel", "Schluessel", 27}, {"Alte Werte", "Alt", 0},
    {"Neue Werte", "Neu", 0},
};

} // namespace

ChangeJournalReport::ChangeJournalReport(const app::SessionContext &session)
    : m_report(QStringLiteral("Drucken Änderungsprotokoll - Mandant ") + clientText(session))
{
    m_report.pageSetup().orientation = QPageLayout::Landscape;
    QVector<store::FieldDef> defs;
    // Every field is text, because build stores every value as a string, the sequence number
    // included.
    for (const JournalColumn &c : kColumns)
        defs.append({QString::fromUtf8(c.field), store::FieldType::Text, 255, false});
    m_rows.setFieldDefs(defs);
    m_report.setDataSet(&m_rows);
    buildBands(session);
}

void ChangeJournalReport::buildBands(const app::SessionContext &session)
{
    const double width = m_report.contentWidth();
    Band &header = m_report.columnHeader();
    header.setHeight(kJournalHeaderHeight);
    header.addLabel(QStringLiteral("Ueberschrift"), QRectF(0, 0, width * 0.6, 7), title()).font =
        ReportFont::sized(13, true);
    BandElement &product = header.addLabel(QStringLiteral("Produkt"), QRectF(width * 0.6, 0, width * 0.4, 7),
                                           QString::fromUtf8(kProductName));
    product.font = ReportFont::sized(9, true);
    product.alignment = Qt::AlignRight | Qt::AlignVCenter;

    const QStringList captions{QStringLiteral("Mandant"), QStringLiteral("Druckdatum"), QStringLiteral("Benutzer"),
                               QStringLiteral("Filter")};
    double y = 9;
    for (const QString &caption : captions) {
        header.addLabel(caption + QStringLiteral("Text"), QRectF(0, y, 22, 4), caption).font = ReportFont::sized(8);
        header.addLabel(caption + QStringLiteral("Doppelpunkt"), QRectF(22, y, 3, 4), QStringLiteral(":")).font =
            ReportFont::sized(8);
        // Druckdatum gets a print-date element. The Filter row's value stays blank here and is
        // kept in m_filterText for build to fill.
        if (caption == QLatin1String("Druckdatum")) {
            header.addPrintDate(caption, QRectF(25, y, 80, 4)).font = ReportFont::sized(8);
        } else {
            BandElement &value = header.addLabel(caption, QRectF(25, y, 200, 4));
            value.font = ReportFont::sized(8);
            if (caption == QLatin1String("Mandant"))
                value.text = clientText(session);
            else if (caption == QLatin1String("Benutzer"))
                value.text = session.userKbz;
            else
                m_filterText = &value;
        }
        y += 4.5;
    }

    // Sums the fixed widths and counts the shared columns. For example, a content width of 270 mm
    // gives (270 - 150) / 2 = 60 mm per value column, and int((60 - 1) / 1.45) = 40 characters per
    // wrapped line.
    double fixed = 0;
    int shared = 0;
    for (const JournalColumn &c : kColumns) {
        fixed += c.width;
        shared += c.width == 0 ? 1 : 0;
    }
    const double sharedWidth = (width - fixed) / shared;
    m_valueChars = int((sharedWidth - kJournalCellGap) / kCharWidth);

    Band &detail = m_report.detail();
    detail.setHeight(kJournalLineHeight);
    // A thin line above each entry separates it from the lines of the one before.
    detail.addLine(QPointF(0, 0), QPointF(width, 0), 0.1).name = QStringLiteral("Trennlinie");
    // Each head label and data field is 1 mm narrower than its column, which leaves a gap between
    // neighbouring columns.
    double x = 0;
    for (const JournalColumn &c : kColumns) {
        const double w = c.width == 0 ? sharedWidth : c.width;
        const QString field = QString::fromUtf8(c.field);
        BandElement &head =
            header.addLabel(QStringLiteral("Kopf_") + field, QRectF(x, 29, w - kJournalCellGap, 4), QString::fromUtf8(c.head));
        head.font = ReportFont::sized(7.5, true);
        detail.addDataField(field, QRectF(x, 0, w - kJournalCellGap, kJournalLineHeight), field).font = ReportFont::sized(kFontSize);
        x += w;
    }
    header.addLine(QPointF(0, 33.4), QPointF(width, 33.4), 0.3);
    // Hides the separator on continuation rows, whose Nr is empty, so the line is drawn only above
    // an entry's first row. The lambda captures this and the report's data set points at m_rows,
    // so the bands stay tied to this object.
    detail.beforePrint = [this](Band &band, bool &) {
        band.element(QStringLiteral("Trennlinie")).visible =
            !m_rows.fieldByName(QStringLiteral("Nr")).asString().isEmpty();
    };

    Band &summary = m_report.summary();
    summary.setHeight(8);
    summary.addLine(QPointF(0, 1), QPointF(width, 1), 0.3);
    // Kept so build can write the check result after the rows are known.
    m_checkText = &summary.addLabel(QStringLiteral("Pruefung"), QRectF(0, 2.5, width, 4.5));
    m_checkText->font = ReportFont::sized(8, true);
    addCreationNoteFooter(m_report);
}

int ChangeJournalReport::build(const QVector<journal::Entry> &entries, const journal::Filter &filter)
{
    // The check runs over every entry, not only those the filter passes.
    m_filterText->text = journaltexts::filterText(filter);
    m_checkText->text = journaltexts::verificationText(journal::verify(entries));

    QVector<RowSet::Values> rows;
    int count = 0;
    for (const journal::Entry &e : entries) {
        if (!journal::matches(e, filter))
            continue;
        ++count;
        const QStringList oldLines = journaltexts::wrapValues(e.oldValues, m_valueChars, kMaxValueLines);
        const QStringList newLines = journaltexts::wrapValues(e.newValues, m_valueChars, kMaxValueLines);
        // An entry takes as many rows as its longer wrapped side, and at least one when both sides
        // are empty. For example, 3 old lines and 1 new line give 3 rows.
        const qsizetype lines = qMax<qsizetype>(1, qMax(oldLines.size(), newLines.size()));
        for (qsizetype i = 0; i < lines; ++i) {
            RowSet::Values row(9);
            // Only the first row carries number, time, user, terminal, action, table and key.
            if (i == 0) {
                row[0] = QString::number(e.seq);
                row[1] = journaltexts::localTime(e);
                row[2] = e.user;
                row[3] = e.terminal;
                row[4] = e.action;
                row[5] = e.table;
                row[6] = e.key;
            }
            // value() returns an empty string past the end of the list, so the shorter side is
            // left blank on the extra rows.
            row[7] = oldLines.value(i);
            row[8] = newLines.value(i);
            rows.append(row);
        }
    }
    // Replaces any rows from an earlier build.
    m_rows.setRows(rows);
    return count;
}

} // namespace quendo::reports
