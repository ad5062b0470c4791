#pragma once

#include "exportfile.h"

#include <QByteArray>

namespace quendo::fibu::generator {

// Our own fixed-width format (file extb<FFFF>): one line of 147 characters
// per record, Windows-1252, CR LF. Columns (from 1):
//    1-2   BUART            3-12  BUDAT (dd.mm.yyyy)   13-18  BelNr
//   19-28  BELDAT          29-39  KTONR                40-50  GEGKTONR
//   51     SH              52     sign (+/-)           53-67  amount without
//          sign, right-aligned, decimal comma          68-69  USTKZ
//   70-75  USTANT (right, decimal comma)               76-81  BEZBELNR
//   82-92  KOSTST          93-103 KOSTTR              104-107 PERIODE (mmyy)
//  108-147 TEXT
// Texts are left-aligned and filled with blanks, longer ones cut. A character
// Windows-1252 lacks becomes "?"; unmappable receives how many there were.
QByteArray vornalFile(const QVector<Posting> &postings, int *unmappable = nullptr);

} // namespace quendo::fibu::generator
