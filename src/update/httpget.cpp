/*
 * Fetches a URL over HTTP or HTTPS into a QIODevice and follows redirections itself. get loops
 * over getOnce, which starts one request, runs a local event loop until it finishes, writes the
 * body into the sink and reports any Location to follow; get refuses a target that is not http or
 * https and stops after maxRedirects. m_reply holds the request in flight so cancel can abort it,
 * and m_canceled turns that abort into a Canceled outcome. received is emitted after each written
 * block with the byte count so far and the announced length.
 */
#include "httpget.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quendo::update {

namespace {

QNetworkRequest requestFor(const QUrl &url, const HttpOptions &options)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible)"));
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    // Qt speaks HTTP/1.1 at least; one connection per request and no HTTP/2
    // keep the exchange as simple as an HTTP/1.0 request.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are left to get so every target's scheme is checked and the hops are counted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (options.noCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
    }
    // The request is aborted when no data moves for timeoutMs; per Qt, 0 disables the timeout.
    request.setTransferTimeout(options.timeoutMs);
    return request;
}

} // namespace

bool isFollowableScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString HttpResult::statusBarText() const
{
    // A server status comes first: 404 with reason "Not Found" gives "FEHLER : 404 Not Found".
    if (status > 0)
        return QStringLiteral("FEHLER : %1 %2").arg(status).arg(reason);
    switch (outcome) {
    case Outcome::RedirectRefused:
        return QStringLiteral("FEHLER : Weiterleitung an eine Adresse ohne http/https abgelehnt");
    case Outcome::TooManyRedirects:
        return QStringLiteral("FEHLER : zu viele Weiterleitungen");
    case Outcome::WriteFailed:
        return QStringLiteral("FEHLER : Datei konnte nicht geschrieben werden");
    case Outcome::Canceled:
        return QStringLiteral("FEHLER : abgebrochen");
    default:
        return QStringLiteral("FEHLER : ") + errorText;
    }
}

HttpGet::HttpGet(const ProxySettings &proxy, QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // An empty host means a direct connection, so a system proxy is not used.
    if (proxy.host.isEmpty())
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_manager->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port, proxy.user, proxy.password));
}

HttpGet::~HttpGet()
{
    // Aborts a request still running when the object goes away.
    cancel();
}

void HttpGet::cancel()
{
    m_canceled = true;
    // abort finishes the reply, which quits the event loop in getOnce.
    if (m_reply)
        m_reply->abort();
}

HttpResult HttpGet::get(const QUrl &url, QIODevice &sink, const HttpOptions &options)
{
    // Reset on each call, so a cancel before get has no effect on it.
    m_canceled = false;
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        if (!isFollowableScheme(current)) {
            HttpResult refused;
            // A bad scheme on the first URL counts as a network error; after a redirection, as a
            // refused redirection.
            refused.outcome = redirects == 0 ? HttpResult::Outcome::NetworkError : HttpResult::Outcome::RedirectRefused;
            refused.errorText = QStringLiteral("Adresse ohne http/https: ") + current.toDisplayString();
            return refused;
        }
        QUrl next;
        HttpResult result = getOnce(current, sink, options, next);
        if (next.isEmpty())
            return result;
        // With maxRedirects 2, the first two redirections are followed and the third answer ends
        // here; it keeps its 3xx status, so statusBarText shows that status.
        if (redirects >= options.maxRedirects) {
            result.outcome = HttpResult::Outcome::TooManyRedirects;
            return result;
        }
        current = next;
    }
}

HttpResult HttpGet::getOnce(const QUrl &url, QIODevice &sink, const HttpOptions &options, QUrl &redirectTo)
{
    HttpResult result;
    QNetworkReply *reply = m_manager->get(requestFor(url, options));
    m_reply = reply;
    bool redirecting = false;
    bool writeFailed = false;
    QEventLoop loop;
    // metaDataChanged comes before the body, so redirecting and contentLength are set before
    // readyRead; -1 means no length was announced.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        redirecting = status >= 300 && status < 400 && reply->hasRawHeader("Location");
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        result.contentLength = length.isValid() ? length.toLongLong() : -1;
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray block = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error or a redirection is not the file asked for.
        if (redirecting || status >= 300 || writeFailed)
            return;
        // A short write aborts the transfer; the abort finishes the reply and ends the loop.
        if (sink.write(block) != block.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        result.received += block.size();
        emit received(result.received, result.contentLength);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished would not emit finished to the new connection, so the loop is
    // skipped.
    if (!reply->isFinished())
        loop.exec();
    m_reply = nullptr;
    // deleteLater keeps the reply alive for the attribute reads below.
    reply->deleteLater();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // A write failure and a cancel both abort the reply, which then carries a network error, so
    // they are checked before the status and the error.
    if (writeFailed) {
        result.outcome = HttpResult::Outcome::WriteFailed;
        return result;
    }
    if (m_canceled) {
        result.outcome = HttpResult::Outcome::Canceled;
        return result;
    }
    if (result.status >= 300 && result.status < 400 && reply->hasRawHeader("Location")) {
        // A relative Location is resolved against the current URL: "../x" from "/a/b/c" gives
        // "/a/x".
        redirectTo = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        result.outcome = HttpResult::Outcome::Ok;
        return result;
    }
    if (result.status >= 400) {
        result.outcome = HttpResult::Outcome::HttpError;
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.outcome = HttpResult::Outcome::NetworkError;
        result.errorText = reply->errorString();
        // Zeroing the status makes statusBarText show errorText instead.
        result.status = 0;
        return result;
    }
    result.outcome = HttpResult::Outcome::Ok;
    return result;
}

} // namespace quendo::update
