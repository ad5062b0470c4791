#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendo::receipts {
class ReceiptCommand;
}

namespace quendo::receipts::ui {

// "Quittungsdruck ...", the dialog of the menu command "&Quittung": register,
// line, print; the logic decides what is enabled and shown.
class TQuittung : public QDialog
{
    Q_OBJECT
public:
    TQuittung(ReceiptCommand &logic, const QString &programDir, QWidget *parent = nullptr);

    void KasseBtnClick();
    void ZeileBtnClick();
    void DruckenBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();

    ReceiptCommand &m_logic;
    QLineEdit *m_kasse = nullptr;
    QPushButton *m_kasseBtn = nullptr;
    QLineEdit *m_zeile = nullptr;
    QPushButton *m_zeileBtn = nullptr;
    QLabel *m_belegart = nullptr;
    QLabel *m_druckdatum = nullptr;
    QPushButton *m_drucken = nullptr;
};

} // namespace quendo::receipts::ui
