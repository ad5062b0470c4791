/*
 * Holds the name under which a split is stored as a template. It starts from a proposal built from
 * the user's short name and today's date. NameEditExit is the one check, and OkBtnClick runs it
 * before marking the name chosen.
 */
#include "splittemplatename.h"

#include "app/prompts.h"
#include "common/dates.h"

namespace quendo::entry::dialogs {

SplitTemplateName::SplitTemplateName(const QString &userKbz, const QDate &today, app::Prompts &prompts)
    : m_prompts(prompts), m_proposal(userKbz + QStringLiteral(" Belegaufteilung vom ") + common::formatDate(today)),
      m_name(m_proposal)
{
}

QString SplitTemplateName::filtered(const QString &typed)
{
    static const QString removed = QStringLiteral("\n\r+-*:\\/`´!§%&{}=?");
    QString name;
    name.reserve(typed.size());
    for (const QChar c : typed) {
        if (!removed.contains(c))
            name.append(c);
    }
    return name;
}

bool SplitTemplateName::NameEditExit(const QString &typed)
{
    // A name made only of removed characters would store a table called ".DB".
    if (typed.isEmpty() || typed.size() > kMaxLength || filtered(typed).trimmed().isEmpty()) {
        m_prompts.information(QStringLiteral("Bitte geben Sie den Dateinamen max. 40! - stellig ein."));
        return false;
    }
    // The length limit applies to the typed text, so the stored name is never longer than 40
    // characters; for example "a/b" passes and is stored as "ab".
    m_name = filtered(typed);
    return true;
}

bool SplitTemplateName::OkBtnClick(const QString &typed)
{
    if (!NameEditExit(typed))
        return false;
    m_chosen = true;
    return true;
}

} // namespace quendo::entry::dialogs
