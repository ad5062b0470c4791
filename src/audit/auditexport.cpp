/*
 * Builds a tax-audit data set for one client and fiscal year and writes it as CSV files plus a DTD
 * and index.xml into a target folder. AuditExport::run first checks that the year exists and that
 * the folder is empty or holds only files of an earlier export. It then fills one TableData per
 * file in memory: the year's registers, the lines and split lines of all registers, four master
 * tables and the change journal. Each TableData carries the AuditTable that index.xml describes
 * and the CSV bytes built from the same column list. Files are written only after every table has
 * been read, with the DTD and index.xml last, and step() reports progress against kFileCount along
 * the way.
 */
#include "auditexport.h"

#include "csvrecord.h"

#include "app/opentable.h"
#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "store/changejournal.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace quendo::audit {

namespace tables = store::tables;

namespace {

// run calls step() exactly this many times: registers 1, lines and splits 2, masters 4, journal 1,
// DTD 1 and index.xml 1, which makes 10. Any change to the set of files needs this count changed
// too, or the progress total no longer matches.
inline constexpr int kFileCount = 10; // eight tables, the DTD and index.xml

const QString kKasseColumn = QStringLiteral("Kasse");
const QString kOwnerColumn = QStringLiteral("Kassenzeile");

// One exported file under construction: its description for index.xml, the CSV bytes so far and
// the record count that is reported in the outcome.
struct TableData
{
    AuditTable table;
    QByteArray content;
    qint64 rows = 0;

    // texts must follow table.columns in order, because csvRecord chooses quoting by the column at
    // the same position.
    void append(const QStringList &texts)
    {
        content += csvRecord(table.columns, texts);
        ++rows;
    }
};

// The description lists the key columns first, so the file does as well.
void keysFirst(QVector<AuditColumn> &columns)
{
    // stable_partition keeps the relative order inside each group. Key columns therefore stay in
    // index order, after any extraFirst keys such as Kasse, and the other columns stay in table
    // order.
    std::stable_partition(columns.begin(), columns.end(), [](const AuditColumn &c) { return c.primaryKey; });
}

// The register number is added to lines and split lines, whose stored tables are read per
// register; primaryKey makes it part of their key because rows of several registers share one
// file.
AuditColumn kasseColumn(bool primaryKey)
{
    AuditColumn column;
    column.name = kKasseColumn;
    column.description = QStringLiteral("Kassennummer");
    column.primaryKey = primaryKey;
    return column;
}

// Columns come from the stored layout through columnsOf and are then put key-first. The file name
// is fileBase plus ".csv", so "Kassen" gives "Kassen.csv".
TableData describe(const QString &fileBase, const QString &description, const store::TableDef &def,
                   const QVector<AuditColumn> &extraFirst = {})
{
    TableData data;
    data.table.fileName = fileBase + QStringLiteral(".csv");
    data.table.name = fileBase;
    data.table.description = description;
    data.table.columns = columnsOf(def.fields, def.indexes, extraFirst);
    keysFirst(data.table.columns);
    return data;
}

// Appends every row of an open table; fixed holds the texts of columns the
// table does not store (by column name).
void appendRows(TableData &data, store::Table &table, const QHash<QString, QString> &fixed = {},
                const std::function<bool(store::Table &, QHash<QString, QString> &)> &accept = {})
{
    // positions maps each column to its stored field, or to -1 for a column the table does not
    // store; such a column takes its text from extra.
    const QVector<int> positions = storedPositions(data.table.columns, table.fieldDefs());
    for (table.first(); !table.eof(); table.next()) {
        // Each row starts from a fresh copy of fixed, so values that accept inserts for one row do
        // not carry into the next.
        QHash<QString, QString> extra = fixed;
        // accept can reject a row by returning false and can add texts for unstored columns. An
        // empty accept takes every row.
        if (accept && !accept(table, extra))
            continue;
        QStringList texts;
        for (int i = 0; i < data.table.columns.size(); ++i) {
            const AuditColumn &column = data.table.columns.at(i);
            texts.append(positions.at(i) >= 0 ? columnText(column, table.value(positions.at(i)))
                                              : extra.value(column.name));
        }
        data.append(texts);
    }
}

QString textOf(store::Table &table, const QString &field)
{
    // A field missing from the layout gives an empty text, just like an empty value.
    const int position = table.fieldPosition(field);
    return position < 0 ? QString() : table.fieldByName(field).asString().trimmed();
}

bool isSplitKey(const QString &key)
{
    // Only a BelegNummer2 that is neither empty nor "0" links a line to split lines.
    return !key.isEmpty() && key != QLatin1String("0");
}

// The journal rows of all years are read directly, not through a table layout. When no journal
// exists, the full column description is still returned with no rows, so the file is written
// empty.
TableData journalData(const QString &clientDir)
{
    TableData data;
    data.table.fileName = QStringLiteral("Aenderungsprotokoll.csv");
    data.table.name = QStringLiteral("Aenderungsprotokoll");
    data.table.description = QStringLiteral(
        "Änderungsprotokoll aller Jahre: jede Änderung an Kassenzeilen, Kassen und Stammdaten; die Prüfsumme KETTE "
        "(SHA-256) verkettet jede Zeile mit der vorigen");
    const auto column = [](const char *name, const char *description, ColumnKind kind = ColumnKind::AlphaNumeric) {
        AuditColumn c;
        c.name = QString::fromUtf8(name);
        c.description = QString::fromUtf8(description);
        c.kind = kind;
        c.storedAs = kind == ColumnKind::Numeric ? store::FieldType::Integer : store::FieldType::Text;
        return c;
    };
    data.table.columns = {
        column("LFDNR", "Laufende Nummer", ColumnKind::Numeric),
        column("ZEITUTC", "Zeitpunkt in UTC (JJJJ-MM-TTThh:mm:ss.zzz)"),
        column("ZEITLOKAL", "Zeitpunkt in Ortszeit (JJJJ-MM-TTThh:mm:ss.zzz)"),
        column("BENUTZER", "Kürzel des Benutzers"),
        column("TERMINAL", "Arbeitsplatz"),
        column("AKTION", "Neu, Geändert oder Gelöscht"),
        column("TABELLE", "Geänderte Tabelle"),
        column("KASSE", "Kassennummer"),
        column("SCHLUESSEL", "Schlüssel des Datensatzes (Kasse/Interne Nummer oder Nummer)"),
        column("ALT", "Geänderte Felder vorher (NAME=Wert; ...)"),
        column("NEU", "Geänderte Felder nachher (NAME=Wert; ...)"),
        column("KETTE", "Prüfsumme SHA-256 über die Prüfsumme der vorigen Zeile und diese Zeile"),
    };
    // LFDNR alone is the key; all other columns stay non-key.
    data.table.columns.first().primaryKey = true;
    if (!store::journal::exists(clientDir))
        return data;
    for (const store::journal::Entry &e : store::journal::readAll(clientDir)) {
        QStringList texts{QString::number(e.seq),
                          e.utc,
                          e.local,
                          e.user,
                          e.terminal,
                          e.action,
                          e.table,
                          e.kasse,
                          e.key,
                          e.oldValues,
                          e.newValues,
                          e.chain};
        data.append(texts);
    }
    return data;
}

} // namespace

QStringList exportFileNames()
{
    return {QStringLiteral("Kassen.csv"),
            QStringLiteral("Kassenzeilen.csv"),
            QStringLiteral("Aufteilungszeilen.csv"),
            QStringLiteral("Konten.csv"),
            QStringLiteral("Kostenstellen.csv"),
            QStringLiteral("Kostentraeger.csv"),
            QStringLiteral("Steuerschluessel.csv"),
            QStringLiteral("Aenderungsprotokoll.csv"),
            QString(kDtdFile),
            QString(kIndexFile)};
}

// Refuses a path that exists but is not a directory, or that cannot be created. It also refuses
// when any entry is not one of exportFileNames() or is not a regular file. For example, a folder
// holding only Konten.csv and index.xml passes, while one with a subfolder or any other file
// fails. Hidden and system entries are listed as well, so they also cause a refusal.
QString prepareTargetFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("\"%1\" ist kein Ordner.").arg(QDir::toNativeSeparators(folder));
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
    const QStringList ours = exportFileNames();
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!ours.contains(entry) || !QFileInfo(folder + QLatin1Char('/') + entry).isFile())
            return QStringLiteral("Der Ordner \"%1\" enthält andere Dateien als eine frühere Datenüberlassung. Bitte "
                                  "wählen Sie einen leeren Ordner.")
                .arg(QDir::toNativeSeparators(folder));
    }
    return {};
}

AuditExport::AuditExport(AuditRequest request, Progress progress)
    : m_request(std::move(request)), m_progress(std::move(progress))
{
}

bool AuditExport::yearPresent() const
{
    // The year counts as present only when the Gesch table and the year's register table both
    // exist and Gesch has a row whose Jahr equals year. An empty year fails at once.
    const QString &year = m_request.fiscalYear;
    if (year.isEmpty() || !store::tableExists(m_request.clientDir, tables::kGesch) ||
        !store::tableExists(m_request.clientDir, tables::registerTable(year)))
        return false;
    store::Table gesch;
    app::openTable(gesch, m_request.clientDir, tables::kGesch);
    return gesch.locate(QStringLiteral("Jahr"), {year});
}

void AuditExport::step()
{
    // Counts one finished file and reports it; the callback is optional.
    ++m_done;
    if (m_progress)
        m_progress(m_done, kFileCount);
}

bool AuditExport::write(const QString &fileName, const QByteArray &data, AuditOutcome &outcome) const
{
    // The file is placed in the target folder through writeFileAtomically. On failure, the refusal
    // names the native path and the caller stops; files already written stay in place.
    const QString path = m_request.targetFolder + QLatin1Char('/') + fileName;
    if (!common::writeFileAtomically(path, data, common::kArchiveFileMode)) {
        outcome.refusal =
            QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

AuditOutcome AuditExport::run()
{
    AuditOutcome outcome;
    const QString &dir = m_request.clientDir;
    const QString &year = m_request.fiscalYear;
    if (!yearPresent()) {
        outcome.refusal = QStringLiteral("Das Geschäftsjahr %1 ist nicht angelegt.").arg(year);
        return outcome;
    }
    outcome.refusal = prepareTargetFolder(m_request.targetFolder);
    if (!outcome.refusal.isEmpty())
        return outcome;
    // Reset so that a second run on the same object reports progress from zero again.
    m_done = 0;

    QVector<TableData> files;
    TableData registers =
        describe(QStringLiteral("Kassen"),
                 QStringLiteral("Kassen des Geschäftsjahres %1 mit Vortrag und Bestand").arg(year), tables::kassen());
    registers.table.fiscalYearOnly = true;
    store::Table kassen;
    app::openTable(kassen, dir, tables::registerTable(year));
    appendRows(registers, kassen);
    step();

    TableData lines = describe(QStringLiteral("Kassenzeilen"),
                               QStringLiteral("Kassenzeilen aller Kassen des Geschäftsjahres %1").arg(year),
                               tables::buchungen(), {kasseColumn(true)});
    lines.table.fiscalYearOnly = true;
    // Lines refer to their register through Kasse, which is aliased to the register's Nummer.
    lines.table.foreignKeys.append({{kKasseColumn}, registers.table.name, {{kKasseColumn, QStringLiteral("Nummer")}}});

    QVector<AuditColumn> splitExtra{kasseColumn(true)};
    TableData splits =
        describe(QStringLiteral("Aufteilungszeilen"),
                 QStringLiteral("Aufteilungszeilen der aufgeteilten Kassenzeilen des Geschäftsjahres %1; "
                                "Kasse und Kassenzeile verweisen auf die Kassenzeile (INTNR)")
                     .arg(year),
                 tables::buchungen(), splitExtra);
    // Kassenzeile holds the INTNR of the line a split belongs to. It is filled per row in the
    // accept callback, not from the stored split table.
    AuditColumn owner;
    owner.name = kOwnerColumn;
    owner.description = QStringLiteral("Interne Nummer (INTNR) der aufgeteilten Kassenzeile");
    owner.kind = ColumnKind::Numeric;
    owner.storedAs = store::FieldType::Integer;
    // After keysFirst the key columns lead, so the first non-key position comes right after Kasse
    // and the stored key fields. owner is inserted there and stays non-key.
    const auto firstOther = std::find_if(splits.table.columns.begin(), splits.table.columns.end(),
                                         [](const AuditColumn &c) { return !c.primaryKey; });
    splits.table.columns.insert(firstOther, owner);
    splits.table.fiscalYearOnly = true;
    // Split lines refer to Kassenzeilen through Kasse and Kassenzeile, with Kassenzeile matching
    // the line's INTNR.
    splits.table.foreignKeys.append(
        {{kKasseColumn, kOwnerColumn}, lines.table.name, {{kOwnerColumn, QStringLiteral("INTNR")}}});

    // Registers are read a second time from the same open table. A register without a number or
    // without a booking table is skipped, so none of its lines or splits are exported.
    for (kassen.first(); !kassen.eof(); kassen.next()) {
        const QString nummer = textOf(kassen, QStringLiteral("Nummer"));
        if (nummer.isEmpty() || !store::tableExists(dir, tables::bookingTable(nummer)))
            continue;
        store::Table booking;
        app::openTable(booking, dir, tables::bookingTable(nummer));
        // Ordering by Zeile makes the first line that carries a given BelegNummer2 its owner. For
        // example, if Zeile 3 and Zeile 7 both carry key "12", splits with "12" get the INTNR of
        // Zeile 3.
        booking.setIndexFieldNames(QStringLiteral("Zeile"));
        QHash<QString, QString> ownerOfKey;
        for (booking.first(); !booking.eof(); booking.next()) {
            const QString key = textOf(booking, QStringLiteral("BelegNummer2"));
            if (isSplitKey(key) && !ownerOfKey.contains(key))
                ownerOfKey.insert(key, textOf(booking, QStringLiteral("INTNR")));
        }
        // Lines of every register go into one file, each with Kasse set to its register's number.
        appendRows(lines, booking, {{kKasseColumn, nummer}});
        if (!store::tableExists(dir, tables::splitTable(nummer)))
            continue;
        store::Table split;
        app::openTable(split, dir, tables::splitTable(nummer));
        // A split row is kept only when its BelegNummer2 maps to an owner in this register. A row
        // whose key no line of the register carries gets an empty owner and is dropped.
        appendRows(splits, split, {{kKasseColumn, nummer}},
                   [&ownerOfKey](store::Table &row, QHash<QString, QString> &extra) {
                       const QString owner = ownerOfKey.value(textOf(row, QStringLiteral("BelegNummer2")));
                       extra.insert(kOwnerColumn, owner);
                       return !owner.isEmpty();
                   });
    }
    // Two steps, because lines and splits both finish in the loop above.
    step();
    step();
    files << registers << lines << splits;

    const struct
    {
        QLatin1String table;
        const char *file;
        const char *description;
        store::TableDef def;
    } masters[] = {
        {tables::kKonten, "Konten", "Konten", tables::konten()},
        {tables::kKst, "Kostenstellen", "Kostenstellen", tables::konten()},
        {tables::kKtr, "Kostentraeger", "Kostenträger", tables::konten()},
        {tables::kSteuer, "Steuerschluessel", "Steuerschlüssel", tables::steuer()},
    };
    // Each master table is exported whole with its own layout; none is marked as valid for the
    // fiscal year only.
    for (const auto &master : masters) {
        TableData data = describe(QString::fromUtf8(master.file), QString::fromUtf8(master.description), master.def);
        store::Table table;
        app::openTable(table, dir, master.table);
        appendRows(data, table);
        files << data;
        step();
    }
    files << journalData(dir);
    step();

    Description description;
    description.supplier = m_request.supplier;
    // The data set handed over anchors the journal: a journal cut short or
    // chained anew afterwards no longer agrees with its index.xml.
    description.supplier.comment += QStringLiteral("; ") + store::journal::anchorText(store::journal::current(dir));
    // For example, year 2024 gives the media name "Kassenbuch 2024".
    description.mediaName = QStringLiteral("Kassenbuch %1").arg(year);
    description.fiscalYear = year;
    // Files are written in the order they were collected. A table enters the description only
    // after its file is written, and the first failure returns with written still false.
    for (const TableData &data : std::as_const(files)) {
        if (!write(data.table.fileName, data.content, outcome))
            return outcome;
        description.tables.append(data.table);
        outcome.files.append({data.table.fileName, data.table.name, data.rows});
    }
    // The DTD and index.xml come last, so index.xml is written only once every data file has been
    // written.
    if (!write(kDtdFile, dtdText(), outcome))
        return outcome;
    step();
    if (!write(kIndexFile, indexXml(description), outcome))
        return outcome;
    step();
    outcome.written = true;
    return outcome;
}

} // namespace quendo::audit
