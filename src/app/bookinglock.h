#pragma once

#include "protocol.h"

#include <QString>

#include <functional>

namespace quendo::app {

class Prompts;
class SysLog;
struct SessionContext;

inline constexpr QLatin1String kBookingLockFileName{"KASSE_BUCH.LCK"};

// Does a live process hold a kernel lock on the file (as a booking session
// holds one on its lock file)? An error counts as no.
bool lockedByLiveProcess(const QString &path);

// The station id: the hardware address of the first network adapter the
// system reports (loopback and adapters without an address skipped), as six
// lower-case hex pairs joined by "-"; empty when there is none. The adapters
// are read from interfaceDir, one folder per adapter as the kernel lists them.
QString GetNetAdress(const QString &interfaceDir = QStringLiteral("/sys/class/net"));

// The booking lock of a client: KASSE_BUCH.LCK in its event-log directory
// lets one session at a time change the client's cash lines. The file's
// line names the station; while the entry runs its session also holds a
// kernel lock on the file, which the kernel drops when the process dies. A
// lock of this station is therefore taken over only when no live session
// holds it (a crash), so two sessions on one computer keep each other out.
// Between stations the line decides.
class BookingLock
{
public:
    using StationId = std::function<QString()>;

    BookingLock(SessionContext &session, Prompts &prompts, SysLog &sysLog, StationId stationId = {}, Clock clock = {});
    ~BookingLock();
    BookingLock(const BookingLock &) = delete;
    BookingLock &operator=(const BookingLock &) = delete;

    // The last sentence of the refusal, what cannot be done while another
    // session holds the lock; "Das Programm kann nicht gestartet werden."
    // unless set (a command-line run starts no program).
    void setRefusedAction(const QString &sentence) { m_refusedAction = sentence; }

    // Takes the lock: 1, or -1 when another station or another live session
    // of this station holds it (after the warning; the caller writes its own
    // protocol line). A lock of this station left by a crash is replaced.
    int BuchenLCK();
    // Writes the lock file anew; false after an error box.
    bool CreateBuchDummyFile();
    // Removes the lock file and lets go of the lock.
    void RemoveBuchDummyFile();

    // True while somebody other than this object holds the client's booking
    // lock: a lock file of another station, or one of this station whose
    // session still runs. A crash leftover of this station does not count.
    bool heldElsewhere() const;
    // True between a successful BuchenLCK and RemoveBuchDummyFile.
    bool holds() const { return m_fd >= 0; }

    QString path() const;
    // The line the lock file holds for this workstation now.
    QString lockLine() const;

private:
    enum class Acquired {
        Locked,      // the file is open and locked by this object
        Busy,        // a live session holds the lock
        Unsupported, // open, but the file system offers no such lock
        Failed,      // the file cannot be opened or created
    };
    Acquired acquire();
    void release();
    int refuse();

    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    StationId m_stationId;
    Clock m_clock;
    QString m_refusedAction = QStringLiteral("Das Programm kann nicht gestartet werden.");
    int m_fd = -1;
};

} // namespace quendo::app
