#include "entryfixture.h"

#include "entry/linefields.h"
#include "entry/vouchersplit.h"
#include "store/changejournal.h"
#include "support/journalrows.h"

#include <QQueue>

using namespace quendo;
using entry::SplitSource;
using entry::VoucherSplit;
using test::ScriptedPrompts;

namespace {

namespace f = entry::fields;

// The template name and chooser answered from a script (nullopt: cancelled).
class ScriptedSplitDialogs : public entry::SplitDialogs
{
public:
    ~ScriptedSplitDialogs() override
    {
        if (!names.isEmpty() || !choices.isEmpty())
            ADD_FAILURE() << "scripted split dialogs were never used";
    }
    std::optional<QString> askTemplateName() override { return next(names); }
    std::optional<QString> chooseTemplate() override { return next(choices); }

    QQueue<std::optional<QString>> names;
    QQueue<std::optional<QString>> choices;

private:
    static std::optional<QString> next(QQueue<std::optional<QString>> &queue)
    {
        if (queue.isEmpty()) {
            ADD_FAILURE() << "unexpected split dialog";
            return std::nullopt;
        }
        return queue.dequeue();
    }
};

class SplitTest : public test::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        session.clientNr = QStringLiteral("9996");
        session.clientKbz = QStringLiteral("Muster");
        QDir().mkpath(session.splitDir);
        putRegister({1000.0, 0, true}); // never negative: the saves do not ask
    }

    // The entry with one posted payment of amount on account 4930.
    std::unique_ptr<entry::CashEntry> entryWithLine(double amount)
    {
        auto e = openEntry();
        typeLine(*e, "A", amount, "Wareneinkauf", 1);
        e->lines().fieldByName(f::kKtoNr).setString(QStringLiteral("4930"));
        e->rules().leaveAccount(entry::LeftWith::Other);
        EXPECT_TRUE(e->postLine().ok);
        return e;
    }

    std::unique_ptr<VoucherSplit> openSplit(entry::CashEntry &e)
    {
        const std::optional<SplitSource> source = entry::beginSplit(e);
        EXPECT_TRUE(source.has_value());
        auto split =
            std::make_unique<VoucherSplit>(entry::splitContextOf(e), splitDialogs, remembered, [this] { return now; });
        if (source)
            split->open(*source);
        return split;
    }

    // "neue Zeile ...", then the amount and text typed and left; the line
    // stays in insert. Without a text the line keeps the one it began with.
    static void typeSplitLine(VoucherSplit &split, double amount, const QString &text = {})
    {
        ASSERT_TRUE(split.newLine().ok);
        split.lines().fieldByName(f::kKtoNr).setString(QStringLiteral("4000"));
        split.rules().leaveAccount(entry::LeftWith::Other);
        split.lines().fieldByName(f::kBrutto).setFloat(amount);
        split.rules().leaveGross();
        if (!text.isNull())
            split.lines().fieldByName(f::kText).setString(text);
    }

    void closeSplit(entry::CashEntry &e, VoucherSplit &split) { entry::endSplit(e, split.source().key); }

    // Key|Brutto|Text of every stored split line.
    QStringList storedSplitLines()
    {
        const QString name = store::tables::splitTable(QLatin1String(kNummer));
        if (!store::tableExists(session.clientDir, name))
            return {};
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(name);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(f::kBelegnummer2).asString() + QLatin1Char('|') +
                       t.fieldByName(f::kBrutto).asString() + QLatin1Char('|') + t.fieldByName(f::kText).asString();
        return out;
    }

    QString field(entry::CashEntry &e, const QString &name) { return e.lines().fieldByName(name).asString(); }

    ScriptedSplitDialogs splitDialogs;
    entry::SplitRemembered remembered;
};

// A line of 100,00 split 60/40: the line keeps only its gross amount, and
// the split lines are written with the line's key by the entry's save.
TEST_F(SplitTest, SixtyFortySplitIsSavedAndTheLineLosesAccountAndTax)
{
    auto e = entryWithLine(100.0);
    e->lines().edit();
    e->lines().fieldByName(f::kMwstSchl).setString(QStringLiteral("9"));
    e->lines().fieldByName(f::kMwstSatz).setFloat(19.0);
    e->lines().fieldByName(f::kNetto).setFloat(84.03);
    ASSERT_TRUE(e->postLine().ok);
    sysLog.clear();

    auto split = openSplit(*e);
    EXPECT_EQ(split->windowCaption(), "Belegaufteilung - Mandant: (9996) Muster Benutzer: ADMIN");
    EXPECT_EQ(split->headerCaption(), "Beleg: Wareneinkauf");
    typeSplitLine(*split, 60.0);
    // The amount in edit counts at once.
    EXPECT_EQ(split->sums().ist.value(), 60.0);
    EXPECT_FALSE(split->sums().matches);
    typeSplitLine(*split, 40.0);
    EXPECT_EQ(split->sums().fehlbetrag.units(), 0);
    EXPECT_TRUE(split->sums().matches);
    ASSERT_TRUE(split->ok());
    EXPECT_EQ(split->lineCountPane(), "Aufteilungszeilen: 2");
    closeSplit(*e, *split);
    EXPECT_TRUE(storedSplitLines().isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());

    const QString key = split->source().key;
    EXPECT_EQ(field(*e, f::kA1), "JA");
    EXPECT_EQ(field(*e, f::kKtoNr), "0");
    EXPECT_EQ(field(*e, f::kMwstSchl), "0");
    EXPECT_EQ(e->lines().fieldByName(f::kNetto).asFloat(), 100.0);
    EXPECT_EQ(e->status(), entry::LineStatus::Split);
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The line's key and flag reach the booking table with the entry's save,
    // and its split lines the split table.
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedSplitLines(), (QStringList{key + "|60|Wareneinkauf", key + "|40|Wareneinkauf"}));
    QStringList splitLog = sysLog.lines().filter(QStringLiteral("Belegaufteilung"));
    EXPECT_EQ(splitLog,
              (QStringList{"Datei für Belegaufteilung unter dem Namen Kasse_Bu2403150001_AT.DB für "
                           "Kasse \"2403150001\" durch Benutzer \"ADMIN\" angelegt!",
                           "Aktualisiere Belegaufteilung (DB).", "Aktualisierung Belegaufteilung abgeschlossen."}));
    store::Table booking;
    booking.setDirectory(session.clientDir);
    booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
    booking.open();
    EXPECT_EQ(booking.fieldByName(f::kBelegnummer2).asString(), key);
    EXPECT_EQ(booking.fieldByName(f::kA1).asString(), "JA");
}

// The save journals the split lines under the register's number.
// A second split of the line rewrites the line's split lines: all of them
// deleted with their old values, the kept and the new ones inserted.
TEST_F(SplitTest, SaveJournalsTheSplitLines)
{
    store::journal::createIfMissing(session.clientDir);
    ASSERT_TRUE(store::journal::exists(session.clientDir));
    const QString table = QStringLiteral("Kasse_Bu2403150001_AT");
    auto e = entryWithLine(100.0);
    qint64 start = test::journalEnd(session.clientDir);
    {
        auto split = openSplit(*e);
        typeSplitLine(*split, 60.0, QStringLiteral("A"));
        typeSplitLine(*split, 40.0, QStringLiteral("B"));
        ASSERT_TRUE(split->ok());
        closeSplit(*e, *split);
    }
    ASSERT_TRUE(e->ok());
    const auto splitRows = [&](qint64 after) {
        auto all = test::journalRowsAfter(session.clientDir, after);
        decltype(all) out;
        for (const auto &row : all)
            if (row.table == table)
                out.push_back(row);
        return out;
    };
    auto rows = splitRows(start);
    ASSERT_EQ(rows.size(), 2) << test::journalSummary(rows).join('\n').toStdString();
    QString keyOfB;
    for (const auto &row : rows) {
        EXPECT_EQ(row.action, "Neu");
        EXPECT_EQ(row.table, table);
        EXPECT_EQ(row.kasse, QLatin1String(kNummer));
        EXPECT_TRUE(row.key.startsWith(QLatin1String(kNummer) + '/')) << row.key.toStdString();
        if (test::hasValue(row.newValues, "BuchungsText=B"))
            keyOfB = row.key;
    }
    EXPECT_TRUE(test::hasValue(rows[0].newValues, "Brutto=60,00")) << rows[0].newValues.toStdString();
    ASSERT_FALSE(keyOfB.isEmpty());

    start = test::journalEnd(session.clientDir);
    auto split = openSplit(*e);
    split->lines().last();
    prompts.answerYes();
    split->deleteLine();
    typeSplitLine(*split, 25.0, QStringLiteral("C"));
    typeSplitLine(*split, 15.0, QStringLiteral("D"));
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());
    rows = splitRows(start);
    EXPECT_EQ(rows.size(), 5) << test::journalSummary(rows).join('\n').toStdString();
    const auto deleted = test::journalRow(rows, "Gelöscht", table, keyOfB);
    EXPECT_TRUE(test::hasValue(deleted.oldValues, "Brutto=40,00")) << deleted.oldValues.toStdString();
    EXPECT_TRUE(test::hasValue(deleted.oldValues, "BuchungsText=B")) << deleted.oldValues.toStdString();
    QStringList inserted;
    for (const auto &row : rows)
        if (row.action == "Neu")
            inserted << row.newValues.section("BuchungsText=", 1).section(';', 0, 0);
    EXPECT_EQ(inserted, (QStringList{"A", "C", "D"})) << test::journalSummary(rows).join('\n').toStdString();
}

TEST_F(SplitTest, SumMustMatchTheLineWithinLessThanNineTenthsOfACent)
{
    struct Case
    {
        QVector<double> amounts;
        bool accepted;
    };
    const Case cases[] = {
        {{33.33, 33.33, 33.34}, true},
        {{33.33, 33.33, 33.33}, false},
        {{100.01}, false},
        {{-20.0, 120.0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>(c.amounts.cbegin(), c.amounts.cend())));
        auto e = entryWithLine(100.0);
        auto split = openSplit(*e);
        for (double amount : c.amounts)
            typeSplitLine(*split, amount);
        prompts.clear();
        EXPECT_EQ(split->ok(), c.accepted);
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
                  c.accepted ? QStringList{} : QStringList{VoucherSplit::sumMismatchMessage()});
        closeSplit(*e, *split);
        ASSERT_TRUE(e->ok());
        EXPECT_EQ(storedSplitLines().size(), c.accepted ? c.amounts.size() : 0);
        if (c.accepted)
            store::deleteTable(session.clientDir, store::tables::splitTable(QLatin1String(kNummer)));
    }
}

// Removing every split line and finishing with OK empties the key's split
// lines; the line is no longer split but keeps account "0".
TEST_F(SplitTest, RemovingAllSplitLinesEmptiesTheLinesSplit)
{
    auto e = entryWithLine(100.0);
    {
        auto split = openSplit(*e);
        typeSplitLine(*split, 60.0);
        typeSplitLine(*split, 40.0);
        ASSERT_TRUE(split->ok());
        closeSplit(*e, *split);
    }
    ASSERT_TRUE(e->ok());
    ASSERT_EQ(storedSplitLines().size(), 2);
    auto split = openSplit(*e);
    ASSERT_EQ(split->visibleLineCount(), 2);
    prompts.answerYes();
    prompts.answerYes();
    split->deleteLine();
    split->deleteLine();
    EXPECT_EQ(split->visibleLineCount(), 0);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              (QStringList{"Aktuelle Zeile wirklich löschen?", "Aktuelle Zeile wirklich löschen?"}));
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());
    EXPECT_TRUE(storedSplitLines().isEmpty());
    EXPECT_EQ(field(*e, f::kA1), "");
    EXPECT_EQ(field(*e, f::kKtoNr), "0");
}

// The second split of a line finds its lines by the same key; the split
// table then holds only what the last save wrote.
TEST_F(SplitTest, SplittingAgainReusesTheKey)
{
    auto e = entryWithLine(100.0);
    QString firstKey;
    {
        auto split = openSplit(*e);
        firstKey = split->source().key;
        typeSplitLine(*split, 60.0, QStringLiteral("A"));
        typeSplitLine(*split, 40.0, QStringLiteral("B"));
        ASSERT_TRUE(split->ok());
        closeSplit(*e, *split);
    }
    ASSERT_TRUE(e->ok()); // the line is stored now, with its key
    auto split = openSplit(*e);
    EXPECT_EQ(split->source().key, firstKey);
    ASSERT_EQ(split->visibleLineCount(), 2);
    split->lines().last();
    prompts.answerYes();
    split->deleteLine();
    typeSplitLine(*split, 25.0, QStringLiteral("C"));
    typeSplitLine(*split, 15.0, QStringLiteral("D"));
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedSplitLines(), (QStringList{firstKey + "|60|A", firstKey + "|25|C", firstKey + "|15|D"}));
}

// A line that existed only in memory was split, and the entry run was then
// discarded: its split lines go with it, so no later line can find them.
// A copy of a line does not share its key.
TEST_F(SplitTest, SplitKeyIdentifiesOneLineForGood)
{
    QString discardedKey;
    {
        auto e = entryWithLine(100.0);
        auto split = openSplit(*e);
        discardedKey = split->source().key;
        typeSplitLine(*split, 100.0, QStringLiteral("verworfen"));
        ASSERT_TRUE(split->ok());
        closeSplit(*e, *split);
        prompts.answerNo(); // do not save the session
        ASSERT_TRUE(e->cancel());
    }
    ASSERT_EQ(storedSplitLines(), QStringList{});

    auto e = entryWithLine(50.0);
    auto split = openSplit(*e);
    EXPECT_EQ(split->visibleLineCount(), 0) << "foreign split lines";
    typeSplitLine(*split, 50.0, QStringLiteral("eigen"));
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());
    const QString key = split->source().key;
    EXPECT_EQ(storedSplitLines(), (QStringList{key + "|50|eigen"}));

    // Split once and emptied again, the stored line keeps its key; its copy
    // must get one of its own.
    auto again = openSplit(*e);
    prompts.answerYes();
    again->deleteLine();
    ASSERT_TRUE(again->ok());
    closeSplit(*e, *again);
    ASSERT_TRUE(e->prepareDuplicate());
    e->duplicate(1);
    e->lines().last();
    e->lineBecameCurrent();
    auto copy = openSplit(*e);
    EXPECT_NE(copy->source().key, key);
    EXPECT_NE(copy->source().key, discardedKey);
}

TEST_F(SplitTest, TemplateStoredAndLoadedKeepsDeletedLinesDeleted)
{
    auto e = entryWithLine(100.0);
    auto split = openSplit(*e);
    typeSplitLine(*split, 70.0, QStringLiteral("Miete"));
    typeSplitLine(*split, 30.0, QStringLiteral("Strom"));
    ASSERT_TRUE(split->postLine().ok);
    sysLog.clear();
    splitDialogs.names.enqueue(QStringLiteral("Monat"));
    ASSERT_TRUE(split->storeTemplate());
    EXPECT_TRUE(store::tableExists(session.splitDir, QStringLiteral("Monat.DB")));
    EXPECT_EQ(sysLog.lines(),
              (QStringList{"Programmstart : Belegaufteilung speichern",
                           "Datei für Belegaufteilung unter dem Namen Monat.DB durch Benutzer \"ADMIN\" angelegt!",
                           "Speichern Belegaufteilung Teil 1/2 abgeschlossen.",
                           "Speichern Belegaufteilung Teil 2/2 abgeschlossen."}));
    // Storing a template does not save the split.
    EXPECT_TRUE(split->modified());

    // Two other lines, one of them saved and then deleted.
    split->lines().first();
    prompts.answerYes();
    split->deleteLine();
    prompts.answerYes();
    split->deleteLine();
    typeSplitLine(*split, 90.0, QStringLiteral("alt"));
    typeSplitLine(*split, 10.0, QStringLiteral("weg"));
    ASSERT_TRUE(split->ok());
    split->open(split->source());
    split->lines().last();
    prompts.answerYes();
    split->deleteLine();

    sysLog.clear();
    prompts.answerYes(); // discard the lines shown
    splitDialogs.choices.enqueue(QStringLiteral("Monat"));
    ASSERT_TRUE(split->loadTemplate());
    EXPECT_EQ(split->visibleLineCount(), 2);
    EXPECT_EQ(sysLog.lines(),
              (QStringList{"Programmstart : Belegaufteilung Einlesen",
                           "2 Datensätze aus gespeicherter Belegaufteilung >Monat.DB< in aktuelle Belegaufteilung "
                           "eingefügt.",
                           "Programmende : Belegaufteilung Einlesen"}));
    EXPECT_TRUE(split->sums().matches);
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());
    const QString key = split->source().key;
    EXPECT_EQ(storedSplitLines(), (QStringList{key + "|70|Miete", key + "|30|Strom"}));
}

TEST_F(SplitTest, TemplateAnswersAndEdges)
{
    auto e = entryWithLine(100.0);
    auto split = openSplit(*e);
    typeSplitLine(*split, 100.0);
    ASSERT_TRUE(split->postLine().ok);

    // An existing name answered No writes nothing.
    splitDialogs.names.enqueue(QStringLiteral("Monat"));
    ASSERT_TRUE(split->storeTemplate());
    const QString file = session.splitDir + QStringLiteral("/Monat.DB");
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    prompts.clear();
    prompts.answerNo();
    splitDialogs.names.enqueue(QStringLiteral("Monat"));
    EXPECT_FALSE(split->storeTemplate());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList{"Die Belegaufteilung wurde nicht gespeichert."});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // An empty template loads nothing but clears the lines shown.
    app::copyBookingTemplate(store::tables::sourceDir(session.programDir), session.splitDir, QStringLiteral("Leer.DB"));
    sysLog.clear();
    prompts.answerYes();
    splitDialogs.choices.enqueue(QStringLiteral("Leer"));
    EXPECT_FALSE(split->loadTemplate());
    EXPECT_TRUE(sysLog.lines().contains("Warnung : Datei >Leer.DB< ist leer. Abbruch"));
    EXPECT_EQ(split->visibleLineCount(), 0);

    // Cancelled chooser, and No to the question, change nothing.
    typeSplitLine(*split, 100.0);
    splitDialogs.choices.enqueue(std::nullopt);
    prompts.answerYes();
    EXPECT_FALSE(split->loadTemplate());
    prompts.answerNo();
    EXPECT_FALSE(split->loadTemplate());
    EXPECT_EQ(split->visibleLineCount(), 1);
}

TEST_F(SplitTest, CancelAsksAndAmountZeroLeavesTheSplitInert)
{
    auto e = entryWithLine(100.0);
    auto split = openSplit(*e);
    typeSplitLine(*split, 30.0);
    // Yes to the line, Yes to saving, but the sum does not match: stays open.
    prompts.answerYes();
    prompts.answerYes();
    EXPECT_FALSE(split->cancel());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              (QStringList{"Änderungen an der aktuellen Zeile speichern?", VoucherSplit::cancelQuestion()}));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning), QStringList{VoucherSplit::sumMismatchMessage()});
    EXPECT_EQ(VoucherSplit::cancelQuestion(),
              "Die Belegaufteilung enthält Zeilen.\n\rMöchten Sie die Zeilen speichern?\n\r\n\r"
              "JA     -> Änderungen speichern\n\rNEIN -> Änderungen verwerfen");
    // No discards.
    prompts.answerNo();
    EXPECT_TRUE(split->cancel());
    EXPECT_TRUE(storedSplitLines().isEmpty());

    // A split line that fails its checks stops OK without a further box.
    auto refused = openSplit(*e);
    ASSERT_TRUE(refused->newLine().ok);
    prompts.clear();
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(prompts.texts(), QStringList{"Der Betrag NULL ist unzulässig ..."});

    // A line of amount 0 loads nothing, and nothing can be begun.
    VoucherSplit inert(entry::splitContextOf(*e), splitDialogs, remembered);
    inert.open(SplitSource{refused->source().key, 0.0, QStringLiteral("x"), QStringLiteral("A"), {}, 1});
    EXPECT_TRUE(inert.inert());
    EXPECT_EQ(inert.visibleLineCount(), 0);
    EXPECT_FALSE(inert.newLine().ok);
    EXPECT_TRUE(inert.ok());
}

// The split of the last of several lines splits that line: the key found
// for it must not move the entry to another line. The other lines keep
// their account and tax key, and the save stores the split lines under the
// last line's key, together with the line.
TEST_F(SplitTest, SplitOfTheLastOfSeveralLinesSplitsThatLine)
{
    auto e = openEntry();
    for (const char *text : {"Barverkauf Waren", "Porto", "Wareneinkauf"}) {
        typeLine(*e, "A", 100.0, QLatin1String(text), 1);
        e->lines().fieldByName(f::kKtoNr).setString(QStringLiteral("4930"));
        e->rules().leaveAccount(entry::LeftWith::Other);
        ASSERT_TRUE(e->postLine().ok);
    }
    ASSERT_TRUE(e->ok()); // stored lines, as when a register is opened again
    e->lines().last();
    e->lineBecameCurrent();

    auto split = openSplit(*e);
    EXPECT_EQ(split->headerCaption(), "Beleg: Wareneinkauf");
    typeSplitLine(*split, 60.0);
    typeSplitLine(*split, 40.0);
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    ASSERT_TRUE(e->ok());

    QStringList lines;
    store::Table booking;
    booking.setDirectory(session.clientDir);
    booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
    booking.setIndexName(QStringLiteral("Zeile"));
    booking.open();
    for (booking.first(); !booking.eof(); booking.next())
        lines << booking.fieldByName(f::kText).asString() + '|' + booking.fieldByName(f::kKtoNr).asString() + '|' +
                     booking.fieldByName(f::kA1).asString() + '|' +
                     (booking.fieldByName(f::kBelegnummer2).asString() == split->source().key ? "key" : "");
    EXPECT_EQ(lines, (QStringList{"Barverkauf Waren|4930||", "Porto|4930||", "Wareneinkauf|0|JA|key"}));
    const QString key = split->source().key;
    EXPECT_EQ(storedSplitLines(), (QStringList{key + "|60|Wareneinkauf", key + "|40|Wareneinkauf"}));
}

// Split lines confirmed in the split are written by the entry's save with
// their line: a save that fails writes neither, and the split lines stay
// for the retry; a run that is discarded leaves no split lines behind.
TEST_F(SplitTest, SplitLinesAreSavedWithTheirLineOrNotAtAll)
{
    auto e = entryWithLine(100.0);
    auto split = openSplit(*e);
    typeSplitLine(*split, 100.0, QStringLiteral("A"));
    ASSERT_TRUE(split->ok());
    closeSplit(*e, *split);
    EXPECT_TRUE(storedSplitLines().isEmpty());
    EXPECT_FALSE(entry::hasStoredSplitLines(session.clientDir, QLatin1String(kNummer), split->source().key));
    EXPECT_TRUE(entry::hasSplitLines(*e, split->source().key));

    // A write error after the split lines were written stops the save before
    // its commit; the split table it made goes again.
    e->progress = [](int done, int) {
        if (done > 0)
            throw store::StoreError(store::StoreError::Kind::Io, QStringLiteral("/x/Kasse_Bu2403150001.DB"),
                                    QStringLiteral("Schreibfehler"));
    };
    const auto before = clientFiles();
    EXPECT_FALSE(e->ok());
    EXPECT_EQ(changedFiles(before, clientFiles()), QStringList{});
    EXPECT_FALSE(store::tableExists(session.clientDir, store::tables::splitTable(QLatin1String(kNummer))));
    e->progress = {};

    // Opened again before the save, the split shows what was confirmed.
    auto again = openSplit(*e);
    EXPECT_EQ(again->visibleLineCount(), 1);
    ASSERT_TRUE(again->ok());
    closeSplit(*e, *again);
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedSplitLines(), QStringList{split->source().key + "|100|A"});
}

} // namespace
