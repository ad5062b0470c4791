#pragma once

#include "storedlines.h"

namespace quendo::app {
struct SessionContext;
}

namespace quendo::receipts {

// "Vorschau Kasse ...": the stored lines of the chosen register; "&Ok" or a
// double-click takes the current line's receipt values.
class LineChooser
{
public:
    LineChooser(const app::SessionContext &session, QString registerDescription);

    // False when the booking table is missing.
    bool load(const QString &registerNummer);

    QString caption() const;
    QString registerLabel() const { return QStringLiteral("Kasse: ") + m_registerDescription; }
    const QVector<StoredLines::Line> &lines() const { return m_lines.lines(); }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // "&Ok": false when no line is current.
    bool take();
    const StoredLines::Line *chosen() const { return m_chosen >= 0 ? &m_lines.lines().at(m_chosen) : nullptr; }

private:
    const app::SessionContext &m_session;
    QString m_registerDescription;
    StoredLines m_lines;
    int m_current = -1;
    int m_chosen = -1;
};

} // namespace quendo::receipts
