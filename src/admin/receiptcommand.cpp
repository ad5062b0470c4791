/*
 * Runs the "receipt" admin command, which writes the receipt for one stored cash line, or for one
 * of its split lines, into a file instead of printing it. The export format is taken from the
 * target's file name before any session is opened. It loads the client, finds the register's
 * description, loads the stored lines and passes the chosen values to receipts::printReceipt. The
 * services it uses write to a FileReceiptOutput and have dialogs that decline every choice. The
 * command succeeds only when the output reports no error and the outcome is Printed; each written
 * file's path is then printed.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"
#include "documentfile.h"

#include "app/installation.h"
#include "app/sessioncontext.h"
#include "receipts/linechooser.h"
#include "receipts/receiptprint.h"
#include "receipts/storedlines.h"
#include "reports/engine/exportformats.h"
#include "reports/printercheck.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace quendo::admin {

namespace {

// Writing the receipt into the file is its printing: a written file advances
// the number, a failed one does not.
class FileReceiptOutput : public receipts::ReceiptOutput, public DocumentFile
{
public:
    using DocumentFile::DocumentFile;
    // The printed callback runs only after a successful write, so only then does the receipt count
    // as printed.
    void showReceipt(const reports::DisplayList &list, const std::function<void()> &printed) override
    {
        if (write(list))
            printed();
    }
};

// Nobody types a payer or picks a line without a screen.
class NoReceiptDialogs : public receipts::ReceiptDialogs
{
public:
    // An empty payer, and no line is ever chosen.
    QString askPayer() override { return {}; }
    bool chooseLine(receipts::LineChooser &) override { return false; }
};

// The register's description from whichever fiscal year's register table holds it.
std::optional<QString> registerDescription(const QString &clientDir, const QString &nummer)
{
    // Searches every table matching the register-table pattern. The first one in entryList order
    // that holds the number supplies the description.
    const QStringList names = QDir(clientDir).entryList({QStringLiteral("Kasse_Kassen*.DB")}, QDir::Files);
    for (const QString &name : names) {
        store::Table registers;
        registers.setDirectory(clientDir);
        registers.setTableName(name);
        registers.open();
        if (registers.locate(QStringLiteral("Nummer"), {nummer}))
            return registers.fieldByName(QStringLiteral("Beschreibung")).asString();
    }
    return std::nullopt;
}

} // namespace

int receiptCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("register"),
                                     QStringLiteral("zeile"), QStringLiteral("split"), QStringLiteral("out")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kReceiptUsage);
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto nummer = arguments.option(QStringLiteral("register"));
    const auto zeileText = arguments.option(QStringLiteral("zeile"));
    const auto splitText = arguments.option(QStringLiteral("split"));
    const auto target = arguments.option(QStringLiteral("out"));
    if (!arguments.positional().isEmpty() || !dir || !client || !nummer || !zeileText || !target)
        return wrongCall(QStringLiteral("--dir, --client, --register, --zeile und --out sind anzugeben."),
                         kReceiptUsage);
    bool zeileOk = false;
    // --zeile must parse as a number of at least 1. --split is optional and becomes 0 when absent,
    // but when given it must also be at least 1, so "--split 0" is refused.
    const qint64 zeile = zeileText->toLongLong(&zeileOk);
    bool splitOk = true;
    const int split = splitText ? splitText->toInt(&splitOk) : 0;
    if (!zeileOk || zeile < 1 || !splitOk || (splitText && split < 1))
        return wrongCall(QStringLiteral("--zeile und --split erwarten eine Zahl ab 1."), kReceiptUsage);
    const auto format = reports::exportFormatForFile(*target);
    if (!format)
        return wrongCall(QStringLiteral("Das Format der Datei %1 wird nicht unterstützt.").arg(*target), kReceiptUsage);

    app::SessionContext session = adminSession(*dir, *client);
    ConsolePrompts prompts;
    try {
        if (!loadInstalledClient(session, prompts))
            return kExitFailed;
        const auto description = registerDescription(session.clientDir, nummer->trimmed());
        if (!description) {
            prompts.error(QStringLiteral("Die Kasse %1 wurde nicht gefunden. Abbruch.").arg(nummer->trimmed()));
            return kExitFailed;
        }
        // The trimmed number and the description are stored in the session for the receipt
        // printing that follows.
        session.currentRegister.nummer = nummer->trimmed();
        session.currentRegister.beschreibung = *description;

        receipts::StoredLines lines;
        // A load that fails is reported with the warning about missing bookings.
        if (!lines.load(session, session.currentRegister.nummer, *description)) {
            prompts.warning(receipts::StoredLines::missingBookingsText());
            return kExitFailed;
        }
        const receipts::StoredLines::Line *line = lines.byZeile(zeile);
        if (!line) {
            prompts.error(QStringLiteral("Die Kasse hat keine Kassenzeile %1.").arg(zeile));
            return kExitFailed;
        }
        receipts::ReceiptValues values = line->values;
        if (splitText) {
            // The split line is looked up by its position under the stored line. If it is missing,
            // the command fails instead of falling back to the line's own values.
            const auto splitValues =
                receipts::storedSplitLineValues(session, session.currentRegister.nummer, *line, split);
            if (!splitValues) {
                prompts.error(
                    QStringLiteral("Die Kassenzeile %1 hat keine %2. Aufteilungszeile.").arg(zeile).arg(split));
                return kExitFailed;
            }
            values = *splitValues;
        }

        // An absolute path, so the written files and the paths printed afterwards do not depend on
        // the working directory.
        FileReceiptOutput output(*format, QFileInfo(*target).absoluteFilePath());
        FilePrinter printer;
        NoReceiptDialogs dialogs;
        receipts::ReceiptServices services{prompts, printer, dialogs, output};
        const receipts::ReceiptOutcome outcome = receipts::printReceipt(session, services, values);
        // A write error is reported from the output itself and checked before the outcome, since a
        // failed write is not reported as printed.
        if (!output.error().isEmpty()) {
            err() << output.error() << Qt::endl;
            return kExitFailed;
        }
        if (outcome != receipts::ReceiptOutcome::Printed)
            return kExitFailed;
        // One path per written file.
        for (const QString &file : output.files())
            out() << QDir::toNativeSeparators(file) << Qt::endl;
        return kExitOk;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
