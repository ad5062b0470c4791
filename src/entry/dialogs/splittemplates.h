#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace quendo::app {
class Prompts;
class SysLog;
} // namespace quendo::app

namespace quendo::entry::dialogs {

// One stored split template: a table of the booking-line layout in the
// client's split-template folder, named by the user.
struct SplitTemplateFile
{
    QString name; // file name without ".DB"
    QDateTime created;
};

// The client's split-template folder: what is stored there, and the two
// ways a template leaves it (deleted from the chooser, replaced on store).
class SplitTemplates
{
public:
    SplitTemplates(QString dir, QString userKbz, app::Prompts &prompts, app::SysLog &sysLog);

    QString directory() const { return m_dir; }
    app::Prompts &prompts() const { return m_prompts; }
    // Every "*.DB" of the folder (letter case ignored), in name order.
    QVector<SplitTemplateFile> list() const;
    bool exists(const QString &name) const;

    // Asks "Möchten Sie die Belegaufteilung "N" wirklich löschen?"; Yes deletes
    // the table with its files when it exists and writes the protocol line.
    // True when deleted. Store errors reach the caller.
    bool remove(const QString &name);

    // Before storing a split under name: when a template of that name exists,
    // asks whether to overwrite it; Yes deletes it, No tells the user that
    // nothing was stored. True when the store may go ahead.
    bool makeRoomFor(const QString &name);

private:
    QString m_dir;
    QString m_userKbz;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
};

} // namespace quendo::entry::dialogs
