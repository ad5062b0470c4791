#include "exportrun.h"

#include "formatfile.h"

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

constexpr int kPassTaxKeyOption = 6;

void openTable(store::Table &t, const QString &dir, const QString &name)
{
    t.setDirectory(dir);
    t.setTableName(name);
    t.open();
}

} // namespace

ExportRun::ExportRun(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                     GeneratorStarter &starter, QString executableDir, app::Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_starter(starter),
      m_executableDir(std::move(executableDir)), m_writer(session, prompts, std::move(clock)),
      m_protocol([this] { return exportProtocolHeader(m_settings); })
{
}

QString ExportRun::eligibleFilter()
{
    return masterdata::RegisterChoice::filterFor(QStringLiteral("FEXP"), {});
}

QStringList ExportRun::eligibleRegisters()
{
    QStringList numbers;
    const QString name = tables::registerTable(m_session.fiscalYear);
    if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, name))
        return numbers;
    store::Table registers;
    openTable(registers, m_session.clientDir, name);
    registers.setFilter(eligibleFilter());
    registers.setFiltered(true);
    for (registers.first(); !registers.eof(); registers.next())
        numbers << registers.fieldByName(QStringLiteral("Nummer")).asString();
    numbers.sort();
    return numbers;
}

bool ExportRun::startChecks()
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
    app::AktuellesGSholen(m_session, m_prompts, m_writer.now().date());
    if (!m_session.hasFiscalYear()) {
        m_prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        m_sysLog.WriteSysLogFile(QStringLiteral("FiBu-Export abgebrochen -> kein Geschäftsjahr vorhanden!"));
        return false;
    }
    if (eligibleRegisters().isEmpty()) {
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

bool ExportRun::writeProtocol()
{
    if (m_protocol.isEmpty())
        return false;
    const bool written = m_writer.writeCollected(m_protocol, app::kFibuExportLogFileName);
    if (m_protocolError)
        m_prompts.warning(QStringLiteral("Das Fehlerprotokoll enthält Meldungen."));
    return written;
}

RunResult ExportRun::run(const RunRequest &request, const RunProgress &progress)
{
    RunResult result;
    const std::optional<ExportRegister> reg = readRegister(request.nummer);
    m_settings = {m_session.userKbz,    m_writer.now(),    request.nummer, reg ? reg->beschreibung : QString(),
                  m_session.fiscalYear, request.formatName};
    m_protocol.clear();
    SL1(QString());

    const ExportRegister registerData = reg.value_or(ExportRegister{request.nummer, {}, {}, {}});
    RecordOptions options;
    options.firmNr = firmNr();
    options.tesmo = m_session.tesmo;
    options.passTaxKey = m_session.tesmo || m_session.options[kPassTaxKeyOption];

    std::optional<store::TableDef> templateDef;
    const QString templateName = m_session.tesmo ? tables::kFibuExportTesmoTemplate : tables::kFibuExportTemplate;
    const QString sourceDir = tables::sourceDir(m_session.programDir);
    if (store::tableExists(sourceDir, templateName))
        templateDef = store::readTableDef(sourceDir, templateName);

    GeneratedRecords records;
    const QString lineTable = tables::bookingTable(request.nummer);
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
        if (progress.runDone)
            progress.runDone();
        result.outcome = RunOutcome::GenerationFailed;
        return result;
    }

    result.count = records.count();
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
        if (progress.runDone)
            progress.runDone();
        return result;
    }

    SL1(QString());
    SL1(QStringLiteral("... %1 Buchungen generiert.").arg(records.count()));
    if (!writeExportTable(records, result.exportTablePath)) {
        SL1(QStringLiteral("Fehler: Übertragen der Buchungen in temporäre Datei fehlgeschlagen!"));
        m_protocolError = true;
        result.outcome = RunOutcome::TransferFailed;
    } else {
        SL1(QStringLiteral("... %1 Buchungen in temporäre Datei übertragen.").arg(records.count()));
        if (!setFlags(registerData, records)) {
            // The accounting program must not get records the books do not
            // show as exported.
            try {
                store::deleteTable(QFileInfo(result.exportTablePath).path(), tables::kFibuKasBu);
            } catch (const std::exception &) {
            }
            result.outcome = RunOutcome::FlagsFailed;
        } else {
            SL1(QStringLiteral("... Kennzeichen gebucht im Kassenstamm eingetragen."));
            result.outcome = RunOutcome::Exported;
            startGenerator(request, result);
        }
    }
    if (progress.runDone)
        progress.runDone();
    return result;
}

bool ExportRun::writeExportTable(const GeneratedRecords &records, QString &path)
{
    const QString dir = tables::fibuKasBuDir(m_session.privateDir, m_session.clientNr);
    try {
        if (!QDir().mkpath(dir))
            return false;
        store::TableDef def;
        def.fields = records.fields;
        // createTable replaces the previous run's table in one step.
        store::createTable(dir, tables::kFibuKasBu, tables::fibuKasBu(def));
        store::Table table;
        table.setWriteOnly(true);
        openTable(table, dir, tables::kFibuKasBu);
        store::Transaction transaction({&table});
        store::BulkWrite bulk(table, QStringLiteral("Die Exporttabelle ist in Bearbeitung."));
        for (const QVector<store::Value> &row : records.rows)
            bulk.write(row);
        transaction.commit();
        path = table.path();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool ExportRun::setFlags(const ExportRegister &reg, const GeneratedRecords &records)
{
    try {
        store::Table registers;
        openTable(registers, m_session.clientDir, tables::registerTable(m_session.fiscalYear));
        QVector<store::Table *> all{&registers};
        store::Table lines;
        store::Table splits;
        if (!records.lineKeys.isEmpty()) {
            openTable(lines, m_session.clientDir, tables::bookingTable(reg.nummer));
            all << &lines;
        }
        if (!records.splitKeys.isEmpty()) {
            openTable(splits, m_session.clientDir, tables::splitTable(reg.nummer));
            all << &splits;
        }
        store::Transaction transaction(all);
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
        registers.fieldByName(QStringLiteral("ExportFibuDat")).setDate(m_writer.now().date());
        registers.fieldByName(QStringLiteral("ExportFibuKuerzel")).setString(m_session.userKbz);
        registers.post();
        transaction.commit();
        SL1(QStringLiteral("... ") + store::journal::anchorText(store::journal::current(m_session.clientDir)));
        return true;
    } catch (const std::exception &e) {
        SL1(QStringLiteral("Fehler: ... Kennzeichen konnten nicht eingetragen werden (") + QString::fromUtf8(e.what()) +
            QStringLiteral("). Die Buchungen wurden nicht übergeben!"));
        m_protocolError = true;
        return false;
    }
}

void ExportRun::startGenerator(const RunRequest &request, RunResult &result)
{
    const QString fbx = request.formatName + kFormatExtension;
    const std::optional<FormatFile> format = readFormatFile(m_session.programDir, request.formatName);
    if (!format) {
        SL1(QStringLiteral("... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: Dateilesefehler (") + fbx +
            QStringLiteral(")."));
        SL1(QStringLiteral("... fertig."));
        return;
    }
    const QString program = generatorPath(m_session.programDir, format->generator, m_executableDir);
    if (program.isEmpty()) {
        SL1(QStringLiteral("... Fehler: Datenexport (ASCII) fehlgeschlagen Grund: Generator fehlt!"));
        SL1(QStringLiteral("... fertig."));
        m_protocolError = true;
        return;
    }
    SL1(QStringLiteral("... Aufruf Datenexport (ASCII) Generator:") + request.formatName);
    SL1(QString());
    writeProtocol();
    const QString firm = firmNr();
    if (request.mail && isMakerFormat(request.formatName)) {
        result.mailFile = joinOutputPath(format->outputDir, makerOutputName(firm));
        // Only a file the generator writes now may be offered for mailing.
        QFile::remove(result.mailFile);
    }
    result.generator = m_starter.start({program, generatorArguments(request.formatName, m_session.clientNr, firm),
                                        m_session.programDir, m_session.privateDir, request.nummer,
                                        m_settings.beschreibung, m_session.userKbz});
    result.generatorStarted = result.generator.started;
}

} // namespace quendo::fibu
