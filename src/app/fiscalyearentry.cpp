/*
 * Holds the state of the fiscal-year dialog. FormShow sets the proposed text, JahrEditExit accepts
 * a typed year, the buttons set the status, and FormClose clears the session mode. The status
 * stays -1 unless OK is clicked.
 */
#include "fiscalyearentry.h"

#include "sessioncontext.h"

namespace quendo::app {

FiscalYearEntry::FiscalYearEntry(SessionContext &session, QString proposedYear, QDate today)
    : m_session(session), m_proposed(std::move(proposedYear)), m_today(today)
{
}

QString FiscalYearEntry::FormShow()
{
    if (!m_proposed.trimmed().isEmpty()) {
        // Passing through toInt normalises the proposal, so " 2025 " becomes "2025" and a
        // non-numeric proposal becomes "0".
        m_accepted = QString::number(m_proposed.trimmed().toInt());
    } else {
        bool ok = false;
        const int current = m_session.fiscalYear.toInt(&ok);
        // A client without a year is offered the calendar year.
        m_accepted = QString::number(ok ? current + 1 : m_today.year());
    }
    return m_accepted;
}

bool FiscalYearEntry::acceptsCharacter(QChar c)
{
    return !c.isPrint() || c.isDigit();
}

bool FiscalYearEntry::JahrEditExit(const QString &text)
{
    // A string comparison; because only digits can be typed, "2001" fails and "2002" passes.
    if (text.size() != 4 || text < QLatin1String("2002"))
        return false;
    m_accepted = text;
    return true;
}

void FiscalYearEntry::OkBtnClick()
{
    m_status = 1;
}

void FiscalYearEntry::AbbruchBtnClick()
{
    m_status = -1;
}

void FiscalYearEntry::FormClose()
{
    m_session.mode.clear();
}

} // namespace quendo::app
