#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

namespace quendo::test {

// A tiny HTTP server on the loopback interface, run by the test's own event
// loop. It answers each path with a scripted response and records every
// request it got. As the target of a proxy it sees absolute addresses in the
// request line and answers them by their path.
class LoopbackServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int chunkSize = 0;    // > 0: the body leaves in chunks of this size
        int chunkDelayMs = 0; // between chunks
    };
    struct Request
    {
        QByteArray requestLine;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LoopbackServer();
    ~LoopbackServer() override;

    void serve(const QByteArray &path, const Response &response);
    void serveFile(const QByteArray &path, const QByteArray &body) { serve(path, Response{200, "OK", body}); }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);

    QUrl url(const QByteArray &path) const;
    const QList<Request> &requests() const { return m_requests; }

private:
    void answer(QTcpSocket *socket);
    void sendChunks(QTcpSocket *socket, QByteArray rest, int chunkSize, int delayMs);

    QHash<QByteArray, Response> m_routes;
    QList<Request> m_requests;
};

} // namespace quendo::test
