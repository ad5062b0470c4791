#pragma once

#include <QString>

namespace quendo::app {

// One e-mail with one recipient and one attachment, handed to the desktop's
// mail program, which shows it and lets the user send it.
struct MailMessage
{
    QString recipient;
    QString subject;
    QString body;
    QString attachment; // full path
};

// The desktop's mail program (the handler registered for mailto:).
class MailClient
{
public:
    virtual ~MailClient() = default;
    // A mail program is registered: the program may offer mail dispatch.
    virtual bool available() = 0;
    // Its name as users know it ("thunderbird" for thunderbird.desktop).
    virtual QString profileName() = 0;
    // Hands the message over; false when the mail program could not be started.
    virtual bool send(const MailMessage &message) = 0;
};

// Refuses what a mail program could read as anything but one address
// (blanks, line breaks, a leading "-" that would be taken as an option).
bool isPlainAddress(const QString &recipient);

// Through xdg-mime and xdg-email, started with argument lists (never a shell)
// and found on PATH.
class XdgMailClient : public MailClient
{
public:
    bool available() override;
    QString profileName() override;
    bool send(const MailMessage &message) override;

private:
    QString handler();
};

} // namespace quendo::app
