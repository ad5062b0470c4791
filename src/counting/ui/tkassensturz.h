/*
 * Declares the count-screen dialog over a CountList, together with the report services used for
 * printing. The accessors expose its fields, labels and buttons, by denomination index or by role.
 * The slots forward the register and print buttons to the logic, and done is overridden so the
 * logic is closed when the dialog ends.
 */
#pragma once

#include "counting/denominations.h"

#include "ui/formlook.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::counting {
class CountList;
}

namespace quendo::counting::ui {

// The count screen: fifteen count fields, the counted total, the book
// balance and the difference, kept up to date while the user types.
class TKassensturz : public QDialog
{
    Q_OBJECT
public:
    // The logic must have run FormCreate.
    TKassensturz(CountList &logic, reports::ReportServices &services, const quendo::ui::FormLook &look,
                 QWidget *parent = nullptr);

    // The index must be 0 to kDenominationCount − 1; std::array's operator[] does not check it.
    QLineEdit *countEdit(int index) const { return m_counts[index]; }
    QLabel *registerLabel() const { return m_register; }
    QLabel *countedLabel() const { return m_counted; }
    QLabel *bookCaptionLabel() const { return m_bookCaption; }
    QLabel *bookLabel() const { return m_book; }
    QLabel *differenceLabel() const { return m_difference; }
    QPushButton *registerButton() const { return m_registerBtn; }
    QPushButton *printButton() const { return m_printBtn; }
    QPushButton *okButton() const { return m_okBtn; }

public slots:
    void KasseBtnClick();
    void PrintBtnClick();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGroup(const QString &title, bool notes);
    void showCounts();
    void showAmounts();
    int indexOf(QObject *edit) const;

    // Both are held by reference, so the logic and the services must outlive the dialog.
    CountList &m_logic;
    reports::ReportServices &m_services;
    // One field per denomination in denominations() order, filled by the two buildGroup calls.
    std::array<QLineEdit *, kDenominationCount> m_counts{};
    QLabel *m_register = nullptr;
    QLabel *m_counted = nullptr;
    QLabel *m_bookCaption = nullptr;
    QLabel *m_book = nullptr;
    QLabel *m_difference = nullptr;
    QPushButton *m_registerBtn = nullptr;
    QPushButton *m_printBtn = nullptr;
    QPushButton *m_okBtn = nullptr;
    // Set by the first done call so that FormClose runs only once.
    bool m_closed = false;
};

} // namespace quendo::counting::ui
