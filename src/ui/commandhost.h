#pragma once

#include "app/commandframe.h"
#include "app/menumodel.h"

#include <functional>

class QWidget;

namespace quendo::ui {

// What a subsystem needs of the main window to offer its commands there. The
// main window sits above every subsystem; the subsystems know it only by
// this interface.
class CommandHost
{
public:
    // Makes a command available and runs handler when it is chosen.
    virtual void setCommandHandler(app::Command command, std::function<void()> handler) = 0;
    // The checks, locks and protocol lines every command runs in.
    virtual app::CommandFrame &commandFrame() = 0;
    // Parent of the screens the commands open; window-wide actions go here.
    virtual QWidget *hostWidget() = 0;
    // After a command changed client, user or fiscal year behind the frame's back.
    virtual void refreshStatusBar() = 0;
    // Ends the program as the "Ende" command does.
    virtual void endProgram() = 0;

protected:
    ~CommandHost() = default;
};

} // namespace quendo::ui
