/*
 * Declares the fiscal-year and folder dialog of the tax-audit export, with accessors to its combo
 * box, folder field and Export button.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quendo::audit::ui {

// Fiscal year and target folder of the tax-audit export.
class TDatenueberlassung : public QDialog
{
    Q_OBJECT

public:
    TDatenueberlassung(const QStringList &years, const QString &year, const QString &folder,
                       const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QString year() const;
    QString folder() const;

    // These return the widgets themselves. Setting the folder text through ordnerEdit() still runs
    // updateOk via textChanged.
    QComboBox *jahrCombo() const { return m_year; }
    QLineEdit *ordnerEdit() const { return m_folder; }
    QPushButton *okButton() const { return m_ok; }

private:
    void OrdnerButtonClick();
    void updateOk();

    QComboBox *m_year;
    QLineEdit *m_folder;
    QPushButton *m_ok;
};

} // namespace quendo::audit::ui
