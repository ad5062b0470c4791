/*
 * Names the booking table's fields for use across the entry code, and provides orZero, which turns
 * an empty key into "0".
 */
#pragma once

#include <QString>

// Names of the fields of a cash line (booking table layout).
namespace quendo::entry::fields {

inline const QString kIntNr = QStringLiteral("INTNR");
inline const QString kKtoStamm = QStringLiteral("KTOSTAMM");
inline const QString kKtoNr = QStringLiteral("KTONR");
inline const QString kZeile = QStringLiteral("Zeile");
inline const QString kKuerzel = QStringLiteral("Kuerzel");
inline const QString kBelegdatum = QStringLiteral("Belegdatum");
inline const QString kBelegnummer = QStringLiteral("BelegNummer");
inline const QString kBelegnummer2 = QStringLiteral("BelegNummer2");
inline const QString kEa = QStringLiteral("EA");
inline const QString kGegenKto = QStringLiteral("GegenKTO");
// The constant is called kText, but the field is named BuchungsText; lineTextWidth finds it in the
// catalogue with a case-insensitive match.
inline const QString kText = QStringLiteral("BuchungsText");
inline const QString kNetto = QStringLiteral("Netto");
inline const QString kMwstKto = QStringLiteral("MwStKTO");
inline const QString kMwstSchl = QStringLiteral("MwStSchl");
inline const QString kMwstSatz = QStringLiteral("MwstSatz");
inline const QString kMwstBetrag = QStringLiteral("MwStBetrag");
inline const QString kMwstSatzA = QStringLiteral("MwStSatzA");
inline const QString kMwstBetragA = QStringLiteral("MwStBetragA");
inline const QString kBrutto = QStringLiteral("Brutto");
inline const QString kWaehrung = QStringLiteral("Waehrung");
inline const QString kKstNr = QStringLiteral("KstNr");
inline const QString kFibu = QStringLiteral("FIBU");
inline const QString kA1 = QStringLiteral("A1");
inline const QString kA2 = QStringLiteral("A2");
inline const QString kI1 = QStringLiteral("I1");
inline const QString kI2 = QStringLiteral("I2");
inline const QString kL1 = QStringLiteral("L1");
inline const QString kL2 = QStringLiteral("L2");
inline const QString kDatum = QStringLiteral("Datum");
inline const QString kZeit = QStringLiteral("Zeit");
// This is the same field name that editVoucherData looks up as a literal.
inline const QString kSPeriode = QStringLiteral("SPeriode");

} // namespace quendo::entry::fields

namespace quendo::entry {

// The key fields of a line (account, cost centre, tax key, tax account, split
// key) hold "0" for none, never an empty text.
inline QString orZero(const QString &key)
{
    // Only the empty string is replaced: orZero("") gives "0", while "12" and a blank "  " pass
    // unchanged.
    return key.isEmpty() ? QStringLiteral("0") : key;
}

} // namespace quendo::entry
