#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
#include <QNetworkReply>

namespace quendo::update {

// The proxy of the update requests; not used when host is empty.
struct ProxySettings
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
};

struct HttpOptions
{
    bool noCache = false;
    int timeoutMs = 30000; // without any data for this long the request ends
    int maxRedirects = 5;
};

struct HttpResult
{
    enum class Outcome {
        Ok,
        HttpError,    // the server answered with an error status
        NetworkError, // no answer (refused, name unknown, time-out, ...)
        Canceled,
        RedirectRefused, // to a scheme other than http/https
        TooManyRedirects,
        WriteFailed,
    };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;
    QString reason;    // reason phrase of the status line
    QString errorText; // of a network error
    qint64 received = 0;
    qint64 contentLength = -1; // announced; -1 when not announced

    bool ok() const { return outcome == Outcome::Ok; }
    // "FEHLER : " + status + " " + reason, or the reason of a failure without status.
    QString statusBarText() const;
};

// One GET at a time, as a browser of old would send it (user agent and
// accept header of the update requests), following at most maxRedirects
// redirections and only to http and https. get() returns when the request
// has ended while the event loop keeps running, so progress displays and a
// cancel button work meanwhile.
class HttpGet : public QObject
{
    Q_OBJECT
public:
    explicit HttpGet(const ProxySettings &proxy, QObject *parent = nullptr);
    ~HttpGet() override;

    HttpResult get(const QUrl &url, QIODevice &sink, const HttpOptions &options);
    // Ends a running get() with Outcome::Canceled.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void received(qint64 done, qint64 total);

private:
    HttpResult getOnce(const QUrl &url, QIODevice &sink, const HttpOptions &options, QUrl &redirectTo);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_canceled = false;
};

bool isFollowableScheme(const QUrl &url);

} // namespace quendo::update
