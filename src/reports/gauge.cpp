/*
 * Drives one GaugeView through a single progress run. GaugeShow opens it once and ignores repeat
 * calls until GaugeClose. GaugeSetPosition clamps each position to 0..steps and can close the view
 * when the last step is reached.
 */
#include "gauge.h"

#include <algorithm>

namespace quendo::reports {

void Gauge::GaugeShow(const QString &caption, int steps, bool closeWhenComplete)
{
    if (m_shown)
        return;
    m_shown = true;
    // A negative count becomes 0. With closeWhenComplete set, the first position set then clamps
    // to 0, which already counts as complete and closes the view.
    m_steps = std::max(0, steps);
    m_position = 0;
    m_closeWhenComplete = closeWhenComplete;
    m_view.openGauge(caption, m_steps);
}

void Gauge::GaugeSetPosition(int position)
{
    if (!m_shown)
        return;
    m_position = std::clamp(position, 0, m_steps);
    m_view.setGaugePosition(m_position);
    if (m_closeWhenComplete && m_position >= m_steps)
        GaugeClose();
}

void Gauge::GaugeClose()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_view.closeGauge();
}

} // namespace quendo::reports
