/*
 * Gives each test its own copy of a program directory that is initialised only once per process.
 * The first call to masterInstallation builds the master in a static temporary directory. Each
 * TempInstallation constructor then copies the master's prog folder into its own temporary
 * directory with copyTree. session() fills a SessionContext that points at that copy.
 */
#include "tempinstallation.h"

#include "app/installation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quendo::test {

namespace {

// Walks every entry below from, hidden ones included, and recreates it under to by swapping the
// from prefix. For example, with from as /m/prog, the entry /m/prog/9996/a.db becomes to +
// /9996/a.db. It returns false at the first directory that cannot be made or file that cannot be
// copied, and QFile::copy fails if the target file already exists.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else {
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(path, target))
                return false;
        }
    }
    return true;
}

// Built once per test process: hashing the password is deliberately slow.
const QTemporaryDir *masterInstallation()
{
    static QTemporaryDir master;
    // The lambda runs only once and the static bool keeps its result, so a failed build is
    // reported once and every later call returns nullptr.
    static const bool built = [] {
        if (!master.isValid())
            return false;
        try {
            app::installation::initInstallation(master.path() + QStringLiteral("/prog"),
                                                {QString::fromLatin1(TempInstallation::kAdminKbz),
                                                 QString::fromLatin1(TempInstallation::kAdminPassword)},
                                                nullptr);
            return true;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "installation not created: " << e.what();
            return false;
        }
    }();
    return built ? &master : nullptr;
}

} // namespace

TempInstallation::TempInstallation()
{
    const QTemporaryDir *master = masterInstallation();
    // Short-circuits: if there is no master, no copy is tried and the instance stays invalid.
    m_valid = master && m_dir.isValid() && copyTree(master->path() + QStringLiteral("/prog"), m_dir.path());
    if (!m_valid)
        ADD_FAILURE() << "temporary installation could not be prepared";
}

QString TempInstallation::clientDir(const QString &enr) const
{
    return programDir() + QLatin1Char('/') + enr;
}

app::SessionContext TempInstallation::session(const QString &enr) const
{
    app::SessionContext s;
    s.programDir = programDir();
    s.privateDir = programDir() + QStringLiteral("/KASTMP");
    s.appDataDir = programDir() + QStringLiteral("/AppData");
    s.userKbz = QString::fromLatin1(kAdminKbz);
    s.userIntNr = 1;
    s.clientNr = enr;
    s.setClientDirectories();
    s.fiscalYear.clear();
    return s;
}

} // namespace quendo::test
