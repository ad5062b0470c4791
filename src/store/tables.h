#pragma once

// The catalogue of every table of the program: file names, where a table
// lives, its fields in table order and its indexes. The running program never
// creates a stored table from these definitions except the scratch tables;
// everything else is copied from the templates that an installation is given
// once (quendo-admin init).

#include "fielddef.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::store::tables {

// ---- folders ------------------------------------------------------------------

// Template folder under the program directory (client tables, booking and
// register templates, export templates) and its sub-folder of program-wide
// templates.
inline constexpr QLatin1String kSourceDb{"SOURCEDB"};
inline constexpr QLatin1String kRootFiles{"Kasse_RootFiles"};

QString sourceDir(const QString &programDir);    // programDir + "/SOURCEDB"
QString rootFilesDir(const QString &programDir); // programDir + "/SOURCEDB/Kasse_RootFiles"

// ---- program directory --------------------------------------------------------

inline constexpr QLatin1String kFStamm{"Kasse_FStamm.DB"};
inline constexpr QLatin1String kFStamm2{"Kasse_FStamm2.DB"};
inline constexpr QLatin1String kUser{"Kasse_User.DB"};
inline constexpr QLatin1String kUser2{"Kasse_User2.DB"};
inline constexpr QLatin1String kUserId{"Kasse_UserID.DB"};
inline constexpr QLatin1String kProfile{"Kasse_Profile.DB"};

// ---- client directory ---------------------------------------------------------

inline constexpr QLatin1String kOptionen{"Kasse_Optionen.DB"};
inline constexpr QLatin1String kGesch{"Kasse_Gesch.DB"};
inline constexpr QLatin1String kKonten{"Kasse_Konten.DB"};
inline constexpr QLatin1String kKst{"Kasse_KST.DB"};
inline constexpr QLatin1String kKtr{"Kasse_KTR.DB"};
inline constexpr QLatin1String kSteuer{"Kasse_Steuer.DB"};
inline constexpr QLatin1String kMuster{"Kasse_Muster.DB"};
// Change journal: in every client directory (client tables) and in the program
// directory (users, profiles and rights).
inline constexpr QLatin1String kJournal{"Kasse_Journal.DB"};

// Templates in SOURCEDB that are copied under another name.
inline constexpr QLatin1String kKassenTemplate{"Kasse_Kassen.DB"};
inline constexpr QLatin1String kBuchungenTemplate{"Kasse_Buchungen.DB"};
inline constexpr QLatin1String kFibuExportTemplate{"FIBUExport.DB"};
inline constexpr QLatin1String kFibuExportTesmoTemplate{"FIBUExportTesmo.DB"};

QString registerTable(const QString &year);  // "Kasse_Kassen2024.DB"
QString bookingTable(const QString &nummer); // "Kasse_Bu2403150001.DB"
QString splitTable(const QString &nummer);   // "Kasse_Bu2403150001_AT.DB"
// Table name without ".DB" (file masks "Kasse_KTR.*" are built from it).
QString baseName(const QString &tableName);

// ---- private directory (scratch tables) -----------------------------------------

inline constexpr QLatin1String kStueckelung{"Kasse_Stueckelung.DB"};
inline constexpr QLatin1String kKassensturz{"Kasse_Kassensturz.DB"};
inline constexpr QLatin1String kFibuKasBu{"FIBU_KASBu.DB"};
// Folder of the accounting-export table of one client: privateDir + "/TTMP" + clientNr.
QString fibuKasBuDir(const QString &privateDir, const QString &clientNr);

// ---- rights -------------------------------------------------------------------

// Every rights code in the order of the rights tree; each is the name of an
// integer field of Kasse_UserID.DB and Kasse_Profile.DB (1 no access, 2 access).
QStringList rightsCodes();
// Position (from 0) of the first rights field in both rights tables.
inline constexpr int kFirstRightsField = 4;
inline constexpr int kNoAccess = 1;
inline constexpr int kAccess = 2;

// ---- layouts ------------------------------------------------------------------

TableDef fstamm();
TableDef fstamm2();
TableDef user();
TableDef user2();
TableDef userId();
TableDef profile();

TableDef optionen();
TableDef gesch();
TableDef kassen();    // Kasse_Kassen<Jahr>.DB
TableDef buchungen(); // Kasse_Bu<Nummer>.DB, its _AT table, saved splits
TableDef konten();    // also Kasse_KST.DB and Kasse_KTR.DB
TableDef steuer();
TableDef muster(); // booking layout with the text index
// Kasse_Journal.DB: LFDNR, ZEITUTC, ZEITLOKAL, BENUTZER, TERMINAL, AKTION,
// TABELLE, KASSE, SCHLUESSEL, ALT, NEU, KETTE (see store/changejournal.h).
TableDef journal();
TableDef fibuExport();
TableDef fibuExportTesmo();

TableDef stueckelung();
TableDef kassensturz();
// The export table takes the fields of its template and gets its own indexes.
TableDef fibuKasBu(const TableDef &templateDef);

// Display formats the register table's numeric fields get when it is opened
// (field name in upper case -> format "0.00" or "0").
QHash<QString, QString> kassenDisplayFormats();

// ---- templates ----------------------------------------------------------------

enum class TemplateFolder {
    RootFiles, // SOURCEDB/Kasse_RootFiles: program-wide tables
    SourceDb,  // SOURCEDB: client tables and the other templates
};

struct TemplateTable
{
    QString fileName;
    TemplateFolder folder;
    TableDef def;
};

// Every template table an installation holds, program-wide ones first.
QVector<TemplateTable> templateTables();

// Program-wide tables copied one by one at start-up when missing, in this order.
QStringList rootTablesCheckedAtStart();

// ---- scratch tables -----------------------------------------------------------

// Creates a scratch table in dir from its definition, replacing an older table
// of that name (all its files). The folder is created when missing.
void createScratchTable(const QString &dir, const QString &tableName, const TableDef &def);

} // namespace quendo::store::tables
