#pragma once

namespace quendo::entry::ui {

// Marks a screen busy while one of its events runs and restores the mark
// however the event ends, an error escaping it included: a mark left set
// would keep every later field event from running its rules.
class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy), m_before(busy) { m_busy = true; }
    ~BusyScope() { m_busy = m_before; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
    bool m_before;
};

} // namespace quendo::entry::ui
