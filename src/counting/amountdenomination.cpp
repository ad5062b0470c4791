/*
 * Drives the three-step denomination assistant over the scratch table m_table. buildTable
 * recreates it with one zero row per amount. The row accessors move the cursor with goTo before
 * each read or write. split writes the piece counts of every row and sums them, and listForPrint
 * drops rows below one cent before building the report. m_totalUnits and m_pieceTotals hold the
 * result of the last split and are reset when the table is rebuilt.
 */
#include "amountdenomination.h"

#include "denominationreport.h"

#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/money.h"
#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"
#include "store/tablefiles.h"
#include "store/tables.h"
#include "store/transaction.h"

namespace quendo::counting {

namespace tables = store::tables;

namespace {
// Field names of the scratch table, used by several methods below.
const QString kLfnr = QStringLiteral("LFNR");
const QString kText = QStringLiteral("A_Text");
const QString kBetrag = QStringLiteral("E_Betrag");
} // namespace

AmountDenomination::AmountDenomination(const app::SessionContext &session) : m_session(session) {}

AmountDenomination::~AmountDenomination() = default;

QString AmountDenomination::caption() const
{
    return QStringLiteral("Betragsaufteilung - Mandant ") + m_session.clientNr + QStringLiteral(" Benutzer:") +
           m_session.userKbz;
}

QString AmountDenomination::stepTitle() const
{
    // Any step other than 1 and 2 shows the title of step 3.
    switch (m_step) {
    case 1:
        return QStringLiteral("Schritt 1 von 3 - Anzahl der Beträge");
    case 2:
        return QStringLiteral("Schritt 2 von 3 - Erfassung der einzelnen Beträge");
    default:
        return QStringLiteral("Schritt 3 von 3 - Aufteilung der Beträge");
    }
}

QString AmountDenomination::introText()
{
    return QStringLiteral("Mit diesem Assistenten können Sie maximal 999 Bargeldbeträge aufteilen und als "
                          "Druckliste ausgeben. Die Aufteilung von Beträgen können Sie z.B. verwenden, um "
                          "Barauszahlungen vorzubereiten.");
}

bool AmountDenomination::setAmountCount(int count)
{
    // An out-of-range count leaves m_amountCount unchanged.
    if (count < 1 || count > kMaxAmounts)
        return false;
    m_amountCount = count;
    return true;
}

void AmountDenomination::nextBTNClick()
{
    // In step 3 the button does nothing; back then next from step 2 splits again with the typed
    // amounts.
    if (m_step == 1) {
        buildTable();
        m_step = 2;
    } else if (m_step == 2) {
        split();
        m_step = 3;
    }
}

void AmountDenomination::backBTNClick()
{
    if (m_step > 1)
        --m_step;
}

void AmountDenomination::buildTable()
{
    // The table is closed before createScratchTable replaces its file.
    m_table.close();
    tables::createScratchTable(m_session.privateDir, tables::kStueckelung, tables::stueckelung());
    app::openTable(m_table, m_session.privateDir, tables::kStueckelung, QStringLiteral("T_LFNR"));
    const int mandNr = m_session.clientNr.toInt();
    // One write for all rows instead of one per row.
    store::Transaction transaction({&m_table});
    for (int i = 1; i <= m_amountCount; ++i) {
        m_table.append();
        // LFNR is padded to three digits, so row 7 gets "007" and the order of the T_LFNR index
        // matches the numeric order up to 999.
        m_table.fieldByName(kLfnr).setString(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        m_table.fieldByName(kText).setString(QStringLiteral("Betrag ") + QString::number(i));
        m_table.fieldByName(QStringLiteral("MANDNR")).setInteger(mandNr);
        m_table.fieldByName(kBetrag).setCurrency(0.0);
        m_table.post();
    }
    transaction.commit();
    // The cursor is left on the first row for the entry step.
    m_table.first();
    m_totalUnits = 0;
    m_pieceTotals.fill(0);
}

void AmountDenomination::split()
{
    // Totals are reset so that a split repeated after going back does not add to the earlier one.
    m_totalUnits = 0;
    m_pieceTotals.fill(0);
    store::Transaction transaction({&m_table});
    for (m_table.first(); !m_table.eof(); m_table.next()) {
        // The amount is taken in 1/10000 units; both the total and denominate work on that
        // integer.
        const qint64 remaining = common::toUnits(m_table.fieldByName(kBetrag).asCurrency());
        m_totalUnits += remaining;
        const Counts counts = denominate(remaining);
        m_table.edit();
        for (int i = 0; i < kDenominationCount; ++i) {
            m_table.fieldByName(QString::fromLatin1(denominations()[i].field)).setInteger(counts[i]);
            m_pieceTotals[i] += counts[i];
        }
        m_table.post();
    }
    transaction.commit();
    m_table.first();
}

void AmountDenomination::goTo(int row)
{
    m_table.first();
    // Each access walks from the first row, so reaching row n takes n steps; a row past the end
    // leaves the cursor at eof.
    for (int i = 0; i < row && !m_table.eof(); ++i)
        m_table.next();
}

int AmountDenomination::rowCount()
{
    // Before step 1 has been left the table is closed, and no rows are reported.
    return m_table.isOpen() ? m_table.recordCount() : 0;
}

QString AmountDenomination::lfnr(int row)
{
    goTo(row);
    return m_table.fieldByName(kLfnr).asString();
}

QString AmountDenomination::text(int row)
{
    goTo(row);
    return m_table.fieldByName(kText).asString();
}

double AmountDenomination::amount(int row)
{
    goTo(row);
    return m_table.fieldByName(kBetrag).asCurrency();
}

void AmountDenomination::setText(int row, const QString &text)
{
    goTo(row);
    m_table.edit();
    // The text is cut to 80 characters.
    m_table.fieldByName(kText).setString(text.left(80));
    m_table.post();
}

void AmountDenomination::setAmount(int row, double amount)
{
    goTo(row);
    m_table.edit();
    m_table.fieldByName(kBetrag).setCurrency(amount);
    m_table.post();
}

Counts AmountDenomination::countsOf(int row)
{
    goTo(row);
    Counts counts{};
    for (int i = 0; i < kDenominationCount; ++i)
        counts[i] = int(m_table.fieldByName(QString::fromLatin1(denominations()[i].field)).asInteger());
    return counts;
}

QString AmountDenomination::totalText() const
{
    return amountText(m_totalUnits) + QStringLiteral("EUR");
}

std::unique_ptr<DenominationListReport> AmountDenomination::listForPrint(app::Prompts &prompts)
{
    if (m_table.isOpen() && store::tableExists(m_session.privateDir, tables::kStueckelung)) {
        store::Transaction transaction({&m_table});
        m_table.first();
        while (!m_table.eof()) {
            // Rows below one cent, including zero and negative amounts, are deleted; the cursor is
            // advanced only past kept rows.
            if (common::toUnits(m_table.fieldByName(kBetrag).asCurrency()) < kUnitsPerCent)
                m_table.deleteRecord();
            else
                m_table.next();
        }
        transaction.commit();
    }
    // The report gets the totals of the last split, which are not recomputed after the deletions.
    auto list = std::make_unique<DenominationListReport>(m_session, m_totalUnits, m_pieceTotals);
    if (!list->open(prompts))
        return nullptr;
    return list;
}

bool AmountDenomination::PrintBtnClick(reports::ReportServices &services)
{
    // The printer check comes first; without a printer no list is built and nothing is shown.
    if (!reports::GetPrinter(services.prompts, services.printers))
        return false;
    const std::unique_ptr<DenominationListReport> list = listForPrint(services.prompts);
    if (!list)
        return false;
    return reports::PreviewReport(&list->report(), services.prompts, services.viewer);
}

void AmountDenomination::FormClose()
{
    // Only the table is closed; the step and totals stay in the object.
    m_table.close();
}

} // namespace quendo::counting
