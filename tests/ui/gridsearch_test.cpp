/*
 * Tests the search bar that form preparation attaches to grids and tree lists, and the tooltips it
 * gives to record navigators. The fixture builds a shown dialog with a five-row table, runs
 * PrepareForm and then fetches the bar with GridSearchBar::of. The tests drive the bar with
 * Ctrl+F, typed text, Enter, Escape and its buttons. They check the current row, visibility, the
 * grid's delegate and the dialog's result. A local RecordNavigator with ten tool buttons is
 * declared in the namespace where the preparation looks for navigators.
 */
#include "ui/formlook.h"
#include "ui/gridsearchbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Stands in for the master-data record navigator, which this suite does not
// link: the form preparation knows navigators by their class name only, so
// the stand-in carries the real one (and its ten buttons in their order).
namespace quendo::masterdata::ui {
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit RecordNavigator(QWidget *parent) : QWidget(parent)
    {
        // Each button gets a numbered tooltip, so the navigator test can read them back by
        // position and tell which hints were kept and which were replaced.
        for (int i = 0; i < 10; ++i) {
            auto *button = new QToolButton(this);
            button->setToolTip(QStringLiteral("eigener Hinweis %1").arg(i));
        }
    }
};
} // namespace quendo::masterdata::ui

namespace quendo::test {
namespace {

// Delivers the key press synchronously to the target's event handling, so its effect is visible on
// the next line; no key release follows.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

// A dialog with a grid of short names under a heading, and OK as its default
// button, as the choice dialogs are built.
class GridSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Column 0 holds 1 to 5 and column 1 the names. "Bank" is row 1 and "Bankgebühren" is row
        // 3, the two rows that the search tests expect to match "bank".
        for (const char *name : {"Kasse", "Bank", "Porto", "Bankgebühren", "Miete"})
            model.appendRow(
                {new QStandardItem(QString::number(model.rowCount() + 1)), new QStandardItem(QString::fromUtf8(name))});
        grid = new QTableView(&dialog);
        grid->setModel(&model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto *ok = new QPushButton("&OK", &dialog);
        // OK is the default button, so Enter would accept the dialog; the Enter test relies on
        // this to show that the search edit keeps Enter from reaching it.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(grid, 1);
        layout->addWidget(ok);
        ui::FormLook look;
        look.userSettings = {};
        ui::PrepareForm(&dialog, look);
        // Shown before the tests run because isVisible() on a child is false while its window is
        // hidden, which the visibility checks depend on.
        dialog.show();
        bar = ui::GridSearchBar::of(grid);
    }

    // Returns -1 while the grid has no current index.
    int currentRow() const { return grid->currentIndex().row(); }

    QDialog dialog;
    QStandardItemModel model;
    QTableView *grid = nullptr;
    ui::GridSearchBar *bar = nullptr;
};

TEST_F(GridSearchTest, EveryGridGetsAHiddenBarWithTheGermanTexts)
{
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), grid->parentWidget()) << "the bar lies under the grid, not over it";
    EXPECT_EQ(bar->nextButton()->text(), "nächster");
    EXPECT_EQ(bar->nextButton()->toolTip(), "... nächster Eintrag.");
    EXPECT_EQ(bar->priorButton()->text(), "vorheriger");
    EXPECT_EQ(bar->priorButton()->toolTip(), "... vorheriger Eintrag.");
    EXPECT_EQ(bar->markButton()->text(), "markieren");
    EXPECT_EQ(bar->markButton()->toolTip(), "... Übereinstimmungen markieren.");
    EXPECT_EQ(bar->closeButton()->toolTip(), "... Suche ausblenden.");
    EXPECT_EQ(bar->caseBox()->text(), "Groß/Kleinschr.");

    // Ctrl+F is sent to the grid itself, not to the dialog.
    press(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->searchEdit()->isVisible());
    EXPECT_TRUE(bar->nextButton()->isVisible());
    EXPECT_TRUE(bar->priorButton()->isVisible());
    EXPECT_FALSE(bar->markButton()->isVisible()) << "the case and mark options are not shown";
    EXPECT_FALSE(bar->caseBox()->isVisible());

    // A second preparation (the look re-applied) adds no second bar.
    ui::PrepareForm(&dialog, ui::FormLook{.userSettings = {}});
    EXPECT_EQ(dialog.findChildren<ui::GridSearchBar *>().size(), 1);
}

TEST_F(GridSearchTest, SearchMovesTheCurrentRowAndWrapsRound)
{
    press(grid, Qt::Key_F, Qt::ControlModifier);
    // Setting the text searches at once. "BANK" makes row 1 current, findNext moves to row 3 and
    // then wraps back to row 1, and findPrior wraps back to row 3.
    bar->searchEdit()->setText("BANK");
    EXPECT_EQ(currentRow(), 1) << "letter case is ignored";
    EXPECT_TRUE(bar->findNext());
    EXPECT_EQ(currentRow(), 3);
    EXPECT_TRUE(bar->findNext());
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(bar->findPrior());
    EXPECT_EQ(currentRow(), 3);

    // Enter goes on searching and leaves the dialog open; Shift+Enter goes back.
    press(bar->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(currentRow(), 1);
    press(bar->searchEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_TRUE(dialog.isVisible());

    // A text with no match leaves row 3 current and sets the edit's dynamic property noMatch.
    bar->searchEdit()->setText("Kontoauszug");
    EXPECT_EQ(currentRow(), 3) << "no match keeps the row";
    EXPECT_TRUE(bar->searchEdit()->property("noMatch").toBool());

    bar->searchEdit()->setText("bank");
    // With the case box checked, "bank" matches neither "Bank" nor "Bankgebühren"; the box still
    // works although it is not shown.
    bar->caseBox()->setChecked(true);
    EXPECT_FALSE(bar->findNext()) << "with the case option the small letters do not match";
    bar->searchEdit()->setText("Bank");
    EXPECT_TRUE(bar->findNext());
}

TEST_F(GridSearchTest, EscapeHidesTheBarButLeavesTheDialogOpen)
{
    press(grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    press(bar->searchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    // The result stays 0, the value of QDialog::Rejected, because the bar took the Escape and the
    // dialog was neither accepted nor closed.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(GridSearchTest, MarkingPaintsThroughTheGridsOwnDelegate)
{
    // The grid's own delegate is kept so the test can check that marking swaps in another delegate
    // and that closing the bar puts the original back.
    QAbstractItemDelegate *own = grid->itemDelegate();
    bar->searchEdit()->setText("bank");
    bar->markButton()->setChecked(true);
    EXPECT_NE(grid->itemDelegate(), own);
    // matches() tests an index against the current text. In column 1, row 3 "Bankgebühren"
    // contains "bank" when letter case is ignored, and row 2 "Porto" does not.
    EXPECT_TRUE(bar->matches(model.index(3, 1)));
    EXPECT_FALSE(bar->matches(model.index(2, 1)));
    bar->closeButton()->click();
    EXPECT_EQ(grid->itemDelegate(), own);
    EXPECT_FALSE(bar->isVisible());
}

// Tree widgets get a bar as well; typing "9996" makes the third top-level item current.
TEST(GridSearchTree, TreeListsSearchTheirRowsToo)
{
    QDialog dialog;
    auto *list = new QTreeWidget(&dialog);
    list->setColumnCount(2);
    for (const char *enr : {"1000", "2000", "9996"})
        new QTreeWidgetItem(list, {QString::fromLatin1(enr), QStringLiteral("Mandant %1").arg(enr)});
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    ui::PrepareForm(&dialog, ui::FormLook{.userSettings = {}});
    ui::GridSearchBar *bar = ui::GridSearchBar::of(list);
    ASSERT_NE(bar, nullptr);
    bar->searchEdit()->setText("9996");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
}

// The navigator named BTRNavigator gets all ten German hints in button order. For the unnamed one,
// only buttons 0 to 3 are checked: buttons 1 and 2 get short hints, and buttons 0 and 3 keep the
// tooltips set in the constructor.
TEST(NavigatorHints, BtrNavigatorGetsTheFullSetOthersTheShortOne)
{
    QDialog dialog;
    auto *btr = new masterdata::ui::RecordNavigator(&dialog);
    btr->setObjectName("BTRNavigator");
    auto *other = new masterdata::ui::RecordNavigator(&dialog);
    ui::PrepareForm(&dialog, ui::FormLook{.userSettings = {}});

    QStringList full;
    for (QToolButton *b : btr->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        full << b->toolTip();
    EXPECT_EQ(full, QStringList({"erster Datensatz", "vorheriger Datensatz", "nächster Datensatz", "letzter Datensatz",
                                 "Datensatz hinzufügen", "Datensatz löschen", "Datensatz bearbeiten",
                                 "Datensatz speichern", "Änderungen am Datensatz verwerfen", "Anzeige aktualisieren"}));

    const QList<QToolButton *> buttons = other->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(buttons.at(0)->toolTip(), "eigener Hinweis 0") << "an empty hint keeps the button's own";
    EXPECT_EQ(buttons.at(1)->toolTip(), "... vorheriger");
    EXPECT_EQ(buttons.at(2)->toolTip(), "... nächster");
    EXPECT_EQ(buttons.at(3)->toolTip(), "eigener Hinweis 3");
}

} // namespace
} // namespace quendo::test

#include "gridsearch_test.moc"
