/*
 * Builds the receipt dialog. It has two choice rows (register, then line), labels for the voucher
 * kind and print date, and the print, help and done buttons. The dialog holds no state of its own.
 * Each button, or a double-click on a read-only field, calls the matching ReceiptCommand step and
 * then showState. showState reads the texts, the colours and which controls are enabled back from
 * the logic.
 */
#include "tquittung.h"

#include "app/helpandsupport.h"
#include "receipts/receiptcommand.h"
#include "ui/helpbutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::receipts::ui {

TQuittung::TQuittung(ReceiptCommand &logic, const QString &programDir, QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("Quittung"));
    setWindowTitle(ReceiptCommand::caption());

    // Each choice row is a read-only field next to a "..." button. The field is watched by this
    // dialog, so a double-click works like the button.
    const auto choiceRow = [this](QGroupBox *box, const QString &name, const QString &hint, QLineEdit *&edit,
                                  QPushButton *&button) {
        auto *row = new QHBoxLayout(box);
        edit = new QLineEdit(box);
        edit->setObjectName(name + QStringLiteral("Edit"));
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        button = new QPushButton(QStringLiteral("..."), box);
        button->setObjectName(name + QStringLiteral("Btn"));
        button->setToolTip(hint);
        // Auto-default is turned off on all buttons, so pressing Enter does not start a choice or
        // a print.
        button->setAutoDefault(false);
        row->addWidget(edit, 1);
        row->addWidget(button);
    };
    auto *registerBox = new QGroupBox(QStringLiteral("1. Bitte wählen Sie eine Kasse aus ..."), this);
    choiceRow(registerBox, QStringLiteral("Kasse"), QStringLiteral("... Kasse auswählen."), m_kasse, m_kasseBtn);
    auto *lineBox = new QGroupBox(QStringLiteral("2. Bitte wählen Sie eine Kassenzeile aus ..."), this);
    choiceRow(lineBox, QStringLiteral("Zeile"), QStringLiteral("... Kassenzeile auswählen."), m_zeile, m_zeileBtn);

    auto *kindBox = new QGroupBox(QStringLiteral(" Belegart "), this);
    m_belegart = new QLabel(kindBox);
    m_belegart->setObjectName(QStringLiteral("BelegartLabel"));
    (new QHBoxLayout(kindBox))->addWidget(m_belegart);
    auto *dateBox = new QGroupBox(QStringLiteral(" Druckdatum "), this);
    m_druckdatum = new QLabel(dateBox);
    m_druckdatum->setObjectName(QStringLiteral("DruckdatumLabel"));
    (new QHBoxLayout(dateBox))->addWidget(m_druckdatum);
    auto *details = new QHBoxLayout;
    details->addWidget(kindBox);
    details->addWidget(dateBox);

    m_drucken = new QPushButton(QStringLiteral("Quittung drucken"), this);
    m_drucken->setObjectName(QStringLiteral("DruckenBtn"));
    m_drucken->setAutoDefault(false);
    auto *fertig = new QPushButton(QStringLiteral("&Fertig"), this);
    fertig->setObjectName(QStringLiteral("FertigBtn"));
    fertig->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeBtn"));
    help->setAutoDefault(false);
    // Help opens the topic of the receipt command from the program directory.
    quendo::ui::connectHelp(help, this, app::topicPageName(ReceiptCommand::kHelpTopic), programDir);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_drucken);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(fertig);

    // The status text is read once here, and showState does not update it.
    auto *status = new QLabel(logic.statusText(), this);
    status->setObjectName(QStringLiteral("StatusLabel"));
    status->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(registerBox);
    layout->addWidget(lineBox);
    layout->addLayout(details);
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(m_kasseBtn, &QPushButton::clicked, this, &TQuittung::KasseBtnClick);
    connect(m_zeileBtn, &QPushButton::clicked, this, &TQuittung::ZeileBtnClick);
    connect(m_drucken, &QPushButton::clicked, this, &TQuittung::DruckenBtnClick);
    // Done only accepts the dialog. The command frame does nothing further with the result.
    connect(fertig, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 300);
    // The first showState fills the fields from the logic's starting state before the dialog is
    // shown.
    showState();
}

void TQuittung::KasseBtnClick()
{
    m_logic.chooseRegister();
    showState();
}

void TQuittung::ZeileBtnClick()
{
    m_logic.chooseLine();
    showState();
}

void TQuittung::DruckenBtnClick()
{
    // What gets printed, and whether printing is possible, is decided by the logic. The dialog
    // only refreshes afterwards.
    m_logic.print();
    showState();
}

bool TQuittung::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks are handled. The line field responds only while the line step is enabled.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_kasse)
            KasseBtnClick();
        else if (watched == m_zeile && m_zeile->isEnabled())
            ZeileBtnClick();
    }
    // The event is always passed on, so the fields keep their normal behaviour.
    return QDialog::eventFilter(watched, event);
}

void TQuittung::showState()
{
    m_kasse->setText(m_logic.registerText());
    // The line field and its button are switched on and off together.
    const bool lineStep = m_logic.lineStepEnabled();
    m_zeile->setEnabled(lineStep);
    m_zeileBtn->setEnabled(lineStep);
    m_zeile->setText(m_logic.lineText());
    m_belegart->setText(m_logic.kindText());
    QPalette palette = m_belegart->palette();
    // Payments show the kind in red and everything else in black, the same colours the line
    // chooser uses.
    palette.setColor(QPalette::WindowText, m_logic.isPayment() ? QColor(Qt::red) : QColor(Qt::black));
    m_belegart->setPalette(palette);
    m_druckdatum->setText(m_logic.dateText());
    m_drucken->setEnabled(m_logic.printEnabled());
}

} // namespace quendo::receipts::ui
