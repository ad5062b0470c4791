/*
 * Defines the field and index layout of each table the program uses, and builds the folder and
 * file names those tables live under. Small factories turn a name (and, for text, a width) into a
 * FieldDef or IndexDef, and each table function puts them together into a TableDef. templateTables
 * pairs every template name with its folder and definition. createScratchTable hands a definition
 * to the whole-table operations of tablefiles.h to rebuild a table from scratch. Several tables
 * share one builder: konten serves three templates, muster extends buchungen, and fibuExportTesmo
 * and fibuKasBu derive from the export layout.
 */
#include "tables.h"

#include "tablefiles.h"

#include <QDir>

namespace quendo::store::tables {

namespace {

// Text is the only field kind whose width is given here. Every other factory below passes 0 as the
// size and false as the fourth member.
FieldDef text(const QString &name, int size)
{
    return {name, FieldType::Text, size, false};
}
FieldDef integer(const QString &name)
{
    return {name, FieldType::Integer, 0, false};
}
FieldDef smallInt(const QString &name)
{
    return {name, FieldType::SmallInt, 0, false};
}
FieldDef number(const QString &name)
{
    return {name, FieldType::Number, 0, false};
}
FieldDef currency(const QString &name)
{
    return {name, FieldType::Currency, 0, false};
}
FieldDef logical(const QString &name)
{
    return {name, FieldType::Logical, 0, false};
}
FieldDef date(const QString &name)
{
    return {name, FieldType::Date, 0, false};
}
FieldDef time(const QString &name)
{
    return {name, FieldType::Time, 0, false};
}
// The fourth member is set only here. The two scratch tables pass true; every other auto-increment
// field keeps the default false.
FieldDef autoInc(const QString &name, bool required = false)
{
    return {name, FieldType::AutoInc, 0, required};
}

// Primary indexes set the three flags opposite to secondary ones. The journal table relies on this
// index being unique to refuse a duplicate LFDNR.
IndexDef primary(const QString &name, const QStringList &fields)
{
    return {name, fields, true, false, true};
}
// Secondary indexes compare text without letter case: file and key names of
// the system were typed on systems that ignore it.
IndexDef secondary(const QString &name, const QStringList &fields)
{
    return {name, fields, false, true, false};
}

// Width of client numbers, account numbers as text and user short names.
constexpr int kClientNrWidth = 10;
constexpr int kNumberTextWidth = 11;
constexpr int kShortNameWidth = 10;

// Appends one integer field per rights code, in rightsCodes order. userId and profile therefore
// end in the same rights columns in the same order, after their own four leading fields.
void appendRights(QVector<FieldDef> &fields)
{
    for (const QString &code : rightsCodes())
        fields.append(integer(code));
}

// Joins the parts with a single '/' and does not normalise them. An empty name yields a trailing
// slash, and a dir already ending in '/' yields a double one.
QString joinDir(const QString &dir, const QString &name)
{
    return dir + QLatin1Char('/') + name;
}

} // namespace

QString sourceDir(const QString &programDir)
{
    // Example: programDir "/opt/q" gives "/opt/q/" followed by kSourceDb.
    return joinDir(programDir, kSourceDb);
}

QString rootFilesDir(const QString &programDir)
{
    // The root-files folder sits inside the source folder, so both paths change together when
    // programDir changes.
    return joinDir(sourceDir(programDir), kRootFiles);
}

// The year text is appended unchanged, without checking, between the fixed prefix and ".DB".
QString registerTable(const QString &year)
{
    return QStringLiteral("Kasse_Kassen") + year + QStringLiteral(".DB");
}

// Example: nummer "7" gives "Kasse_Bu7.DB", and splitTable("7") gives "Kasse_Bu7_AT.DB". Both
// share the base "Kasse_Bu7", but the table-wide operations match by the name plus a dot, so
// neither picks up the other's files.
QString bookingTable(const QString &nummer)
{
    return QStringLiteral("Kasse_Bu") + nummer + QStringLiteral(".DB");
}

QString splitTable(const QString &nummer)
{
    return QStringLiteral("Kasse_Bu") + nummer + QStringLiteral("_AT.DB");
}

// Strips one ".DB" suffix in any letter case: "Kasse_Bu7.db" becomes "Kasse_Bu7", and "X.DB.DB"
// becomes "X.DB". A name without the suffix comes back as it is.
QString baseName(const QString &tableName)
{
    if (tableName.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        return tableName.left(tableName.size() - 3);
    return tableName;
}

QString fibuKasBuDir(const QString &privateDir, const QString &clientNr)
{
    // Example: clientNr "0042" gives privateDir + "/TTMP0042". The client number is not padded or
    // checked.
    return joinDir(privateDir, QStringLiteral("TTMP") + clientNr);
}

// The 33 codes are not sorted ("1000" and "2000" come before "45", and "0" sits near the end).
// Their order is the column order of the rights fields in newly built userId and profile tables,
// so inserting or reordering codes changes that layout.
QStringList rightsCodes()
{
    return {
        QStringLiteral("10"),   QStringLiteral("11"),   QStringLiteral("12"), QStringLiteral("13"),
        QStringLiteral("14"),   QStringLiteral("15"),   QStringLiteral("16"), QStringLiteral("17"),
        QStringLiteral("18"),   QStringLiteral("20"),   QStringLiteral("21"), QStringLiteral("22"),
        QStringLiteral("23"),   QStringLiteral("24"),   QStringLiteral("50"), QStringLiteral("51"),
        QStringLiteral("52"),   QStringLiteral("53"),   QStringLiteral("54"), QStringLiteral("30"),
        QStringLiteral("31"),   QStringLiteral("32"),   QStringLiteral("33"), QStringLiteral("40"),
        QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("45"), QStringLiteral("41"),
        QStringLiteral("42"),   QStringLiteral("43"),   QStringLiteral("44"), QStringLiteral("0"),
        QStringLiteral("55"),
    };
}

// ---- program directory --------------------------------------------------------

TableDef fstamm()
{
    // INTNR is generated by the table and is the unique key. ENR and KBZ get secondary indexes
    // that compare without letter case.
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR")),
        text(QStringLiteral("ENR"), kClientNrWidth),
        text(QStringLiteral("KBZ"), 30),
        text(QStringLiteral("NAME1"), 40),
        text(QStringLiteral("NAME2"), 40),
        text(QStringLiteral("ANSP"), 40),
        text(QStringLiteral("STRASSE"), 40),
        text(QStringLiteral("PLZ"), 10),
        text(QStringLiteral("ORT"), 40),
        text(QStringLiteral("TELEFON"), 30),
        text(QStringLiteral("TELEFAX"), 30),
        text(QStringLiteral("FIBUFIRMA"), kClientNrWidth),
        text(QStringLiteral("P0"), 8),
        text(QStringLiteral("IENR"), kClientNrWidth),
        text(QStringLiteral("INT_FSTAMMNR"), kClientNrWidth),
    };
    def.indexes = {
        primary(QStringLiteral("INTNR"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("Einrichtungsnummer"), {QStringLiteral("ENR")}),
        secondary(QStringLiteral("KBZ"), {QStringLiteral("KBZ")}),
    };
    return def;
}

TableDef fstamm2()
{
    TableDef def;
    def.fields = {
        text(QStringLiteral("INT_FSTAMMNR"), kClientNrWidth),
        text(QStringLiteral("SteuerNr"), 20),
        text(QStringLiteral("UstId"), 20),
        integer(QStringLiteral("I1")),
    };
    // The only index is secondary, so several rows may share one INT_FSTAMMNR.
    def.indexes = {secondary(QStringLiteral("INT_FSTAMMNR"), {QStringLiteral("INT_FSTAMMNR")})};
    return def;
}

TableDef user()
{
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR")),
        text(QStringLiteral("NAME"), 40),
        text(QStringLiteral("VORNAME"), 40),
        text(QStringLiteral("KBZ"), kShortNameWidth),
        // Holds an Argon2id hash string, never the password itself.
        text(QStringLiteral("PASS"), 128),
        date(QStringLiteral("BIS")),
        text(QStringLiteral("AKTIV"), 1),
        text(QStringLiteral("LASTMAND"), kClientNrWidth),
        text(QStringLiteral("LASTSTAT"), 20),
        text(QStringLiteral("QUALIFIKATION"), 40),
    };
    // Adds F1 to F5 here, and user2 continues with F6 to F25. The numbered fields span both
    // tables, linked by USERID, and LASTCHANGE follows F5.
    for (int i = 1; i <= 5; ++i)
        def.fields.append(text(QStringLiteral("F%1").arg(i), kClientNrWidth));
    def.fields.append(text(QStringLiteral("LASTCHANGE"), 30));
    def.indexes = {
        primary(QStringLiteral("INTNR"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("KBZ"), {QStringLiteral("KBZ")}),
    };
    return def;
}

TableDef user2()
{
    TableDef def;
    def.fields = {integer(QStringLiteral("USERID"))};
    // Twenty fields, F6 through F25, each as wide as a client number.
    for (int i = 6; i <= 25; ++i)
        def.fields.append(text(QStringLiteral("F%1").arg(i), kClientNrWidth));
    // The USERID index is secondary, so uniqueness per user is not enforced by this table.
    def.indexes = {secondary(QStringLiteral("USERID"), {QStringLiteral("USERID")})};
    return def;
}

TableDef userId()
{
    TableDef def;
    def.fields = {
        integer(QStringLiteral("USERID")),
        text(QStringLiteral("Mandant"), kClientNrWidth),
        text(QStringLiteral("Reserve1"), 20),
        text(QStringLiteral("Reserve2"), 20),
    };
    appendRights(def.fields);
    // The composite key makes each Mandant and USERID pair unique, with Mandant compared first. It
    // is a primary index, so that comparison keeps letter case.
    def.indexes = {primary(QStringLiteral("MandantUser"), {QStringLiteral("Mandant"), QStringLiteral("USERID")})};
    return def;
}

TableDef profile()
{
    TableDef def;
    def.fields = {
        integer(QStringLiteral("INTNR")),
        text(QStringLiteral("BESCHREIBUNG"), 40),
        text(QStringLiteral("Reserve1"), 20),
        text(QStringLiteral("Reserve2"), 20),
    };
    // The rights columns follow the four leading fields, as in userId, so both tables end in the
    // same rights columns.
    appendRights(def.fields);
    def.indexes = {
        primary(QStringLiteral("INTNR"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("Beschreibung"), {QStringLiteral("BESCHREIBUNG")}),
    };
    return def;
}

// ---- client directory ---------------------------------------------------------

TableDef optionen()
{
    TableDef def;
    def.fields = {text(QStringLiteral("MandNr"), kClientNrWidth)};
    // This yields MandNr, then KZ1 to KZ30 as logical flags, then Sprache: 32 fields, one row per
    // client number through the primary key.
    for (int i = 1; i <= 30; ++i)
        def.fields.append(logical(QStringLiteral("KZ%1").arg(i)));
    def.fields.append(integer(QStringLiteral("Sprache")));
    def.indexes = {primary(QStringLiteral("MandNr"), {QStringLiteral("MandNr")})};
    return def;
}

TableDef gesch()
{
    TableDef def;
    def.fields = {
        text(QStringLiteral("Jahr"), 4),         logical(QStringLiteral("Aktuell")),
        integer(QStringLiteral("Belegnummer")),  integer(QStringLiteral("TBelegnummer")),
        integer(QStringLiteral("I1")),           integer(QStringLiteral("I2")),
        integer(QStringLiteral("Journalseite")), logical(QStringLiteral("L1")),
    };
    // The key is the year held as text of width 4, with one row per year.
    def.indexes = {primary(QStringLiteral("Jahr"), {QStringLiteral("Jahr")})};
    return def;
}

TableDef kassen()
{
    TableDef def;
    def.fields = {
        text(QStringLiteral("Nummer"), 10),
        text(QStringLiteral("HKASNR"), kNumberTextWidth),
        text(QStringLiteral("KSTNR"), kNumberTextWidth),
        text(QStringLiteral("KTONR"), kNumberTextWidth),
        text(QStringLiteral("KASKTONR"), kNumberTextWidth),
        text(QStringLiteral("Beschreibung"), 40),
        integer(QStringLiteral("BelegNr")),
        integer(QStringLiteral("BelegNr2")),
        text(QStringLiteral("Waehrung"), 3),
        text(QStringLiteral("KZ"), 1),
        logical(QStringLiteral("Abschluss")),
        logical(QStringLiteral("Export")),
        date(QStringLiteral("ExportDat")),
        text(QStringLiteral("ExportKuerzel"), kShortNameWidth),
        logical(QStringLiteral("ExportFibu")),
        date(QStringLiteral("ExportFibuDat")),
        text(QStringLiteral("ExportFibuKuerzel"), kShortNameWidth),
        logical(QStringLiteral("Import")),
        date(QStringLiteral("ImportDat")),
        text(QStringLiteral("ImportKuerzel"), kShortNameWidth),
        logical(QStringLiteral("L1")),
        logical(QStringLiteral("L2")),
        logical(QStringLiteral("L3")),
        logical(QStringLiteral("FIBU")),
        logical(QStringLiteral("KST")),
        logical(QStringLiteral("KTO")),
        number(QStringLiteral("N1")),
        number(QStringLiteral("N2")),
        number(QStringLiteral("N3")),
        integer(QStringLiteral("Periode")),
        text(QStringLiteral("I1"), kNumberTextWidth),
        text(QStringLiteral("I2"), kNumberTextWidth),
        text(QStringLiteral("I3"), kNumberTextWidth),
        number(QStringLiteral("Vortrag")),
        number(QStringLiteral("Bestand")),
        number(QStringLiteral("HKBestand")),
        number(QStringLiteral("EUR1")),
        number(QStringLiteral("EUR2")),
        date(QStringLiteral("Anfang")),
        date(QStringLiteral("Ende")),
        date(QStringLiteral("D1")),
        date(QStringLiteral("D2")),
        text(QStringLiteral("STATNR"), kNumberTextWidth),
        integer(QStringLiteral("Bebucht")),
        text(QStringLiteral("Kuerzel"), kShortNameWidth),
        date(QStringLiteral("Datum")),
        time(QStringLiteral("Zeit")),
        // The register choice shows only current registers; the exchange
        // layout above does not carry this flag, so it comes last.
        logical(QStringLiteral("Aktuell")),
    };
    // Nummer is the unique key and is compared with letter case. Beschreibung is looked up without
    // letter case.
    def.indexes = {
        primary(QStringLiteral("Nummer"), {QStringLiteral("Nummer")}),
        secondary(QStringLiteral("Beschreibung"), {QStringLiteral("Beschreibung")}),
    };
    return def;
}

TableDef buchungen()
{
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR")),
        text(QStringLiteral("KTOSTAMM"), 1),
        text(QStringLiteral("KTONR"), kNumberTextWidth),
        integer(QStringLiteral("Zeile")),
        text(QStringLiteral("Kuerzel"), kShortNameWidth),
        date(QStringLiteral("Belegdatum")),
        integer(QStringLiteral("BelegNummer")),
        text(QStringLiteral("BelegNummer2"), kNumberTextWidth),
        text(QStringLiteral("EA"), 1),
        number(QStringLiteral("Vortrag")),
        number(QStringLiteral("Einnahmen")),
        number(QStringLiteral("Ausgaben")),
        text(QStringLiteral("GegenKTO"), kNumberTextWidth),
        text(QStringLiteral("BuchungsText"), 40),
        number(QStringLiteral("Netto")),
        text(QStringLiteral("MwStKTO"), kNumberTextWidth),
        text(QStringLiteral("MwStSchl"), kNumberTextWidth),
        text(QStringLiteral("MwStSchl2"), kNumberTextWidth),
        number(QStringLiteral("MwstSatz")),
        number(QStringLiteral("MwStBetrag")),
        number(QStringLiteral("MwStSatzA")),
        number(QStringLiteral("MwStBetragA")),
        number(QStringLiteral("Brutto")),
        text(QStringLiteral("Waehrung"), 3),
        text(QStringLiteral("KstNr"), kNumberTextWidth),
        logical(QStringLiteral("FIBU")),
        text(QStringLiteral("A1"), 10),
        text(QStringLiteral("A2"), 20),
        date(QStringLiteral("D1")),
        date(QStringLiteral("D2")),
        text(QStringLiteral("I1"), kNumberTextWidth),
        text(QStringLiteral("I2"), kNumberTextWidth),
        logical(QStringLiteral("L1")),
        logical(QStringLiteral("L2")),
        number(QStringLiteral("N1")),
        number(QStringLiteral("N2")),
        date(QStringLiteral("Datum")),
        time(QStringLiteral("Zeit")),
        date(QStringLiteral("SPeriode")),
        text(QStringLiteral("BezBelNr"), 11),
    };
    // Rows are keyed by the generated INTNR. The MWSTSCHL index compares MwStSchl2 before
    // MwStSchl, the reverse of their field order.
    def.indexes = {
        primary(QStringLiteral("INTNR"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("Belegnummer"), {QStringLiteral("BelegNummer"), QStringLiteral("BelegNummer2")}),
        secondary(QStringLiteral("Zeile"), {QStringLiteral("Zeile")}),
        secondary(QStringLiteral("KTONR"), {QStringLiteral("KTONR")}),
        secondary(QStringLiteral("MWSTSCHL"), {QStringLiteral("MwStSchl2"), QStringLiteral("MwStSchl")}),
    };
    return def;
}

TableDef konten()
{
    TableDef def;
    // KTONR is the integer key, unlike the text KTONR columns of the booking and export tables.
    // INTNR is generated but has no index here.
    def.fields = {
        integer(QStringLiteral("KTONR")),
        text(QStringLiteral("KBZ"), 27),
        text(QStringLiteral("LBZ1"), 60),
        text(QStringLiteral("LBZ2"), 20),
        text(QStringLiteral("KTOART"), 2),
        logical(QStringLiteral("Gesperrt")),
        logical(QStringLiteral("Geloescht")),
        logical(QStringLiteral("GUV")),
        logical(QStringLiteral("KST")),
        logical(QStringLiteral("L1")),
        integer(QStringLiteral("Bebucht")),
        autoInc(QStringLiteral("INTNR")),
        // Carried by the exchange between installations only.
        text(QStringLiteral("HKTONR"), 8),
        text(QStringLiteral("I1"), kNumberTextWidth),
        text(QStringLiteral("I2"), kNumberTextWidth),
        logical(QStringLiteral("L2")),
        number(QStringLiteral("N1")),
        number(QStringLiteral("N2")),
        number(QStringLiteral("EUR1")),
        number(QStringLiteral("EUR2")),
        date(QStringLiteral("D1")),
        date(QStringLiteral("D2")),
        date(QStringLiteral("Datum")),
        time(QStringLiteral("Zeit")),
    };
    def.indexes = {
        primary(QStringLiteral("KTONR"), {QStringLiteral("KTONR")}),
        secondary(QStringLiteral("LBZ1"), {QStringLiteral("LBZ1")}),
        secondary(QStringLiteral("KBZ"), {QStringLiteral("KBZ")}),
    };
    return def;
}

TableDef steuer()
{
    TableDef def;
    def.fields = {
        // Given by the table so that every key, also one added on the tax
        // screen, has the row id that cash lines refer to.
        autoInc(QStringLiteral("INTNR")),
        integer(QStringLiteral("Nummer")),
        text(QStringLiteral("Beschreibung"), 40),
        text(QStringLiteral("STKTONR"), kNumberTextWidth),
        text(QStringLiteral("KZ"), 1),
        number(QStringLiteral("N1")),
        number(QStringLiteral("N2")),
        text(QStringLiteral("A1"), 11),
        // The accounting program's own key for this tax (DATEV "BU-Schlüssel");
        // empty: none. Older tables lack the field and are read without it.
        text(QStringLiteral("DATEVBU"), 4),
    };
    // Nummer is the unique key. INTNR is generated but has no index here.
    def.indexes = {
        primary(QStringLiteral("Nummer"), {QStringLiteral("Nummer")}),
        secondary(QStringLiteral("A1"), {QStringLiteral("A1")}),
    };
    return def;
}

TableDef journal()
{
    TableDef def;
    // LFDNR is a plain integer, not auto-increment: the writer supplies the number, and the unique
    // primary key refuses a second row that takes the same one.
    def.fields = {
        integer(QStringLiteral("LFDNR")),
        {QStringLiteral("ZEITUTC"), FieldType::DateTime, 0, false},
        {QStringLiteral("ZEITLOKAL"), FieldType::DateTime, 0, false},
        text(QStringLiteral("BENUTZER"), 20),
        text(QStringLiteral("TERMINAL"), 60),
        text(QStringLiteral("AKTION"), 10),
        text(QStringLiteral("TABELLE"), 40),
        text(QStringLiteral("KASSE"), 10),
        text(QStringLiteral("SCHLUESSEL"), 40),
        {QStringLiteral("ALT"), FieldType::Memo, 0, false},
        {QStringLiteral("NEU"), FieldType::Memo, 0, false},
        text(QStringLiteral("KETTE"), 64),
    };
    // Unique: two writers that both took the same number could not both land.
    def.indexes = {primary(QStringLiteral("LFDNR"), {QStringLiteral("LFDNR")})};
    return def;
}

TableDef muster()
{
    // The fields are the same as buchungen, column for column. Only one more index is added, on
    // BuchungsText, compared without letter case.
    TableDef def = buchungen();
    def.indexes.append(secondary(QStringLiteral("Buchungstext"), {QStringLiteral("BuchungsText")}));
    return def;
}

TableDef fibuExport()
{
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR")),
        text(QStringLiteral("BNR"), 6),
        text(QStringLiteral("EmpfNr"), 6),
        text(QStringLiteral("E_NR"), kClientNrWidth),
        text(QStringLiteral("BUART"), 2),
        text(QStringLiteral("BUDAT"), 10),
        text(QStringLiteral("BelNr"), 6),
        text(QStringLiteral("BELDAT"), 10),
        text(QStringLiteral("KTONR"), kNumberTextWidth),
        text(QStringLiteral("KTOSAM"), 1),
        text(QStringLiteral("USTKZ"), 2),
        number(QStringLiteral("USTANT")),
        currency(QStringLiteral("Betrag")),
        text(QStringLiteral("BetragPlum"), 1),
        text(QStringLiteral("SH"), 1),
        currency(QStringLiteral("SKONTO")),
        text(QStringLiteral("SKONTOPLUM"), 1),
        text(QStringLiteral("GEGKTONR"), kNumberTextWidth),
        text(QStringLiteral("GEGKTOSAM"), 1),
        text(QStringLiteral("ZASCHL"), 2),
        number(QStringLiteral("SKONTOSATZ")),
        text(QStringLiteral("SKONTOTAGE"), 3),
        text(QStringLiteral("FAELLTAGE"), 3),
        text(QStringLiteral("BEZBELNR"), 6),
        text(QStringLiteral("KOSTST"), kNumberTextWidth),
        text(QStringLiteral("KOSTTR"), kNumberTextWidth),
        text(QStringLiteral("BUTEXTSCHL"), 3),
        text(QStringLiteral("TEXT"), 40),
        text(QStringLiteral("PERIODE"), 4),
        // For formats that take more than BelNr's six characters and their
        // own tax keys; a template without them gets them in the export table.
        text(QStringLiteral("BELEGNR"), 20),
        text(QStringLiteral("DATEVBU"), 4),
    };
    // The primary index is named "I" over INTNR, and "EB" orders by EmpfNr and then BNR. fibuKasBu
    // rebuilds exactly these two indexes.
    def.indexes = {
        primary(QStringLiteral("I"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("EB"), {QStringLiteral("EmpfNr"), QStringLiteral("BNR")}),
    };
    return def;
}

TableDef fibuExportTesmo()
{
    TableDef def = fibuExport();
    int pos = 0;
    // This loop has no bound, so it needs fibuExport to contain a field named exactly "BelNr"; the
    // comparison keeps letter case. It finds BelNr at position 6, after INTNR, BNR, EmpfNr, E_NR,
    // BUART and BUDAT.
    while (def.fields.at(pos).name != QLatin1String("BelNr"))
        ++pos;
    // With pos 6, the new fields land at 7, 8 and 9, and BELDAT moves from 7 to 10. The inserts
    // must run in this order for each position to follow the field just placed.
    def.fields.insert(pos + 1, text(QStringLiteral("KSTPFNR"), 8));
    def.fields.insert(pos + 2, text(QStringLiteral("ANZAHL"), 4));
    def.fields.insert(pos + 3, text(QStringLiteral("VZANZAHL"), 1));
    return def;
}

// ---- scratch tables -----------------------------------------------------------

namespace {
// Fifteen denomination field names in a fixed order. stueckelung stores them as integer fields and
// kassensturz as small-integer fields.
QStringList denominationFields()
{
    return {
        QStringLiteral("E500E"), QStringLiteral("E200E"), QStringLiteral("E100E"), QStringLiteral("E050E"),
        QStringLiteral("E020E"), QStringLiteral("E010E"), QStringLiteral("E005E"), QStringLiteral("E002E"),
        QStringLiteral("E001E"), QStringLiteral("E050C"), QStringLiteral("E020C"), QStringLiteral("E010C"),
        QStringLiteral("E005C"), QStringLiteral("E002C"), QStringLiteral("E001C"),
    };
}
} // namespace

TableDef stueckelung()
{
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR"), true), smallInt(QStringLiteral("MANDNR")),   text(QStringLiteral("LFNR"), 3),
        text(QStringLiteral("A_Text"), 80),     currency(QStringLiteral("E_Betrag")),
    };
    for (const QString &name : denominationFields())
        def.fields.append(integer(name));
    def.indexes = {
        primary(QStringLiteral("Intern"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("T_LFNR"), {QStringLiteral("LFNR")}),
    };
    return def;
}

TableDef kassensturz()
{
    TableDef def;
    def.fields = {
        autoInc(QStringLiteral("INTNR"), true), text(QStringLiteral("E_Betrag"), 15),
        text(QStringLiteral("E_Betrag1"), 15),  text(QStringLiteral("E_Betrag2"), 15),
        text(QStringLiteral("G_Betrag"), 15),
    };
    for (const QString &name : denominationFields())
        def.fields.append(smallInt(name));
    def.indexes = {primary(QStringLiteral("Intern"), {QStringLiteral("INTNR")})};
    return def;
}

TableDef fibuKasBu(const TableDef &templateDef)
{
    // Takes only the fields from templateDef and ignores its indexes, always setting the two
    // export indexes. templateDef must therefore contain INTNR, EmpfNr and BNR for those indexes
    // to name existing fields.
    TableDef def;
    def.fields = templateDef.fields;
    def.indexes = {
        primary(QStringLiteral("I"), {QStringLiteral("INTNR")}),
        secondary(QStringLiteral("EB"), {QStringLiteral("EmpfNr"), QStringLiteral("BNR")}),
    };
    return def;
}

QHash<QString, QString> kassenDisplayFormats()
{
    // The keys are upper-case field names, while kassen spells its fields "Vortrag" and "Bestand".
    // Amount fields get two decimals, N1 none, and any field not listed gets no format from here.
    return {
        {QStringLiteral("VORTRAG"), QStringLiteral("0.00")},
        {QStringLiteral("BESTAND"), QStringLiteral("0.00")},
        {QStringLiteral("EUR1"), QStringLiteral("0.00")},
        {QStringLiteral("N1"), QStringLiteral("0")},
    };
}

// ---- templates ----------------------------------------------------------------

QVector<TemplateTable> templateTables()
{
    // RootFiles templates go under rootFilesDir, and SourceDb templates go under sourceDir.
    const auto root = TemplateFolder::RootFiles;
    const auto source = TemplateFolder::SourceDb;
    // The same konten() layout serves kKonten, kKst and kKtr, so a change to konten reshapes all
    // three templates.
    return {
        {kFStamm, root, fstamm()},
        {kFStamm2, root, fstamm2()},
        {kUser, root, user()},
        {kUser2, root, user2()},
        {kUserId, root, userId()},
        {kProfile, root, profile()},
        {kOptionen, source, optionen()},
        {kGesch, source, gesch()},
        {kKassenTemplate, source, kassen()},
        {kBuchungenTemplate, source, buchungen()},
        {kKonten, source, konten()},
        {kKst, source, konten()},
        {kKtr, source, konten()},
        {kSteuer, source, steuer()},
        {kMuster, source, muster()},
        {kFibuExportTemplate, source, fibuExport()},
        {kFibuExportTesmoTemplate, source, fibuExportTesmo()},
    };
}

QStringList rootTablesCheckedAtStart()
{
    // Base names without ".DB", a subset of the root templates; the fstamm and user layouts are
    // not among them.
    return {QStringLiteral("Kasse_User2"), QStringLiteral("Kasse_FSTAMM2"), QStringLiteral("Kasse_UserID"),
            QStringLiteral("Kasse_Profile")};
}

void createScratchTable(const QString &dir, const QString &tableName, const TableDef &def)
{
    // Creates dir and any missing parent folders. Its result is not checked, so a folder that
    // cannot be made surfaces as a failure inside createTable.
    QDir().mkpath(dir);
    // Deletes every file of the old table, journal and lock file included, before creating the new
    // one. The table is rebuilt empty, and if createTable then fails, no table is left.
    if (tableExists(dir, tableName))
        deleteTable(dir, tableName);
    createTable(dir, tableName, def);
}

} // namespace quendo::store::tables
