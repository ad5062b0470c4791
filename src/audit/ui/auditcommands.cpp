/*
 * Registers the tax-audit export command on the main window and connects the export to Qt widgets.
 * When the command fires, the handler runs inside the window's command frame. It builds a
 * QtTargetChoice for the dialog and progress display, then runs an AuditExportCommand against the
 * session. The choice object lives only for that one run, so its progress box cannot outlive the
 * export.
 */
#include "auditcommands.h"

#include "tdatenueberlassung.h"

#include "app/runcontext.h"
#include "audit/auditcommand.h"
#include "ui/commandhost.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

namespace quendo::audit::ui {

namespace {

// The dialog for the choice, a progress box while the files are written.
class QtTargetChoice : public AuditTargetChoice
{
public:
    QtTargetChoice(const quendo::ui::FormLook &look, QWidget *parent) : m_look(look), m_parent(parent) {}

    bool choose(const QStringList &years, QString &year, QString &folder) override
    {
        TDatenueberlassung form(years, year, folder, m_look, m_parent);
        if (form.exec() != QDialog::Accepted)
            return false;
        year = form.year();
        folder = form.folder();
        return true;
    }

    void progress(int done, int total) override
    {
        // The progress box is created on the first call, and that call's total becomes its
        // maximum. It is dropped once done reaches total, so a later export starts with a fresh
        // box.
        if (!m_progress) {
            m_progress = std::make_unique<QProgressDialog>(QStringLiteral("Die Daten werden exportiert ..."), QString(),
                                                           0, total, m_parent);
            m_progress->setWindowTitle(QStringLiteral("Datenträgerüberlassung"));
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->setMinimumDuration(0);
        }
        m_progress->setValue(done);
        // Lets the box repaint during a long write while clicks and keys are held back.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (done >= total)
            m_progress.reset();
    }

private:
    quendo::ui::FormLook m_look;
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_progress;
};

} // namespace

void installAuditCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts)
{
    window.setCommandHandler(app::Command::Datentraegerueberlassung, [&window, &run, &prompts] {
        window.commandFrame().run(auditExportCommandSpec(), [&] {
            QtTargetChoice choice(quendo::ui::FormLook::of(run), window.hostWidget());
            AuditExportCommand command(run.session, prompts, choice);
            command.run();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::audit::ui
