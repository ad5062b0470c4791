#pragma once

#include <QDate>
#include <QString>

namespace quendo::app {
class Prompts;
}

namespace quendo::entry::dialogs {

// "Belegaufteilung": the name under which a split is stored as a template.
class SplitTemplateName
{
public:
    static constexpr int kMaxLength = 40;

    // The proposal is the user's short name + " Belegaufteilung vom " + today.
    SplitTemplateName(const QString &userKbz, const QDate &today, app::Prompts &prompts);

    static QString caption() { return QStringLiteral("Belegaufteilung"); }
    static QString prompt() { return QStringLiteral("Bitte geben Sie den Dateinamen ein (max. 40 stellig) ..."); }
    // The typed name without line breaks and the characters a file name or
    // the accounting side cannot take: + - * : \ / ` ´ ! § % & { } = ?
    static QString filtered(const QString &typed);

    QString proposal() const { return m_proposal; }

    // Leaving the name field: an empty name, one over 40 characters or one
    // that filters down to nothing is refused with a message (the form
    // selects the text and keeps the focus), the name keeps its value.
    bool NameEditExit(const QString &typed);
    // "Ok" takes the name in the field; false (dialog stays) when refused.
    bool OkBtnClick(const QString &typed);
    void AbbruchBtnClick() { m_chosen = false; }

    bool chosen() const { return m_chosen; }
    QString name() const { return m_name; }

private:
    app::Prompts &m_prompts;
    QString m_proposal;
    QString m_name;
    bool m_chosen = false;
};

} // namespace quendo::entry::dialogs
