#pragma once

#include <QString>
#include <QVector>

namespace quendo::app {

struct SessionContext;

// Every command of the main window. Several entries (main menu, button menus)
// may start the same command.
enum class Command {
    None, // groups and separators
    Kassen,
    Konten,
    Kostenstellen,
    Kostentraeger,
    KontenImport,
    SteuerTabelle,
    Budget,
    Buchen,
    FibuExport,
    FibuExportWiederholen,
    FibuBeleg,
    FibuProtokollDrucken,
    FibuProtokollLoeschen,
    KasseExport,
    KasseExportProtokollDrucken,
    KasseExportProtokollLoeschen,
    KasseImport,
    KasseImportProtokollDrucken,
    KasseImportProtokollLoeschen,
    DruckKassenstamm,
    DruckKontenstamm,
    DruckKostenstellenstamm,
    DruckKostentraegerstamm,
    DruckSteuerTabelle,
    DruckBudgetZuordnung,
    Kassenprotokoll,
    Kassenbericht1,
    Kassenbericht2,
    Kassenbericht3,
    Steuerauswertung,
    Budgetuebersicht,
    Kassenabschlussbericht,
    Quittung,
    MandantBearbeiten,
    MandantWechseln,
    MandantAnlegen,
    DatenSichern,
    DatenZuruecklesen,
    SicherungsprotokollDrucken,
    BenutzerRechte,
    BenutzerFreigeben,
    Internetupdate,
    Betragsaufteilung,
    Zaehlliste,
    SystemprotokollDrucken,
    TransferBereitstellen,
    TransferEinlesen,
    Ende,
    HilfeInhalt,
    Fernwartung,
    Ueber,
    Bildschirmvergroesserung,
    MenueSchliessen,
    Aenderungsprotokoll,
    Datentraegerueberlassung,
};

// Where an entry is shown.
enum class MenuPlace {
    MainMenu,
    Button,     // one of the five large buttons of the bar
    ButtonMenu, // the drop-down menu of a button
    ContextMenu,
};

// Entries that exist only in a customer edition.
enum class MenuEdition { All, Tesmo, Olvenar };

// One entry of the main window's menus and buttons, as plain data: the window
// builds its widgets from the model and shows what the model says.
struct MenuEntry
{
    MenuPlace place = MenuPlace::MainMenu;
    int parent = -1; // index of the group (or button) it hangs under; -1 = top level
    QString caption; // with "&" before the access key
    int code = -1;   // rights code; -1 always enabled; separators 0
    Command command = Command::None;
    bool separator = false;
    MenuEdition edition = MenuEdition::All;
    bool enabled = true;   // by the user's rights
    bool visible = true;   // by the editions
    bool available = true; // false while the command's screen does not exist yet

    bool effectivelyEnabled() const { return enabled && available; }
};

class MenuModel
{
public:
    int add(const MenuEntry &entry);
    const QVector<MenuEntry> &entries() const { return m_entries; }
    QVector<MenuEntry> &entries() { return m_entries; }
    MenuEntry &at(int index) { return m_entries[index]; }
    const MenuEntry &at(int index) const { return m_entries.at(index); }

    // Indexes of the entries directly under parent (-1: top level) in place.
    QVector<int> children(MenuPlace place, int parent) const;
    // Indexes of every entry of the caption (access-key "&" included) in place.
    QVector<int> find(MenuPlace place, const QString &caption) const;
    QVector<int> entriesOf(Command command) const;

    // Marks every entry of the command as (not) available.
    void setAvailable(Command command, bool available);

private:
    QVector<MenuEntry> m_entries;
};

// The menu tree, the five buttons with their drop-down menus and the context
// menu, every entry enabled, visible and available.
MenuModel buildMainMenu();

// Shows the entries of the editions that are switched on, hides the others.
void applyEditions(MenuModel &menu, bool tesmo, bool olvenar);

// Enables the entries by the logged-in user's rights for the current client
// (Kasse_UserID.DB). Without the rights table every entry with a code of 0 or
// more is disabled; without a row for user and client nothing changes; an
// entry whose code names no field of the table keeps its state.
void SetMenuItems(MenuModel &menu, const SessionContext &session);

// The three panes of the status bar.
struct StatusTexts
{
    QString client;
    QString user;
    QString fiscalYear;
};
StatusTexts statusTexts(const SessionContext &session);

} // namespace quendo::app
