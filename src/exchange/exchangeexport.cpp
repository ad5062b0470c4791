/*
 * Exports one closed register to another installation. run reads the register, builds the exchange
 * file straight into a temporary file that only gets its name in the backup folder once complete,
 * and then, in one transaction, marks the register as exported and every booking line with Fibu 1.
 * Only after that commit does it hand a copy to a folder or to a mail program. Each step writes
 * progress lines to the collected protocol; an ExchangeError becomes an error prompt and a
 * protocol line, while store errors leave run for the caller.
 */
#include "exchangeexport.h"

#include "exchangeerror.h"
#include "exchangeprotocol.h"
#include "exchangewriter.h"

#include "app/collectedprotocol.h"
#include "app/maildispatch.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/atomicfile.h"
#include "common/dates.h"
#include "common/filemodes.h"
#include "common/windows1252.h"
#include "entry/linefields.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace quendo::exchange {

namespace tables = store::tables;

namespace {

// Shown both when statvfs finds too little room and when a copy fails for lack of space.
const QString kNoSpace = QStringLiteral(
    "Es ist zu wenig freier Speicherplatz auf dem Zieldatenträger für die Datei vorhanden. Das Kopieren der Datei ist "
    "nicht möglich. Verwenden Sie einen anderen Datenträger und wiederholen Sie den Vorgang.");

// The reason a file write failed, as the system words it.
ExchangeError writeError(const common::AtomicFile &file)
{
    return ExchangeError(QStringLiteral("Die Datei >") + file.target() +
                         QStringLiteral("< kann nicht geschrieben werden: ") + file.errorText());
}

// Copies the backup copy into file a block at a time and flushes it.
void copyInto(QFile &source, common::AtomicFile &file)
{
    // The copy moves 1 MiB at a time, so a large export is never held in memory.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), block.size());
        // A negative read count is a read error; 0 means the end of the backup copy.
        if (got < 0)
            throw ExchangeError(QStringLiteral("Die Datei >") + source.fileName() +
                                QStringLiteral("< kann nicht gelesen werden: ") + source.errorString());
        if (got == 0)
            break;
        if (!file.write(block.constData(), got))
            throw writeError(file);
    }
    // finish completes the temporary file; a failure there throws like a failed write.
    if (!file.finish())
        throw writeError(file);
}

QString systemReason(int error)
{
    // The system's text for an error number, also used to recognise a full disk inside an
    // ExchangeError's text.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString exportFileName(const QDate &today)
{
    // One name per day, so a second export on the same day replaces the first in the target
    // folder.
    return QStringLiteral("Kassenexport_") + common::formatDate(today) + QStringLiteral(".TXT");
}

QString backupFileName(const QString &backupDir, const QDate &today)
{
    // Names are the day as ddMMyy plus KA. and the first unused number, e.g. ddMMyyKA.0, then
    // ddMMyyKA.1 if .0 exists.
    const QString stem = today.toString(QStringLiteral("ddMMyy")) + QStringLiteral("KA.");
    for (int n = 0;; ++n)
        if (!QFileInfo::exists(QDir(backupDir).filePath(stem + QString::number(n))))
            return stem + QString::number(n);
}

bool checkTarget(const ExportTarget &target, app::Prompts &prompts)
{
    // Mail needs a non-empty plain address; a folder target needs an existing directory.
    if (target.byMail) {
        if (target.recipient.trimmed().isEmpty() || !app::isPlainAddress(target.recipient.trimmed())) {
            prompts.warning(QStringLiteral("Sie müssen einen Empfänger für die Email eingeben!"));
            return false;
        }
        return true;
    }
    if (target.folder.trimmed().isEmpty() || !QFileInfo(target.folder).isDir()) {
        prompts.warning(
            QStringLiteral("Das Verzeichnis zur Ausgabe der Exportdatei existiert nicht! Bitte geben Sie ein "
                           "anderes Verzeichnis ein!"));
        return false;
    }
    return true;
}

InternExport::InternExport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                           app::CollectedProtocol &protocol, app::MailClient *mail)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_protocol(protocol), m_mail(mail)
{
}

ExportOutcome InternExport::run(const QString &nummer, const ExportTarget &target, const QDateTime &now)
{
    ExportOutcome outcome;
    const QDate today = now.date();
    const QString registerName = tables::registerTable(m_session.fiscalYear);
    QString beschreibung;
    QString periode;
    {
        store::Table kassen;
        kassen.setDirectory(m_session.clientDir);
        kassen.setTableName(registerName);
        kassen.open();
        // An unknown register number gives an error and an outcome with nothing written.
        if (!kassen.locate(QStringLiteral("Nummer"), {nummer})) {
            m_prompts.error(QStringLiteral("Die Kasse ") + nummer + QStringLiteral(" wurde nicht gefunden."));
            return outcome;
        }
        beschreibung = kassen.fieldByName(QStringLiteral("Beschreibung")).asString();
        periode = kassen.fieldByName(QStringLiteral("Periode")).asString();
    }
    m_protocol.setHeaderSource([&] {
        return exportProtocolHeader(
            ExportHeaderData{m_session.userKbz, now, beschreibung, m_session.fiscalYear, periode, target.byMail});
    });
    m_protocol.add(QString());

    const QString bookingName = tables::bookingTable(nummer);
    bool hasLines = false;
    // Without a booking table hasLines stays false and run returns with no message; an existing
    // but empty table informs the user and the protocol.
    if (store::tableExists(m_session.clientDir, bookingName)) {
        hasLines = store::RowStream(m_session.clientDir, bookingName).next();
        if (!hasLines) {
            m_prompts.information(QStringLiteral("Die von Ihnen ausgewählte Kasse ") + beschreibung +
                                  QStringLiteral(" enthält keine Kassenzeilen, die exportiert werden könnten."));
            m_protocol.add(QStringLiteral("... keine Kassenzeilen in Kasse ") + beschreibung +
                           QStringLiteral(" für Export vorhanden."));
            m_protocol.add(QStringLiteral("... fertig."));
            m_sysLog.WriteSysLogFile(QStringLiteral("Keine Kassenzeilen in Kasse ") + beschreibung +
                                     QStringLiteral(" für Export vorhanden."));
        }
    }
    // Without lines there is nothing to send: the register stays offered.
    if (!hasLines)
        return outcome;

    m_sysLog.WriteSysLogFile(QStringLiteral("... lege Exportdatei (ASCII) an."));
    try {
        if (!common::makeFolders(m_session.backupDir))
            throw ExchangeError(QStringLiteral("Das Verzeichnis ") + m_session.backupDir +
                                QStringLiteral(" kann nicht angelegt werden."));
        // The records go straight to the temporary file, which has its name
        // only once it is complete.
        common::AtomicFile file(QDir(m_session.backupDir).filePath(backupFileName(m_session.backupDir, today)),
                                common::kArchiveFileMode);
        const ExchangeContent content =
            buildExchangeFile(ExchangeSource{m_session.clientDir, registerName, nummer, today, m_session.userKbz},
                              [&file](QByteArrayView block) {
                                  if (!file.write(block.data(), block.size()))
                                      throw writeError(file);
                              });
        if (!file.finish())
            throw writeError(file);
        // The name is taken without replacing a copy another workstation gave
        // the same name meanwhile.
        for (int attempt = 0;; ++attempt) {
            const QString path = QDir(m_session.backupDir).filePath(backupFileName(m_session.backupDir, today));
            if (file.commitAsNew(path)) {
                outcome.backupPath = path;
                break;
            }
            if (file.error() == EEXIST && attempt < 100)
                continue;
            throw ExchangeError(QStringLiteral("Die Exportdatei ") + path +
                                QStringLiteral(" kann nicht angelegt werden: ") + systemReason(file.error()));
        }
        outcome.written = true;
        outcome.lines = content.lines;
        outcome.splitLines = content.splitLines;

        m_protocol.add(QStringLiteral("... Exportdatei (ASCII) ") + outcome.backupPath + QStringLiteral(" angelegt."));
        if (content.unmappable > 0)
            m_protocol.add(common::unmappableNote(content.unmappable, outcome.backupPath));
        m_protocol.add(QStringLiteral("... übergebe Stammsatz an Exportdatei."));
        m_protocol.add(QStringLiteral("... Stammsatz an Exportdatei übergeben."));
        m_protocol.add(QStringLiteral("... beginne ") + QString::number(content.lines) +
                       QStringLiteral(" Kassenzeilen zu exportieren."));
        // Only lines that have split lines get protocol entries.
        for (int n : content.splitsPerLine)
            if (n > 0) {
                m_protocol.add(QStringLiteral("... beginne ") + QString::number(n) +
                               QStringLiteral(" Belegaufteilungszeilen zu exportieren."));
                m_protocol.add(QStringLiteral("... ") + QString::number(n) +
                               QStringLiteral(" Belegaufteilungszeilen exportiert."));
            }
        // Three protocol lines per master data kind; a count of 0 says none was needed.
        const auto master = [&](const QString &word, int count) {
            m_protocol.add(QStringLiteral("... übergebe ") + word + QStringLiteral(" an Exportdatei."));
            m_protocol.add(count > 0 ? QStringLiteral("... ") + QString::number(count) + QLatin1Char(' ') + word +
                                           QStringLiteral(" an Export übergeben.")
                                     : QStringLiteral("... keine ") + word + QStringLiteral(" für Export benötigt."));
            m_protocol.add(QStringLiteral("... Übergabe ") + word + QStringLiteral(" an Exportdatei beendet."));
        };
        master(QStringLiteral("Konten"), content.accounts);
        master(QStringLiteral("Kostenstellen"), content.costCentres);
        master(QStringLiteral("Kostenträger"), content.costUnits);
    } catch (const ExchangeError &e) {
        // The export file is not finished, nothing was marked, and the register is still offered.
        m_protocol.add(QStringLiteral("Fehler: ") + e.text());
        m_protocol.add(QStringLiteral("... fertig."));
        m_prompts.error(e.text());
        return outcome;
    }

    // The file is complete in the backup folder: now the register and its
    // lines count as exported, both or neither.
    {
        // Both tables use the session's store so one transaction covers them.
        store::Table kassen(m_session.store.get());
        kassen.setDirectory(m_session.clientDir);
        kassen.setTableName(registerName);
        kassen.open();
        // The lines are marked one at a time, each read through the
        // transaction itself, so that a large register is never held whole.
        store::Table lines(m_session.store.get());
        lines.setDirectory(m_session.clientDir);
        lines.setTableName(bookingName);
        lines.setFilter(QStringLiteral("INTNR < 0"));
        lines.setFiltered(true);
        lines.open();
        store::Transaction transaction{&kassen, &lines};
        // If the register has vanished, the StoreError leaves run uncaught; the backup file
        // already written stays.
        if (!kassen.locate(QStringLiteral("Nummer"), {nummer}))
            throw store::StoreError(store::StoreError::Kind::BadState, kassen.path(),
                                    QStringLiteral("Die Kasse ") + nummer + QStringLiteral(" wurde nicht gefunden."));
        kassen.edit();
        // Export set true removes the register from those hasRegisterToHandOver offers.
        kassen.fieldByName(QStringLiteral("Export")).setBoolean(true);
        kassen.fieldByName(QStringLiteral("ExportDat")).setDate(today);
        kassen.fieldByName(QStringLiteral("ExportKuerzel")).setString(m_session.userKbz);
        kassen.post();
        // The keys are read under the transaction's write lock, so the lines
        // marked are the lines as they are now; the read ends before the
        // first write.
        QVector<qint64> keys;
        {
            store::RowStream stored(m_session.clientDir, bookingName);
            const int key = stored.fieldPosition(entry::fields::kIntNr);
            while (stored.next())
                if (const auto *k = std::get_if<qint64>(&stored.value(key)))
                    keys.append(*k);
        }
        // The keys are written in ascending order.
        std::sort(keys.begin(), keys.end());
        const int fibu = lines.fieldPosition(entry::fields::kFibu);
        {
            store::BulkWrite writer(lines, QStringLiteral("Die Kassenzeilen werden gerade bearbeitet."));
            // Every booking line read above gets Fibu 1.
            for (const qint64 key : std::as_const(keys))
                writer.setField(key, fibu, store::Value{qint64(1)});
        }
        transaction.commit();
    }

    // Dispatch runs after the commit, so a failed dispatch leaves the register marked exported
    // with the backup file in place.
    outcome.dispatched =
        target.byMail ? dispatchByMail(target, outcome, today) : dispatchToFolder(target, outcome, today);
    m_protocol.add(QStringLiteral("... Bearbeitung abgeschlossen."));
    m_protocol.add(QStringLiteral("... fertig."));
    return outcome;
}

bool InternExport::dispatchToFolder(const ExportTarget &target, ExportOutcome &outcome, const QDate &today)
{
    QString folder = target.folder;
    // Trailing slashes are cut, but a lone / stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qint64 size = QFileInfo(outcome.backupPath).size();
    QDir().mkpath(folder);
    struct statvfs fs
    {
    };
    // If statvfs itself fails, the space check is skipped and the copy is tried anyway.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
        qint64(fs.f_bavail) * qint64(fs.f_frsize) < size) {
        m_prompts.warning(kNoSpace);
        m_protocol.add(QStringLiteral("... Fehler: nicht genügend freier Speicherplatz auf Zieldatenträger (") +
                       folder + QStringLiteral(")."));
        return false;
    }
    const QString name = exportFileName(today);
    const QString target_ = QDir(folder).filePath(name);
    const QString rights = QStringLiteral("Die Zieldatei konnte im Verzeichnis ") + folder +
                           QStringLiteral(" nicht angelegt werden! Nicht genügend Rechte??");
    QFile backupCopy(outcome.backupPath);
    // An unreadable backup copy is reported with the message about missing rights.
    if (!backupCopy.open(QIODevice::ReadOnly)) {
        m_protocol.add(rights);
        m_prompts.error(rights);
        return false;
    }
    try {
        // Replaces the file of the same day in one step.
        common::AtomicFile file(target_, common::kArchiveFileMode);
        copyInto(backupCopy, file);
        if (!file.commit())
            throw ExchangeError(rights);
    } catch (const ExchangeError &e) {
        // A full disk is recognised by the system's ENOSPC text inside the error message.
        const bool full = e.text().contains(systemReason(ENOSPC));
        m_protocol.add(full ? QStringLiteral("... Fehler: nicht genügend freier Speicherplatz auf Zieldatenträger (") +
                                  folder + QStringLiteral(").")
                            : rights);
        if (full)
            m_prompts.warning(kNoSpace);
        else
            m_prompts.error(rights);
        return false;
    }
    outcome.targetPath = target_;
    m_prompts.information(QStringLiteral("Die ASCII-Datei wurde im Verzeichnis ") + folder +
                          QStringLiteral(" unter dem Namen ") + name + QStringLiteral(" angelegt.") +
                          QStringLiteral("\n\r") + QStringLiteral("Eine Sicherungskopie wurde unter dem Namen ") +
                          QFileInfo(outcome.backupPath).fileName() + QStringLiteral(" angelegt."));
    m_protocol.add(QStringLiteral("... Exportdatei (ASCII) im Zielverzeichnis (") + folder +
                   QStringLiteral(") unter dem Namen ") + name + QStringLiteral(" abgelegt."));
    return true;
}

bool InternExport::dispatchByMail(const ExportTarget &target, ExportOutcome &outcome, const QDate &today)
{
    const QString name = exportFileName(today);
    // The attachment lies in the private folder under the day's export name.
    const QString attachment = QDir(m_session.privateDir).filePath(name);
    QFile backupCopy(outcome.backupPath);
    const bool readable = backupCopy.open(QIODevice::ReadOnly);
    try {
        QDir().mkpath(m_session.privateDir);
        common::AtomicFile file(attachment, common::kArchiveFileMode);
        if (readable)
            copyInto(backupCopy, file);
        else if (!file.finish())
            throw writeError(file);
        if (!file.commit())
            throw ExchangeError(QStringLiteral("Die Anlage ") + attachment +
                                QStringLiteral(" kann nicht angelegt werden."));
    } catch (const ExchangeError &e) {
        m_protocol.add(QStringLiteral("Fehler: ") + e.text());
        m_prompts.error(e.text());
        return false;
    }
    m_protocol.add(QStringLiteral("... ") + QString::number(outcome.lines) +
                   QStringLiteral(" Kassenzeilen exportiert."));
    outcome.targetPath = attachment;
    m_protocol.add(QStringLiteral("... Email-Versand erfolgt an Adresse ") + target.recipient + QStringLiteral(" an."));
    m_protocol.add(QStringLiteral("... Datei ") + name + QStringLiteral(" als Anlage zur Email angefügt."));
    // The desktop's own mail program stands where the texts named one product.
    const QString client =
        m_mail && !m_mail->profileName().isEmpty() ? m_mail->profileName() : QStringLiteral("Email-Programm");
    m_protocol.add(QStringLiteral("... ") + client +
                   QStringLiteral(" als Email-Client gestartet und Email mit Anhang übergeben."));
    m_protocol.add(QStringLiteral("Der Benutzer ") + m_session.userKbz +
                   QStringLiteral(" wurde darauf hingewiesen, das die Email erst nach Betätigung der Schalftfläche  "
                                  "\"Senden\" im Email-Client abgeschickt wird."));
    m_prompts.information(
        QStringLiteral("Die Email wurde erstellt und die Exportdaten als Anlage angefügt. Das Programm ") + client +
        QStringLiteral(" wird nun als Email-Client gestartet. Bitte betätigen Sie in dem Programm die "
                       "Schaltfläche senden, um die Email mit Anlage an ") +
        target.recipient + QStringLiteral(" abzusenden!"));
    m_protocol.add(QStringLiteral("... fertig."));
    // No mail client, or a failed send, leaves the attachment where it is, and its path is shown.
    if (!m_mail || !m_mail->send(app::MailMessage{target.recipient, target.subject, target.body, attachment})) {
        m_prompts.error(
            QStringLiteral("Das Email-Programm konnte nicht gestartet werden. Die Exportdatei liegt unter ") +
            attachment + QLatin1Char('.'));
        return false;
    }
    return true;
}

} // namespace quendo::exchange
