// The archive choice dialog's wiring (offscreen).

#include "fixtures.h"

#include "backup/archivewriter.h"
#include "backup/progress.h"
#include "backup/ui/trestoredlg.h"
#include "support/recordingsyslog.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test::backup {

namespace {

TEST(RestoreDialog, ShowsTheChosenArchiveAndTreatsClosingAsCancel)
{
    QTemporaryDir dir;
    // One table of 3000 bytes, archived under a name that matches the pattern the choice lists.
    writeFile(dir.path() + QStringLiteral("/Kasse_A.DB"), tableLikeBytes(3000));
    quendo::backup::SilentProgress progress;
    quendo::backup::writeArchive(dir.path() + QStringLiteral("/KASSENDATEN vom 01.04.2024 um 08.00 Uhr.FZH"),
                                 QStringLiteral("QUENDO-Backup Mandant 1000"), {dir.path() + QStringLiteral("/Kasse_A.DB")},
                                 progress);
    RecordingSysLog sysLog;
    quendo::backup::ArchiveChoice choice(dir.path(), QStringLiteral("KASSENDATEN*.FZH"), sysLog);
    quendo::backup::ui::TRestoreDLG dialog(choice, QString());
    // Row 0 is the placeholder for no choice, and the one archive follows it.
    ASSERT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("keine Datei gewählt"));

    dialog.list()->setCurrentRow(1);
    EXPECT_TRUE(dialog.archiveLabel()->text().startsWith(QStringLiteral("QUENDO-Backup Mandant 1000 vom ")));
    // The 3000 bytes of the one table show as 3 KB.
    EXPECT_EQ(dialog.contentLabel()->text(), QStringLiteral("1 Dateien, 3 KB gesamt"));
    EXPECT_EQ(dialog.contentBox()->toPlainText(), QStringLiteral("Backup enthält keine erweiterten Informationen."));

    // Rejecting leaves no archive chosen and logs the cancel once.
    dialog.reject(); // Escape and the close button
    EXPECT_TRUE(choice.chosenArchive().isEmpty());
    EXPECT_EQ(sysLog.lines(), QStringList{QStringLiteral("Abbruch: ... keine Datei gewählt")});

    // A second dialog over the same choice. OK stores the archive's file name without its folder
    // and logs it.
    quendo::backup::ui::TRestoreDLG again(choice, QString());
    again.list()->setCurrentRow(1);
    again.OKBtnClick();
    EXPECT_EQ(choice.chosenArchive(), QStringLiteral("KASSENDATEN vom 01.04.2024 um 08.00 Uhr.FZH"));
    EXPECT_EQ(sysLog.lines().last(), QStringLiteral("Datei KASSENDATEN vom 01.04.2024 um 08.00 Uhr.FZH gewählt"));
}

} // namespace

} // namespace quendo::test::backup
