#pragma once

#include <QDate>
#include <QString>

#include <array>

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
    QString i1; // register whose balance was brought forward, "0" when none
    bool l1 = false;   // works with cost units
    bool l2 = false;   // bank balance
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
    bool l1 = false;
    bool l2 = false;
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

    // client
    QString clientNr; // ENR
    QString clientKbz;
    QString clientIenr;
    QString clientOrt;

    // fiscal year: four digits, or "Nicht angelegt"
    QString fiscalYear;
    qint64 registerCounter = 0;
    QDate workingDate;

    // client options KZ1..KZ30 (index 1..30) and Sprache
    std::array<bool, 31> options{};
    int sprache = 1;

    // command mode text ("KIMP", "LEER", "DEL", "NEUE_KASSE_NACH_ABSCHLUSS", ...)
    QString mode;
    bool mayContinue = true;
    int status = 1; // 1 accepted, -1 cancelled
    bool olvenar = false;
    bool tesmo = false;

    CurrentRegister currentRegister;
    SuccessorRegister successor;

    ChosenAccount chosenAccount;
    ChosenEntry chosenKst;
    ChosenEntry chosenKtr;
    ChosenTax chosenTax;

    // Sets clientDir, eventLogDir, splitDir and backupDir for clientNr.
    void setClientDirectories();
    bool hasFiscalYear() const { return fiscalYear.size() == 4; }
};

} // namespace quendo::app
