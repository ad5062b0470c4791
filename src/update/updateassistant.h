#pragma once

#include "handover.h"
#include "httpget.h"
#include "updatedescription.h"
#include "updatesettings.h"
#include "versioncompare.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace quendo::update {

enum class Lamp { Off, Green, Red };

// One line of a page: a lamp and its text (and a hint shown beside it).
struct StatusLine
{
    QString text;
    Lamp lamp = Lamp::Off;
    QString hint;
};

// What the assistant works with.
struct UpdateEnvironment
{
    QString programDir;
    QString privateDir;
    QString installedVersion; // dotted
    UpdateSettings settings;
    std::function<void()> freeAktUser = [] {};
    StartDetached start = systemStartDetached();
    HttpOptions descriptionOptions{true};
    HttpOptions installerOptions{false};
};

// The update assistant without its widgets: four steps (connection,
// versions, download, finish); each method is one user action or timer
// event, and the page shows the state kept here.
class UpdateAssistant : public QObject
{
    Q_OBJECT
public:
    explicit UpdateAssistant(UpdateEnvironment environment, QObject *parent = nullptr);
    ~UpdateAssistant() override;

    // Step 1: "&Verbindung prüfen".
    void checkConnection();
    // Step 2: reading the description file (after the wait on entering the
    // page), then the version comparison.
    void readDescription();
    void compareVersions();
    // Step 3: "&Download starten" (returns when the download has ended) and
    // "Do&wnload abbrechen".
    void startDownload();
    void cancelDownload();
    // "Abbruch": cancels a running request.
    void cancel();
    // Entering step 2: nothing to choose until the versions are compared.
    void enterVersionPage();
    // Entering step 3: "weiter" waits for the download.
    void enterDownloadPage();
    // Entering step 4 after a successful download.
    void enterFinishPage();
    // Step 4: "fertigstellen". True when the installer was started and the
    // program should end; false when the assistant just closes.
    bool finish();

    bool nextEnabled() const { return m_nextEnabled; }
    bool finishEnabled() const { return m_finishEnabled; }
    bool downloadRunning() const { return m_downloadRunning; }
    bool connectionActive() const { return m_connectionActive; }
    bool downloadSucceeded() const { return m_downloadSucceeded; }

    const StatusLine &connectionLine() const { return m_connectionLine; }
    const StatusLine &descriptionLine() const { return m_descriptionLine; }
    const StatusLine &versionLine() const { return m_versionLine; }
    const StatusLine &updateLine() const { return m_updateLine; }
    const QString &versionsText() const { return m_versionsText; } // "Klicken Sie auf ..."
    const StatusLine &loadedLine() const { return m_loadedLine; }
    const StatusLine &downloadLine() const { return m_downloadLine; }
    const StatusLine &resultLine() const { return m_resultLine; }
    const QString &downloadText() const { return m_downloadText; }
    const QString &statusBar() const { return m_statusBar; }
    const QString &progressText() const { return m_progressText; }
    const UpdateDescription &description() const { return m_description; }
    const QString &handOverError() const { return m_handOverError; }
    QString descriptionPath() const;
    QString installerPath() const;

    // received + " von " + total + " Byte geladen (" + percent + "%)."
    static QString progressTextFor(qint64 received, qint64 total);

signals:
    void changed();
    void progress(qint64 received, qint64 total);
    // Every second of a download: the progress text and the lamp's blink.
    void tick(const QString &text, bool lampOn);

private:
    void downloadFailed(const QString &statusBar);
    void onReceived(qint64 received, qint64 total);
    void onTick();

    UpdateEnvironment m_env;
    std::unique_ptr<HttpGet> m_http;
    QTimer m_ticker;
    bool m_lampOn = false;
    bool m_nextEnabled = false;
    bool m_finishEnabled = false;
    bool m_downloadRunning = false;
    bool m_connectionActive = false;
    bool m_downloadSucceeded = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    StatusLine m_connectionLine;
    StatusLine m_descriptionLine;
    StatusLine m_versionLine;
    StatusLine m_updateLine;
    QString m_versionsText;
    StatusLine m_loadedLine;
    StatusLine m_downloadLine;
    StatusLine m_resultLine;
    QString m_downloadText;
    QString m_statusBar;
    QString m_progressText;
    QString m_handOverError;
    UpdateDescription m_description;
};

} // namespace quendo::update
