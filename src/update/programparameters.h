#pragma once

#include "app/programsettings.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Prompts;
}

namespace quendo::update {

// The values of the settings dialog "Programmparameter bearbeiten...": the
// update address, the proxy and the look. The proxy password is never read
// back into the dialog: an empty field keeps the stored one.
class ProgramParameters
{
public:
    explicit ProgramParameters(QString programDir);

    // The values as stored, the proxy fields even while no proxy is in use.
    const app::ProgramSettings &values() const { return m_values; }
    bool hasStoredPassword() const { return m_hasStoredPassword; }

    // "OK": writes every value; newPassword empty keeps the stored password.
    // False when the file could not be written.
    bool save(app::ProgramSettings values, const QString &newPassword);
    // "Abbruch": asks "Änderungen speichern?" and saves on Yes.
    void cancel(const app::ProgramSettings &values, const QString &newPassword, app::Prompts &prompts);

    static QStringList colorSchemeNames();
    static QStringList tableColorSchemeNames();

private:
    QString m_programDir;
    app::ProgramSettings m_values;
    bool m_hasStoredPassword = false;
};

} // namespace quendo::update
