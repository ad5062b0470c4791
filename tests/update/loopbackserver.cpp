/*
 * A minimal HTTP/1.1 server for tests, driven by the calling thread's event loop. Each new
 * connection gets a readyRead handler that waits for a complete request head, records it as a
 * Request, and replies from the route table filled by serve() or redirect(). Unknown paths get a
 * 404. A reply either goes out whole and the socket closes, or, when the route sets chunkSize,
 * leaves in timed pieces through sendChunks(). Routes must be registered before the client asks
 * for them, and requests() lists every head in arrival order.
 */
#include "loopbackserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace quendo::test {

LoopbackServer::LoopbackServer()
{
    // Port 0 lets the system pick a free port; url() reads it back through serverPort(), so each
    // server instance gets its own address.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // The loop drains every pending connection, because a single newConnection signal can
        // stand for several sockets.
        while (QTcpSocket *socket = nextPendingConnection()) {
            // Deleting on disconnect ties each socket's lifetime to the peer; sendChunks() guards
            // against this with a QPointer.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // readyRead can fire with only part of the head, so answer() may return without
            // reading and run again on the next signal.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    close();
}

void LoopbackServer::serve(const QByteArray &path, const Response &response)
{
    // A second serve() for the same path replaces the earlier response.
    m_routes.insert(path, response);
}

void LoopbackServer::redirect(const QByteArray &path, const QByteArray &location, int status)
{
    // The reason phrase is "Found" whatever status is passed.
    Response response{status, "Found", {}};
    response.headers.append({"Location", location});
    serve(path, response);
}

QUrl LoopbackServer::url(const QByteArray &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)));
}

void LoopbackServer::answer(QTcpSocket *socket)
{
    // The whole head must be there; the requests under test have no body.
    if (!socket->peek(64 * 1024).contains("\r\n\r\n"))
        return;
    // readAll() also consumes anything sent after the head; the requests served here carry no
    // body.
    const QByteArray head = socket->readAll();
    // Lines are split on '\n' only; the trimmed() calls below remove the remaining '\r'.
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    Request request;
    request.requestLine = lines.value(0).trimmed();
    request.target = request.requestLine.split(' ').value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // colon > 0 skips lines with no colon and lines whose name would be empty.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    QByteArray path = request.target;
    if (path.startsWith("http://"))
        path = QUrl::fromEncoded(path).path(QUrl::FullyEncoded).toLatin1();
    const Response response = m_routes.value(path, Response{404, "Not Found", "nichts da"});
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    // Content-Length always gives the full body size, even when the body is sent in chunks.
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    reply += "\r\n";
    socket->write(reply);
    if (response.chunkSize > 0) {
        sendChunks(socket, response.body, response.chunkSize, response.chunkDelayMs);
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}

void LoopbackServer::sendChunks(QTcpSocket *socket, QByteArray rest, int chunkSize, int delayMs)
{
    // The socket can be deleted between chunks once the client disconnects, so later timer runs
    // reach it only through this guard.
    QPointer<QTcpSocket> alive(socket);
    socket->write(rest.left(chunkSize));
    rest.remove(0, chunkSize);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // The timer has this server as its context, so pending chunks are dropped when the server is
    // destroyed.
    QTimer::singleShot(delayMs, this, [this, alive, rest, chunkSize, delayMs] {
        // Sending stops as soon as the client drops the connection, for example after a cancelled
        // download.
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            sendChunks(alive, rest, chunkSize, delayMs);
    });
}

} // namespace quendo::test
