#include "datevwriter.h"

#include "common/dates.h"
#include "common/money.h"
#include "common/windows1252.h"

#include <cmath>

namespace quendo::fibu::generator {

namespace {

constexpr int kBuchungstextLength = 60;
constexpr int kBelegfeldLength = 12;

QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString yyyymmdd(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QStringList columnHeadings()
{
    QStringList heads{QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"),
                      QStringLiteral("Soll/Haben-Kennzeichen"),
                      QStringLiteral("WKZ Umsatz"),
                      QStringLiteral("Kurs"),
                      QStringLiteral("Basis-Umsatz"),
                      QStringLiteral("WKZ Basis-Umsatz"),
                      QStringLiteral("Konto"),
                      QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"),
                      QStringLiteral("BU-Schlüssel"),
                      QStringLiteral("Belegdatum"),
                      QStringLiteral("Belegfeld 1"),
                      QStringLiteral("Belegfeld 2"),
                      QStringLiteral("Skonto"),
                      QStringLiteral("Buchungstext"),
                      QStringLiteral("Postensperre"),
                      QStringLiteral("Diverse Adressnummer"),
                      QStringLiteral("Geschäftspartnerbank"),
                      QStringLiteral("Sachverhalt"),
                      QStringLiteral("Zinssperre"),
                      QStringLiteral("Beleglink")};
    for (int i = 1; i <= 8; ++i)
        heads << QStringLiteral("Beleginfo - Art %1").arg(i) << QStringLiteral("Beleginfo - Inhalt %1").arg(i);
    heads << QStringLiteral("KOST1 - Kostenstelle") << QStringLiteral("KOST2 - Kostenstelle");
    return heads;
}

} // namespace

QByteArray toWindows1252(const QString &text)
{
    return common::encodeWindows1252(text).bytes;
}

QString datevFileName(const QString &nummer, const QDateTime &created)
{
    return QStringLiteral("EXTF_Buchungsstapel_") + nummer + QLatin1Char('_') +
           created.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".csv");
}

QByteArray datevFile(const QVector<Posting> &postings, const DatevSettings &settings, const QDateTime &created)
{
    QDate from;
    QDate to;
    for (const Posting &p : postings) {
        const QDate d = common::parseDate(p.belDat);
        if (!d.isValid())
            continue;
        if (!from.isValid() || d < from)
            from = d;
        if (!to.isValid() || d > to)
            to = d;
    }
    const int year = from.isValid() ? from.year() : created.date().year();
    const QDate wjBeginn(year, settings.wjBeginn.mid(2, 2).toInt(), settings.wjBeginn.left(2).toInt());

    QStringList header{QStringLiteral("\"EXTF\""),
                       QStringLiteral("700"),
                       QStringLiteral("21"),
                       QStringLiteral("\"Buchungsstapel\""),
                       QStringLiteral("13"),
                       created.toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                       QString(),
                       quoted(QStringLiteral("RE")),
                       quoted(settings.user),
                       QString(),
                       settings.berater,
                       settings.mandant,
                       yyyymmdd(wjBeginn.isValid() ? wjBeginn : QDate(year, 1, 1)),
                       QString::number(settings.sachkontenlaenge),
                       yyyymmdd(from),
                       yyyymmdd(to),
                       quoted(settings.bezeichnung.left(30)),
                       QString(),
                       QStringLiteral("1"),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       quoted(settings.waehrung)};
    while (header.size() < 31)
        header << QString();

    QString out = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    out += columnHeadings().join(QLatin1Char(';')) + QStringLiteral("\r\n");
    const int columns = columnHeadings().size();
    for (const Posting &p : postings) {
        QStringList row;
        // A negative amount is the same posting on the other side.
        QString sh = p.sh;
        if (p.betrag < 0)
            sh = sh == QLatin1String("S") ? QStringLiteral("H") : QStringLiteral("S");
        const QString bu = (p.ustKz.isEmpty() || p.ustKz.toInt() == 0) ? QString() : QString::number(p.ustKz.toInt());
        const QDate belegdatum = common::parseDate(p.belDat);
        row << common::formatAmount(std::fabs(p.betrag)) << quoted(sh) << quoted(settings.waehrung) << QString()
            << QString() << QString() << p.ktoNr << p.gegKtoNr << quoted(bu)
            << (belegdatum.isValid() ? belegdatum.toString(QStringLiteral("ddMM")) : QString())
            << quoted(p.belNr.left(kBelegfeldLength)) << quoted(QString()) << QString()
            << quoted(p.text.trimmed().left(kBuchungstextLength));
        while (row.size() < columns - 2)
            row << QString();
        row << quoted(p.kostSt) << quoted(p.kostTr);
        out += row.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return toWindows1252(out);
}

} // namespace quendo::fibu::generator
