#pragma once

#include "clientoptions.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>

namespace quendo::store {
class Session;
}

namespace quendo::app {

// The register chosen in the register choice; screens read it from the session.
struct CurrentRegister
{
    QString nummer;
    QString beschreibung;
    double bestand = 0.0;
    QString bestandText; // "1234,56", as the choice list shows it
    double vortrag = 0.0;
    QString kasKtoNr;
    QString waehrung;
    qint64 belegNr = 0;
    QString broughtForwardFrom; // I1: register whose balance was brought forward, "0" when none
    bool costUnits = false;     // L1: works with cost units
    bool bankBalance = false;   // L2: the balance is a bank's
    bool fibu = false;
    bool kst = false;
    bool kto = false;
};

// Values handed over when a closed register gets its successor.
struct SuccessorRegister
{
    QString predecessorNummer;
    QString beschreibung;
    QDate anfang;
    double vortrag = 0.0;
    bool costUnits = false;   // L1
    bool bankBalance = false; // L2
    bool kst = false;
    bool kto = false;
    bool fibu = false;
    QString waehrung;
    QString kasKtoNr;
    QString kstNr;
    qint64 belegNr = 0;
};

// What a choice dialog hands back (account, cost centre, cost unit, tax key).
struct ChosenAccount
{
    QString ktoNr;
    QString ktoArt;
    QString lbz1;
    QString kbz;
    bool kst = false;
};

struct ChosenEntry
{
    QString ktoNr;
    QString lbz1;
};

struct ChosenTax
{
    QString intNr;
    QString nummer;
    double n1 = 0.0;
    double n2 = 0.0;
    QString beschreibung;
    QString stKtoNr;
    QString a1;
};

// Who works, for which client, in which fiscal year, in which command.
// One per program run; passed by reference to whatever needs it.
struct SessionContext
{
    // directories (no trailing separator)
    QString programDir;
    QString privateDir;
    QString appDataDir;
    QString clientDir;
    QString eventLogDir;
    QString splitDir;
    QString backupDir;

    // user
    QString userKbz;
    qint64 userIntNr = 0;

    // The database session of the run, shared by the copies of this context:
    // tables written with it journal its actor (the logged-in user, or
    // quendo-admin with its account). None where nobody acts (tests of the
    // logic alone): their journal rows name no user.
    std::shared_ptr<store::Session> store;

    // client
    QString clientNr; // ENR
    QString clientKbz;
    QString clientIenr;
    QString clientOrt;

    // The client's current fiscal year, four digits; empty when it has none.
    QString fiscalYear;
    // The client's fiscal-year file marks no year as current (while
    // fiscalYear is empty).
    bool noCurrentFiscalYear = false;
    qint64 registerCounter = 0;
    QDate workingDate;

    // client options and Sprache
    ClientOptions options;
    int sprache = 1;

    // command mode text ("KIMP", "LEER", "DEL", "NEUE_KASSE_NACH_ABSCHLUSS", ...)
    QString mode;
    bool mayContinue = true;
    int status = 1; // 1 accepted, -1 cancelled
    bool olvenar = false;
    bool tesmo = false; // the customer edition of app::EditionFlags

    CurrentRegister currentRegister;
    SuccessorRegister successor;

    ChosenAccount chosenAccount;
    ChosenEntry chosenKst;
    ChosenEntry chosenKtr;
    ChosenTax chosenTax;

    // Sets clientDir, eventLogDir, splitDir and backupDir for clientNr.
    void setClientDirectories();
    bool hasFiscalYear() const { return fiscalYear.size() == 4; }
    // The year as screens and reports show it: "Nicht angelegt" when the
    // client's file marks none as current.
    QString fiscalYearText() const;
};

} // namespace quendo::app
