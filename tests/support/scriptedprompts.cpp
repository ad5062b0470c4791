/*
 * Records each information, warning, error and question box in the order shown and answers
 * questions from a queue of scripted yes or no values. Both texts() overloads read back from that
 * one record.
 */
#include "scriptedprompts.h"

#include <gtest/gtest.h>

namespace quendo::test {

ScriptedPrompts::~ScriptedPrompts()
{
    // Runs when the object goes out of scope, so a test that queued more answers than questions
    // were asked fails after its own assertions.
    if (!m_answers.isEmpty())
        ADD_FAILURE() << m_answers.size() << " scripted answer(s) were never asked for";
}

void ScriptedPrompts::information(const QString &text, const QString &caption)
{
    m_shown.append({Kind::Information, text, caption});
}

void ScriptedPrompts::warning(const QString &text, const QString &caption)
{
    m_shown.append({Kind::Warning, text, caption});
}

void ScriptedPrompts::error(const QString &text, const QString &caption)
{
    m_shown.append({Kind::Error, text, caption});
}

bool ScriptedPrompts::question(const QString &text, const QString &caption, bool)
{
    m_shown.append({Kind::Question, text, caption});
    // The question is still recorded above; with no answer queued it fails the test and answers
    // no, so the code under test can go on.
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    return m_answers.dequeue();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result.append(s.text);
    return result;
}

QStringList ScriptedPrompts::texts(Kind kind) const
{
    QStringList result;
    for (const Shown &s : m_shown) {
        if (s.kind == kind)
            result.append(s.text);
    }
    return result;
}

} // namespace quendo::test
