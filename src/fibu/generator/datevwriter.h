#pragma once

#include "exportfile.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace quendo::fibu::generator {

// Settings of the DATEV format file (section DATEV).
struct DatevSettings
{
    QString berater;           // consultant number
    QString mandant;           // client number at the tax adviser
    QString wjBeginn = "0101"; // start of the fiscal year, DDMM
    int sachkontenlaenge = 4;  // account length
    QString waehrung = "EUR";
    QString kontenrahmen; // chart of accounts, "03" for SKR03
    QString bezeichnung;  // label of the batch: the register's description
    QString user;         // "exported by"

    bool operator==(const DatevSettings &) const = default;
};

// The keys of section [DATEV] as the format file spells them.
inline constexpr QLatin1String kBeraterKey{"Berater"};
inline constexpr QLatin1String kMandantKey{"Mandant"};
inline constexpr QLatin1String kWjBeginnKey{"WJBeginn"};
inline constexpr QLatin1String kSachkontenlaengeKey{"Sachkontenlaenge"};
inline constexpr QLatin1String kWaehrungKey{"Waehrung"};
inline constexpr QLatin1String kKontenrahmenKey{"Kontenrahmen"};

// The [DATEV] values of a read format file, defaults where a key is missing.
DatevSettings datevSettings(const IniValues &values);

// Why the accounting program would reject a batch written with these
// settings (consultant or client number missing or out of range, no valid
// fiscal-year start or account length), naming the format file and the
// keys; empty when they will do.
QString datevSettingsRefusal(const DatevSettings &settings, const QString &fbxName);

// The first day of the fiscal year that holds date, for a fiscal year
// beginning on wjBeginn (DDMM).
QDate fiscalYearStart(const QDate &date, const QString &wjBeginn);

// A DATEV "Buchungsstapel" (EXTF format 700, category 21, version 13):
// header line, column headings, one row per record (Windows-1252, ";",
// CR LF). Columns up to KOST2 are written, in the standard's order. One
// batch holds one fiscal year: vouchers of two are refused with error set.
QByteArray datevFile(const QVector<Posting> &postings, const DatevSettings &settings, const QDateTime &created,
                     std::optional<GeneratorError> &error);

// Windows-1252 bytes of a text; what that code page lacks becomes "?".
QByteArray toWindows1252(const QString &text);

// "EXTF_Buchungsstapel_<nummer>_<yyyyMMdd_hhmmss>.csv": one file per
// register and run.
QString datevFileName(const QString &nummer, const QDateTime &created);

} // namespace quendo::fibu::generator
