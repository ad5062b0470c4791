/*
 * Lays out the receipt as a report with one detail band and one child band. The band holds the
 * receipt block; the child holds a cut line, a heading and the same block again as the copy to
 * file. addBlock places its elements at y values relative to the block's top, so both blocks share
 * one layout and the copy only sits kCopyTop lower. Sizes are in the report's units, and
 * full-width elements take the report's content width.
 */
#include "receiptform.h"

#include "amountwords.h"

namespace quendo::receipts {

using reports::Band;
using reports::BandElement;

namespace {

// Height of one block; its lowest elements, the note and signature boxes, end at 99 + 24 = 123.
constexpr double kBlockHeight = 124.0;
constexpr double kCopyTop = 18.0; // cut line and heading above the copy
// Amount columns: captions start at x 100, euro boxes span 137 to 167, the comma sits between 167
// and 170, and cent boxes span 170 to 185.
constexpr double kAmountLeft = 100.0;
constexpr double kEuroLeft = 137.0;
constexpr double kEuroWidth = 30.0;
constexpr double kCentLeft = 170.0;
constexpr double kCentWidth = 15.0;
constexpr double kRowHeight = 7.0;
constexpr double kCaptionSize = 7.0;

// Captions print at 7 points; values print at 10 points unless a size is passed.
BandElement &caption(Band &band, const QString &name, const QRectF &rect, const QString &text)
{
    BandElement &e = band.addLabel(name, rect, text);
    e.font.pointSize = kCaptionSize;
    return e;
}

BandElement &value(Band &band, const QString &name, const QRectF &rect, const QString &text, double size = 10.0)
{
    BandElement &e = band.addLabel(name, rect, text);
    e.font.pointSize = size;
    return e;
}

// Euros and cents in their boxes, with the comma between them.
void amountBoxes(Band &band, const QString &name, double top, const QString &amountText, bool bold)
{
    const EuroCents parts = splitEuroCents(amountText);
    const QRectF euros(kEuroLeft, top, kEuroWidth, kRowHeight);
    const QRectF cents(kCentLeft, top, kCentWidth, kRowHeight);
    band.addBox(euros, 0.2);
    band.addBox(cents, 0.2);
    // The euro text is inset by 1 on the left and 1.5 on the right inside its box, right-aligned
    // so the figures meet the comma.
    BandElement &e = value(band, name + QStringLiteral("Euro"), euros.adjusted(1, 0, -1.5, 0), parts.euros);
    e.alignment = Qt::AlignRight | Qt::AlignVCenter;
    e.font.bold = bold;
    // The comma fills the gap between the boxes: x 167, width 170 - 137 - 30 = 3.
    BandElement &comma =
        value(band, name + QStringLiteral("Komma"),
              QRectF(kEuroLeft + kEuroWidth, top, kCentLeft - kEuroLeft - kEuroWidth, kRowHeight), QStringLiteral(","));
    comma.alignment = Qt::AlignCenter;
    BandElement &c = value(band, name + QStringLiteral("Cent"), cents, parts.cents);
    c.alignment = Qt::AlignCenter;
    c.font.bold = bold;
}

// A caption on the left and the value on a writing line.
void writtenLine(Band &band, const QString &name, double top, const QString &label, const QString &text, double width)
{
    // top here is absolute in the band, unlike addBlock's relative y. The underline runs from x 14
    // to the full width at the foot of the text row.
    value(band, name + QStringLiteral("Text"), QRectF(0, top, 12, kRowHeight), label);
    value(band, name, QRectF(14, top, width - 14, kRowHeight), text);
    band.addLine(QPointF(14, top + kRowHeight), QPointF(width, top + kRowHeight), 0.2);
}

// Short dashes across the page: where the copy is cut off.
void cutLine(Band &band, double y, double width)
{
    // Dashes 1.8 long start every 3: at width 180 that gives 60 dashes, the last from 177 to
    // 178.8. qMin cuts a dash short at the edge.
    for (double x = 0; x < width; x += 3.0)
        band.addLine(QPointF(x, y), QPointF(qMin(x + 1.8, width), y), 0.2);
}

} // namespace

ReceiptForm::ReceiptForm(const ReceiptValues &values, const ClientReceiptData &client)
    : m_values(values), m_client(client), m_row(QStringLiteral("Quittung")), m_report(title())
{
    // One row: the engine prints the detail band, and with it the copy, once.
    m_row.setFieldDefs({{QStringLiteral("Quittung"), store::FieldType::Integer, 0, false}});
    m_row.open();
    m_row.append();
    m_row.fieldByName(QStringLiteral("Quittung")).setInteger(1);
    m_row.post();
    m_row.first();
    m_report.setDataSet(&m_row);

    Band &receipt = m_report.detail();
    // The detail band is 4 taller than the block, leaving a gap before the child band starts.
    receipt.setHeight(kBlockHeight + 4);
    addBlock(receipt, 0);

    // The child band's height is the heading area plus one block: 18 + 124 = 142. Its block starts
    // at kCopyTop.
    Band &copy = receipt.addChild(QStringLiteral("Kopie"), kCopyTop + kBlockHeight);
    addCopyHeading(copy);
    addBlock(copy, kCopyTop);
}

void ReceiptForm::addCopyHeading(Band &band)
{
    const double width = m_report.contentWidth();
    // The cut line sits at y 4, and the heading row below it at y 8.
    cutLine(band, 4, width);
    BandElement &heading =
        value(band, QStringLiteral("KopieText"), QRectF(0, 8, 72, 7), QStringLiteral("Quittungs-Kopie zum Abheften"));
    heading.font.bold = true;
    // Kind "E" prints as income; any other kind prints as a payment.
    value(band, QStringLiteral("Belegart"), QRectF(73, 8, 25, 7),
          m_values.kind == QLatin1String("E") ? QStringLiteral("(Einnahme)") : QStringLiteral("(Ausgabe)"));
    BandElement &client = value(band, QStringLiteral("Mandant"), QRectF(100, 8, width - 100, 7),
                                QStringLiteral("Mandant: ") + m_client.name + QStringLiteral(" - (") + m_client.user +
                                    QStringLiteral(")"),
                                8.0);
    client.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void ReceiptForm::addBlock(Band &band, double top)
{
    const double width = m_report.contentWidth();
    // at shifts only y by the block's top, so the same offsets place the original (top 0) and the
    // copy (top 18).
    const auto at = [top](double x, double y, double w, double h) { return QRectF(x, top + y, w, h); };

    // Number and currency.
    BandElement &heading =
        value(band, QStringLiteral("QuittungText"), at(0, 0, 45, 10), QStringLiteral("Quittung"), 18);
    heading.font.bold = true;
    value(band, QStringLiteral("NrText"), at(50, 2, 8, 7), QStringLiteral("Nr."));
    band.addBox(at(58, 1, 32, 8), 0.3);
    BandElement &number =
        value(band, QStringLiteral("Nr"), at(59, 1, 29, 8), QString::number(m_client.receiptNumber), 11);
    number.alignment = Qt::AlignRight | Qt::AlignVCenter;
    number.font.bold = true;
    caption(band, QStringLiteral("WaehrungText"), at(kEuroLeft, 0, 48, 4), QStringLiteral("Währung  z.B. EUR"));
    const QString currency = QStringLiteral("EUR");
    // One box per letter of EUR, 7 apart: x 137, 144 and 151.
    for (int i = 0; i < currency.size(); ++i) {
        const QRectF box = at(kEuroLeft + i * 7.0, 4.5, 6, 6);
        band.addBox(box, 0.2);
        value(band, QStringLiteral("Waehrung%1").arg(i + 1), box, currency.mid(i, 1)).alignment = Qt::AlignCenter;
    }

    // Amounts in figures.
    value(band, QStringLiteral("NettoText"), at(kAmountLeft, 14, 35, kRowHeight), QStringLiteral("Nettowert"));
    // amountBoxes and writtenLine take an absolute y, hence top + 14 instead of at().
    amountBoxes(band, QStringLiteral("Netto"), top + 14, m_values.net, false);
    value(band, QStringLiteral("PlusText"), at(kAmountLeft, 22, 4, kRowHeight), QStringLiteral("+"));
    BandElement &rate = value(band, QStringLiteral("Satz"), at(kAmountLeft + 4, 22, 12, kRowHeight), m_values.taxRate);
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    value(band, QStringLiteral("MwStText"), at(kAmountLeft + 17, 22, 19, kRowHeight), QStringLiteral("% MwSt."));
    amountBoxes(band, QStringLiteral("MwSt"), top + 22, m_values.tax, false);
    value(band, QStringLiteral("GesamtText"), at(kAmountLeft, 30, 35, kRowHeight), QStringLiteral("Gesamtbetrag"))
        .font.bold = true;
    amountBoxes(band, QStringLiteral("Gesamt"), top + 30, m_values.gross, true);

    // Register, voucher and the client's identifications.
    const QList<std::tuple<QString, QString, QString>> identifications{
        {QStringLiteral("Kasse"), QStringLiteral("Kasse :"), m_values.registerDescription},
        {QStringLiteral("Belegnummer"), QStringLiteral("Belegnummer:"), m_values.voucherNumber},
        {QStringLiteral("SteuerNr"), QStringLiteral("Steuer-Nr.:"), m_client.taxNumber},
        {QStringLiteral("UstId"), QStringLiteral("UST-ID:"), m_client.vatId},
    };
    // Rows are 6.5 apart from y 14. With all four shown they start at 14, 20.5, 27 and 33.5 and
    // end at 39.5, above the words caption at 42. Their values end at x 96, left of the amounts.
    double y = 14;
    for (const auto &[name, label, text] : identifications) {
        // The client's numbers print only when the client has them.
        const bool always = name == QLatin1String("Kasse") || name == QLatin1String("Belegnummer");
        if (!always && text.isEmpty())
            continue;
        value(band, name + QStringLiteral("Text"), at(0, y, 24, 6), label, 9);
        value(band, name, at(24, y, kAmountLeft - 28, 6), text, 9);
        y += 6.5;
    }

    // The gross amount in words.
    caption(band, QStringLiteral("WorteText"), at(0, 42, width, 4), QStringLiteral("Gesamtbetrag in Worten"));
    band.addBox(at(0, 46, width, 9), 0.3);
    BandElement &words =
        value(band, QStringLiteral("Worte"), at(2, 46, width - 4, 9), amountInWords(m_values.gross), 11);
    words.font.bold = true;

    writtenLine(band, QStringLiteral("Von"), top + 59, QStringLiteral("von"), m_values.payer, width);
    writtenLine(band, QStringLiteral("Fuer"), top + 69, QStringLiteral("für"), m_values.text, width);
    value(band, QStringLiteral("BestaetigtText"), at(0, 79, width, 6),
          QStringLiteral("richtig erhalten zu haben, bestätigt"));

    // Place and date.
    value(band, QStringLiteral("Ort"), at(0, 86, 60, kRowHeight), m_client.town);
    // Place and date each get a writing line at y 93, with a small caption just beneath it.
    band.addLine(QPointF(0, top + 93), QPointF(60, top + 93), 0.2);
    caption(band, QStringLiteral("OrtText"), at(0, 93.5, 60, 4), QStringLiteral("Ort"));
    value(band, QStringLiteral("Datum"), at(66, 86, 34, kRowHeight),
          m_values.date.toString(QStringLiteral("dd.MM.yyyy")));
    band.addLine(QPointF(66, top + 93), QPointF(100, top + 93), 0.2);
    caption(band, QStringLiteral("DatumText"), at(66, 93.5, 34, 4), QStringLiteral("Datum"));

    // Room for the booking notes and for stamp and signature.
    band.addBox(at(0, 99, 85, 24), 0.2);
    caption(band, QStringLiteral("VermerkeText"), at(1.5, 99.5, 80, 4), QStringLiteral("Buchungsvermerke"));
    band.addBox(at(95, 99, width - 95, 24), 0.2);
    BandElement &signature = caption(band, QStringLiteral("StempelText"), at(96.5, 118.5, width - 98, 4),
                                     QStringLiteral("Stempel / Unterschrift des Empfängers"));
    signature.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

} // namespace quendo::receipts
