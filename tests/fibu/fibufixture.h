/*
 * Shared fixture for the export tests. SetUp builds a temporary installation with firm number 77,
 * a current fiscal year, one register marked for the export, the default format files and a fake
 * generator, and drops booking, split and export tables left by an earlier case. Tests add lines
 * with addLine and run with runExport, which builds an ExportRun with a fixed clock and writes its
 * protocol. They read results back through exportRows, fibuFlags, registerExported and logText.
 * SetUp may run again inside a test; it resets session, tables and starter calls but not prompts
 * or sysLog.
 */
#pragma once

#include "fibu/exportrun.h"
#include "fibu/formatfile.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace quendo::test {

// Records every generator call instead of starting a process.
class RecordingStarter : public fibu::GeneratorStarter
{
public:
    // Each call is recorded and reported as started without running anything, so the other result
    // fields keep their defaults.
    fibu::GeneratorResult start(const fibu::GeneratorCall &call) override
    {
        calls << call;
        fibu::GeneratorResult r;
        r.started = true;
        return r;
    }
    QVector<fibu::GeneratorCall> calls;
};

// Client 9996 (firm number 77 in the accounting program), fiscal year 2024,
// register 2403150001 "Hauptkasse" closed on 31.03.2024 with cash account
// 1000, marked for the export.
class FibuFixture : public ::testing::Test
{
protected:
    // Names the booking and split tables and locates the register row.
    static constexpr const char *kNummer = "2403150001";

    // The defaults describe a taxed income line: 119 gross = 100 net + 19 tax at 19%, key "5",
    // account 8400, tax account 1776, voucher 12. Tests change only the fields their case needs.
    struct Line
    {
        qint64 zeile = 1;
        QString belegnummer = QStringLiteral("12");
        QDate datum{2024, 3, 18};
        QString ea = QStringLiteral("E");
        double brutto = 119.0;
        double netto = 100.0;
        double mwst = 19.0;
        double satz = 19.0;
        QString schluessel = QStringLiteral("5");
        double satzA = 19.0;
        QString konto = QStringLiteral("8400");
        QString mwstKonto = QStringLiteral("1776");
        QString text = QStringLiteral("Verkauf Kuchen");
        QString kst;
        QString ktr;
        // A1 "JA" with a BelegNummer2 marks a split voucher's main line; its split lines share
        // that BelegNummer2.
        QString a1;
        QString belegnummer2;
    };

    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.fiscalYear = QStringLiteral("2024");
        // The store writes into these folders, so they must exist first.
        QDir().mkpath(session.clientDir);
        QDir().mkpath(session.eventLogDir);
        QDir().mkpath(session.privateDir);
        store::Table firms;
        open(firms, session.programDir, store::tables::kFStamm);
        // An ASSERT failure returns from SetUp only, and the rest of the setup is skipped.
        ASSERT_TRUE(firms.locate(QStringLiteral("ENR"), {session.clientNr}));
        firms.edit();
        // FIBUFIRMA 77 is the firm number that appears as E_NR and in the generator's arguments.
        firms.fieldByName(QStringLiteral("FIBUFIRMA")).setString(QStringLiteral("77"));
        firms.post();
        // SetUp runs again inside a test for a second case: start afresh.
        for (const QString &name :
             {store::tables::bookingTable(QLatin1String(kNummer)), store::tables::splitTable(QLatin1String(kNummer))}) {
            // Dropping the tables lets addLine recreate them empty for the next case.
            if (store::tableExists(session.clientDir, name))
                store::deleteTable(session.clientDir, name);
        }
        const QString exportDir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
        // Without this, exportRows after a failed run could return rows from an earlier case.
        if (store::tableExists(exportDir, store::tables::kFibuKasBu))
            store::deleteTable(exportDir, store::tables::kFibuKasBu);
        starter.calls.clear();
        store::createTable(session.clientDir, store::tables::registerTable(QStringLiteral("2024")),
                           store::tables::kassen());
        addRegister(QLatin1String(kNummer), QStringLiteral("1000"));
        store::createTable(session.clientDir, store::tables::kGesch, store::tables::gesch());
        store::Table gesch;
        open(gesch, session.clientDir, store::tables::kGesch);
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(QStringLiteral("2024"));
        gesch.fieldByName(QStringLiteral("Aktuell")).setBoolean(true);
        gesch.post();
        // A run checks its format file, generator and output folder first.
        fibu::writeDefaultFormatFiles(session.programDir);
        installFakeGenerator();
    }

    // An executable where the format files name their generator.
    void installFakeGenerator(const QByteArray &script = "#!/bin/sh\n")
    {
        QFile file(QDir(session.programDir).filePath(QStringLiteral("quendo-fibu")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // The executable bit lets the generator named in the format files be found and run. The
        // default script does nothing and succeeds.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // The real generator instead: the run finds it beside the program.
    QString useRealGenerator()
    {
        QFile::remove(QDir(session.programDir).filePath(QStringLiteral("quendo-fibu")));
        // QUENDO_FIBU_EXECUTABLE is the built generator's path; only its folder is returned.
        return QFileInfo(QStringLiteral(QUENDO_FIBU_EXECUTABLE)).absolutePath();
    }

    // Points OutputDir of a format file elsewhere.
    void setOutputDir(const QString &formatName, const QString &dir)
    {
        const QString path = QDir(session.programDir).filePath(formatName + QStringLiteral(".FBX"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Only the OutputDir line is replaced, and joining with "\n" writes every other line back
        // as it was.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        for (QString &line : lines)
            if (line.startsWith(QLatin1String("OutputDir=")))
                line = QStringLiteral("OutputDir=") + dir;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }

    static void open(store::Table &t, const QString &dir, const QString &name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    // Sets cash account, end of month, FIBU mark, Abschluss (eligibility) and Bebucht for one
    // register.
    void addRegister(const QString &nummer, const QString &kasKto, bool eligible = true)
    {
        store::Table t;
        open(t, session.clientDir, store::tables::registerTable(QStringLiteral("2024")));
        t.append();
        t.fieldByName(QStringLiteral("Nummer")).setString(nummer);
        t.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Hauptkasse"));
        t.fieldByName(QStringLiteral("KASKTONR")).setString(kasKto);
        t.fieldByName(QStringLiteral("Ende")).setDate(QDate(2024, 3, 31));
        t.fieldByName(QStringLiteral("FIBU")).setBoolean(true);
        t.fieldByName(QStringLiteral("Abschluss")).setBoolean(eligible);
        t.fieldByName(QStringLiteral("Bebucht")).setInteger(2024);
        t.post();
    }

    void addLine(const Line &l, bool split = false)
    {
        // Split lines go to the split table, others to the booking table; both use the buchungen
        // layout.
        const QString name = split ? store::tables::splitTable(QLatin1String(kNummer))
                                   : store::tables::bookingTable(QLatin1String(kNummer));
        if (!store::tableExists(session.clientDir, name))
            store::createTable(session.clientDir, name, store::tables::buchungen());
        store::Table t;
        open(t, session.clientDir, name);
        t.append();
        t.fieldByName(QStringLiteral("Zeile")).setInteger(l.zeile);
        // Split lines get no voucher number, date or EA; their records take these from the main
        // line.
        if (!split) {
            t.fieldByName(QStringLiteral("BelegNummer")).setString(l.belegnummer);
            t.fieldByName(QStringLiteral("Belegdatum")).setDate(l.datum);
            t.fieldByName(QStringLiteral("EA")).setString(l.ea);
        }
        t.fieldByName(QStringLiteral("Brutto")).setFloat(l.brutto);
        t.fieldByName(QStringLiteral("Netto")).setFloat(l.netto);
        t.fieldByName(QStringLiteral("MwStBetrag")).setFloat(l.mwst);
        t.fieldByName(QStringLiteral("MwstSatz")).setFloat(l.satz);
        t.fieldByName(QStringLiteral("MwStSatzA")).setFloat(l.satzA);
        t.fieldByName(QStringLiteral("MwStSchl")).setString(l.schluessel);
        t.fieldByName(QStringLiteral("KTONR")).setString(l.konto);
        t.fieldByName(QStringLiteral("MwStKTO")).setString(l.mwstKonto);
        t.fieldByName(QStringLiteral("BuchungsText")).setString(l.text);
        t.fieldByName(QStringLiteral("KstNr")).setString(l.kst);
        t.fieldByName(QStringLiteral("I2")).setString(l.ktr);
        t.fieldByName(QStringLiteral("A1")).setString(l.a1);
        t.fieldByName(QStringLiteral("BelegNummer2")).setString(l.belegnummer2);
        t.post();
    }

    fibu::RunResult runExport(const QString &format = QStringLiteral("Vornal_Finanzbuchhaltung"),
                              fibu::GeneratorStarter *with = nullptr, const QString &executableDir = {},
                              bool repeat = false)
    {
        // Without a starter argument the recording starter is used. The clock is fixed so the
        // protocol's start time is known.
        fibu::ExportRun run(session, prompts, sysLog, with ? *with : starter, executableDir,
                            [] { return QDateTime(QDate(2024, 4, 2), QTime(14, 5, 9)); });
        const fibu::RunRequest request{QLatin1String(kNummer), format, false};
        const fibu::RunResult result = repeat ? run.repeat(request) : run.run(request);
        // The protocol is written only here, after run or repeat, so logText sees this run's
        // lines.
        run.writeProtocol();
        return result;
    }

    // Rows of the export table as field name -> text.
    QVector<QHash<QString, QString>> exportRows()
    {
        QVector<QHash<QString, QString>> rows;
        const QString dir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
        if (!store::tableExists(dir, store::tables::kFibuKasBu))
            return rows;
        store::Table t;
        open(t, dir, store::tables::kFibuKasBu);
        // Index "I" fixes the row order that tests compare by position. Field names are uppercased
        // so tests can look up KTONR, BETRAG and so on.
        t.setIndexName(QStringLiteral("I"));
        for (t.first(); !t.eof(); t.next()) {
            QHash<QString, QString> row;
            for (int i = 0; i < t.fieldCount(); ++i)
                row.insert(t.fieldDefs().at(i).name.toUpper(), t.field(i).asString());
            rows << row;
        }
        return rows;
    }

    QVector<bool> fibuFlags(bool split = false)
    {
        QVector<bool> flags;
        store::Table t;
        open(t, session.clientDir,
             split ? store::tables::splitTable(QLatin1String(kNummer))
                   : store::tables::bookingTable(QLatin1String(kNummer)));
        // One flag per line, in table order.
        for (t.first(); !t.eof(); t.next())
            flags << t.fieldByName(QStringLiteral("FIBU")).asBoolean();
        return flags;
    }

    bool registerExported()
    {
        store::Table t;
        open(t, session.clientDir, store::tables::registerTable(QStringLiteral("2024")));
        // EXPECT rather than ASSERT because the function returns a value; a missing register is
        // still reported.
        EXPECT_TRUE(t.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
        return t.fieldByName(QStringLiteral("ExportFibu")).asBoolean();
    }

    QString logText()
    {
        QFile file(QDir(session.eventLogDir).filePath(QStringLiteral("Kasse_FIBUExport.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Latin-1 matches the protocol's single-byte text.
        return QString::fromLatin1(file.readAll());
    }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    RecordingStarter starter;
};

} // namespace quendo::test
