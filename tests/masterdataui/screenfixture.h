/*
 * Gives each screen test a fresh client in a temporary installation, with scripted prompts, a
 * recording system log, a printer query that always answers and a viewer that only counts, so
 * screens can be built and driven offscreen. SetUp completes the session before the data module is
 * made from it. look() hands every screen a FormLook over the same installation. The free helpers
 * read what a form shows and type into line edits as key presses.
 */
#pragma once

#include "app/datamodule.h"
#include "app/usersettings.h"
#include "reports/engine/reportviewer.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"
#include "ui/formlook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quendo::test {

class InstalledPrinter : public reports::PrinterQuery
{
public:
    // Always reports a default printer named PDF, so print paths never stop at the printer check.
    reports::DefaultPrinter defaultPrinter() override { return {true, QStringLiteral("PDF")}; }
};

class CountingViewer : public reports::ReportViewer
{
public:
    // Counts calls instead of opening a window, so tests can compare shown with the number of
    // previews they expect.
    void showReport(const reports::DisplayList &) override { ++shown; }
    int shown = 0;
};

// A client with its template tables, the scripted doubles and what a screen
// needs to be created offscreen.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        // The session is copied from the installation and then given its client directory. The
        // data module below takes the finished session, so these lines must come first.
        session = install.session();
        session.clientDir = install.clientDir();
        // Made here rather than as a plain member because it needs the completed session. If the
        // ASSERT above fails, SetUp returns and this stays null.
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog);
    }

    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = install.programDir();
        // User settings go to user.ini in the temporary home, which is removed with the fixture.
        l.userSettings = app::userSettingsFile(home.path() + QStringLiteral("/user.ini"));
        return l;
    }

    TempInstallation install;
    QTemporaryDir home;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    InstalledPrinter printers;
    CountingViewer viewer;
    // Declared after the four members it takes, so they are already constructed when this
    // initialiser runs.
    reports::ReportServices services{prompts, sysLog, printers, viewer};
    std::unique_ptr<app::TDatamodule1> dataModule;
};

} // namespace quendo::test

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace quendo::test {

// Every text a bookkeeper reads on the screen: labels, group titles, boxes, buttons.
inline QStringList visibleTexts(const QWidget *form)
{
    QStringList texts;
    // findChildren searches all descendants and nothing checks isVisible, so the texts of hidden
    // widgets count too.
    for (const QLabel *l : form->findChildren<QLabel *>())
        texts << l->text();
    for (const QGroupBox *g : form->findChildren<QGroupBox *>())
        texts << g->title();
    for (const QAbstractButton *b : form->findChildren<QAbstractButton *>())
        texts << b->text();
    return texts;
}

inline QStringList headerTitles(const QTableView *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

inline QStringList column(const QTableView *grid, int c)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, c).data().toString();
    return values;
}

// Types the text key by key, as the keyboard would.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        // Only key presses go out, with key code 0 and the character as the event text. QLineEdit
        // inserts that text through its validator, which setText would bypass, so tests see the
        // filtering a user gets.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace quendo::test
