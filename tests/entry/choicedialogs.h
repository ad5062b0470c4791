/*
 * Answers the F9 choice dialogs of a cash line from queues filled by the test. A nullopt entry
 * acts as a cancel, and every dialog opening is recorded under a label such as "Konto" plus the
 * current value. Answers left unused at destruction fail the test. FailingAccountChoice throws
 * from the account choice instead, so a test can see a store error leave the field event.
 */
#pragma once

#include "app/sessioncontext.h"
#include "store/storeerror.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <QQueue>
#include <QStringList>

#include <optional>

namespace quendo::test {

// The F9 choices of a cash line answered from a script: each queued value is
// what the user picks (nullopt: cancelled); every opening is recorded.
class ChoiceDialogs : public ScriptedDialogs
{
public:
    // Leftover answers mean a dialog the test expected was never opened.
    ~ChoiceDialogs() override
    {
        if (!m_accounts.isEmpty() || !m_entries.isEmpty() || !m_taxes.isEmpty())
            ADD_FAILURE() << "scripted choices were never used";
    }

    void account(std::optional<app::ChosenAccount> a) { m_accounts.enqueue(a); }
    void entry(std::optional<app::ChosenEntry> e) { m_entries.enqueue(e); }
    void tax(std::optional<app::ChosenTax> t) { m_taxes.enqueue(t); }
    const QStringList &opened() const { return m_opened; }

    bool chooseAccount(const QString &current, app::ChosenAccount &chosen) override
    {
        return take(m_accounts, QStringLiteral("Konto ") + current, chosen);
    }
    // Cost centre and cost unit share one queue, so their answers are used in the order the two
    // dialogs open.
    bool chooseCostCentre(const QString &current, app::ChosenEntry &chosen) override
    {
        return take(m_entries, QStringLiteral("KST ") + current, chosen);
    }
    bool chooseCostUnit(const QString &current, app::ChosenEntry &chosen) override
    {
        return take(m_entries, QStringLiteral("KTR ") + current, chosen);
    }
    bool chooseTaxKey(const QString &kind, const QString &current, app::ChosenTax &chosen) override
    {
        return take(m_taxes, QStringLiteral("Steuer ") + kind + QLatin1Char(' ') + current, chosen);
    }

private:
    // The label is recorded before the queue is checked, so an unexpected opening still shows up
    // in opened(). An empty queue fails the test and returns false. A nullopt returns false and
    // leaves chosen unchanged.
    template <typename T> bool take(QQueue<std::optional<T>> &queue, const QString &what, T &chosen)
    {
        m_opened.append(what);
        if (queue.isEmpty()) {
            ADD_FAILURE() << "unexpected choice: " << what.toStdString();
            return false;
        }
        const std::optional<T> next = queue.dequeue();
        if (!next)
            return false;
        chosen = *next;
        return true;
    }

    QQueue<std::optional<app::ChosenAccount>> m_accounts;
    QQueue<std::optional<app::ChosenEntry>> m_entries;
    QQueue<std::optional<app::ChosenTax>> m_taxes;
    QStringList m_opened;
};

// An account choice whose table cannot be read: the error escapes the
// field event that opened it.
class FailingAccountChoice : public ChoiceDialogs
{
public:
    // Throws a Damaged error naming the accounts table instead of returning an answer.
    bool chooseAccount(const QString &, app::ChosenAccount &) override
    {
        throw store::StoreError(store::StoreError::Kind::Damaged, QStringLiteral("Kasse_Konten.DB"),
                                QStringLiteral("Die Tabelle ist beschädigt."));
    }
};

} // namespace quendo::test
