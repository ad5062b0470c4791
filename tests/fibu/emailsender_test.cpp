// The mail dialog's logic: what it checks before anything goes out, the lines
// it writes into the export protocol, and the one message it hands to the
// mail program.

#include "app/maildispatch.h"
#include "app/usersettings.h"
#include "fibu/emailsender.h"
#include "support/scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// A mail client whose answers the tests set. available() and send() return the two flags below,
// and every message passed to send() is kept in sent for counting and inspection.
class ScriptedMailClient : public app::MailClient
{
public:
    bool available() override { return isAvailable; }
    // The fixed profile name is quoted in parentheses in the protocol and in the information
    // prompt.
    QString profileName() override { return QStringLiteral("thunderbird"); }
    bool send(const app::MailMessage &message) override
    {
        // Recorded before the result is returned, so even a failed hand-over (sendWorks false)
        // leaves the message in sent.
        sent << message;
        return sendWorks;
    }
    bool isAvailable = true;
    bool sendWorks = true;
    QVector<app::MailMessage> sent;
};

class EmailSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("extb0077"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writing one byte creates the attachment. WithoutMailProgramOrFileNothingHappens deletes
        // it to show that ok() then does nothing.
        f.write("x");
    }

    fibu::EmailSender sender()
    {
        // Each call builds a new sender for the same file, user "ADMIN", prompts and mail client.
        // The callback collects protocol lines, and user.ini sits in the temporary folder. Because
        // that settings file is shared, a fresh sender shows the recipient a previous ok() stored.
        return fibu::EmailSender(
            file, QStringLiteral("ADMIN"), prompts, mail, [this](const QString &line) { lines << line; },
            app::userSettingsFile(dir.filePath(QStringLiteral("user.ini"))));
    }

    QTemporaryDir dir;
    QString file;
    ScriptedPrompts prompts;
    ScriptedMailClient mail;
    QStringList lines;
};

// A new sender starts without a recipient, and subject and text name only the file, not its
// folder.
TEST_F(EmailSenderTest, OpensWithSubjectAndTextNamingTheFile)
{
    fibu::EmailSender s = sender();
    EXPECT_EQ(s.recipient(), QString());
    EXPECT_EQ(s.subject(), QStringLiteral("Export FIBU-Daten (Datei: extb0077)"));
    EXPECT_EQ(s.text(), QStringLiteral("Diese Email enthält als Anlage eine Datei (extb0077), die mit Ihrer "
                                       "Finanzbuchhaltung verarbeitet werden muss."));
}

TEST_F(EmailSenderTest, OkSendsOneMessageWithTheProtocolLinesAndRemembersTheRecipient)
{
    fibu::EmailSender s = sender();
    EXPECT_TRUE(s.ok(QStringLiteral("stb@kanzlei.example"), s.subject(), QStringLiteral("Grüße")));

    EXPECT_EQ(lines,
              QStringList({QStringLiteral("... Versand der Exportdatei (FIBU) gestartet."),
                           QStringLiteral("... Email-Versand erfolgt an Adresse stb@kanzlei.example an."),
                           QStringLiteral("... Datei ") + file + QStringLiteral(" als Anlage zur Email angefügt."),
                           QStringLiteral("... Email-Client (thunderbird) gestartet und Email mit Anhang übergeben."),
                           QStringLiteral("Der Benutzer ADMIN wurde darauf hingewiesen, das die Email erst nach "
                                          "Betätigung der Schalftfläche  >>Senden<< im Email-Client abgeschickt wird."),
                           QStringLiteral("... fertig.")}));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList(QStringLiteral(
                  "Die Email wurde erstellt und die Exportdaten als Anlage angefügt. Der Email-Client (thunderbird) "
                  "wird nun gestartet. Bitte betätigen Sie in dem Programm die Schaltfläche senden, um die Email mit "
                  "Anlage an >>stb@kanzlei.example<< abzusenden!")));
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_EQ(mail.sent[0].recipient, QStringLiteral("stb@kanzlei.example"));
    EXPECT_EQ(mail.sent[0].subject, QStringLiteral("Export FIBU-Daten (Datei: extb0077)"));
    EXPECT_EQ(mail.sent[0].body, QStringLiteral("Grüße"));
    EXPECT_EQ(mail.sent[0].attachment, file);
    // A second sender reads the same user.ini, so the address given to the successful ok() becomes
    // the next default recipient.
    EXPECT_EQ(sender().recipient(), QStringLiteral("stb@kanzlei.example"));
}

TEST_F(EmailSenderTest, MissingFieldsWarnAndSendNothing)
{
    // Each case pairs inputs with the single warning expected. A blank-only recipient counts as
    // empty, and when both fields are empty only the recipient warning appears. A leading "-" or
    // two addresses are refused as not exactly one address.
    struct Case
    {
        const char *recipient;
        const char *subject;
        const char *warning;
    };
    const Case cases[] = {
        {"", "Betreff", "Sie müssen einen Empfänger für die Email eingeben!"},
        {"   ", "Betreff", "Sie müssen einen Empfänger für die Email eingeben!"},
        {"stb@kanzlei.example", "", "Sie müssen einen Betreff für die Email eingeben!"},
        {"", "", "Sie müssen einen Empfänger für die Email eingeben!"},
        {"-stb@kanzlei.example", "Betreff", "Bitte geben Sie genau eine Email-Adresse als Empfänger ein!"},
        {"a@b.example c@d.example", "Betreff", "Bitte geben Sie genau eine Email-Adresse als Empfänger ein!"},
    };
    // Only the prompts are cleared per round. lines and mail.sent staying empty therefore shows
    // that no case protocolled or sent anything.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recipient);
        prompts.clear();
        fibu::EmailSender s = sender();
        EXPECT_FALSE(s.ok(QString::fromUtf8(c.recipient), QString::fromUtf8(c.subject), QString()));
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning), QStringList(QString::fromUtf8(c.warning)));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(mail.sent.isEmpty());
        // A refused ok() stores no recipient.
        EXPECT_EQ(sender().recipient(), QString());
    }
}

// With no mail program, or once the attachment is gone, ok() returns false without any prompt,
// protocol line or message.
TEST_F(EmailSenderTest, WithoutMailProgramOrFileNothingHappens)
{
    mail.isAvailable = false;
    EXPECT_FALSE(sender().ok(QStringLiteral("stb@kanzlei.example"), QStringLiteral("Betreff"), QString()));
    mail.isAvailable = true;
    QFile::remove(file);
    EXPECT_FALSE(sender().ok(QStringLiteral("stb@kanzlei.example"), QStringLiteral("Betreff"), QString()));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(mail.sent.isEmpty());
}

TEST_F(EmailSenderTest, FailedHandOverIsReportedAndProtocolled)
{
    mail.sendWorks = false;
    // ok() still returns true when send() fails. The failure shows only as the last protocol line
    // and one error prompt.
    EXPECT_TRUE(sender().ok(QStringLiteral("stb@kanzlei.example"), QStringLiteral("Betreff"), QString()));
    EXPECT_EQ(lines.last(), QStringLiteral("Fehler: ... Email-Client (thunderbird) konnte nicht gestartet werden. "
                                           "Keine Daten verschickt!"));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
}

TEST_F(EmailSenderTest, CancelAsksAndOnYesProtocolsTheAbort)
{
    fibu::EmailSender s = sender();
    prompts.answerNo();
    // A No answer returns false and writes nothing. The later Yes returns true and writes the
    // three abort lines, and the same question is asked each time.
    EXPECT_FALSE(s.cancel());
    EXPECT_TRUE(lines.isEmpty());
    prompts.answerYes();
    EXPECT_TRUE(s.cancel());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question),
              QStringList({QStringLiteral("Email- Versand abbrechen?"), QStringLiteral("Email- Versand abbrechen?")}));
    EXPECT_EQ(lines, QStringList({QStringLiteral("... Emailversand durch Benutzer ADMIN abgebrochen!"),
                                  QStringLiteral("... keine Daten verschickt!"), QStringLiteral("... fertig.")}));
    EXPECT_TRUE(mail.sent.isEmpty());
}

} // namespace
} // namespace quendo::test
