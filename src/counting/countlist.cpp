/*
 * Drives the count screen. FormCreate reads the register and builds a one-row scratch table. Every
 * count edit goes through compute, which sums count times denomination units into m_countedUnits
 * and writes the counts and that total back to the row. Printing hands the figures to
 * CountListReport, which reads the same row from the file. A successful print stamps the register
 * row with today's date and writes a protocol line. FormClose closes the table before deleting the
 * file.
 */
#include "countlist.h"

#include "countlistreport.h"

#include "app/dialogs.h"
#include "app/opentable.h"
#include "app/prompts.h"
#include "app/registerchoice.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/money.h"
#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QRegularExpression>

namespace quendo::counting {

namespace tables = store::tables;

namespace {

// The register choice mode handed to KasseWaehlen when the user picks another register.
const QString kCountMode = QStringLiteral("KASSTURZ");

// The counted total as plain decimal text: "106,07", "200", "0,5".
QString plainDecimal(qint64 units)
{
    // Four decimals are formatted, then trailing zeros and a bare comma are cut, so 106,0700
    // becomes 106,07. The comma check keeps a text without decimals such as 200 from losing its
    // own zeros.
    QString text = common::formatAmount(common::fromUnits(units), 4);
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

} // namespace

CountList::CountList(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, app::Dialogs &dialogs,
                     Today today)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dialogs(dialogs), m_today(std::move(today))
{
}

CountList::~CountList() = default;

QString CountList::caption() const
{
    return QStringLiteral("Aktueller Kassenbestand - Benutzer ") + m_session.userKbz;
}

void CountList::FormCreate()
{
    m_counts.fill(0);
    takeRegister();
    // Closing first lets the scratch file be rebuilt while an earlier table is still open. Append
    // and post give it the single row that saveRow reaches with first().
    m_scratch.close();
    tables::createScratchTable(m_session.privateDir, tables::kKassensturz, tables::kassensturz());
    app::openTable(m_scratch, m_session.privateDir, tables::kKassensturz);
    m_scratch.append();
    m_scratch.post();
    // The counts were cleared above, so the fresh row starts with every count at 0 and a total of
    // 0.
    compute();
}

// The register's values as its row holds them now; the session's copy from
// the choice when the row cannot be read.
void CountList::takeRegister()
{
    const app::CurrentRegister &chosen = m_session.currentRegister;
    m_nummer = chosen.nummer;
    m_beschreibung = chosen.beschreibung;
    m_waehrung = chosen.waehrung;
    double bestand = chosen.bestand;
    const QString name = tables::registerTable(m_session.fiscalYear);
    if (m_session.hasFiscalYear() && store::tableExists(m_session.clientDir, name)) {
        store::Table kassen;
        app::openTable(kassen, m_session.clientDir, name);
        if (kassen.locate(QStringLiteral("Nummer"), {m_nummer})) {
            m_beschreibung = kassen.fieldByName(QStringLiteral("Beschreibung")).asString();
            m_waehrung = kassen.fieldByName(QStringLiteral("Waehrung")).asString();
            bestand = kassen.fieldByName(QStringLiteral("Bestand")).asFloat();
        }
    }
    // A blank currency falls back to EUR, so the amount texts carry a currency name.
    if (m_waehrung.trimmed().isEmpty())
        m_waehrung = QStringLiteral("EUR");
    // The floating book balance is held in integer units from here on, and the difference is taken
    // in units.
    m_bookUnits = common::toUnits(bestand);
    m_bookCaption = QStringLiteral("Kassen-Soll in ") + m_session.fiscalYear + QStringLiteral(" :");
}

QString CountList::countedText() const
{
    return amountText(m_countedUnits) + QLatin1Char(' ') + m_waehrung;
}

QString CountList::bookText() const
{
    return amountText(m_bookUnits) + QLatin1Char(' ') + m_waehrung;
}

QString CountList::differenceText() const
{
    return amountText(differenceUnits()) + m_waehrung;
}

int CountList::countOf(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    const QString trimmed = text.trimmed();
    // Only one to three digits after trimming count: " 12 " gives 12, while "1000", "-3", "1,5"
    // and "" give 0.
    return digits.match(trimmed).hasMatch() ? trimmed.toInt() : 0;
}

void CountList::CountChange(int index, const QString &text)
{
    // index is not checked; callers pass 0 to kDenominationCount - 1.
    m_counts[index] = countOf(text);
    compute();
}

void CountList::CountClick(int index)
{
    m_counts[index] = 0;
    compute();
}

void CountList::CountExit(int index, const QString &text)
{
    CountChange(index, text);
}

void CountList::compute()
{
    qint64 total = 0;
    // Example: one 100 Euro note (1,000,000 units) and seven 5 Cent coins (500 each) give
    // 1,003,500 units, shown as 100,35.
    for (int i = 0; i < kDenominationCount; ++i)
        total += m_counts[i] * denominations()[i].units;
    m_countedUnits = total;
    saveRow();
}

void CountList::saveRow()
{
    // Before FormCreate opens the table, or after FormClose, the counts are kept only in memory.
    if (!m_scratch.isOpen())
        return;
    m_scratch.first();
    m_scratch.edit();
    for (int i = 0; i < kDenominationCount; ++i)
        m_scratch.fieldByName(QString::fromLatin1(denominations()[i].field)).setInteger(m_counts[i]);
    m_scratch.fieldByName(QStringLiteral("G_Betrag")).setString(plainDecimal(m_countedUnits));
    m_scratch.post();
}

bool CountList::KasseBtnClick()
{
    // Any result other than 1 leaves the counts, the register and the row as they were.
    if (app::KasseWaehlen(m_session, m_prompts, m_dialogs, kCountMode) != 1)
        return false;
    m_counts.fill(0);
    takeRegister();
    compute();
    return true;
}

QString CountList::differenceRemark(qint64 bookUnits, qint64 countedUnits)
{
    if (bookUnits > countedUnits)
        return QStringLiteral(" zu wenig in der Kasse!");
    if (bookUnits < countedUnits)
        return QStringLiteral(" zu viel in der Kasse!");
    return {};
}

bool CountList::PrintBtnClick(reports::ReportServices &services)
{
    if (!reports::GetPrinter(m_prompts, services.printers))
        return false;
    // The report reads the file through its own table, so the latest counts are posted first.
    saveRow();

    CountListValues values;
    values.beschreibung = m_beschreibung;
    values.waehrung = m_waehrung;
    values.bookUnits = m_bookUnits;
    values.countedUnits = m_countedUnits;
    values.printDate = m_today();
    CountListReport list(m_session, values);
    if (!list.open(m_prompts))
        return false;
    if (!reports::PreviewReport(&list.report(), m_prompts, services.viewer))
        return false;
    // Reached only after a successful preview. A refused printer, a missing scratch file or a
    // failed preview leaves the D2 date and the protocol untouched.
    stampRegister();
    m_sysLog.WriteSysLogFile(QStringLiteral("Zählliste für Kasse: ") + m_beschreibung +
                             QStringLiteral(" durch Benutzer ") + m_session.userKbz + QStringLiteral(" erstellt"));
    return true;
}

// The register remembers the day its cash was last counted on paper.
void CountList::stampRegister()
{
    const QString name = tables::registerTable(m_session.fiscalYear);
    // A missing register table or register number is passed over without a message.
    if (!store::tableExists(m_session.clientDir, name))
        return;
    store::Table kassen(m_session.store.get());
    app::openTable(kassen, m_session.clientDir, name);
    if (!kassen.locate(QStringLiteral("Nummer"), {m_nummer}))
        return;
    kassen.edit();
    kassen.fieldByName(QStringLiteral("D2")).setDate(m_today());
    kassen.post();
}

void CountList::FormClose()
{
    // The table is closed before the file is deleted, so this table no longer holds the file open.
    m_scratch.close();
    if (store::tableExists(m_session.privateDir, tables::kKassensturz))
        store::deleteTable(m_session.privateDir, tables::kKassensturz);
}

} // namespace quendo::counting
