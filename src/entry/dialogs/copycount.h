#pragma once

#include <QChar>
#include <QString>

namespace quendo::app {
class Prompts;
}

namespace quendo::entry::dialogs {

// "Kopien anlegen ...": how many copies of a line to create, 1 to 50.
class CopyCount
{
public:
    static constexpr int kMaxCopies = 50;

    explicit CopyCount(app::Prompts &prompts);

    static QString caption() { return QStringLiteral("Kopien anlegen ..."); }
    static QString note() { return QStringLiteral("Es können höchstens 50 Kopien angelegt werden!"); }
    // The count field takes digits only.
    static bool accepts(QChar c) { return c.isDigit() && c.unicode() < 128; }

    // What the count field shows: "01" at the start, "1" after a refused count.
    QString text() const { return m_text; }

    // Leaving the count field. A count outside 1..50 is refused with a
    // message and the field is reset to "1" (the form selects it); false then.
    bool AnzahlEditExit(const QString &typed);
    // "Ok" takes the count in the field; false (dialog stays) when refused.
    bool OkBtnClick(const QString &typed);
    void AbbruchBtnClick();

    bool chosen() const { return m_chosen; }
    // The copies to create; 0 when cancelled.
    int count() const { return m_chosen ? m_count : 0; }

private:
    app::Prompts &m_prompts;
    QString m_text = QStringLiteral("01");
    int m_count = 1;
    bool m_chosen = false;
};

} // namespace quendo::entry::dialogs
