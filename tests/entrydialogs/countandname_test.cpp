/*
 * Checks the input rules of two dialog logics without any widgets. CopyCount takes a copy count
 * when its field is left or OK is pressed, and SplitTemplateName proposes a file name for a split
 * template and filters the name that is typed. Both report refusals as information messages
 * through ScriptedPrompts, so each case builds fresh prompts and logic and sees only its own
 * messages. After a refusal CopyCount resets its field text to "1", while SplitTemplateName falls
 * back to its proposal.
 */
#include "entry/dialogs/copycount.h"
#include "entry/dialogs/splittemplatename.h"

#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::entry::dialogs;
using Kind = test::ScriptedPrompts::Kind;

namespace {

// These are the exact texts of the refusal messages, compared against what the prompts recorded.
const QString kCountMessage = QStringLiteral("Es sind nur maximal 50 Kopien erlaubt ...");
const QString kNameMessage = QStringLiteral("Bitte geben Sie den Dateinamen max. 40! - stellig ein.");

} // namespace

TEST(CopyCountTest, LeavingTheFieldTakesOneToFiftyAndResetsAnythingElseToOne)
{
    struct Case
    {
        const char *typed;
        bool taken;
        int count;
    };
    // Leading zeros are ignored, so "050" gives 50 and "00" counts as 0; only 1 through 50 pass,
    // and empty text is refused like an out-of-range count.
    for (const Case &c : {Case{"01", true, 1},
                          {"1", true, 1},
                          {"50", true, 50},
                          {"050", true, 50},
                          {"0", false, 0},
                          {"51", false, 0},
                          {"99", false, 0},
                          {"", false, 0},
                          {"00", false, 0}}) {
        SCOPED_TRACE(c.typed);
        test::ScriptedPrompts prompts;
        CopyCount logic(prompts);
        // A fresh logic shows "01" before anything is typed.
        EXPECT_EQ(logic.text(), "01");
        EXPECT_EQ(logic.AnzahlEditExit(c.typed), c.taken);
        EXPECT_EQ(logic.chosen(), c.taken);
        EXPECT_EQ(logic.count(), c.count);
        if (c.taken) {
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            EXPECT_EQ(prompts.texts(Kind::Information), QStringList{kCountMessage});
            EXPECT_EQ(logic.text(), "1");
        }
    }
}

TEST(CopyCountTest, OkTakesTheFieldAndAbortHandsBackZero)
{
    test::ScriptedPrompts prompts;
    CopyCount logic(prompts);
    EXPECT_FALSE(logic.OkBtnClick("51"));
    EXPECT_EQ(prompts.texts(), QStringList{kCountMessage});
    // After the refusal the field holds "1", so pressing OK with it takes a count of 1.
    EXPECT_TRUE(logic.OkBtnClick(logic.text()));
    EXPECT_EQ(logic.count(), 1);

    EXPECT_TRUE(logic.OkBtnClick("12"));
    // Abort after an accepted OK still clears the choice and hands back a count of 0.
    logic.AbbruchBtnClick();
    EXPECT_FALSE(logic.chosen());
    EXPECT_EQ(logic.count(), 0);

    EXPECT_TRUE(CopyCount::accepts(QLatin1Char('7')));
    // The '7' passes, while letters, a minus, a comma, a space and a digit from another script are
    // all refused.
    for (const QChar c : QStringLiteral("a-, ٣"))
        EXPECT_FALSE(CopyCount::accepts(c)) << QString(c).toStdString();
    EXPECT_EQ(CopyCount::caption(), "Kopien anlegen ...");
    EXPECT_EQ(CopyCount::note(), "Es können höchstens 50 Kopien angelegt werden!");
}

TEST(SplitTemplateNameTest, TheProposalIsTheUserAndTodayAndStaysTheNameUntilTheFieldIsLeft)
{
    test::ScriptedPrompts prompts;
    SplitTemplateName logic(QStringLiteral("ADM"), QDate(2024, 3, 5), prompts);
    // The proposal joins the user, fixed words and the date in dd.MM.yyyy form.
    EXPECT_EQ(logic.proposal(), "ADM Belegaufteilung vom 05.03.2024");
    EXPECT_EQ(logic.name(), logic.proposal());
    EXPECT_FALSE(logic.chosen());
    EXPECT_EQ(SplitTemplateName::caption(), "Belegaufteilung");
    EXPECT_EQ(SplitTemplateName::prompt(), "Bitte geben Sie den Dateinamen ein (max. 40 stellig) ...");
}

TEST(SplitTemplateNameTest, LeavingTheFieldFiltersOrRefusesTheName)
{
    struct Case
    {
        QString typed;
        bool taken;
        QString name; // the name afterwards; the proposal when refused
    };
    const QString proposal = QStringLiteral("ADM Belegaufteilung vom 05.03.2024");
    const QString forty(40, QLatin1Char('x'));
    // Filtering drops characters such as / : ? * + and line breaks but keeps spaces, brackets, # ,
    // . $ @, quotes and umlauts. Exactly 40 characters pass, while 41 are refused and the name
    // falls back to the proposal. Empty text is refused, as is text that filters down to nothing.
    for (const Case &c : {
             Case{QStringLiteral("Miete/Strom: März"), true, QStringLiteral("MieteStrom März")},
             {QStringLiteral("a+b-c*d:e\\f/g`h´i!j§k%l&m{n}o=p?q"), true, QStringLiteral("abcdefghijklmnopq")},
             {QStringLiteral("Zeile\r\nzwei"), true, QStringLiteral("Zeilezwei")},
             {QStringLiteral("Büro (alt) #1, 3.5 $ @ 'x' \"y\" ~ ^ ä_ö"), true,
              QStringLiteral("Büro (alt) #1, 3.5 $ @ 'x' \"y\" ~ ^ ä_ö")},
             {forty, true, forty},
             {forty + QLatin1Char('x'), false, proposal},
             {QString(), false, proposal},
             // Nothing left of it to name a file with.
             {QStringLiteral("//??"), false, proposal},
         }) {
        SCOPED_TRACE(c.typed.toStdString());
        test::ScriptedPrompts prompts;
        SplitTemplateName logic(QStringLiteral("ADM"), QDate(2024, 3, 5), prompts);
        EXPECT_EQ(logic.NameEditExit(c.typed), c.taken);
        EXPECT_EQ(logic.name(), c.name);
        EXPECT_EQ(prompts.texts(Kind::Information), c.taken ? QStringList() : QStringList{kNameMessage});
    }
}

TEST(SplitTemplateNameTest, OkNeedsAnAcceptableNameAndAbortCancels)
{
    test::ScriptedPrompts prompts;
    SplitTemplateName logic(QStringLiteral("ADM"), QDate(2024, 3, 5), prompts);
    // OK also refuses 41 characters, and it accepts "Miete?" once the question mark has been
    // filtered out.
    EXPECT_FALSE(logic.OkBtnClick(QString(41, QLatin1Char('n'))));
    EXPECT_FALSE(logic.chosen());
    EXPECT_TRUE(logic.OkBtnClick(QStringLiteral("Miete?")));
    EXPECT_TRUE(logic.chosen());
    EXPECT_EQ(logic.name(), "Miete");
    logic.AbbruchBtnClick();
    EXPECT_FALSE(logic.chosen());
}
