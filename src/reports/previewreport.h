#pragma once

namespace quendo::app {
class Prompts;
}

namespace quendo::reports {

class Report;
class ReportViewer;

// True when the report has no data set, its data set is not open, has no
// field INTNR, or the current row's INTNR is filled. Otherwise the
// information "Es sind keine Daten für die gewählte Auswertung vorhanden."
// and false.
bool ReportHasData(Report &report, app::Prompts &prompts);

// Paginates the report and hands it to the viewer; false, and nothing shown,
// without a report or when ReportHasData refuses it. Store errors of the
// report's data set pass through.
bool PreviewReport(Report *report, app::Prompts &prompts, ReportViewer &viewer);

} // namespace quendo::reports
