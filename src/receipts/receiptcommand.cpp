/*
 * Drives the receipt dialog's three steps without widgets. The chosen register's number and text,
 * and then the chosen line's values, are the state that enables each later step. print clears that
 * state again, except when no printer was found.
 */
#include "receiptcommand.h"

#include "linechooser.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/registerchoice.h"
#include "app/sessioncontext.h"

namespace quendo::receipts {

ReceiptCommand::ReceiptCommand(app::SessionContext &session, app::Dialogs &dialogs, ReceiptServices &services)
    : m_session(session), m_dialogs(dialogs), m_services(services)
{
}

QString ReceiptCommand::statusText() const
{
    return QStringLiteral("Mandant: (") + m_session.clientNr + QStringLiteral(") ") + m_session.clientKbz +
           QStringLiteral("    Geschäftsjahr: ") + m_session.fiscalYearText();
}

bool ReceiptCommand::chooseRegister()
{
    // Only a result of 1 from the register selection counts as a choice; the session's current
    // register then supplies number and text.
    if (app::KasseWaehlen(m_session, m_services.prompts, m_dialogs, QStringLiteral("QUITTUNG")) != 1)
        return false;
    m_registerNummer = m_session.currentRegister.nummer;
    m_registerText = m_session.currentRegister.beschreibung;
    // A line taken earlier is dropped, so print waits for a line of the new register.
    m_line.reset();
    return true;
}

bool ReceiptCommand::chooseLine()
{
    if (!lineStepEnabled())
        return false;
    LineChooser chooser(m_session, m_registerText);
    if (!chooser.load(m_registerNummer)) {
        m_services.prompts.warning(StoredLines::missingBookingsText());
        return false;
    }
    // A cancelled chooser, or OK with no current line, leaves any earlier line in place.
    if (!m_services.dialogs.chooseLine(chooser) || !chooser.chosen())
        return false;
    m_line = chooser.chosen()->values;
    return true;
}

ReceiptOutcome ReceiptCommand::print()
{
    if (!m_line)
        return ReceiptOutcome::NotPrinted;
    const ReceiptOutcome outcome = printReceipt(m_session, m_services, *m_line);
    // After NoPrinter the register and line are kept, so the same receipt can be printed again
    // without choosing anew.
    if (outcome != ReceiptOutcome::NoPrinter)
        reset();
    return outcome;
}

void ReceiptCommand::reset()
{
    m_registerNummer.clear();
    m_registerText.clear();
    m_line.reset();
}

QString ReceiptCommand::lineText() const
{
    return m_line ? m_line->text + QStringLiteral(" (") + m_line->gross + QStringLiteral(")") : QString();
}

QString ReceiptCommand::kindText() const
{
    if (!m_line)
        return {};
    return isPayment() ? QStringLiteral("Ausgabe") : QStringLiteral("Einnahme");
}

QString ReceiptCommand::dateText() const
{
    // Without a line, the date shown is today's.
    return (m_line ? m_line->date : QDate::currentDate()).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace quendo::receipts
