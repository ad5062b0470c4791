#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quendo::store {
class Table;
}

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// The fiscal years of the current client: creating a year ("&Neu",
// CreateNewYear) and making another year the current one ("&Wechseln").
// Works on the client's open Kasse_Gesch.DB with the data module's defaults
// attached; the year itself is chosen in the fiscal-year dialog by the caller
// (nullopt = the dialog was cancelled).
class FiscalYears
{
public:
    FiscalYears(app::SessionContext &session, app::Prompts &prompts);

    // Jahr of the row marked current, empty when there is none.
    static QString currentYear(store::Table &gesch);
    // What the dialog proposes for a new year: current year + 1, else today's year.
    static QString proposalForNewYear(store::Table &gesch, const QDate &today);

    // "&Neu": the one-year rhythm, an existing year, then CreateNewYear.
    // True when the year was created.
    bool newYear(store::Table &gesch, const std::optional<QString> &chosen);

    // Creates the year, makes it the client's and the session's current year
    // and gives it its register table (an existing one is left untouched).
    void CreateNewYear(store::Table &gesch, const QString &year);

    // "&Wechseln". True when the current year changed.
    bool switchYear(store::Table &gesch, const std::optional<QString> &chosen);

private:
    bool english() const;

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
};

} // namespace quendo::masterdata
