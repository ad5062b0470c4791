/*
 * Offers the registers of the current fiscal year for choice, filtered by the caller's mode, and
 * copies the chosen row into a CurrentRegister. open() builds the filter with filterFor. For
 * "KASVOR" it first scans this year's and the next year's register tables for predecessor links in
 * I1, so registers already carried forward drop out. choose() and chooseRegisterByNumber both read
 * the row through readCurrentRegister, and close() takes the filter off the table again. The
 * session status stays -1 until a row is chosen.
 */
#include "registerchoice.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/money.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

// A literal of the filter language; quotes inside are doubled.
QString quoted(const QString &text)
{
    // For example, O'Neil becomes 'O''Neil'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Registers whose balance a successor has taken over: the "aus Kasse" links
// of the year's registers and of the next year's (a closing on 31 December
// carries into that table). The link of the register being edited does not
// count: choosing its own predecessor again changes nothing.
QStringList carriedForward(const QString &clientDir, const QString &year, const QString &editedNummer)
{
    QStringList carried;
    bool numeric = false;
    // A numeric year y scans the tables of y and y+1; a year that is not a number scans only its
    // own table.
    const int y = year.toInt(&numeric);
    const QStringList years = numeric ? QStringList{year, QString::number(y + 1)} : QStringList{year};
    for (const QString &tableYear : years) {
        const QString name = store::tables::registerTable(tableYear);
        // Register tables that do not exist are skipped.
        if (!store::tableExists(clientDir, name))
            continue;
        // A separate table object is used here, so the dialog's own table and its cursor are not
        // moved.
        store::Table kassen;
        kassen.setDirectory(clientDir);
        kassen.setTableName(name);
        kassen.open();
        for (kassen.first(); !kassen.eof(); kassen.next()) {
            const QString predecessor = kassen.fieldByName(QStringLiteral("I1")).asString().trimmed();
            // Empty and "0" links mean no predecessor. The edited register's own link is skipped,
            // so its current predecessor stays choosable.
            if (predecessor.isEmpty() || predecessor == QLatin1String("0") ||
                kassen.fieldByName(QStringLiteral("Nummer")).asString() == editedNummer)
                continue;
            // Duplicates are dropped, so each number appears once in the filter.
            if (!carried.contains(predecessor))
                carried.append(predecessor);
        }
    }
    return carried;
}

} // namespace

RegisterChoice::RegisterChoice(const QString &mode, app::SessionContext &session, app::Prompts &prompts,
                               const QString &excludedNummer)
    : m_mode(mode), m_excludedNummer(excludedNummer.isEmpty() ? session.currentRegister.nummer : excludedNummer),
      m_session(session), m_prompts(prompts)
{
}

QString RegisterChoice::filterFor(const QString &mode, const QString &excludedNummer, const QStringList &carried)
{
    // For example, editing register 3 while register 1 is carried gives "Abschluss and Nummer<>'3'
    // and Nummer<>'1'".
    if (mode == QLatin1String("KASVOR")) {
        QString filter = QStringLiteral("Abschluss and Nummer<>") + quoted(excludedNummer);
        for (const QString &nummer : carried)
            filter += QStringLiteral(" and Nummer<>") + quoted(nummer);
        return filter;
    }
    if (mode == QLatin1String("BUCH"))
        return QStringLiteral("Aktuell and ExportFibu<>'True'");
    if (mode == QLatin1String("KASSTURZ"))
        return QStringLiteral("Aktuell and BESTAND>0");
    if (mode == QLatin1String("FEXP"))
        return QStringLiteral("FIBU='True' and Abschluss='True' and ExportFIBU<>'True' and BEBUCHT>0");
    if (mode == QLatin1String("FEXPW"))
        return QStringLiteral("FIBU='True' and ExportFIBU='True'");
    if (mode == QLatin1String("IEXP"))
        return QStringLiteral("Abschluss='True' and Export<>'True' and BEBUCHT>0");
    // Unknown modes, including the ones that offer every register, get an empty filter.
    return {};
}

QStringList RegisterChoice::columnTitles()
{
    return {QStringLiteral("Nummer"), QStringLiteral("Beschreibung"), QStringLiteral("Periode"),
            QStringLiteral("Bestand")};
}

bool RegisterChoice::open()
{
    // The status is reset before the checks, so an early false leaves it at -1.
    m_session.status = -1;
    const QString name = store::tables::registerTable(m_session.fiscalYear);
    if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, name)) {
        m_prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    m_table.setDirectory(m_session.clientDir);
    m_table.setTableName(name);
    m_table.setIndexFieldNames(QStringLiteral("Nummer"));
    m_table.open();
    // An empty table opens without a filter and without a message; only a filter that hides every
    // row ends the dialog.
    if (m_table.isEmpty())
        return true;
    const QString filter = filterFor(m_mode, m_excludedNummer,
                                     m_mode == QLatin1String("KASVOR")
                                         ? carriedForward(m_session.clientDir, m_session.fiscalYear, m_excludedNummer)
                                         : QStringList());
    if (filter.isEmpty())
        return true;
    m_table.setFilter(filter);
    m_table.setFiltered(true);
    // The cursor moves to the first row that passes the filter before the emptiness check.
    m_table.first();
    if (m_table.isEmpty()) {
        m_prompts.information(QStringLiteral("Keine gültige Kasse gefunden!"));
        // The filter is removed before returning false, so the table is left unfiltered.
        close();
        return false;
    }
    return true;
}

bool RegisterChoice::isClosed(store::DataSet &row)
{
    return row.fieldByName(QStringLiteral("Abschluss")).asBoolean();
}

QString RegisterChoice::bestandColumn(store::DataSet &row)
{
    // This uses the same formatAmount text that readCurrentRegister stores in bestandText.
    return common::formatAmount(row.fieldByName(QStringLiteral("Bestand")).asFloat());
}

bool RegisterChoice::search(const QString &text)
{
    if (text.isEmpty() || !m_table.isOpen() || m_table.isEmpty())
        return false;
    store::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    // The match is a case-insensitive prefix on Nummer; for example, "1" moves to a register whose
    // number starts with 1.
    return m_table.locate(QStringLiteral("Nummer"), {text}, options);
}

bool RegisterChoice::choose(app::CurrentRegister &chosen)
{
    m_session.status = -1;
    // A row with an empty Nummer counts as cancelled, the same as a closed or empty table.
    if (!m_table.isOpen() || m_table.isEmpty() || m_table.fieldByName(QStringLiteral("Nummer")).asString().isEmpty())
        return false;
    readCurrentRegister(m_table, chosen);
    m_session.status = 1;
    return true;
}

bool RegisterChoice::choose()
{
    // The session's current register is overwritten in place.
    return choose(m_session.currentRegister);
}

void RegisterChoice::abort()
{
    m_session.status = -1;
}

void RegisterChoice::close()
{
    // A table that was never opened has no filter to remove.
    if (!m_table.isOpen())
        return;
    m_table.setFiltered(false);
    m_table.setFilter(QString());
}

bool chooseRegisterByNumber(const QString &mode, const QString &nummer, app::SessionContext &session,
                            app::Prompts &prompts, app::CurrentRegister &chosen)
{
    // No excludedNummer is passed, so a KASVOR lookup leaves out the session's current register.
    RegisterChoice choice(mode, session, prompts);
    if (!choice.open())
        return false;
    store::Table &kassen = choice.table();
    // This is an exact match on Nummer; on failure the warning names the number.
    if (!kassen.locate(QStringLiteral("Nummer"), {nummer})) {
        prompts.warning(QStringLiteral("Die Kasse %1 wurde nicht gefunden. Abbruch.").arg(nummer));
        choice.close();
        return false;
    }
    readCurrentRegister(kassen, chosen);
    // The dialog is closed on both paths, so the filter never stays after the lookup.
    choice.close();
    return true;
}

void readCurrentRegister(store::DataSet &row, app::CurrentRegister &into)
{
    // These small readers keep the text and flag conversions in one place; amounts and BelegNr are
    // read with their own types.
    const auto text = [&row](const char *field) { return row.fieldByName(QLatin1String(field)).asString(); };
    const auto flag = [&row](const char *field) { return row.fieldByName(QLatin1String(field)).asBoolean(); };
    into.nummer = text("Nummer");
    into.beschreibung = text("Beschreibung");
    into.bestand = row.fieldByName(QStringLiteral("Bestand")).asFloat();
    // bestandText is derived from bestand right here, so the two always agree for this row.
    into.bestandText = common::formatAmount(into.bestand);
    into.vortrag = row.fieldByName(QStringLiteral("Vortrag")).asFloat();
    into.kasKtoNr = text("KASKTONR");
    into.waehrung = text("Waehrung");
    into.belegNr = row.fieldByName(QStringLiteral("BelegNr")).asInteger();
    // I1 is the predecessor link that the KASVOR filter scans for.
    into.broughtForwardFrom = text("I1");
    into.kto = flag("KTO");
    into.kst = flag("KST");
    into.costUnits = flag("L1");
    into.bankBalance = flag("L2");
    into.fibu = flag("FIBU");
}

} // namespace quendo::masterdata
