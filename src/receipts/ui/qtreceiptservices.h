#pragma once

#include "receipts/receiptprint.h"

#include <QPointer>
#include <QWidget>

namespace quendo::app {
class Dialogs;
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
class DocumentOpener;
}

namespace quendo::receipts::ui {

// The program's receipt output: the report preview, in which printing and
// every export report the receipt as printed (under the wait cursor, as the
// number is written then). The preview's own print action is replaced by one
// that knows whether the printer accepted the pages.
class PreviewReceiptOutput : public ReceiptOutput
{
public:
    PreviewReceiptOutput(reports::DocumentOpener &opener, app::Prompts &prompts, app::Dialogs &dialogs)
        : m_opener(opener), m_prompts(prompts), m_dialogs(dialogs)
    {
    }
    void showReceipt(const reports::DisplayList &list, const std::function<void()> &printed) override;

private:
    reports::DocumentOpener &m_opener;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
};

// The payer prompt and the line chooser as windows.
class QtReceiptDialogs : public ReceiptDialogs
{
public:
    explicit QtReceiptDialogs(QWidget *parent) : m_parent(parent) {}
    QString askPayer() override;
    bool chooseLine(LineChooser &chooser) override;

private:
    QPointer<QWidget> m_parent;
};

// The "Quittung" buttons of the entry screen and the split screen; the
// caller has posted the line. They bring their own printer query, payer
// prompt and preview.
void printLineReceipt(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs, store::DataSet &line,
                      QWidget *parent);
void printSplitLineReceipt(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs,
                           store::DataSet &splitLine, store::DataSet &lineBeingSplit, QWidget *parent);

} // namespace quendo::receipts::ui
