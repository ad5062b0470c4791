#pragma once

#include "masterlistreport.h"

#include <memory>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::reports {

struct ReportServices;

enum class MasterList { Kassen, Konten, Kostenstellen, Kostentraeger, Steuer };

std::unique_ptr<MasterListReport> createMasterList(MasterList list, const app::SessionContext &session);

// The menu commands "Kassenstamm", "Kontenstamm", "Kostenstellenstamm",
// "Kostenträgerstamm" and "Steuer-Tabelle" of "Drucken" → "&Stammdaten":
// printer check, fiscal year (registers only), table present and not empty,
// protocol lines, the list in the preview. True when the list was shown.
bool printMasterListCommand(MasterList list, app::SessionContext &session, ReportServices &services);

// The print button of a maintenance screen, after the screen's own printer
// question: its start line, the list in the preview, its end line.
bool printMasterListFromScreen(MasterList list, app::SessionContext &session, ReportServices &services);

} // namespace quendo::reports
