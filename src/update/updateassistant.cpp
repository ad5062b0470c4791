/*
 * Drives the four steps of the update wizard without widgets: checking the connection, reading and
 * judging the description, downloading the installer and handing it over. Each public method
 * stands for one user action. It updates the lamps, texts and button flags kept here and then
 * emits changed, so the page can redraw from the getters. The description file and the installer
 * are written to privateDir. Every failed check deletes its file, so nothing stale is read again
 * or run. During a download, a one-second timer and the HTTP progress signal feed the progress
 * text and the blinking lamp.
 */
#include "updateassistant.h"

#include "installercheck.h"

#include <QDir>
#include <QFile>

namespace quendo::update {

namespace {

const QString kFinishWithoutUpdate =
    QStringLiteral("Klicken Sie auf fertigstellen, um den Assistenten ohne Update zu beenden.");
const QString kNotPossible = QStringLiteral("... Internetupdate NICHT möglich.");

} // namespace

// The proxy is fixed when the HttpGet is created; settings changed later do not reach this
// assistant.
UpdateAssistant::UpdateAssistant(UpdateEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)), m_http(std::make_unique<HttpGet>(m_env.settings.proxy))
{
    // One tick per second toggles the lamp and refreshes the progress text while startDownload
    // waits on the request.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &UpdateAssistant::onTick);
    connect(m_http.get(), &HttpGet::received, this, &UpdateAssistant::onReceived);
}

UpdateAssistant::~UpdateAssistant() = default;

QString UpdateAssistant::descriptionPath() const
{
    return QDir(m_env.privateDir).filePath(kDescriptionFileName);
}

QString UpdateAssistant::installerPath() const
{
    // The path depends on destFile from the last description read; startDownload checks it with
    // isPlainFileName before writing, so the file cannot land outside privateDir.
    return QDir(m_env.privateDir).filePath(m_description.destFile);
}

QString UpdateAssistant::progressTextFor(qint64 received, qint64 total)
{
    // For example, received 512 and total 2048 give 25%. An unknown or zero total gives 0% instead
    // of dividing by zero.
    const qint64 percent = total > 0 ? received * 100 / total : 0;
    return QStringLiteral("%1 von %2 Byte geladen (%3%).").arg(received).arg(total).arg(percent);
}

void UpdateAssistant::checkConnection()
{
    m_statusBar.clear();
    m_connectionActive = false;
    QFile file(descriptionPath());
    HttpResult result;
    // The file is truncated so a shorter answer cannot leave bytes of an older one behind.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result = m_http->get(QUrl(m_env.settings.currentUrl), file, m_env.descriptionOptions);
        file.close();
    } else {
        result.outcome = HttpResult::Outcome::WriteFailed;
    }
    // A request that succeeds but delivers zero bytes still counts as no connection.
    m_connectionActive = result.ok() && result.received > 0;
    if (m_connectionActive) {
        m_connectionLine = {QStringLiteral("... Verbindung ist aktiv."), Lamp::Green, {}};
    } else {
        // An old file must not pass for the answer of this check.
        QFile::remove(descriptionPath());
        m_connectionLine = {QStringLiteral("... Verbindung ist NICHT aktiv."), Lamp::Red, {}};
        // The status bar gets text only when the request failed; a successful but empty answer
        // leaves it blank.
        if (!result.ok())
            m_statusBar = result.statusBarText();
    }
    m_nextEnabled = m_connectionActive;
    emit changed();
}

void UpdateAssistant::readDescription()
{
    // Both buttons stay off until compareVersions decides what the user may do next.
    m_nextEnabled = false;
    m_finishEnabled = false;
    m_description = readUpdateDescription(descriptionPath());
    if (m_description.isFound())
        m_descriptionLine = {QStringLiteral("Updateinformationen gefunden."), Lamp::Green, {}};
    else
        m_descriptionLine = {QStringLiteral("Updateinformationen NICHT gefunden."), Lamp::Red, {}};
    emit changed();
}

void UpdateAssistant::compareVersions()
{
    // Without all five required values, the version lines keep their old state and both buttons
    // stay disabled.
    if (!m_description.isFound())
        return;
    // The offered version counts only when the release signed it: an old
    // signed installer announced under a newer version is no update.
    const QString refusal = checkDescription(m_description, m_env.settings.publicKey);
    const VersionVerdict verdict = update::compareVersions(m_env.installedVersion, m_description.fileVersion);
    // The update is possible only when the signature check raised no objection and the offered
    // version counts as a regular update.
    const bool possible = refusal.isEmpty() && verdict == VersionVerdict::UpdateMoeglich;
    if (refusal.isEmpty())
        m_versionLine = {versionLineText(verdict), possible ? Lamp::Green : Lamp::Red,
                         versionHint(m_env.installedVersion, m_description.fileVersion)};
    else
        m_versionLine = {refusal, Lamp::Red, {}};
    if (possible) {
        m_updateLine = {QStringLiteral("... Internetupdate möglich."), Lamp::Green, {}};
        m_versionsText = QStringLiteral("Klicken Sie auf weiter, um fortzufahren.");
        m_nextEnabled = true;
        m_finishEnabled = false;
    } else {
        m_updateLine = {kNotPossible, Lamp::Red, {}};
        // A refusal is shown above the usual closing hint, for example "<refusal>\nKlicken Sie auf
        // fertigstellen, ...".
        m_versionsText = refusal.isEmpty() ? kFinishWithoutUpdate : refusal + QLatin1Char('\n') + kFinishWithoutUpdate;
        m_nextEnabled = false;
        m_finishEnabled = true;
    }
    emit changed();
}

void UpdateAssistant::startDownload()
{
    // The request returns only when it ends, and the timer keeps firing meanwhile, so a second
    // click during a running download is ignored.
    if (m_downloadRunning)
        return;
    m_downloadRunning = true;
    m_downloadSucceeded = false;
    m_nextEnabled = false;
    m_finishEnabled = false;
    m_received = 0;
    m_total = 0;
    m_statusBar.clear();
    m_progressText.clear();
    m_loadedLine = {};
    m_downloadLine = {};
    m_resultLine = {};
    m_downloadText.clear();
    // The cleared page is shown before the blocking request starts.
    emit changed();

    if (!isPlainFileName(m_description.destFile)) {
        downloadFailed(QStringLiteral("Der Dateiname in der Updateinformation ist unzulässig: ") +
                       m_description.destFile);
        return;
    }
    QFile file(installerPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        downloadFailed(QStringLiteral("FEHLER : Datei konnte nicht geschrieben werden"));
        return;
    }
    m_ticker.start();
    const HttpResult result = m_http->get(QUrl(m_description.file), file, m_env.installerOptions);
    m_ticker.stop();
    file.close();
    if (!result.ok()) {
        downloadFailed(result.statusBarText());
        return;
    }
    // The final figures come from the result, not from the last progress signal.
    m_total = result.contentLength;
    m_received = result.received;
    bool sizeOk = false;
    const qint64 announced = m_description.fileSize.toLongLong(&sizeOk);
    // FileSize must read as a number equal to the reported length. For example, "1000" against a
    // content length of 999 fails, and so does an unreadable size or an empty answer.
    if (m_total <= 0 || m_received <= 0 || !sizeOk || announced != m_total) {
        downloadFailed(sizeMismatchText());
        return;
    }
    m_progressText = progressTextFor(m_received, m_total);
    m_loadedLine = {QStringLiteral("... Datei geladen (%1 Bytes).").arg(m_total), Lamp::Green, {}};
    // Nothing that fails these checks may stay where it could be run.
    QByteArray bytes;
    // If reopening fails, checkInstaller receives no bytes at all.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    const QString problem = checkInstaller(bytes, m_description, m_env.settings.publicKey);
    if (!problem.isEmpty()) {
        downloadFailed(problem);
        return;
    }
    m_downloadLine = {QStringLiteral("... Download erfolgreich beendet."), Lamp::Green, {}};
    m_downloadText = QStringLiteral("Klicken Sie auf weiter, um fortzufahren.");
    m_downloadSucceeded = true;
    m_downloadRunning = false;
    m_nextEnabled = true;
    emit changed();
}

void UpdateAssistant::downloadFailed(const QString &statusBar)
{
    // The partial or rejected installer is removed on every failure path.
    QFile::remove(installerPath());
    // Progress is kept only when a total is known; otherwise the text stays cleared from the
    // start.
    if (m_total > 0)
        m_progressText = progressTextFor(m_received, m_total);
    m_downloadRunning = false;
    m_downloadSucceeded = false;
    m_statusBar = statusBar;
    m_downloadLine = {QStringLiteral("... Download fehlerhaft."), Lamp::Red, {}};
    m_resultLine = {QStringLiteral("... Download nicht erfolgreich. Update nicht möglich."), Lamp::Red, {}};
    m_downloadText = kFinishWithoutUpdate;
    m_nextEnabled = false;
    m_finishEnabled = true;
    emit changed();
}

void UpdateAssistant::cancelDownload()
{
    // Unlike cancel, this does nothing unless a download is running.
    if (m_downloadRunning)
        m_http->cancel();
}

void UpdateAssistant::cancel()
{
    m_http->cancel();
}

void UpdateAssistant::onReceived(qint64 received, qint64 total)
{
    // The stored values feed the next tick's text as well as the progress signal.
    m_received = received;
    m_total = total;
    emit progress(received, total);
}

void UpdateAssistant::onTick()
{
    m_lampOn = !m_lampOn;
    m_progressText = progressTextFor(m_received, m_total);
    emit tick(m_progressText, m_lampOn);
}

void UpdateAssistant::enterVersionPage()
{
    // Entering a step clears both buttons until that step's own action sets them again.
    m_nextEnabled = false;
    m_finishEnabled = false;
    emit changed();
}

void UpdateAssistant::enterDownloadPage()
{
    m_nextEnabled = false;
    m_finishEnabled = false;
    emit changed();
}

void UpdateAssistant::enterFinishPage()
{
    m_nextEnabled = false;
    m_finishEnabled = true;
    emit changed();
}

bool UpdateAssistant::finish()
{
    // The installer must both have passed startDownload's checks and still exist on disk.
    if (!m_downloadSucceeded || !QFile::exists(installerPath()))
        return false;
    bool presenceCleared = false;
    m_handOverError = handOverToInstaller(
        m_description, m_env.settings.publicKey, m_env.privateDir, m_env.programDir,
        [this, &presenceCleared] {
            // The flag is set just before the user's presence is freed, and only when the
            // hand-over calls this callback.
            presenceCleared = true;
            m_env.freeAktUser();
        },
        m_env.start);
    // Once the user is logged out the program ends, whether the installer
    // started or not.
    return presenceCleared;
}

} // namespace quendo::update
