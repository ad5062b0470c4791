#pragma once

#include "app/prompts.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::entry {

class CashEntry;

// Holds back the boxes of the line rules while rows are entered from a file,
// so that the first one can be reported with its row; outside a row every
// box goes on to the inner prompts.
class RowPrompts : public app::Prompts
{
public:
    explicit RowPrompts(app::Prompts &inner) : m_inner(inner) {}

    void beginRow() { m_capturing = true, m_first.clear(); }
    void endRow() { m_capturing = false; }
    const QString &firstMessage() const { return m_first; }

    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) override;

private:
    bool capture(const QString &text);

    app::Prompts &m_inner;
    bool m_capturing = false;
    QString m_first;
};

struct ImportResult
{
    bool ok = false;
    int line = 0; // line of the file that was refused (the header is line 1)
    QString message;
    int imported = 0;
};

inline const QString kImportHeader =
    QStringLiteral("Belegdatum;Belegnummer;EA;Brutto;MWSTSCHL;KTONR;KSTNR;KTR;Buchungstext");

// Enters every row of a semicolon-separated file (header kImportHeader,
// German amounts and dates) into the open entry through the line rules, with
// all three checks on. Rows with an empty kind directly under a line are
// that line's split lines (amount, tax key, account, cost centre, cost
// unit, text); a split must add up to the line. Stops at the first row the
// rules refuse. The caller saves the lines and their split lines in one
// save, without the question about a negative balance (there is nobody to
// answer it).
ImportResult importLines(CashEntry &entry, RowPrompts &prompts, const QByteArray &csv);

// Writes one ";"-separated line per visible cash line of the register, in
// line order, then "Saldo;<balance>", reading the stored lines one at a time.
// False after the warning when the register is not there.
bool listLines(const app::SessionContext &session, const QString &nummer, app::Prompts &prompts,
               const std::function<void(const QString &)> &out);

} // namespace quendo::entry
