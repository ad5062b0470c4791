#pragma once

#include "app/usersettings.h"

#include <QString>

#include <functional>

namespace quendo::app {
class MailClient;
class Prompts;
} // namespace quendo::app

namespace quendo::fibu {

// Logic of the mail dialog TFibuEmailSender: sends the generator's output
// file as the one attachment of an e-mail through the desktop's mail
// program. Every step goes as a line into the export protocol of the run
// that opened the dialog.
class EmailSender
{
public:
    static constexpr int kHelpTopic = 32;

    EmailSender(QString filePath, QString userKbz, app::Prompts &prompts, app::MailClient &mail,
                std::function<void(const QString &)> protocolLine,
                app::SettingsFactory settings = app::nativeUserSettings());

    static QString caption() { return QStringLiteral("Versand der Exportdatei per EMail..."); }
    static QString prompt()
    {
        return QStringLiteral("Bitte ergänzen oder ändern Sie die noch fehlenden Angabe zum Versenden einer Email.");
    }
    const QString &filePath() const { return m_filePath; }

    // What the fields show on opening: the recipient of the last mail, and
    // subject and text naming the file.
    QString recipient() const;
    QString subject() const;
    QString text() const;

    // "OK": true when the mail has been handed over and the dialog closes;
    // false leaves it open (nothing to send with, or a field missing).
    bool ok(const QString &recipient, const QString &subject, const QString &text);
    // Cancel: true when the user confirmed and the dialog closes.
    bool cancel();

private:
    QString fileName() const;

    QString m_filePath;
    QString m_userKbz;
    app::Prompts &m_prompts;
    app::MailClient &m_mail;
    std::function<void(const QString &)> m_protocolLine;
    app::FormState m_state;
};

} // namespace quendo::fibu
