/*
 * Shared test setup for the update assistant. Each test gets two folders, a fresh signing key pair
 * and a loopback server. describe(), resign() and publish() build a signed description of an
 * installer and put it on the server. environment() points an assistant at that server and
 * replaces its process start and user release with callbacks that record into m_started and
 * m_freedUsers. checkAndCompare() runs the connection, description and version steps in their
 * required order.
 */
#include "updatefixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quendo::test {

UpdateFixture::UpdateFixture()
{
    // Both folders exist before any assistant is built; the program folder's name contains a
    // blank.
    QDir().mkpath(programDir());
    QDir().mkpath(privateDir());
    // A new key pair per fixture means a description signed in one test never verifies in another.
    m_keys = *update::generateSigningKeyPair();
}

QByteArray UpdateFixture::installerBytes() const
{
    // The script writes each argument on its own line into argumentsFile(), so the tests can read
    // back exactly what it received.
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argumentsFile()) + "'\n";
}

update::UpdateDescription UpdateFixture::describe(const QByteArray &installer, const QByteArray &secretKey) const
{
    update::UpdateDescription description;
    description.fileDate = QStringLiteral("13.12.2026");
    description.fileVersion = QStringLiteral("1.0.10.0");
    description.file = m_server.url("/setup").toString();
    description.destFile = QStringLiteral("quendo-setup");
    // Size and hash come from the given bytes, so they describe that installer and not what the
    // server actually sends.
    description.fileSize = QString::number(installer.size());
    description.fileSha256 = update::sha256Hex(installer);
    resign(description, secretKey);
    return description;
}

void UpdateFixture::resign(update::UpdateDescription &description, const QByteArray &secretKey) const
{
    // An empty secret key means the fixture's own key, which matches the public key in
    // environment().
    description.fileSignature =
        *update::signDescription(description, secretKey.isEmpty() ? m_keys.secretKey : secretKey);
}

void UpdateFixture::publish(const update::UpdateDescription &description, const LoopbackServer::Response &installer)
{
    m_server.serveFile("/kasseupdate.ini", description.toDataSection().toUtf8());
    m_server.serve("/setup", installer);
}

update::UpdateEnvironment UpdateFixture::environment() const
{
    update::UpdateEnvironment env;
    env.programDir = programDir();
    env.privateDir = privateDir();
    env.installedVersion = QString::fromLatin1(kInstalled);
    env.settings.currentUrl = m_server.url("/kasseupdate.ini").toString();
    env.settings.publicKey = m_keys.publicKey;
    // environment() is const, but its callbacks must update the counters, so they capture a
    // non-const pointer to the fixture.
    auto *self = const_cast<UpdateFixture *>(this);
    env.freeAktUser = [self] { ++self->m_freedUsers; };
    env.start = [self](const QString &program, const QStringList &arguments, const QString &workDir) {
        // The command line is recorded before the start, so it is kept even if the start fails.
        self->m_started = QStringList{program} + arguments;
        return QProcess::startDetached(program, arguments, workDir);
    };
    return env;
}

bool UpdateFixture::checkAndCompare(update::UpdateAssistant &assistant)
{
    assistant.checkConnection();
    // If the connection check leaves "weiter" disabled, the description is never read.
    if (!assistant.nextEnabled())
        return false;
    assistant.readDescription();
    assistant.compareVersions();
    return assistant.nextEnabled();
}

} // namespace quendo::test
