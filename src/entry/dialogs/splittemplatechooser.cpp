/*
 * Keeps the selection of the split-template chooser over the list that SplitTemplates returns. The
 * current row is an index into that list, or -1 when it is empty; Fertig or Abbruch turn it into a
 * result name or none. Preview and delete refuse with a message when nothing is selected.
 */
#include "splittemplatechooser.h"

#include "app/prompts.h"

namespace quendo::entry::dialogs {

SplitTemplateChooser::SplitTemplateChooser(SplitTemplates &templates) : m_templates(templates)
{
    refresh();
}

void SplitTemplateChooser::refresh()
{
    // The name is taken before the list is replaced, so the same template stays selected after a
    // reload. If the name is gone, the first row is selected. With duplicate names, the last
    // matching row wins.
    const QString keep = currentName();
    m_files = m_templates.list();
    m_current = m_files.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_files.size(); ++row) {
        if (m_files.at(row).name == keep)
            m_current = row;
    }
}

void SplitTemplateChooser::setCurrent(int row)
{
    // Rows outside the list are ignored and keep the current selection.
    if (row >= 0 && row < m_files.size())
        m_current = row;
}

QString SplitTemplateChooser::currentName() const
{
    return m_current >= 0 && m_current < m_files.size() ? m_files.at(m_current).name : QString();
}

void SplitTemplateChooser::FertigBtnClick()
{
    m_result = currentName();
    m_chosen = true;
}

void SplitTemplateChooser::AbbruchBtnClick()
{
    m_result.clear();
    m_chosen = false;
}

bool SplitTemplateChooser::VorschauBtnClick()
{
    if (m_current < 0) {
        m_templates.prompts().information(
            QStringLiteral("Es wurde keine Belegaufteilung ausgewählt. Eine Vorschau ist nicht möglich."));
        return false;
    }
    return true;
}

bool SplitTemplateChooser::LoeschenBtnClick()
{
    if (m_current < 0) {
        m_templates.prompts().information(
            QStringLiteral("Es wurde keine Belegaufteilung ausgewählt. Das Löschen ist nicht möglich."));
        return false;
    }
    // A failed remove leaves the list and the selection untouched.
    if (!m_templates.remove(currentName()))
        return false;
    // If the removed name is no longer listed, the selection falls back to the first row, or to -1
    // when none remain.
    refresh();
    return true;
}

} // namespace quendo::entry::dialogs
