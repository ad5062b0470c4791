#pragma once

#include "store/fielddef.h"
#include "store/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace quendo::store {
class DataSet;
}

namespace quendo::fibu {

// The register whose lines are exported, as the register table holds it.
struct ExportRegister
{
    QString nummer;
    QString beschreibung;
    QString kasKtoNr; // counter-account of every record
    QString endeText; // "31.03.2024"; empty when the register was not found
};

struct RecordOptions
{
    QString firmNr;          // E_NR
    bool passTaxKey = false; // client option KZ6, or the Tesmo edition
    bool tesmo = false;
    // The accounting program's keys of the client's tax keys (DATEVBU),
    // written with a passed-on tax key. When required, a taxed line whose
    // key has none is a generation error.
    QHash<qint64, QString> datevTaxKeys;
    bool requireDatevTaxKey = false;
};

// Records of one run, generated in memory before anything is written.
struct GeneratedRecords
{
    QVector<store::FieldDef> fields;     // the template's fields
    QVector<QVector<store::Value>> rows; // in field order, INTNR left empty
    QStringList errorLines;              // one protocol line per missing value
    bool error = false;
    // INTNR of every line and split line processed: they get FIBU afterwards.
    QVector<qint64> lineKeys;
    QVector<qint64> splitKeys;

    int count() const { return rows.size(); }
};

// Called once per line of the line table (for a progress bar).
using LineProgress = std::function<void()>;

// Turns every line of the line table into its records: a split voucher
// through its split lines, any other line itself; one gross record, or a net
// and a tax record. Without a template no record is made, but the lines
// still count as processed. Reads only; nothing is flagged here.
GeneratedRecords generateRecords(store::DataSet &lines, store::DataSet *splits,
                                 const std::optional<store::TableDef> &templateDef, const ExportRegister &reg,
                                 const RecordOptions &options, const LineProgress &progress = {});

} // namespace quendo::fibu
