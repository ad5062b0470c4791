/*
 * Checks that a button wired with connectHelp opens the screen's manual page, and that F1 pressed
 * on another widget of the same screen opens it too. The page lives in a temporary manual folder.
 * QDesktopServices is redirected to a recorder, so no browser starts.
 */
#include "ui/helpbutton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Takes the file URLs QDesktopServices would hand to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name as the file-scheme handler, hence a slot in a Q_OBJECT class and the moc
    // include at the end of the file.
    void open(const QUrl &url) { urls << url; }
};

TEST(HelpButton, ButtonAndF1OpenTheScreensManualPage)
{
    QTemporaryDir manual;
    for (const char *name : {"index.html", "thema-23.html"}) {
        QFile f(manual.path() + QLatin1Char('/') + QLatin1String(name));
        // Opening for writing creates the file empty; the help lookup here only needs the file to
        // exist.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("QUENDO_MANUAL_DIR", manual.path().toUtf8());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");

    QDialog screen;
    auto *field = new QPushButton(QStringLiteral("Feld"), &screen);
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), &screen);
    auto *layout = new QVBoxLayout(&screen);
    layout->addWidget(field);
    layout->addWidget(help);
    ui::connectHelp(help, &screen, QStringLiteral("thema-23.html"), manual.path());
    screen.show();
    QApplication::setActiveWindow(&screen);
    // F1 only reaches the screen once its window is active, hence the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    help->click();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F1);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qunsetenv("QUENDO_MANUAL_DIR");
    const QUrl page = QUrl::fromLocalFile(manual.path() + QStringLiteral("/thema-23.html"));
    // One opening comes from the click and one from F1 on the other button, both for the same
    // page.
    EXPECT_EQ(recorder.urls, QList<QUrl>({page, page}));
}

} // namespace
} // namespace quendo::test

#include "helpbutton_test.moc"
