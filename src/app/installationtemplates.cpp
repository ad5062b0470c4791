/*
 * Supplies the default rows of a new installation's template tables, one function per table. Each
 * function appends rows to an open table it is given and posts each row before starting the next.
 * The rows come from fixed lists in the code. Only the sample lines read another table: they look
 * up their tax account and rates by key number in the tax-key table, so fillTaxKeys must already
 * have filled that table.
 */
#include "installationtemplates.h"

#include "datamodule.h"
#include "installation.h"

#include "store/table.h"
#include "store/tables.h"

#include <QDateTime>
#include <QSet>

namespace quendo::app::installation {

namespace tables = store::tables;

namespace {

// Writes a string into the named field of the current row.
void set(store::Table &t, const QString &field, const QString &value)
{
    t.fieldByName(field).setString(value);
}

} // namespace

// A single row whose ENR is kTemplateClient, the client number initInstallation uses for the
// template client's folder and the administrator's rights.
void fillClientTemplate(store::Table &fstamm)
{
    fstamm.append();
    set(fstamm, QStringLiteral("ENR"), kTemplateClient);
    set(fstamm, QStringLiteral("KBZ"), QStringLiteral("Vorlage"));
    set(fstamm, QStringLiteral("NAME1"), QStringLiteral("Vorlagemandant"));
    set(fstamm, QStringLiteral("NAME2"), QStringLiteral("Stammdaten für neue Mandanten"));
    set(fstamm, QStringLiteral("P0"), QStringLiteral("1000"));
    fstamm.post();
}

void fillProfiles(store::Table &profile)
{
    // Cash entry needs its menu "Erfassungen" (20) as well as the entry itself.
    const QSet<QString> cashierRights{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("30"),
                                      QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("0"),
                                      QStringLiteral("55")};
    struct Profile
    {
        int intNr;
        QString name;
        bool everything;
    };
    // Fixed INTNR values 1 and 2 are written explicitly rather than left to the table.
    for (const Profile &p :
         {Profile{1, QStringLiteral("Administrator"), true}, Profile{2, QStringLiteral("Kasse"), false}}) {
        profile.append();
        profile.fieldByName(QStringLiteral("INTNR")).setInteger(p.intNr);
        set(profile, QStringLiteral("BESCHREIBUNG"), p.name);
        for (const QString &code : tables::rightsCodes()) {
            // The administrator profile gets kAccess for every code. The cashier profile gets
            // kAccess for a code such as "21" in the set and kNoAccess for any code outside it.
            const bool granted = p.everything || cashierRights.contains(code);
            profile.fieldByName(code).setInteger(granted ? tables::kAccess : tables::kNoAccess);
        }
        profile.post();
    }
}

void fillTaxKeys(store::Table &steuer)
{
    struct TaxKey
    {
        int nummer;
        const char *beschreibung;
        const char *kz;
        double rate;
        const char *account;
        const char *datevBu;
    };
    // SKR03 tax accounts with DATEV's keys for the same taxes.
    const TaxKey keys[] = {
        {1, "Umsatzsteuer 19 %", "U", 19.0, "1776", "3"},
        {2, "Umsatzsteuer 7 %", "U", 7.0, "1771", "2"},
        {3, "Vorsteuer 19 %", "V", 19.0, "1576", "9"},
        {4, "Vorsteuer 7 %", "V", 7.0, "1571", "8"},
    };
    // Writes four rows, numbered 1 to 4, with KZ "U" for output tax and "V" for input tax.
    for (const TaxKey &k : keys) {
        steuer.append();
        steuer.fieldByName(QStringLiteral("Nummer")).setInteger(k.nummer);
        set(steuer, QStringLiteral("Beschreibung"), QString::fromUtf8(k.beschreibung));
        set(steuer, QStringLiteral("STKTONR"), QLatin1String(k.account));
        set(steuer, QStringLiteral("KZ"), QLatin1String(k.kz));
        // N1 holds the rate and N2 is zero; fillSampleLines copies both into each sample line that
        // uses the key.
        steuer.fieldByName(QStringLiteral("N1")).setFloat(k.rate);
        steuer.fieldByName(QStringLiteral("N2")).setFloat(0.0);
        set(steuer, QStringLiteral("A1"), steuerSortKey(QLatin1String(k.kz), QString::number(k.nummer)));
        set(steuer, QStringLiteral("DATEVBU"), QLatin1String(k.datevBu));
        steuer.post();
    }
}

void fillAccounts(store::Table &konten)
{
    struct Account
    {
        int nummer;
        const char *kbz;
        const char *name;
        bool guv;
    };
    // SKR03, the accounts a cash book typically touches.
    const Account accounts[] = {
        {1000, "Kasse", "Kasse", false},
        {1200, "Bank", "Bank", false},
        {1360, "Geldtransit", "Geldtransit", false},
        {1571, "Vorsteuer 7 %", "Abziehbare Vorsteuer 7 %", false},
        {1576, "Vorsteuer 19 %", "Abziehbare Vorsteuer 19 %", false},
        {1771, "Umsatzsteuer 7 %", "Umsatzsteuer 7 %", false},
        {1776, "Umsatzsteuer 19 %", "Umsatzsteuer 19 %", false},
        {1800, "Privatentnahmen", "Privatentnahmen allgemein", false},
        {1890, "Privateinlagen", "Privateinlagen", false},
        {3400, "Wareneingang 19 %", "Wareneingang 19 % Vorsteuer", true},
        {4210, "Miete", "Miete", true},
        {4240, "Gas, Strom, Wasser", "Gas, Strom, Wasser", true},
        {4600, "Werbekosten", "Werbekosten", true},
        {4650, "Bewirtungskosten", "Bewirtungskosten", true},
        {4910, "Porto", "Porto", true},
        {4930, "Bürobedarf", "Bürobedarf", true},
        {4970, "Nebenkosten Geldverkehr", "Nebenkosten des Geldverkehrs", true},
        {8300, "Erlöse 7 % USt", "Erlöse 7 % USt", true},
        {8400, "Erlöse 19 % USt", "Erlöse 19 % USt", true},
    };
    // Every account gets KTOART "00", the four flags false, and GUV from the list: false for every
    // account below 3400, true from 3400 up.
    for (const Account &a : accounts) {
        konten.append();
        konten.fieldByName(QStringLiteral("KTONR")).setInteger(a.nummer);
        set(konten, QStringLiteral("KBZ"), QString::fromUtf8(a.kbz));
        set(konten, QStringLiteral("LBZ1"), QString::fromUtf8(a.name));
        set(konten, QStringLiteral("KTOART"), QStringLiteral("00"));
        for (const char *flag : {"Gesperrt", "Geloescht", "KST", "L1"})
            konten.fieldByName(QLatin1String(flag)).setBoolean(false);
        konten.fieldByName(QStringLiteral("GUV")).setBoolean(a.guv);
        konten.post();
    }
}

void fillCostCentres(store::Table &kst)
{
    struct CostCentre
    {
        int nummer;
        const char *name;
    };
    const CostCentre centres[] = {
        {100, "Verwaltung"},
        {200, "Vertrieb"},
        {300, "Lager"},
    };
    // Cost centres go into the same fields as accounts (KTONR, KBZ, LBZ1) with KTOART "9", and the
    // name is used for both KBZ and LBZ1.
    for (const CostCentre &c : centres) {
        kst.append();
        kst.fieldByName(QStringLiteral("KTONR")).setInteger(c.nummer);
        set(kst, QStringLiteral("KBZ"), QString::fromUtf8(c.name));
        set(kst, QStringLiteral("LBZ1"), QString::fromUtf8(c.name));
        set(kst, QStringLiteral("KTOART"), QStringLiteral("9"));
        kst.post();
    }
}

void fillSampleLines(store::Table &muster, store::Table &steuer)
{
    struct Sample
    {
        const char *text;
        const char *ea;
        const char *account;
        int taxKey; // 0: without tax
    };
    const Sample samples[] = {
        {"Briefmarken", "A", "4910", 0},
        {"Büromaterial", "A", "4930", 3},
        {"Barverkauf", "E", "8400", 1},
    };
    // Taken once, so every sample line gets the same Datum and Zeit.
    const QDateTime now = QDateTime::currentDateTime();
    // Lets findKey below look a tax key up by its Nummer.
    steuer.setIndexFieldNames(QStringLiteral("Nummer"));
    for (const Sample &s : samples) {
        muster.append();
        set(muster, QStringLiteral("BuchungsText"), QString::fromUtf8(s.text));
        set(muster, QStringLiteral("EA"), QLatin1String(s.ea));
        set(muster, QStringLiteral("KTONR"), QLatin1String(s.account));
        set(muster, QStringLiteral("KTOSTAMM"), QStringLiteral("S"));
        set(muster, QStringLiteral("KstNr"), QStringLiteral("0"));
        set(muster, QStringLiteral("I2"), QStringLiteral("0"));
        set(muster, QStringLiteral("Waehrung"), QStringLiteral("EUR"));
        // For example, "Büromaterial" with key 3 gets MwStSchl "3", MwStKTO "1576", MwstSatz 19,
        // MwStSatzA 0 and I1 from the key's INTNR. A key of 0, or a key number not found, takes
        // the zero branch instead.
        if (s.taxKey != 0 && steuer.findKey({s.taxKey})) {
            set(muster, QStringLiteral("MwStSchl"), QString::number(s.taxKey));
            set(muster, QStringLiteral("MwStKTO"), steuer.fieldByName(QStringLiteral("STKTONR")).asString());
            muster.fieldByName(QStringLiteral("MwstSatz")).setFloat(steuer.fieldByName(QStringLiteral("N1")).asFloat());
            muster.fieldByName(QStringLiteral("MwStSatzA"))
                .setFloat(steuer.fieldByName(QStringLiteral("N2")).asFloat());
            set(muster, QStringLiteral("I1"), steuer.fieldByName(QStringLiteral("INTNR")).asString());
        } else {
            set(muster, QStringLiteral("MwStSchl"), QStringLiteral("0"));
            set(muster, QStringLiteral("MwStKTO"), QStringLiteral("0"));
            muster.fieldByName(QStringLiteral("MwstSatz")).setFloat(0.0);
            muster.fieldByName(QStringLiteral("MwStSatzA")).setFloat(0.0);
        }
        muster.fieldByName(QStringLiteral("Brutto")).setFloat(0.0);
        muster.fieldByName(QStringLiteral("L2")).setBoolean(false);
        muster.fieldByName(QStringLiteral("Datum")).setDate(now.date());
        muster.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
        muster.post();
    }
}

} // namespace quendo::app::installation
