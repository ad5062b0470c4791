#pragma once

#include "app/prompts.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::test {

// Prompts for tests: records every text shown with its box kind and answers
// questions from a script. A question without a scripted answer, and a
// scripted answer never asked for, fail the running test.
class ScriptedPrompts : public app::Prompts
{
public:
    enum class Kind { Information, Warning, Error, Question };

    struct Shown
    {
        Kind kind;
        QString text;
        QString caption;
    };

    ~ScriptedPrompts() override;

    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) override;

    // Queue answers for the next questions, in order.
    void answerYes() { m_answers.enqueue(true); }
    void answerNo() { m_answers.enqueue(false); }
    int unansweredCount() const { return int(m_answers.size()); }

    const QVector<Shown> &shown() const { return m_shown; }
    // Texts of every box, or of the boxes of one kind, in the order shown.
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear() { m_shown.clear(); }

private:
    QVector<Shown> m_shown;
    QQueue<bool> m_answers;
};

} // namespace quendo::test
