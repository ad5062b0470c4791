/*
 * Builds and queries the flat list of entries behind the main window's menu, buttons and context
 * menu. MenuModel keeps every entry in one vector, and a parent is an index into that same vector.
 * A tree is therefore walked with children(place, parent), and entries come back in the order they
 * were added. buildMainMenu fills the model through Builder in a fixed order. applyEditions and
 * SetMenuItems then work on the built model, setting visibility from the edition flags and enabled
 * state from the rights table. statusTexts formats session data for the status bar.
 */
#include "menumodel.h"

#include "fiscalyear.h"
#include "opentable.h"
#include "sessioncontext.h"

#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

int MenuModel::add(const MenuEntry &entry)
{
    m_entries.append(entry);
    // Returns the new entry's position in the vector, which later entries store as their parent;
    // the first group added gets 0.
    return int(m_entries.size()) - 1;
}

QVector<int> MenuModel::children(MenuPlace place, int parent) const
{
    QVector<int> result;
    // A linear scan in vector order, so children are returned in the order they were built.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).place == place && m_entries.at(i).parent == parent)
            result.append(i);
    }
    return result;
}

QVector<int> MenuModel::find(MenuPlace place, const QString &caption) const
{
    QVector<int> result;
    for (int i = 0; i < m_entries.size(); ++i) {
        // Captions are compared exactly, access-key "&" included: "K&assen" matches, "Kassen" does
        // not.
        if (m_entries.at(i).place == place && m_entries.at(i).caption == caption)
            result.append(i);
    }
    return result;
}

QVector<int> MenuModel::entriesOf(Command command) const
{
    QVector<int> result;
    for (int i = 0; i < m_entries.size(); ++i) {
        // Matches the command in every place, so one command can yield several indexes.
        if (m_entries.at(i).command == command)
            result.append(i);
    }
    return result;
}

void MenuModel::setAvailable(Command command, bool available)
{
    // Command::Buchen, for instance, has three entries (the main-menu item, the button and its
    // drop-down item), and all three change together.
    for (int i : entriesOf(command))
        m_entries[i].available = available;
}

namespace {

// Adds entries under one parent of one place.
class Builder
{
public:
    // Every entry added through one builder gets that builder's place.
    Builder(MenuModel &model, MenuPlace place) : m_model(model), m_place(place) {}

    // A group is an entry with Command::None; items added later name the returned index as their
    // parent.
    int group(int parent, const char *caption, int code, MenuEdition edition = MenuEdition::All)
    {
        return add(parent, caption, code, Command::None, edition);
    }
    int item(int parent, const char *caption, int code, Command command, MenuEdition edition = MenuEdition::All)
    {
        return add(parent, caption, code, command, edition);
    }
    int separator(int parent, MenuEdition edition = MenuEdition::All)
    {
        MenuEntry e;
        e.place = m_place;
        e.parent = parent;
        // Code 0 puts separators under the rights rules: with no rights table, SetMenuItems
        // disables every code of 0 or more, separators included.
        e.code = 0;
        e.separator = true;
        e.edition = edition;
        return m_model.add(e);
    }

private:
    int add(int parent, const char *caption, int code, Command command, MenuEdition edition)
    {
        MenuEntry e;
        e.place = m_place;
        e.parent = parent;
        e.caption = QString::fromUtf8(caption);
        e.code = code;
        e.command = command;
        e.edition = edition;
        return m_model.add(e);
    }

    MenuModel &m_model;
    MenuPlace m_place;
};

// Used for both the main menu and the Stammdaten button's drop-down, so both list the same entries
// with the same rights codes; only the builder's place differs.
void stammdatenEntries(Builder &b, int parent)
{
    b.item(parent, "K&assen", 11, Command::Kassen);
    b.item(parent, "K&onten bearbeiten", 12, Command::Konten);
    b.item(parent, "&Kostenstellen bearbeiten", 13, Command::Kostenstellen);
    b.item(parent, "Kostenträger bearbeiten", 14, Command::Kostentraeger);
    b.separator(parent);
    b.item(parent, "Konten/Kostenstellen/Kostenträger &importieren", 15, Command::KontenImport);
    b.separator(parent);
    b.item(parent, "&Steuer-Tabelle", 16, Command::SteuerTabelle);
    // Tagged with one edition, so applyEditions decides its visibility; the other entries here
    // stay as they are.
    b.item(parent, "Budget bearbeiten", 18, Command::Budget, MenuEdition::Olvenar);
}

void exchangeGroups(Builder &b, int parent)
{
    // The group and each of its items share code 22, so one rights field enables or disables all
    // of them together.
    const int fibu = b.group(parent, "Datenexport an Finanzbuchhaltung", 22);
    b.item(fibu, "Daten exportieren", 22, Command::FibuExport);
    b.item(fibu, "Export wiederholen", 22, Command::FibuExportWiederholen);
    b.item(fibu, "Buchungsbeleg drucken", 22, Command::FibuBeleg);
    b.separator(fibu);
    b.item(fibu, "Protokoll drucken", 22, Command::FibuProtokollDrucken);
    b.item(fibu, "Protokoll löschen", 22, Command::FibuProtokollLoeschen);

    const int out = b.group(parent, "Datenexport an Vornal Quendo'", 23);
    b.item(out, "Daten exportieren", 23, Command::KasseExport);
    b.separator(out);
    b.item(out, "Protokoll drucken", 23, Command::KasseExportProtokollDrucken);
    b.item(out, "Protokoll löschen", 23, Command::KasseExportProtokollLoeschen);

    const int in = b.group(parent, "Datenimport aus Vornal Quendo'", 24);
    b.item(in, "Daten importieren", 24, Command::KasseImport);
    b.separator(in);
    b.item(in, "Protokoll drucken", 24, Command::KasseImportProtokollDrucken);
    b.item(in, "Protokoll löschen", 24, Command::KasseImportProtokollLoeschen);

    // The whole fiscal year for a tax audit: whoever may back up the client's data may hand it over.
    b.separator(parent);
    b.item(parent, "Datenträgerüberlassung (Betriebsprüfung)", 54, Command::Datentraegerueberlassung);
}

void druckenEntries(Builder &b, int parent)
{
    // The lists reuse the codes of the matching master-data entries (11 to 18), so the same rights
    // field controls the list and the editing entry.
    const int lists = b.group(parent, "&Stammdaten", 31);
    b.item(lists, "Kassenstamm", 11, Command::DruckKassenstamm);
    b.item(lists, "Kontenstamm", 12, Command::DruckKontenstamm);
    b.item(lists, "Kostenstellenstamm", 13, Command::DruckKostenstellenstamm);
    b.item(lists, "Kostenträgerstamm", 14, Command::DruckKostentraegerstamm);
    b.item(lists, "Steuer-Tabelle", 16, Command::DruckSteuerTabelle);
    b.item(lists, "Übersicht Zuordnung Budget", 18, Command::DruckBudgetZuordnung, MenuEdition::Olvenar);

    const int reports = b.group(parent, "&Auswertungen", 32);
    b.item(reports, "Kassen&protokoll", 32, Command::Kassenprotokoll);
    b.item(reports, "Kassen&bericht I", 32, Command::Kassenbericht1);
    b.item(reports, "Kassenbericht II", 32, Command::Kassenbericht2);
    b.item(reports, "Kassenbericht III", 32, Command::Kassenbericht3);
    b.separator(reports);
    b.item(reports, "&Steuerauswertung", 32, Command::Steuerauswertung);
    b.item(reports, "Budgetübersicht", 32, Command::Budgetuebersicht, MenuEdition::Olvenar);
    b.item(reports, "Kassenabschlussbericht", 33, Command::Kassenabschlussbericht, MenuEdition::Olvenar);

    b.separator(parent);
    b.item(parent, "&Quittung", 21, Command::Quittung);
    b.separator(parent);
    b.item(parent, "Ä&nderungsprotokoll", 32, Command::Aenderungsprotokoll);
}

void dienstprogrammeEntries(Builder &b, int parent)
{
    // Codes 1000 and 2000 are looked up as fields "1000" and "2000" of the rights row, like any
    // other code.
    b.item(parent, "Benutzer/&Rechte", 1000, Command::BenutzerRechte);
    b.item(parent, "Benutzer &freigeben", 2000, Command::BenutzerFreigeben);
    b.separator(parent);
    b.item(parent, "Internetupdate", 45, Command::Internetupdate);
    b.separator(parent);
    b.item(parent, "&Betragsaufteilung", 41, Command::Betragsaufteilung);
    b.item(parent, "&Zählliste", 42, Command::Zaehlliste);
    b.separator(parent);
    const int sysprot = b.group(parent, "System&protokoll", 43);
    b.item(sysprot, "Systemprotokoll &drucken", 43, Command::SystemprotokollDrucken);
    // The separator carries the edition as well, so it is hidden together with the group when that
    // edition is off.
    b.separator(parent, MenuEdition::Tesmo);
    const int tesmo = b.group(parent, "Tesmo Spezial", 44, MenuEdition::Tesmo);
    b.item(tesmo, "Transferdaten &Bereitstellen", 44, Command::TransferBereitstellen, MenuEdition::Tesmo);
    b.item(tesmo, "Transferdaten &Einlesen", 44, Command::TransferEinlesen, MenuEdition::Tesmo);
}

} // namespace

MenuModel buildMainMenu()
{
    MenuModel model;

    Builder main(model, MenuPlace::MainMenu);
    // The group is created before stammdatenEntries runs, so it gets index 0 and its items follow
    // from index 1 onward.
    stammdatenEntries(main, main.group(-1, "Stammdaten", 10));
    const int erfassungen = main.group(-1, "Erfassungen", 20);
    main.item(erfassungen, "Kassenzeilen Erfassen", 21, Command::Buchen);
    main.separator(erfassungen);
    exchangeGroups(main, erfassungen);
    druckenEntries(main, main.group(-1, "Drucken", 30));
    const int mandant = main.group(-1, "Mandant", 50);
    main.item(mandant, "Mandant &bearbeiten", 51, Command::MandantBearbeiten);
    main.item(mandant, "Mandant &wechseln", 52, Command::MandantWechseln);
    main.item(mandant, "Mandant &anlegen", 53, Command::MandantAnlegen);
    main.separator(mandant);
    const int dasi = main.group(mandant, "Daten&sicherung", 54);
    main.item(dasi, "Kassen-Daten &sichern", 54, Command::DatenSichern);
    main.item(dasi, "Kassen-Daten &zurücklesen", 54, Command::DatenZuruecklesen);
    main.separator(dasi);
    main.item(dasi, "Sicherungsprotokoll &drucken", 54, Command::SicherungsprotokollDrucken);
    dienstprogrammeEntries(main, main.group(-1, "Dienstprogramme", 40));
    // A top-level item with code -1, so SetMenuItems always enables it once a rights row is found.
    main.item(-1, "Ende", -1, Command::Ende);
    // The help group and its -1 items stay enabled for every user with a rights row; only the
    // remote-support item has a rights code.
    const int hilfe = main.group(-1, "Hilfe", -1);
    main.item(hilfe, "&Inhalt", -1, Command::HilfeInhalt);
    main.item(hilfe, "Vornal Fernwartung (Teamviewer) starten", 55, Command::Fernwartung);
    main.separator(hilfe);
    main.item(hilfe, "&Über Vornal Quendo' ...", -1, Command::Ueber);

    Builder buttons(model, MenuPlace::Button);
    // Drop-down entries use a place of their own but hang under button indexes, so a button's menu
    // is found with children(MenuPlace::ButtonMenu, buttonIndex).
    Builder drop(model, MenuPlace::ButtonMenu);
    stammdatenEntries(drop, buttons.group(-1, "Stammdaten", 10));
    // This button is an item with a command and is also the parent of a drop-down.
    const int erfassung = buttons.item(-1, "Erfassung", 20, Command::Buchen);
    drop.item(erfassung, "Kassenzeilen &Erfassen", 21, Command::Buchen);
    drop.separator(erfassung);
    exchangeGroups(drop, erfassung);
    druckenEntries(drop, buttons.group(-1, "Drucken", 30));
    dienstprogrammeEntries(drop, buttons.group(-1, "Dienstprogramme", 40));
    buttons.item(-1, "Ende", -1, Command::Ende);

    Builder context(model, MenuPlace::ContextMenu);
    // Context-menu entries have code -1 and no parent.
    context.item(-1, "Einstellungen zur Bildschirmvergrößerung", -1, Command::Bildschirmvergroesserung);
    context.item(-1, "Menü schließen", -1, Command::MenueSchliessen);
    return model;
}

void applyEditions(MenuModel &menu, bool tesmo, bool olvenar)
{
    // Only entries tagged with an edition are touched; MenuEdition::All entries keep whatever
    // visibility they already have.
    for (MenuEntry &e : menu.entries()) {
        if (e.edition == MenuEdition::Tesmo)
            e.visible = tesmo;
        else if (e.edition == MenuEdition::Olvenar)
            e.visible = olvenar;
    }
}

void SetMenuItems(MenuModel &menu, const SessionContext &session)
{
    // Without the rights table every entry with code 0 or more is disabled, so only the code -1
    // entries stay usable.
    if (!store::tableExists(session.programDir, tables::kUserId)) {
        for (MenuEntry &e : menu.entries()) {
            if (e.code >= 0)
                e.enabled = false;
        }
        return;
    }
    store::Table rights;
    openTable(rights, session.programDir, tables::kUserId);
    // The compound index on client and user is what lets findKey find this user's row for this
    // client.
    rights.setIndexFieldNames(QStringLiteral("Mandant;USERID"));
    if (!rights.findKey({session.clientNr, session.userIntNr}))
        return;
    for (MenuEntry &e : menu.entries()) {
        // Entries with code -1 are set back to enabled, undoing a disable from an earlier call
        // without a rights table.
        if (e.code == -1) {
            e.enabled = true;
            continue;
        }
        // The code is the field name: code 21 reads field "21".
        const auto field = rights.findField(QString::number(e.code));
        if (!field)
            continue;
        // To enable an entry, the value must be non-null, non-empty and at least tables::kAccess;
        // anything else disables it.
        e.enabled = !field->isNull() && !field->asString().isEmpty() && field->asInteger() >= tables::kAccess;
    }
}

StatusTexts statusTexts(const SessionContext &session)
{
    StatusTexts texts;
    // For example, clientNr "001" and clientKbz "Main" give "Mandant: (001) Main".
    texts.client = QStringLiteral("Mandant: (") + session.clientNr + QStringLiteral(") ") + session.clientKbz;
    texts.user = session.userKbz;
    const QString year = session.fiscalYearText();
    texts.fiscalYear =
        year.isEmpty() ? QStringLiteral("Geschäftsjahr nicht angelegt") : QStringLiteral("Geschäftsjahr: ") + year;
    return texts;
}

} // namespace quendo::app
