/*
 * Writes the postings as fixed-width lines in the maker's format, one per posting, each ending in
 * CR LF, and encodes the text to Windows-1252 with the common encoder, which can also report how
 * many characters it could not map.
 */
#include "vornalwriter.h"

#include "common/money.h"
#include "common/text.h"
#include "common/windows1252.h"

#include <cmath>

namespace quendo::fibu::generator {

namespace {

QString left(const QString &text, int width)
{
    return common::PadRight(text, QStringLiteral(" "), width);
}

// Keeps only the last width characters and pads on the left with blanks, so amounts line up on the
// right; left pads text fields with blanks on the right.
QString right(const QString &text, int width)
{
    return common::PadLeft(text.right(width), QStringLiteral(" "), width);
}

} // namespace

QByteArray vornalFile(const QVector<Posting> &postings, int *unmappable)
{
    QString out;
    for (const Posting &p : postings) {
        QString line;
        line += left(p.buArt, 2) + left(p.buDat, 10) + left(p.belNr, 6) + left(p.belDat, 10) + left(p.ktoNr, 11) +
                left(p.gegKtoNr, 11) + left(p.sh, 1) + (p.betrag < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                right(common::formatAmount(std::fabs(p.betrag)), 15) + left(p.ustKz, 2) +
                right(common::formatAmount(p.ustAnt), 6) + left(p.bezBelNr, 6) + left(p.kostSt, 11) +
                left(p.kostTr, 11) + left(p.periode, 4) + left(p.text, 40);
        out += line + QStringLiteral("\r\n");
    }
    common::Windows1252Text encoded = common::encodeWindows1252(out);
    if (unmappable)
        *unmappable = encoded.unmappable;
    return encoded.bytes;
}

} // namespace quendo::fibu::generator
