/*
 * Saves an entry run's cash lines, split lines, register row and new templates. run first makes
 * any missing booking or split table from the template directory, then calls write, and on any
 * exception deletes only the tables it made itself before rethrowing. write opens every table the
 * request needs and joins them in one store transaction. Inside it, write removes deleted lines,
 * writes the split lines, writes new or changed lines, updates the register row and appends
 * templates, then commits once. m_stage is set before each step, so after a failure the caller can
 * read where it stopped.
 */
#include "linesaver.h"

#include "linefields.h"
#include "linetable.h"
#include "pendingsplits.h"
#include "templatelist.h"

#include "app/bookingtables.h"
#include "app/opentable.h"
#include "app/syslog.h"
#include "common/money.h"
#include "store/store.h"
#include "store/tables.h"

#include <QSet>

#include <memory>

namespace quendo::entry {

namespace f = fields;
namespace t = store::tables;

namespace {

// A link value of "" or "0" means the line has no split lines; any other value ties it to the
// split lines that carry the same value.
bool isLinked(const QString &belegnummer2)
{
    return !belegnummer2.isEmpty() && belegnummer2 != QLatin1String("0");
}

} // namespace

LineSaver::LineSaver(app::SysLog &sysLog, Progress progress) : m_sysLog(sysLog), m_progress(std::move(progress)) {}

void LineSaver::run(SaveRequest &request)
{
    m_stage = QStringLiteral("Anlegen der Tabellen");
    QStringList created;
    // A name is recorded only when the copy succeeded, so the cleanup below never deletes a table
    // that existed before this save.
    const auto create = [&](const QString &name) {
        if (!app::copyBookingTemplate(request.templateDir, request.clientDir, name))
            return false;
        created.append(name);
        return true;
    };
    try {
        if (request.lines) {
            if (create(t::bookingTable(request.nummer)))
                m_sysLog.WriteSysLogFile(QStringLiteral("Neue Erfassungsdatei ") + t::bookingTable(request.nummer) +
                                         QStringLiteral(" angelegt!"));
            const QString splitName = t::splitTable(request.nummer);
            // The split table is made only when pending split lines exist; otherwise an absent
            // split table stays absent and write skips the split step.
            if (request.splits && request.splits->hasRows() && create(splitName))
                m_sysLog.WriteSysLogFile(QStringLiteral("Datei für Belegaufteilung unter dem Namen ") + splitName +
                                         QStringLiteral(" für Kasse \"") + request.nummer +
                                         QStringLiteral("\" durch Benutzer \"") + request.userKbz +
                                         QStringLiteral("\" angelegt!"));
        }
        write(request);
    } catch (...) {
        // A table made for this save goes with it; nothing refers to it.
        for (const QString &name : std::as_const(created)) {
            // Each removal is tried on its own: a table that cannot be removed is logged, the
            // others are still removed, and then the original exception goes on.
            try {
                store::deleteTable(request.clientDir, name);
            } catch (const store::StoreError &) {
                m_sysLog.WriteSysLogFile(QStringLiteral("Fehler : Tabelle ") + name +
                                         QStringLiteral(" konnte nicht entfernt werden."));
            }
        }
        throw;
    }
}

void LineSaver::write(SaveRequest &request)
{
    m_stage = QStringLiteral("Öffnen der Tabellen");
    store::Table kassen(request.session);
    app::openTable(kassen, request.clientDir, request.registerTable);
    store::Table booking(request.session);
    store::Table splits(request.session);
    store::Table muster(request.session);
    // Every opened table is listed so the transaction covers it; the split and template tables
    // join only when they were opened.
    QVector<store::Table *> involved{&kassen};
    if (request.lines) {
        // Written by key in bulk: the save must not load the whole register first.
        booking.setWriteOnly(true);
        app::openTable(booking, request.clientDir, t::bookingTable(request.nummer));
        involved.append(&booking);
        if (store::tableExists(request.clientDir, t::splitTable(request.nummer))) {
            app::openTable(splits, request.clientDir, t::splitTable(request.nummer));
            involved.append(&splits);
        }
    }
    if (request.templates) {
        app::openTable(muster, request.clientDir, t::kMuster);
        involved.append(&muster);
    }

    store::Transaction transaction(involved);
    if (request.lines) {
        LineTable &lines = *request.lines;
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisiere Kassenzeilen (DB)."));
        // The total is twice the record count; done rises once per removed id and once per kept
        // row.
        const int total = 2 * lines.recordCount();
        int done = 0;
        if (m_progress)
            m_progress(done, total);

        const int intNr = lines.fieldPosition(f::kIntNr);
        const int l1 = lines.fieldPosition(f::kL1);
        const int link = lines.fieldPosition(f::kBelegnummer2);
        // Lines hidden by the filter (marked deleted) count too; the cursor
        // and the filter stay as the caller has them.
        struct Kept
        {
            qint64 rowId;
            const QVector<store::Value> *values;
            bool write;
        };
        QVector<Kept> kept;
        QVector<qint64> deleted;
        QSet<QString> deletedLinks;
        QSet<QString> keptLinks;
        // L1 set marks a deleted line. Only a deleted line with INTNR > 0 exists in the booking
        // table and needs a remove; an unsaved deleted line is simply dropped. Links are gathered
        // from both groups so the split write can tell which link values still have a line.
        lines.forEachStoredRow([&](qint64 rowId, const QVector<store::Value> &v) {
            const auto *flag = std::get_if<qint64>(&v.at(l1));
            const auto *id = std::get_if<qint64>(&v.at(intNr));
            const bool stored = id && *id > 0;
            if (flag && *flag != 0) {
                if (stored)
                    deleted.append(*id);
                if (const auto *l = std::get_if<QString>(&v.at(link)); l && isLinked(*l))
                    deletedLinks.insert(*l);
            } else {
                // A stored line nobody posted since loading is written as it is.
                kept.append({rowId, &v, !stored || lines.changedSinceLoad(rowId)});
                if (const auto *l = std::get_if<QString>(&v.at(link)); l && isLinked(*l))
                    keptLinks.insert(*l);
            }
        });

        // The message names the conflict reported when another user has changed the booking table.
        store::BulkWrite writer(booking, QStringLiteral("Die Kassenzeilen werden gerade von einem anderen Benutzer bearbeitet"));
        // Before the first write: whether the booking table is still as the lines were loaded.
        writer.assumeLoadedAt(lines.loadedState());
        m_stage = QStringLiteral("Teil 1/2 (gelöschte Kassenzeilen)");
        for (qint64 id : std::as_const(deleted)) {
            writer.remove(id);
            if (m_progress)
                m_progress(++done, total);
        }
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisierung Kassenzeilen Teil 1/2 abgeschlossen."));
        // Split lines are written only when the split table is open and either a deleted line had
        // a link or pending split lines exist. With no pending set, an empty PendingSplits is
        // used, so deletedLinks and keptLinks are still passed.
        if (splits.isOpen() && (!deletedLinks.isEmpty() || (request.splits && !request.splits->isEmpty()))) {
            m_stage = QStringLiteral("Belegaufteilung");
            m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisiere Belegaufteilung (DB)."));
            const PendingSplits none;
            (request.splits ? *request.splits : none).writeTo(splits, deletedLinks, keptLinks);
            m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisierung Belegaufteilung abgeschlossen."));
        }

        const int number = lines.fieldPosition(f::kBelegnummer);
        const int zeile = lines.fieldPosition(f::kZeile);
        for (const Kept &k : std::as_const(kept)) {
            const QVector<store::Value> &v = *k.values;
            // A row with write false is left as it is in the table but still counts for the
            // voucher counter and the progress.
            if (k.write) {
                m_stage =
                    QStringLiteral("Teil 2/2 (Kassenzeile %1)")
                        .arg(store::isNull(v.at(zeile)) ? QString() : QString::number(std::get<qint64>(v.at(zeile))));
                // writeChanged compares the row with its values at load. An insert reports the new
                // key, which is kept under the row id so the caller can give the line its INTNR.
                if (writer.writeChanged(v, lines.loadedValues(k.rowId)) == store::BulkWrite::Outcome::Inserted)
                    request.savedKeys.insert(k.rowId, writer.insertedKey());
            }
            // This runs for every kept row, so the counter ends as the number of the last kept
            // row; a row without a number resets it. Example: kept numbers 12, 13, null give 0.
            if (const auto *n = std::get_if<qint64>(&v.at(number)))
                request.voucherCounter = *n;
            else
                request.voucherCounter = 0;
            if (m_progress)
                m_progress(++done, total);
        }
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisierung Kassenzeilen Teil 2/2 abgeschlossen."));

        m_stage = QStringLiteral("Bestand");
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisiere Bestand."));
        // A missing register row throws, so the transaction never commits and run removes the
        // tables it created.
        if (!kassen.locate(QStringLiteral("Nummer"), {request.nummer}))
            throw store::StoreError(store::StoreError::Kind::RecordDeleted, kassen.path(),
                                    QStringLiteral("Die Kasse %1 wurde nicht gefunden").arg(request.nummer));
        kassen.edit();
        kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(request.voucherCounter);
        kassen.fieldByName(QStringLiteral("Bestand")).setFloat(common::roundR(request.saldo));
        kassen.fieldByName(QStringLiteral("Bebucht")).setInteger(request.fiscalYear);
        kassen.fieldByName(QStringLiteral("Datum")).setDate(request.now.date());
        kassen.fieldByName(QStringLiteral("Zeit")).setTime(request.now.time());
        kassen.post();
    }
    if (request.templates) {
        m_stage = QStringLiteral("Musterbuchungen");
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisiere Musterbuchungen (DB)."));
        TemplateList::appendNew(*request.templates, muster);
    }
    m_stage = QStringLiteral("Abschluss der Speicherung");
    // Nothing is written for good before this commit; the log lines after it report only work that
    // committed.
    transaction.commit();
    if (request.lines)
        m_sysLog.WriteSysLogFile(QStringLiteral("Bestand aktualisiert."));
    if (request.templates)
        m_sysLog.WriteSysLogFile(QStringLiteral("Aktualisierung Musterbuchungen abgeschlossen."));
}

} // namespace quendo::entry
