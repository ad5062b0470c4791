/*
 * Drives the TQuittung dialog over a ReceiptCommand by clicking buttons found by object name, and
 * checks that the widgets follow the command's steps. Setup writes a register table holding
 * kNummer and a booking table holding one 12.50 income line "Kaffee". The test then clicks
 * register, line and print in that order, and finally checks that printing clears the line and
 * disables the steps again.
 */
#include "receiptfixture.h"

#include "app/bookingtables.h"
#include "receipts/receiptcommand.h"
#include "receipts/ui/tquittung.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quendo::test {
namespace {

namespace t = store::tables;

// The dialog shows the logic's steps: after a register only the line step
// opens, after a line the print button, after printing it starts over.
TEST_F(ReceiptFixture, QuittungsdruckDialogFollowsItsSteps)
{
    QDir().mkpath(session.clientDir);
    const QString source = t::sourceDir(session.programDir);
    app::copyTemplateTable(source, t::kKassenTemplate, session.clientDir, t::registerTable(session.fiscalYear));
    app::copyTemplateTable(source, t::kBuchungenTemplate, session.clientDir, t::bookingTable(QLatin1String(kNummer)));
    store::Table registers;
    openTable(registers, session.clientDir, t::registerTable(session.fiscalYear));
    registers.append();
    registers.fieldByName(QStringLiteral("Nummer")).setString(QLatin1String(kNummer));
    registers.post();
    store::Table bookings;
    openTable(bookings, session.clientDir, t::bookingTable(QLatin1String(kNummer)));
    Line line;
    line.intNr = 0;
    line.brutto = 12.5;
    line.text = QStringLiteral("Kaffee");
    fillLine(bookings, line);

    auto s = services();
    receipts::ReceiptCommand logic(session, dialogs, s);
    receipts::ui::TQuittung form(logic, session.programDir);
    auto *zeileBtn = form.findChild<QPushButton *>(QStringLiteral("ZeileBtn"));
    auto *drucken = form.findChild<QPushButton *>(QStringLiteral("DruckenBtn"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quittungsdruck ..."));
    EXPECT_FALSE(zeileBtn->isEnabled());
    EXPECT_FALSE(drucken->isEnabled());

    dialogs.registerChosen(QLatin1String(kNummer), QStringLiteral("Hauptkasse"));
    form.findChild<QPushButton *>(QStringLiteral("KasseBtn"))->click();
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("KasseEdit"))->text(), QStringLiteral("Hauptkasse"));
    EXPECT_TRUE(zeileBtn->isEnabled());

    // Row 0 is the only stored line, "Kaffee".
    receiptDialogs.lineRow = 0;
    zeileBtn->click();
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("ZeileEdit"))->text(), QStringLiteral("Kaffee (12,50)"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("BelegartLabel"))->text(), QStringLiteral("Einnahme"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("DruckdatumLabel"))->text(), QStringLiteral("18.03.2024"));
    ASSERT_TRUE(drucken->isEnabled());

    // RecordingReceiptOutput prints once by default, so the counter starts at 1 and the form
    // resets its line step.
    drucken->click();
    EXPECT_EQ(output.shown.size(), 1);
    EXPECT_EQ(receiptCounter(), 1);
    EXPECT_FALSE(zeileBtn->isEnabled());
    EXPECT_FALSE(drucken->isEnabled());
    EXPECT_TRUE(form.findChild<QLineEdit *>(QStringLiteral("ZeileEdit"))->text().isEmpty());
}

} // namespace
} // namespace quendo::test
