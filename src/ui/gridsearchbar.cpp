/*
 * Adds a hidden search bar to table and tree views. attachToGrids puts each bar either under its
 * grid in the grid's layout or over the grid's lower edge, and links it to the view through a
 * dynamic property so that of() can find it. The bar filters key events of the view and of its
 * edit: Ctrl+F opens it, Escape closes it, and Enter steps through matches. find() flattens the
 * model into display order and walks round it from the current row, moving the current index to
 * the first row with a visible cell containing the text. Marking swaps in a delegate that tints
 * matching cells.
 */
#include "gridsearchbar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace quendo::ui {

namespace {

// The property name shared by the constructor, which sets it, and of(), which reads it.
const char *const kBarProperty = "gridSearchBar";

// Paints a marker behind every cell that shows the search text, then lets the
// view's own delegate draw the cell.
class MarkingDelegate : public QStyledItemDelegate
{
public:
    MarkingDelegate(const GridSearchBar &bar, QAbstractItemDelegate *own, QObject *parent)
        : QStyledItemDelegate(parent), m_bar(bar), m_own(own)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Selected cells are left alone so the selection colour still shows.
        if (!(option.state & QStyle::State_Selected) && m_bar.matches(index))
            painter->fillRect(option.rect, QColor(255, 236, 140));
        // Painting is handed to the view's previous delegate so its look is kept. When that
        // delegate is gone, the QPointer is null and the base painter is used.
        if (m_own)
            m_own->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The size comes from the same delegate, so marking does not change row heights.
        return m_own ? m_own->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    const GridSearchBar &m_bar;
    QPointer<QAbstractItemDelegate> m_own;
};

bool columnShown(const QAbstractItemView *view, int column)
{
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return !table->isColumnHidden(column);
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return !tree->isColumnHidden(column);
    // Views that are neither tables nor trees treat every column as shown.
    return true;
}

// The rows in the order the view shows them (a tree's children after their parent).
void collectRows(const QAbstractItemModel &model, const QModelIndex &parent, bool withChildren,
                 QVector<QModelIndex> &rows)
{
    // For a tree, rows are collected depth-first, with each parent before its children; a table
    // gives only top-level rows. The column-0 index stands for the whole row.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        rows.append(row);
        if (withChildren && model.hasChildren(row))
            collectRows(model, row, withChildren, rows);
    }
}

QToolButton *textButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // NoFocus keeps the keyboard focus in the search edit when a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

void GridSearchBar::attachToGrids(QWidget *form)
{
    for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
        // Only table and tree views get a bar, and a view that already has one is skipped, so
        // calling this twice on a form adds nothing.
        if ((!qobject_cast<QTableView *>(view) && !qobject_cast<QTreeView *>(view)) || of(view) != nullptr)
            continue;
        QWidget *holder = view->parentWidget();
        if (holder != nullptr && holder->layout() != nullptr) {
            // The grid and its bar take the grid's place in the layout.
            auto *box = new QWidget(holder);
            box->setSizePolicy(view->sizePolicy());
            // replaceWidget hands back the layout item that held the grid; it is deleted because
            // the box now takes the grid's place. When the grid is not found in the layout, null
            // comes back and the box is discarded.
            if (QLayoutItem *replaced = holder->layout()->replaceWidget(view, box)) {
                delete replaced;
                auto *column = new QVBoxLayout(box);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(2);
                column->addWidget(view, 1);
                new GridSearchBar(view, box);
                // The bar is fetched back through of(), which works because the constructor has
                // just set the view's property.
                column->addWidget(of(view));
                continue;
            }
            delete box;
        }
        // A grid placed without a layout: the bar lies over its lower edge.
        new GridSearchBar(view, view);
    }
}

GridSearchBar *GridSearchBar::of(const QAbstractItemView *view)
{
    // A null view, or a view without the property, gives nullptr.
    return view ? qobject_cast<GridSearchBar *>(view->property(kBarProperty).value<QObject *>()) : nullptr;
}

GridSearchBar::GridSearchBar(QAbstractItemView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_edit(new QLineEdit(this)),
      m_next(textButton(QStringLiteral("nächster"), QStringLiteral("... nächster Eintrag."), this)),
      m_prior(textButton(QStringLiteral("vorheriger"), QStringLiteral("... vorheriger Eintrag."), this)),
      m_mark(textButton(QStringLiteral("markieren"), QStringLiteral("... Übereinstimmungen markieren."), this)),
      m_close(textButton(QStringLiteral("✕"), QStringLiteral("... Suche ausblenden."), this)),
      m_case(new QCheckBox(QStringLiteral("Groß/Kleinschr."), this))
{
    setObjectName(QStringLiteral("GridSearchBar"));
    view->setProperty(kBarProperty, QVariant::fromValue<QObject *>(this));
    // Both the view and the edit are filtered: the view for Ctrl+F and resizing, the edit for
    // Ctrl+F, Escape and Enter.
    view->installEventFilter(this);
    m_edit->installEventFilter(this);
    m_edit->setObjectName(QStringLiteral("SearchEdit"));
    m_edit->setPlaceholderText(QStringLiteral("Suchen ..."));
    m_edit->setClearButtonEnabled(true);
    m_mark->setCheckable(true);
    m_case->setFocusPolicy(Qt::NoFocus);
    // The grids of this program search without regard to letter case and
    // mark nothing.
    m_mark->hide();
    // With the case box hidden and unchecked, matches() always compares case-insensitively.
    m_case->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
    row->addWidget(m_close);
    row->addWidget(m_edit, 1);
    row->addWidget(m_next);
    row->addWidget(m_prior);
    row->addWidget(m_mark);
    row->addWidget(m_case);
    // Lying over the grid, the bar paints its own background so the cells do not show through it.
    if (parent == view)
        setAutoFillBackground(true);

    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        // Each edit searches forward but keeps the current row when that row already matches. The
        // grid is repainted only while marking is on.
        find(+1, true);
        if (m_view && m_ownDelegate)
            m_view->viewport()->update();
    });
    connect(m_next, &QToolButton::clicked, this, &GridSearchBar::findNext);
    connect(m_prior, &QToolButton::clicked, this, &GridSearchBar::findPrior);
    connect(m_close, &QToolButton::clicked, this, &GridSearchBar::closeBar);
    connect(m_mark, &QToolButton::toggled, this, &GridSearchBar::setMarking);
    connect(m_case, &QCheckBox::toggled, this, [this] {
        find(+1, true);
        if (m_view && m_ownDelegate)
            m_view->viewport()->update();
    });
    // Stays hidden until openBar.
    hide();
}

GridSearchBar::~GridSearchBar() = default;

void GridSearchBar::openBar()
{
    // As an overlay, the bar is sized to the grid's width and its own height hint, placed on the
    // bottom edge and raised above the grid's viewport.
    if (m_view && parentWidget() == m_view.data()) {
        const int height = sizeHint().height();
        setGeometry(0, m_view->height() - height, m_view->width(), height);
        raise();
    }
    show();
    m_edit->setFocus();
    // Selecting the old text lets a new search replace it by typing.
    m_edit->selectAll();
}

void GridSearchBar::closeBar()
{
    // Unchecking the mark button goes through setMarking and restores the view's own delegate.
    m_mark->setChecked(false);
    hide();
    if (m_view)
        m_view->setFocus();
}

bool GridSearchBar::findNext()
{
    return find(+1, false);
}

bool GridSearchBar::findPrior()
{
    return find(-1, false);
}

bool GridSearchBar::matches(const QModelIndex &cell) const
{
    const QString text = m_edit->text();
    // Empty search text or an invalid index never matches.
    if (text.isEmpty() || !cell.isValid())
        return false;
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A substring test on the cell's display text, so "Ber" matches "Berlin".
    return cell.data(Qt::DisplayRole).toString().contains(text, cs);
}

bool GridSearchBar::find(int direction, bool includeCurrent)
{
    // With no view, model or text, the result counts as found so the edit is not tinted, yet false
    // is returned.
    if (!m_view || m_view->model() == nullptr || m_edit->text().isEmpty()) {
        showFound(true);
        return false;
    }
    const QAbstractItemModel &model = *m_view->model();
    QVector<QModelIndex> rows;
    collectRows(model, m_view->rootIndex(), qobject_cast<QTreeView *>(m_view.data()) != nullptr, rows);
    const int n = int(rows.size());
    const QModelIndex current = m_view->currentIndex();
    int position = -1;
    // The current index is located by row and parent only, so its column does not matter.
    for (int i = 0; i < n && current.isValid(); ++i) {
        if (rows.at(i).row() == current.row() && rows.at(i).parent() == current.parent()) {
            position = i;
            break;
        }
    }
    // Example with n = 5 and current position 3, searching forward: steps 1 to 5 visit positions
    // 4, 0, 1, 2, 3, so the current row is checked last. With includeCurrent the order is 3, 4, 0,
    // 1, 2. Without a current row, base -1 forward starts at 0 and base n backward starts at 4.
    const int base = position >= 0 ? position : (direction > 0 ? -1 : n);
    const int first = includeCurrent && position >= 0 ? 0 : 1;
    // With no rows, n is 0 and the loop does not run, so the modulo below never divides by zero.
    for (int step = first; step < first + n; ++step) {
        // Adding n before the second modulo maps negative values into range: base 0, backward,
        // step 1 gives -1 % 5 = -1, and then 4.
        const QModelIndex row = rows.at(((base + direction * step) % n + n) % n);
        // Columns are tried left to right, and hidden ones are skipped.
        for (int c = 0; c < model.columnCount(row.parent()); ++c) {
            const QModelIndex cell = model.index(row.row(), c, row.parent());
            if (!columnShown(m_view, c) || !matches(cell))
                continue;
            // The cursor keeps its column when that one is shown.
            const int column = current.isValid() && columnShown(m_view, current.column()) ? current.column() : c;
            const QModelIndex target = model.index(row.row(), column, row.parent());
            m_view->setCurrentIndex(target);
            m_view->scrollTo(target);
            showFound(true);
            return true;
        }
    }
    showFound(false);
    return false;
}

void GridSearchBar::showFound(bool found)
{
    m_edit->setProperty("noMatch", !found);
    // When nothing is found, the edit gets a fixed background colour; when something is found, the
    // sheet is cleared. The noMatch property mirrors the same state.
    m_edit->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background-color: #ffd6d6; }"));
}

void GridSearchBar::setMarking(bool on)
{
    // Returns when the requested state is already in effect, so the view's own delegate is never
    // wrapped twice.
    if (!m_view || on == !m_ownDelegate.isNull())
        return;
    if (on) {
        m_ownDelegate = m_view->itemDelegate();
        // The marking delegate is parented to the bar and reads the bar's current text on every
        // paint.
        m_view->setItemDelegate(new MarkingDelegate(*this, m_ownDelegate, this));
    } else {
        QAbstractItemDelegate *marking = m_view->itemDelegate();
        m_view->setItemDelegate(m_ownDelegate);
        m_ownDelegate = nullptr;
        // Only a delegate owned by this bar is deleted, and through deleteLater rather than at
        // once.
        if (marking && marking->parent() == this)
            marking->deleteLater();
    }
    m_view->viewport()->update();
}

bool GridSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Find) && (watched == m_view.data() || watched == m_edit)) {
            openBar();
            // Consumed, so Ctrl+F does not reach other handlers.
            return true;
        }
        if (watched == m_edit) {
            // Escape and Enter belong to the bar, not to the dialog around it.
            if (key->key() == Qt::Key_Escape) {
                closeBar();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (key->modifiers() & Qt::ShiftModifier)
                    findPrior();
                else
                    findNext();
                return true;
            }
        }
    } else if (event->type() == QEvent::Resize && watched == m_view.data() && parentWidget() == m_view.data() &&
               isVisible()) {
        // Keeps the overlay on the grid's lower edge after the grid resizes; a hidden bar is
        // placed when it is opened.
        const int height = sizeHint().height();
        setGeometry(0, m_view->height() - height, m_view->width(), height);
    }
    // All other events pass through unchanged.
    return QWidget::eventFilter(watched, event);
}

} // namespace quendo::ui
