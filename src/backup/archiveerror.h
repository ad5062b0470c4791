#pragma once

#include <QString>

#include <stdexcept>

namespace quendo::backup {

// Why an archive could not be written or read, as the German text the user
// sees first. A cancel by the user is an error too, so every caller cleans up
// the same way; cancelled() tells it apart.
class ArchiveError : public std::runtime_error
{
public:
    explicit ArchiveError(const QString &text, bool cancelled = false)
        : std::runtime_error(text.toStdString()), m_text(text), m_cancelled(cancelled)
    {
    }
    const QString &text() const { return m_text; }
    bool cancelled() const { return m_cancelled; }

    static ArchiveError cancel() { return ArchiveError(QStringLiteral("Abbruch durch den Benutzer."), true); }

private:
    QString m_text;
    bool m_cancelled;
};

} // namespace quendo::backup
