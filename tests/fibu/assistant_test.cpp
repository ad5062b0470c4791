// The export assistant driven through its pages offscreen with Enter, on a
// prepared register; afterwards the books and the export table are looked
// at. With QUENDO_SHOTS_DIR set, the pages and the mail dialog are saved as
// pictures.

#include "fibufixture.h"

#include "app/maildispatch.h"
#include "app/usersettings.h"
#include "fibu/datevformat.h"
#include "fibu/exportassistant.h"
#include "fibu/formatfile.h"
#include "fibu/ui/tfibuassi.h"
#include "fibu/ui/tfibuemailsender.h"
#include "reports/reportfixtures.h"
#include "reports/reportservices.h"
#include "support/scripteddialogs.h"
#include "ui/formlook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace quendo::test {
namespace {

// Does nothing unless QUENDO_SHOTS_DIR is set, so the tests behave the same without it.
void saveShot(QWidget &form, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUENDO_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    // mkpath also creates missing parent directories. Processing events first lets pending paints
    // finish, so grab does not capture a half-drawn page.
    QDir().mkpath(dir);
    QApplication::processEvents();
    form.grab().save(QDir(dir).filePath(name));
}

// Mail client that always reports itself available and returns success. It keeps every message in
// sent instead of delivering it, and the tests read sent afterwards.
class FakeMailClient : public app::MailClient
{
public:
    bool available() override { return true; }
    QString profileName() override { return QStringLiteral("thunderbird"); }
    bool send(const app::MailMessage &message) override
    {
        sent << message;
        return true;
    }
    QVector<app::MailMessage> sent;
};

class FibuAssistantTest : public FibuFixture
{
protected:
    // The order matters. The base fixture prepares session and home first. Then the user settings
    // and program dir are pointed into them, and user ADMIN is set, which appears in the window
    // title. The default format files are written into the program dir so the format box can list
    // them. Finally the fake generator is installed.
    void SetUp() override
    {
        FibuFixture::SetUp();
        look.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        look.programDir = session.programDir;
        session.userKbz = QStringLiteral("ADMIN");
        fibu::writeDefaultFormatFiles(session.programDir);
        installFakeGenerator();
    }

    // Members are built in declaration order: run, logic, then form, which takes both of them.
    // Showing the form and making it active lets key clicks reach it.
    struct Screen
    {
        Screen(FibuAssistantTest &t)
            : run(t.session, t.prompts, t.sysLog, t.starter, QString()),
              logic(t.session, t.prompts, true, t.look.userSettings),
              form(logic, run, t.session, t.dialogs, t.mail, t.services, t.look)
        {
            form.show();
            QApplication::setActiveWindow(&form);
        }
        fibu::ExportRun run;
        fibu::ExportAssistant logic;
        fibu::ui::TFIBUAssi form;
    };

    // Sends Return to the focused widget when it lies inside the form, otherwise to the form
    // itself, so Enter goes where a user's keypress would go.
    static void pressEnter(QWidget &form)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && form.isAncestorOf(focus) ? focus : &form, Qt::Key_Return);
    }

    QTemporaryDir home;
    ui::FormLook look;
    ScriptedDialogs dialogs;
    FakeMailClient mail;
    FixedPrinter printer;
    RecordingViewer viewer;
    // Built from the fixture's prompts and sysLog plus printer and viewer, so those two must be
    // declared above it.
    reports::ReportServices services{prompts, sysLog, printer, viewer};
};

TEST_F(FibuAssistantTest, EnterLeadsThroughThePagesAndTheRunFlagsTheBooks)
{
    Line one;
    addLine(one);
    // A second line with receipt 13, type A, zero rate and zero tax, and net 119. With the first
    // line this gives the three export rows checked after the run.
    Line two;
    two.zeile = 2;
    two.belegnummer = QStringLiteral("13");
    two.ea = QStringLiteral("A");
    two.satz = 0;
    two.mwst = 0;
    two.netto = 119;
    addLine(two);

    Screen s(*this);
    fibu::ui::TFIBUAssi &form = s.form;
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Erstellung/Übergabe Buchungen Finanzbuchhaltung - Mandant 9996 Benutzer:ADMIN"));
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Willkommen bei der Erstellung der FIBU-Buchungen"));

    // Without a register "weiter" stays on the first page.
    pressEnter(form);
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(
        prompts.texts(ScriptedPrompts::Kind::Information),
        QStringList(QStringLiteral("Bitte wählen Sie eine Kasse für die Übergabe an die Finanzbuchhaltung aus!")));
    prompts.clear();
    // The scripted dialog answers the next register search with this number and name. The search
    // is expected to ask in mode FEXP.
    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    form.searchButton()->click();
    EXPECT_EQ(dialogs.registerModes(), QStringList(QStringLiteral("FEXP")));
    EXPECT_EQ(form.registerEdit()->text(), QLatin1String(kNummer));
    saveShot(form, QStringLiteral("fibuassi-1.png"));

    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Auswahl der Erstellungsvariante"));
    // Index 0 holds the placeholder, so a real format can only be found at index 1 or later.
    EXPECT_EQ(form.formatBox()->itemText(0), QStringLiteral("kein Format gewählt"));
    EXPECT_GE(form.formatBox()->findText(QStringLiteral("DATEV_Buchungsstapel")), 1);
    // The maker's format is preselected, which keeps the format box disabled and the mail box
    // enabled.
    EXPECT_TRUE(form.makerButton()->isChecked());
    EXPECT_FALSE(form.formatBox()->isEnabled());
    EXPECT_TRUE(form.emailBox()->isEnabled());
    form.emailBox()->setChecked(true);

    // "anderes" takes the mail away and wants a format.
    form.otherButton()->click();
    EXPECT_TRUE(form.formatBox()->isEnabled());
    EXPECT_FALSE(form.emailBox()->isEnabled());
    EXPECT_FALSE(form.emailBox()->isChecked());
    pressEnter(form);
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList(QStringLiteral("Bitte wählen Sie ein Ausgabeformat aus!")));
    // Going back to the maker re-enables the mail box but leaves it unchecked, so it is checked
    // again.
    form.makerButton()->click();
    EXPECT_FALSE(form.formatBox()->isEnabled());
    form.emailBox()->setChecked(true);
    saveShot(form, QStringLiteral("fibuassi-2.png"));

    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 2);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Zusammenfassung"));
    // Summary labels are looked up by object name. The register number and name, year 2024 and
    // period 03 come from the fixture's data.
    EXPECT_EQ(form.summaryLabel(QStringLiteral("KasseLabel"))->text(), QStringLiteral("2403150001 Hauptkasse"));
    EXPECT_EQ(form.summaryLabel(QStringLiteral("JahrLabel"))->text(), QStringLiteral("2024"));
    EXPECT_EQ(form.summaryLabel(QStringLiteral("PeriodeLabel"))->text(), QStringLiteral("03"));
    EXPECT_EQ(form.summaryLabel(QStringLiteral("FormatLabel"))->text(), QStringLiteral("Vornal_Finanzbuchhaltung"));
    EXPECT_EQ(form.summaryLabel(QStringLiteral("EmailLabel"))->text(), QStringLiteral("Ja"));
    saveShot(form, QStringLiteral("fibuassi-3.png"));

    pressEnter(form);
    ASSERT_EQ(form.pages()->currentIndex(), 3);
    EXPECT_EQ(form.headLine()->text(), QStringLiteral("Erstellung der Buchungen"));
    // Enter on the summary runs the export before returning, so the result can be read at once.
    EXPECT_EQ(form.runResult().outcome, fibu::RunOutcome::Exported);
    EXPECT_EQ(form.pageText()->text(), QStringLiteral("... Bearbeitung abgeschlossen."));
    EXPECT_FALSE(form.backButton()->isEnabled());
    EXPECT_FALSE(form.nextButton()->isEnabled());
    EXPECT_TRUE(form.finishButton()->isEnabled());
    EXPECT_TRUE(form.protocolButton()->isEnabled());
    EXPECT_TRUE(form.voucherButton()->isEnabled());
    EXPECT_EQ(form.lineBar()->value(), form.lineBar()->maximum());
    // The maximum is 3, the count of export rows, not the two booked lines.
    EXPECT_EQ(form.lineBar()->maximum(), 3);
    EXPECT_EQ(form.runBar()->value(), form.runBar()->maximum());
    // Both booked lines now carry the FIBU flag.
    EXPECT_EQ(fibuFlags(), QVector<bool>({true, true}));
    EXPECT_TRUE(registerExported());
    const auto rows = exportRows();
    ASSERT_EQ(rows.size(), 3); // net + tax, gross
    EXPECT_EQ(rows[0].value(QStringLiteral("BELNR")), QStringLiteral("000012"));
    EXPECT_EQ(rows[2].value(QStringLiteral("SH")), QStringLiteral("S"));
    // The generator was started exactly once.
    ASSERT_EQ(starter.calls.size(), 1);
    EXPECT_TRUE(form.runResult().mailFile.endsWith(QStringLiteral("/extb0077")));
    // The mail follow-up waits on a 4000 ms timer. The test stops it later and calls SendA_FIFile
    // itself rather than waiting.
    EXPECT_TRUE(form.mailTimer().isActive());
    EXPECT_EQ(form.mailTimer().interval(), 4000);
    EXPECT_TRUE(form.protocolPanel()->count() > 0);
    saveShot(form, QStringLiteral("fibuassi-4.png"));

    form.voucherButton()->click();
    EXPECT_EQ(viewer.shown.size(), 1);

    // The generator has written its file: the follow-up offers the mail.
    QFile out(form.runResult().mailFile);
    // Writing gives the file today's modification time, which mailFileReady requires before the
    // mail is offered.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("extb");
    out.close();
    bool dialogSeen = false;
    // The mail dialog is modal, so SendA_FIFile blocks in it. A zero-delay single shot runs once
    // its event loop is up, fills in the recipient and presses Return. If no such dialog is active
    // it returns, and dialogSeen stays false.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<fibu::ui::TFibuEmailSender *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Versand der Exportdatei per EMail..."));
        EXPECT_EQ(dialog->subjectEdit()->text(), QStringLiteral("Export FIBU-Daten (Datei: extb0077)"));
        dialog->recipientEdit()->setText(QStringLiteral("stb@kanzlei.example"));
        saveShot(*dialog, QStringLiteral("fibuemailsender.png"));
        QTest::keyClick(dialog->recipientEdit(), Qt::Key_Return);
    });
    // Stopped so the timer cannot start a second follow-up while the direct call runs.
    form.mailTimer().stop();
    form.SendA_FIFile();
    EXPECT_TRUE(dialogSeen);
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_EQ(mail.sent[0].attachment, form.runResult().mailFile);

    // Enter on the last page closes the form with Accepted.
    pressEnter(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("... Kennzeichen gebucht im Kassenstamm eingetragen.")));
    EXPECT_TRUE(log.contains(QStringLiteral("... Versand der Exportdatei (FIBU) gestartet.")));

    // The next opening shows the choices of this run.
    Screen again(*this);
    EXPECT_TRUE(again.form.makerButton()->isChecked());
    EXPECT_TRUE(again.form.emailBox()->isChecked());
}

TEST_F(FibuAssistantTest, FaultyLineEndsWithoutFertigAndLeavesTheBooksAlone)
{
    // A line with empty text makes generation fail later.
    Line l;
    l.text.clear();
    addLine(l);
    Screen s(*this);
    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    s.form.searchButton()->click();
    s.form.otherButton()->click();
    // The DATEV format is chosen by its text, since its index depends on the files written in
    // SetUp.
    s.form.formatBox()->setCurrentIndex(s.form.formatBox()->findText(QStringLiteral("DATEV_Buchungsstapel")));
    pressEnter(s.form);
    ASSERT_EQ(s.form.pages()->currentIndex(), 1);

    // The format file as written by init has no consultant or client number:
    // page 2 shows its [DATEV] values and refuses to go on without them.
    ASSERT_TRUE(s.form.datevBox()->isVisible());
    // Values shown here are read from the format file's [DATEV] section.
    EXPECT_EQ(s.form.datevEdit(QStringLiteral("WJBeginn"))->text(), QStringLiteral("0101"));
    EXPECT_EQ(s.form.datevEdit(QStringLiteral("Kontenrahmen"))->text(), QStringLiteral("03"));
    pressEnter(s.form);
    EXPECT_EQ(s.form.pages()->currentIndex(), 1);
    const QStringList refused = prompts.texts(ScriptedPrompts::Kind::Information);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("DATEV_Buchungsstapel.FBX")));
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Berater=")));
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Mandant=")));
    prompts.clear();
    // The x is dropped by the edit, which accepts digits only, as the next check shows.
    QTest::keyClicks(s.form.datevEdit(QStringLiteral("Berater")), QStringLiteral("29098x"));
    QTest::keyClicks(s.form.datevEdit(QStringLiteral("Mandant")), QStringLiteral("55003"));
    EXPECT_EQ(s.form.datevEdit(QStringLiteral("Berater"))->text(), QStringLiteral("29098"));
    pressEnter(s.form);
    ASSERT_EQ(s.form.pages()->currentIndex(), 2);
    // Leaving page 2 wrote the entered numbers back into the format file.
    const auto saved = fibu::readDatevFormat(session.programDir, QStringLiteral("DATEV_Buchungsstapel"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->berater, QStringLiteral("29098"));
    EXPECT_EQ(saved->mandant, QStringLiteral("55003"));
    // The maker's format has no such values.
    s.form.backButton()->click();
    s.form.makerButton()->click();
    // The DATEV fields are hidden for the maker's format. Switching back shows them with the
    // number already stored.
    EXPECT_FALSE(s.form.datevBox()->isVisible());
    s.form.otherButton()->click();
    EXPECT_EQ(s.form.datevEdit(QStringLiteral("Berater"))->text(), QStringLiteral("29098"));

    // The first Enter goes from page 2 to the summary, the second starts the run.
    for (int i = 0; i < 2; ++i)
        pressEnter(s.form);
    ASSERT_EQ(s.form.pages()->currentIndex(), 3);
    // A failed generation keeps Fertig disabled and leaves only the protocol to view.
    EXPECT_EQ(s.form.runResult().outcome, fibu::RunOutcome::GenerationFailed);
    EXPECT_FALSE(s.form.finishButton()->isEnabled());
    EXPECT_TRUE(s.form.protocolButton()->isEnabled());
    EXPECT_FALSE(s.form.voucherButton()->isEnabled());
    EXPECT_FALSE(s.form.mailTimer().isActive());
    // The single line stays unflagged, the register is not marked exported, no rows are written
    // and the generator is never started.
    EXPECT_EQ(fibuFlags(), QVector<bool>({false}));
    EXPECT_FALSE(registerExported());
    EXPECT_TRUE(exportRows().isEmpty());
    EXPECT_TRUE(starter.calls.isEmpty());
    // Exactly one error prompt reports the failure.
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
}

// mailFileReady holds only for an existing file whose modification date equals the given day.
TEST(MailFollowUp, OnlyTheOutputFileWrittenTodayIsOffered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extb0077"));
    const QDate today = QDate::currentDate();
    // The file does not exist yet.
    EXPECT_FALSE(fibu::ExportAssistant::mailFileReady(path, today));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("extb");
    file.flush();
    EXPECT_TRUE(fibu::ExportAssistant::mailFileReady(path, today));
    // A file of an earlier run the generator did not replace.
    ASSERT_TRUE(file.setFileTime(QDateTime(today.addDays(-1), QTime(23, 59)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(fibu::ExportAssistant::mailFileReady(path, today));
    // An empty path is never ready.
    EXPECT_FALSE(fibu::ExportAssistant::mailFileReady(QString(), today));
}

} // namespace
} // namespace quendo::test
