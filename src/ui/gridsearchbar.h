#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemDelegate;
class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QModelIndex;
class QToolButton;

namespace quendo::ui {

// The search bar of a grid, under the grid: a search text that moves the
// grid's current row to the first row showing it (any visible column, letter
// case ignored), "nächster" and "vorheriger" for the next and previous match
// (wrapping round), "markieren" to mark every match and "Groß/Kleinschr." to
// respect letter case. The grids of this program show neither of the last
// two. The bar stays hidden until Ctrl+F in the grid; Escape or its close
// button hides it again, Enter goes to the next match (Shift+Enter to the
// previous) without ending the dialog.
class GridSearchBar : public QWidget
{
    Q_OBJECT
public:
    // Puts a search bar under every table and tree view of form that has
    // none yet.
    static void attachToGrids(QWidget *form);
    // The bar of a view; nullptr when it has none.
    static GridSearchBar *of(const QAbstractItemView *view);

    explicit GridSearchBar(QAbstractItemView *view, QWidget *parent = nullptr);
    ~GridSearchBar() override;

    QLineEdit *searchEdit() const { return m_edit; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *priorButton() const { return m_prior; }
    QToolButton *markButton() const { return m_mark; }
    QToolButton *closeButton() const { return m_close; }
    QCheckBox *caseBox() const { return m_case; }

    void openBar();
    void closeBar();
    // Moves to the next (previous) matching row; false when nothing matches.
    bool findNext();
    bool findPrior();
    // Whether the row's visible cells show the search text.
    bool matches(const QModelIndex &cell) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool find(int direction, bool includeCurrent);
    void showFound(bool found);
    void setMarking(bool on);

    QPointer<QAbstractItemView> m_view;
    QLineEdit *m_edit;
    QToolButton *m_next;
    QToolButton *m_prior;
    QToolButton *m_mark;
    QToolButton *m_close;
    QCheckBox *m_case;
    QPointer<QAbstractItemDelegate> m_ownDelegate; // the view's delegate while marking
};

} // namespace quendo::ui
