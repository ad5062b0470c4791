#pragma once

#include "generator/datevwriter.h"

#include "app/sessioncontext.h"
#include "app/usersettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quendo::app {
class Prompts;
}

namespace quendo::fibu {

// The choices of the export assistant TFIBUAssi and the checks between its
// pages; the run itself is ExportRun's.
class ExportAssistant
{
public:
    static constexpr int kHelpTopic = 32;
    enum class Kind { Maker = 0, Other = 1 };
    enum Page { Welcome = 0, Variant = 1, Summary = 2, Creation = 3 };

    ExportAssistant(const app::SessionContext &session, app::Prompts &prompts, bool mailAvailable,
                    app::SettingsFactory settings = app::nativeUserSettings());

    static QString initialCaption() { return QStringLiteral("Erstellung/Übergabe FIBU-Buchungen..."); }
    QString caption() const;
    static QString pageTitle(int page);
    static QString noFormat() { return QStringLiteral("kein Format gewählt"); }
    // "kein Format gewählt", then the format files of the program directory.
    QStringList formatList() const;

    void setRegister(const app::CurrentRegister &chosen) { m_register = chosen; }
    const app::CurrentRegister &chosenRegister() const { return m_register; }

    Kind kind() const { return m_kind; }
    // Choosing the kind: the format list is for "anderes" only, the mail
    // for the maker's format only and only with a mail program.
    void setKind(Kind kind);
    bool formatListEnabled() const { return m_kind == Kind::Other; }
    bool mailEnabled() const { return m_kind == Kind::Maker && m_mailAvailable; }
    const QString &chosenFormat() const { return m_format; }
    void setChosenFormat(const QString &format);
    bool mail() const { return m_mail && mailEnabled(); }
    void setMail(bool mail) { m_mail = mail; }

    // The [DATEV] values of the chosen format when its file asks for the
    // DATEV layout: page 2 shows them for editing. "weiter" refuses values
    // DATEV would reject and writes changed ones into the format file.
    const std::optional<generator::DatevSettings> &datevSettings() const { return m_datev; }
    void setDatevSettings(const generator::DatevSettings &settings) { m_datev = settings; }

    // The page "weiter" leads to from page, after its check and message.
    int next(int page);

    // The format name of the run.
    QString formatName() const;
    QString summaryRegister() const { return m_register.nummer + QLatin1Char(' ') + m_register.beschreibung; }
    QString summaryPeriod() const;
    QString summaryMail() const { return mail() ? QStringLiteral("Ja") : QStringLiteral("Nein"); }

    // The choices of the last run as the user left them.
    void restore();
    void remember();

    // The follow-up mail is offered for the maker's output file only when the
    // generator has written it today.
    static bool mailFileReady(const QString &path, const QDate &today);

private:
    const app::SessionContext &m_session;
    app::Prompts &m_prompts;
    bool m_mailAvailable;
    app::FormState m_state;
    app::CurrentRegister m_register;
    Kind m_kind = Kind::Maker;
    QString m_format;
    bool m_mail = false;
    std::optional<generator::DatevSettings> m_datev;
    std::optional<generator::DatevSettings> m_datevStored;

    void loadDatevSettings();
    bool acceptDatevSettings();
};

} // namespace quendo::fibu
