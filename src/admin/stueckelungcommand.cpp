/*
 * Splits one or more amounts given on the command line into denominations headlessly, driving the
 * AmountDenomination assistant through the same steps as its screen. The result is printed as
 * semicolon-separated lines: a head row with each amount as typed plus Gesamt, then one row per
 * denomination with the count for each amount and the total. With --out, the assistant's print
 * list is also exported into a file in the format of its extension. A temporary folder serves as
 * the session's private directory and is deleted by QTemporaryDir when the command returns.
 */
#include "actor.h"
#include "arguments.h"
#include "commands.h"
#include "console.h"

#include "app/sessioncontext.h"
#include "common/money.h"
#include "counting/amountdenomination.h"
#include "counting/denominationreport.h"
#include "counting/denominations.h"
#include "reports/engine/exportformats.h"
#include "reports/engine/paginator.h"
#include "store/storeerror.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace quendo::admin {

namespace {

} // namespace

int stueckelungCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("out")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kStueckelungUsage);
    const QStringList &texts = arguments.positional();
    if (texts.isEmpty())
        return wrongCall(QStringLiteral("Bitte mindestens einen Betrag angeben."), kStueckelungUsage);
    // The count limit is checked before any amount is parsed.
    if (texts.size() > counting::AmountDenomination::kMaxAmounts)
        return wrongCall(QStringLiteral("Es können höchstens 999 Beträge aufgeteilt werden."), kStueckelungUsage);
    QList<double> amounts;
    for (const QString &text : texts) {
        // One unparsable amount ends the whole call with the usage exit; nothing is split.
        const auto amount = common::parseAmount(text);
        if (!amount)
            return wrongCall(QStringLiteral("Kein gültiger Betrag: %1 (Beispiel: 187,43)").arg(text),
                             kStueckelungUsage);
        amounts.append(*amount);
    }
    const auto target = arguments.option(QStringLiteral("out"));
    std::optional<reports::ExportFormat> format;
    // The export format is checked before any work, so a wrong extension leaves no output at all.
    if (target) {
        format = reports::exportFormatForFile(*target);
        if (!format)
            return wrongCall(QStringLiteral("Das Format der Datei %1 wird nicht unterstützt.").arg(*target),
                             kStueckelungUsage);
    }

    // The assistant's scratch table lives in a folder of its own for this run.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err() << QStringLiteral("Der temporäre Ordner konnte nicht angelegt werden.") << Qt::endl;
        return kExitFailed;
    }
    app::SessionContext session;
    session.privateDir = scratch.path();
    session.userKbz = actorName();
    ConsolePrompts prompts;
    try {
        counting::AmountDenomination logic(session);
        // The calls follow the screen's order: set the count, advance, enter each amount by its
        // row index, advance again. countsOf and pieceTotals are read only after the second step.
        logic.setAmountCount(int(amounts.size()));
        logic.nextBTNClick();
        for (int i = 0; i < amounts.size(); ++i)
            logic.setAmount(i, amounts.at(i));
        logic.nextBTNClick();

        QStringList head{QStringLiteral("Stückelung")};
        for (const QString &text : texts)
            head.append(text.trimmed());
        head.append(QStringLiteral("Gesamt"));
        out() << head.join(QLatin1Char(';')) << Qt::endl;
        QVector<counting::Counts> pieces;
        for (int row = 0; row < amounts.size(); ++row)
            pieces.append(logic.countsOf(row));
        // Rows are the denominations in the order of denominations(), and columns are the amounts
        // in input order plus the total; for example, the amounts 10 and 5 give the head
        // "Stückelung;10;5;Gesamt".
        for (int i = 0; i < counting::kDenominationCount; ++i) {
            QStringList line{QString::fromUtf8(counting::denominations()[i].listCaption)};
            for (const counting::Counts &counts : pieces)
                line.append(QString::number(counts[i]));
            line.append(QString::number(logic.pieceTotals()[i]));
            out() << line.join(QLatin1Char(';')) << Qt::endl;
        }

        if (target) {
            // The export runs after the table is printed, so a failed print list still leaves the
            // counts on standard output.
            const auto list = logic.listForPrint(prompts);
            if (!list)
                return kExitFailed;
            reports::exportDocument(reports::paginate(list->report()), *format, QFileInfo(*target).absoluteFilePath());
        }
        logic.FormClose();
        return kExitOk;
    } catch (const reports::ExportError &e) {
        err() << e.message() << Qt::endl;
        return kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
