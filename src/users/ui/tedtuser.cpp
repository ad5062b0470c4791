/*
 * Edits user records through UserMaster. A FieldBinding ties the line edits to fields of
 * logic.users(), and the record navigator moves through that data set; after each navigator
 * action, showUser reloads the fields, clears the password edits and refills the 25 client slot
 * boxes. Exit handlers on name, short name and expiry date hand the input to the logic and refocus
 * the field when it is refused. A slot's rights button asks the logic for a RightsTarget and
 * passes it to openRights. OK closes only when logic.ok() succeeds; cancel, Escape and closing the
 * window go through AbbruchBtnClick, which calls logic.cancel().
 */
#include "tedtuser.h"

#include "tbenutzerrechte.h"
#include "tselusr.h"

#include "users/userrights.h"
#include "users/usersearch.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "masterdata/ui/fieldbinding.h"
#include "masterdata/ui/recordnavigator.h"
#include "ui/helpbutton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quendo::users::ui {

namespace {

// One title per slot page, indexed by page 0 to 4.
const char *const kPageTitles[] = {"Berechtigungen I", "Berechtigungen II", "Berechtigungen III", "Berechtigungen IV",
                                   "Berechtigungen V"};

// Creates a line edit with a maximum input length and a maximum width in pixels.
QLineEdit *lineEdit(QWidget *parent, int maxLength, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(width);
    return edit;
}

} // namespace

TEdtUser::TEdtUser(UserMaster &logic, app::SessionContext &session, app::Prompts &prompts,
                   const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_prompts(prompts), m_look(look)
{
    setObjectName(QStringLiteral("EdtUser"));
    setWindowTitle(logic.caption());
    // Binds to the same data set the navigator moves through, so load() shows the current record.
    m_binding = new masterdata::ui::FieldBinding(logic.users(), this);

    m_header = new QLabel(this);
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_header->setFont(bold);

    m_tabs = new QTabWidget(this);
    // All six tabs stay in sight: the slots are one list of 25.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->addTab(generalPage(), QStringLiteral("allgemeine Daten"));
    // Five pages of five rows give slots 1 to 25.
    for (int page = 0; page < 5; ++page)
        m_tabs->addTab(slotPage(page), QString::fromUtf8(kPageTitles[page]));

    m_navigator = new masterdata::ui::RecordNavigator(this);
    m_navigator->setDataSet(&logic.users());
    using Button = masterdata::ui::RecordNavigator::Button;
    m_navigator->setVisibleButtons(
        {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete});
    const QList<std::pair<Button, UserMaster::Move>> moves{{Button::First, UserMaster::Move::First},
                                                           {Button::Prior, UserMaster::Move::Prior},
                                                           {Button::Next, UserMaster::Move::Next},
                                                           {Button::Last, UserMaster::Move::Last}};
    for (const auto &[button, move] : moves)
        m_navigator->setAction(button, [this, move = move] { m_logic.move(move); });
    m_navigator->setAction(Button::Insert, [this] {
        // After a new record is created, the general tab comes to the front.
        if (m_logic.newUser())
            m_tabs->setCurrentIndex(0);
    });
    m_navigator->setAction(Button::Delete, [this] {
        // Deletes only after the user confirms the question.
        if (m_prompts.question(QStringLiteral("Datensatz löschen?")))
            m_logic.deleteUser();
    });
    // Each navigator action ends by reloading the whole form from the current record.
    connect(m_navigator, &masterdata::ui::RecordNavigator::actionDone, this, &TEdtUser::showUser);

    auto *suchen = new QPushButton(QStringLiteral("... suchen."), this);
    connect(suchen, &QPushButton::clicked, this, &TEdtUser::SuchenBtnClick);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *abbruch = new QPushButton(QStringLiteral("&Abbruch"), this);
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    for (QPushButton *b : {suchen, abbruch, help})
        b->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TEdtUser::OKBtnClick);
    connect(abbruch, &QPushButton::clicked, this, &TEdtUser::AbbruchBtnClick);
    quendo::ui::connectHelp(help, this, QStringLiteral("benutzer.html"), look.programDir);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addWidget(suchen);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(abbruch);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(780, 460);

    // Builds the rights logic for the target and shows the rights dialog only if open() succeeds.
    // On accept, TBenutzerrechte::OKBtnClick has already run rights.ok(); any other close cancels.
    // Both objects live only for this call.
    openRights = [this](const RightsTarget &target) {
        UserRights rights(m_session, m_prompts, target);
        if (!rights.open())
            return;
        TBenutzerrechte screen(rights, m_look, this);
        if (screen.exec() != QDialog::Accepted)
            rights.cancel();
    };

    // Loads the first view of the current record before the form is shown.
    showUser();
    quendo::ui::PrepareForm(this, look);
}

TEdtUser::~TEdtUser() = default;

QWidget *TEdtUser::generalPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_vorname = lineEdit(page, 40, 320);
    m_name = lineEdit(page, 40, 320);
    m_kbz = lineEdit(page, 10, 120);
    m_binding->bindText(m_vorname, QStringLiteral("VORNAME"));
    m_binding->bindText(m_name, QStringLiteral("NAME"));
    m_binding->bindText(m_kbz, QStringLiteral("KBZ"));
    // A new first name changes the header text.
    connect(m_vorname, &QLineEdit::editingFinished, this, [this] { m_header->setText(m_logic.header()); });
    connect(m_name, &QLineEdit::editingFinished, this, &TEdtUser::NameExit);
    connect(m_kbz, &QLineEdit::editingFinished, this, &TEdtUser::KuerzelExit);
    form->addRow(QStringLiteral("&Vorname"), m_vorname);
    form->addRow(QStringLiteral("&Name"), m_name);
    form->addRow(QStringLiteral("Kürzel"), m_kbz);

    // The stored password is never shown: the fields start empty every time.
    m_password = lineEdit(page, 64, 220);
    m_repetition = lineEdit(page, 64, 220);
    for (QLineEdit *edit : {m_password, m_repetition}) {
        edit->setEchoMode(QLineEdit::Password);
        // textEdited is not emitted by clear(), so the clearing in showUser never reports empty
        // passwords to the logic. Both texts are passed on each keystroke so the logic can compare
        // them.
        connect(edit, &QLineEdit::textEdited, this,
                [this] { m_logic.setPassword(m_password->text(), m_repetition->text()); });
    }
    form->addRow(QStringLiteral("Passwort"), m_password);
    form->addRow(QStringLiteral("Passwort wiederholen"), m_repetition);
    auto *note = new QLabel(QStringLiteral("Bleiben die Felder leer, bleibt das Passwort unverändert."), page);
    note->setEnabled(false);
    form->addRow(QString(), note);

    m_bis = lineEdit(page, 10, 120);
    m_bis->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_binding->bindText(m_bis, QStringLiteral("BIS"), -1, false);
    connect(m_bis, &QLineEdit::editingFinished, this, &TEdtUser::BisExit);
    form->addRow(QStringLiteral("gültig bis:"), m_bis);
    auto *changed = lineEdit(page, 30, 220);
    changed->setReadOnly(true);
    // Read-only and without focus, so the tab order skips it.
    changed->setFocusPolicy(Qt::NoFocus);
    m_binding->bindText(changed, QStringLiteral("LASTCHANGE"));
    form->addRow(QStringLiteral("geändert am/von:"), changed);
    return page;
}

QWidget *TEdtUser::slotPage(int page)
{
    auto *widget = new QWidget(this);
    auto *grid = new QGridLayout(widget);
    // Column 4 takes the extra width, so the number, label, box and button keep their sizes.
    grid->setColumnStretch(4, 1);
    for (int row = 0; row < 5; ++row) {
        // Slot number across all pages: page 2, row 3 gives 2 * 5 + 3 + 1 = 14.
        const int n = page * 5 + row + 1;
        auto *box = new QComboBox(widget);
        box->setObjectName(QStringLiteral("Mandant%1").arg(n));
        // The first item, with empty text and data, stands for a free slot.
        box->addItem(QString(), QString());
        for (const SlotClient &c : m_logic.clients())
            box->addItem(c.enr + QStringLiteral("  ") + c.kbz, c.enr);
        box->setMinimumWidth(300);
        // activated fires only on a user's choice, not on setCurrentIndex, so showSlots does not
        // call back into setSlot. When the logic refuses, showSlots puts the stored value back.
        connect(box, &QComboBox::activated, this, [this, n, box](int index) {
            if (!m_logic.setSlot(n, box->itemData(index).toString()))
                showSlots();
        });
        auto *rights = new QPushButton(QStringLiteral("Berechtigungen"), widget);
        rights->setAutoDefault(false);
        connect(rights, &QPushButton::clicked, this, [this, n] { BerechtigungenClick(n); });
        auto *label = new QLabel(QStringLiteral("Mandant:"), widget);
        label->setBuddy(box);
        // The slot number, so that the five tabs read as one list.
        auto *number = new QLabel(QStringLiteral("%1.").arg(n), widget);
        number->setEnabled(false);
        grid->addWidget(number, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(box, row, 2);
        grid->addWidget(rights, row, 3);
        // Appended in slot order, so slot n is at index n - 1.
        m_slots.append(box);
    }
    grid->setRowStretch(5, 1);
    return widget;
}

void TEdtUser::showUser()
{
    // Reloads the bound fields, then clears the password edits, which are not bound.
    m_binding->load();
    m_password->clear();
    m_repetition->clear();
    m_header->setText(m_logic.header());
    showSlots();
}

void TEdtUser::showSlots()
{
    for (int n = 1; n <= m_slots.size(); ++n) {
        QComboBox *box = m_slots.at(n - 1);
        const QString enr = m_logic.slot(n);
        int index = box->findData(enr);
        // Once added, the client is found by findData on later calls, so it is added only once per
        // box.
        if (index < 0) {
            // A client that no longer exists stays visible in its slot.
            box->addItem(enr, enr);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }
}

void TEdtUser::NameExit()
{
    m_logic.NameExit();
    // Reloads the bound fields so that whatever NameExit wrote into the record is shown.
    m_binding->load();
    m_header->setText(m_logic.header());
}

void TEdtUser::KuerzelExit()
{
    if (m_logic.KbzExit())
        return;
    m_kbzRefused = true;
    // Only the key press or click that left the field is concerned.
    QTimer::singleShot(0, this, [this] { m_kbzRefused = false; });
    m_tabs->setCurrentIndex(0);
    m_kbz->setFocus();
    m_kbz->selectAll();
}

void TEdtUser::BisExit()
{
    // A refused date keeps the focus in the field with its text selected; this handler has no flag
    // like the short-name check.
    if (m_logic.setValidUntil(m_bis->text()))
        return;
    m_bis->setFocus();
    m_bis->selectAll();
}

void TEdtUser::SuchenBtnClick()
{
    TSelUSR search(searchUsers(m_session.programDir), m_look, this);
    if (search.exec() != QDialog::Accepted)
        return;
    // Runs only when the search was accepted; the logic moves to the chosen user's number, then
    // the form shows that record.
    m_logic.positionOn(search.chosenIntNr());
    showUser();
}

void TEdtUser::BerechtigungenClick(int n)
{
    const std::optional<RightsTarget> target = m_logic.BerechtigungenClick(n);
    // The form is reloaded whether or not a target came back. Leaving openRights empty shows no
    // rights screen.
    showUser();
    if (target && openRights)
        openRights(*target);
}

void TEdtUser::OKBtnClick()
{
    // Ignores this click while a short-name refusal from the same key press is pending.
    if (m_kbzRefused)
        return;
    if (!m_logic.ok()) {
        // On failure the dialog stays open and the fields are reloaded from the record.
        m_binding->load();
        return;
    }
    // Marks the dialog as already handled, so a later reject() does not cancel the logic.
    m_closing = true;
    accept();
}

void TEdtUser::AbbruchBtnClick()
{
    m_logic.cancel();
    m_closing = true;
    // Calls the base reject() directly, which avoids running the override again.
    QDialog::reject();
}

void TEdtUser::reject()
{
    // Escape and the window's close button come here. Before the dialog has closed, they cancel
    // the logic through AbbruchBtnClick; afterwards this does nothing.
    if (!m_closing)
        AbbruchBtnClick();
}

} // namespace quendo::users::ui
