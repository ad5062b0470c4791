/*
 * Hands e-mails to the desktop's mailto handler through xdg-utils. handler asks xdg-mime which
 * program is registered, and both available and profileName build on that answer. send first vets
 * the recipient with isPlainAddress, then starts xdg-email detached, passing the message parts as
 * arguments.
 */
#include "maildispatch.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quendo::app {

bool isPlainAddress(const QString &recipient)
{
    // "-a@b" fails on its first character, "a b@c" fails on the blank, and "a@b" passes.
    static const QRegularExpression address(QStringLiteral(R"(^[^\s@<>"',;\-][^\s@<>"',;]*@[^\s@<>"',;]+$)"));
    return address.match(recipient).hasMatch();
}

QString XdgMailClient::handler()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Both tools must be on PATH, so a missing xdg-email makes available() false even when a
    // handler is registered.
    if (mime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return {};
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // Waits at most five seconds; a timeout, crash or non-zero exit counts as no handler.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool XdgMailClient::available()
{
    return !handler().isEmpty();
}

QString XdgMailClient::profileName()
{
    QString name = handler();
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

bool XdgMailClient::send(const MailMessage &message)
{
    if (!isPlainAddress(message.recipient))
        return false;
    const QString email = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (email.isEmpty())
        return false;
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject};
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    if (!message.attachment.isEmpty())
        args << QStringLiteral("--attach") << message.attachment;
    args << message.recipient;
    return QProcess::startDetached(email, args);
}

} // namespace quendo::app
