#pragma once

#include <QString>
#include <QVector>

namespace quendo::app {

class Prompts;
struct SessionContext;

// The release dialog "Auskunft angemeldete Benutzer/entsperren...": lists the
// logged-in users and clears the presence flag a crash has left behind.
class FreeUserLogic
{
public:
    struct Row
    {
        QString kbz;
        QString lastMand;
    };

    FreeUserLogic(const SessionContext &session, Prompts &prompts);

    // Reads the users whose flag is set, ordered by short name. False (after
    // a warning) when the user table is missing: the dialog closes.
    bool FormShow();
    const QVector<Row> &rows() const { return m_rows; }
    // F12 on the user with this short name.
    void F12(const QString &kbz);

private:
    const SessionContext &m_session;
    Prompts &m_prompts;
    QVector<Row> m_rows;
};

} // namespace quendo::app
