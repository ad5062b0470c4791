/*
 * Checks that installing the German Qt translations into the running application changes strings
 * looked up by context as well as the labels of a widget-based file dialog. It then removes and
 * deletes the translator, so later tests in the same process see untranslated text again.
 */
#include "ui/translations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTranslator>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// The standard dialogs and buttons speak German once the program has
// loaded Qt's translations at start-up.
TEST(TranslationsTest, StandardDialogsAndButtonsAreGerman)
{
    QTranslator *translator = ui::installGermanQtTranslations(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm fehlt (Paket qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

    QFileDialog dialog;
    // Forcing the Qt-drawn dialog makes its labels QLabel children, which findChildren can
    // collect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:")));

    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
} // namespace quendo::test
