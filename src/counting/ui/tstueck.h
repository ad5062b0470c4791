/*
 * Declares the denomination assistant dialog over an AmountDenomination, together with the report
 * services used to print its list. The accessors expose the page widgets and buttons. The slots
 * step through the logic's steps and print, and done is overridden so the logic is closed once
 * when the dialog ends. The private members keep the grid and the edit fields above it in step
 * with the logic.
 */
#pragma once

#include "counting/denominations.h"

#include "ui/formlook.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::counting {
class AmountDenomination;
}

namespace quendo::counting::ui {

// The denomination assistant: how many amounts, the amounts, their split
// into notes and coins with the printed list.
class TStueck : public QDialog
{
    Q_OBJECT
public:
    TStueck(AmountDenomination &logic, reports::ReportServices &services, const quendo::ui::FormLook &look,
            QWidget *parent = nullptr);

    QLabel *stepTitle() const { return m_stepTitle; }
    QSpinBox *countBox() const { return m_count; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *textEdit() const { return m_text; }
    QLineEdit *amountEdit() const { return m_amount; }
    QLabel *totalLabel() const { return m_total; }
    // The index must be 0 to kDenominationCount − 1, in denominations() order.
    QLabel *pieceLabel(int index) const { return m_pieces[index]; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *printButton() const { return m_print; }

public slots:
    void nextBTNClick();
    void backBTNClick();
    void PrintBtnClick();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCountPage();
    QWidget *buildAmountsPage();
    QWidget *buildSplitPage();
    void showStep();
    void fillGrid();
    void showRow(int row);
    void takeText();
    void takeAmount();
    void gridItemChanged(int row, int column);

    // Held by reference, so the logic and the services must outlive the dialog.
    AmountDenomination &m_logic;
    reports::ReportServices &m_services;
    QLabel *m_stepTitle = nullptr;
    QStackedWidget *m_pages = nullptr;
    QSpinBox *m_count = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_lfnr = nullptr;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_total = nullptr;
    // One piece-count label per denomination, filled on step three.
    std::array<QLabel *, kDenominationCount> m_pieces{};
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_print = nullptr;
    // The logic row shown in the edit fields and written by takeText and takeAmount.
    int m_row = 0;
    // Set while the code itself writes grid cells, so that the grid's change signals are ignored.
    bool m_filling = false;
    // Set by the first done call so that FormClose runs only once.
    bool m_closed = false;
};

} // namespace quendo::counting::ui
