/*
 * Tests how CashEntry writes its lines: ok() saves the booking lines and the register row
 * together, logs its steps and reports progress, and cancel() asks whether to save first. A save
 * that throws, or that meets a register row held in edit elsewhere, changes no file and keeps the
 * lines in memory for a retry. The helpers store three lines, then make one edit, one delete and
 * one insert in memory, so most tests start from the same state.
 */
#include "entryfixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

// The registers carry enough forward that no save leaves them negative.
class SaveTest : public test::EntryFixture
{
protected:
    // Three stored lines: E 50 (no. 1), A 80 (no. 2), A 5 (no. 3).
    void storeThreeLines()
    {
        // Stock after this save: 100 + 50 - 80 - 5 = 65; the log is cleared so each test sees only
        // the lines of its own save.
        auto e = openEntry();
        addLine(*e, QStringLiteral("E"), 50.0, QStringLiteral("Einlage"), 1);
        addLine(*e, QStringLiteral("A"), 80.0, QStringLiteral("Einkauf"), 2);
        addLine(*e, QStringLiteral("A"), 5.0, QStringLiteral("Porto"), 3);
        ASSERT_TRUE(e->ok());
        sysLog.clear();
    }

    // Changes one line, deletes one and adds one, all in memory.
    void changeEverything(CashEntry &e)
    {
        // Each move of the cursor is followed by lineBecameCurrent before the line is edited or
        // deleted.
        e.lines().first();
        e.lineBecameCurrent();
        e.lines().edit();
        e.lines().fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Einlage Bank"));
        ASSERT_TRUE(e.postLine().ok);
        e.lines().next();
        e.lineBecameCurrent();
        // The Yes is queued before deleteLine, which asks before removing the line.
        prompts.answerYes();
        e.deleteLine();
        addLine(e, QStringLiteral("E"), 7.0, QStringLiteral("Neu"), 9);
    }
};

TEST_F(SaveTest, OkWritesLinesAndRegisterRowWithTheProtocol)
{
    putRegister({100.0});
    storeThreeLines();
    EXPECT_EQ(storedLines(), (QStringList{"1|1|E|50|Einlage", "2|2|A|80|Einkauf", "3|3|A|5|Porto"}));
    // BelegNr holds the highest voucher number saved, 3, and Bestand the stock of 65.
    EXPECT_EQ(
        registerRow(),
        (QVariantMap{
            {"BelegNr", "3"}, {"Bestand", "65"}, {"Bebucht", "2024"}, {"Datum", "20.03.2024"}, {"Zeit", "10:00:00"}}));

    auto e = openEntry();
    QList<std::pair<int, int>> steps;
    e->progress = [&](int done, int total) { steps.append({done, total}); };
    changeEverything(*e);
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedLines(), (QStringList{"1|1|E|50|Einlage Bank", "2|3|A|5|Porto", "3|9|E|7|Neu"}));
    EXPECT_EQ(registerRow().value("BelegNr"), "9");
    EXPECT_EQ(registerRow().value("Bestand"), "152");
    EXPECT_EQ(sysLog.lines(),
              (QStringList{"Aktualisiere Kassenzeilen (DB).", "Aktualisierung Kassenzeilen Teil 1/2 abgeschlossen.",
                           "Aktualisierung Kassenzeilen Teil 2/2 abgeschlossen.", "Aktualisiere Bestand.",
                           "Bestand aktualisiert."}));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first().first, 0);
    EXPECT_EQ(steps.first().second, 6);
    EXPECT_EQ(steps.last().first, -1);
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Error).isEmpty());
}

// Nothing changed in memory, so ok() touches no file and logs nothing.
TEST_F(SaveTest, OkWithoutChangesWritesNothing)
{
    putRegister({100.0});
    storeThreeLines();
    const auto before = clientFiles();
    auto e = openEntry();
    EXPECT_TRUE(e->ok());
    EXPECT_EQ(changedFiles(before, clientFiles()).join(' ').toStdString(), "");
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(SaveTest, CancelAsksAndNoLeavesTheDiskUnchanged)
{
    putRegister({100.0});
    storeThreeLines();
    const auto before = clientFiles();
    {
        // Scoped so this entry is destroyed before the files are compared and a second entry is
        // opened.
        auto e = openEntry();
        changeEverything(*e);
        prompts.clear();
        prompts.answerNo();
        // No discards the changes, and cancel() still returns true: the session closes without
        // writing.
        EXPECT_TRUE(e->cancel());
        EXPECT_EQ(prompts.texts(),
                  QStringList{"Die Sitzung enthält Kassenzeilen.\n\rMöchten Sie die Kassenzeilen speichern?\n\r\n\r"
                              "JA     -> Kassenzeilen speichern\n\rNEIN -> Kassenzeilen nicht speichern"});
    }
    EXPECT_EQ(changedFiles(before, clientFiles()).join(' ').toStdString(), "");

    auto e = openEntry();
    changeEverything(*e);
    prompts.answerYes();
    EXPECT_TRUE(e->cancel());
    EXPECT_EQ(storedLines().size(), 3);
    EXPECT_EQ(storedLines().last(), "3|9|E|7|Neu");
}

TEST_F(SaveTest, CancelWithALineInEditAsksForItFirst)
{
    putRegister({100.0});
    auto e = openEntry();
    typeLine(*e, QStringLiteral("A"), 4.0, QStringLiteral("Kaffee"), 1);
    // The line still in insert brings its own question before the session's.
    prompts.answerYes(); // keep the line
    prompts.answerYes(); // save the session
    EXPECT_TRUE(e->cancel());
    EXPECT_EQ(storedLines(), QStringList{"1|1|A|4|Kaffee"});
}

TEST_F(SaveTest, ADeletedSplitLineLosesItsSplitLines)
{
    putRegister({100.0});
    {
        auto e = openEntry();
        addLine(*e, QStringLiteral("A"), 30.0, QStringLiteral("aufgeteilt"), 1);
        addLine(*e, QStringLiteral("A"), 20.0, QStringLiteral("auch aufgeteilt"), 2);
        // Both lines are marked split by hand, with A1 "JA" and the keys S1 and S2.
        for (int row = 0; row < 2; ++row) {
            row == 0 ? e->lines().first() : e->lines().last();
            e->lines().edit();
            e->lines().fieldByName(QStringLiteral("A1")).setString(QStringLiteral("JA"));
            e->lines().fieldByName(QStringLiteral("BelegNummer2")).setString(row == 0 ? "S1" : "S2");
            e->lines().post();
        }
        ASSERT_TRUE(e->ok());
    }
    const QString splitName = store::tables::splitTable(QLatin1String(kNummer));
    // The split table is made from the template and filled with three rows, two under S1 and one
    // under S2.
    ASSERT_TRUE(app::copyBookingTemplate(store::tables::sourceDir(session.programDir), session.clientDir, splitName));
    {
        store::Table splits;
        splits.setDirectory(session.clientDir);
        splits.setTableName(splitName);
        splits.open();
        int zeile = 0;
        for (const char *link : {"S1", "S2", "S1"}) {
            splits.append();
            splits.fieldByName(QStringLiteral("Zeile")).setInteger(++zeile);
            splits.fieldByName(QStringLiteral("BelegNummer2")).setString(QLatin1String(link));
            splits.fieldByName(QStringLiteral("BuchungsText")).setString(QLatin1String(link));
            splits.post();
        }
    }
    auto e = openEntry();
    e->lines().first();
    e->lineBecameCurrent();
    prompts.answerYes();
    e->deleteLine();
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedLines(), QStringList{"1|2|A|20|auch aufgeteilt"});
    EXPECT_EQ(storedLines(splitName), QStringList{"2||||S2"});
}

TEST_F(SaveTest, AFailureHalfWayChangesNoFileAndTheLinesStayForARetry)
{
    putRegister({100.0});
    storeThreeLines();
    const auto before = clientFiles();
    auto e = openEntry();
    changeEverything(*e);
    const QStringList inMemory = memoryLines(*e);
    // Throws a StoreError when the save reports step 2, in its second part.
    e->progress = [](int done, int) {
        if (done == 2)
            throw store::StoreError(store::StoreError::Kind::Io, QStringLiteral("/x/Kasse_Bu2403150001.DB"),
                                    QStringLiteral("Schreibfehler"));
    };
    prompts.clear();
    // ok() fails with one error box holding the store's message and a log line naming where it
    // stopped; no file changed, and the memory lines and modified flag stay.
    EXPECT_FALSE(e->ok());
    EXPECT_EQ(changedFiles(before, clientFiles()).join(' ').toStdString(), "");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Error).first().contains("Schreibfehler"));
    EXPECT_TRUE(sysLog.lines().contains(
        "Fehler: Speichern der Kassenzeilen abgebrochen bei Teil 2/2 (Kassenzeile 1); nichts wurde gespeichert."))
        << sysLog.lines().join('\n').toStdString();
    EXPECT_FALSE(sysLog.lines().contains("Bestand aktualisiert."));
    EXPECT_EQ(memoryLines(*e), inMemory);
    EXPECT_TRUE(e->linesModified());

    // With the callback cleared, the retry saves the same result as an undisturbed save.
    e->progress = {};
    EXPECT_TRUE(e->ok());
    EXPECT_EQ(storedLines(), (QStringList{"1|1|E|50|Einlage Bank", "2|3|A|5|Porto", "3|9|E|7|Neu"}));
}

TEST_F(SaveTest, ARegisterRowInEditElsewhereStopsTheWholeSave)
{
    putRegister({100.0});
    storeThreeLines();
    auto e = openEntry();
    changeEverything(*e);
    const auto before = clientFiles();

    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // The child opens the register table on its own and keeps the register row in edit; the pipes
    // order the steps: the child writes to ready once it holds the row, then waits on go before
    // exiting.
    const pid_t other = fork();
    if (other == 0) {
        // Another workstation keeps the register row in edit.
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        if (!kassen.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}))
            _exit(2);
        kassen.edit();
        char c = 'r';
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1)
            _exit(3);
        _exit(0);
    }
    char c = 0;
    // The parent tries to save only once the row is held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    prompts.clear();
    EXPECT_FALSE(e->ok());
    // The write result is asserted only after waitpid, so no assertion can return before the child
    // is reaped.
    const bool wrote = write(go[1], &c, 1) == 1;
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(wrote);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    EXPECT_EQ(changedFiles(before, clientFiles()).join(' ').toStdString(), "");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
    // The save stopped at the register row, and nothing was written.
    EXPECT_TRUE(sysLog.lines().contains(
        "Fehler: Speichern der Kassenzeilen abgebrochen bei Bestand; nichts wurde gespeichert."))
        << sysLog.lines().join('\n').toStdString();

    // Once the other station lets go, the same lines are saved.
    EXPECT_TRUE(e->ok());
    // With the child gone the row is free, and the retry stores all three lines.
    EXPECT_EQ(storedLines().size(), 3);
}

} // namespace

namespace {

TEST_F(SaveTest, CancelKeepsTheScreenOpenWhenTheKeptLineIsRefused)
{
    putRegister({});
    auto e = openEntry();
    typeLine(*e, QStringLiteral("A"), 4.0, QString(), 1);
    prompts.answerYes();
    // Yes keeps the line, but its missing text is refused, so cancel() fails and the screen stays
    // open with the line still in insert.
    EXPECT_FALSE(e->cancel());
    EXPECT_EQ(prompts.texts().last(), "Sie haben noch keinen Belegtext erfasst ...");
    EXPECT_EQ(e->lines().state(), store::DataSetState::Insert);
}

} // namespace

namespace {

// Every field of every line in memory, hidden ones too, in line order.
QStringList allFields(CashEntry &e)
{
    QStringList out;
    // forEachStoredRow hands over each row's raw values, including fields not shown.
    e.lines().forEachStoredRow([&](qint64, const QVector<store::Value> &v) {
        QStringList cells;
        for (const store::Value &value : v)
            cells << std::visit(
                [](const auto &x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::monostate>)
                        return QStringLiteral("-");
                    else if constexpr (std::is_same_v<T, QString>)
                        return QStringLiteral("t:") + x;
                    else if constexpr (std::is_same_v<T, double>)
                        return QStringLiteral("f:") + QString::number(x, 'g', 17);
                    else
                        return QStringLiteral("i:") + QString::number(x);
                },
                value);
        out << cells.join(QLatin1Char('|'));
    });
    // Sorted, so the rows compare whatever order they are visited in.
    out.sort();
    return out;
}

} // namespace

TEST_F(SaveTest, AfterASaveTheLinesInMemoryAreTheStoredOnes)
{
    putRegister({100.0});
    storeThreeLines();
    auto e = openEntry();
    changeEverything(*e);
    ASSERT_TRUE(e->ok());
    auto reopened = openEntry();
    // After the save, memory matches a fresh open: every field, the line counter, the cursor
    // position and the default voucher date.
    EXPECT_EQ(allFields(*e), allFields(*reopened));
    EXPECT_EQ(memoryLines(*e), memoryLines(*reopened));
    EXPECT_EQ(e->lineCounter(), reopened->lineCounter());
    EXPECT_EQ(e->lines().recNo(), reopened->lines().recNo());
    EXPECT_EQ(e->defaultVoucherDate(), reopened->defaultVoucherDate());
    // Destroys the second entry before the first one is changed and saved again.
    reopened.reset();

    // The new line got its stored key: changed and saved again it is
    // updated, not stored twice.
    e->lines().last();
    e->lineBecameCurrent();
    e->lines().edit();
    e->lines().fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Neu geändert"));
    ASSERT_TRUE(e->postLine().ok);
    // A new line starts from the last one, as after opening.
    ASSERT_TRUE(e->newLine().ok);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("Zeile")).asInteger(), 4);
    EXPECT_EQ(e->lines().fieldByName(QStringLiteral("EA")).asString(), "E");
    // Cancels the insert, so only the edit is saved.
    e->lines().cancel();
    ASSERT_TRUE(e->ok());
    // The edited line appears once, updated in place.
    EXPECT_EQ(storedLines(), (QStringList{"1|1|E|50|Einlage Bank", "2|3|A|5|Porto", "3|9|E|7|Neu geändert"}));
}
