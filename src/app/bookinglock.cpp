#include "bookinglock.h"

#include "prompts.h"
#include "sessioncontext.h"
#include "syslog.h"

#include "common/dates.h"
#include "common/latin1file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quendo::app {

namespace {

QString readFirstLine(const QString &path)
{
    const auto lines = common::readLatin1Lines(path);
    return lines && !lines->isEmpty() ? lines->first() : QString();
}

QString readSysFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

} // namespace

QString GetNetAdress()
{
    struct Adapter
    {
        int index;
        QString address;
    };
    QVector<Adapter> adapters;
    const QDir net(QStringLiteral("/sys/class/net"));
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString dir = net.filePath(name);
        const QString address = readSysFile(dir + QStringLiteral("/address")).toLower();
        // ARPHRD_ETHER is 1; loopback and tunnels have no usable address.
        if (readSysFile(dir + QStringLiteral("/type")) != u"1" || address.isEmpty() || address == u"00:00:00:00:00:00")
            continue;
        adapters.append({readSysFile(dir + QStringLiteral("/ifindex")).toInt(), address});
    }
    if (adapters.isEmpty())
        return {};
    const auto first = std::min_element(adapters.begin(), adapters.end(),
                                        [](const Adapter &a, const Adapter &b) { return a.index < b.index; });
    return QString(first->address).replace(QLatin1Char(':'), QLatin1Char('-'));
}

BookingLock::BookingLock(SessionContext &session, Prompts &prompts, SysLog &sysLog, StationId stationId, Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_stationId(std::move(stationId)),
      m_clock(std::move(clock))
{
    if (!m_stationId)
        m_stationId = &GetNetAdress;
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

QString BookingLock::path() const
{
    return m_session.eventLogDir + QLatin1Char('/') + kBookingLockFileName;
}

QString BookingLock::lockLine() const
{
    return m_stationId() + QStringLiteral(": Lock-Datei angelegt von Benutzer ") + m_session.userKbz +
           QStringLiteral(" am/um ") + common::formatDateTime(m_clock()) + QStringLiteral(" für Kasse ") +
           m_session.currentRegister.nummer;
}

int BookingLock::BuchenLCK()
{
    if (QFileInfo::exists(path())) {
        const QString station = m_stationId();
        const QString own = station + QLatin1Char(':');
        // The id and its colon fill the first 18 characters of the line.
        if (!readFirstLine(path()).left(18).startsWith(own)) {
            m_prompts.warning(
                QStringLiteral("Für den Mandanten läuft eine Buchungserfassung, oder die letzte Erfassung konnte nicht "
                               "ordnungsgemäß beendet werden! Die Programm kann nicht gestartet werden."));
            m_session.status = -1;
            return -1;
        }
        QFile::remove(path());
        m_sysLog.WriteSysLogFile(QStringLiteral("... LOCK-Datei nach Programmabsturz entfernt (Station-ID: ") +
                                 station + QStringLiteral(")."));
    }
    CreateBuchDummyFile();
    m_session.status = 1;
    return 1;
}

bool BookingLock::CreateBuchDummyFile()
{
    QFile file(path());
    const QByteArray bytes = common::toSingleBytes(lockLine()) + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        m_prompts.error(QStringLiteral("Fehler beim Anlegen der Lock-Datei. Erfassung nicht möglich!!!"));
        return false;
    }
    return true;
}

void BookingLock::RemoveBuchDummyFile()
{
    if (QFileInfo::exists(path()) && !QFile::remove(path()))
        m_sysLog.WriteSysLogFile(QStringLiteral("Konnte Lock-File nicht löschen!"));
}

} // namespace quendo::app
