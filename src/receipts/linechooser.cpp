/*
 * Holds the chooser's state over the register's stored lines: the current row, and the row that OK
 * took.
 */
#include "linechooser.h"

#include "app/sessioncontext.h"

namespace quendo::receipts {

LineChooser::LineChooser(const app::SessionContext &session, QString registerDescription)
    : m_session(session), m_registerDescription(std::move(registerDescription))
{
}

bool LineChooser::load(const QString &registerNummer)
{
    // A reload drops an earlier choice, even when the load itself fails.
    m_chosen = -1;
    if (!m_lines.load(m_session, registerNummer, m_registerDescription))
        return false;
    // The first line becomes current, or none when the register has no lines.
    m_current = m_lines.lines().isEmpty() ? -1 : 0;
    return true;
}

QString LineChooser::caption() const
{
    return QStringLiteral("Übersicht Kassenzeilen - Mandant: (") + m_session.clientNr + QStringLiteral(") ") +
           m_session.clientKbz + QStringLiteral(" Benutzer: ") + m_session.userKbz;
}

void LineChooser::setCurrentRow(int row)
{
    // Any row outside the list, such as 5 in a list of 5 lines, means no current line.
    m_current = row >= 0 && row < m_lines.lines().size() ? row : -1;
}

bool LineChooser::take()
{
    m_chosen = m_current;
    return m_chosen >= 0;
}

} // namespace quendo::receipts
