/*
 * Tests the logic behind two entry dialogs without showing any widget. The import file chooser
 * starts in the client folder in File mode and in the root in Directory mode, and its OK accepts
 * only a path that fits its mode. VoucherData's OK reads a date or a blank and cuts the reference
 * to eleven characters, reporting a bad date through scripted prompts. The last tests run
 * editVoucherData on an in-memory bookings table with scripted dialogs, checking the request each
 * call records, the table state left after OK or cancel, and that nothing opens without the fields
 * or a line.
 */
#include "entry/dialogs/importfilechooser.h"
#include "entry/dialogs/voucherdata.h"

#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"

#include "store/memtable.h"
#include "store/tables.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::entry::dialogs;
using Mode = ImportFileChooser::Mode;

TEST(ImportFileChooserTest, StartsInTheClientFolderWithNoFileChosen)
{
    const ImportFileChooser file(Mode::File, QStringLiteral("/q"), QStringLiteral("9996"));
    EXPECT_EQ(file.caption(), "Datei für Kontenimport wählen ...");
    EXPECT_EQ(file.prompt(), "Bitte wählen Sie die zu importierende Datei aus.");
    EXPECT_EQ(file.startDirectory(), "/q/9996");
    // In File mode the initial text is the start directory plus a trailing slash; in Directory
    // mode it equals the start directory.
    EXPECT_EQ(file.initialText(), "/q/9996/");
    EXPECT_EQ(ImportFileChooser::filter(), "Textdateien (*.TXT)");

    const ImportFileChooser folder(Mode::Directory, QStringLiteral("/q"), QStringLiteral("9996"));
    EXPECT_EQ(folder.caption(), "Verzeichnis für Importdatei wählen ...");
    EXPECT_EQ(folder.prompt(), "Bitte wählen Sie das entsprechende Import-Verzeichnis aus ...");
    EXPECT_EQ(folder.startDirectory(), "/q");
    EXPECT_EQ(folder.initialText(), "/q");
}

TEST(ImportFileChooserTest, OkHandsBackAFileButNeverAFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("9996")));
    const QString clientDir = root.path() + QStringLiteral("/9996");
    struct Case
    {
        Mode mode;
        QString text;
        bool success;
    };
    // A File-mode path succeeds even though konten.txt is never created, while a trailing slash,
    // the bare folder or an empty text fail; in Directory mode the folder succeeds, but the same
    // path with a trailing slash fails.
    for (const Case &c : {Case{Mode::File, clientDir + QStringLiteral("/konten.txt"), true},
                          {Mode::File, clientDir + QStringLiteral("/"), false},
                          {Mode::File, clientDir, false},
                          {Mode::File, QString(), false},
                          {Mode::Directory, clientDir, true},
                          {Mode::Directory, clientDir + QStringLiteral("/"), false}}) {
        SCOPED_TRACE(c.text.toStdString());
        ImportFileChooser logic(c.mode, root.path(), QStringLiteral("9996"));
        EXPECT_EQ(logic.OkBtnClick(c.text), c.success);
        EXPECT_EQ(logic.success(), c.success);
        // The result carries the typed text only on success and is empty otherwise.
        EXPECT_EQ(logic.result(), c.success ? c.text : QString());
    }
    ImportFileChooser logic(Mode::File, root.path(), QStringLiteral("9996"));
    logic.OkBtnClick(clientDir + QStringLiteral("/konten.txt"));
    // Cancel after a successful OK clears both the success flag and the result.
    logic.AbbruchBtnClick();
    EXPECT_FALSE(logic.success());
    EXPECT_EQ(logic.result(), "");
}

TEST(VoucherDataTest, CaptionsNameTheVoucherNumberWhenThereIsOne)
{
    EXPECT_EQ(VoucherData::entryCaption("4711"), "zusätzliche Belegdaten (Beleg: 4711)...");
    EXPECT_EQ(VoucherData::entryCaption(""), "zusätzliche Belegdaten...");
    // Voucher number "0" counts as no number, so the caption has no voucher part.
    EXPECT_EQ(VoucherData::entryCaption("0"), "zusätzliche Belegdaten...");
    EXPECT_EQ(VoucherData::splitCaption(), "zusätzliche Belegdaten (Belegaufteilung)...");
}

TEST(VoucherDataTest, OkTakesADateOrNoneAndDigitsOfTheReference)
{
    test::ScriptedPrompts prompts;
    VoucherData logic(QDate(2024, 3, 1), QStringLiteral("12"), prompts);
    EXPECT_EQ(logic.periodText(), "01.03.2024");
    // 31 February does not exist, so OK is refused, the prompt quotes the text with its expected
    // format, and the period keeps its constructor value.
    EXPECT_FALSE(logic.OKBtnClick(QStringLiteral("31.02.2024"), QStringLiteral("5")));
    EXPECT_FALSE(logic.accepted());
    EXPECT_EQ(prompts.texts(), QStringList{"\"31.02.2024\" ist kein gültiges Datum (TT.MM.JJJJ)."});
    EXPECT_EQ(logic.period(), QDate(2024, 3, 1));

    // A one-digit day and month are accepted; a twelve-character reference keeps its first eleven.
    EXPECT_TRUE(logic.OKBtnClick(QStringLiteral("1.4.2024"), QStringLiteral("123456789012")));
    EXPECT_EQ(logic.period(), QDate(2024, 4, 1));
    EXPECT_EQ(logic.reference(), "12345678901");
    // A blank date clears the period to an invalid QDate, and a null reference becomes empty.
    EXPECT_TRUE(logic.OKBtnClick(QStringLiteral("  "), QString()));
    EXPECT_FALSE(logic.period().isValid());
    EXPECT_EQ(logic.reference(), "");
}

namespace {

// A line table as the entry screen holds it, with one stored line.
class LineTableTest : public ::testing::Test
{
protected:
    // Each test starts with one posted line holding voucher date 15.03.2024 and number 17, with
    // the table back in browse state.
    void SetUp() override
    {
        lines.setFieldDefs(store::tables::buchungen().fields);
        lines.open();
        lines.append();
        lines.fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 15));
        lines.fieldByName(QStringLiteral("BelegNummer")).setInteger(17);
        ASSERT_TRUE(lines.post());
    }

    QDate period() { return lines.fieldByName(QStringLiteral("SPeriode")).asDate(); }
    QString reference() { return lines.fieldByName(QStringLiteral("BezBelNr")).asString(); }

    store::MemTable lines;
    test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(LineTableTest, AnEmptyPeriodStartsAsTheVoucherDateAndOkWritesIntoTheLine)
{
    dialogs.voucherDataOk(QDate(2024, 2, 1), QStringLiteral("99"));
    EXPECT_TRUE(editVoucherData(lines, VoucherData::entryCaption("17"), QDate(2024, 3, 15), dialogs));
    // Each request is recorded as caption|period|reference; the empty period is offered as the
    // voucher date and the reference is empty.
    EXPECT_EQ(dialogs.voucherDataRequests(), QStringList{"zusätzliche Belegdaten (Beleg: 17)...|15.03.2024|"});
    // The values stay in the line, which the entry screen posts.
    EXPECT_EQ(lines.state(), store::DataSetState::Edit);
    EXPECT_EQ(period(), QDate(2024, 2, 1));
    EXPECT_EQ(reference(), "99");
    ASSERT_TRUE(lines.post());

    // A period already set is shown as it is; closing without OK keeps the line unchanged.
    dialogs.voucherDataCancel();
    // Cancel returns false and puts the table back to Browse, so the period stays 01.02.2024.
    EXPECT_FALSE(editVoucherData(lines, VoucherData::splitCaption(), QDate(2024, 3, 15), dialogs));
    EXPECT_EQ(dialogs.voucherDataRequests().last(), "zusätzliche Belegdaten (Belegaufteilung)...|01.02.2024|99");
    EXPECT_EQ(lines.state(), store::DataSetState::Browse);
    EXPECT_EQ(period(), QDate(2024, 2, 1));
}

TEST_F(LineTableTest, ClosingWithoutOkKeepsThePeriodSetFromTheVoucherDate)
{
    dialogs.voucherDataCancel();
    EXPECT_FALSE(editVoucherData(lines, VoucherData::entryCaption("17"), QDate(2024, 3, 15), dialogs));
    // Because the empty period was filled from the voucher date before the dialog, the line stays
    // in Edit with that date even after cancel.
    EXPECT_EQ(lines.state(), store::DataSetState::Edit);
    EXPECT_EQ(period(), QDate(2024, 3, 15));
}

TEST_F(LineTableTest, NothingOpensWithoutThePeriodFieldOrWithoutALine)
{
    store::MemTable older;
    QVector<store::FieldDef> fields = store::tables::buchungen().fields;
    // Removing both fields models a bookings table without the period and reference columns.
    fields.removeIf([](const store::FieldDef &f) { return f.name == "SPeriode" || f.name == "BezBelNr"; });
    older.setFieldDefs(fields);
    older.open();
    older.append();
    EXPECT_FALSE(editVoucherData(older, VoucherData::entryCaption(""), QDate(2024, 3, 15), dialogs));

    store::MemTable empty;
    empty.setFieldDefs(store::tables::buchungen().fields);
    empty.open();
    EXPECT_FALSE(editVoucherData(empty, VoucherData::entryCaption(""), QDate(2024, 3, 15), dialogs));
    // Neither the table without the fields nor the one without a line led to a dialog.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
