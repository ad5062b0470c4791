#pragma once

#include "receiptprint.h"
#include "receiptvalues.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quendo::app {
class Dialogs;
struct SessionContext;
} // namespace quendo::app

namespace quendo::receipts {

// "Quittungsdruck ...", the dialog of the menu command "&Quittung", without
// widgets: choose a register, choose one of its stored lines, print; after
// each receipt the dialog starts over.
class ReceiptCommand
{
public:
    ReceiptCommand(app::SessionContext &session, app::Dialogs &dialogs, ReceiptServices &services);

    static QString caption() { return QStringLiteral("Quittungsdruck ..."); }
    static constexpr int kHelpTopic = 68;
    QString statusText() const;

    // Step 1: the register selection in mode "QUITTUNG"; true when one was chosen.
    bool chooseRegister();
    // Step 2: the line chooser on the register's lines; true when one was taken.
    // A missing booking table gives its warning and the dialog stays in step 2.
    bool chooseLine();
    // Step 3: "Quittung drucken", then back to the start.
    ReceiptOutcome print();
    // The starting state: step 1 only, texts empty, the date today.
    void reset();

    bool lineStepEnabled() const { return !m_registerNummer.isEmpty(); }
    bool printEnabled() const { return m_line.has_value(); }
    const QString &registerText() const { return m_registerText; }
    QString lineText() const;
    QString kindText() const;
    bool isPayment() const { return m_line && m_line->kind == QLatin1String("A"); }
    QString dateText() const;

private:
    app::SessionContext &m_session;
    app::Dialogs &m_dialogs;
    ReceiptServices &m_services;
    QString m_registerNummer;
    QString m_registerText;
    std::optional<ReceiptValues> m_line;
};

} // namespace quendo::receipts
