/*
 * Checks a chosen exchange file and turns it into a new closed register. chooseImportFile reads
 * the whole file and takes the summary values from its first two lines. InternImport::run parses
 * every record and checks amounts, the opening date and the tables it needs before anything is
 * written. It then draws the next register number while holding the fiscal year's row, copies
 * empty line tables from the template folder, and writes the register row, lines, split lines and
 * master records in one transaction. On a failure in that phase the row edit is cancelled and the
 * tables this run made are deleted; each step is also reported to the collected protocol.
 */
#include "exchangeimport.h"

#include "exchangeerror.h"
#include "exchangeformat.h"
#include "exchangeprotocol.h"
#include "exchangereader.h"

#include "app/bookingtables.h"
#include "app/collectedprotocol.h"
#include "app/prompts.h"
#include "app/registernumbering.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/money.h"
#include "common/windows1252.h"
#include "entry/linefields.h"
#include "entry/splitkey.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace quendo::exchange {

using store::Value;
namespace tables = store::tables;
namespace f = entry::fields;

namespace {

// Shown by chooseImportFile when the path is blank, is not a regular file, or cannot be opened for
// reading.
const QString kNotChosen =
    QStringLiteral("Die von Ihnen ausgewählte Datei existiert nicht oder es wurde keine Datei ausgewählt!");
// Shown when the bytes fail looksLikeExchangeFile.
const QString kNotExchange =
    QStringLiteral("Die von Ihnen ausgewählte Datei ist KEINE Exportdatei aus Vornal Quendo'!");

// The first line or split line whose gross amount is beyond the limit a
// line may carry, as the reason to refuse the file; empty when none is.
QString amountBeyondLimit(const QVector<ExchangeRecord> &records)
{
    // Z and Y records share the line layout, so the one gross-amount slot found here serves both
    // kinds.
    const auto brutto = std::find_if(lineSlots().cbegin(), lineSlots().cend(),
                                     [](const Slot &s) { return s.field == QLatin1String("Brutto"); });
    for (const ExchangeRecord &r : records) {
        // Only line and split records carry a gross amount; A and master records are passed over.
        if (r.kind != QLatin1Char('Z') && r.kind != QLatin1Char('Y'))
            continue;
        // An unreadable amount gives nullopt and is not reported here; only a readable amount over
        // the limit refuses the file.
        const std::optional<double> amount = readAmount(QStringView(r.text).mid(brutto->pos - 1, brutto->len));
        if (amount && !common::amountWithinLimit(*amount))
            return QStringLiteral("Die Übergabedatei ist fehlerhaft: Zeile %1 (Satzart %2): %3")
                .arg(r.lineNo)
                .arg(QString(r.kind), common::amountTooLargeMessage());
    }
    // Empty means no record exceeds the limit; run treats any other text as the reason to refuse.
    return {};
}

// Fills the current record buffer of an open table. Slots that are not imported, constant slots,
// skipped fields and fields the table lacks are left alone, so the table's own values stay in
// them.
void setSlots(store::DataSet &table, const QVector<Slot> &layout, const QString &record,
              const QSet<QString> &skipped = {})
{
    const QStringView text(record);
    for (const Slot &s : layout) {
        if (!s.imported || s.code == Code::Fixed || skipped.contains(s.field))
            continue;
        const int p = table.fieldPosition(s.field);
        if (p < 0)
            continue;
        const store::FieldDef &def = table.fieldDefs().at(p);
        // Every record passed the reader's checks, so each slot reads.
        if (const auto v = readSlot(s, text.mid(s.pos - 1, s.len), def.type, def.size))
            table.setValue(p, *v);
    }
}

// The row-vector form of setSlots, for rows handed to a bulk write; positions is keyed by
// upper-case field name.
void setRowSlots(QVector<Value> &row, const QVector<store::FieldDef> &defs, const QHash<QString, int> &positions,
                 const QVector<Slot> &layout, QStringView text, const QSet<QString> &skipped)
{
    for (const Slot &s : layout) {
        if (!s.imported || s.code == Code::Fixed || skipped.contains(s.field))
            continue;
        // Upper-casing the slot field as well makes a slot "Brutto" match a table field "BRUTTO".
        const int p = positions.value(QString(s.field).toUpper(), -1);
        if (p < 0)
            continue;
        if (const auto v = readSlot(s, text.mid(s.pos - 1, s.len), defs.at(p).type, defs.at(p).size))
            row[p] = *v;
    }
}

// Integers become their decimal text and strings stay as they are; any other value gives an empty
// string.
QString valueText(const Value &v)
{
    if (const auto *t = std::get_if<QString>(&v))
        return *t;
    if (const auto *n = std::get_if<qint64>(&v))
        return QString::number(*n);
    return {};
}

// Tallies reported in the protocol and the outcome.
struct Counts
{
    int lines = 0;
    int accounts = 0;
    int costCentres = 0;
    int costUnits = 0;
    // Set only after this run has copied the split table, so the cleanup never deletes a split
    // table this run did not make.
    bool splitTableCreated = false;
};

} // namespace

std::optional<ImportFile> chooseImportFile(const QString &path, app::Prompts &prompts)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        prompts.warning(kNotChosen);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompts.warning(kNotChosen);
        return std::nullopt;
    }
    ImportFile chosen;
    chosen.path = path;
    chosen.bytes = file.readAll();
    if (!looksLikeExchangeFile(chosen.bytes)) {
        prompts.warning(kNotExchange);
        return std::nullopt;
    }
    // Lines are split at LF only; the CR stays at the end of each decoded line, and trimmed()
    // removes it from the description.
    const qsizetype firstEnd = chosen.bytes.indexOf('\n');
    const QString first = common::decodeWindows1252(chosen.bytes.left(firstEnd));
    const qsizetype secondEnd = chosen.bytes.indexOf('\n', firstEnd + 1);
    const QString second =
        common::decodeWindows1252(chosen.bytes.mid(firstEnd + 1, secondEnd < 0 ? -1 : secondEnd - firstEnd - 1));
    // Characters 61-100 of the first line, without the blanks around them.
    chosen.beschreibung = first.mid(60, 40).trimmed();
    // Characters 31-32 and 34-37 of the second line.
    chosen.periode = second.mid(30, 2);
    chosen.jahr = second.mid(33, 4);
    // Example: "A…\r\nZ…\r\nZ…\r\n" has 3 LFs and ends with one, so 3 lines and records = 2;
    // without the final LF it is 2 LFs + 1, again 3 lines.
    const int lineCount = int(chosen.bytes.count('\n')) + (chosen.bytes.endsWith('\n') ? 0 : 1);
    chosen.records = lineCount - 1;
    return chosen;
}

InternImport::InternImport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                           app::CollectedProtocol &protocol)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_protocol(protocol)
{
}

// Logs the reason and the "nothing imported" line, shows the error prompt, and returns an outcome
// with imported false and error set.
ImportOutcome InternImport::refuse(const QString &text)
{
    m_protocol.add(QStringLiteral("Fehler: ") + text);
    m_protocol.add(QStringLiteral("... keine Daten importiert."));
    m_prompts.error(text);
    ImportOutcome outcome;
    outcome.error = text;
    return outcome;
}

void InternImport::removeLeftovers(const QString &nummer)
{
    const QString names[] = {tables::bookingTable(nummer), tables::splitTable(nummer)};
    // Nothing to do when neither table of the number exists.
    if (!store::tableExists(m_session.clientDir, names[0]) && !store::tableExists(m_session.clientDir, names[1]))
        return;
    {
        // Opened in an inner scope, so the register table is closed again before any table is
        // deleted.
        store::Table kassen;
        kassen.setDirectory(m_session.clientDir);
        kassen.setTableName(tables::registerTable(m_session.fiscalYear));
        kassen.open();
        if (kassen.locate(QStringLiteral("Nummer"), {nummer}))
            return; // they belong to a register: the copy refuses
    }
    for (const QString &name : names) {
        if (!store::tableExists(m_session.clientDir, name))
            continue;
        store::deleteTable(m_session.clientDir, name);
        m_protocol.add(QStringLiteral("... Tabelle ") + name +
                       QStringLiteral(" eines abgebrochenen Imports ohne Kasse entfernt."));
    }
}

// Every checked problem returns a refused outcome; a store error while writing is logged and
// rethrown instead.
ImportOutcome InternImport::run(const ImportFile &file, bool askToDelete, const QDateTime &now)
{
    // The header is built on request from the session user, the start time and the file's summary
    // values.
    m_protocol.setHeaderSource([&] {
        return importProtocolHeader(ImportHeaderData{m_session.userKbz, now, file.path, file.beschreibung, file.jahr,
                                                     file.periode, file.records});
    });
    m_protocol.add(QString());
    m_protocol.add(QStringLiteral("... Datenimport aus Datei ") + file.path);

    QVector<ExchangeRecord> records;
    try {
        records = readExchangeFile(file.bytes);
    } catch (const ExchangeError &e) {
        return refuse(e.text());
    }
    // The amount check covers all records before any table is touched.
    if (const QString beyond = amountBeyondLimit(records); !beyond.isEmpty())
        return refuse(beyond);
    // Day 1 of the month and year from the second line; non-numeric text converts to 0 and gives
    // an invalid date, which is refused.
    const QDate opening(file.jahr.toInt(), file.periode.toInt(), 1);
    if (!opening.isValid())
        return refuse(QStringLiteral("Die Übergabedatei ist fehlerhaft: Zeile 2 (Satzart Z): Die erste Kassenzeile "
                                     "hat kein Belegdatum."));
    const QString registerName = tables::registerTable(m_session.fiscalYear);
    if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, registerName))
        return refuse(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
    if (!store::tableExists(m_session.clientDir, tables::kGesch))
        return refuse(QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch."));

    bool needSplits = false;
    // Record kind to the master table it updates.
    QHash<QChar, QString> masterTables{
        {QLatin1Char('K'), tables::kKonten}, {QLatin1Char('O'), tables::kKst}, {QLatin1Char('T'), tables::kKtr}};
    QSet<QChar> masterKinds;
    {
        QString key;
        // key holds the key of the latest Z record (characters 49-59), so a Y record needs the
        // split table only when its Z record's key is a split key.
        for (const ExchangeRecord &r : records) {
            if (r.kind == QLatin1Char('Z'))
                key = QString::number(readNumber(QStringView(r.text).mid(48, 11)).value_or(0));
            else if (r.kind == QLatin1Char('Y') && entry::isSplitKey(key))
                needSplits = true;
            else if (masterTables.contains(r.kind))
                masterKinds.insert(r.kind);
        }
    }
    // Every master table the file needs is checked before anything is written.
    for (QChar kind : std::as_const(masterKinds))
        if (!store::tableExists(m_session.clientDir, masterTables.value(kind)))
            return refuse(QStringLiteral("Die Tabelle ") + masterTables.value(kind) +
                          QStringLiteral(" wurde nicht gefunden. Abbruch."));

    m_protocol.add(QStringLiteral("... lege neue Kasse an."));

    // Split keys must identify their line for good: a key an earlier line of
    // the file carries already is replaced by a new one below every key.
    qint64 lowestKey = 0;
    for (const ExchangeRecord &r : records)
        if (r.kind == QLatin1Char('Z'))
            lowestKey = std::min(lowestKey, readNumber(QStringView(r.text).mid(48, 11)).value_or(0));

    const QString sourceDir = tables::sourceDir(m_session.programDir);
    // The two line tables are opened write-only because they are filled through bulk writes.
    const auto openTable = [&](const QString &name, bool writeOnly) {
        auto table = std::make_unique<store::Table>(m_session.store.get());
        table->setDirectory(m_session.clientDir);
        table->setTableName(name);
        table->setWriteOnly(writeOnly);
        table->open();
        return table;
    };
    // The fiscal year's row stays in edit from the counter's prediction to
    // the commit: no other workstation draws a register number meanwhile, so
    // tables of the predicted number can only be left over from an import
    // that was cut short.
    auto gesch = openTable(tables::kGesch, false);
    if (!gesch->locate(QStringLiteral("Jahr"), {m_session.fiscalYear}))
        return refuse(QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch."));
    app::editWaitingForLock(*gesch);
    // The next number is the stored Journalseite plus one; it is stored back only just before the
    // commit.
    const qint64 counter = gesch->fieldByName(QStringLiteral("Journalseite")).asInteger() + 1;
    const QString nummer = app::registerNummer(opening, counter);
    const QString bookingName = tables::bookingTable(nummer);
    const QString splitName = tables::splitTable(nummer);
    // Runs before the copy, so tables left by a killed import of this number do not make the copy
    // fail.
    removeLeftovers(nummer);
    // Cancelling releases the year row without storing the counter, so the number is not used up.
    if (!app::copyBookingTemplate(sourceDir, m_session.clientDir, bookingName)) {
        gesch->cancel();
        return refuse(QStringLiteral("Die Tabelle ") + bookingName + QStringLiteral(" existiert bereits. Abbruch."));
    }
    Counts counts;
    try {
        // The split table is made only when the pre-scan found a split line.
        if (needSplits) {
            if (!app::copyBookingTemplate(sourceDir, m_session.clientDir, splitName))
                throw ExchangeError(QStringLiteral("Die Tabelle ") + splitName +
                                    QStringLiteral(" existiert bereits. Abbruch."));
            counts.splitTableCreated = true;
        }
        auto kassen = openTable(registerName, false);
        auto lines = openTable(bookingName, true);
        std::unique_ptr<store::Table> splits = needSplits ? openTable(splitName, true) : nullptr;
        QHash<QChar, std::shared_ptr<store::Table>> masters;
        for (QChar kind : std::as_const(masterKinds))
            masters.insert(kind, openTable(masterTables.value(kind), false));
        // The year row, the register, the line tables and every master table join one transaction.
        QVector<store::Table *> all{gesch.get(), kassen.get(), lines.get()};
        if (splits)
            all.append(splits.get());
        for (const auto &m : std::as_const(masters))
            all.append(m.get());

        store::Transaction transaction(all);
        // The register from the A record; what the file does not carry
        // is this installation's.
        kassen->append();
        // The register slots come from the first record's text; the fields set below then
        // overwrite what this installation decides itself.
        setSlots(*kassen, registerSlots(), records.first().text);
        const auto text = [&](const char *field, const QString &value) {
            kassen->fieldByName(QLatin1String(field)).setString(value);
        };
        const auto flag = [&](const char *field, bool value) {
            kassen->fieldByName(QLatin1String(field)).setBoolean(value);
        };
        text("Nummer", nummer);
        // Example: a 40-character description plus "Import " is 47 characters, so cutting to 40
        // drops its last 7.
        const QString beschreibung = QStringLiteral("Import ") + records.first().text.mid(60, 40).trimmed();
        text("Beschreibung", beschreibung.left(40));
        flag("Abschluss", true);
        flag("Export", true);
        flag("ExportFibu", false);
        flag("Import", true);
        kassen->fieldByName(QStringLiteral("ImportDat")).setDate(now.date());
        text("ImportKuerzel", m_session.userKbz);
        text("Kuerzel", m_session.userKbz);
        flag("Aktuell", true);
        kassen->post();

        auto lineWrite =
            std::make_unique<store::BulkWrite>(*lines, QStringLiteral("Die Kassenzeilen werden gerade bearbeitet."));
        std::unique_ptr<store::BulkWrite> splitWrite;
        if (splits)
            splitWrite = std::make_unique<store::BulkWrite>(
                *splits, QStringLiteral("Die Belegaufteilung wird gerade bearbeitet."));
        // Maps each upper-case field name to its position, for setRowSlots and the key lookups.
        const auto positions = [](const store::Table &t) {
            QHash<QString, int> byName;
            for (int i = 0; i < t.fieldCount(); ++i)
                byName.insert(t.fieldDefs().at(i).name.toUpper(), i);
            return byName;
        };
        const QHash<QString, int> linePositions = positions(*lines);
        const QHash<QString, int> splitPositions = splits ? positions(*splits) : QHash<QString, int>();
        const bool linePeriod = linePositions.contains(f::kSPeriode.toUpper());
        const int lineKey = linePositions.value(f::kBelegnummer2.toUpper(), -1);
        const int lineFibu = linePositions.value(f::kFibu.toUpper(), -1);
        // Split rows do not take these fields from the Y record.
        const QSet<QString> splitSkipped{QStringLiteral("Belegdatum"), QStringLiteral("BelegNummer"),
                                         QStringLiteral("EA"), QStringLiteral("Datum"), QStringLiteral("Zeit")};
        QSet<QString> usedKeys;
        // Example: keys 12, 7, 12 leave lowestKey at its start value 0, so the second 12 becomes
        // -1; with a key -5 in the file it would become -6.
        qint64 nextKey = lowestKey;
        QString key;
        for (const ExchangeRecord &r : std::as_const(records)) {
            const QStringView view(r.text);
            // A Y record is written only after a Z record with a split key and only with a split
            // table. Any other Y record falls to the master branch, which holds no Y, so it is
            // dropped and not counted.
            if (r.kind == QLatin1Char('Z') || (r.kind == QLatin1Char('Y') && entry::isSplitKey(key) && splits)) {
                const bool isSplit = r.kind == QLatin1Char('Y');
                const store::Table &table = isSplit ? *splits : *lines;
                const QHash<QString, int> &pos = isSplit ? splitPositions : linePositions;
                QVector<Value> row(table.fieldCount());
                setRowSlots(row, table.fieldDefs(), pos, lineSlots(), view, isSplit ? splitSkipped : QSet<QString>());
                // Period slots are read only from 482-character records, and only when the target
                // table has the period field.
                if (r.text.size() == kLongLineRecordLength && pos.contains(f::kSPeriode.toUpper()) &&
                    (isSplit || linePeriod))
                    setRowSlots(row, table.fieldDefs(), pos, periodSlots(), view, {});
                const int keyPos = isSplit ? pos.value(f::kBelegnummer2.toUpper(), -1) : lineKey;
                if (!isSplit) {
                    // The key as read into the row; empty when the line table has no Belegnummer2
                    // field.
                    key = keyPos >= 0 ? valueText(row.at(keyPos)) : QString();
                    // Only split keys are renumbered. A repeat gets the next number below every
                    // key of the file, written back into the row.
                    if (entry::isSplitKey(key) && usedKeys.contains(key)) {
                        key = QString::number(--nextKey);
                        row[keyPos] = Value{key};
                    }
                    // Renumbered keys are recorded too, so later lines cannot reuse them.
                    usedKeys.insert(key);
                    // Fibu is set to 1 on every imported line, whatever the file carries.
                    if (lineFibu >= 0)
                        row[lineFibu] = Value{qint64(1)};
                    lineWrite->write(row);
                } else {
                    // A split line takes its line's key, renumbered or not, so it stays attached
                    // to that line.
                    if (keyPos >= 0)
                        row[keyPos] = Value{key};
                    splitWrite->write(row);
                }
                // Counts line and split records alike.
                ++counts.lines;
            } else if (masters.contains(r.kind)) {
                // The master number is characters 2-9; a zero or unreadable number skips the
                // record.
                const qint64 number = readNumber(view.mid(1, 8)).value_or(0);
                if (number == 0)
                    continue;
                store::Table &master = *masters.value(r.kind);
                // An existing master with this number is updated, otherwise a new one is inserted.
                if (master.locate(QStringLiteral("KTONR"), {number}))
                    master.edit();
                else
                    master.append();
                setSlots(master, masterSlots(), r.text);
                // Set after the slots, so no slot can change the number the record was located by.
                master.fieldByName(QStringLiteral("KTONR")).setInteger(number);
                master.post();
                int &count = r.kind == QLatin1Char('K')   ? counts.accounts
                             : r.kind == QLatin1Char('O') ? counts.costCentres
                                                          : counts.costUnits;
                ++count;
            }
        }
        // Both bulk writes are ended, splits first, before the counter is stored and the
        // transaction commits.
        splitWrite.reset();
        lineWrite.reset();
        // Last, so that the row lock is let go only with the commit.
        gesch->fieldByName(QStringLiteral("Journalseite")).setInteger(counter);
        gesch->post();
        transaction.commit();
    } catch (...) {
        // Cleanup comes first: the year row is released without the new counter, and the tables
        // this run made are removed.
        gesch->cancel();
        store::deleteTable(m_session.clientDir, bookingName);
        if (counts.splitTableCreated)
            store::deleteTable(m_session.clientDir, splitName);
        // Rethrown to sort the error: ExchangeError becomes a refusal, StoreError is logged and
        // passed on, and any other exception leaves after the cleanup without protocol lines.
        try {
            throw;
        } catch (const ExchangeError &e) {
            return refuse(e.text());
        } catch (const store::StoreError &e) {
            m_protocol.add(QStringLiteral("Fehler: ") + e.message());
            m_protocol.add(QStringLiteral("... keine Daten importiert."));
            throw;
        }
    }

    m_sysLog.WriteSysLogFile(QStringLiteral("Kasse \"") + nummer + QStringLiteral("\" durch Benutzer \"") +
                             m_session.userKbz + QStringLiteral("\" angelegt!"));
    if (counts.splitTableCreated)
        m_sysLog.WriteSysLogFile(QStringLiteral("Datei für Belegaufteilung unter dem Namen ") +
                                 tables::splitTable(nummer) + QStringLiteral(" für Kasse \"") + nummer +
                                 QStringLiteral("\" im Kassenimport durch Benutzer \"") + m_session.userKbz +
                                 QStringLiteral("\" angelegt!"));
    // The session's current register becomes the new one.
    m_session.currentRegister.nummer = nummer;
    m_protocol.add(QStringLiteral("... neue Kasse unter der Nummer \"") + nummer +
                   QStringLiteral("\" und dem Namen \"") + file.beschreibung + QStringLiteral("\" angelegt."));
    // Both lines are added together because the masters were already written inside the
    // transaction.
    m_protocol.add(QStringLiteral("... übernehme Stammdaten."));
    m_protocol.add(QStringLiteral("... Stammdaten übernommen."));
    m_protocol.add(QStringLiteral("... Kasse für Import von ") + QString::number(file.records) +
                   QStringLiteral(" Datensätzen geöffnet."));
    m_protocol.add(QStringLiteral("... ") + QString::number(counts.lines) +
                   QStringLiteral(" Kassenzeilen importiert."));
    m_protocol.add(QStringLiteral("...  Informationen für ") + QString::number(counts.accounts) +
                   QStringLiteral(" Konten aktualisiert."));
    m_protocol.add(QStringLiteral("...  Informationen für ") + QString::number(counts.costCentres) +
                   QStringLiteral(" Kostenstellen aktualisiert."));
    m_protocol.add(QStringLiteral("...  Informationen für ") + QString::number(counts.costUnits) +
                   QStringLiteral(" Kostenträger aktualisiert."));

    if (askToDelete &&
        m_prompts.question(QStringLiteral("Soll die Importdatei ") + file.path + QStringLiteral(" gelöscht werden?"))) {
        m_protocol.add(QStringLiteral("... lösche importierte Datei ") + file.path +
                       QStringLiteral(" auf Benutzerwunsch."));
        QFile::remove(file.path);
        // The file's presence afterwards, not the result of remove, decides which protocol line is
        // written.
        if (QFileInfo::exists(file.path))
            m_protocol.add(QStringLiteral("Fehler: ...importierte Datei ") + file.path +
                           QStringLiteral(" konnte NICHT gelöscht werden!"));
        else
            m_protocol.add(QStringLiteral("... importierte Datei ") + file.path +
                           QStringLiteral(" auf Benutzerwunsch erfolgreich gelöscht."));
    }
    m_protocol.add(QStringLiteral("... fertig."));

    ImportOutcome outcome;
    outcome.imported = true;
    outcome.nummer = nummer;
    outcome.lines = counts.lines;
    outcome.accounts = counts.accounts;
    outcome.costCentres = counts.costCentres;
    outcome.costUnits = counts.costUnits;
    return outcome;
}

} // namespace quendo::exchange
