#pragma once

#include "exportfile.h"

#include <QByteArray>
#include <QDateTime>

namespace quendo::fibu::generator {

// Settings of the DATEV format file (section DATEV).
struct DatevSettings
{
    QString berater;           // consultant number
    QString mandant;           // client number at the tax adviser
    QString wjBeginn = "0101"; // start of the fiscal year, DDMM
    int sachkontenlaenge = 4;  // account length
    QString waehrung = "EUR";
    QString bezeichnung; // label of the batch: the register's description
    QString user;        // "exported by"
};

// A DATEV "Buchungsstapel" (EXTF format 700, category 21, version 13):
// header line, column headings, one row per record (Windows-1252, ";",
// CR LF). Columns up to KOST2 are written, in the standard's order.
QByteArray datevFile(const QVector<Posting> &postings, const DatevSettings &settings, const QDateTime &created);

// Windows-1252 bytes of a text; what that code page lacks becomes "?".
QByteArray toWindows1252(const QString &text);

// "EXTF_Buchungsstapel_<nummer>_<yyyyMMdd_hhmmss>.csv": one file per
// register and run.
QString datevFileName(const QString &nummer, const QDateTime &created);

} // namespace quendo::fibu::generator
