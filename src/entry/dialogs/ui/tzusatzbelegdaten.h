#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quendo::entry::dialogs {
class VoucherData;
}

namespace quendo::entry::dialogs::ui {

// "zusätzliche Belegdaten": statistical period and reference voucher number.
// Only "&OK" takes the fields; Escape closes the dialog without taking them.
class TZusatzBelegdaten : public QDialog
{
    Q_OBJECT
public:
    TZusatzBelegdaten(VoucherData &logic, const QString &caption, const quendo::ui::FormLook &look,
                      QWidget *parent = nullptr);

    QLineEdit *periodEdit() const { return m_periode; }
    QLineEdit *referenceEdit() const { return m_bezBelNr; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void SPeriodeEditExit();
    void OKBtnClick();

private:
    void refuse();

    VoucherData &m_logic;
    QLineEdit *m_periode;
    QLineEdit *m_bezBelNr;
    QPushButton *m_ok;
};

} // namespace quendo::entry::dialogs::ui
