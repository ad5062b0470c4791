/*
 * Checks the count typed in the copy-count dialog. Leaving the field and Ok run the same 1..50
 * check, which either records the count as chosen or resets the field text; Abbruch clears the
 * choice.
 */
#include "copycount.h"

#include "app/prompts.h"

namespace quendo::entry::dialogs {

CopyCount::CopyCount(app::Prompts &prompts) : m_prompts(prompts) {}

bool CopyCount::AnzahlEditExit(const QString &typed)
{
    bool ok = false;
    const int count = typed.trimmed().toInt(&ok);
    // toInt fails on empty or non-numeric text, so "" or "x" is refused like "0" or "51". The
    // previous m_count and m_chosen stay as they were.
    if (!ok || count < 1 || count > kMaxCopies) {
        m_prompts.information(QStringLiteral("Es sind nur maximal 50 Kopien erlaubt ..."));
        m_text = QStringLiteral("1");
        return false;
    }
    m_text = typed;
    m_count = count;
    m_chosen = true;
    return true;
}

bool CopyCount::OkBtnClick(const QString &typed)
{
    return AnzahlEditExit(typed);
}

void CopyCount::AbbruchBtnClick()
{
    m_chosen = false;
    m_count = 0;
}

} // namespace quendo::entry::dialogs
