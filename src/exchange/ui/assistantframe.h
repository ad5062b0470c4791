#pragma once

class QBoxLayout;
class QDialog;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace quendo::exchange::ui {

// The head line of an assistant page.
QLabel *makeTitleLabel(QDialog *dialog);

// The button row the exchange assistants share: "&Hilfe" left, then
// "&Protokoll", "&zurück", "&weiter", "&Fertig" and "Abbruch".
struct AssistantButtons
{
    QBoxLayout *row = nullptr;
    QPushButton *help = nullptr;
    QPushButton *protocol = nullptr;
    QPushButton *back = nullptr;
    QPushButton *next = nullptr;
    QPushButton *finish = nullptr;
    QPushButton *cancel = nullptr;
};
AssistantButtons makeAssistantButtons(QDialog *dialog);

// Enter on a page: a focused button is pressed, anywhere else the assistant
// goes on ("&weiter", or "&Fertig" once the run is over). True when handled.
bool enterGoesOn(QDialog *dialog, QKeyEvent *event, QPushButton *next, QPushButton *finish);

} // namespace quendo::exchange::ui
