/*
 * The program parameters dialog for the update address, proxy, colour schemes and terminal server
 * mode. Widgets are filled from logic.values(), and a copy is kept in m_original. shownValues lays
 * the widget contents over that copy, so settings the dialog does not show keep their stored
 * value. A colour change is previewed at once through applyLook. OK saves through
 * ProgramParameters::save. Cancel, Escape and closing go through reject, which asks through
 * ProgramParameters::cancel and undoes the preview when the stored colours differ.
 */
#include "tswitchpgm.h"

#include "app/helpandsupport.h"
#include "app/prompts.h"
#include "ui/helpbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quendo::update::ui {

// m_original is taken once here, before any edit; applyLook may be empty, and every call checks
// it.
TSwitchPGM::TSwitchPGM(ProgramParameters &logic, app::Prompts &prompts, const quendo::ui::FormLook &look,
                       std::function<void(const app::ProgramSettings &)> applyLook, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_prompts(prompts), m_applyLook(std::move(applyLook)),
      m_original(logic.values())
{
    setObjectName(QStringLiteral("SwitchPGM"));
    setWindowTitle(QStringLiteral("Programmparameter bearbeiten..."));
    const app::ProgramSettings &values = logic.values();

    auto *page = new QWidget(this);
    auto *addressGroup = new QGroupBox(QStringLiteral("Internetadresse"), page);
    m_url = new QLineEdit(values.currentUrl, addressGroup);
    (new QVBoxLayout(addressGroup))->addWidget(m_url);

    auto *proxyGroup = new QGroupBox(QStringLiteral("Einstellungen zum Proxy-Server"), page);
    m_useProxy = new QCheckBox(QStringLiteral("Proxyserver verwenden"), proxyGroup);
    m_useProxy->setChecked(values.useProxy);
    m_ip = new QLineEdit(values.proxyIp, proxyGroup);
    m_port = new QLineEdit(values.proxyPort, proxyGroup);
    m_user = new QLineEdit(values.proxyUser, proxyGroup);
    // The stored password never comes back into the field; a typed one
    // replaces it, an empty field keeps it.
    m_password = new QLineEdit(proxyGroup);
    m_password->setEchoMode(QLineEdit::Password);
    if (logic.hasStoredPassword())
        m_password->setPlaceholderText(QStringLiteral("(gespeichert - leer lassen, um es zu behalten)"));
    auto *proxyForm = new QFormLayout(proxyGroup);
    proxyForm->addRow(m_useProxy);
    proxyForm->addRow(QStringLiteral("IP-Adresse"), m_ip);
    proxyForm->addRow(QStringLiteral("Anschluss"), m_port);
    proxyForm->addRow(QStringLiteral("Proxy-User"), m_user);
    proxyForm->addRow(QStringLiteral("Proxy-Paßwort"), m_password);
    connect(m_useProxy, &QCheckBox::toggled, this, &TSwitchPGM::ProxyCheckClick);

    auto *lookGroup = new QGroupBox(QStringLiteral("Systemfarben"), page);
    m_colorSchema = new QComboBox(lookGroup);
    m_colorSchema->addItems(ProgramParameters::colorSchemeNames());
    m_colorSchema->setCurrentIndex(values.colorSchema);
    m_tableColorSchema = new QComboBox(lookGroup);
    m_tableColorSchema->addItems(ProgramParameters::tableColorSchemeNames());
    m_tableColorSchema->setCurrentIndex(values.tableColorSchema);
    m_tsModus = new QCheckBox(QStringLiteral("Programm wird im Terminalservermodus ausgeführt"), lookGroup);
    m_tsModus->setChecked(values.tsModus);
    auto *lookForm = new QFormLayout(lookGroup);
    lookForm->addRow(QStringLiteral("Farbschema (Programmlayout)"), m_colorSchema);
    lookForm->addRow(QStringLiteral("Farbschema (Auswahl in Tabellen)"), m_tableColorSchema);
    lookForm->addRow(m_tsModus);
    // Both combos are connected after their indexes are set, so filling the dialog starts no
    // preview.
    connect(m_colorSchema, &QComboBox::currentIndexChanged, this, &TSwitchPGM::ColorSchemaChange);
    connect(m_tableColorSchema, &QComboBox::currentIndexChanged, this, &TSwitchPGM::ColorSchemaChange);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(addressGroup);
    pageLayout->addWidget(proxyGroup);
    pageLayout->addWidget(lookGroup);
    pageLayout->addStretch();
    auto *tabs = new QTabWidget(this);
    tabs->addTab(page, QStringLiteral("Internetupdate"));

    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    ok->setDefault(true);
    help->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TSwitchPGM::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSwitchPGM::AbbruchBtnClick);
    quendo::ui::connectHelp(help, this, app::topicPageName(TSwitchPGM::kHelpTopic), look.programDir);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(520, 480);
    // toggled fires only on a change, so one direct call sets the fields' enabled state for the
    // stored flag.
    ProxyCheckClick();
    quendo::ui::PrepareForm(this, look);
}

// Address, IP and port are trimmed, the user name is not. The password is always cleared because
// the typed one goes to save separately.
app::ProgramSettings TSwitchPGM::shownValues() const
{
    app::ProgramSettings values = m_original;
    values.currentUrl = m_url->text().trimmed();
    values.useProxy = m_useProxy->isChecked();
    values.proxyIp = m_ip->text().trimmed();
    values.proxyPort = m_port->text().trimmed();
    values.proxyUser = m_user->text();
    values.proxyPassword.clear();
    values.colorSchema = m_colorSchema->currentIndex();
    values.tableColorSchema = m_tableColorSchema->currentIndex();
    values.tsModus = m_tsModus->isChecked();
    return values;
}

void TSwitchPGM::ProxyCheckClick()
{
    // The password field is disabled with the others, but its text is still passed to save.
    for (QLineEdit *edit : {m_ip, m_port, m_user, m_password})
        edit->setEnabled(m_useProxy->isChecked());
}

void TSwitchPGM::ColorSchemaChange()
{
    if (m_applyLook)
        m_applyLook(shownValues());
}

void TSwitchPGM::OKBtnClick()
{
    // On failure the dialog stays open and m_done stays false, so a later cancel still asks.
    if (!m_logic.save(shownValues(), m_password->text())) {
        m_prompts.error(QStringLiteral("Die Programmparameter konnten nicht gespeichert werden."));
        return;
    }
    m_done = true;
    accept();
}

void TSwitchPGM::AbbruchBtnClick()
{
    reject();
}

void TSwitchPGM::reject()
{
    // m_done makes the question come at most once, and never after a successful OK.
    if (!m_done) {
        m_done = true;
        m_logic.cancel(shownValues(), m_password->text(), m_prompts);
        // Without saving, the look chosen here is taken back.
        const app::ProgramSettings now = m_logic.values();
        // After a Yes with a successful save, the stored colours equal the shown ones and nothing
        // changes. Example: stored scheme 0, scheme 3 picked, answer No: 0 differs from 3, so the
        // stored look is applied again. A failed save also restores the stored look.
        if (m_applyLook &&
            (now.colorSchema != shownValues().colorSchema || now.tableColorSchema != shownValues().tableColorSchema))
            m_applyLook(now);
    }
    QDialog::reject();
}

} // namespace quendo::update::ui
