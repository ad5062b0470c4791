/*
 * A dialog for one workstation's screen-scaling settings: two spin boxes for the screen width and
 * height, two for the minimum and maximum font size of menus, and two check boxes. The constructor
 * fills the widgets from the settings object it keeps a reference to. Only OK copies the widget
 * values back into that same object and saves them under the program directory and terminal id.
 * Cancel only rejects, so the caller's settings stay as they were.
 */
#include "tterminaluichange.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quendo::shell {

namespace {

// The range is 0..maximum, and setValue clamps into it. A stored width of 25000 therefore shows as
// 20000, and that clamped value is what OK would save.
QSpinBox *spinBox(QWidget *parent, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setValue(value);
    return box;
}

} // namespace

TTerminalUIChange::TTerminalUIChange(app::TerminalSettings &settings, QString programDir, QString terminalId,
                                     const ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_programDir(std::move(programDir)), m_terminalId(std::move(terminalId)),
      m_width(spinBox(this, 20000, settings.defaultWidth)), m_height(spinBox(this, 20000, settings.defaultHeight)),
      m_minFont(spinBox(this, 72, settings.defaultMinFontSize)),
      m_maxFont(spinBox(this, 72, settings.defaultMaxFontSize)),
      m_doMenu(new QCheckBox(QStringLiteral("Menüs skalieren"), this)),
      m_doDialogs(new QCheckBox(QStringLiteral("Dialoge skalieren"), this))
{
    setObjectName(QStringLiteral("TerminalUIChange"));
    setWindowTitle(QStringLiteral("Einstellungen zur Bildschirmskalierung ändern ..."));
    m_doMenu->setChecked(settings.doMenu);
    m_doDialogs->setChecked(settings.doDialogs);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Bildschirmbreite"), m_width);
    form->addRow(QStringLiteral("Bildschirmhöhe"), m_height);
    form->addRow(QStringLiteral("Schriftgröße für Menüs etc. minimal"), m_minFont);
    form->addRow(QStringLiteral("Schriftgröße für Menüs etc. maximal"), m_maxFont);
    form->addRow(QString(), m_doMenu);
    form->addRow(QString(), m_doDialogs);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TTerminalUIChange::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized
    // by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::PrepareForm(this, look);
}

// The referenced settings are overwritten in place field by field, so the caller's object holds
// the new values as soon as OK is pressed.
void TTerminalUIChange::OKBtnClick()
{
    m_settings.defaultWidth = m_width->value();
    m_settings.defaultHeight = m_height->value();
    m_settings.defaultMinFontSize = m_minFont->value();
    m_settings.defaultMaxFontSize = m_maxFont->value();
    m_settings.doMenu = m_doMenu->isChecked();
    m_settings.doDialogs = m_doDialogs->isChecked();
    // The save runs before accept(), so the dialog closes only once the save call has returned.
    app::SaveTerminalSettings(m_programDir, m_terminalId, m_settings);
    accept();
}

} // namespace quendo::shell
