/*
 * Holds the fixed tree of rights entries and the helpers over it: the full list, a filtered list
 * for one screen, the codes below one entry, and the field name of a code. Every parent comes
 * before its children in the list, and both visibleRightsEntries and subtreeOf walk it from front
 * to back.
 */
#include "rightstree.h"

namespace quendo::users {

const QVector<RightsEntry> &allRightsEntries()
{
    // A function-local static, built once on the first call and shared with every caller through
    // the returned reference. Codes are not sorted: 50 comes before 30, and 1000 and 2000 sit
    // inside group 40. Parent -1 marks a top entry, while 0 is the real code of "Hilfe", the
    // parent of 55.
    static const QVector<RightsEntry> entries{
        {10, QStringLiteral("Stammdaten"), -1},
        {11, QStringLiteral("Kassen"), 10},
        {12, QStringLiteral("Konten bearbeiten"), 10},
        {13, QStringLiteral("Kostenstellen bearbeiten"), 10},
        {14, QStringLiteral("Kostenträger bearbeiten"), 10},
        {15, QStringLiteral("Konten/Kostenstellen/Kostenträger importieren"), 10},
        {16, QStringLiteral("Steuer Tabelle"), 10},
        {17, QStringLiteral("Kurs Tabelle"), 10},
        {18, QStringLiteral("Budget bearbeiten"), 10},
        {20, QStringLiteral("Erfassungen"), -1},
        {21, QStringLiteral("Kassenzeilen erfassen"), 20},
        {22, QStringLiteral("Datenexport an Finanzbuchhaltung"), 20},
        {23, QStringLiteral("Datenexport an Vornal Quendo'"), 20},
        {24, QStringLiteral("Datenimport aus Vornal Quendo'"), 20},
        {50, QStringLiteral("Mandant"), -1},
        {51, QStringLiteral("Mandant bearbeiten"), 50},
        {52, QStringLiteral("Mandant wechseln"), 50},
        {53, QStringLiteral("Mandant anlegen"), 50},
        {54, QStringLiteral("Datensicherung"), 50},
        {30, QStringLiteral("Drucken"), -1},
        {31, QStringLiteral("Stammdaten"), 30},
        {32, QStringLiteral("Auswertungen"), 30},
        {33, QStringLiteral("Kassenabschlussbericht"), 32},
        {40, QStringLiteral("Dienstprogramme"), -1},
        {1000, QStringLiteral("Benutzer/Rechte"), 40},
        {2000, QStringLiteral("Benutzer freigeben"), 40},
        {45, QStringLiteral("Internetupdate"), 40},
        {41, QStringLiteral("Betragsstückelung"), 40},
        {42, QStringLiteral("Zählliste"), 40},
        {43, QStringLiteral("Systemprotokoll"), 40},
        {44, QStringLiteral("Tesmo spezial"), 40},
        {0, QStringLiteral("Hilfe"), -1},
        {55, QStringLiteral("Vornal Fernwartung (Teamviewer)"), 0},
    };
    return entries;
}

QVector<RightsEntry> visibleRightsEntries(bool olvenar, bool tesmo)
{
    QVector<RightsEntry> shown;
    for (const RightsEntry &e : allRightsEntries()) {
        // Filtering goes by text, not by code, so renaming an entry changes what is hidden.
        // Without olvenar this drops 18 and 33; without tesmo it drops 44.
        if (!olvenar && (e.text.startsWith(QLatin1String("Budget")) || e.text == u"Kassenabschlussbericht"))
            continue;
        if (!tesmo && e.text.startsWith(QLatin1String("Tesmo")))
            continue;
        shown.append(e);
    }
    return shown;
}

QVector<int> subtreeOf(const QVector<RightsEntry> &entries, int code)
{
    QVector<int> codes{code};
    // Parents come before their children, so one pass in order collects the
    // whole subtree.
    for (const RightsEntry &e : entries) {
        // The parent != -1 guard stops a call with code -1 from collecting every top entry.
        // Example: code 30 gives {30, 31, 32, 33}, because 33 comes after its parent 32.
        if (e.parent != -1 && codes.contains(e.parent) && !codes.contains(e.code))
            codes.append(e.code);
    }
    return codes;
}

QString rightsField(int code)
{
    // The field name is the decimal code, so 1000 names field "1000".
    return QString::number(code);
}

} // namespace quendo::users
