/*
 * A stay-on-top progress box that a long run opens with a step count, moves forward step by step
 * and hides at the end. Each call pumps the event loop so the bar repaints while the run blocks
 * it.
 */
#include "gaugewindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

namespace quendo::reports {

GaugeWindow::GaugeWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), m_bar(new QProgressBar(this))
{
    setFixedSize(509, 40);
    m_bar->setGeometry(7, 7, 491, 20);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    m_bar->setFont(font);
}

void GaugeWindow::openGauge(const QString &caption, int steps)
{
    setWindowTitle(caption);
    m_bar->setRange(0, steps);
    m_bar->setValue(0);
    // Centres the box on the primary screen; without one the box stays where it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    // Long runs keep the event loop busy; let the box paint itself.
    QCoreApplication::processEvents();
}

void GaugeWindow::setGaugePosition(int position)
{
    m_bar->setValue(position);
    QCoreApplication::processEvents();
}

void GaugeWindow::closeGauge()
{
    hide();
}

} // namespace quendo::reports
