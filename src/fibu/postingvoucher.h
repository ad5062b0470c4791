#pragma once

#include "reports/engine/displaylist.h"
#include "reports/engine/report.h"

#include "common/money.h"
#include "store/table.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::fibu {

// " DM" for a record posted before 2002 or of posting kind 51, else " EUR".
QString currencySuffix(const QString &buDat, const QString &buArt);

// The landscape layout (with the cost-unit column) is needed as soon as one
// record carries a cost unit above 0.
bool needsLandscape(store::DataSet &records);

// The posting voucher of the last export table: one line per record and the
// debit and credit totals per currency.
class PostingVoucher
{
public:
    explicit PostingVoucher(const app::SessionContext &session);
    PostingVoucher(const PostingVoucher &) = delete;
    PostingVoucher &operator=(const PostingVoucher &) = delete;

    // Opens the export table; false after the warning when there is none.
    bool open(app::Prompts &prompts);
    bool landscape() const { return m_landscape; }
    reports::Report &report() { return *m_report; }
    reports::DisplayList paginate(const QDate &printDate);

private:
    void build();

    const app::SessionContext &m_session;
    store::Table m_table;
    std::unique_ptr<reports::Report> m_report;
    bool m_landscape = false;
    common::Total m_eurSoll, m_eurHaben, m_dmSoll, m_dmHaben;
};

// Opens and paginates the voucher; nothing after the warning when the export
// table is missing.
std::optional<reports::DisplayList> postingVoucher(const app::SessionContext &session, app::Prompts &prompts,
                                                   const QDate &printDate);

} // namespace quendo::fibu
