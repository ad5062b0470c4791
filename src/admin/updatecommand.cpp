/*
 * Implements the update subcommands. check fetches the release description from the configured
 * update address, verifies it with the configured public key and compares its version with the
 * installed one. sign builds and signs such a description for an installer file. keygen creates
 * the pair of signing key files. updateCommand only parses the options and dispatches on the first
 * positional word. Secret key bytes are wiped with sodium_memzero after use, results go to
 * standard output and errors to standard error.
 */
#include "arguments.h"
#include "commands.h"
#include "console.h"

#include "common/atomicfile.h"

#include "app/version.h"
#include "update/httpget.h"
#include "update/installercheck.h"
#include "update/updatedescription.h"
#include "update/updatesettings.h"
#include "update/versioncompare.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

namespace quendo::admin {

namespace {

const char *const kUpdateUsage = "update check --dir VERZEICHNIS\n"
                                 "       quendo-admin update sign --key GEHEIMSCHLÜSSEL --file INSTALLATIONSPROGRAMM "
                                 "--version V --url ADRESSE\n"
                                 "       quendo-admin update keygen --out PRÄFIX";

// Downloads the description into an in-memory buffer through the configured proxy, then parses it,
// checks its signature and prints the version verdict. The installed version is printed even when
// the connection fails.
int check(const Arguments &arguments)
{
    const auto dir = arguments.option(QStringLiteral("dir"));
    if (!dir || arguments.positional().size() != 1)
        return wrongCall(arguments.error(), kUpdateUsage);
    const QString programDir = QFileInfo(*dir).absoluteFilePath();
    const update::UpdateSettings settings = update::loadUpdateSettings(programDir);
    QByteArray answer;
    QBuffer buffer(&answer);
    buffer.open(QIODevice::WriteOnly);
    update::HttpGet http(settings.proxy);
    const update::HttpResult result = http.get(QUrl(settings.currentUrl), buffer, update::HttpOptions{true});
    const QString installed = app::dottedVersion();
    out() << QStringLiteral("Installierte Version: ") << installed << Qt::endl;
    // A failed request and an empty answer are both reported as no active connection; only a
    // failed request adds the HTTP status text.
    if (!result.ok() || answer.isEmpty()) {
        err() << QStringLiteral("... Verbindung ist NICHT aktiv.") << Qt::endl;
        if (!result.ok())
            err() << result.statusBarText() << Qt::endl;
        return kExitFailed;
    }
    const update::UpdateDescription description = update::parseUpdateDescription(answer);
    if (!description.isFound()) {
        err() << QStringLiteral("Updateinformationen NICHT gefunden.") << Qt::endl;
        return kExitFailed;
    }
    // An offered version the release did not sign is not worth comparing.
    if (const QString problem = update::checkDescription(description, settings.publicKey); !problem.isEmpty()) {
        err() << problem << Qt::endl;
        return kExitFailed;
    }
    // The verdict compares the installed dotted version with the offered one, and versionLineText
    // turns it into the printed result line.
    const update::VersionVerdict verdict = update::compareVersions(installed, description.fileVersion);
    out() << QStringLiteral("Angebotene Version: ") << description.fileVersion << Qt::endl;
    out() << QStringLiteral("Ergebnis: ") << update::versionLineText(verdict) << Qt::endl;
    return kExitOk;
}

// Returns nullopt only when the file cannot be opened; an empty file gives an empty array.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

int sign(const Arguments &arguments)
{
    const auto key = arguments.option(QStringLiteral("key"));
    const auto file = arguments.option(QStringLiteral("file"));
    const auto version = arguments.option(QStringLiteral("version"));
    const auto url = arguments.option(QStringLiteral("url"));
    if (!key || !file || !version || !url || arguments.positional().size() != 1)
        return wrongCall(arguments.error(), kUpdateUsage);
    if (update::compareVersions(*version, *version) == update::VersionVerdict::Fehlerhaft ||
        version->count(QLatin1Char('.')) != 3) {
        err() << QStringLiteral("Die Version muss aus vier Zahlen mit Punkten bestehen (z. B. 1.0.2.0): ") << *version
              << Qt::endl;
        return kExitFailed;
    }
    const QUrl address(*url);
    if (!address.isValid() || !update::isFollowableScheme(address)) {
        err() << QStringLiteral("Die Adresse muss mit http:// oder https:// beginnen: ") << *url << Qt::endl;
        return kExitFailed;
    }
    auto secret = readFile(*key);
    if (!secret) {
        err() << QStringLiteral("Der geheime Schlüssel kann nicht gelesen werden: ") << *key << Qt::endl;
        return kExitFailed;
    }
    const auto installer = readFile(*file);
    // An empty installer is refused like an unreadable one, since its size and hash would describe
    // nothing.
    if (!installer || installer->isEmpty()) {
        err() << QStringLiteral("Das Installationsprogramm kann nicht gelesen werden: ") << *file << Qt::endl;
        return kExitFailed;
    }
    update::UpdateDescription description;
    // The description is dated with today's date in the day.month.year form.
    description.fileDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    description.fileVersion = *version;
    description.file = *url;
    // Only the file name goes into the description, never the local path the installer was read
    // from.
    description.destFile = QFileInfo(*file).fileName();
    description.fileSize = QString::number(installer->size());
    description.fileSha256 = update::sha256Hex(*installer);
    // Version, name, size and hash are signed together: none of them can be
    // taken over into the description of another release.
    const auto signature = update::signDescription(description, secret->trimmed());
    // The secret is wiped right after signing, whether or not signing succeeded.
    sodium_memzero(secret->data(), static_cast<size_t>(secret->size()));
    if (!signature) {
        err() << QStringLiteral("Die Datei ist kein geheimer Schlüssel für Updates: ") << *key << Qt::endl;
        return kExitFailed;
    }
    description.fileSignature = *signature;
    // The data section is written without a line end, so flush pushes it out before the command
    // returns.
    out() << description.toDataSection();
    out().flush();
    return kExitOk;
}

int keygen(const Arguments &arguments)
{
    const auto prefix = arguments.option(QStringLiteral("out"));
    if (!prefix || prefix->isEmpty() || arguments.positional().size() != 1)
        return wrongCall(arguments.error(), kUpdateUsage);
    const QString secretPath = *prefix + QStringLiteral(".key");
    const QString publicPath = *prefix + QStringLiteral(".pub");
    // Neither file is overwritten; when both exist, the secret key path is the one named.
    if (QFileInfo::exists(secretPath) || QFileInfo::exists(publicPath)) {
        err() << QStringLiteral("Die Schlüsseldatei besteht bereits und wird nicht überschrieben: ")
              << (QFileInfo::exists(secretPath) ? secretPath : publicPath) << Qt::endl;
        return kExitFailed;
    }
    auto pair = update::generateSigningKeyPair();
    if (!pair) {
        err() << QStringLiteral("Das Schlüsselpaar konnte nicht erzeugt werden.") << Qt::endl;
        return kExitFailed;
    }
    QByteArray secretText = pair->secretKey + '\n';
    // 0600 limits the secret key file to its owner, while the public key below is written with
    // 0644.
    const bool secretOk = common::writeNewFile(secretPath, secretText, 0600);
    // Both copies of the secret key are wiped whether or not the write succeeded.
    sodium_memzero(secretText.data(), static_cast<size_t>(secretText.size()));
    sodium_memzero(pair->secretKey.data(), static_cast<size_t>(pair->secretKey.size()));
    if (!secretOk) {
        err() << QStringLiteral("Die Schlüsseldatei kann nicht geschrieben werden: ") << secretPath << Qt::endl;
        return kExitFailed;
    }
    // The public file holds a single line of the form key=value, using kUpdatePublicKeyKey as the
    // key.
    const QByteArray publicText =
        QString(update::kUpdatePublicKeyKey + QLatin1Char('=') + pair->publicKey + QLatin1Char('\n')).toLatin1();
    if (!common::writeNewFile(publicPath, publicText, 0644)) {
        // Removing the secret key file means a failed run leaves no half pair behind, and a rerun
        // with the same prefix is not blocked by the existence check.
        QFile::remove(secretPath);
        err() << QStringLiteral("Die Schlüsseldatei kann nicht geschrieben werden: ") << publicPath << Qt::endl;
        return kExitFailed;
    }
    out() << secretPath << Qt::endl << publicPath << Qt::endl;
    return kExitOk;
}

} // namespace

// Parses the options of all three actions together; each action then checks for the options it
// needs.
int updateCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("key"), QStringLiteral("file"),
                                     QStringLiteral("version"), QStringLiteral("url"), QStringLiteral("out")});
    if (!arguments.ok() || arguments.positional().isEmpty())
        return wrongCall(arguments.error(), kUpdateUsage);
    const QString action = arguments.positional().constFirst();
    if (action == QLatin1String("check"))
        return check(arguments);
    if (action == QLatin1String("sign"))
        return sign(arguments);
    if (action == QLatin1String("keygen"))
        return keygen(arguments);
    return wrongCall(QStringLiteral("Unbekannte Aktion: ") + action, kUpdateUsage);
}

} // namespace quendo::admin
