/*
 * Declares the new-client wizard dialog. Public accessors expose its edits, buttons and result
 * label, and its slots are public so outside code can drive and read the dialog. ClientCreation
 * does the checking and the creation, and the optional gauge view shows progress.
 */
#pragma once

#include "masterdata/clientcreation.h"
#include "ui/formlook.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quendo::reports {
class GaugeView;
}

namespace quendo::masterdata::ui {

// The new-client assistant: welcome, number and short name, summary, done.
class TAssist : public QDialog
{
    Q_OBJECT
public:
    // Without a gauge view the assistant shows its own progress box.
    TAssist(ClientCreation &logic, const quendo::ui::FormLook &look, reports::GaugeView *gaugeView = nullptr,
            QWidget *parent = nullptr);
    ~TAssist() override;

    // Current page, counted from 1.
    int page() const;
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *shortNameEdit() const { return m_shortName; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *createdLine() const { return m_createdLine; }

public slots:
    void WeiterBtnClick();
    void ZurueckBtnClick();
    void AbbrechenBtnClick();
    void MandantennummerChange();

private:
    void showPage(int page);
    void create();

    // Not owned; it must outlive the dialog.
    ClientCreation &m_logic;
    // Set only when the constructor got no gauge view.
    std::unique_ptr<reports::GaugeView> m_ownGauge;
    // Never null after the constructor: it points either at the caller's view or at m_ownGauge.
    reports::GaugeView *m_gaugeView = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_shortName = nullptr;
    // The checked number and short name; create() takes its values from these two labels.
    QLabel *m_summaryNumber = nullptr;
    QLabel *m_summaryShortName = nullptr;
    QLabel *m_createdLine = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quendo::masterdata::ui
