/*
 * Tests importLines, which reads a header line and semicolon-separated rows into an open
 * CashEntry, checks each row by the rules used for typed lines, and reports the first refusal as a
 * line number and message in ImportResult. The fixture's import helper opens register kNummer,
 * puts kImportHeader in front of the rows and calls ok() only after a successful import, so
 * list(), which reads the stored lines back, shows either every row or none. Rows with an empty
 * kind become split rows of the line above and are stored in the split table under that line's
 * key.
 */
#include "entryfixture.h"

#include "entry/linesscript.h"

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

// Client 9996 books with tax keys and accounts (SKR03 defaults: 4910 Porto,
// 8400 revenue; key 3 input tax 19 %, key 1 output tax 19 %).
class LinesScriptTest : public test::EntryFixture
{
protected:
    // Tax keys are switched on before the register is put, so the tax-key column is checked and
    // splits gross into net and tax; every refused import below leaves the register at its opening
    // Saldo of 100,00.
    void SetUp() override
    {
        EntryFixture::SetUp();
        session.options.setTaxKeys(true);
        putRegister({100.0, 0, true});
    }

    ImportResult import(const QByteArray &rows)
    {
        // The entry asks its per-row questions through rowPrompts and reads the clock from the
        // fixture's now.
        CashEntry e(session, rowPrompts, dialogs, sysLog, [this] { return now; });
        EXPECT_TRUE(e.open(QLatin1String(kNummer)));
        const ImportResult r = importLines(e, rowPrompts, kImportHeader.toUtf8() + "\r\n" + rows);
        // A refused import is never saved here, which is why the refusal tests can expect the
        // register to show nothing but its opening balance.
        if (r.ok) {
            EXPECT_TRUE(e.ok());
        }
        return r;
    }

    QStringList list()
    {
        QStringList lines;
        // listLines reads what is stored for the register, not the entry in memory, so only rows
        // written by ok() appear; the last listed line is the balance.
        EXPECT_TRUE(listLines(session, QLatin1String(kNummer), prompts, [&](const QString &l) { lines << l; }));
        return lines;
    }

    RowPrompts rowPrompts{prompts};
};

TEST_F(LinesScriptTest, RowsGoThroughTheRulesAndAreSavedTogether)
{
    // Worked through: 119,00 with input tax key 3 gives 100,00 net and 19,00 tax; the blank row is
    // skipped, so imported is 2; "e" becomes "E", "1,005" is stored as 1,00 (0,84 net, 0,16 tax
    // under key 1), and the text keeps its semicolon because it is the last column. Balance: 100 -
    // 119 + 1 = -18.
    const ImportResult r = import("20.03.2024;5;A;119,00;3;4910;0;0;Porto\r\n"
                                  "\r\n"
                                  "21.03.2024;6;e;1,005;1;8400;;;Verkauf; bar\r\n");
    ASSERT_TRUE(r.ok) << r.line << " " << r.message.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(list().join('\n').toStdString(), "1;20.03.2024;5;A;119,00;3;100,00;19,00;4910;0;Porto\n"
                                               "2;21.03.2024;6;E;1,00;1;0,84;0,16;8400;0;Verkauf; bar\n"
                                               "Saldo;-18,00");
    // Nobody was asked about the negative balance; it is said all the same.
    const QString negative = QStringLiteral("Der Kassenbestand wird am 20.03.2024 negativ (-19,00).");
    // The only box shown is this warning, for 100 - 119 = -19 on 20.03.
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning), QStringList{negative});
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(sysLog.lines().contains(negative));
}

// A file takes the dates the screen takes: without dots and with a two-digit year.
TEST_F(LinesScriptTest, DatesAreReadAsTheScreenReadsThem)
{
    // 20032024 is read as 20.03.2024 and 21.03.24 as 21.03.2024; with tax key 0 the gross is the
    // net, and the balance is 100 - 10 - 5 = 85.
    const ImportResult r = import("20032024;5;A;10,00;0;4910;0;0;Porto\r\n"
                                  "21.03.24;6;A;5,00;0;4910;0;0;Papier\r\n");
    ASSERT_TRUE(r.ok) << r.line << " " << r.message.toStdString();
    EXPECT_EQ(list().join('\n').toStdString(), "1;20.03.2024;5;A;10,00;0;10,00;0,00;4910;0;Porto\n"
                                               "2;21.03.2024;6;A;5,00;0;5,00;0,00;4910;0;Papier\n"
                                               "Saldo;85,00");
}

TEST_F(LinesScriptTest, TheFirstRefusedRowStopsEverything)
{
    struct Case
    {
        const char *rows;
        int line;
        const char *message;
    } cases[] = {
        {"20.03.2024;5;A;5,00;0;4910;0;0;gut\n20.03.2024;0;A;5,00;0;4910;0;0;schlecht\n", 3,
         "Die Belegnummer ist unzulässig ..."},
        {"20.03.2024;5;E;5,00;3;8400;0;0;Vorsteuer auf Einnahme\n", 2,
         "Der eingegebene Steuerschlüssel ist ungültig ..."},
        {"20.03.2024;5;A;5,00;0;4711;0;0;unbekannt\n", 2, "Das eingegebene Konto ist ungültig."},
        {"20.03.2024;5;A;0;0;4910;0;0;null\n", 2, "Der Betrag NULL ist unzulässig ..."},
        {"20.03.2024;5;A;5,00;0;4910;0;0;\n", 2, "Sie haben noch keinen Belegtext erfasst ..."},
        {"20.03.2024;5;X;5,00;0;4910;0;0;Art\n", 2, "Die Erfassungsart ist undefiniert ..."},
        {"32.03.2024;5;A;5,00;0;4910;0;0;Datum\n", 2, "Ungültiges Belegdatum: 32.03.2024"},
        {"20.03.2024;5;A;5.0.0;0;4910;0;0;Betrag\n", 2, "Ungültiger Betrag: 5.0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        const ImportResult r = import(QByteArray(c.rows));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // Only the balance is listed: rows checked before the refusal were not stored.
        EXPECT_EQ(list(), QStringList{"Saldo;100,00"});
    }
    // Refusals come back in the result only; none of them shows a box.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(LinesScriptTest, AWrongHeaderIsRefusedAtLineOne)
{
    CashEntry e(session, rowPrompts, dialogs, sysLog);
    ASSERT_TRUE(e.open(QLatin1String(kNummer)));
    const ImportResult r = importLines(e, rowPrompts, "Datum;Betrag\n1.1.2024;5\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 1);
}

} // namespace

namespace {

// Rows with an empty kind under a line are its split; they are written with
// the line, and a split that does not add up stops the import.
TEST_F(LinesScriptTest, RowsWithoutKindSplitTheLineAbove)
{
    // Rows 2 and 3 have no date, number or kind, so they split the 119,00 line: 100,00 under key 3
    // plus 19,00 under key 0 add up to 119,00. imported counts only the two register lines. The
    // split line is listed with key 0, account 0 and net equal to gross; balance 100 - 119 + 10 =
    // -9.
    const ImportResult r = import("20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\r\n"
                                  ";;;100,00;3;4910;;;Ware\r\n"
                                  ";;;19,00;0;4910;;;\r\n"
                                  "21.03.2024;6;E;10,00;1;8400;;;Verkauf\r\n");
    ASSERT_TRUE(r.ok) << r.line << " " << r.message.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(list().join('\n').toStdString(), "1;20.03.2024;5;A;119,00;0;119,00;0,00;0;0;Einkauf\n"
                                               "2;21.03.2024;6;E;10,00;1;8,40;1,60;8400;0;Verkauf\n"
                                               "Saldo;-9,00");
    store::Table booking;
    booking.setDirectory(session.clientDir);
    booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
    booking.setIndexName(QStringLiteral("Zeile"));
    booking.open();
    const QString key = booking.fieldByName(QStringLiteral("BelegNummer2")).asString();
    EXPECT_EQ(booking.fieldByName(QStringLiteral("A1")).asString(), "JA");
    store::Table splits;
    splits.setDirectory(session.clientDir);
    splits.setTableName(store::tables::splitTable(QLatin1String(kNummer)));
    splits.open();
    QStringList stored;
    for (splits.first(); !splits.eof(); splits.next())
        stored << splits.fieldByName(QStringLiteral("BelegNummer2")).asString() + "|" +
                      splits.fieldByName(QStringLiteral("Brutto")).asString() + "|" +
                      splits.fieldByName(QStringLiteral("MwStSchl")).asString() + "|" +
                      splits.fieldByName(QStringLiteral("BuchungsText")).asString();
    // Both split rows carry the line's key; the second, given no text, takes the line's text
    // Einkauf.
    EXPECT_EQ(stored, (QStringList{key + "|100|3|Ware", key + "|19|0|Einkauf"}));
}

TEST_F(LinesScriptTest, ASplitThatDoesNotAddUpIsRefused)
{
    struct Case
    {
        QByteArray rows;
        int line;
        QString message;
    };
    // 100,00 under a 119,00 line does not add up, and the refusal is reported at the line's own
    // row 2, whether the file ends there or another line follows. A split row with no line above
    // is refused at its own row, a zero split amount at row 3 by the amount rule; in no case is
    // the split table created.
    const Case cases[] = {
        {"20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\r\n;;;100,00;3;4910;;;Ware\r\n", 2,
         "Die Summe der Belegaufteilung entspricht nicht dem Kassenbetrag."},
        {"20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\r\n;;;100,00;3;4910;;;Ware\r\n"
         "21.03.2024;6;E;10,00;1;8400;;;Verkauf\r\n",
         2, "Die Summe der Belegaufteilung entspricht nicht dem Kassenbetrag."},
        {";;;100,00;3;4910;;;Ware\r\n", 2, "Aufteilungszeile ohne Kassenzeile darüber"},
        {"20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\r\n;;;0;3;4910;;;Ware\r\n", 3, "Der Betrag NULL ist unzulässig ..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        const ImportResult r = import(c.rows);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(store::tableExists(session.clientDir, store::tables::splitTable(QLatin1String(kNummer))));
    }
}

// Split rows under a later line belong to that line, not to the register's
// first: the first line keeps its account and tax key, and the split rows
// add up to their own line.
TEST_F(LinesScriptTest, SplitRowsUnderALaterLineSplitThatLine)
{
    // Only row 3, the 50,00 line, is split, by 30,00 + 20,00; row 1 keeps account 4910 and key 3
    // with 100,00 net. Balance: 100 - 119 - 10 - 50 = -79.
    const ImportResult r = import("20.03.2024;5;A;119,00;3;4910;0;0;Porto\r\n"
                                  "20.03.2024;6;A;10,00;0;4910;0;0;Bürobedarf\r\n"
                                  "21.03.2024;7;A;50,00;3;4910;0;0;Einkauf\r\n"
                                  ";;;30,00;0;4910;;;Ware\r\n"
                                  ";;;20,00;0;4910;;;Fracht\r\n");
    ASSERT_TRUE(r.ok) << r.line << " " << r.message.toStdString();
    EXPECT_EQ(list().join('\n').toStdString(), "1;20.03.2024;5;A;119,00;3;100,00;19,00;4910;0;Porto\n"
                                               "2;20.03.2024;6;A;10,00;0;10,00;0,00;4910;0;Bürobedarf\n"
                                               "3;21.03.2024;7;A;50,00;0;50,00;0,00;0;0;Einkauf\n"
                                               "Saldo;-79,00");
    store::Table booking;
    booking.setDirectory(session.clientDir);
    booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
    booking.setIndexName(QStringLiteral("Zeile"));
    booking.open();
    booking.last();
    const QString key = booking.fieldByName(QStringLiteral("BelegNummer2")).asString();
    EXPECT_EQ(booking.fieldByName(QStringLiteral("A1")).asString(), "JA");
    booking.first();
    EXPECT_EQ(booking.fieldByName(QStringLiteral("A1")).asString(), "");
    EXPECT_NE(booking.fieldByName(QStringLiteral("BelegNummer2")).asString(), key);
    EXPECT_EQ(storedLines(store::tables::splitTable(QLatin1String(kNummer))),
              (QStringList{"|||30|Ware", "|||20|Fracht"}));
    store::Table splits;
    splits.setDirectory(session.clientDir);
    splits.setTableName(store::tables::splitTable(QLatin1String(kNummer)));
    splits.open();
    for (splits.first(); !splits.eof(); splits.next())
        EXPECT_EQ(splits.fieldByName(QStringLiteral("BelegNummer2")).asString(), key);
}

} // namespace

namespace {

// What the fields cannot hold or the register does not expect refuses the
// row with a reason, before anything is saved.
TEST_F(LinesScriptTest, ValuesBeyondTheFieldsOrTheRegisterAreRefused)
{
    // One character more than the 40 the text field holds.
    const QByteArray text41(41, 'x');
    struct Case
    {
        QByteArray rows;
        int line;
        QString message;
    };
    const Case cases[] = {
        {"20.03.2024;5;E;900.000.000.000.000,00;1;8400;;;Einlage\n", 2,
         "Der Betrag ist zu groß (höchstens 999.999.999,99)."},
        {"20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\n;;;-1.000.000.000,00;3;4910;;;Ware\n", 3,
         "Der Betrag ist zu groß (höchstens 999.999.999,99)."},
        {"20.03.2024;5;E;5,00;1;8400;;;" + text41 + "\n", 2, "Der Buchungstext ist länger als 40 Zeichen."},
        {"20.03.2024;5;A;119,00;3;4910;0;0;Einkauf\n;;;119,00;3;4910;;;" + text41 + "\n", 3,
         "Der Buchungstext ist länger als 40 Zeichen."},
        {"20.03.2024;12345678901234567890;E;5,00;1;8400;;;Einlage\n", 2, "Die Belegnummer ist zu groß."},
        {"20.03.2023;5;E;5,00;1;8400;;;Einlage\n", 2,
         "Das Belegdatum 20.03.2023 liegt außerhalb des Geschäftsjahres 2024."},
        {"14.03.2024;5;E;5,00;1;8400;;;Einlage\n", 2,
         "Das Belegdatum 14.03.2024 liegt vor dem Eröffnungsdatum der Kasse (15.03.2024)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        const ImportResult r = import(c.rows);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(list(), QStringList{"Saldo;100,00"});
    }
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Exactly 40 characters and the largest amount go through.
    const ImportResult r = import("20.03.2024;5;E;999.999.999,99;1;8400;;;" + QByteArray(40, 'y') + "\n");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(list().last(), "Saldo;1000000099,99");
}

} // namespace
