/*
 * Builds the dialog in which the user picks the fiscal year and the target folder of the tax-audit
 * export, and hands both back cleaned up. The folder is shown with native separators, but folder()
 * returns it trimmed and converted from native separators. The Export button is enabled only while
 * that cleaned folder is non-empty and at least one year is offered. updateOk runs on every edit
 * of the folder and once after construction.
 */
#include "tdatenueberlassung.h"

#include "audit/auditcommand.h"

#include "app/helpandsupport.h"
#include "ui/helpbutton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quendo::audit::ui {

TDatenueberlassung::TDatenueberlassung(const QStringList &years, const QString &year, const QString &folder,
                                       const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_year(new QComboBox(this)), m_folder(new QLineEdit(this)), m_ok(nullptr)
{
    setObjectName(QStringLiteral("Datenueberlassung"));
    setWindowTitle(QStringLiteral("Datenträgerüberlassung für die Betriebsprüfung"));
    m_year->setObjectName(QStringLiteral("JahrCombo"));
    m_year->addItems(years);
    // A year that is not in the list gives indexOf -1, so the first entry is preselected instead.
    m_year->setCurrentIndex(std::max(0, int(years.indexOf(year))));
    m_folder->setObjectName(QStringLiteral("OrdnerEdit"));
    m_folder->setText(QDir::toNativeSeparators(folder));
    // A path must be readable whole, and Enter in the field exports.
    m_folder->setMinimumWidth(360);
    auto *choose = new QPushButton(QStringLiteral("..."), this);
    choose->setObjectName(QStringLiteral("OrdnerButton"));
    // Keeps the chooser button from becoming the default when it has focus, so the default stays
    // on Export.
    choose->setAutoDefault(false);

    auto *note = new QLabel(QStringLiteral("Die Daten des Geschäftsjahres werden als CSV-Dateien mit der Beschreibung "
                                           "index.xml in den Ordner geschrieben. Der Ordner muss leer sein oder "
                                           "nur eine frühere Datenüberlassung enthalten."),
                            this);
    note->setWordWrap(true);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Geschäftsjahr:"), m_year);
    // A row holding a layout gets no buddy of its own: without one the
    // label would show its "&".
    auto *folderLabel = new QLabel(QStringLiteral("&Zielordner:"), this);
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, folderRow);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&Exportieren"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &TDatenueberlassung::OrdnerButtonClick);
    connect(m_folder, &QLineEdit::textChanged, this, &TDatenueberlassung::updateOk);
    quendo::ui::connectHelp(help, this, app::topicPageName(AuditExportCommand::kHelpTopic), look.programDir);
    quendo::ui::PrepareForm(this, look, false);
    // Sets the initial state of Export, because the text was set before textChanged was connected.
    updateOk();
}

QString TDatenueberlassung::year() const
{
    return m_year->currentText();
}

QString TDatenueberlassung::folder() const
{
    // Trimming means surrounding blanks are not part of the folder, and an entry of only blanks
    // reads as empty.
    return QDir::fromNativeSeparators(m_folder->text().trimmed());
}

void TDatenueberlassung::OrdnerButtonClick()
{
    // The folder dialog opens at the current entry. A cancelled dialog returns an empty string and
    // leaves the field unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Zielordner wählen"), folder());
    if (!chosen.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(chosen));
}

void TDatenueberlassung::updateOk()
{
    m_ok->setEnabled(!folder().isEmpty() && m_year->count() > 0);
}

} // namespace quendo::audit::ui
