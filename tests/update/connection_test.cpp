// Steps 1 and 2 of the assistant against a loopback server: what is asked
// for, how answers, errors, redirections and a proxy come out on the page.

#include "updatefixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

namespace quendo::test {
namespace {

using Assistant = update::UpdateAssistant;

// Adds nothing to the fixture; it only gives the connection tests their own suite name.
class Connection : public UpdateFixture
{
};

TEST_F(Connection, FoundDescriptionOffersTheNewerVersion)
{
    publish();
    Assistant assistant(environment());
    // The check downloads the description into the private folder. The later steps work from that
    // saved copy.
    assistant.checkConnection();
    EXPECT_EQ(assistant.connectionLine().text, QStringLiteral("... Verbindung ist aktiv."));
    EXPECT_EQ(assistant.connectionLine().lamp, update::Lamp::Green);
    EXPECT_TRUE(assistant.nextEnabled());
    EXPECT_TRUE(QFile::exists(privateDir() + QStringLiteral("/kasseupdate.ini")));

    assistant.readDescription();
    EXPECT_EQ(assistant.descriptionLine().text, QStringLiteral("Updateinformationen gefunden."));
    assistant.compareVersions();
    EXPECT_EQ(assistant.versionLine().text, QStringLiteral("... neuere Programmversion verfügbar."));
    // Versions are compared part by part as numbers. The third part decides here: 10 > 9, although
    // the text "10" sorts before "9".
    EXPECT_EQ(assistant.versionLine().hint, QStringLiteral("aktuelle Version:1.0.9.0 Internet:1.0.10.0"));
    EXPECT_EQ(assistant.updateLine().text, QStringLiteral("... Internetupdate möglich."));
    EXPECT_EQ(assistant.versionsText(), QStringLiteral("Klicken Sie auf weiter, um fortzufahren."));
    EXPECT_TRUE(assistant.nextEnabled());
    EXPECT_FALSE(assistant.finishEnabled());

    // The request as the program has always sent it, asking past any cache.
    ASSERT_EQ(m_server.requests().size(), 1);
    const LoopbackServer::Request &request = m_server.requests().constFirst();
    EXPECT_EQ(request.requestLine.left(24), QByteArray("GET /kasseupdate.ini HTT"));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible)"));
    EXPECT_EQ(request.headers.value("accept"), QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));
    EXPECT_EQ(request.headers.value("cache-control"), QByteArray("no-cache"));
}

TEST_F(Connection, NotFoundShowsStatusAndReason)
{
    // The status bar shows the server's code together with its own reason text.
    m_server.serve("/kasseupdate.ini", {404, "Nicht gefunden", "<html>weg</html>"});
    // A description left from an earlier check must not be read as this one.
    QFile old(privateDir() + QStringLiteral("/kasseupdate.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(describe(installerBytes()).toDataSection().toUtf8());
    old.close();

    Assistant assistant(environment());
    assistant.checkConnection();
    EXPECT_EQ(assistant.connectionLine().text, QStringLiteral("... Verbindung ist NICHT aktiv."));
    EXPECT_EQ(assistant.connectionLine().lamp, update::Lamp::Red);
    EXPECT_EQ(assistant.statusBar(), QStringLiteral("FEHLER : 404 Nicht gefunden"));
    EXPECT_FALSE(assistant.nextEnabled());
    assistant.readDescription();
    EXPECT_EQ(assistant.descriptionLine().text, QStringLiteral("Updateinformationen NICHT gefunden."));
}

TEST_F(Connection, DescriptionWithoutFileSizeIsNotFoundAndOnlyAbbruchRemains)
{
    update::UpdateDescription description = describe(installerBytes());
    // Without a file size the description counts as not found, although the connection itself is
    // active.
    description.fileSize.clear();
    publish(description, {});
    Assistant assistant(environment());
    EXPECT_FALSE(checkAndCompare(assistant));
    EXPECT_TRUE(assistant.connectionActive());
    EXPECT_EQ(assistant.descriptionLine().text, QStringLiteral("Updateinformationen NICHT gefunden."));
    EXPECT_FALSE(assistant.nextEnabled());
    EXPECT_FALSE(assistant.finishEnabled());
}

TEST_F(Connection, VersionsThatAllowNoUpdateOfferOnlyFinish)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1.0.9.0", "... Programmversionen Internet/Aktuell sind gleich."},
        {"1.1.0.0", "Installierte Version erfordert CD-Update."},
        {"1.0.8.99", "Installierte Version ist neuer als Version im Internet."},
    };
    for (const auto &[offered, line] : cases) {
        update::UpdateDescription description = describe(installerBytes());
        description.fileVersion = QString::fromLatin1(offered);
        // Changing the version invalidates the signature. Re-signing makes the version comparison,
        // not the signature, decide the case.
        resign(description);
        publish(description, {});
        Assistant assistant(environment());
        EXPECT_FALSE(checkAndCompare(assistant)) << offered;
        EXPECT_EQ(assistant.versionLine().text, QString::fromUtf8(line));
        EXPECT_EQ(assistant.updateLine().text, QStringLiteral("... Internetupdate NICHT möglich."));
        EXPECT_EQ(assistant.versionsText(),
                  QStringLiteral("Klicken Sie auf fertigstellen, um den Assistenten ohne Update zu beenden."));
        EXPECT_TRUE(assistant.finishEnabled());
    }
}

TEST_F(Connection, WithoutPublicKeyNoUpdateIsOffered)
{
    publish();
    update::UpdateEnvironment env = environment();
    // Without a public key the signature cannot be checked.
    env.settings.publicKey.clear();
    Assistant assistant(env);
    EXPECT_FALSE(checkAndCompare(assistant));
    // Without a key the offered version cannot be believed, so it is not compared.
    EXPECT_EQ(assistant.versionLine().text, update::missingPublicKeyText());
    EXPECT_EQ(assistant.updateLine().text, QStringLiteral("... Internetupdate NICHT möglich."));
    EXPECT_TRUE(assistant.versionsText().startsWith(update::missingPublicKeyText()));
    EXPECT_TRUE(assistant.finishEnabled());
}

TEST_F(Connection, OlderSignedReleaseAnnouncedAsNewerIsRefused)
{
    // A release 1.0.8.0 the maker once signed, announced as 1.0.10.0: as a
    // signature over the installer alone, and as its own signed statement.
    update::UpdateDescription old = describe(installerBytes());
    old.fileVersion = QStringLiteral("1.0.8.0");
    resign(old);
    // bytesOnly signs only the installer and not the description fields. relabelled keeps the
    // signature made for 1.0.8.0. renamed changes destFile after signing, so the file name is
    // covered by the signature too.
    update::UpdateDescription bytesOnly = describe(installerBytes());
    bytesOnly.fileSignature = *update::signDetached(installerBytes(), m_keys.secretKey);
    update::UpdateDescription relabelled = old;
    relabelled.fileVersion = QStringLiteral("1.0.10.0");
    update::UpdateDescription renamed = describe(installerBytes());
    renamed.destFile = QStringLiteral("anderer-name");
    for (const update::UpdateDescription &description : {bytesOnly, relabelled, renamed}) {
        publish(description, {200, "OK", installerBytes()});
        Assistant assistant(environment());
        EXPECT_FALSE(checkAndCompare(assistant)) << description.fileVersion.toStdString();
        EXPECT_EQ(assistant.versionLine().text, QStringLiteral("Die Signatur der Updateinformation ist ungültig."));
        EXPECT_EQ(assistant.updateLine().text, QStringLiteral("... Internetupdate NICHT möglich."));
        EXPECT_TRUE(assistant.finishEnabled());
    }
    // Signed as it is, the old release is no update.
    publish(old, {200, "OK", installerBytes()});
    Assistant assistant(environment());
    EXPECT_FALSE(checkAndCompare(assistant));
    EXPECT_EQ(assistant.versionLine().text, QStringLiteral("Installierte Version ist neuer als Version im Internet."));
}

TEST_F(Connection, RedirectionsAreFollowedOnlyToHttpAndAtMostFiveTimes)
{
    publish();
    // The chain runs /kette1 to /kette6 and then to the description. Starting at /kette2 takes
    // five redirections and must succeed; starting at /kette1 takes six and must fail.
    m_server.redirect("/alt", "/kasseupdate.ini", 301);
    for (int i = 1; i <= 5; ++i)
        m_server.redirect("/kette" + QByteArray::number(i), "/kette" + QByteArray::number(i + 1));
    m_server.redirect("/kette6", "/kasseupdate.ini");
    // A redirection to a non-http scheme must be refused.
    m_server.redirect("/datei", "file:///etc/passwd");

    struct Case
    {
        const char *path;
        bool active;
    };
    for (const Case &c : {Case{"/alt", true}, Case{"/kette2", true}, Case{"/kette1", false}, Case{"/datei", false}}) {
        update::UpdateEnvironment env = environment();
        env.settings.currentUrl = m_server.url(c.path).toString();
        Assistant assistant(env);
        assistant.checkConnection();
        EXPECT_EQ(assistant.connectionActive(), c.active) << c.path;
        if (c.active) {
            assistant.readDescription();
            EXPECT_TRUE(assistant.description().isFound()) << c.path;
        } else {
            EXPECT_TRUE(assistant.statusBar().startsWith(QStringLiteral("FEHLER : "))) << c.path;
        }
    }
}

TEST_F(Connection, ProxyReceivesTheRequestWithTheFullAddress)
{
    LoopbackServer proxy;
    const update::UpdateDescription description = describe(installerBytes());
    proxy.serveFile("/kasseupdate.ini", description.toDataSection().toUtf8());
    update::UpdateEnvironment env = environment();
    // The host name is never looked up directly. The request has to go to the proxy with the whole
    // address as its target, and the fixture's server sees nothing.
    env.settings.currentUrl = QStringLiteral("http://update.quendo.test/kasseupdate.ini");
    env.settings.proxy = {QStringLiteral("127.0.0.1"), proxy.serverPort(), QStringLiteral("kasse"),
                          QStringLiteral("geheim")};
    Assistant assistant(env);
    assistant.checkConnection();
    EXPECT_TRUE(assistant.connectionActive()) << assistant.statusBar().toStdString();
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().constFirst().target, QByteArray("http://update.quendo.test/kasseupdate.ini"));
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(Connection, UnreachableServerIsNotActive)
{
    update::UpdateEnvironment env = environment();
    // An address on the loopback interface where the check fails to connect.
    env.settings.currentUrl = QStringLiteral("http://127.0.0.1:1/kasseupdate.ini");
    Assistant assistant(env);
    assistant.checkConnection();
    EXPECT_FALSE(assistant.connectionActive());
    EXPECT_TRUE(assistant.statusBar().startsWith(QStringLiteral("FEHLER : ")));
}

} // namespace
} // namespace quendo::test

namespace quendo::test {
namespace {

TEST_F(Connection, ServerThatStopsSendingRunsIntoTheTimeOut)
{
    // The server sends 10 bytes and then pauses a minute before each further chunk.
    LoopbackServer::Response stalling{200, "OK", QByteArray(100, 'x')};
    stalling.chunkSize = 10;
    stalling.chunkDelayMs = 60000;
    m_server.serve("/kasseupdate.ini", stalling);
    update::UpdateEnvironment env = environment();
    // With a 300 ms timeout the check must give up long before the server finishes. The 20 s bound
    // below shows it did not wait for the stalled transfer.
    env.descriptionOptions.timeoutMs = 300;
    update::UpdateAssistant assistant(env);
    QElapsedTimer clock;
    clock.start();
    assistant.checkConnection();
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_FALSE(assistant.connectionActive());
    EXPECT_TRUE(assistant.statusBar().startsWith(QStringLiteral("FEHLER : "))) << assistant.statusBar().toStdString();
}

} // namespace
} // namespace quendo::test
