#pragma once

#include <QString>
#include <QStringList>

namespace quendo::app {
class SysLog;
}

namespace quendo::backup {

// The archive choice "Kassen-Daten zurücklesen ...": the archives of the
// backup folder, what the chosen one holds, and the choice made.
class ArchiveChoice
{
public:
    static constexpr int kHelpTopic = 58;
    static inline const QString kNoFile = QStringLiteral("keine Datei gewählt");

    ArchiveChoice(const QString &backupDir, const QString &mask, app::SysLog &sysLog);

    QString caption() const { return QStringLiteral("Kassen-Daten zurücklesen ..."); }
    QString prompt() const
    {
        return QStringLiteral("Bitte wählen Sie die entsprechende Datensicherung aus, die Sie zurücklesen möchten.");
    }

    // "keine Datei gewählt", then the archive names without their extension.
    const QStringList &items() const { return m_items; }

    // Selects an entry of items() and fills the three texts below.
    void select(int index);
    int selected() const { return m_selected; }
    QString archiveText() const { return m_archiveText; } // under "Archivname:"
    QString contentText() const { return m_contentText; } // under "Inhalt:"
    QStringList contentLines() const { return m_contentLines; }

    void ok();
    void cancel();
    // Name + ".FZH" after OK with an archive selected; empty otherwise.
    QString chosenArchive() const { return m_chosen; }

private:
    QString m_backupDir;
    app::SysLog &m_sysLog;
    QStringList m_items;
    QStringList m_files; // actual file names, parallel to m_items from index 1
    int m_selected = 0;
    QString m_archiveText;
    QString m_contentText;
    QStringList m_contentLines;
    QString m_chosen;
};

// Shows the archive choice; the program's shows the dialog, tests script it.
class RestoreDialogs
{
public:
    virtual ~RestoreDialogs() = default;
    virtual void chooseArchive(ArchiveChoice &choice) = 0;
};

} // namespace quendo::backup
