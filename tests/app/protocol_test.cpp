/*
 * Tests ProtocolWriter, which appends timestamped lines to monthly system and backup log files in
 * the session's event log directory, and collected runs to a single FIBU export file. The clock is
 * passed in as a function, which fixes both file names and timestamps. RecordingPrompts captures
 * the error boxes shown when a file cannot be created or written. CollectedProtocol gathers lines
 * in memory behind a header block built by its own function. WriteLogFile and writeCollected write
 * it out and empty it, whether the write succeeds or fails.
 */
#include "app/collectedprotocol.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"

#include "support/filecontents.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::app {
namespace {

// Records the texts of the boxes shown.
class RecordingPrompts : public Prompts
{
public:
    // Every box appends its text to shown; only error boxes also go to errors, so the tests can
    // check failures alone.
    void information(const QString &text, const QString &) override { shown << text; }
    void warning(const QString &text, const QString &) override { shown << text; }
    void error(const QString &text, const QString &) override
    {
        shown << text;
        errors << text;
    }
    bool question(const QString &text, const QString &, bool) override
    {
        shown << text;
        // Every question is answered no.
        return false;
    }

    QStringList shown;
    QStringList errors;
};

using quendo::test::contentsOf;

class ProtocolTest : public ::testing::Test
{
protected:
    ProtocolTest()
    {
        // Client and user are set so written lines carry them between the separators.
        session.eventLogDir = dir.path();
        session.clientNr = QStringLiteral("001");
        session.clientKbz = QStringLiteral("Musterfirma");
        session.userKbz = QStringLiteral("ADM");
    }

    QString logPath(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    SessionContext session;
    RecordingPrompts prompts;
    // The writer's clock reads this member through this, so a test moves time by assigning to now.
    QDateTime now{QDate(2024, 3, 15), QTime(10, 20, 30)};
    // Declared after session, prompts and now, so all three exist when the writer takes them.
    ProtocolWriter writer{session, prompts, [this] { return now; }};
};

TEST_F(ProtocolTest, SystemLineCarriesTimestampClientAndUser)
{
    // A session from before the login has no client or user, which leaves both fields between the
    // bars empty.
    SessionContext early;
    early.eventLogDir = dir.path();
    ProtocolWriter beforeLogin(early, prompts, [this] { return now; });
    EXPECT_TRUE(beforeLogin.WriteSysLogFile(QStringLiteral("Fataler Fehler! HauptPGM - Beim Initialisieren der Datenbank")));
    now = now.addSecs(5);
    EXPECT_TRUE(writer.WriteSysLogFile(QStringLiteral("Programmstart : Buchen")));

    // Both lines share one file because both writes fall in the same month; each line is
    // "dd.MM.yyyy hh:mm:ss|client|user -> text".
    EXPECT_EQ(contentsOf(logPath(QStringLiteral("Kasse_Sys202403.log"))),
              QByteArray("15.03.2024 10:20:30|| -> Fataler Fehler! HauptPGM - Beim Initialisieren der Datenbank\n"
                         "15.03.2024 10:20:35|001|ADM -> Programmstart : Buchen\n"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(ProtocolTest, CharactersAreStoredAsTheirLowByte)
{
    ASSERT_TRUE(writer.WriteSysLogFile(QStringLiteral("Kasse geändert: 5 €")));
    // Each character is written as the low byte of its code: ä stays 0xE4, while the euro sign,
    // U+20AC, becomes 0xAC.
    EXPECT_EQ(contentsOf(writer.sysLogFilePath()), QByteArray("15.03.2024 10:20:30|001|ADM -> Kasse ge\xE4ndert: 5 \xAC\n"));
}

TEST_F(ProtocolTest, EmptyMessageLeavesTheFileUntouched)
{
    // An empty message returns false and does not even create the file.
    EXPECT_FALSE(writer.WriteSysLogFile(QString()));
    EXPECT_FALSE(QFile::exists(writer.sysLogFilePath()));

    ASSERT_TRUE(writer.WriteSysLogFile(QStringLiteral("erste Zeile")));
    const QByteArray before = contentsOf(writer.sysLogFilePath());
    EXPECT_FALSE(writer.WriteSysLogFile(QString()));
    EXPECT_EQ(contentsOf(writer.sysLogFilePath()), before);
}

TEST_F(ProtocolTest, FirstLineOfAMonthStartsANewFile)
{
    now = QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59));
    // The file is chosen from the clock's month at each write, so the last second of one month and
    // the first of the next land in different files.
    ASSERT_TRUE(writer.WriteSysLogFile(QStringLiteral("letzte Zeile im März")));
    const QByteArray march = contentsOf(logPath(QStringLiteral("Kasse_Sys202403.log")));

    now = QDateTime(QDate(2024, 4, 1), QTime(0, 0, 0));
    ASSERT_TRUE(writer.WriteSysLogFile(QStringLiteral("erste Zeile im April")));

    // The new month's line leaves the older file exactly as it was.
    EXPECT_EQ(contentsOf(logPath(QStringLiteral("Kasse_Sys202403.log"))), march);
    EXPECT_EQ(contentsOf(logPath(QStringLiteral("Kasse_Sys202404.log"))),
              QByteArray("01.04.2024 00:00:00|001|ADM -> erste Zeile im April\n"));
}

TEST_F(ProtocolTest, UnwritableProtocolShowsTheBoxAndReturnsFalse)
{
    // The event-log directory is a file: the protocol file cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file given as directory makes creating the log file fail, with the "Anlegen" box.
    session.eventLogDir = blocker.fileName();
    EXPECT_FALSE(writer.WriteSysLogFile(QStringLiteral("Zeile")));
    EXPECT_EQ(prompts.errors,
              QStringList{QStringLiteral("Fehler beim Anlegen der Log-Datei! Protokollführung nicht möglich!")});

    // The protocol file exists but cannot be opened for writing.
    session.eventLogDir = dir.path();
    // A directory with the log file's name exists but cannot be opened for writing, which gives
    // the separate "Schreiben" box.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kasse_Sys202403.log")));
    prompts.errors.clear();
    EXPECT_FALSE(writer.WriteSysLogFile(QStringLiteral("Zeile")));
    EXPECT_EQ(prompts.errors,
              QStringList{QStringLiteral("Fehler beim Schreiben der Log-Datei! Protokollführung nicht möglich!")});
}

TEST_F(ProtocolTest, BackupProtocolStartsWithItsHeaderBlock)
{
    // The header records the clock before the 60 second advance below, not the time of the write.
    CollectedProtocol dasi([this] { return backupProtocolHeader(session, now, DasiAktion::Sichern); });
    dasi.add(QStringLiteral("Sicherung gestartet"));
    now = now.addSecs(60);
    dasi.add(QStringLiteral("Sicherung beendet"));
    ASSERT_TRUE(writer.WriteLogFile(dasi));
    // Writing empties the collected lines.
    EXPECT_TRUE(dasi.isEmpty());

    // The header block is framed by two lines of 80 stars.
    const QString stars(80, QLatin1Char('*'));
    const QStringList expected = {
        stars,
        QStringLiteral("            DATENSICHERUNG Vornal QUENDO' - Version 1.0"),
        QString(),
        QStringLiteral("Einstellungen:"),
        QStringLiteral("Benutzer                          : ADM"),
        QStringLiteral("Startdatum/-zeit                  : 15.03.2024 10:20:30"),
        QStringLiteral("Mandant                           : 001 Musterfirma"),
        QStringLiteral("Aktion                            : Daten sichern"),
        stars,
        QStringLiteral("Sicherung gestartet"),
        QStringLiteral("Sicherung beendet"),
    };
    EXPECT_EQ(QString::fromLatin1(contentsOf(logPath(QStringLiteral("Kasse_Dasi202403.log")))),
              expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Labels are padded so the colon of every settings line sits at index 34.
    for (qsizetype i = 4; i <= 7; ++i)
        EXPECT_EQ(expected.at(i).indexOf(QLatin1Char(':')), 34) << i; // column 35

    // Later lines of the same run come without a second header.
    dasi.add(QStringLiteral("Rücksicherung"));
    // Lines collected after a write start without a header of their own.
    EXPECT_EQ(dasi.lines(), QStringList{QStringLiteral("Rücksicherung")});
}

TEST_F(ProtocolTest, RestoreHeaderNamesItsAction)
{
    // headerBlock renders a header as its lines; index 7 is the action line.
    const QStringList block = headerBlock(backupProtocolHeader(session, now, DasiAktion::Zuruecklesen));
    EXPECT_EQ(block.at(7), QStringLiteral("Aktion                            : Daten zurücklesen"));
}

TEST_F(ProtocolTest, FlushWithNothingCollectedWritesNothing)
{
    CollectedProtocol dasi([this] { return backupProtocolHeader(session, now, DasiAktion::Sichern); });
    // With nothing collected there is nothing to write: false, no file, no box.
    EXPECT_FALSE(writer.WriteLogFile(dasi));
    EXPECT_FALSE(QFile::exists(writer.dasiLogFilePath()));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(ProtocolTest, FailedFlushShowsItsBoxAndEmptiesTheList)
{
    // A directory that does not exist means the file cannot be created.
    session.eventLogDir = dir.filePath(QStringLiteral("fehlt"));
    CollectedProtocol dasi([this] { return backupProtocolHeader(session, now, DasiAktion::Sichern); });
    dasi.add(QStringLiteral("Zeile"));
    EXPECT_FALSE(writer.WriteLogFile(dasi));
    // The collected lines are dropped even though the write failed.
    EXPECT_TRUE(dasi.isEmpty());
    EXPECT_EQ(prompts.errors,
              QStringList{QStringLiteral("Fehler beim Anlegen der Log-Datei. Protokollführung nicht möglich!")});

    session.eventLogDir = dir.path();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kasse_Dasi202403.log")));
    prompts.errors.clear();
    dasi.add(QStringLiteral("Zeile"));
    EXPECT_FALSE(writer.WriteLogFile(dasi));
    EXPECT_EQ(prompts.errors,
              QStringList{QStringLiteral("Fehler beim Schreiben der Log-Datei. Protokollführung nicht möglich!")});
}

TEST_F(ProtocolTest, OtherCollectedProtocolsGrowOneFile)
{
    // Unlike the backup header, this one starts with an empty line and holds a single setting.
    const auto fibuHeader = [] {
        ProtocolHeader header;
        header.leadingEmptyLine = true;
        header.title = QStringLiteral("              DATENEXPORT Quendo -> FIBU  - Version 1.1");
        header.settings << QStringLiteral("Benutzer                         : ADM");
        return header;
    };
    // Each run is its own CollectedProtocol, so each writes its full header block again.
    for (int run = 0; run < 2; ++run) {
        CollectedProtocol fibu(fibuHeader);
        fibu.add(QStringLiteral("Lauf %1").arg(run));
        ASSERT_TRUE(writer.writeCollected(fibu, kFibuExportLogFileName));
    }
    // The file name holds no month, so a run a month later still appends to the same file.
    now = now.addMonths(1);
    CollectedProtocol fibu(fibuHeader);
    fibu.add(QStringLiteral("Lauf 2"));
    ASSERT_TRUE(writer.writeCollected(fibu, kFibuExportLogFileName));

    const QString stars(80, QLatin1Char('*'));
    // One header block as it appears in the file, starting with the empty line leadingEmptyLine
    // asks for.
    const QStringList block = {QString(),
                               stars,
                               QStringLiteral("              DATENEXPORT Quendo -> FIBU  - Version 1.1"),
                               QString(),
                               QStringLiteral("Einstellungen:"),
                               QStringLiteral("Benutzer                         : ADM"),
                               stars};
    QStringList expected;
    for (int run = 0; run < 3; ++run)
        expected << block << QStringLiteral("Lauf %1").arg(run);
    EXPECT_EQ(QString::fromLatin1(contentsOf(logPath(QStringLiteral("Kasse_FIBUExport.log")))),
              expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace
} // namespace quendo::app
