#pragma once

#include <QList>
#include <QString>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quendo::ui {

// The captions of an assistant's buttons, as each assistant words them; an
// empty caption leaves the button out.
struct AssistantCaptions
{
    QString help = QStringLiteral("&Hilfe");
    QString back = QStringLiteral("&zurück");
    QString next = QStringLiteral("&weiter");
    QString finish = QStringLiteral("&Fertig");
    QString cancel = QStringLiteral("Abbruch");
};

// The frame every assistant shares: a bold head line (titleName is its
// object name; none when empty), the pages shown one at a time, a line, and
// the button row: help on the left, then any extra buttons, back, next,
// finish, a gap and cancel (object names HilfeBTN, backBTN, nextBTN,
// FertigBTN, AbbruchBTN). The assistant adds its pages to pages.
class AssistantFrame
{
public:
    AssistantFrame(QDialog *dialog, const QString &titleName, const AssistantCaptions &captions = {});

    // An extra button before "back" (e.g. the protocol).
    QPushButton *addButton(const QString &caption, const char *objectName);
    // Enter belongs to the assistant (enterGoesOn), never to a button that
    // happens to have the focus by default.
    void takeEnter();

    QLabel *title = nullptr;
    QStackedWidget *pages = nullptr;
    QPushButton *help = nullptr;
    QPushButton *back = nullptr;
    QPushButton *next = nullptr;
    QPushButton *finish = nullptr;
    QPushButton *cancel = nullptr;
    // The dialog's layout: head line, pages, line, buttons; more may follow.
    QVBoxLayout *layout = nullptr;

private:
    QDialog *m_dialog;
    QHBoxLayout *m_buttons = nullptr;
    QList<QPushButton *> m_all;
    int m_extraAt = 0;
};

// Enter on a page: a focused button is pressed, anywhere else the assistant
// goes on ("&weiter", or "&Fertig" once the run is over). True when handled.
bool enterGoesOn(QDialog *dialog, QKeyEvent *event, QPushButton *next, QPushButton *finish);

} // namespace quendo::ui
