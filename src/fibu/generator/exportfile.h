#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace quendo::fibu::generator {

// One posting record of the export table, as the generators need it.
struct Posting
{
    QString buArt;
    QString buDat;
    QString belNr;   // six characters, filled with "0"
    QString belegNr; // the whole voucher number; empty in older export tables
    QString belDat;
    QString ktoNr;
    QString gegKtoNr;
    QString sh;
    double betrag = 0.0;
    QString ustKz;
    double ustAnt = 0.0;
    QString bezBelNr;
    QString kostSt;
    QString kostTr;
    QString periode;
    QString text;
    QString firmNr;
    QString datevBu; // the tax key's DATEV key; empty: none
};

// Why a generator refuses its input or output; exit code and German text.
struct GeneratorError
{
    int exitCode;
    QString message;
};

inline constexpr int kExitUsage = 2;
inline constexpr int kExitInput = 3;
inline constexpr int kExitFormat = 4;
inline constexpr int kExitOutput = 5;

// The records of dir/FIBU_KASBu.DB in their numbering order. A missing,
// damaged or foreign table is refused.
QVector<Posting> readPostings(const QString &dir, std::optional<GeneratorError> &error);

// The values of a format file: section -> key -> value, section and key
// names in lower case (Windows INI files are written in any case). Read by
// hand: QSettings treats the section [General] as no section at all.
using IniValues = QHash<QString, QHash<QString, QString>>;
std::optional<IniValues> readIniFile(const QString &path);

// True when the format file asks for the DATEV layout: Layout=DATEV, or no
// Layout and a file name beginning with "DATEV".
bool isDatevLayout(const IniValues &values, const QString &fbxName);

// Writes data to path through a temporary file in the same folder renamed
// into place; false when that fails.
bool writeAtomically(const QString &path, const QByteArray &data);

} // namespace quendo::fibu::generator
