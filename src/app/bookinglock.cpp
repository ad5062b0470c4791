/*
 * Implements a client's booking lock and the station id it records. The lock has two parts:
 * KASSE_BUCH.LCK, whose first line names station, user, time and register, and an open file
 * description lock on that file held through m_fd while the session books. BuchenLCK calls
 * acquire, which opens the file, locks it and checks that the locked file is still the one under
 * the path; the line then read decides whether another station owns it or this station's crashed
 * session left it, and CreateBuchDummyFile rewrites it. RemoveBuchDummyFile deletes the file
 * before closing m_fd; heldElsewhere checks both parts without locking.
 */
#include "bookinglock.h"

#include "prompts.h"
#include "sessioncontext.h"
#include "syslog.h"

#include "common/dates.h"
#include "common/filemodes.h"
#include "common/latin1file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::app {

namespace {

// Empty for a missing, unreadable or empty file alike, so callers cannot tell these cases apart.
QString readFirstLine(const QString &path)
{
    const auto lines = common::readLatin1Lines(path);
    return lines && !lines->isEmpty() ? lines->first() : QString();
}

// Reads one sysfs attribute; trimmed removes the newline the kernel appends, and a file that
// cannot be opened gives an empty string.
QString readSysFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

// The first line of the file behind fd (one byte per character).
QString readFirstLine(int fd)
{
    QByteArray bytes;
    char buffer[512];
    off_t offset = 0;
    for (;;) {
        // pread reads at an explicit offset, so the descriptor's file position is never moved;
        // reading stops at end of file, on error, or once a newline has arrived, e.g. a 100-byte
        // line needs a single 512-byte read.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        offset += n;
        if (bytes.contains('\n'))
            break;
    }
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    // A CR before the LF is dropped, so a line written with CRLF compares the same.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

// A station id of six hex pairs joined by five dashes is 17 characters; with the colon it fills
// exactly the 18 characters checked.
bool isLineOf(const QString &line, const QString &station)
{
    // The id and its colon fill the first 18 characters of the line.
    return line.left(18).startsWith(station + QLatin1Char(':'));
}

struct flock wholeFile(short type)
{
    // l_start 0 from SEEK_SET with l_len 0 covers the whole file, including bytes written later.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

// Probes with F_OFD_GETLK from a fresh descriptor; OFD locks of any other open file description
// conflict, even within this same process, so a second session in one process also shows as held.
// A missing file or failing fcntl gives false.
bool lockedByLiveProcess(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Takes the Ethernet-type adapter with the lowest ifindex rather than the first in directory
// order; e.g. adapters with ifindex 3 and 2 give the address of index 2.
QString GetNetAdress(const QString &interfaceDir)
{
    struct Adapter
    {
        int index;
        QString address;
    };
    QVector<Adapter> adapters;
    const QDir net(interfaceDir);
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
    // E.g. 00:1a:2b:3c:4d:5e, already lower-cased, becomes 00-1a-2b-3c-4d-5e.
    return QString(first->address).replace(QLatin1Char(':'), QLatin1Char('-'));
}

BookingLock::BookingLock(SessionContext &session, Prompts &prompts, SysLog &sysLog, StationId stationId, Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_stationId(std::move(stationId)),
      m_clock(std::move(clock))
{
    // Empty function objects are replaced so that m_stationId and m_clock can always be called;
    // the default station id reads the adapters anew on each call.
    if (!m_stationId)
        m_stationId = [] { return GetNetAdress(); };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

BookingLock::~BookingLock()
{
    // The file stays as a crash would leave it; the kernel lock goes.
    release();
}

QString BookingLock::path() const
{
    return m_session.eventLogDir + QLatin1Char('/') + kBookingLockFileName;
}

QString BookingLock::lockLine() const
{
    // E.g. "00-1a-2b-3c-4d-5e: Lock-Datei angelegt von Benutzer ABC am/um <formatted time> für
    // Kasse 1"; the leading station id and colon are what isLineOf checks.
    return m_stationId() + QStringLiteral(": Lock-Datei angelegt von Benutzer ") + m_session.userKbz +
           QStringLiteral(" am/um ") + common::formatDateTime(m_clock()) + QStringLiteral(" für Kasse ") +
           m_session.currentRegister.nummer;
}

BookingLock::Acquired BookingLock::acquire()
{
    // No second descriptor while one is held, so the calls from BuchenLCK and CreateBuchDummyFile
    // share one lock.
    if (m_fd >= 0)
        return Acquired::Locked;
    const QByteArray name = QFile::encodeName(path());
    // The holder may remove the file between our open and our lock; then the
    // lock sits on a file nobody sees and we start over.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = common::openSharedFile(path(), O_RDWR, common::kSharedFileMode);
        if (fd < 0)
            return Acquired::Failed;
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            // EAGAIN or EACCES means a conflicting lock exists, held by another process or another
            // descriptor of this one.
            if (error == EAGAIN || error == EACCES) {
                ::close(fd);
                return Acquired::Busy;
            }
            m_sysLog.WriteSysLogFile(QStringLiteral("LOCK-Datei kann nicht gesperrt werden: %1 (errno %2)")
                                         .arg(QString::fromLocal8Bit(std::strerror(error)))
                                         .arg(error));
            // The descriptor is kept unlocked so the line can still be read and written; only the
            // line then keeps other stations out.
            m_fd = fd;
            return Acquired::Unsupported;
        }
        struct stat held = {};
        struct stat named = {};
        // Compares device and inode of the locked descriptor with what the path names now; if the
        // holder removed or replaced the file meanwhile, this descriptor is closed and the loop
        // retries, up to five times before Failed.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            return Acquired::Locked;
        }
        ::close(fd);
    }
    return Acquired::Failed;
}

// Closing the descriptor drops the kernel lock; the file itself stays.
void BookingLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int BookingLock::refuse()
{
    m_prompts.warning(QStringLiteral("Für den Mandanten läuft eine Buchungserfassung, oder die letzte Erfassung konnte "
                                     "nicht ordnungsgemäß beendet werden! ") +
                      m_refusedAction);
    // The session status -1 records the refusal for the caller as well as the return value.
    m_session.status = -1;
    return -1;
}

int BookingLock::BuchenLCK()
{
    // Read once, so every comparison below uses the same id.
    const QString station = m_stationId();
    const Acquired acquired = acquire();
    if (acquired == Acquired::Busy)
        return refuse();
    if (acquired == Acquired::Failed) {
        // Neither lock nor line can be had; a line of another station still
        // refuses, otherwise the caller goes on after the error box.
        if (QFileInfo::exists(path()) && !isLineOf(readFirstLine(path()), station))
            return refuse();
        // Tries acquire again; if that fails too it shows the error box, and status becomes 1
        // either way.
        CreateBuchDummyFile();
        m_session.status = 1;
        return 1;
    }
    // An empty file is one whose creator died before writing its line.
    const QString line = readFirstLine(m_fd);
    // A line of this station found while holding the kernel lock must be left by a dead session,
    // since a live one would have made acquire return Busy; with Unsupported, any line of this
    // station passes.
    if (!line.isEmpty()) {
        if (!isLineOf(line, station)) {
            // The lock is given up before refusing, so another station's file is not kept open.
            release();
            return refuse();
        }
        m_sysLog.WriteSysLogFile(QStringLiteral("... LOCK-Datei nach Programmabsturz entfernt (Station-ID: ") +
                                 station + QStringLiteral(")."));
    }
    CreateBuchDummyFile();
    m_session.status = 1;
    return 1;
}

bool BookingLock::CreateBuchDummyFile()
{
    // The line is built before locking and written at offset 0 after truncation, so a longer old
    // line leaves no tail behind.
    const QByteArray bytes = common::toSingleBytes(lockLine()) + '\n';
    const Acquired acquired = acquire();
    // Unsupported still writes through the kept descriptor; Busy and Failed skip writing and lead
    // to the error box.
    const bool written = (acquired == Acquired::Locked || acquired == Acquired::Unsupported) &&
                         ::ftruncate(m_fd, 0) == 0 &&
                         ::pwrite(m_fd, bytes.constData(), bytes.size(), 0) == bytes.size();
    if (!written) {
        m_prompts.error(QStringLiteral("Fehler beim Anlegen der Lock-Datei. Erfassung nicht möglich!!!"));
        return false;
    }
    return true;
}

void BookingLock::RemoveBuchDummyFile()
{
    // Removed before the lock goes, so nobody takes over a file on its way out.
    if (QFileInfo::exists(path()) && !QFile::remove(path()))
        m_sysLog.WriteSysLogFile(QStringLiteral("Konnte Lock-File nicht löschen!"));
    release();
}

bool BookingLock::heldElsewhere() const
{
    // An object holding the lock itself, or a missing file, never counts as held elsewhere.
    if (m_fd >= 0 || !QFileInfo::exists(path()))
        return false;
    const QString line = readFirstLine(path());
    // A line of another station is enough; for this station's line or an empty file only a live
    // kernel lock counts, so a crash leftover gives false.
    if (!line.isEmpty() && !isLineOf(line, m_stationId()))
        return true;
    return lockedByLiveProcess(path());
}

} // namespace quendo::app
