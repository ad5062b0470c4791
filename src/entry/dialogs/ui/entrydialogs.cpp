/*
 * Links the dialog logic classes to their Qt forms. Each function builds the logic object on the
 * stack, hands it to its form and runs the form through DialogErrorScope. It then reads the
 * outcome from the logic, not from the dialog's result code. The logic outlives its form, which
 * holds a reference to it. installEntryDialogs registers two of these functions with QtDialogs as
 * callbacks.
 */
#include "entrydialogs.h"

#include "taufteilungauswahl.h"
#include "taufteilungnamedlg.h"
#include "timportdateidlg.h"
#include "tkopiendlg.h"
#include "tzusatzbelegdaten.h"

#include "app/runcontext.h"
#include "app/sessioncontext.h"
#include "entry/dialogs/copycount.h"
#include "entry/dialogs/splittemplatechooser.h"
#include "entry/dialogs/splittemplatename.h"
#include "entry/dialogs/splittemplates.h"
#include "entry/dialogs/voucherdata.h"
#include "ui/dialogerrorscope.h"
#include "ui/qtdialogs.h"

#include <QApplication>

#include <memory>

namespace quendo::entry::dialogs::ui {

int askCopyCount(app::Prompts &prompts, const quendo::ui::FormLook &look, QWidget *parent)
{
    CopyCount logic(prompts);
    TKopienDlg dialog(logic, look, parent);
    quendo::ui::DialogErrorScope(dialog).exec();
    return logic.count();
}

bool editVoucherData(const QString &caption, QDate &period, QString &reference, app::Prompts &prompts,
                     const quendo::ui::FormLook &look, QWidget *parent)
{
    VoucherData logic(period, reference, prompts);
    TZusatzBelegdaten dialog(logic, caption, look, parent);
    quendo::ui::DialogErrorScope(dialog).exec();
    // period and reference are written back only when the dialog was accepted; on cancel the
    // caller's values stay as they were.
    if (!logic.accepted())
        return false;
    period = logic.period();
    reference = logic.reference();
    return true;
}

std::optional<QString> askSplitTemplateName(const app::SessionContext &session, app::Prompts &prompts,
                                            const quendo::ui::FormLook &look, QWidget *parent)
{
    // The date is read once here, so the proposal keeps the date on which the dialog opened.
    SplitTemplateName logic(session.userKbz, QDate::currentDate(), prompts);
    TAufteilungNameDlg dialog(logic, look, parent);
    quendo::ui::DialogErrorScope(dialog).exec();
    if (!logic.chosen())
        return std::nullopt;
    return logic.name();
}

std::optional<QString> chooseSplitTemplate(const app::SessionContext &session, app::Prompts &prompts,
                                           app::SysLog &sysLog, const quendo::ui::FormLook &look, QWidget *parent)
{
    SplitTemplates templates(session.splitDir, session.userKbz, prompts, sysLog);
    // Reading a folder on a network share can take a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The chooser is built inside the try but used after it. If construction throws, the override
    // cursor is restored before the exception goes on, so the wait cursor never stays set.
    std::unique_ptr<SplitTemplateChooser> logic;
    try {
        logic = std::make_unique<SplitTemplateChooser>(templates);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The client's short name fills the preview context's client name, which appears in the
    // preview caption.
    TAufteilungAuswahl dialog(*logic, {session.clientNr, session.clientKbz, session.userKbz}, look, parent);
    quendo::ui::DialogErrorScope(dialog).exec();
    if (!logic->chosen())
        return std::nullopt;
    return logic->result();
}

QString chooseImportFile(ImportFileChooser::Mode mode, const app::SessionContext &session,
                         const quendo::ui::FormLook &look, QWidget *parent)
{
    ImportFileChooser logic(mode, session.programDir, session.clientNr);
    TImportDateiDlg dialog(logic, look, parent);
    quendo::ui::DialogErrorScope(dialog).exec();
    return logic.result();
}

void installEntryDialogs(quendo::ui::QtDialogs &dialogs, const app::RunContext &run, app::Prompts &prompts)
{
    // The lambdas capture run and prompts by reference, so both must outlive dialogs. The form
    // look is read from run again on each call.
    dialogs.setEntryDialogs(
        [&run, &prompts](QWidget *parent) { return askCopyCount(prompts, quendo::ui::FormLook::of(run), parent); },
        [&run, &prompts](const QString &caption, QDate &period, QString &reference, QWidget *parent) {
            return editVoucherData(caption, period, reference, prompts, quendo::ui::FormLook::of(run), parent);
        });
}

} // namespace quendo::entry::dialogs::ui
