#pragma once

#include <QString>

namespace quendo::reports {

// What the progress box shows; the program's is a small window, tests record.
class GaugeView
{
public:
    virtual ~GaugeView() = default;
    virtual void openGauge(const QString &caption, int steps) = 0;
    virtual void setGaugePosition(int position) = 0;
    virtual void closeGauge() = 0;
};

// The progress box of long runs: one at a time, counting steps from 0 to the
// number given; a second GaugeShow while one is open does nothing.
class Gauge
{
public:
    explicit Gauge(GaugeView &view) : m_view(view) {}

    void GaugeShow(const QString &caption, int steps, bool closeWhenComplete);
    void GaugeNext() { GaugeSetPosition(m_position + 1); }
    void GaugeSetPosition(int position);
    void GaugeClose();

    bool isShown() const { return m_shown; }
    int position() const { return m_position; }
    int steps() const { return m_steps; }

private:
    GaugeView &m_view;
    bool m_shown = false;
    bool m_closeWhenComplete = false;
    int m_steps = 0;
    int m_position = 0;
};

} // namespace quendo::reports
