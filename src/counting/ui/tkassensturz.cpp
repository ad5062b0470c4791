/*
 * Builds and drives the modal count screen over a CountList: one count field per denomination,
 * split into a notes group and a coins group, plus the register line and three sum labels. Every
 * edit is handed to the logic by denomination index, and the screen then reads the texts back from
 * the logic. The logic therefore holds the state and the widgets only show it. The register
 * button, the print button and closing also go through the logic, and FormClose runs once however
 * the dialog ends.
 */
#include "tkassensturz.h"

#include "counting/countlist.h"

#include "ui/helpbutton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quendo::counting::ui {

namespace {

// A bold, right-aligned label at least 140 pixels wide, used for the three amount lines so that
// their figures line up.
QLabel *amountLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(140);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TKassensturz::TKassensturz(CountList &logic, reports::ReportServices &services, const quendo::ui::FormLook &look,
                           QWidget *parent)
    : QDialog(parent), m_logic(logic), m_services(services)
{
    setObjectName(QStringLiteral("Kassensturz"));
    setModal(true);
    setWindowTitle(m_logic.caption());

    // Top row: the register description from the logic and the button that hands register
    // selection to the logic.
    auto *registerBox = new QGroupBox(this);
    auto *registerLine = new QHBoxLayout(registerBox);
    registerLine->addWidget(new QLabel(QStringLiteral("Kasse"), registerBox));
    m_register = new QLabel(registerBox);
    m_register->setObjectName(QStringLiteral("KasseLabel"));
    QFont bold = m_register->font();
    bold.setBold(true);
    m_register->setFont(bold);
    registerLine->addWidget(m_register, 1);
    m_registerBtn = new QPushButton(QStringLiteral("..."), registerBox);
    m_registerBtn->setObjectName(QStringLiteral("KasseBtn"));
    m_registerBtn->setToolTip(QStringLiteral("Kasase auswählen ..."));
    registerLine->addWidget(m_registerBtn);
    connect(m_registerBtn, &QPushButton::clicked, this, &TKassensturz::KasseBtnClick);

    // Both groups walk the same denomination table, notes to the left and coins to the right, each
    // taking half the width.
    auto *groups = new QHBoxLayout;
    // Each denomination is either a note or not, so these two calls together fill every entry of
    // m_counts before showCounts reads them.
    groups->addWidget(buildGroup(QStringLiteral(" Scheine "), true), 1);
    groups->addWidget(buildGroup(QStringLiteral(" Münzen "), false), 1);

    auto *sums = new QFormLayout;
    m_counted = amountLabel(this, QStringLiteral("ErmitteltLabel"));
    m_bookCaption = new QLabel(this);
    m_book = amountLabel(this, QStringLiteral("SollLabel"));
    m_difference = amountLabel(this, QStringLiteral("DifferenzLabel"));
    sums->addRow(QStringLiteral("Ermittelter Kassenbestand:"), m_counted);
    sums->addRow(m_bookCaption, m_book);
    sums->addRow(QStringLiteral("Soll-Ist-Bestandsdifferenz:"), m_difference);

    auto *buttons = new QDialogButtonBox(this);
    m_printBtn = buttons->addButton(QStringLiteral("&Drucken"), QDialogButtonBox::ActionRole);
    m_printBtn->setObjectName(QStringLiteral("PrintBtn"));
    m_printBtn->setToolTip(QStringLiteral("Kassenbestand drucken ..."));
    m_okBtn = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    QPushButton *abbruch = buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    abbruch->setObjectName(QStringLiteral("AbbruchBtn"));
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    // Enter clicks the button that has the focus; elsewhere it closes with Ok.
    m_okBtn->setDefault(true);
    connect(m_printBtn, &QPushButton::clicked, this, &TKassensturz::PrintBtnClick);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbruch, &QPushButton::clicked, this, &QDialog::reject);
    quendo::ui::connectHelp(help, this, QStringLiteral("zaehlliste.html"), look.programDir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(registerBox);
    layout->addLayout(groups);
    layout->addLayout(sums);
    layout->addWidget(buttons);

    showCounts();
    showAmounts();
    quendo::ui::PrepareForm(this, look);
    // Index 0 is the first denomination in denominations() order.
    m_counts[0]->setFocus();
}

QWidget *TKassensturz::buildGroup(const QString &title, bool notes)
{
    auto *box = new QGroupBox(title, this);
    auto *form = new QFormLayout(box);
    // Up to three digits, with empty allowed, so a count can only range from 0 to 999, and no sign
    // or separator can be typed.
    static const QRegularExpression digits(QStringLiteral("\\d{0,3}"));
    for (int i = 0; i < kDenominationCount; ++i) {
        const Denomination &d = denominations()[i];
        if (d.note != notes)
            continue;
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(d.field));
        edit->setMaxLength(3);
        edit->setMaximumWidth(60);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        // The dialog sees this field's mouse presses and Enter keys first; see eventFilter.
        edit->installEventFilter(this);
        // Each keystroke goes to the logic at once, so the sums follow the typing while the field
        // keeps the text as typed.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            m_logic.CountChange(i, text);
            showAmounts();
        });
        // On leaving, the logic takes the final text, and the field is rewritten with the logic's
        // own text for that count, so it shows what the logic made of the input.
        connect(edit, &QLineEdit::editingFinished, this, [this, i] {
            m_logic.CountExit(i, m_counts[i]->text());
            m_counts[i]->setText(m_logic.countText(i));
            showAmounts();
        });
        // Stored by denomination index, not by position within the group, so indexOf and the
        // lambdas above find the field by that index.
        m_counts[i] = edit;
        form->addRow(QString::fromUtf8(d.countCaption), edit);
    }
    return box;
}

// Linear search over the count fields; returns -1 for any watched object that is not one of them.
int TKassensturz::indexOf(QObject *edit) const
{
    for (int i = 0; i < kDenominationCount; ++i) {
        if (m_counts[i] == edit)
            return i;
    }
    return -1;
}

bool TKassensturz::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    if (index >= 0 && event->type() == QEvent::MouseButtonPress) {
        // A click starts the field over: the count is 0 and ready to be overtyped.
        m_logic.CountClick(index);
        m_counts[index]->setText(m_logic.countText(index));
        m_counts[index]->setFocus(Qt::MouseFocusReason);
        m_counts[index]->selectAll();
        showAmounts();
        // Swallowing the press keeps the line edit from placing the cursor itself, which would
        // undo the selectAll above.
        return true;
    }
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter steps through the counts as Tab does; after the last one to the print button.
            if (index + 1 < kDenominationCount)
                m_counts[index + 1]->setFocus(Qt::TabFocusReason);
            else
                m_printBtn->setFocus(Qt::TabFocusReason);
            // Swallowing the key keeps Enter from reaching the dialog, where the default Ok button
            // would close it. Steps follow index order, so all notes come before all coins.
            return true;
        }
    }
    // Other events, and all events of objects other than count fields, take the normal path.
    return QDialog::eventFilter(watched, event);
}

// Refreshes everything that depends on the chosen register: its description, the book-balance
// caption and each count text.
void TKassensturz::showCounts()
{
    m_register->setText(m_logic.registerDescription());
    m_bookCaption->setText(m_logic.bookBalanceCaption());
    for (int i = 0; i < kDenominationCount; ++i)
        m_counts[i]->setText(m_logic.countText(i));
}

// Run after every change to a count, so the three amount lines always match the logic's current
// state.
void TKassensturz::showAmounts()
{
    m_counted->setText(m_logic.countedText());
    m_book->setText(m_logic.bookText());
    m_difference->setText(m_logic.differenceText());
    QPalette palette = m_difference->palette();
    // The difference is red while the logic reports it negative, and black otherwise.
    palette.setColor(QPalette::WindowText, m_logic.differenceNegative() ? Qt::red : Qt::black);
    m_difference->setPalette(palette);
}

void TKassensturz::KasseBtnClick()
{
    // When the logic returns false, the screen keeps its current values and focus.
    if (!m_logic.KasseBtnClick())
        return;
    showCounts();
    showAmounts();
    m_counts[0]->setFocus();
}

void TKassensturz::PrintBtnClick()
{
    // A field still being edited has not fired editingFinished yet, so each text is handed over
    // before printing. A successful print closes the dialog as accepted.
    for (int i = 0; i < kDenominationCount; ++i)
        m_logic.CountExit(i, m_counts[i]->text());
    if (m_logic.PrintBtnClick(m_services))
        accept();
}

void TKassensturz::done(int result)
{
    // done is reached through accept, reject and closing the window. The flag makes FormClose run
    // only on the first call.
    if (!m_closed) {
        m_closed = true;
        m_logic.FormClose();
    }
    QDialog::done(result);
}

} // namespace quendo::counting::ui
