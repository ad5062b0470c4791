#pragma once

#include "backup/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <QProgressDialog>

class QWidget;

namespace quendo::backup::ui {

// The progress window of a backup or restore: the wait text, the file in
// work with the bytes done, a bar and a cancel button. It keeps the program
// responsive by handling events between blocks, a few times a second.
class ProgressWindow : public Progress
{
public:
    ProgressWindow(const QString &waitText, QWidget *parent);
    ~ProgressWindow() override;

    void begin(const QString &text, qint64 totalBytes) override;
    bool step(const QString &fileName, qint64 bytesDone) override;
    void end() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    QString m_waitText;
    QPointer<QProgressDialog> m_dialog;
    qint64 m_total = 0;
    QElapsedTimer m_sinceUpdate;
};

} // namespace quendo::backup::ui
