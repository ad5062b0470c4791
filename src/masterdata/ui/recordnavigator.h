#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QToolButton;

namespace quendo::store {
class DataSet;
}

namespace quendo::masterdata::ui {

// The row of buttons that moves through a data set and changes its current
// row. Every button does the plain data-set operation unless the screen
// puts its own action in its place (delete with a question, insert with
// defaults, post through the screen's logic).
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit RecordNavigator(QWidget *parent = nullptr);

    void setDataSet(store::DataSet *dataSet);
    store::DataSet *dataSet() const { return m_dataSet; }
    // Only these buttons are shown, in the fixed order.
    void setVisibleButtons(const QList<Button> &buttons);
    void setAction(Button button, std::function<void()> action);
    // What a failed data-set operation shows (the German text of the error).
    void setErrorHandler(std::function<void(const QString &)> handler) { m_errorHandler = std::move(handler); }

    QToolButton *button(Button button) const { return m_buttons.value(button); }
    static QString hint(Button button);
    // Runs the button as a click would.
    void click(Button button);
    // Enables the buttons that make sense in the data set's state and position.
    void updateButtons();

signals:
    // After every button, whether it changed anything or not.
    void actionDone(quendo::masterdata::ui::RecordNavigator::Button button);

private:
    void runDefault(Button button);

    store::DataSet *m_dataSet = nullptr;
    QMap<Button, QToolButton *> m_buttons;
    QMap<Button, std::function<void()>> m_actions;
    std::function<void(const QString &)> m_errorHandler;
};

} // namespace quendo::masterdata::ui
