// The settings dialog's values: what is stored, what the proxy password
// looks like in the file, and "Abbruch".

#include "update/programparameters.h"
#include "update/ui/tswitchpgm.h"
#include "update/updatesettings.h"

#include "support/scriptedprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Each test gets a fresh temporary folder for the INI file, plus scripted answers for any question
// the dialog asks.
class ProgramParametersTest : public ::testing::Test
{
protected:
    QString iniPath() const { return m_dir.path() + QStringLiteral("/Vornal_Quendo.INI"); }
    // Returns an empty array when the INI file does not exist yet or cannot be opened.
    QByteArray iniBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeIni(const QByteArray &text)
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The form look points at the temporary folder, so the dialog reads and writes only there.
    ui::FormLook look() const
    {
        ui::FormLook look;
        look.programDir = m_dir.path();
        look.userSettings = app::userSettingsFile(m_dir.path() + QStringLiteral("/user.ini"));
        return look;
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
};

TEST_F(ProgramParametersTest, PasswordIsSealedNeverShownBackAndKeptWhenLeftEmpty)
{
    update::ProgramParameters parameters(m_dir.path());
    app::ProgramSettings values = parameters.values();
    values.useProxy = true;
    values.proxyIp = QStringLiteral("10.0.0.8");
    values.proxyPort = QStringLiteral("3128");
    values.proxyUser = QStringLiteral("kasse");
    // The password is passed apart from the other values; the next checks show that it lands in
    // the file but not as plain text.
    ASSERT_TRUE(parameters.save(values, QStringLiteral("Geheim-123")));
    // The raw bytes must not contain the password as written.
    EXPECT_FALSE(iniBytes().contains("Geheim-123"));
    // Reading the settings back must recover the original password.
    EXPECT_EQ(update::loadUpdateSettings(m_dir.path()).proxy.password, QStringLiteral("Geheim-123"));

    // The dialog opens with an empty password field; OK with it empty keeps it.
    update::ProgramParameters again(m_dir.path());
    EXPECT_TRUE(again.hasStoredPassword());
    // An empty callable is passed for applying the look, because nothing here changes colours.
    update::ui::TSwitchPGM form(again, m_prompts, look(), {});
    EXPECT_TRUE(form.proxyPasswordEdit()->text().isEmpty());
    EXPECT_EQ(form.proxyPasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.proxyIpEdit()->text(), QStringLiteral("10.0.0.8"));
    form.urlEdit()->setText(QStringLiteral("https://andere.example/kasseupdate.ini"));
    // OK is clicked with the password field still empty; the stored password must survive that
    // save.
    form.OKBtnClick();
    const update::UpdateSettings stored = update::loadUpdateSettings(m_dir.path());
    EXPECT_EQ(stored.currentUrl, QStringLiteral("https://andere.example/kasseupdate.ini"));
    EXPECT_EQ(stored.proxy.password, QStringLiteral("Geheim-123"));
    EXPECT_EQ(stored.proxy.host, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(stored.proxy.port, 3128);
}

TEST_F(ProgramParametersTest, ProxyFieldsStayStoredWhileTheProxyIsOff)
{
    // UseProxy=0 is written, but the proxy host, port and user are still present in the file.
    writeIni("[System]\nUseProxy=0\nProxyIP=10.1.1.1\nProxyPort=8080\nProxyUser=x\n");
    update::ProgramParameters parameters(m_dir.path());
    update::ui::TSwitchPGM form(parameters, m_prompts, look(), {});
    EXPECT_EQ(form.proxyIpEdit()->text(), QStringLiteral("10.1.1.1"));
    // With the proxy off, its fields show the stored values but cannot be edited.
    EXPECT_FALSE(form.proxyIpEdit()->isEnabled());
    // Ticking the proxy box enables the fields, including the password field.
    form.proxyBox()->setChecked(true);
    EXPECT_TRUE(form.proxyIpEdit()->isEnabled());
    EXPECT_TRUE(form.proxyPasswordEdit()->isEnabled());
    // Saving after the toggle keeps the host that was read from the file.
    form.OKBtnClick();
    EXPECT_EQ(update::loadUpdateSettings(m_dir.path()).proxy.host, QStringLiteral("10.1.1.1"));
}

TEST_F(ProgramParametersTest, AbbruchAsksAndNoKeepsTheFileUnchanged)
{
    // The file holds ColorSchema=3, which the combo box shows as "dunkles Blau", and a public key
    // that the dialog must not touch.
    writeIni("[System]\nCurrent_URL=https://alt.example/kasseupdate.ini\nColorSchema=3\nUpdatePublicKey=abc\n");
    const QByteArray before = iniBytes();
    std::vector<int> applied;
    // Records every scheme the dialog applies, to show the live change and its reversal in order.
    const auto applyLook = [&applied](const app::ProgramSettings &s) { applied.push_back(s.colorSchema); };
    {
        update::ProgramParameters parameters(m_dir.path());
        update::ui::TSwitchPGM form(parameters, m_prompts, look(), applyLook);
        EXPECT_EQ(form.colorSchemeBox()->currentText(), QStringLiteral("dunkles Blau"));
        form.urlEdit()->setText(QStringLiteral("https://neu.example/kasseupdate.ini"));
        form.colorSchemeBox()->setCurrentIndex(15); // applied at once
        // Queues a "no" for the question that Abbruch asks.
        m_prompts.answerNo();
        form.AbbruchBtnClick();
    }
    EXPECT_EQ(m_prompts.texts(ScriptedPrompts::Kind::Question), QStringList{QStringLiteral("Änderungen speichern?")});
    EXPECT_EQ(iniBytes(), before);
    // The file stays unchanged, and the look is put back from 15 to the stored 3.
    EXPECT_EQ(applied, (std::vector<int>{15, 3})); // and taken back

    // Yes saves, and the public key of the releases stays as it was.
    update::ProgramParameters parameters(m_dir.path());
    update::ui::TSwitchPGM form(parameters, m_prompts, look(), {});
    form.urlEdit()->setText(QStringLiteral("https://neu.example/kasseupdate.ini"));
    m_prompts.answerYes();
    form.AbbruchBtnClick();
    EXPECT_EQ(update::loadUpdateSettings(m_dir.path()).currentUrl,
              QStringLiteral("https://neu.example/kasseupdate.ini"));
    // Saving must not overwrite the stored public key that the dialog never showed.
    EXPECT_EQ(update::loadUpdatePublicKey(m_dir.path()), QStringLiteral("abc"));
}

TEST_F(ProgramParametersTest, EnterInTheDialogIsOk)
{
    update::ProgramParameters parameters(m_dir.path());
    update::ui::TSwitchPGM form(parameters, m_prompts, look(), {});
    // The form is shown so that focus and the key event below reach the line edit.
    form.show();
    form.urlEdit()->setFocus();
    form.urlEdit()->setText(QStringLiteral("https://enter.example/kasseupdate.ini"));
    if (QDir().mkpath(QStringLiteral("/work/shots/update")))
        form.grab().save(QStringLiteral("/work/shots/update/tswitchpgm.png"));
    // Return in the URL field must trigger the dialog's default button, which accepts and saves.
    QTest::keyClick(form.urlEdit(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(update::loadUpdateSettings(m_dir.path()).currentUrl,
              QStringLiteral("https://enter.example/kasseupdate.ini"));
}

} // namespace
} // namespace quendo::test
