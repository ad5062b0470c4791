#include "app/maildispatch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace quendo::app {
namespace {

// A PATH with stand-ins for xdg-mime (answering with a mail program or not)
// and xdg-email (writing each argument on its own line).
class MailDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toLocal8Bit() + ":/usr/bin:/bin");
        script(QStringLiteral("xdg-email"), QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n")
                                                .arg(argsFile()));
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    void script(const QString &name, const QString &body)
    {
        QFile f(m_bin.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argsFile() const { return m_bin.path() + QStringLiteral("/args"); }
    QStringList recordedArgs()
    {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(argsFile()) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile f(argsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

TEST_F(MailDispatchTest, MailProgramFoundThroughTheMailtoHandler)
{
    XdgMailClient client;
    EXPECT_FALSE(client.available()); // no xdg-mime at all
    script(QStringLiteral("xdg-mime"), QStringLiteral("exit 0\n"));
    EXPECT_FALSE(client.available()); // nothing registered
    script(QStringLiteral("xdg-mime"), QStringLiteral("[ \"$3\" = x-scheme-handler/mailto ] && echo thunderbird.desktop\n"));
    EXPECT_TRUE(client.available());
    EXPECT_EQ(client.profileName(), "thunderbird");
}

// Every part of the message reaches the mail program as one argument of its
// own, whatever characters it holds; an address that could be read as an
// option or as several addresses is never handed over.
TEST_F(MailDispatchTest, MessageHandedOverAsArgumentsAndOddAddressesRefused)
{
    XdgMailClient client;
    const QString attachment = m_bin.path() + QStringLiteral("/Kassenexport 01.TXT");
    ASSERT_TRUE(client.send({QStringLiteral("kasse@example.org"), QStringLiteral("Übergabe Kasse (0324) $(id)"),
                             QStringLiteral("Text; mit `Zeichen`"), attachment}));
    EXPECT_EQ(recordedArgs(), (QStringList{"--utf8", "--subject", "Übergabe Kasse (0324) $(id)", "--body",
                                           "Text; mit `Zeichen`", "--attach", attachment, "kasse@example.org"}));

    for (const char *odd : {"--attach=/etc/passwd", "-x@y.de", "a@b.de c@d.de", "a@b.de\nBcc: c@d.de", "", "kein-at",
                            "a@b.de,c@d.de"})
        EXPECT_FALSE(client.send({QString::fromUtf8(odd), "s", "b", attachment})) << odd;
    EXPECT_TRUE(isPlainAddress(QStringLiteral("vorname.name+kasse@filiale.example.de")));
}

} // namespace
} // namespace quendo::app
