#pragma once

#include "splittemplates.h"

#include <QStringList>

namespace quendo::entry::dialogs {

// "Auswahl einer Belegaufteilung ...": picks a stored split template, with
// its preview and deletion.
class SplitTemplateChooser
{
public:
    explicit SplitTemplateChooser(SplitTemplates &templates);

    static QString caption() { return QStringLiteral("Auswahl einer Belegaufteilung ..."); }
    static QString prompt() { return QStringLiteral("Bitte wählen Sie eine Datei aus."); }
    static QStringList columnTitles() { return {QStringLiteral("Dateiname"), QStringLiteral("erstellt am/um")}; }

    // Reads the folder again; the current row stays on its name when it is
    // still there, else on the first row.
    void refresh();
    const QVector<SplitTemplateFile> &files() const { return m_files; }
    // The row of the grid; -1 when the list is empty.
    int current() const { return m_current; }
    void setCurrent(int row);
    QString currentName() const;
    QString directory() const { return m_templates.directory(); }

    // "&fertig" or a double-click: the current name (empty for an empty list).
    void FertigBtnClick();
    void AbbruchBtnClick();
    // "&Vorschau": true when there is a row to preview; without one the user
    // is told that no preview is possible.
    bool VorschauBtnClick();
    // "&Löschen" and the context menu: asks, deletes, lists again. True when
    // a template was deleted.
    bool LoeschenBtnClick();

    bool chosen() const { return m_chosen; }
    QString result() const { return m_result; }

private:
    SplitTemplates &m_templates;
    QVector<SplitTemplateFile> m_files;
    int m_current = -1;
    bool m_chosen = false;
    QString m_result;
};

} // namespace quendo::entry::dialogs
