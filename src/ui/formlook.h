#pragma once

#include "app/programsettings.h"
#include "app/terminal.h"
#include "app/usersettings.h"

#include <QString>

class QWidget;

namespace quendo::app {
struct RunContext;
}

namespace quendo::ui {

// What every screen's preparation needs to know about the run.
struct FormLook
{
    QString programDir;
    bool scalingMarker = false;
    app::TerminalSettings terminal;
    app::ProgramSettings settings;
    app::SettingsFactory userSettings = app::nativeUserSettings();

    static FormLook of(const app::RunContext &run);
};

// The look of the whole application: Fusion style, the colour scheme on
// menus, the grid selection colours. Plain (no scheme colours, yellow
// selection) in terminal-server mode.
void applyApplicationLook(const app::ProgramSettings &settings);

// Class name of the record navigator of the master-data screens, whose
// button hints the form preparation sets.
inline constexpr const char *kRecordNavigatorClass = "quendo::masterdata::ui::RecordNavigator";

// Run for every screen when it is created: scaling (when allowed, the marker
// is present and the screen is at least as large as the layout), the help
// file, German hints on the record navigators, a search bar under every grid
// (GridSearchBar), and window placement kept between runs under the form's
// name.
void PrepareForm(QWidget *form, const FormLook &look, bool allowScaling = true);

} // namespace quendo::ui
