/*
 * Declares the dialog that edits the update address, the proxy (address, port, user, password),
 * two colour schemes and a mode checkbox. It holds ProgramParameters and Prompts by reference, so
 * the caller must keep both alive while the dialog exists. The stored applyLook callback lets a
 * scheme change take effect before OK is pressed. Slots carry the user's actions, and reject is
 * overridden so that closing the window goes through the dialog's own handling rather than
 * QDialog's default.
 */
#pragma once

#include "programparametersaction.h"

#include "update/programparameters.h"

#include "ui/formlook.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quendo::update::ui {

// "Programmparameter bearbeiten...": update address, proxy and look.
class TSwitchPGM : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 70;

    // applyLook re-applies a chosen colour scheme at once to the open windows.
    TSwitchPGM(ProgramParameters &logic, app::Prompts &prompts, const quendo::ui::FormLook &look,
               std::function<void(const app::ProgramSettings &)> applyLook, QWidget *parent = nullptr);

    // These hand out the dialog's own widget pointers, which are null until the dialog builds its
    // widgets.
    QLineEdit *urlEdit() const { return m_url; }
    QCheckBox *proxyBox() const { return m_useProxy; }
    QLineEdit *proxyIpEdit() const { return m_ip; }
    QLineEdit *proxyPortEdit() const { return m_port; }
    QLineEdit *proxyUserEdit() const { return m_user; }
    QLineEdit *proxyPasswordEdit() const { return m_password; }
    QComboBox *colorSchemeBox() const { return m_colorSchema; }
    QComboBox *tableColorSchemeBox() const { return m_tableColorSchema; }
    QCheckBox *tsModusBox() const { return m_tsModus; }
    // The values as shown (without the typed password).
    app::ProgramSettings shownValues() const;

public slots:
    void OKBtnClick();
    void AbbruchBtnClick();
    void ProxyCheckClick();
    void ColorSchemaChange();

protected:
    void reject() override;

private:
    ProgramParameters &m_logic;
    app::Prompts &m_prompts;
    std::function<void(const app::ProgramSettings &)> m_applyLook;
    app::ProgramSettings m_original;
    // Raw pointers into the dialog's widget tree; the accessors above return them unchanged.
    QLineEdit *m_url = nullptr;
    QCheckBox *m_useProxy = nullptr;
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_colorSchema = nullptr;
    QComboBox *m_tableColorSchema = nullptr;
    QCheckBox *m_tsModus = nullptr;
    bool m_done = false;
};

} // namespace quendo::update::ui
