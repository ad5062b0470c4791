#pragma once

#include "store/table.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Prompts;
struct CurrentRegister;
struct SessionContext;
} // namespace quendo::app

namespace quendo::store {
class DataSet;
}

namespace quendo::masterdata {

// Logic of the register choice TSelKasse. The mode text of the caller decides
// which registers of the current fiscal year are offered:
//   "KAS", "KASPROT", "QUITTUNG", "BULIST", "STSTAT"  every register
//   "KASVOR"    closed registers other than the one being edited whose
//               balance no successor has taken over yet
//   "BUCH"      open registers not yet exported to the accounting program
//   "KASSTURZ"  open registers with a positive balance
//   "FEXP"      closed registers with movements, working with and not yet
//               exported to the accounting program
//   "FEXPW"     registers exported to the accounting program (to write
//               their file again)
//   "IEXP"      closed registers with movements not yet exported to another
//               installation
class RegisterChoice
{
public:
    // excludedNummer is the register "KASVOR" leaves out; empty: the session's
    // current register.
    RegisterChoice(const QString &mode, app::SessionContext &session, app::Prompts &prompts,
                   const QString &excludedNummer = {});

    // The filter text of a mode on the register table; empty for every
    // register. carried: registers "KASVOR" leaves out because a successor
    // has their balance already.
    static QString filterFor(const QString &mode, const QString &excludedNummer, const QStringList &carried = {});

    // Opens the fiscal year's register table ordered by Nummer with the
    // mode's filter. False when the dialog ends at once as cancelled (missing
    // table, or rows of which none is offered); the reason has been shown.
    bool open();
    QString caption() const { return QStringLiteral("Auswahl der Kasse..."); }
    QString heading() const { return QStringLiteral("Bitte wählen Sie die entsprechende Kasse aus."); }
    static QStringList columnTitles();
    store::Table &table() { return m_table; }
    const QString &mode() const { return m_mode; }

    // Closed registers are drawn grey.
    static bool isClosed(store::DataSet &row);
    // The balance as the list shows it ("0.00").
    static QString bestandColumn(store::DataSet &row);

    // Incremental search: moves to the first register whose number starts
    // with the text. False (and no move) when there is none.
    bool search(const QString &text);

    // "&fertig", Enter or double click: hands the current row back and sets
    // the session's status to 1. A row without number counts as cancelled
    // (status -1, false).
    bool choose(app::CurrentRegister &chosen);
    // The same into the session's current register.
    bool choose();
    // "&abbrechen".
    void abort();
    // When the dialog closes no filter stays on the register table.
    void close();

private:
    QString m_mode;
    QString m_excludedNummer;
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    store::Table m_table;
};

// The register row as the session context carries it.
void readCurrentRegister(store::DataSet &row, app::CurrentRegister &into);

// The register choice answered without a window: the register numbered
// nummer among those the mode offers. False, with the reason shown, when
// the mode offers none or not that one.
bool chooseRegisterByNumber(const QString &mode, const QString &nummer, app::SessionContext &session,
                            app::Prompts &prompts, app::CurrentRegister &chosen);

} // namespace quendo::masterdata
