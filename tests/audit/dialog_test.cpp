/*
 * Checks the audit export dialog on screen. It must start on the preselected year, and every label
 * whose text has a shortcut ampersand must be tied to a field. Return in the folder field must
 * accept the dialog with the folder left unchanged.
 */
#include "audit/ui/tdatenueberlassung.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using quendo::audit::ui::TDatenueberlassung;

TEST(AuditDialog, EnterInTheFolderFieldExportsAndEveryLabelHasItsField)
{
    quendo::ui::FormLook look;
    // The years offered, the preselected one, the start folder and the look; year() and folder()
    // below are expected to return the last two unchanged.
    TDatenueberlassung dialog({"2025", "2026"}, "2026", "/tmp/pruefung", look);
    dialog.show();
    EXPECT_EQ(dialog.year(), "2026");
    // A label without its field shows the "&" of its shortcut.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text().contains('&'))
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();

    dialog.ordnerEdit()->setFocus();
    // The key goes to the folder field itself, so the test fails if that field stops Return from
    // accepting the dialog.
    QTest::keyClick(dialog.ordnerEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.folder(), "/tmp/pruefung");
}

} // namespace
