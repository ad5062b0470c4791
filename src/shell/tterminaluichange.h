#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace quendo::shell {

// "Einstellungen zur Bildschirmskalierung ändern ...": the workstation's
// scaling settings; OK writes them to its terminal settings file.
class TTerminalUIChange : public QDialog
{
    Q_OBJECT
public:
    TTerminalUIChange(app::TerminalSettings &settings, QString programDir, QString terminalId, const ui::FormLook &look,
                      QWidget *parent = nullptr);

public slots:
    void OKBtnClick();

private:
    app::TerminalSettings &m_settings;
    QString m_programDir;
    QString m_terminalId;
    QSpinBox *m_width;
    QSpinBox *m_height;
    QSpinBox *m_minFont;
    QSpinBox *m_maxFont;
    QCheckBox *m_doMenu;
    QCheckBox *m_doDialogs;
};

} // namespace quendo::shell
