/*
 * Holds the state of the import chooser. The mode picks the start folder and the texts, and Ok
 * decides from the field text alone whether a file was chosen, keeping it as the result.
 */
#include "importfilechooser.h"

#include <QFileInfo>

namespace quendo::entry::dialogs {

// In file mode, programDir "/p" and clientNr "12" give "/p/12"; folder mode ignores clientNr.
ImportFileChooser::ImportFileChooser(Mode mode, const QString &programDir, const QString &clientNr)
    : m_mode(mode), m_startDir(mode == Mode::File ? programDir + QLatin1Char('/') + clientNr : programDir)
{
}

QString ImportFileChooser::caption() const
{
    return m_mode == Mode::File ? QStringLiteral("Datei für Kontenimport wählen ...")
                                : QStringLiteral("Verzeichnis für Importdatei wählen ...");
}

QString ImportFileChooser::prompt() const
{
    return m_mode == Mode::File ? QStringLiteral("Bitte wählen Sie die zu importierende Datei aus.")
                                : QStringLiteral("Bitte wählen Sie das entsprechende Import-Verzeichnis aus ...");
}

QString ImportFileChooser::initialText() const
{
    return m_mode == Mode::File ? m_startDir + QLatin1Char('/') : m_startDir;
}

bool ImportFileChooser::OkBtnClick(const QString &text)
{
    // Only file mode asks the file system. In folder mode an existing folder typed without "/"
    // counts as a choice, while an empty text or "/p/12/" never does.
    const bool folder =
        text.isEmpty() || text.endsWith(QLatin1Char('/')) || (m_mode == Mode::File && QFileInfo(text).isDir());
    m_success = !folder;
    // A refused text clears any earlier result, so result() is never stale after a failed Ok.
    m_result = folder ? QString() : text;
    return m_success;
}

void ImportFileChooser::AbbruchBtnClick()
{
    m_success = false;
    m_result.clear();
}

} // namespace quendo::entry::dialogs
