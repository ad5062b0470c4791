/*
 * Implements the Progress interface with a modal QProgressDialog whose bar runs from 0 to 1000.
 * begin stores the total byte count and shows the dialog, step updates the label and bar and
 * processes pending events, and end hides it. step's result tells the caller whether to go on, so
 * the cancel button works while files are copied.
 */
#include "progresswindow.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

namespace quendo::backup::ui {

namespace {
constexpr int kSteps = 1000;
constexpr int kUpdateMs = 100;
} // namespace

ProgressWindow::ProgressWindow(const QString &waitText, QWidget *parent)
    : m_waitText(waitText), m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(QStringLiteral("ProgressWindow"));
    m_dialog->setWindowTitle(QStringLiteral("Vornal Quendo'"));
    m_dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    // Reaching the maximum neither resets nor hides the dialog; only end() hides it.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setRange(0, kSteps);
    m_dialog->setLabelText(m_waitText);
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog;
}

void ProgressWindow::begin(const QString &, qint64 totalBytes)
{
    m_total = totalBytes;
    m_dialog->setValue(0);
    m_dialog->show();
    m_sinceUpdate.start();
    QCoreApplication::processEvents();
}

bool ProgressWindow::step(const QString &fileName, qint64 bytesDone)
{
    // Calls within 100 ms of the last update skip the redraw but still report a cancel.
    if (m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < kUpdateMs)
        return !m_dialog->wasCanceled();
    m_sinceUpdate.restart();
    const QLocale german(QLocale::German, QLocale::Germany);
    m_dialog->setLabelText(m_waitText + QStringLiteral("\n\n") + fileName + QStringLiteral(" (")
                           + german.toString(bytesDone / 1024) + QStringLiteral(" KB von ")
                           + german.toString(m_total / 1024) + QStringLiteral(" KB)"));
    // The bar value is the done share in thousandths, for example 512 KB of 2048 KB gives 250. The
    // min keeps an overrun at 1000, and a total of 0 shows 0 instead of dividing by zero.
    m_dialog->setValue(m_total > 0 ? int(std::min<qint64>(kSteps, bytesDone * kSteps / m_total)) : 0);
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void ProgressWindow::end()
{
    m_dialog->hide();
}

} // namespace quendo::backup::ui
