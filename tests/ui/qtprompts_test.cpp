#include "ui/qtprompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quendo::test {
namespace {

// Clicks the button with this text in the message box once it is shown.
void clickWhenShown(const QString &text, std::function<void()> then = {})
{
    QTimer::singleShot(0, [text, then] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text) {
                if (then)
                    then();
                b->click();
                return;
            }
        FAIL() << "no button " << text.toStdString();
    });
}

// The help button of a question shows the help and leaves the question
// open; the answer is what the user clicks afterwards.
TEST(QtPromptsTest, HelpButtonDoesNotAnswerTheQuestion)
{
    ui::QtPrompts prompts;
    for (const auto &[answer, expected] : {std::pair{QStringLiteral("&Ja"), true}, {QStringLiteral("&Nein"), false}}) {
        int helpShown = 0;
        clickWhenShown(QStringLiteral("&Hilfe"), [&] { clickWhenShown(answer); });
        EXPECT_EQ(prompts.questionWithHelp(QStringLiteral("Möchten Sie die Datensicherung jetzt starten?"),
                                           [&] { ++helpShown; }),
                  expected);
        EXPECT_EQ(helpShown, 1);
    }
}

} // namespace
} // namespace quendo::test
