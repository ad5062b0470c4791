#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::app {

struct SessionContext;

// The frame of a collected protocol's header block: asterisk lines around the
// title, "Einstellungen:" and one line per setting.
struct ProtocolHeader
{
    bool leadingEmptyLine = false;
    QString title;        // as printed, with its leading blanks
    QStringList settings; // complete setting lines
};

// "label" padded with blanks so that the colon stands in column 35, then
// ": " and the value.
QString settingLine(const QString &label, const QString &value);

// The lines of the header block.
QStringList headerBlock(const ProtocolHeader &header);

enum class DasiAktion { Sichern, Zuruecklesen };

// Header of the backup protocol for the session's user and client, started at
// the given moment.
ProtocolHeader backupProtocolHeader(const SessionContext &session, const QDateTime &start, DasiAktion aktion);

// Lines an assistant collects while it runs and flushes at its end. The
// first line added after a start (or after resetHeader) is preceded by the
// header block, built at that moment.
class CollectedProtocol
{
public:
    using HeaderSource = std::function<ProtocolHeader()>;

    explicit CollectedProtocol(HeaderSource header = {});

    // Adds the header block first unless it was added already.
    void add(const QString &line);
    void setHeaderSource(HeaderSource header) { m_header = std::move(header); }
    // The next line added gets a header block again.
    void resetHeader() { m_headerWritten = false; }
    bool headerWritten() const { return m_headerWritten; }

    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // Empties the list; the header flag stays.
    void clear() { m_lines.clear(); }

private:
    HeaderSource m_header;
    QStringList m_lines;
    bool m_headerWritten = false;
};

} // namespace quendo::app
