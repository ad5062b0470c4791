/*
 * Drives one accounting export of a cash register: the checks before the assistant opens, a run
 * that generates the records in memory, writes them to a temporary export table, starts the
 * external generator and only then flags lines, split lines and register in one transaction, and a
 * repeat that hands a kept copy of an earlier export table to the generator again. Every step
 * reports through SL1 into the collected protocol, which writeProtocol appends to the log file.
 * m_protocolError marks that an error line went in and makes writeProtocol warn. run and repeat
 * call beginProtocol first and finish on every return path.
 */
#include "exportrun.h"

#include "datevformat.h"
#include "formatfile.h"
#include "generator/exportfile.h"

#include "app/fiscalyear.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "masterdata/registerchoice.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendo::fibu {

namespace tables = store::tables;

namespace {

// Directory and name must both be set before open; every table in this file is opened through here
// so that order holds.
void openTable(store::Table &t, const QString &dir, const QString &name)
{
    t.setDirectory(dir);
    t.setTableName(name);
    t.open();
}

} // namespace

// The protocol gets a lambda over m_settings rather than a fixed header, so whenever it calls it,
// it reads what beginProtocol stored last. The clock goes to m_writer, whose now() supplies every
// date and time of a run.
ExportRun::ExportRun(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                     GeneratorStarter &starter, QString executableDir, app::Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_starter(starter),
      m_executableDir(std::move(executableDir)), m_writer(session, prompts, std::move(clock)),
      m_protocol([this] { return exportProtocolHeader(m_settings); })
{
}

QString ExportRun::eligibleFilter()
{
    // The condition itself comes from RegisterChoice for the mode "FEXP"; this class only applies
    // it to the register table.
    return masterdata::RegisterChoice::filterFor(QStringLiteral("FEXP"), {});
}

// Numbers of all registers of the current fiscal year that pass the filter. Empty when there is no
// fiscal year or no register table for it.
QStringList ExportRun::registersMatching(const QString &filter)
{
    QStringList numbers;
    const QString name = tables::registerTable(m_session.fiscalYear);
    if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, name))
        return numbers;
    store::Table registers;
    openTable(registers, m_session.clientDir, name);
    registers.setFilter(filter);
    registers.setFiltered(true);
    for (registers.first(); !registers.eof(); registers.next())
        numbers << registers.fieldByName(QStringLiteral("Nummer")).asString();
    // The sort compares strings, not numbers: {"9", "10"} becomes {"10", "9"}.
    numbers.sort();
    return numbers;
}

QStringList ExportRun::eligibleRegisters()
{
    return registersMatching(eligibleFilter());
}

// A repeat reads the kept copy of the export table, so a register without one is dropped even when
// the repeat filter admits it.
QStringList ExportRun::repeatableRegisters()
{
    QStringList numbers = registersMatching(masterdata::RegisterChoice::filterFor(kRepeatMode, {}));
    numbers.removeIf([this](const QString &nummer) { return !hasExportCopy(m_session.clientDir, nummer); });
    return numbers;
}

// The checks run in a fixed order: fiscal year, firm master in the program directory, register
// table of the fiscal year, the fiscal year again, and then the registers for the chosen mode. The
// first failure shows its message, may add a system-log line, and returns false.
bool ExportRun::startChecks(bool repeat)
{
    if (!m_session.hasFiscalYear()) {
        m_prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        return false;
    }
    if (!store::tableExists(m_session.programDir, tables::kFStamm)) {
        m_prompts.warning(QStringLiteral("Die Firmenstamm wurde nicht gefunden. Abbruch."));
        m_sysLog.WriteSysLogFile(
            QStringLiteral("Fataler Fehler: Kein Firmenstamm vorhanden für FiBu-Export! Abbruch!"));
        return false;
    }
    if (!store::tableExists(m_session.clientDir, tables::registerTable(m_session.fiscalYear))) {
        m_prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        m_sysLog.WriteSysLogFile(QStringLiteral("FiBu-Export abgebrochen -> kein Kassenstamm vorhanden!"));
        return false;
    }
    // The call works on the session with today's date from the writer's clock, so the fiscal year
    // is checked again after it.
    app::AktuellesGSholen(m_session, m_prompts, m_writer.now().date());
    if (!m_session.hasFiscalYear()) {
        m_prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        m_sysLog.WriteSysLogFile(QStringLiteral("FiBu-Export abgebrochen -> kein Geschäftsjahr vorhanden!"));
        return false;
    }
    if (repeat) {
        if (!repeatableRegisters().isEmpty())
            return true;
        m_prompts.warning(QStringLiteral("Es wurde noch keine Kasse an die Finanzbuchhaltung übergeben, deren "
                                         "Exporttabelle vorhanden ist. Export wiederholen nicht möglich."));
        m_sysLog.WriteSysLogFile(QStringLiteral("FiBu-Export wiederholen abgebrochen -> Keine exportierte Kasse gefunden!"));
        return false;
    }
    if (eligibleRegisters().isEmpty()) {
        // Line break used in all user messages of this file.
        const QString br = QStringLiteral("\n\r");
        m_prompts.warning(QStringLiteral("Es können keine Buchungen exportiert werden!") + br + br +
                          QStringLiteral("Mögliche Ursachen:") + br +
                          QStringLiteral("  - es ist keine Kasse für den FIBU-Export vorgesehen,") + br +
                          QStringLiteral("  - oder die Kasse wurde noch nicht abgeschlossen!"));
        m_sysLog.WriteSysLogFile(QStringLiteral("FiBu-Export abgebrochen -> Keine Kasse für FIBU-Export gefunden!"));
        return false;
    }
    return true;
}

// Opened and searched on every call; run and checkOutput both call it. Example: FIBUFIRMA "  "
// trims to empty, so the client number is returned.
QString ExportRun::firmNr()
{
    store::Table firms;
    openTable(firms, m_session.programDir, tables::kFStamm);
    if (firms.locate(QStringLiteral("ENR"), {m_session.clientNr})) {
        const QString firm = firms.fieldByName(QStringLiteral("FIBUFIRMA")).asString().trimmed();
        if (!firm.isEmpty())
            return firm;
    }
    return m_session.clientNr;
}

// Returns nullopt only when the register table is missing. An unknown number still yields a
// register carrying just its number, with empty description, counter-account and end date.
std::optional<ExportRegister> ExportRun::readRegister(const QString &nummer)
{
    ExportRegister reg;
    reg.nummer = nummer;
    const QString name = tables::registerTable(m_session.fiscalYear);
    if (!store::tableExists(m_session.clientDir, name))
        return std::nullopt;
    store::Table registers;
    openTable(registers, m_session.clientDir, name);
    if (!registers.locate(QStringLiteral("Nummer"), {nummer}))
        return reg;
    reg.beschreibung = registers.fieldByName(QStringLiteral("Beschreibung")).asString();
    reg.kasKtoNr = registers.fieldByName(QStringLiteral("KASKTONR")).asString().trimmed();
    reg.endeText = common::formatDate(registers.fieldByName(QStringLiteral("Ende")).asDate());
    return reg;
}

// Each protocol line also goes to the status sink when one is set.
void ExportRun::SL1(const QString &line)
{
    m_protocol.add(line);
    if (m_status)
        m_status(line);
}

QString ExportRun::logFilePath() const
{
    return QDir(m_session.eventLogDir).filePath(app::kFibuExportLogFileName);
}

// Returns false without writing when nothing was collected. The warning depends only on
// m_protocolError, not on whether the write succeeded.
bool ExportRun::writeProtocol()
{
    if (m_protocol.isEmpty())
        return false;
    const bool written = m_writer.writeCollected(m_protocol, app::kFibuExportLogFileName);
    if (m_protocolError)
        m_prompts.warning(QStringLiteral("Das Fehlerprotokoll enthält Meldungen."));
    return written;
}

void ExportRun::beginProtocol(const RunRequest &request, const std::optional<ExportRegister> &reg)
{
    // Settings of the protocol header: user short sign, time of the run, register number,
    // description (empty without a register table), fiscal year text and format name.
    m_settings = {m_session.userKbz,          m_writer.now(),    request.nummer, reg ? reg->beschreibung : QString(),
                  m_session.fiscalYearText(), request.formatName};
    // Clearing drops lines of an earlier run, so each run starts its own block, opened by an empty
    // line.
    m_protocol.clear();
    SL1(QString());
}

void ExportRun::finish(const RunProgress &progress)
{
    if (progress.runDone)
        progress.runDone();
}

// Checks in order whether the format file is readable, the generator can be found, the output
// directory is writable and, for a non-DATEV layout, whether an earlier output file may be
// replaced. Returns nullopt at the first failure.
std::optional<ExportRun::Output> ExportRun::checkOutput(const RunRequest &request)
{
    const QString fbx = request.formatName + kFormatExtension;
    // Each refusal writes the reason and the closing line to the protocol, marks a protocol error
    // and shows an error message.
    const auto refuse = [&](const QString &reason, const QString &message) -> std::optional<Output> {
        SL1(QStringLiteral("... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: ") + reason);
        SL1(QStringLiteral("... fertig."));
        m_protocolError = true;
        m_prompts.error(message + QStringLiteral("\n\rDie Buchungen wurden nicht übergeben."));
        return std::nullopt;
    };
    const std::optional<FormatFile> format = readFormatFile(m_session.programDir, request.formatName);
    if (!format)
        return refuse(QStringLiteral("Dateilesefehler (") + fbx + QStringLiteral(")."),
                      QStringLiteral("Die Formatdatei %1 kann nicht gelesen werden.").arg(fbx));
    // generatorPath returns an empty string when the generator is absent or not executable, which
    // is the next check.
    Output output{generatorPath(m_session.programDir, format->generator, m_executableDir), *format};
    if (output.program.isEmpty())
        return refuse(QStringLiteral("Generator fehlt!"),
                      QStringLiteral("Der Generator \"%1\" der Formatdatei %2 wurde nicht gefunden.")
                          .arg(format->generator, fbx));
    const QFileInfo dir(format->outputDir);
    // The emptiness test comes first because QFileInfo of an empty path would not describe the
    // directory meant.
    if (format->outputDir.isEmpty() || !dir.isDir() || !dir.isWritable()) {
        const QString reason = QStringLiteral("Das Ausgabeverzeichnis \"%1\" der Formatdatei %2 existiert nicht oder "
                                              "ist nicht beschreibbar.")
                                   .arg(QDir::toNativeSeparators(format->outputDir), fbx);
        return refuse(reason, reason);
    }
    // The fixed-width file has one name per firm: a file the accounting
    // program has not read yet would lose its records, and only the user
    // knows whether it has been read.
    if (!generator::isDatevLayout(format->layout)) {
        const QString previous = joinOutputPath(format->outputDir, makerOutputName(firmNr()));
        if (QFileInfo::exists(previous) &&
            !m_prompts.question(
                QStringLiteral("Die Datei %1 ist noch vorhanden. Hat die Finanzbuchhaltung sie noch nicht "
                               "eingelesen, gehen ihre Buchungen verloren.\n\rSoll die Datei ersetzt werden?")
                    .arg(QDir::toNativeSeparators(previous)),
                {}, true)) {
            // When the user declines to replace the file, the reason is only protocolled: no error
            // mark and no message, since the user chose it.
            SL1(QStringLiteral("... Datenexport abgebrochen: die Datei ") + QDir::toNativeSeparators(previous) +
                QStringLiteral(" wird nicht ersetzt."));
            SL1(QStringLiteral("... fertig."));
            return std::nullopt;
        }
    }
    return output;
}

// A run leaves every table unchanged until the records are generated without error and the export
// table is written; flags are set last. Each early return first writes or at least collects its
// protocol lines and calls finish.
RunResult ExportRun::run(const RunRequest &request, const RunProgress &progress)
{
    RunResult result;
    // The register is read before the protocol starts, so its description can go into the header.
    const std::optional<ExportRegister> reg = readRegister(request.nummer);
    beginProtocol(request, reg);

    const std::optional<Output> output = checkOutput(request);
    if (!output) {
        writeProtocol();
        finish(progress);
        result.outcome = RunOutcome::CheckFailed;
        return result;
    }
    // A batch the accounting program would reject is not worth a run.
    if (const QString refusal = datevFormatRefusal(m_session.programDir, request.formatName); !refusal.isEmpty()) {
        m_prompts.error(refusal);
        SL1(QStringLiteral("... Fehler: ") + refusal);
        writeProtocol();
        finish(progress);
        result.outcome = RunOutcome::FormatRefused;
        return result;
    }

    // Without a register table the records still get the register number, with an empty
    // counter-account.
    const ExportRegister registerData = reg.value_or(ExportRegister{request.nummer, {}, {}, {}});
    RecordOptions options;
    options.firmNr = firmNr();
    options.tesmo = m_session.tesmo;
    // Tax keys are passed on for the Tesmo edition or when the client option asks for it.
    options.passTaxKey = m_session.tesmo || m_session.options.passesTaxKey();
    if (options.passTaxKey) {
        // Our key numbers mean other taxes to DATEV: only its own keys go over.
        options.datevTaxKeys = datevTaxKeys(m_session.clientDir);
        // The DATEV key becomes mandatory only when readDatevFormat yields a value for this
        // format; otherwise a line without one is no generation error.
        options.requireDatevTaxKey = readDatevFormat(m_session.programDir, request.formatName).has_value();
    }

    std::optional<store::TableDef> templateDef;
    const QString templateName = m_session.tesmo ? tables::kFibuExportTesmoTemplate : tables::kFibuExportTemplate;
    const QString sourceDir = tables::sourceDir(m_session.programDir);
    // Without a template no records are made, but the processed lines are still collected, so the
    // run ends in the no-records branch and the lines are still flagged.
    if (store::tableExists(sourceDir, templateName))
        templateDef = store::readTableDef(sourceDir, templateName);

    GeneratedRecords records;
    const QString lineTable = tables::bookingTable(request.nummer);
    // Without a line table, records stays empty with count 0 and no keys, so setFlags then touches
    // only the register.
    if (store::tableExists(m_session.clientDir, lineTable)) {
        store::Table lines;
        openTable(lines, m_session.clientDir, lineTable);
        std::optional<store::Table> splits;
        const QString splitTable = tables::splitTable(request.nummer);
        if (store::tableExists(m_session.clientDir, splitTable)) {
            splits.emplace();
            openTable(*splits, m_session.clientDir, splitTable);
        }
        if (progress.lineRange)
            progress.lineRange(lines.recordCount() + 1);
        records =
            generateRecords(lines, splits ? &*splits : nullptr, templateDef, registerData, options, progress.lineStep);
    }
    // Error lines are protocolled before the error flag is tested, so the protocol names every
    // missing value.
    for (const QString &line : records.errorLines)
        SL1(line);
    if (progress.linesDone)
        progress.linesDone();

    if (records.error) {
        m_prompts.error(
            QStringLiteral("Beim Erstellen der Buchungen ist ein Fehler aufgetreten.\n\rBitte sehen Sie im "
                           "Protokoll nach, um den Fehler zu beheben. Die Buchungen wurden nicht erstellt!"));
        SL1(QStringLiteral("... Fehler: Fehler in der Kontierung!!! Erzeugung Übergabedatei nicht möglich!"));
        writeProtocol();
        finish(progress);
        result.outcome = RunOutcome::GenerationFailed;
        return result;
    }

    result.count = records.count();
    // Without records there is no export table and no generator, but the lines and the register
    // are still flagged as exported. The information message appears even when flagging failed.
    if (records.count() == 0) {
        if (!setFlags(registerData, records)) {
            result.outcome = RunOutcome::FlagsFailed;
        } else {
            SL1(QStringLiteral("... Kennzeichen gebucht im Kassenstamm eingetragen."));
            result.outcome = RunOutcome::NoRecords;
        }
        SL1(QString());
        SL1(QStringLiteral("... keine Buchungen vorhanden."));
        SL1(QStringLiteral("... fertig."));
        m_prompts.information(QStringLiteral("Es sind keine Buchungen für den angegebenen Zeitraum vorhanden."));
        finish(progress);
        return result;
    }

    SL1(QString());
    SL1(QStringLiteral("... %1 Buchungen generiert.").arg(records.count()));
    // One content object serves the temporary table and the kept copy, so both hold the same rows.
    const ExportTableContent content{records.fields, records.rows};
    // transfer sets the outcome itself on failure.
    if (!transfer(content, result)) {
        finish(progress);
        return result;
    }
    // When the generator fails, nothing is flagged and no copy is kept, so the register stays
    // eligible for a normal run.
    if (!runGenerator(request, *output, result, progress)) {
        SL1(QStringLiteral("... Die Kasse wurde nicht als exportiert gekennzeichnet."));
        SL1(QStringLiteral("... fertig."));
        result.outcome = RunOutcome::GeneratorFailed;
        finish(progress);
        return result;
    }
    // The copy is kept before flagging; a failure here is only protocolled and does not stop the
    // flags.
    keepCopy(request.nummer, content);
    // The flags come after the output file exists, so a flag failure leaves a file whose register
    // is not marked; the protocol line warns about that.
    if (!setFlags(registerData, records)) {
        SL1(QStringLiteral("Fehler: ... Die Datei wurde erstellt, die Kasse aber nicht als exportiert gekennzeichnet. "
                           "Bitte übergeben Sie die Datei nicht, bevor die Kasse erneut exportiert wurde."));
        result.outcome = RunOutcome::FlagsFailed;
    } else {
        SL1(QStringLiteral("... Kennzeichen gebucht im Kassenstamm eingetragen."));
        result.outcome = RunOutcome::Exported;
    }
    SL1(QStringLiteral("... fertig."));
    finish(progress);
    return result;
}

// A repeat generates nothing and sets no flags: it sends the kept copy of an earlier export table
// through transfer and the generator again. The outcome starts as CheckFailed, so the early
// returns report that.
RunResult ExportRun::repeat(const RunRequest &request, const RunProgress &progress)
{
    RunResult result;
    result.outcome = RunOutcome::CheckFailed;
    const std::optional<ExportRegister> reg = readRegister(request.nummer);
    beginProtocol(request, reg);
    SL1(QStringLiteral("... Export wiederholen: Kasse ") + request.nummer);
    // Checked against the same list the start checks use, so a register without a kept copy is
    // refused here too.
    if (!repeatableRegisters().contains(request.nummer)) {
        const QString text = QStringLiteral("Die Kasse %1 wurde noch nicht an die Finanzbuchhaltung übergeben, oder "
                                            "ihre Exporttabelle ist nicht mehr vorhanden. Export wiederholen nicht "
                                            "möglich.")
                                 .arg(request.nummer);
        SL1(QStringLiteral("Fehler: ") + text);
        SL1(QStringLiteral("... fertig."));
        m_protocolError = true;
        m_prompts.error(text);
        writeProtocol();
        finish(progress);
        return result;
    }
    const std::optional<Output> output = checkOutput(request);
    if (!output) {
        writeProtocol();
        finish(progress);
        return result;
    }
    ExportTableContent content;
    try {
        // readExportTable reports failure by throwing; the exception text goes into the protocol.
        content = readExportTable(exportCopyDir(m_session.clientDir), exportCopyName(request.nummer));
    } catch (const std::exception &e) {
        SL1(QStringLiteral("Fehler: ... Die Kopie der Exporttabelle kann nicht gelesen werden (") +
            QString::fromUtf8(e.what()) + QStringLiteral(")."));
        m_protocolError = true;
        result.outcome = RunOutcome::TransferFailed;
        finish(progress);
        return result;
    }
    result.count = content.rows.size();
    // transfer replaces the temporary table of an earlier run with the copy's rows.
    if (!transfer(content, result)) {
        finish(progress);
        return result;
    }
    result.outcome = runGenerator(request, *output, result, progress) ? RunOutcome::Exported
                                                                       : RunOutcome::GeneratorFailed;
    SL1(QStringLiteral("... fertig."));
    finish(progress);
    return result;
}

bool ExportRun::transfer(const ExportTableContent &content, RunResult &result)
{
    // The temporary table lies in a per-client folder below the private directory. Its path enters
    // the result only after the write succeeded; runGenerator later deletes the table through that
    // path.
    const QString dir = tables::fibuKasBuDir(m_session.privateDir, m_session.clientNr);
    try {
        // A failed mkpath is turned into an exception so it ends in the same protocol line and
        // outcome as a failed write.
        if (!QDir().mkpath(dir))
            throw std::runtime_error("no folder");
        writeExportTable(dir, tables::kFibuKasBu, content);
        result.exportTablePath = QDir(dir).filePath(tables::kFibuKasBu);
    } catch (const std::exception &) {
        SL1(QStringLiteral("Fehler: Übertragen der Buchungen in temporäre Datei fehlgeschlagen!"));
        m_protocolError = true;
        result.outcome = RunOutcome::TransferFailed;
        return false;
    }
    SL1(QStringLiteral("... %1 Buchungen in temporäre Datei übertragen.").arg(content.rows.size()));
    return true;
}

void ExportRun::keepCopy(const QString &nummer, const ExportTableContent &content)
{
    // The file is written: a missing copy must not keep the books from
    // showing that; it only makes a later repeat impossible.
    const QString dir = exportCopyDir(m_session.clientDir);
    try {
        if (!QDir().mkpath(dir))
            throw std::runtime_error(QFile::encodeName(dir).toStdString());
        writeExportTable(dir, exportCopyName(nummer), content);
    } catch (const std::exception &e) {
        SL1(QStringLiteral("Fehler: ... Die Kopie der Exporttabelle konnte nicht angelegt werden (") +
            QString::fromUtf8(e.what()) + QStringLiteral("). Export wiederholen ist für diese Kasse nicht möglich."));
        m_protocolError = true;
    }
}

// The register table is always opened; the line and split tables only when there are keys to flag,
// so a run without lines needs no line table. All opened tables share one transaction, and any
// exception before commit leaves commit uncalled and reports false.
bool ExportRun::setFlags(const ExportRegister &reg, const GeneratedRecords &records)
{
    try {
        store::Table registers(m_session.store.get());
        openTable(registers, m_session.clientDir, tables::registerTable(m_session.fiscalYear));
        QVector<store::Table *> all{&registers};
        store::Table lines(m_session.store.get());
        store::Table splits(m_session.store.get());
        if (!records.lineKeys.isEmpty()) {
            openTable(lines, m_session.clientDir, tables::bookingTable(reg.nummer));
            all << &lines;
        }
        if (!records.splitKeys.isEmpty()) {
            openTable(splits, m_session.clientDir, tables::splitTable(reg.nummer));
            all << &splits;
        }
        store::Transaction transaction(all);
        // A key that can no longer be found throws, so either all keys are flagged or the
        // transaction is not committed.
        auto flag = [](store::Table &t, qint64 key) {
            if (!t.locate(QStringLiteral("INTNR"), {key}))
                throw std::runtime_error("line gone");
            t.edit();
            t.fieldByName(QStringLiteral("FIBU")).setBoolean(true);
            t.post();
        };
        for (qint64 key : records.lineKeys)
            flag(lines, key);
        for (qint64 key : records.splitKeys)
            flag(splits, key);
        if (!registers.locate(QStringLiteral("Nummer"), {reg.nummer}))
            throw std::runtime_error("register gone");
        registers.edit();
        registers.fieldByName(QStringLiteral("ExportFibu")).setBoolean(true);
        // The export date comes from the writer's clock, the same source as the protocol time.
        registers.fieldByName(QStringLiteral("ExportFibuDat")).setDate(m_writer.now().date());
        registers.fieldByName(QStringLiteral("ExportFibuKuerzel")).setString(m_session.userKbz);
        registers.post();
        transaction.commit();
        // After commit, the protocol records the current journal anchor of the client directory.
        SL1(QStringLiteral("... ") + store::journal::anchorText(store::journal::current(m_session.clientDir)));
        return true;
    } catch (const std::exception &e) {
        SL1(QStringLiteral("Fehler: ... Kennzeichen konnten nicht eingetragen werden (") + QString::fromUtf8(e.what()) +
            QStringLiteral(")."));
        m_protocolError = true;
        return false;
    }
}

bool ExportRun::runGenerator(const RunRequest &request, const Output &output, RunResult &result,
                             const RunProgress &progress)
{
    // The pending lines are appended to the log before the generator starts, so the log already
    // holds them while it runs.
    SL1(QStringLiteral("... Aufruf Datenexport (ASCII) Generator:") + request.formatName);
    SL1(QString());
    writeProtocol();
    const QString firm = firmNr();
    // A mail file is only looked for with the maker's format and when the user asked for mail.
    if (request.mail && isMakerFormat(request.formatName))
        result.mailFile = joinOutputPath(output.format.outputDir, makerOutputName(firm));
    if (progress.generatorRunning)
        progress.generatorRunning();
    // The generator gets the program, its arguments, both directories, the register number, its
    // description and the user short sign.
    result.generator = m_starter.start({output.program,
                                        generatorArguments(request.formatName, m_session.clientNr, firm),
                                        m_session.programDir, m_session.privateDir, request.nummer,
                                        m_settings.beschreibung, m_session.userKbz});
    result.generatorStarted = result.generator.started;
    // Each non-empty line of the generator's notes becomes one trimmed protocol line.
    for (const QString &note : result.generator.notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        SL1(note.trimmed());
    if (result.generator.succeeded()) {
        if (!result.generator.output.isEmpty())
            SL1(QStringLiteral("... Datei ") + result.generator.output + QStringLiteral(" erstellt."));
        return true;
    }
    // Without a message from the starter, a generic message naming the program is used.
    QString message = result.generator.message;
    if (message.isEmpty())
        message = QStringLiteral("Der Generator %1 konnte nicht gestartet werden.").arg(output.program);
    const QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first message line becomes the reason; further lines follow indented.
    SL1(QStringLiteral("... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: ") + lines.value(0).trimmed());
    for (qsizetype i = 1; i < lines.size(); ++i)
        SL1(QStringLiteral("... ") + lines.at(i).trimmed());
    m_protocolError = true;
    // The accounting program must not get records the books do not show as
    // exported, nor may the voucher print show them.
    try {
        // A failed delete is ignored: the run has already failed and its error is protocolled.
        store::deleteTable(QFileInfo(result.exportTablePath).path(), tables::kFibuKasBu);
    } catch (const std::exception &) {
    }
    // Cleared so the caller looks for no mail file after a failure.
    result.mailFile.clear();
    m_prompts.error(QStringLiteral("Der Generator des Formats %1 hat keine Datei erstellt:\n\r").arg(request.formatName) +
                    message + QStringLiteral("\n\rDie Kasse wurde nicht als exportiert gekennzeichnet."));
    return false;
}

} // namespace quendo::fibu
