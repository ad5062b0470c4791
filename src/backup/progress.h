#pragma once

#include <QString>

namespace quendo::backup {

// What a backup or restore reports while it runs. The archive layer calls
// step() after every block; a false answer cancels the run, which then cleans
// up as after a failure. The program shows a window, tests record or cancel.
class Progress
{
public:
    virtual ~Progress() = default;
    // The run starts; totalBytes is what step() counts up to.
    virtual void begin(const QString &text, qint64 totalBytes) = 0;
    // bytesDone of totalBytes are done, working on fileName; false cancels.
    virtual bool step(const QString &fileName, qint64 bytesDone) = 0;
    virtual void end() = 0;
};

// For callers without a display.
class SilentProgress : public Progress
{
public:
    void begin(const QString &, qint64) override {}
    bool step(const QString &, qint64) override { return true; }
    void end() override {}
};

} // namespace quendo::backup
