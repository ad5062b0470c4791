/*
 * Feeds damaged exchange files to the reader and to the import, and checks that each one is
 * refused with a German message naming the line and record kind, while good files read or import.
 * Test files are built from record(), which fills a blank record field by field, and file(), which
 * joins records with CR LF. kGood and balancedFile() are the base files, and each case damages
 * them at a byte offset. DamagedImport writes the bytes to a temporary file, runs the chooser and
 * then the import, and compares the client folder's fingerprint across every refusal. The
 * ExchangeAdmin tests drive the admin executable headless, and one of them kills it in the middle
 * of an import.
 */
#include "exchangefixture.h"

#include "exchange/exchangeerror.h"
#include "exchange/exchangeimport.h"
#include "exchange/exchangereader.h"
#include "support/adminrun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <random>

namespace quendo::test {
namespace {

// Returns a blank-filled record of the given length with the kind in column 1. Every field is
// written through put at a 1-based position, so the positions here match the "Stelle" numbers in
// the reader's messages, e.g. Brutto at 295 covers 295-314.
QByteArray record(char kind, int length = 461)
{
    QByteArray r(length, ' ');
    r[0] = kind;
    // Turns the 1-based position into the 0-based index that replace() needs, and overwrites
    // exactly text.size() bytes, so the record keeps its length.
    const auto put = [&r](int pos, const QByteArray &text) { r.replace(pos - 1, text.size(), text); };
    if (kind == 'A') {
        put(5, "J00000000001");
        put(61, "Filiale");
        for (int pos : {176, 196, 216})
            put(pos, "00000000000000000,00");
        // Two signed 21-character amounts, both zero here: the carried balance at 280 and the
        // register balance at 301. balancedFile and longFile overwrite them.
        put(280, "+00000000000000000,00+00000000000000000,00");
        for (int pos : {322, 342, 362})
            put(pos, "00000000000000000,00");
        put(127, "JN");
        put(142, "N");
        put(156, "N");
        put(170, "NNNNNN");
        for (int pos : {6, 17, 28, 39, 50, 101, 112, 236, 247, 258, 269, 422, 433})
            put(pos, "00000000000");
    } else if (kind == 'Z' || kind == 'Y') {
        for (int pos : {3, 14, 38, 49, 121, 192, 203, 318, 380, 391})
            put(pos, "00000000000");
        put(28, "15.03.2024");
        put(49, "00000000005");
        for (int pos : {61, 81, 101, 172, 215, 235, 255, 275, 295, 404, 424})
            put(pos, "00000000000000000,00");
        // A Brutto of 1234,50 at 295-314; the damage cases and balancedFile edit this field.
        put(295, "00000000000001234,50");
        put(329, "N");
        put(402, "NN");
        put(132, "Text \xe4");
        // Only the 482-character form gets the number at 472-482; a 461-character record ends
        // before that position.
        if (length == 482)
            put(472, "00000000000");
    } else {
        // K, O, T and any other kind, including the unknown Q, share this one layout.
        put(2, "0000471100000000");
        put(18, "01");
        put(20, "Konto");
        put(127, "N");
        put(128, "0000000000000000000000NN");
        for (int pos : {152, 172, 192, 212})
            put(pos, "00000000000000000,00");
        put(252, "00000000000");
    }
    return r;
}

// Every record ends with CR LF, the last one included, so a 461-character record takes 463 bytes
// and record n of a file of short records starts at (n - 1) * 463.
QByteArray file(const QList<QByteArray> &records)
{
    QByteArray bytes;
    for (const QByteArray &r : records)
        bytes += r + "\r\n";
    return bytes;
}

const QByteArray kGood =
    file({record('A'), record('Z'), record('Y'), record('Z', 482), record('K'), record('O'), record('T')});

TEST(ExchangeReader, AcceptsAWellFormedFile)
{
    EXPECT_EQ(exchange::readExchangeFile(kGood).size(), 7);
}

TEST(ExchangeReader, RefusesDamagedFilesNamingLineAndKind)
{
    QByteArray letterInAmount = kGood;
    // 463 + 300 is index 300 of record 2, i.e. position 301, inside Brutto 295-314.
    letterInAmount[463 + 300] = 'x'; // Brutto of line 2
    QByteArray badDate = kGood;
    // Index 27 of record 2 is position 28, the start of Belegdatum 28-37. 31 February does not
    // exist.
    badDate.replace(463 + 27, 10, "31.02.2024");
    // Dropping the last 100 bytes cuts into the 463-byte T record.
    QByteArray truncated = kGood.left(kGood.size() - 100);
    QByteArray oneShort = kGood;
    // Removing one byte inside record 2 leaves it 460 characters long. Its CR LF still ends it, so
    // the records after it stay whole.
    oneShort.remove(463 + 200, 1);
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"truncated in a record", truncated, "Zeile 7 (Satzart T): Die Datei endet mitten in einem Satz."},
        {"record one short", oneShort, "Zeile 2 (Satzart Z): Der Satz hat 460 statt 461 Zeichen."},
        {"letter in an amount", letterInAmount,
         "Zeile 2 (Satzart Z): Das Feld Brutto (Stelle 295-314) ist kein Betrag."},
        {"bad date", badDate, "Zeile 2 (Satzart Z): Das Feld Belegdatum (Stelle 28-37) ist kein Datum."},
        {"Z before A", file({record('Z'), record('A')}), "Zeile 1 (Satzart Z): Der Satz steht an falscher Stelle."},
        {"unknown kind", file({record('A'), record('Z'), record('Q')}), "Zeile 3 (Satzart Q): Unbekannte Satzart."},
        {"K before Z", file({record('A'), record('K'), record('Z')}),
         "Zeile 2 (Satzart K): Der Satz steht an falscher Stelle."},
        {"O after T", file({record('A'), record('Z'), record('T'), record('O')}),
         "Zeile 4 (Satzart O): Der Satz steht an falscher Stelle."},
        {"Y right after A", file({record('A'), record('Y')}),
         "Zeile 2 (Satzart Y): Der Satz steht an falscher Stelle."},
        {"long master record", file({record('A'), record('Z'), record('K', 482)}),
         "Zeile 3 (Satzart K): Der Satz hat 482 statt 461 Zeichen."},
        {"binary", QByteArray("\x00\x01\xff\r\n", 5), "Zeile 1 (Satzart 0x00): Unbekannte Satzart."},
        {"empty", QByteArray(), "Die Übergabedatei ist leer."},
    };
    // Only the end of each message is compared, so any prefix the error text carries before it
    // does not matter.
    for (const auto &c : cases) {
        try {
            exchange::readExchangeFile(c.bytes);
            // Reached only if no ExchangeError was thrown; every case here has to be refused.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const exchange::ExchangeError &e) {
            EXPECT_TRUE(e.text().endsWith(QString::fromUtf8(c.message))) << c.name << ": " << e.text().toStdString();
        }
    }
}

// Carried balance 100,00, a receipt of 1.234,50 and a payment of 12,34:
// the register's balance is 1.322,16. The split record only divides the
// first line; the deleted line does not count.
QByteArray balancedFile(const QByteArray &bestand = "00000000000001322,16")
{
    // Column 60 marks a line E or A, as the receipt and payment below show. Column 402 set to J
    // marks the last Z as deleted, so its default 1.234,50 stays out of the sum.
    QByteArray head = record('A');
    // Each of these fields takes 21 characters: a sign, then a 20-character amount. That is why
    // bestand must be exactly 20 characters long.
    head.replace(280 - 1, 21, "+00000000000000100,00");
    head.replace(301 - 1, 21, "+" + bestand);
    QByteArray receipt = record('Z');
    receipt[60 - 1] = 'E';
    QByteArray payment = record('Z', 482);
    payment[60 - 1] = 'A';
    payment.replace(295 - 1, 20, "00000000000000012,34");
    QByteArray deleted = record('Z');
    deleted[60 - 1] = 'E';
    deleted[402 - 1] = 'J';
    return file({head, receipt, record('Y'), payment, deleted, record('K')});
}

TEST(ExchangeReader, RegisterBalanceMustAgreeWithItsLines)
{
    const QByteArray good = balancedFile();
    EXPECT_EQ(exchange::readExchangeFile(good).size(), 6);
    // The first three records are 461 characters, so the payment, the fourth record, starts at 3 *
    // 463, and the Y record starts at 2 * 463.
    const qsizetype line2 = 463, line4 = 3 * 463, line3 = 2 * 463;
    QByteArray receiptDigit = good;
    // Index 294 + 18 is the second-to-last digit of Brutto. The sum becomes 100,00 + 1.234,60 -
    // 12,34 = 1.322,26, the value the expected message quotes.
    receiptDigit[line2 + 294 + 18] = '6'; // 1.234,50 -> 1.234,60
    QByteArray paymentDigit = good;
    // Index 16 of 00000000000000012,34 is the 2 of 12. The sum becomes 100,00 + 1.234,50 - 13,34 =
    // 1.321,16.
    paymentDigit[line4 + 294 + 16] = '3'; // 12,34 -> 13,34
    QByteArray vortragDigit = good;
    // Index 15 of the 21-character field, counting the sign, is the hundreds digit. The sum
    // becomes 200,00 + 1.234,50 - 12,34 = 1.422,16.
    vortragDigit[279 + 15] = '2'; // 100,00 -> 200,00
    QByteArray receiptBecomesPayment = good;
    // The receipt's E becomes A, so the sum becomes 100,00 - 1.234,50 - 12,34 = -1.146,84.
    receiptBecomesPayment[line2 + 59] = 'A';
    QByteArray splitDigit = good;
    // The same digit, but in the Y record. Split records do not enter the sum, so this file must
    // still be accepted.
    splitDigit[line3 + 294 + 18] = '9';
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message; // nullptr: accepted
    } cases[] = {
        {"digit of a receipt", receiptDigit,
         "(1322,16) stimmt nicht mit Vortrag + Einnahmen - Ausgaben der "
         "Kassenzeilen (1322,26) überein."},
        {"digit of a payment", paymentDigit, "(1321,16) überein."},
        {"digit of the carried balance", vortragDigit, "(1422,16) überein."},
        {"receipt turned into a payment", receiptBecomesPayment, "(-1146,84) überein."},
        {"digit of the balance", balancedFile("00000000000001322,17"),
         "Zeile 1 (Satzart A): Der Bestand der Kasse (1322,17) stimmt nicht"},
        {"negative balance", balancedFile("00000000000001322,16").replace(300, 1, "-"), "(-1322,16) stimmt"},
        {"a split record does not count", splitDigit, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            exchange::readExchangeFile(c.bytes);
            // A nullptr message means the file must be accepted. contains is used because each
            // message quotes only a part of the error text.
            EXPECT_EQ(c.message, nullptr) << "accepted";
        } catch (const exchange::ExchangeError &e) {
            ASSERT_NE(c.message, nullptr) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

// Gives each test a fresh installation and temporary folder. import() runs the file chooser and
// then the import, and after a refusal at either step it checks that the client folder is
// unchanged.
class DamagedImport : public ::testing::Test
{
protected:
    // Imports bytes; true when imported. Refused files change no file of the client.
    bool import(const QByteArray &bytes)
    {
        QFile f(dir.filePath(QStringLiteral("Kassenexport.TXT")));
        // Truncate makes sure that a longer file written by an earlier call leaves no tail behind.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        // The fingerprint is taken after the import file is written and before any import step, so
        // any difference comes from the import alone.
        const auto before = inst.fingerprint();
        const auto chosen = exchange::chooseImportFile(f.fileName(), inst.prompts);
        // A file the chooser refuses never reaches the import run, but it must not change the
        // client folder either.
        if (!chosen) {
            EXPECT_EQ(inst.fingerprint(), before);
            return false;
        }
        exchange::InternImport run(inst.session, inst.prompts, inst.sysLog, inst.protocol);
        const exchange::ImportOutcome outcome = run.run(*chosen, false);
        if (!outcome.imported) {
            EXPECT_EQ(inst.fingerprint(), before);
            // A failed run must also write its error to the protocol, prefixed with "Fehler: ".
            EXPECT_TRUE(inst.protocol.lines().contains(QStringLiteral("Fehler: ") + outcome.error));
        }
        return outcome.imported;
    }

    Installation inst;
    QTemporaryDir dir;
};

TEST_F(DamagedImport, RefusedFileLeavesTheInstallationAsItWas)
{
    QByteArray late = kGood;
    // The T record is the last 463 bytes. Index 262 of it is position 263, the start of its Datum
    // field at 263-272.
    late.replace(late.size() - 463 + 262, 10, "99.99.2024"); // a fault in the very last record
    EXPECT_FALSE(import(late));
    EXPECT_TRUE(inst.prompts.texts(ScriptedPrompts::Kind::Error)
                    .value(0)
                    .endsWith(QStringLiteral("Zeile 7 (Satzart T): Das Feld Datum (Stelle 263-272) ist kein Datum.")));
    // Six bytes that are no exchange file at all; the expectation below is a warning rather than
    // an error prompt.
    EXPECT_FALSE(import(QByteArray("\x7f"
                                   "ELF\x02\x01",
                                   6)));
    EXPECT_EQ(inst.prompts.texts(ScriptedPrompts::Kind::Warning).value(0),
              QStringLiteral("Die von Ihnen ausgewählte Datei ist KEINE Exportdatei aus Vornal Quendo'!"));
    // After both refusals, the good file still imports.
    EXPECT_TRUE(import(kGood)) << inst.prompts.texts().join('\n').toStdString();

    // One flipped digit in an amount: refused, the installation unchanged.
    QByteArray flipped = balancedFile();
    // The same digit as receiptDigit above. The balance no longer agrees, so the import must
    // refuse the file and leave everything unchanged.
    flipped[463 + 294 + 18] = '6';
    EXPECT_FALSE(import(flipped));
    EXPECT_TRUE(import(balancedFile())) << inst.prompts.texts().join('\n').toStdString();
}

// Deterministic mutations of a good file: whatever the reader lets through
// imports whole, whatever it refuses leaves every file as it was, and
// nothing crashes.
TEST_F(DamagedImport, MutatedFilesAreImportedWholeOrRefusedCleanly)
{
    // The fixed seed makes all 400 rounds the same on every run, so the round number in a failure
    // message can be replayed.
    std::mt19937 random(20240402);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    int imported = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = kGood;
        const int edits = 1 + pick(3);
        // The loop stops once a truncate has emptied the bytes, because pick(0) would take a value
        // modulo zero.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = pick(int(bytes.size()));
            // Case 0 overwrites a byte, 1 removes one to four bytes, 2 inserts a byte, and any
            // other value cuts the file at the chosen position.
            switch (pick(4)) {
            case 0:
                bytes[at] = char(pick(256));
                break;
            case 1:
                bytes.remove(at, 1 + pick(4));
                break;
            case 2:
                bytes.insert(at, char(pick(256)));
                break;
            default:
                bytes.truncate(at);
            }
        }
        bool ok = true;
        try {
            exchange::readExchangeFile(bytes);
        } catch (const exchange::ExchangeError &) {
            ok = false;
        }
        // The full import for a sample, so the run stays short.
        if (round % 20 == 0) {
            const bool done = import(bytes);
            // The full import must succeed exactly when the reader accepts the bytes and
            // looksLikeExchangeFile agrees. import() itself checks that every refusal leaves the
            // client folder unchanged.
            EXPECT_EQ(done, ok && exchange::looksLikeExchangeFile(bytes)) << round;
            imported += done;
        }
    }
    // The count of imported mutations is only reported and never checked, because it depends on
    // the edits drawn.
    SUCCEED() << imported << " mutated files imported";
}

TEST(ExchangeAdmin, ExportsAndImportsHeadlessAndRefusesADamagedFile)
{
    Installation inst;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kaputt.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Dropping the last three bytes removes the CR LF and one character of T, so the file ends
    // inside record 7.
    f.write(kGood.left(kGood.size() - 3));
    f.close();
    const AdminRun refused = runAdmin(
        {"exchange", "import", "--dir", inst.session.programDir, "--client", "9996", "--file", path, "--year", "2024"});
    // A refused file gives exit code 1, the reader's message on stderr and nothing on stdout.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Zeile 7 (Satzart T): Die Datei endet mitten in einem Satz.")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kGood);
    f.close();
    const AdminRun done = runAdmin(
        {"exchange", "import", "--dir", inst.session.programDir, "--client", "9996", "--file", path, "--year", "2024"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    // On success, stdout holds only the new register number.
    const QString nummer = done.out.trimmed();
    EXPECT_EQ(nummer, QStringLiteral("2403010001"));

    // The imported register is closed and marked as exported: it may not leave again.
    const AdminRun again = runAdmin({"exchange", "export", "--dir", inst.session.programDir, "--client", "9996",
                                     "--register", nummer, "--to", dir.path(), "--year", "2024"});
    // The register just imported cannot be exported again: exit code 1 and a message.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("bereits übergeben"))) << again.err.toStdString();
    // Called without client, register, target or year, the export exits with 2, a code distinct
    // from the refusal's 1.
    EXPECT_EQ(runAdmin({"exchange", "export", "--dir", inst.session.programDir}).exitCode, 2);
}

// Receipts of 1,00 each with their balance: long enough that an import is
// well inside its work for a while.
QByteArray longFile(int lines)
{
    QByteArray head = record('A');
    // The carried balance stays zero from record('A'), so n receipts of 1,00 need a balance of n.
    // For 3000 the field becomes +00000000000003000,00.
    head.replace(301 - 1, 21, "+" + QByteArray::number(lines).rightJustified(17, '0') + ",00");
    QByteArray receipt = record('Z');
    receipt[60 - 1] = 'E';
    receipt.replace(295 - 1, 20, "00000000000000001,00");
    QList<QByteArray> records{head};
    for (int i = 0; i < lines; ++i)
        records.append(receipt);
    return file(records);
}

int rowCount(Installation &inst, const QString &table)
{
    // Returns -1 when the table does not exist, which tells a missing table apart from an empty
    // one.
    return store::tableExists(inst.session.clientDir, table) ? inst.open(table)->recordCount() : -1;
}

// Killed while it writes the lines of the new register, an import leaves no
// register, and its line table does not stand in the way of the next one.
TEST(ExchangeAdmin, AnImportKilledInsideItsWorkLeavesNoRegisterAndARerunImports)
{
    // 3000 lines keep the child working long enough after the line table appears for the kill to
    // land inside the import.
    constexpr int kLines = 3000;
    Installation inst;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(longFile(kLines));
    f.close();
    const QStringList args = {"exchange", "import", "--dir", inst.session.programDir, "--client", "9996", "--file",
                              path,       "--year", "2024"};
    const QString nummer = QStringLiteral("2403010001");
    const QString booking = store::tables::bookingTable(nummer);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns off LeakSanitizer's leak report in the child, in case it is built with
    // AddressSanitizer.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start(adminExecutable(), args);
    ASSERT_TRUE(child.waitForStarted());
    // The moment: the new line table has appeared, the lines are being written.
    while (!store::tableExists(inst.session.clientDir, booking) && child.state() != QProcess::NotRunning)
        child.waitForFinished(1);
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(-1);
    // CrashExit proves that the kill ended the child; a normal exit would mean the child finished
    // the whole import first.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the import ended before it was killed";

    auto kassen = inst.open(store::tables::registerTable(QStringLiteral("2024")));
    // The kill may land before or after the register row is stored. landed decides which outcome
    // every check below expects.
    const bool landed = kassen->locate(QStringLiteral("Nummer"), {nummer});
    ::testing::Test::RecordProperty("killedBeforeTheCommit", landed ? 0 : 1);
    auto gesch = inst.open(store::tables::kGesch);
    ASSERT_TRUE(gesch->locate(QStringLiteral("Jahr"), {QStringLiteral("2024")}));
    // The year's Journalseite must move only together with the register: 1 if the register landed,
    // 0 otherwise.
    EXPECT_EQ(gesch->fieldByName(QStringLiteral("Journalseite")).asInteger(), landed ? 1 : 0);
    // A register that did land must already have all its lines.
    if (landed)
        EXPECT_EQ(rowCount(inst, booking), kLines);

    const AdminRun again = runAdmin(args);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QString imported = again.out.trimmed();
    // If the first register landed, the rerun gets the next counter, 2403010002. Otherwise the
    // rerun reuses the first number, even though a line table under that name may already exist.
    EXPECT_EQ(imported, landed ? QStringLiteral("2403010002") : nummer);
    EXPECT_EQ(rowCount(inst, store::tables::bookingTable(imported)), kLines);
    kassen = inst.open(store::tables::registerTable(QStringLiteral("2024")));
    // Exactly one register more than the killed run left behind.
    EXPECT_EQ(kassen->recordCount(), landed ? 2 : 1);
}

} // namespace

namespace {

// A line beyond the amount a line may carry would overrun the register's
// totals; the file is refused before anything is written.
TEST_F(DamagedImport, AnAmountBeyondTheLimitIsRefused)
{
    // Overwrites the Brutto of record 2 (index 294, i.e. positions 295-314) with a 20-character
    // amount.
    const auto withBrutto = [](const QByteArray &amount) {
        QByteArray bytes = kGood;
        bytes.replace(463 + 294, 20, amount); // Brutto of line 2
        return bytes;
    };
    // 900.000.000.000.000,00 fits the field but lies far above the limit, so the import refuses it
    // with the message below.
    EXPECT_FALSE(import(withBrutto("00900000000000000,00")));
    EXPECT_EQ(inst.prompts.texts(ScriptedPrompts::Kind::Error).value(0),
              QStringLiteral("Die Übergabedatei ist fehlerhaft: Zeile 2 (Satzart Z): Der Betrag ist zu groß "
                             "(höchstens 999.999.999,99)."));
    // 999.999.999,99, exactly the limit the message names, still imports.
    EXPECT_TRUE(import(withBrutto("00000000999999999,99"))) << inst.prompts.texts().join('\n').toStdString();
}

} // namespace
} // namespace quendo::test
