#pragma once

#include "protocol.h"

#include <QString>

#include <functional>

namespace quendo::app {

class Prompts;
class SysLog;
struct SessionContext;

inline constexpr QLatin1String kBookingLockFileName{"KASSE_BUCH.LCK"};

// The station id: the hardware address of the first network adapter the
// system reports (loopback and adapters without an address skipped), as six
// lower-case hex pairs joined by "-"; empty when there is none.
QString GetNetAdress();

// The booking lock of a client: KASSE_BUCH.LCK in its event-log directory
// lets one workstation at a time change the client's cash lines.
// "Take over own lock after a crash" relies on the station id, so two
// workstations without network adapters count as one.
class BookingLock
{
public:
    using StationId = std::function<QString()>;

    BookingLock(SessionContext &session, Prompts &prompts, SysLog &sysLog, StationId stationId = {}, Clock clock = {});

    // Takes the lock: 1, or -1 when another workstation holds it (after the
    // warning; the caller writes its own protocol line). A lock of this
    // workstation, left by a crash, is replaced.
    int BuchenLCK();
    // Writes the lock file anew; false after an error box.
    bool CreateBuchDummyFile();
    void RemoveBuchDummyFile();

    QString path() const;
    // The line the lock file holds for this workstation now.
    QString lockLine() const;

private:
    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    StationId m_stationId;
    Clock m_clock;
};

} // namespace quendo::app
