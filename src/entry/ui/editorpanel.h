#pragma once

#include "entry/lineeditor.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class QEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace quendo::entry::ui {

// The editors both line screens have, with the hints beside the key fields.
struct LineEdits
{
    QLineEdit *brutto = nullptr;
    QLineEdit *steuer = nullptr;
    QLineEdit *konto = nullptr;
    QLineEdit *kst = nullptr;
    QLineEdit *ktr = nullptr;
    QLineEdit *text = nullptr;
    QLineEdit *netto = nullptr;
    QLineEdit *satz = nullptr;
    QLineEdit *betrag = nullptr;
    QLabel *kontoHint = nullptr;
    QLabel *kstHint = nullptr;
    QLabel *ktrHint = nullptr;
};

// The editor widgets of a line screen: it creates them, shows the current
// line in them, hands what is typed to the line editor, filters typed
// characters and moves the focus after a field was left. The screen stays
// the event filter of the widgets and passes their events on to filter().
class EditorPanel
{
public:
    struct Events
    {
        // The rules of leaving a field (an editor or another watched widget).
        std::function<FocusMove(QWidget *field, LeftWith key)> leave;
        // F9 in an editor.
        std::function<FocusMove(QLineEdit *edit)> f9;
    };

    EditorPanel(QWidget &screen, LineEditor &editor, Events events)
        : m_screen(screen), m_editor(editor), m_events(std::move(events))
    {
    }

    // An editor of the field; filter: the characters it takes are checked.
    QLineEdit *addEdit(const QString &objectName, const EditorField &field,
                       std::optional<InputField> filter = std::nullopt);
    // An editor of something outside the line: filtered and watched only.
    QLineEdit *addFree(const QString &objectName, InputField filter);
    // A field that is shown only, never typed into.
    QLineEdit *addShown(const EditorField &field);
    // The editors of amount, tax, account, cost centre, cost unit and text,
    // the focus moves to them and the hints beside the key fields.
    LineEdits addLineEdits();
    // "%", net and tax amount side by side.
    QHBoxLayout *taxRow() const;
    // Account, cost centre and cost unit with their labels and hints, one a
    // row from row on; a hint spans hintColumns.
    void addKeyRows(QGridLayout *grid, int row, int hintColumns) const;
    // A label whose mnemonic puts the focus into buddy.
    QLabel *label(const QString &text, QWidget *buddy) const;
    // Sends the widget's events through the screen's event filter.
    void watch(QWidget *widget);

    // The fields in the order Enter walks them, where the focus moves go and
    // the buttons Enter reaches after the last field.
    void setOrder(QList<QWidget *> order);
    void setTarget(FocusTarget target, QWidget *widget) { m_targets.insert(int(target), widget); }
    void setFinishButtons(QPushButton *newLine, QPushButton *saveLine, QPushButton *ok);
    const QList<QWidget *> &order() const { return m_order; }

    // Shows the current line in every editor and the hints; any == false
    // empties them.
    void show(bool any);
    // Writes the editor's text into the line; true when the value changed.
    bool commit(QLineEdit *edit);
    QString fieldOf(QLineEdit *edit) const { return m_fields.value(edit).name; }

    // Where the focus goes after a field; from: the field left, or none.
    void apply(const FocusMove &move, QWidget *from);
    QWidget *nextInOrder(QWidget *from) const;

    // Runs the events of a watched widget; true when the event was taken.
    bool filter(QObject *watched, QEvent *event);
    // Set while a field event runs, so that the focus moves it makes do not
    // run further field events.
    bool &busy() { return m_busy; }

private:
    QWidget &m_screen;
    LineEditor &m_editor;
    LineEdits m_line;
    Events m_events;
    QHash<QLineEdit *, EditorField> m_fields;
    QHash<QLineEdit *, InputField> m_filters;
    QHash<int, QWidget *> m_targets;
    QList<QWidget *> m_order;
    QPushButton *m_newLine = nullptr;
    QPushButton *m_saveLine = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_busy = false;
};

} // namespace quendo::entry::ui
