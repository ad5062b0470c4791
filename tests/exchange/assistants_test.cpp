// The export and import assistants wired to their logic, offscreen, driven
// with the Enter key page by page; the result is checked on disk. With
// QUENDO_SHOTS_DIR set, every page is saved as a picture.

#include "exchangefixture.h"

#include "app/maildispatch.h"
#include "app/usersettings.h"
#include "exchange/exchangeexport.h"
#include "exchange/exchangeprotocol.h"
#include "exchange/exportassistant.h"
#include "exchange/importassistant.h"
#include "exchange/ui/tinternexportassi.h"
#include "exchange/ui/tinternimportassi.h"
#include "support/scripteddialogs.h"
#include "ui/formlook.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace quendo::test {
namespace {

// Does nothing unless QUENDO_SHOTS_DIR is set. Pending events are processed before the grab so
// that the page just switched to is laid out and painted.
void saveShot(QWidget &form, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUENDO_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    form.grab().save(QDir(dir).filePath(name));
}

// QTest::keyClick sends both press and release, to the focused widget or, when nothing has the
// focus, to the form itself.
void pressEnter(QWidget &form)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    QTest::keyClick(target, Qt::Key_Return);
}

// A closed, unsent register "Filiale Nord" of March 2024 with two lines on
// account 4711 and cost centre 100.
void buildRegister(Installation &inst)
{
    // One closed register of year 2024, period 3, whose Bestand of 300 equals the two lines of 100
    // and 200 built below.
    auto kassen = inst.open(store::tables::registerTable(QStringLiteral("2024")));
    kassen->append();
    kassen->fieldByName(QStringLiteral("Nummer")).setString(kNummer);
    kassen->fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Filiale Nord"));
    kassen->fieldByName(QStringLiteral("Abschluss")).setBoolean(true);
    kassen->fieldByName(QStringLiteral("Bebucht")).setInteger(2024);
    kassen->fieldByName(QStringLiteral("Periode")).setInteger(3);
    kassen->fieldByName(QStringLiteral("Waehrung")).setString(QStringLiteral("EUR"));
    kassen->fieldByName(QStringLiteral("Vortrag")).setFloat(0.0);
    kassen->fieldByName(QStringLiteral("Bestand")).setFloat(300.0); // its two lines
    kassen->post();
    const QString booking = store::tables::bookingTable(kNummer);
    // The booking table is copied from the program's template before it is opened, so it has the
    // fields that the lines set.
    app::copyBookingTemplate(store::tables::sourceDir(inst.session.programDir), inst.session.clientDir, booking);
    auto lines = inst.open(booking);
    // zeile 1 and 2 give dates of 15 and 16 March, voucher numbers 1 and 2, amounts of 100 and
    // 200, and texts "Umsatz 1" and "Umsatz 2".
    for (int zeile = 1; zeile <= 2; ++zeile) {
        lines->append();
        lines->fieldByName(QStringLiteral("Zeile")).setInteger(zeile);
        lines->fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 14 + zeile));
        lines->fieldByName(QStringLiteral("BelegNummer")).setInteger(zeile);
        lines->fieldByName(QStringLiteral("EA")).setString(QStringLiteral("E"));
        lines->fieldByName(QStringLiteral("Brutto")).setFloat(100.0 * zeile);
        lines->fieldByName(QStringLiteral("Einnahmen")).setFloat(100.0 * zeile);
        lines->fieldByName(QStringLiteral("KTONR")).setString(QStringLiteral("4711"));
        lines->fieldByName(QStringLiteral("KstNr")).setString(QStringLiteral("100"));
        lines->fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Umsatz %1").arg(zeile));
        lines->post();
    }
    // The account row for 4711 is one of the things the import test later expects to find in the
    // target installation.
    auto konten = inst.open(store::tables::kKonten);
    konten->append();
    konten->fieldByName(QStringLiteral("KTONR")).setInteger(4711);
    konten->fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Erlöse"));
    konten->post();
}

// A mail client that always reports itself available and counts each send as a success. Passing it
// to the export assistant adds e-mail as a second dispatch way.
class OfferedMail : public app::MailClient
{
public:
    bool available() override { return true; }
    QString profileName() override { return QStringLiteral("thunderbird"); }
    bool send(const app::MailMessage &) override
    {
        ++sent;
        return true;
    }
    // Lets a test prove that no mail went out.
    int sent = 0;
};

class AssistantTest : public ::testing::Test
{
protected:
    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = source.install.programDir();
        l.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    QTemporaryDir home;
    // The installation that registers are built in and exported from; look() also reads its
    // program directory.
    Installation source;
};

TEST_F(AssistantTest, ExportAssistantChecksEachPageAndWritesTheFileWithEnter)
{
    buildRegister(source);
    QTemporaryDir stick;
    ScriptedDialogs dialogs;
    dialogs.registerChosen(kNummer, QStringLiteral("Filiale Nord"));
    // Passing no mail client leaves the folder as the only dispatch way.
    exchange::InternExportAssistant logic(source.session, source.prompts, source.sysLog, dialogs, nullptr);
    // FormCreate must succeed before the form is built on the logic.
    ASSERT_TRUE(logic.FormCreate());
    int printed = 0;
    // The print callback only counts calls, so the test can check that the protocol button prints
    // once.
    exchange::ui::TInternExportAssi form(
        logic, [&printed] { ++printed; }, look());
    form.show();
    // Without an active window, focus and key clicks would not reach the pages offscreen.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Erstellung Übergabedatei Quendo' an Quendo' - Mandant 9996 Benutzer:") +
                  source.session.userKbz);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Willkommen bei der Erstellung der Übergabedatei"));
    // Without a mail program the folder is the one way, already chosen.
    ASSERT_EQ(form.dispatchBox()->count(), 1);
    EXPECT_EQ(form.dispatchBox()->currentText(),
              QStringLiteral("Ich möchte die Daten auf einem Datenträger oder in ein Verzeichnis exportieren."));
    // Finish stays disabled until the run on the last page has happened.
    EXPECT_FALSE(form.finishButton()->isEnabled());

    // Enter with no register chosen keeps page 1.
    form.dispatchBox()->setFocus();
    pressEnter(form);
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(source.prompts.texts().value(0), QStringLiteral("Sie müssen eine Kasse für den Versand auswählen."));
    // Enter on "... suchen." opens the register choice in its mode.
    form.searchButton()->setFocus();
    pressEnter(form);
    // The scripted dialogs record the mode in which the register choice was opened.
    EXPECT_EQ(dialogs.registerModes(), QStringList{QStringLiteral("IEXP")});
    EXPECT_EQ(form.registerEdit()->text(), QStringLiteral("Filiale Nord"));
    saveShot(form, QStringLiteral("export-1-willkommen.png"));
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_TRUE(source.sysLog.lines().contains(QStringLiteral("Versandart Vezeichnis.")));

    // A folder that does not exist is refused before anything is written.
    form.folderEdit()->setText(stick.path() + QStringLiteral("/fehlt"));
    pressEnter(form);
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_EQ(source.prompts.texts().last(),
              QStringLiteral("Das Verzeichnis zur Ausgabe der Exportdatei existiert nicht! Bitte geben Sie ein anderes "
                             "Verzeichnis ein!"));
    // The refusal happens before the backup directory is even created.
    EXPECT_FALSE(QDir(source.session.backupDir).exists());
    form.folderEdit()->setText(stick.path());
    saveShot(form, QStringLiteral("export-2-verzeichnis.png"));
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Zusammenfassung"));
    EXPECT_TRUE(form.summaryLabel()->text().contains(QStringLiteral("Filiale Nord")));
    EXPECT_TRUE(form.summaryLabel()->text().contains(QStringLiteral("2024")));
    EXPECT_TRUE(form.summaryLabel()->text().contains(QStringLiteral("Datenträger/Verzeichnis")));
    saveShot(form, QStringLiteral("export-3-zusammenfassung.png"));

    // The run starts on entering page 4.
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 3);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Erstellung der Übergabedatei"));
    EXPECT_FALSE(form.nextButton()->isEnabled());
    EXPECT_FALSE(form.backButton()->isEnabled());
    EXPECT_TRUE(form.finishButton()->isEnabled());
    EXPECT_TRUE(form.protocolButton()->isEnabled());
    // The run has already finished by the time the page shows, so the progress bar is full.
    EXPECT_EQ(form.progressBar()->value(), form.progressBar()->maximum());
    EXPECT_EQ(form.stateLabel()->text(), QStringLiteral("... Bearbeitung abgeschlossen."));
    EXPECT_GT(form.protocolList()->count(), 5);
    saveShot(form, QStringLiteral("export-4-erstellung.png"));

    // The export file name is derived from today's date, so the test computes it the same way.
    const QString target = QDir(stick.path()).filePath(exchange::exportFileName(QDate::currentDate()));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 1 + 2 + 2); // A, two Z, K and O
    EXPECT_TRUE(bytes.startsWith('A'));
    // A successful run leaves exactly one backup file behind.
    EXPECT_EQ(QDir(source.session.backupDir).entryList(QDir::Files).size(), 1);
    auto kassen = source.open(store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(kassen->locate(QStringLiteral("Nummer"), {kNummer}));
    // After the export, the register row is flagged Export.
    EXPECT_TRUE(kassen->fieldByName(QStringLiteral("Export")).asBoolean());

    // "&Protokoll" writes the pending lines and prints; Enter is "&Fertig".
    form.protocolButton()->click();
    EXPECT_EQ(printed, 1);
    const QString log = QDir(source.session.eventLogDir).filePath(exchange::kExportProtocol);
    EXPECT_TRUE(QFileInfo::exists(log));
    pressEnter(form);
    // Enter now reaches Finish, so the dialog is accepted and the cancel line is never logged.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(source.sysLog.lines().contains(QStringLiteral("Datenübergabe durch Benutzer abgebrochen!")));
}

TEST_F(AssistantTest, ExportByMailWantsWayAndRecipientAndCancelWritesNothing)
{
    buildRegister(source);
    ScriptedDialogs dialogs;
    dialogs.registerChosen(kNummer, QStringLiteral("Filiale Nord"));
    OfferedMail mail;
    exchange::InternExportAssistant logic(source.session, source.prompts, source.sysLog, dialogs, &mail);
    ASSERT_TRUE(logic.FormCreate());
    exchange::ui::TInternExportAssi form(logic, {}, look());
    form.show();
    QApplication::setActiveWindow(&form);
    // With a mail client there are two ways, and neither is preselected, so the user must choose.
    ASSERT_EQ(form.dispatchBox()->count(), 2);
    EXPECT_EQ(form.dispatchBox()->currentIndex(), -1);
    // The register is chosen through the scripted dialogs, so the missing dispatch way is the only
    // reason left for refusing page 1.
    form.searchButton()->click();
    form.dispatchBox()->setFocus();
    pressEnter(form);
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(source.prompts.texts().last(), QStringLiteral("Sie müssen eine Versandart auswählen"));

    // Enter stays with the way of dispatch that was missing.
    form.dispatchBox()->setCurrentIndex(1);
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_TRUE(source.sysLog.lines().contains(QStringLiteral("Versandart Email.")));
    // The subject is built from the register's number and description.
    EXPECT_EQ(form.subjectEdit()->text(), QStringLiteral("Übergabe Kasse (2403010001) Filiale Nord"));
    EXPECT_EQ(form.bodyEdit()->text(), QStringLiteral("Diese Email enthält als Anlage eine Datei, die mit dem Programm "
                                                      "Vornal Quendo' verabeitet werden kann."));
    saveShot(form, QStringLiteral("export-2-email.png"));
    pressEnter(form);
    // Without a recipient, Enter keeps the mail page.
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_EQ(source.prompts.texts().last(), QStringLiteral("Sie müssen einen Empfänger für die Email eingeben!"));

    // Back to page 1 empties the register field.
    form.backButton()->click();
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_TRUE(form.registerEdit()->text().isEmpty());

    // The cancel button has no accessor and is found by its object name.
    form.findChild<QPushButton *>(QStringLiteral("AbbruchBTN"))->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // After cancelling, no mail was sent, no backup directory exists and the register is still not
    // flagged Export.
    EXPECT_TRUE(source.sysLog.lines().contains(QStringLiteral("Datenübergabe durch Benutzer abgebrochen!")));
    EXPECT_EQ(mail.sent, 0);
    EXPECT_FALSE(QDir(source.session.backupDir).exists());
    auto kassen = source.open(store::tables::registerTable(QStringLiteral("2024")));
    ASSERT_TRUE(kassen->locate(QStringLiteral("Nummer"), {kNummer}));
    EXPECT_FALSE(kassen->fieldByName(QStringLiteral("Export")).asBoolean());
}

TEST_F(AssistantTest, ImportAssistantRefusesWrongFilesAndReadsTheRegisterWithEnter)
{
    buildRegister(source);
    QTemporaryDir folder;
    {
        // The exchange file is written directly through InternExport, without the export
        // assistant, into a plain folder.
        exchange::InternExport run(source.session, source.prompts, source.sysLog, source.protocol);
        exchange::ExportTarget target;
        target.folder = folder.path();
        ASSERT_TRUE(run.run(kNummer, target).written);
    }
    const QString exchangeFile = QDir(folder.path()).filePath(exchange::exportFileName(QDate::currentDate()));
    // A text file with ordinary content that the import must recognise as not an exchange file.
    const QString notExchange = QDir(folder.path()).filePath(QStringLiteral("notiz.TXT"));
    {
        QFile f(notExchange);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Einkaufsliste\r\nZucker\r\n");
    }

    // A separate installation is used as the target, so the import cannot touch the source data.
    Installation target;
    exchange::InternImportAssistant logic(target.session, target.prompts, target.sysLog);
    int printed = 0;
    exchange::ui::TInternImportAssi form(
        logic, [&printed] { ++printed; }, look());
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import Übergabedatei aus Vornal Quendo' - Mandant 9996 Benutzer:") +
                                      target.session.userKbz);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Willkommen beim Import einer Kasse"));
    // Before any file has been entered, the file dialog starts in the target client's directory.
    EXPECT_EQ(logic.fileDialogFolder(), target.session.clientDir);

    struct Refused
    {
        QString path;
        QString warning;
    };
    // An empty path and a missing file get the same message; an existing non-exchange file gets
    // its own.
    const QList<Refused> refused{
        {QString(), QStringLiteral("Die von Ihnen ausgewählte Datei existiert nicht oder es wurde keine Datei "
                                   "ausgewählt!")},
        {folder.path() + QStringLiteral("/fehlt.TXT"),
         QStringLiteral("Die von Ihnen ausgewählte Datei existiert nicht oder es wurde keine Datei ausgewählt!")},
        {notExchange, QStringLiteral("Die von Ihnen ausgewählte Datei ist KEINE Exportdatei aus Vornal Quendo'!")},
    };
    for (const Refused &r : refused) {
        form.fileEdit()->setText(r.path);
        form.fileEdit()->setFocus();
        pressEnter(form);
        EXPECT_EQ(form.pages()->currentIndex(), 0) << r.path.toStdString();
        EXPECT_EQ(target.prompts.texts().last(), r.warning);
    }
    // The file dialog folder has moved to the folder of the paths typed above.
    EXPECT_EQ(logic.fileDialogFolder(), folder.path());
    // The fingerprint taken here is compared after the summary page, to show that reading the file
    // for the summary changes nothing in the target.
    const auto before = target.fingerprint();

    form.fileEdit()->setText(exchangeFile);
    saveShot(form, QStringLiteral("import-1-willkommen.png"));
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Zusammenfassung"));
    const QString summary = form.summaryLabel()->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("Filiale Nord")));
    EXPECT_TRUE(summary.contains(QStringLiteral("03")));
    EXPECT_TRUE(summary.contains(QStringLiteral("2024")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Anzahl der Datensätze:\t4")));
    saveShot(form, QStringLiteral("import-2-zusammenfassung.png"));
    EXPECT_EQ(target.fingerprint(), before);

    // The run starts at once and asks whether the file goes.
    target.prompts.answerNo();
    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_EQ(form.titleLabel()->text(), QStringLiteral("Einlesen der Übergabedaten"));
    EXPECT_EQ(target.prompts.texts().last(),
              QStringLiteral("Soll die Importdatei ") + exchangeFile + QStringLiteral(" gelöscht werden?"));
    EXPECT_TRUE(QFileInfo::exists(exchangeFile));
    EXPECT_FALSE(form.nextButton()->isEnabled());
    EXPECT_FALSE(form.backButton()->isEnabled());
    EXPECT_TRUE(form.finishButton()->isEnabled());
    EXPECT_EQ(form.stateLabel()->text(), QStringLiteral("... Bearbeitung abgeschlossen."));
    saveShot(form, QStringLiteral("import-3-einlesen.png"));
    ASSERT_TRUE(logic.outcome().imported);

    auto kassen = target.open(store::tables::registerTable(QStringLiteral("2024")));
    // The import gives the register a number of its own, which is taken from the outcome rather
    // than assumed.
    ASSERT_TRUE(kassen->locate(QStringLiteral("Nummer"), {logic.outcome().nummer}));
    // The imported register's description is prefixed with "Import ", and its row is flagged
    // Import.
    EXPECT_EQ(kassen->fieldByName(QStringLiteral("Beschreibung")).asString(), QStringLiteral("Import Filiale Nord"));
    EXPECT_TRUE(kassen->fieldByName(QStringLiteral("Import")).asBoolean());
    // Both booking lines and account 4711 arrived in the target.
    EXPECT_EQ(target.open(store::tables::bookingTable(logic.outcome().nummer))->recordCount(), 2);
    EXPECT_TRUE(target.open(store::tables::kKonten)->locate(QStringLiteral("KTONR"), {qint64(4711)}));

    pressEnter(form);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QFile log(QDir(target.session.eventLogDir).filePath(exchange::kImportProtocol));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("DATENIMPORT"));
    // The protocol button was never used, so nothing was printed, although the protocol file was
    // written.
    EXPECT_EQ(printed, 0);
}

} // namespace
} // namespace quendo::test
