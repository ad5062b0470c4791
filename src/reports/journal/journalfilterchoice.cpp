/*
 * Keeps the offered registers and the last accepted filter together with its dialog texts.
 * OKBtnClick parses the dialog's texts into a filter through journaltexts::parseFilter and stores
 * texts, index and filter only when parsing succeeds.
 */
#include "journalfilterchoice.h"

#include "journaltexts.h"

#include "app/prompts.h"

#include <algorithm>

namespace quendo::reports {

JournalFilterChoice::JournalFilterChoice(QStringList registers) : m_registers(std::move(registers)) {}

QStringList JournalFilterChoice::registersOf(const QVector<store::journal::Entry> &entries)
{
    QStringList registers;
    for (const store::journal::Entry &e : entries) {
        // Each register appears once and an empty register is skipped. Sorting is by string, so
        // "10" comes before "9".
        if (!e.kasse.isEmpty() && !registers.contains(e.kasse))
            registers.append(e.kasse);
    }
    std::sort(registers.begin(), registers.end());
    return registers;
}

QStringList JournalFilterChoice::registerItems() const
{
    return QStringList{allRegistersText()} + m_registers;
}

bool JournalFilterChoice::OKBtnClick(const QString &from, const QString &to, int registerIndex, app::Prompts &prompts)
{
    // Index 0 is "alle Kassen", and any index outside the list also gives no register, meaning all
    // registers. Index 2, for example, picks m_registers[1].
    const QString kasse =
        registerIndex > 0 && registerIndex <= m_registers.size() ? m_registers.at(registerIndex - 1) : QString();
    QString error;
    const auto filter = journaltexts::parseFilter(from, to, kasse, error);
    if (!filter) {
        prompts.warning(error);
        return false;
    }
    m_fromText = from.trimmed();
    m_toText = to.trimmed();
    // Resets to 0 when no register was picked, so an out-of-range index never returns as the
    // dialog's preset.
    m_registerIndex = kasse.isEmpty() ? 0 : registerIndex;
    m_filter = *filter;
    return true;
}

} // namespace quendo::reports
