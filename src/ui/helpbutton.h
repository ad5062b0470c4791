#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

namespace quendo::ui {

// The help of a screen: its help button and F1 anywhere in it open the given
// page of the user manual (app::topicPageName for a numbered help topic). A
// screen with a help topic number declares it as kHelpTopic, so the test that
// every such page exists finds it.
void connectHelp(QAbstractButton *button, QWidget *screen, const QString &page, const QString &programDir);
// Opens the page now (for help buttons that are not a screen's own, such as
// a question's); a missing manual is reported in front of screen.
void showHelpPage(QWidget *screen, const QString &page, const QString &programDir);

} // namespace quendo::ui
