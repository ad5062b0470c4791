#pragma once

#include "entry/dialogs/importfilechooser.h"
#include "entry/dialogs/splittemplatepreview.h"
#include "ui/formlook.h"

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace quendo::app {
class Prompts;
class SysLog;
struct RunContext;
struct SessionContext;
} // namespace quendo::app

namespace quendo::ui {
class QtDialogs;
}

namespace quendo::entry::dialogs::ui {

// Each opens its dialog with its logic and hands back the outcome.

// "Kopien anlegen ...": 1..50, or 0 when cancelled.
int askCopyCount(app::Prompts &prompts, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

// "zusätzliche Belegdaten": true when closed with OK; period and reference
// then hold what was typed.
bool editVoucherData(const QString &caption, QDate &period, QString &reference, app::Prompts &prompts,
                     const quendo::ui::FormLook &look, QWidget *parent = nullptr);

// "Belegaufteilung": the name for a split template, nothing when cancelled.
std::optional<QString> askSplitTemplateName(const app::SessionContext &session, app::Prompts &prompts,
                                            const quendo::ui::FormLook &look, QWidget *parent = nullptr);

// "Auswahl einer Belegaufteilung ..." over the session's split-template
// folder: the chosen name, empty when the list was empty; nothing when
// cancelled.
std::optional<QString> chooseSplitTemplate(const app::SessionContext &session, app::Prompts &prompts,
                                           app::SysLog &sysLog, const quendo::ui::FormLook &look,
                                           QWidget *parent = nullptr);

// The import file (or folder) of the session's client; empty when nothing
// was chosen.
QString chooseImportFile(ImportFileChooser::Mode mode, const app::SessionContext &session,
                         const quendo::ui::FormLook &look, QWidget *parent = nullptr);

// Lets the program's dialogs open the copy count and the additional voucher
// data with these forms.
void installEntryDialogs(quendo::ui::QtDialogs &dialogs, const app::RunContext &run, app::Prompts &prompts);

} // namespace quendo::entry::dialogs::ui
