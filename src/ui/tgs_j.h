/*
 * Declares the fiscal-year dialog, which drives a FiscalYearEntry by reference, so the logic must
 * outlive it.
 */
#pragma once

#include "formlook.h"

#include <QDialog>

class QLineEdit;

namespace quendo::app {
class FiscalYearEntry;
}

namespace quendo::ui {

// "Geschäftsjahr anlegen/wechseln".
class TGS_J : public QDialog
{
    Q_OBJECT
public:
    TGS_J(app::FiscalYearEntry &logic, const FormLook &look, QWidget *parent = nullptr);

    // Lets callers read or fill the year directly.
    QLineEdit *yearEdit() const { return m_year; }

public slots:
    void JahrEditExit();
    void OkBtnClick();
    void AbbruchBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Overridden so each way of ending reaches the logic.
    void done(int result) override;

private:
    app::FiscalYearEntry &m_logic;
    QLineEdit *m_year;
};

} // namespace quendo::ui
