#pragma once

namespace quendo::store {
class DataSet;
}

namespace quendo::app {
class Prompts;
}

namespace quendo::masterdata {

// What every master screen does with its record: a pending change is a row
// in edit or insert; "&OK" posts it and closes; "&Abbruch" and the print
// buttons ask "Änderungen speichern?" first.
class RecordScreen
{
public:
    RecordScreen(store::DataSet &table, app::Prompts &prompts);

    bool hasPendingChange() const;
    // Posts a pending change. True when the screen may close.
    bool ok();
    // Asks when a change is pending: Yes posts, No drops it.
    void cancel();
    // The same question before a print; true when nothing is left in edit.
    bool saveBeforePrint();
    // Navigator delete after the confirmation. True when the row was deleted.
    bool confirmAndDelete();

private:
    void askAndSettle();

    store::DataSet &m_table;
    app::Prompts &m_prompts;
};

} // namespace quendo::masterdata
