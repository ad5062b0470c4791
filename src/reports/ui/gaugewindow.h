#pragma once

#include "reports/gauge.h"

#include <QWidget>

class QProgressBar;

namespace quendo::reports {

// The progress box: a small stay-on-top window centred on the screen with
// one progress bar.
class GaugeWindow : public QWidget, public GaugeView
{
    Q_OBJECT
public:
    explicit GaugeWindow(QWidget *parent = nullptr);

    void openGauge(const QString &caption, int steps) override;
    void setGaugePosition(int position) override;
    void closeGauge() override;

    QProgressBar *bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};

} // namespace quendo::reports
