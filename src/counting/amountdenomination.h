#pragma once

#include "denominations.h"

#include "store/table.h"

#include <QString>

#include <memory>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::counting {

class DenominationListReport;

// Logic of the denomination assistant TStueck: step 1 asks how many amounts,
// step 2 builds the scratch table Kasse_Stueckelung.DB with one row per
// amount to be typed, step 3 splits every amount into notes and coins and
// totals the pieces. Rows are addressed 0-based in the order of LFNR.
class AmountDenomination
{
public:
    static constexpr int kMaxAmounts = 999;

    explicit AmountDenomination(const app::SessionContext &session);
    ~AmountDenomination();
    AmountDenomination(const AmountDenomination &) = delete;
    AmountDenomination &operator=(const AmountDenomination &) = delete;

    QString caption() const; // "Betragsaufteilung - Mandant 1000 Benutzer:ADMIN"
    int step() const { return m_step; }
    QString stepTitle() const;
    static QString question() { return QStringLiteral("Wieviel Beträge sollen aufgeteilt werden?"); }
    static QString introText();

    // Step 1's number field takes 1 to 999; anything else is refused and
    // the count stays.
    int amountCount() const { return m_amountCount; }
    bool setAmountCount(int count);

    bool backEnabled() const { return m_step > 1; }
    bool nextEnabled() const { return m_step < 3; }
    bool finishEnabled() const { return m_step == 3; }
    bool printEnabled() const { return m_step == 3; }

    // "&weiter": from step 1 a new table of empty amounts (what was typed
    // before is gone), from step 2 the split.
    void nextBTNClick();
    // "&zurück": from step 3 the typed amounts stay.
    void backBTNClick();

    // Step 2: the rows.
    int rowCount();
    QString lfnr(int row);
    QString text(int row);
    double amount(int row);
    void setText(int row, const QString &text);
    void setAmount(int row, double amount);
    store::Table &table() { return m_table; }

    // Step 3: the split.
    Counts countsOf(int row);
    qint64 totalUnits() const { return m_totalUnits; }
    const Totals &pieceTotals() const { return m_pieceTotals; }
    QString totalText() const; // "187,43EUR"

    // "Aufteilungsbeleg drucken": the rows below 0,01 leave the table, the
    // list shows the rest with the totals of the split. nullptr when the
    // scratch table is gone (the warning has been shown).
    std::unique_ptr<DenominationListReport> listForPrint(app::Prompts &prompts);
    // The same after the printer check, into the preview; true when shown.
    bool PrintBtnClick(reports::ReportServices &services);

    // "&Fertig" and "Abbruch": the table closes; its file stays until the
    // next run replaces it.
    void FormClose();

private:
    void buildTable();
    void split();
    void goTo(int row);

    const app::SessionContext &m_session;
    int m_step = 1;
    int m_amountCount = 1;
    store::Table m_table;
    qint64 m_totalUnits = 0;
    Totals m_pieceTotals{};
};

} // namespace quendo::counting
