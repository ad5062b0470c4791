/*
 * Checks the input of the new-client assistant and creates a client from it. CheckENR tests the
 * number and short name, then looks for both in the program directory's client table. createClient
 * adds the client row and hands over to CreateAllFiles. CreateAllFiles makes the client's folder
 * under the program directory and copies the template tables into it table by table. For a new
 * folder it also adds an options row, and every path ends by checking for the fiscal-year table.
 * Each failure is shown to the user and written to the system log.
 */
#include "clientcreation.h"

#include "clientfields.h"
#include "store/changejournal.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/filemodes.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quendo::masterdata {

namespace st = quendo::store;

namespace {

using clientfields::kEnr;
using clientfields::kKbz;

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ClientCreation::ClientCreation(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog)
{
}

QString ClientCreation::filterNumberInput(const QString &typed)
{
    QString kept;
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        // Only characters from U+0020 to U+00FF that are not digits are dropped: "12a3" becomes
        // "123", while a tab (below U+0020) or a character above U+00FF is kept, so isValidNumber
        // still has to check the result.
        if (u >= 0x20 && u <= 0xFF && !(u >= '0' && u <= '9'))
            continue;
        kept += c;
    }
    return kept;
}

// The digit test compares UTF-16 code units with ASCII '0' to '9', so digits of other scripts
// fail; "12345678901" fails by length (11).
bool ClientCreation::isValidNumber(const QString &enr)
{
    if (enr.isEmpty() || enr.size() > 10)
        return false;
    for (QChar c : enr)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Every check before the uniqueness lookups returns at its first failure, so the user sees only
// one of those warnings.
ClientCreation::Focus ClientCreation::CheckENR(const QString &enr, const QString &kbz)
{
    if (enr.isEmpty()) {
        m_prompts.warning(QStringLiteral("Sie müssen eine eindeutige Mandantennummer vergeben."));
        return Focus::Number;
    }
    if (!isValidNumber(enr)) {
        // The number becomes a folder name: nothing but digits may reach a path.
        m_prompts.warning(QStringLiteral("Die Mandantennummer darf nur aus Ziffern bestehen."));
        return Focus::Number;
    }
    if (kbz.isEmpty()) {
        m_prompts.warning(QStringLiteral("Sie müssen eine Kurzbezeichnung für den Mandanten ") + enr
                          + QStringLiteral(" eingeben."));
        return Focus::ShortName;
    }
    // The client table is opened without an index, and locate searches it by field value.
    st::Table clients;
    clients.setDirectory(m_session.programDir);
    clients.setTableName(st::tables::kFStamm);
    clients.open();
    Focus focus = Focus::None;
    if (clients.locate(kEnr, {enr})) {
        m_prompts.warning(QStringLiteral("Die von Ihnen gewählte Mandentennummer >") + enr
                          + QStringLiteral("< existiert bereits. Sie müssen eine eindeutige Mandantennummer vergeben."));
        focus = Focus::Number;
    }
    // This runs even when the number already exists, so both warnings can appear; the focus then
    // stays on the number field, which was set first.
    if (clients.locate(kKbz, {kbz})) {
        m_prompts.warning(QStringLiteral("Die von Ihnen gewählte Mandantenbezeichnung >") + kbz
                          + QStringLiteral("< existiert bereits. Sie müssen eine eindeutige Mandantenbezeichnung vergeben."));
        if (focus == Focus::None)
            focus = Focus::ShortName;
    }
    return focus;
}

// The number is checked here again because this is a public entry and the number becomes a folder
// name.
bool ClientCreation::createClient(const QString &enr, const QString &kbz, const Progress &progress)
{
    if (!isValidNumber(enr))
        return false;
    st::Table clients;
    clients.setDirectory(m_session.programDir);
    clients.setTableName(st::tables::kFStamm);
    clients.setIndexName(QStringLiteral("Einrichtungsnummer"));
    clients.open();
    // The row is appended only when the number is not there yet, so a repeated call adds no second
    // row; the short name is not checked here.
    if (!clients.locate(kEnr, {enr})) {
        clients.append();
        clients.fieldByName(kEnr).setString(enr);
        clients.fieldByName(kKbz).setString(kbz);
        clients.post();
    }
    // The client table is closed before any file work starts.
    clients.close();
    return CreateAllFiles(enr, kbz, progress);
}

bool ClientCreation::CreateAllFiles(const QString &enr, const QString &kbz, const Progress &progress)
{
    // CreateAllFiles is public too, so it checks the number again before building the target path
    // from it.
    if (!isValidNumber(enr))
        return false;
    m_sysLog.WriteSysLogFile(QStringLiteral("Mandant anlegen gestartet für Mandant (") + enr + QStringLiteral(") ") + kbz);
    const QString source = st::tables::sourceDir(m_session.programDir);
    const QString target = m_session.programDir + QLatin1Char('/') + enr;

    if (!QFileInfo(source).isDir()) {
        m_prompts.warning(QStringLiteral("Das Quellverzeichnis ") + nativePath(source) + QStringLiteral(" existiert nicht."));
        m_sysLog.WriteSysLogFile(QStringLiteral("Fataler Fehler: Quellverzeichnis DB (") + nativePath(source)
                                 + QStringLiteral(") existiert nicht!"));
        return false;
    }

    // For a new folder the order is: create folder, copy templates, confirm the accounts table,
    // add the options row, then check for the fiscal-year table.
    if (!QFileInfo(target).isDir()) {
        if (!common::makeFolders(target)) {
            m_prompts.error(QStringLiteral("Das Verzeichnis ") + nativePath(target)
                            + QStringLiteral(" konnte nicht angelegt werden. Nicht genügend Rechte?"));
            m_sysLog.WriteSysLogFile(QStringLiteral("Fataler Fehler: Verzeichnis (") + nativePath(target)
                                     + QStringLiteral(") konnte nicht angelegt werden!"));
            return false;
        }
        m_sysLog.WriteSysLogFile(QStringLiteral("Verzeichnis für GP-Dateien (") + nativePath(target) + QStringLiteral(") angelegt."));
        // When the accounts table is already there, no copy happens.
        if (!st::tableExists(target, st::tables::kKonten) && !copyTemplates(source, target, progress))
            return templatesFailed(target);
        // The second test catches a copy that reported success but left no accounts table.
        if (!st::tableExists(target, st::tables::kKonten))
            return templatesFailed(target);
        m_sysLog.WriteSysLogFile(QStringLiteral("Dateien (GP) für Verzeichnis (") + nativePath(target) + QStringLiteral(") angelegt."));
        if (st::tableExists(target, st::tables::kOptionen))
            appendOptionsRow(target, enr);
        return finalCheck(target);
    }

    // In an existing folder the user must confirm. On yes the same copy runs, but no options row
    // is added.
    if (m_prompts.question(QStringLiteral("Sind Sie wirklich sicher, dass Sie in das bestehende Verzeichnis ") + enr
                           + QStringLiteral(" installieren möchten?"))) {
        if (!st::tableExists(target, st::tables::kKonten) && !copyTemplates(source, target, progress))
            return templatesFailed(target);
        if (!st::tableExists(target, st::tables::kKonten))
            return templatesFailed(target);
        m_sysLog.WriteSysLogFile(QStringLiteral("Dateien (GP) für Verzeichnis (") + nativePath(target) + QStringLiteral(") angelegt."));
        return finalCheck(target);
    }
    // When the user declines and the accounts table exists, the call counts as a success and
    // nothing is copied.
    if (st::tableExists(target, st::tables::kKonten)) {
        m_prompts.information(QStringLiteral("Für den von Ihnen angegebenen Mandanten existieren bereits Daten."));
        m_sysLog.WriteSysLogFile(QStringLiteral("Hinweis: Verzeichnis (") + nativePath(target)
                                 + QStringLiteral(") ist bereits vorhanden! Neuanlage nicht nötig!"));
        return true;
    }
    // When the user declines and there is no accounts table, only the fiscal-year table decides
    // the result.
    return finalCheck(target);
}

// Groups the template files by base name so that each table, with all its files, is copied as one
// step.
bool ClientCreation::copyTemplates(const QString &source, const QString &target, const Progress &progress)
{
    // Table by table, so the progress bar follows the copy.
    QStringList bases;
    QSet<QString> seen;
    // The names come sorted case-insensitively, so the progress bar follows that order.
    const QStringList files = QDir(source).entryList({QStringLiteral("Kasse*.*")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &f : files) {
        // The pattern requires a dot, so the base is the part before the first dot; "Kasse1.DB"
        // and "KASSE1.PX" give one base, and the first spelling is kept.
        const QString base = f.left(f.indexOf(QLatin1Char('.')));
        if (!seen.contains(base.toUpper())) {
            seen.insert(base.toUpper());
            bases.append(base);
        }
    }
    try {
        int done = 0;
        // The first call reports 0 of total before anything is copied, so the progress box knows
        // its length.
        if (progress)
            progress(done, int(bases.size()));
        for (const QString &base : std::as_const(bases)) {
            st::copyTables(source, target, base + QStringLiteral(".*"));
            if (progress)
                progress(++done, int(bases.size()));
        }
        // Not a template: a journal starts empty in every client.
        st::journal::createIfMissing(target);
    } catch (const st::StoreError &) {
        // Tables copied before the error stay in the target; the caller then reports the failure
        // through templatesFailed.
        return false;
    }
    return true;
}

bool ClientCreation::templatesFailed(const QString &target)
{
    m_prompts.error(QStringLiteral("Datenbanken im Verzeichnis ") + nativePath(target)
                    + QStringLiteral(" konnten nicht angelegt werden. Nicht genügend Rechte?"));
    m_sysLog.WriteSysLogFile(QStringLiteral("Fataler Fehler: Dateien (GP) für Verzeichnis (") + nativePath(target)
                             + QStringLiteral(") konnte nicht angelegt werden!"));
    return false;
}

// Called only right after a new folder is created; a row that already exists for the client is
// left alone.
void ClientCreation::appendOptionsRow(const QString &target, const QString &enr)
{
    st::Table options;
    options.setDirectory(target);
    options.setTableName(st::tables::kOptionen);
    options.open();
    if (options.locate(QStringLiteral("MandNr"), {enr}))
        return;
    options.append();
    options.fieldByName(QStringLiteral("MandNr")).setString(enr);
    // Of the flags KZ1 to KZ30, only KZ1, KZ2 and KZ5 start true.
    for (int i = 1; i <= 30; ++i)
        options.fieldByName(QStringLiteral("KZ%1").arg(i)).setBoolean(i == 1 || i == 2 || i == 5);
    options.fieldByName(QStringLiteral("Sprache")).setInteger(1);
    options.post();
}

// The client counts as created only when the fiscal-year table is present; finalCheck is the last
// step of every path that does not end early.
bool ClientCreation::finalCheck(const QString &target)
{
    if (st::tableExists(target, st::tables::kGesch)) {
        m_sysLog.WriteSysLogFile(QStringLiteral("Dateien (Kasse) für Verzeichnis (") + nativePath(target)
                                 + QStringLiteral(") angelegt."));
        return true;
    }
    m_prompts.error(QStringLiteral("Datenbanken im Verzeichnis ") + nativePath(target)
                    + QStringLiteral(" konnten nicht angelegt werden. Nicht genügend Rechte?"));
    m_sysLog.WriteSysLogFile(QStringLiteral("Fataler Fehler: Dateien (PD) für Verzeichnis (") + nativePath(target)
                             + QStringLiteral(") konnten nicht angelegt werden!"));
    return false;
}

} // namespace quendo::masterdata
