// Step 3 and 4: the download with its progress, cancel, the checks of the
// file and the hand-over to the installer.

#include "updatefixture.h"

#include "update/handover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace quendo::test {
namespace {

using Assistant = update::UpdateAssistant;

// Adds the expected installer location and a shared check for every way a downloaded file gets
// refused.
class Download : public UpdateFixture
{
protected:
    // The destination is the private folder plus the destFile name that describe() sets; the
    // refusal checks look for the file here.
    QString installerPath() const { return privateDir() + QStringLiteral("/quendo-setup"); }

    // Runs the download and checks the page of a refused file: deleted,
    // reported, not offered, and "fertigstellen" starts nothing.
    void expectRefused(Assistant &assistant, const QString &statusBar)
    {
        ASSERT_TRUE(checkAndCompare(assistant));
        // The checks straight after this call rely on startDownload() returning only once the
        // download has ended.
        assistant.startDownload();
        EXPECT_FALSE(assistant.downloadSucceeded());
        EXPECT_EQ(assistant.downloadLine().text, QStringLiteral("... Download fehlerhaft."));
        EXPECT_EQ(assistant.resultLine().text, QStringLiteral("... Download nicht erfolgreich. Update nicht möglich."));
        EXPECT_EQ(assistant.downloadText(),
                  QStringLiteral("Klicken Sie auf fertigstellen, um den Assistenten ohne Update zu beenden."));
        EXPECT_EQ(assistant.statusBar(), statusBar);
        EXPECT_FALSE(assistant.nextEnabled());
        EXPECT_TRUE(assistant.finishEnabled());
        // A refused download must leave no file at the destination.
        EXPECT_FALSE(QFile::exists(installerPath()));
        EXPECT_FALSE(assistant.finish());
        // m_started and m_freedUsers are filled only by the callbacks from environment(), so
        // staying empty and zero means no hand-over began.
        EXPECT_TRUE(m_started.isEmpty());
        EXPECT_EQ(m_freedUsers, 0);
    }
};

// The full path: download with progress, then finish starts a copied installer with its arguments.
TEST_F(Download, SignedInstallerIsStartedWithItsArgumentList)
{
    publish();
    Assistant assistant(environment());
    ASSERT_TRUE(checkAndCompare(assistant));
    // On the download step "weiter" waits for the download.
    assistant.enterDownloadPage();
    // Before the download has run, the download page keeps "weiter" disabled.
    EXPECT_FALSE(assistant.nextEnabled());
    QList<std::pair<qint64, qint64>> progress;
    // The signal is connected before startDownload(), so every progress emission is captured.
    QObject::connect(&assistant, &Assistant::progress, [&](qint64 done, qint64 total) {
        progress.append({done, total});
    });
    assistant.startDownload();
    ASSERT_TRUE(assistant.downloadSucceeded()) << assistant.statusBar().toStdString();
    // With a script of N bytes, the texts read "N Bytes" and "N von N Byte geladen (100%).".
    const qint64 size = installerBytes().size();
    EXPECT_EQ(assistant.loadedLine().text, QStringLiteral("... Datei geladen (%1 Bytes).").arg(size));
    EXPECT_EQ(assistant.downloadLine().text, QStringLiteral("... Download erfolgreich beendet."));
    EXPECT_EQ(assistant.progressText(), QStringLiteral("%1 von %1 Byte geladen (100%).").arg(size));
    ASSERT_FALSE(progress.isEmpty());
    // The last progress report must be complete: done and total both equal the file size.
    EXPECT_EQ(progress.constLast(), std::make_pair(size, size));
    EXPECT_TRUE(assistant.nextEnabled());
    // The installer request may come from a cache.
    EXPECT_FALSE(m_server.requests().constLast().headers.contains("cache-control"));

    assistant.enterFinishPage();
    ASSERT_TRUE(assistant.finish());
    EXPECT_TRUE(assistant.handOverError().isEmpty()) << assistant.handOverError().toStdString();
    // The user release callback runs exactly once, as part of a successful hand-over.
    EXPECT_EQ(m_freedUsers, 1);
    // What starts is a copy of the checked bytes in a folder only we can write.
    ASSERT_FALSE(m_started.isEmpty());
    const QFileInfo started(m_started.constFirst());
    // The started path differs from the downloaded file, so the file left in the private folder is
    // never the one that runs.
    EXPECT_NE(started.absoluteFilePath(), QFileInfo(installerPath()).absoluteFilePath());
    // section(0, -2) drops the last path part. A copy in privateDir/X gives an absolutePath of
    // privateDir/X, which cuts down to privateDir, so the copy's folder sits directly inside the
    // private folder.
    EXPECT_EQ(started.absolutePath().section(QLatin1Char('/'), 0, -2), QFileInfo(privateDir()).absoluteFilePath());
    EXPECT_TRUE(started.isExecutable());
    // The folder holding the copy must be readable, writable and enterable by its owner only.
    EXPECT_EQ(QFile::permissions(started.absolutePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    QFile arguments(argumentsFile());
    // The installer starts detached, so this polls for its output file for up to 10 s in 20 ms
    // steps.
    const QDeadlineTimer deadline(10000);
    while (!arguments.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // A program directory with blanks stays one argument: no shell in between.
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()),
              QStringLiteral("/silent\n/dir=") + programDir() + QStringLiteral("/\n"));
}

TEST_F(Download, InstallerSwappedAfterTheDownloadIsNotStarted)
{
    // Different bytes from installerBytes(); if this ran, it would create a marker file in the
    // temporary folder.
    const QByteArray swapped = "#!/bin/sh\ntouch '" + QFile::encodeName(m_dir.path()) + "/gestartet'\n";
    const QString elsewhere = m_dir.path() + QStringLiteral("/fremd");
    {
        // The correct installer bytes, placed outside the private folder as the target of the
        // symlink swap.
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(installerBytes());
    }
    // Swapped for other bytes, and for a link to a file with the right bytes
    // that could change under the link at any time.
    const std::function<void()> swaps[] = {[&] {
                                               QFile file(installerPath());
                                               ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                                               file.write(swapped);
                                           },
                                           [&] {
                                               ASSERT_TRUE(QFile::remove(installerPath()));
                                               ASSERT_TRUE(QFile::link(elsewhere, installerPath()));
                                           }};
    // Each swap gets a freshly published description and a new assistant.
    for (const auto &swap : swaps) {
        publish();
        Assistant assistant(environment());
        ASSERT_TRUE(checkAndCompare(assistant));
        assistant.startDownload();
        ASSERT_TRUE(assistant.downloadSucceeded()) << assistant.statusBar().toStdString();
        // The swap happens after the download was checked and accepted, but before finish.
        swap();
        assistant.enterFinishPage();
        EXPECT_FALSE(assistant.finish());
        EXPECT_FALSE(assistant.handOverError().isEmpty());
        EXPECT_TRUE(m_started.isEmpty()) << m_started.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(m_freedUsers, 0);
        // Removes the swapped file or the link, so the next round starts with no file at the
        // destination.
        QFile::remove(installerPath());
    }
}

TEST_F(Download, ProgressTextEverySecondAndCancel)
{
    // 64 KiB is 65536 bytes, the total that the regular expression below expects.
    const QByteArray big(64 * 1024, 'x');
    LoopbackServer::Response slow{200, "OK", big};
    slow.chunkSize = 4096;
    // 16 chunks of 4096 bytes with 15 gaps of 250 ms take about 3.75 s, long enough for two ticks
    // to arrive while data is still flowing.
    slow.chunkDelayMs = 250;
    publish(describe(big), slow);
    Assistant assistant(environment());
    ASSERT_TRUE(checkAndCompare(assistant));
    QStringList ticks;
    QList<bool> lamps;
    // Each tick records its text and the lamp state; the second tick cancels the download from
    // inside the handler.
    QObject::connect(&assistant, &Assistant::tick, [&](const QString &text, bool on) {
        ticks.append(text);
        lamps.append(on);
        if (ticks.size() == 2)
            assistant.cancelDownload();
    });
    assistant.startDownload();
    // Exactly two ticks: none may arrive after the cancel.
    ASSERT_EQ(ticks.size(), 2);
    static const QRegularExpression format(QStringLiteral(R"(^\d+ von 65536 Byte geladen \(\d+%\)\.$)"));
    EXPECT_TRUE(format.match(ticks.constFirst()).hasMatch()) << ticks.constFirst().toStdString();
    EXPECT_EQ(lamps, QList<bool>({true, false})); // the lamp blinks
    EXPECT_FALSE(assistant.downloadSucceeded());
    EXPECT_FALSE(assistant.downloadRunning());
    EXPECT_EQ(assistant.downloadLine().text, QStringLiteral("... Download fehlerhaft."));
    // The partial file is removed after a cancel.
    EXPECT_FALSE(QFile::exists(installerPath()));
    EXPECT_FALSE(assistant.finish());
    EXPECT_EQ(m_freedUsers, 0);
}

TEST_F(Download, ProgressTextFormat)
{
    // 512 of 2048 is exactly 25%.
    EXPECT_EQ(Assistant::progressTextFor(512, 2048), QStringLiteral("512 von 2048 Byte geladen (25%)."));
    // 2047 of 2048 is 99.95%, shown as 99%: the percentage is cut off, not rounded, so 100%
    // appears only when all bytes are in.
    EXPECT_EQ(Assistant::progressTextFor(2047, 2048), QStringLiteral("2047 von 2048 Byte geladen (99%)."));
}

TEST_F(Download, TamperedInstallerIsDeletedAndNotOffered)
{
    QByteArray tampered = installerBytes();
    // The replacement has the same length, so the size check passes and only the checksum can
    // catch the change.
    tampered.replace("printf", "printF");
    publish(describe(installerBytes()), {200, "OK", tampered});
    Assistant assistant(environment());
    expectRefused(assistant,
                  QStringLiteral("Die Prüfsumme der geladenen Datei stimmt nicht mit der Updateinformation überein."));
}

TEST_F(Download, DescriptionSignedWithAnotherKeyIsRefusedBeforeTheDownload)
{
    // The description is signed with a second key, but the assistant verifies with the fixture's
    // public key.
    const update::SigningKeyPair other = *update::generateSigningKeyPair();
    publish(describe(installerBytes(), other.secretKey), {200, "OK", installerBytes()});
    Assistant assistant(environment());
    // The refusal comes at the description step, so the installer route is never needed.
    ASSERT_FALSE(checkAndCompare(assistant));
    EXPECT_EQ(assistant.versionLine().text, QStringLiteral("Die Signatur der Updateinformation ist ungültig."));
}

TEST_F(Download, LengthDifferentFromFileSizeIsRefused)
{
    update::UpdateDescription description = describe(installerBytes());
    // The declared size is one byte larger than the real one; after resigning, the signature is
    // valid and only the size check can fail.
    description.fileSize = QString::number(installerBytes().size() + 1);
    resign(description);
    publish(description, {200, "OK", installerBytes()});
    Assistant assistant(environment());
    expectRefused(assistant, update::sizeMismatchText());
}

TEST_F(Download, MissingInstallerShowsStatusAndReason)
{
    publish(describe(installerBytes()), {404, "Not Found", "weg"});
    Assistant assistant(environment());
    // The status bar shows the HTTP status code and reason phrase from the server.
    expectRefused(assistant, QStringLiteral("FEHLER : 404 Not Found"));
}

TEST_F(Download, DestFileWithAFolderPartIsRefused)
{
    // Each name is signed properly, so only the file-name check can reject it.
    for (const char *name : {"../quendo-setup", "sub/quendo-setup", ".."}) {
        update::UpdateDescription description = describe(installerBytes());
        description.destFile = QString::fromLatin1(name);
        resign(description);
        publish(description, {200, "OK", installerBytes()});
        Assistant assistant(environment());
        EXPECT_FALSE(checkAndCompare(assistant)) << name;
        EXPECT_EQ(assistant.updateLine().text, QStringLiteral("... Internetupdate NICHT möglich."));
        // Seen from the private folder, "../quendo-setup" would land in the temporary folder
        // itself; nothing may appear there.
        EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/quendo-setup")));
    }
    int freed = 0;
    update::UpdateDescription description = describe(installerBytes());
    description.destFile = QStringLiteral("../quendo-setup");
    resign(description);
    // handOverToInstaller is called directly, without the assistant, with a start callback that
    // would report success.
    const QString refused = update::handOverToInstaller(
        description, m_keys.publicKey, privateDir(), programDir(), [&freed] { ++freed; },
        [](const QString &, const QStringList &, const QString &) { return true; });
    EXPECT_FALSE(refused.isEmpty());
    // The hand-over refuses before releasing the user, so the counter stays at zero.
    EXPECT_EQ(freed, 0);
}

} // namespace
} // namespace quendo::test
