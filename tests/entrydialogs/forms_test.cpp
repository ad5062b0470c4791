/*
 * Drives the Qt forms of the entry dialogs with synthetic key events and clicks, and checks that
 * each form passes Enter, Escape and focus moves through to its logic object. Each test builds the
 * logic first, wraps it in its form with a FormLook that points at temporary folders, shows the
 * form and then inspects the dialog's result and the logic's state. Prompts are scripted, so
 * refusals are checked by their recorded texts, and questions are answered before the action that
 * asks them. Screenshots are saved only when the environment names a folder for them.
 */
#include "fixture.h"

#include "entry/dialogs/copycount.h"
#include "entry/dialogs/importfilechooser.h"
#include "entry/dialogs/splittemplatechooser.h"
#include "entry/dialogs/splittemplatename.h"
#include "entry/dialogs/splittemplates.h"
#include "entry/dialogs/ui/taufteilungauswahl.h"
#include "entry/dialogs/ui/taufteilungnamedlg.h"
#include "entry/dialogs/ui/taufteilungvorschau.h"
#include "entry/dialogs/ui/timportdateidlg.h"
#include "entry/dialogs/ui/tkopiendlg.h"
#include "entry/dialogs/ui/tzusatzbelegdaten.h"
#include "entry/dialogs/voucherdata.h"

#include "app/usersettings.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace quendo;
using namespace quendo::entry::dialogs;
using namespace quendo::entry::dialogs::ui;
using Kind = test::ScriptedPrompts::Kind;

namespace {

// Sends a press and release pair to the widget. Escape carries the escape character as its text,
// and every other key carries a carriage return.
void press(QWidget *widget, int key)
{
    const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
    QKeyEvent pressed(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &pressed);
    QKeyEvent released(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &released);
}

void pressEnter(QWidget *widget)
{
    press(widget, Qt::Key_Return);
}

// When QUENDO_SCREENSHOTS names a folder, the form is saved there as it is
// drawn offscreen, for a person to look at.
void keepScreenshot(QWidget *form, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDO_SCREENSHOTS");
    if (!folder.isEmpty())
        form->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class FormTest : public test::TemplateFolderTest
{
protected:
    // The program folder is the template temp dir, and the user settings file lies in a separate
    // temporary home that belongs to this test.
    quendo::ui::FormLook look() const
    {
        quendo::ui::FormLook l;
        l.programDir = dir();
        l.userSettings = app::userSettingsFile(m_home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    QTemporaryDir m_home;
};

} // namespace

TEST_F(FormTest, CopyCountEnterTakesTheCountAndARefusedCountStaysInTheField)
{
    CopyCount logic(prompts);
    TKopienDlg dialog(logic, look());
    dialog.show();
    keepScreenshot(&dialog, QStringLiteral("TKopienDlg"));
    EXPECT_EQ(dialog.windowTitle(), "Kopien anlegen ...");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.countEdit()->text(), "01");
    EXPECT_EQ(dialog.countEdit()->selectedText(), "01");

    // The form refuses 51 on Enter: the dialog stays open, shows one information message and puts
    // the reset "1" back into the field, selected.
    dialog.countEdit()->setText(QStringLiteral("51"));
    pressEnter(dialog.countEdit());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Es sind nur maximal 50 Kopien erlaubt ..."});
    EXPECT_EQ(dialog.countEdit()->text(), "1");
    EXPECT_EQ(dialog.countEdit()->selectedText(), "1");

    // The field takes digits only.
    dialog.countEdit()->selectAll();
    for (const QChar c : QStringLiteral("a2x5")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialog.countEdit(), &key);
    }
    EXPECT_EQ(dialog.countEdit()->text(), "25");
    pressEnter(dialog.countEdit());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(logic.count(), 25);
}

TEST_F(FormTest, CopyCountEscapeCancelsWithoutAskingAndLeavingTheFieldMovesToOk)
{
    {
        CopyCount logic(prompts);
        TKopienDlg dialog(logic, look());
        dialog.show();
        // Tab moves focus only inside an active window whose field has focus, so both are set
        // before the key is sent.
        QApplication::setActiveWindow(&dialog);
        dialog.countEdit()->setFocus();
        dialog.countEdit()->setText(QStringLiteral("7"));
        press(dialog.countEdit(), Qt::Key_Tab);
        EXPECT_TRUE(dialog.okButton()->hasFocus());
        EXPECT_EQ(logic.count(), 7);
    }
    CopyCount logic(prompts);
    TKopienDlg dialog(logic, look());
    dialog.show();
    dialog.countEdit()->setText(QStringLiteral("0"));
    // Escape rejects the dialog and asks nothing, even with the refused value 0 still in the
    // field.
    press(dialog.countEdit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(logic.count(), 0);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(FormTest, NameDialogEnterTakesTheProposalAndRefusesALongName)
{
    SplitTemplateName logic(QStringLiteral("ADM"), QDate(2024, 3, 5), prompts);
    TAufteilungNameDlg dialog(logic, look());
    dialog.show();
    keepScreenshot(&dialog, QStringLiteral("TAufteilungNameDlg"));
    EXPECT_EQ(dialog.windowTitle(), "Belegaufteilung");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.nameEdit()->selectedText(), "ADM Belegaufteilung vom 05.03.2024");

    // The form refuses 41 characters: it stays open and keeps the long text selected for
    // correction.
    dialog.nameEdit()->setText(QString(41, QLatin1Char('x')));
    pressEnter(dialog.nameEdit());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameEdit()->selectedText(), QString(41, QLatin1Char('x')));
    EXPECT_EQ(prompts.texts(), QStringList{"Bitte geben Sie den Dateinamen max. 40! - stellig ein."});

    // Enter with a valid text accepts the dialog, and the logic holds the filtered name.
    dialog.nameEdit()->setText(QStringLiteral("Miete/Strom: März"));
    pressEnter(dialog.nameEdit());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(logic.chosen());
    EXPECT_EQ(logic.name(), "MieteStrom März");

    SplitTemplateName cancelled(QStringLiteral("ADM"), QDate(2024, 3, 5), prompts);
    TAufteilungNameDlg second(cancelled, look());
    second.show();
    press(second.nameEdit(), Qt::Key_Escape);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.chosen());
}

TEST_F(FormTest, ChooserEnterInTheGridChoosesAndThePreviewShowsTheLines)
{
    // Miete holds two lines and Porto one. The first grid row belongs to Miete, as the preview of
    // the current row shows.
    storeTemplate(QStringLiteral("Miete"), {{119.0, "3", 19.0, 100.0, "Miete Büro"}, {50.0, "0", 0.0, 50.0, "Strom"}});
    storeTemplate(QStringLiteral("Porto"), {{5.5, "0", 0.0, 5.5, "Briefmarken"}});
    SplitTemplates templates(dir(), QStringLiteral("ADM"), prompts, sysLog);
    SplitTemplateChooser logic(templates);
    TAufteilungAuswahl dialog(logic, {"9996", "Muster GmbH", "ADM"}, look());
    dialog.show();
    keepScreenshot(&dialog, QStringLiteral("TAufteilungAuswahl"));
    EXPECT_EQ(dialog.windowTitle(), "Auswahl einer Belegaufteilung ...");
    EXPECT_TRUE(dialog.doneButton()->isDefault());
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(dialog.grid()->horizontalHeaderItem(1)->text(), "erstellt am/um");

    // The preview of the current row; Enter closes it.
    QStringList previewed;
    // The click below opens the preview, and the preview runs its own event loop while the click
    // is still in progress. The checks are therefore queued with a zero timer so they run inside
    // that loop. reject() ends the loop even if Enter failed to, so the test cannot hang.
    QTimer::singleShot(0, &dialog, [&] {
        auto *preview = qobject_cast<TAufteilungVorschau *>(dialog.openPreview());
        ASSERT_NE(preview, nullptr);
        keepScreenshot(preview, QStringLiteral("TAufteilungVorschau"));
        previewed << preview->windowTitle();
        for (int r = 0; r < preview->grid()->rowCount(); ++r)
            previewed << preview->grid()->item(r, 0)->text() + "|" + preview->grid()->item(r, 4)->text();
        EXPECT_TRUE(preview->okButton()->isDefault());
        pressEnter(preview->grid());
        EXPECT_FALSE(preview->isVisible());
        if (preview->isVisible())
            preview->reject();
    });
    dialog.previewButton()->click();
    EXPECT_EQ(previewed, (QStringList{"Vorschau Belegaufteilung - Mandant: (9996) Muster GmbH Benutzer: ADM",
                                      "119,00|Miete Büro", "50,00|Strom"}));

    // Enter on the second row picks Porto and accepts the dialog.
    dialog.grid()->setCurrentCell(1, 0);
    pressEnter(dialog.grid());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(logic.result(), "Porto");
}

TEST_F(FormTest, ChooserDeletesFromTheButtonAndEscapeCancels)
{
    storeTemplate(QStringLiteral("Miete"));
    SplitTemplates templates(dir(), QStringLiteral("ADM"), prompts, sysLog);
    SplitTemplateChooser logic(templates);
    TAufteilungAuswahl dialog(logic, {"9996", "Muster GmbH", "ADM"}, look());
    dialog.show();
    // The grid carries a single context action for deleting, in addition to the delete button.
    ASSERT_EQ(dialog.grid()->actions().size(), 1);
    EXPECT_EQ(dialog.grid()->actions().first()->text(), "Belegaufteilung löschen");
    // The delete question is answered Yes in advance, and the template file and its row go at
    // once.
    prompts.answerYes();
    dialog.deleteButton()->click();
    EXPECT_EQ(dialog.grid()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(dir() + QStringLiteral("/Miete.DB")));
    press(dialog.grid(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(logic.chosen());
}

TEST_F(FormTest, ImportChooserEnterOnAFileTakesIt)
{
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("9996")));
    QFile file(dir() + QStringLiteral("/9996/konten.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ImportFileChooser logic(ImportFileChooser::Mode::File, dir(), QStringLiteral("9996"));
    TImportDateiDlg dialog(logic, look());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Datei für Kontenimport wählen ...");
    EXPECT_EQ(dialog.fileEdit()->text(), dir() + QStringLiteral("/9996/"));
    EXPECT_TRUE(dialog.okButton()->isDefault());

    // QFileSystemModel fills itself asynchronously, so the loop keeps processing events for up to
    // 200 rounds of 20 ms. It stops once the file has an index that is also a row under the list's
    // root.
    auto *model = qobject_cast<QFileSystemModel *>(dialog.list()->model());
    ASSERT_NE(model, nullptr);
    QModelIndex entry;
    for (int tries = 0; tries < 200 && !entry.isValid(); ++tries) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        entry = model->index(dir() + QStringLiteral("/9996/konten.txt"));
        if (entry.isValid() && !model->index(entry.row(), 0, dialog.list()->rootIndex()).isValid())
            entry = {};
    }
    ASSERT_TRUE(entry.isValid());
    keepScreenshot(&dialog, QStringLiteral("TImportDateiDlg"));
    dialog.list()->setCurrentIndex(entry);
    // Enter on a file accepts the dialog with the file's full path.
    pressEnter(dialog.list());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(logic.success());
    EXPECT_EQ(logic.result(), dir() + QStringLiteral("/9996/konten.txt"));
}

TEST_F(FormTest, ImportChooserOkOnTheFolderIsNoChoice)
{
    ImportFileChooser logic(ImportFileChooser::Mode::File, dir(), QStringLiteral("9996"));
    TImportDateiDlg dialog(logic, look());
    dialog.show();
    // Enter while the field holds only the folder path rejects the dialog and leaves no result.
    pressEnter(dialog.fileEdit());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(logic.success());
    EXPECT_EQ(logic.result(), "");
}

TEST_F(FormTest, VoucherDataEnterTakesBothFieldsAndEscapeTakesNothing)
{
    VoucherData logic(QDate(2024, 3, 15), QString(), prompts);
    TZusatzBelegdaten dialog(logic, VoucherData::entryCaption("17"), look());
    dialog.show();
    keepScreenshot(&dialog, QStringLiteral("TZusatzBelegdaten"));
    EXPECT_EQ(dialog.windowTitle(), "zusätzliche Belegdaten (Beleg: 17)...");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), "&OK");
    EXPECT_EQ(dialog.periodEdit()->text(), "15.03.2024");
    // The period field starts with the given date in dd.MM.yyyy form and has focus.
    EXPECT_EQ(dialog.focusWidget(), dialog.periodEdit());

    // An impossible date keeps the form open and reports the text exactly as it was typed.
    dialog.periodEdit()->setText(QStringLiteral("32.01.2024"));
    pressEnter(dialog.periodEdit());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.texts(), QStringList{"\"32.01.2024\" ist kein gültiges Datum (TT.MM.JJJJ)."});

    dialog.periodEdit()->setText(QStringLiteral("01.02.2024"));
    dialog.referenceEdit()->setText(QStringLiteral("4711"));
    // Enter in the reference field takes both fields: the corrected period and the reference.
    pressEnter(dialog.referenceEdit());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(logic.period(), QDate(2024, 2, 1));
    EXPECT_EQ(logic.reference(), "4711");

    VoucherData second(QDate(2024, 3, 15), QString(), prompts);
    TZusatzBelegdaten escaped(second, VoucherData::splitCaption(), look());
    escaped.show();
    escaped.referenceEdit()->setText(QStringLiteral("1"));
    // Escape takes nothing, even after a reference was typed.
    press(escaped.referenceEdit(), Qt::Key_Escape);
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_FALSE(second.accepted());
}
