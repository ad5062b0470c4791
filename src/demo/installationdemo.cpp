/*
 * Sets up a demo installation: a program directory with an administrator, then one sample client
 * with a fiscal year, options, cost units and two cash registers. The main register gets a dozen
 * booked lines, one of them split into two parts. Tax for each line is computed from the client's
 * tax key table with step-by-step rounding. Inside buildDemoClient the steps run in a fixed order:
 * client records, client files and session fields first; then the fiscal year and its register
 * table; then the registers and their bookings; and last the administrator's access to the client.
 * If building fails, a program directory created by this run is removed.
 */
#include "installationdemo.h"

#include "app/bookingtables.h"
#include "app/datamodule.h"
#include "app/installation.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/money.h"
#include "masterdata/registerrules.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

#include <iterator>

namespace quendo::app::installation {

namespace tables = store::tables;

namespace {

// One row of the client's tax key table, stored by readTaxKeys under its Nummer.
struct TaxKey
{
    QString intNr;
    QString nummer;
    // Tax rate in percent.
    double rate = 0.0;
    // When not 0, the percent of the computed tax that is kept.
    double share = 0.0;
    QString account;
    QString sortKey;
};

// A sample cash line: income or expense flag, text, gross amount and posting data.
struct CashLine
{
    const char *ea;
    const char *text;
    double brutto;
    int taxKey; // 0: without tax
    const char *account;
    const char *kst = "0"; // cost centre
    const char *ktr = "0"; // cost unit
};

// Net and tax of one line.
struct Amounts
{
    double netto = 0.0;
    double tax = 0.0;
};

// Net and tax of a gross amount, rounded step by step as the entry screen does.
Amounts computeTax(double brutto, const TaxKey &key)
{
    Amounts a;
    // Example, rate 19 and share 0: 119,00 / 1,19 gives net 100,00 and tax 19,00. With a share of
    // 50, the tax becomes 9,50 and the net is recomputed as 119,00 − 9,50 = 109,50, so net and tax
    // add up to the gross.
    a.netto = common::roundR(brutto / (1.0 + key.rate / 100.0));
    a.tax = common::roundR(brutto - a.netto);
    if (key.share != 0.0)
        a.tax = common::roundR(a.tax * key.share / 100.0);
    a.netto = common::roundR(brutto - a.tax);
    return a;
}

// Points the table at a directory and file, optionally sets the index order that findKey uses, and
// opens it.
void openTable(store::Table &t, const QString &dir, const QString &name, const QString &order = {})
{
    t.setDirectory(dir);
    t.setTableName(name);
    if (!order.isEmpty())
        t.setIndexFieldNames(order);
    t.open();
}

// Reads every tax key of the client into a map by Nummer; a later row with the same Nummer
// replaces an earlier one.
QHash<int, TaxKey> readTaxKeys(const QString &clientDir)
{
    QHash<int, TaxKey> keys;
    store::Table steuer;
    openTable(steuer, clientDir, tables::kSteuer);
    for (steuer.first(); !steuer.eof(); steuer.next()) {
        TaxKey k;
        k.intNr = steuer.fieldByName(QStringLiteral("INTNR")).asString();
        k.nummer = steuer.fieldByName(QStringLiteral("Nummer")).asString();
        k.rate = steuer.fieldByName(QStringLiteral("N1")).asFloat();
        k.share = steuer.fieldByName(QStringLiteral("N2")).asFloat();
        k.account = steuer.fieldByName(QStringLiteral("STKTONR")).asString();
        k.sortKey = steuer.fieldByName(QStringLiteral("A1")).asString();
        keys.insert(int(steuer.fieldByName(QStringLiteral("Nummer")).asInteger()), k);
    }
    return keys;
}

void setText(store::DataSet &t, const QString &field, const QString &value)
{
    t.fieldByName(field).setString(value);
}

// Account, tax data and amounts of a line or split line.
void fillPosting(store::DataSet &t, const CashLine &line, const QHash<int, TaxKey> &taxKeys)
{
    setText(t, QStringLiteral("KTOSTAMM"), QStringLiteral("S"));
    setText(t, QStringLiteral("KTONR"), QLatin1String(line.account));
    setText(t, QStringLiteral("KstNr"), QLatin1String(line.kst));
    setText(t, QStringLiteral("I2"), QLatin1String(line.ktr));
    setText(t, QStringLiteral("BuchungsText"), QString::fromUtf8(line.text));
    setText(t, QStringLiteral("Waehrung"), QStringLiteral("EUR"));
    t.fieldByName(QStringLiteral("Brutto")).setFloat(line.brutto);
    t.fieldByName(QStringLiteral("MwStBetragA")).setFloat(0.0);
    t.fieldByName(QStringLiteral("FIBU")).setBoolean(false);
    t.fieldByName(QStringLiteral("L1")).setBoolean(false);
    t.fieldByName(QStringLiteral("L2")).setBoolean(false);
    // A key number missing from the map yields a default TaxKey with rate 0, so the net equals the
    // gross and the tax is 0.
    if (line.taxKey != 0) {
        const TaxKey key = taxKeys.value(line.taxKey);
        const Amounts a = computeTax(line.brutto, key);
        setText(t, QStringLiteral("MwStSchl"), key.nummer);
        setText(t, QStringLiteral("MwStKTO"), key.account);
        setText(t, QStringLiteral("I1"), key.intNr);
        setText(t, QStringLiteral("A2"), key.sortKey);
        t.fieldByName(QStringLiteral("MwstSatz")).setFloat(key.rate);
        t.fieldByName(QStringLiteral("MwStSatzA")).setFloat(key.share);
        t.fieldByName(QStringLiteral("MwStBetrag")).setFloat(a.tax);
        t.fieldByName(QStringLiteral("Netto")).setFloat(a.netto);
    } else {
        // Without a tax key, the key and account fields hold "0", the rates and the tax are 0, and
        // the net is the full gross.
        for (const char *f : {"MwStSchl", "MwStKTO"})
            setText(t, QLatin1String(f), QStringLiteral("0"));
        for (const char *f : {"MwstSatz", "MwStSatzA", "MwStBetrag"})
            t.fieldByName(QLatin1String(f)).setFloat(0.0);
        t.fieldByName(QStringLiteral("Netto")).setFloat(line.brutto);
    }
}

// Appends the demo client's master record, plus its second record with the tax numbers, to the
// program-level tables.
void addClient(const QString &programDir)
{
    store::Table fstamm;
    openTable(fstamm, programDir, tables::kFStamm);
    fstamm.append();
    setText(fstamm, QStringLiteral("ENR"), kDemoClient);
    setText(fstamm, QStringLiteral("KBZ"), QStringLiteral("Muster GmbH"));
    setText(fstamm, QStringLiteral("NAME1"), QStringLiteral("Muster GmbH"));
    setText(fstamm, QStringLiteral("ANSP"), QStringLiteral("z. Hd. Buchhaltung"));
    setText(fstamm, QStringLiteral("STRASSE"), QStringLiteral("Musterstraße 1"));
    setText(fstamm, QStringLiteral("PLZ"), QStringLiteral("12345"));
    setText(fstamm, QStringLiteral("ORT"), QStringLiteral("Musterstadt"));
    setText(fstamm, QStringLiteral("TELEFON"), QStringLiteral("01234 56789-0"));
    setText(fstamm, QStringLiteral("FIBUFIRMA"), kDemoClient);
    setText(fstamm, QStringLiteral("P0"), QStringLiteral("1000"));
    setText(fstamm, QStringLiteral("IENR"), kDemoClient);
    fstamm.post();

    store::Table fstamm2;
    openTable(fstamm2, programDir, tables::kFStamm2);
    fstamm2.append();
    setText(fstamm2, QStringLiteral("INT_FSTAMMNR"), kDemoClient);
    setText(fstamm2, QStringLiteral("SteuerNr"), QStringLiteral("123/456/78901"));
    setText(fstamm2, QStringLiteral("UstId"), QStringLiteral("DE123456789"));
    fstamm2.fieldByName(QStringLiteral("I1")).setInteger(0);
    fstamm2.post();
}

// The demo enters amounts with decimal comma and works with taxes and samples.
void setDemoOptions(const QString &clientDir)
{
    store::Table options;
    openTable(options, clientDir, tables::kOptionen, QStringLiteral("MandNr"));
    // If there is no options row for the demo client, the options stay as they are.
    if (!options.findKey({QString(kDemoClient)}))
        return;
    options.edit();
    options.fieldByName(QStringLiteral("KZ1")).setBoolean(false);
    options.fieldByName(QStringLiteral("KZ3")).setBoolean(true);
    options.fieldByName(QStringLiteral("KZ4")).setBoolean(true);
    options.post();
}

// Appends the fiscal year as the current one, with its voucher counter at 0. It then copies the
// register template under this year's register table name, which buildDemoClient opens next.
void addFiscalYear(TDatamodule1 &dataModule, const SessionContext &session)
{
    store::Table gesch;
    openTable(gesch, session.clientDir, tables::kGesch);
    // Attached to the data module before the row is appended.
    dataModule.attachGesch(gesch);
    gesch.append();
    setText(gesch, QStringLiteral("Jahr"), session.fiscalYear);
    gesch.fieldByName(QStringLiteral("Aktuell")).setBoolean(true);
    gesch.fieldByName(QStringLiteral("TBelegnummer")).setInteger(0);
    gesch.post();
    copyTemplateTable(tables::sourceDir(session.programDir), tables::kKassenTemplate, session.clientDir,
                      tables::registerTable(session.fiscalYear));
}

// Cost units for the demo's lines, and the accounts that ask for a cost
// centre or cost unit on every line.
void addCostUnitsAndDuties(const QString &clientDir, store::Session *session)
{
    store::Table ktr(session);
    openTable(ktr, clientDir, tables::kKtr);
    const struct
    {
        int nummer;
        const char *name;
    } units[] = {{17, "Sommerfest"}, {20, "Messe Frühjahr"}, {30, "Schulungen"}};
    for (const auto &u : units) {
        ktr.append();
        ktr.fieldByName(QStringLiteral("KTONR")).setInteger(u.nummer);
        setText(ktr, QStringLiteral("KBZ"), QString::fromUtf8(u.name));
        setText(ktr, QStringLiteral("LBZ1"), QString::fromUtf8(u.name));
        setText(ktr, QStringLiteral("KTOART"), QStringLiteral("9"));
        ktr.post();
    }

    store::Table konten(session);
    openTable(konten, clientDir, tables::kKonten, QStringLiteral("KTONR"));
    const struct
    {
        int nummer;
        bool kst;
        bool ktr;
    } duties[] = {{4600, true, true}, {4650, true, true}, {4930, true, false}};
    // Accounts missing from the chart are skipped. 4600 and 4650 require both a cost centre and a
    // cost unit, 4930 only a cost centre; the sample lines on these accounts fill the fields
    // accordingly.
    for (const auto &d : duties) {
        if (!konten.findKey({d.nummer}))
            continue;
        konten.edit();
        konten.fieldByName(QStringLiteral("KST")).setBoolean(d.kst);
        konten.fieldByName(QStringLiteral("L1")).setBoolean(d.ktr);
        konten.post();
    }
}

// After the append, the table must be back in Browse with mayContinue still true; otherwise
// installation stops with InstallationError. The register number is then taken from
// session.currentRegister, and the row is edited.
QString addRegister(SessionContext &session, store::Table &kassen, const QString &beschreibung, double vortrag,
                    bool costAccounting)
{
    // Reset before each append so that state left over from the previous register cannot decide
    // this one.
    session.mode.clear();
    session.mayContinue = true;
    kassen.append();
    if (!session.mayContinue || kassen.state() != store::DataSetState::Browse)
        throw InstallationError(QStringLiteral("Die Kassen der Demo konnten nicht angelegt werden."));
    const QString nummer = session.currentRegister.nummer;
    kassen.edit();
    setText(kassen, QStringLiteral("Beschreibung"), beschreibung);
    kassen.fieldByName(QStringLiteral("KTO")).setBoolean(true);
    kassen.fieldByName(QStringLiteral("FIBU")).setBoolean(true);
    kassen.fieldByName(QStringLiteral("Vortrag")).setFloat(vortrag);
    // Bestand starts equal to Vortrag; bookLines later sets it to the balance after its lines.
    kassen.fieldByName(QStringLiteral("Bestand")).setFloat(vortrag);
    kassen.fieldByName(QStringLiteral("KST")).setBoolean(costAccounting);
    kassen.fieldByName(QStringLiteral("L1")).setBoolean(costAccounting);
    kassen.post();
    return nummer;
}

void bookLines(masterdata::RegisterRules &registerRules, SessionContext &session, SysLog &sysLog, store::Table &kassen,
               const QString &nummer, const QDateTime &now)
{
    // E adds the gross to the balance and A subtracts it. The last line is the voucher whose two
    // split parts, 59,50 + 11,90 = 71,40, make up its gross.
    const CashLine lines[] = {
        {"E", "Barverkauf Waren", 119.00, 1, "8400", "200"},
        {"A", "Schreibwaren", 23.80, 3, "4930", "100"},
        {"A", "Briefmarken", 17.00, 0, "4910"},
        {"E", "Barverkauf Bücher", 53.50, 2, "8300", "200"},
        {"A", "Bewirtung Kunde", 84.70, 3, "4650", "200", "20"},
        {"A", "Geldtransit zur Bank", 300.00, 0, "1360"},
        {"E", "Barverkauf Sommerfest", 238.00, 1, "8400", "200", "17"},
        {"A", "Anzeige Tageszeitung", 142.80, 3, "4600", "200", "20"},
        {"A", "Gebühr Münzgeld", 4.50, 0, "4970"},
        {"E", "Privateinlage", 200.00, 0, "1890"},
        {"A", "Privatentnahme", 50.00, 0, "1800"},
        {"A", "Einkauf Baumarkt", 71.40, 0, "0"}, // split below
    };
    const CashLine splitParts[] = {
        {"A", "Einkauf Baumarkt Ware", 59.50, 3, "3400", "300", "17"},
        {"A", "Einkauf Baumarkt Büro", 11.90, 3, "4930", "100"},
    };
    const int count = int(std::size(lines));
    const QHash<int, TaxKey> taxKeys = readTaxKeys(session.clientDir);

    // Opening balance, cash account and opening day are read from the register row, found by its
    // number.
    kassen.findKey({nummer});
    const double vortrag = kassen.fieldByName(QStringLiteral("Vortrag")).asFloat();
    const QString cashAccount = kassen.fieldByName(QStringLiteral("KASKTONR")).asString();
    const QDate first = kassen.fieldByName(QStringLiteral("Anfang")).asDate();
    // Days from the register's opening day to today; used to spread the voucher dates.
    const qint64 span = first.daysTo(now.date());

    // The booking table is created through the register rules before it is opened.
    registerRules.createBookingTable(nummer);
    store::Table booking(session.store.get());
    openTable(booking, session.clientDir, tables::bookingTable(nummer));
    // Running balance from the opening balance. For the main register: 500,00 + income 610,50 −
    // expenses 694,20 = 416,30.
    common::Total bestand;
    bestand.add(vortrag);
    QString splitKey;
    for (int i = 0; i < count; ++i) {
        const CashLine &line = lines[i];
        booking.append();
        fillPosting(booking, line, taxKeys);
        booking.fieldByName(QStringLiteral("Zeile")).setInteger(i + 1);
        setText(booking, QStringLiteral("Kuerzel"), session.userKbz);
        // Dates spread evenly from the opening day (i = 0) to today (i = count − 1). For example,
        // with span 22, i = 5 gives 22 · 5 / 11 = 10 days after opening; a span of 0 puts every
        // line on one day.
        booking.fieldByName(QStringLiteral("Belegdatum")).setDate(first.addDays(span * i / (count - 1)));
        booking.fieldByName(QStringLiteral("BelegNummer")).setInteger(i + 1);
        setText(booking, QStringLiteral("BelegNummer2"), QStringLiteral("0"));
        setText(booking, QStringLiteral("EA"), QLatin1String(line.ea));
        setText(booking, QStringLiteral("GegenKTO"), cashAccount);
        booking.fieldByName(QStringLiteral("Datum")).setDate(now.date());
        booking.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
        booking.post();
        if (QLatin1String(line.ea) == QLatin1String("E"))
            bestand.add(line.brutto);
        else
            bestand.subtract(line.brutto);
        // The split voucher is posted first to obtain its INTNR, then edited so that BelegNummer2
        // holds that INTNR and A1 reads JA.
        if (i == count - 1) {
            // The voucher's split lines are found through its first INTNR.
            splitKey = booking.fieldByName(QStringLiteral("INTNR")).asString();
            booking.edit();
            setText(booking, QStringLiteral("BelegNummer2"), splitKey);
            setText(booking, QStringLiteral("A1"), QStringLiteral("JA"));
            booking.post();
        }
    }

    const QString splitName = tables::splitTable(nummer);
    // The split table is copied from the booking template, and its creation is written to the
    // system log.
    copyBookingTemplate(tables::sourceDir(session.programDir), session.clientDir, splitName);
    sysLog.WriteSysLogFile(QStringLiteral("Datei für Belegaufteilung unter dem Namen ") + splitName +
                           QStringLiteral(" für Kasse \"") + nummer + QStringLiteral("\" durch Benutzer \"") +
                           session.userKbz + QStringLiteral("\" angelegt!"));
    store::Table split(session.store.get());
    openTable(split, session.clientDir, splitName);
    // Each part carries the voucher's INTNR in BelegNummer2, which ties it to the last booking
    // line.
    for (const CashLine &part : splitParts) {
        split.append();
        fillPosting(split, part, taxKeys);
        setText(split, QStringLiteral("BelegNummer2"), splitKey);
        setText(split, QStringLiteral("Kuerzel"), session.userKbz);
        split.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
        split.post();
    }

    kassen.edit();
    // BelegNr equals the highest BelegNummer given above, and Bestand is the running balance.
    kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(count);
    kassen.fieldByName(QStringLiteral("Bestand")).setFloat(bestand.value());
    kassen.fieldByName(QStringLiteral("Bebucht")).setInteger(now.date().year());
    kassen.fieldByName(QStringLiteral("Datum")).setDate(now.date());
    kassen.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
    kassen.post();
}

// Sets the demo user's F2 to the demo client and grants that user access; a missing demo user
// aborts with InstallationError.
void giveAdministratorTheClient(const QString &programDir, store::Session *session)
{
    store::Table user(session);
    openTable(user, programDir, tables::kUser, QStringLiteral("KBZ"));
    if (!user.findKey({QString(kDemoKbz)}))
        throw InstallationError(QStringLiteral("Der Benutzer %1 fehlt.").arg(kDemoKbz));
    user.edit();
    setText(user, QStringLiteral("F2"), kDemoClient);
    user.post();
    grantRights(programDir, user.fieldByName(QStringLiteral("INTNR")).asInteger(), kDemoClient, tables::kAccess,
                session);
}

void buildDemoClient(SessionContext &session, Prompts &prompts, SysLog &sysLog, const QDateTime &now)
{
    addClient(session.programDir);
    createClientFiles(session.programDir, kDemoClient);
    // The session is switched to the demo client, user and year before the later steps, which read
    // clientDir, fiscalYear and userKbz from it.
    session.clientNr = kDemoClient;
    session.clientKbz = QStringLiteral("Muster GmbH");
    session.clientIenr = kDemoClient;
    session.setClientDirectories();
    session.userKbz = kDemoKbz;
    session.fiscalYear = QString::number(now.date().year());
    setDemoOptions(session.clientDir);

    // Registers are numbered by the opening day; the demo's open on the first
    // of the month so that its lines can spread over the days since.
    const QDateTime opening(QDate(now.date().year(), now.date().month(), 1), QTime(8, 0));
    // The data module's clock is fixed at that opening moment instead of now.
    TDatamodule1 dataModule(session, prompts, sysLog, [opening] { return opening; });
    addFiscalYear(dataModule, session);

    store::Table kassen(session.store.get());
    openTable(kassen, session.clientDir, tables::registerTable(session.fiscalYear), QStringLiteral("Nummer"));
    masterdata::RegisterRules registerRules(session, prompts, sysLog, dataModule);
    registerRules.attachKassen(kassen);
    addCostUnitsAndDuties(session.clientDir, session.store.get());
    // Only the main register, with 500,00 and cost accounting, gets booked lines; the side
    // register keeps its 150,00.
    const QString main = addRegister(session, kassen, QStringLiteral("Hauptkasse"), 500.00, true);
    addRegister(session, kassen, QStringLiteral("Nebenkasse"), 150.00, false);
    bookLines(registerRules, session, sysLog, kassen, main, now);

    // Done last, once all client data exists.
    giveAdministratorTheClient(session.programDir, session.store.get());
}

} // namespace

void initDemoInstallation(SessionContext &session, Prompts &prompts, SysLog &sysLog, const QDateTime &now)
{
    // Checked before initInstallation, so that only a directory created by this run is removed on
    // failure.
    const bool created = !QFileInfo::exists(session.programDir);
    initInstallation(session.programDir, Administrator{kDemoKbz, kDemoPassword}, session.store.get());
    try {
        buildDemoClient(session, prompts, sysLog, now);
    } catch (...) {
        // A half-built demo would pass for a finished one on the next run.
        if (created)
            QDir(session.programDir).removeRecursively();
        // The error is passed on after the cleanup.
        throw;
    }
}

} // namespace quendo::app::installation
