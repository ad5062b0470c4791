/*
 * Tests the register picker RegisterChoice on the fixture's 2024 register table. Each mode string
 * opens that table filtered to a subset, and the helper offered reads the last digit of every
 * Nummer still visible. The tests check the filter of each mode and the KASVOR rule about
 * predecessors. They also check the refusals when nothing can be offered or the table is missing,
 * and how search and choose copy a row into session.currentRegister. A picker is used as open,
 * then navigation, search or choose on its table, then close, which must drop the filter again.
 * The last test creates an import register with KasseAnlegen.
 */
#include "registerfixture.h"

#include "masterdata/registerchoice.h"
#include "masterdata/registerimport.h"

using namespace quendo;

namespace {

class RegisterChoiceTest : public test::RegisterFixture
{
protected:
    // One register of every kind the modes tell apart.
    void prepareRegisters()
    {
        // Only register 6 gets an opening date, and it is also the only one with Bebucht 0, which
        // makes it the closed register without movements.
        const QDate d(2024, 1, 1);
        // Register 1 is open, has a balance and is booked in 2024; both BUCH and KASSTURZ offer
        // it.
        putRegister({{"Nummer", "2401010001"},
                     {"Beschreibung", "offen mit Bestand"},
                     {"Aktuell", true},
                     {"Bestand", 100.0},
                     {"Bebucht", 2024}});
        // Register 2 is open with a zero balance and no Bebucht, so BUCH offers it but KASSTURZ
        // does not, which tells those two modes apart.
        putRegister({{"Nummer", "2401010002"}, {"Beschreibung", "offen leer"}, {"Aktuell", true}, {"Bestand", 0.0}});
        // Register 3 is open like 1 but flagged ExportFibu; KASSTURZ still offers it, while BUCH
        // no longer does.
        putRegister({{"Nummer", "2401010003"},
                     {"Beschreibung", "offen, an FIBU"},
                     {"Aktuell", true},
                     {"ExportFibu", true},
                     {"Bestand", 50.0},
                     {"Bebucht", 2024}});
        // Register 4 is the fully filled closed register: the choose test reads each of these
        // fields back from the session, and it is the only row that FEXP and IEXP offer.
        putRegister({{"Nummer", "2402010004"},
                     {"Beschreibung", "zu, bereit"},
                     {"Abschluss", true},
                     {"FIBU", true},
                     {"Bebucht", 2024},
                     {"Bestand", 1234.5},
                     {"Vortrag", 34.5},
                     {"KASKTONR", "1600"},
                     {"Waehrung", "EUR"},
                     {"BelegNr", 12},
                     {"I1", "2401010001"},
                     {"KTO", true},
                     {"L1", true}});
        // Register 5 is closed like 4 but already exported (ExportFibu and Export), which keeps it
        // out of FEXP and IEXP.
        putRegister({{"Nummer", "2402010005"},
                     {"Beschreibung", "zu, exportiert"},
                     {"Abschluss", true},
                     {"FIBU", true},
                     {"ExportFibu", true},
                     {"Export", true},
                     {"Bebucht", 2024},
                     {"Bestand", 7.0}});
        // Register 6 is closed without FIBU and without bookings; together with 5 it makes up the
        // expected KASVOR list.
        putRegister({{"Nummer", "2402010006"},
                     {"Beschreibung", "zu, ohne Bewegung"},
                     {"Abschluss", true},
                     {"Bebucht", 0},
                     {"Anfang", d}});
    }

    // Walks the picker's own table from first to eof and keeps the last character of each Nummer,
    // so the expectations can name registers 1 to 6 by one digit; the cursor is left at eof.
    QStringList offered(masterdata::RegisterChoice &choice)
    {
        QStringList out;
        for (choice.table().first(); !choice.table().eof(); choice.table().next())
            out << choice.table().fieldByName("Nummer").asString().right(1);
        return out;
    }
};

} // namespace

TEST_F(RegisterChoiceTest, EveryModeOffersTheRegistersOfItsFilter)
{
    prepareRegisters();
    // Register 4 becomes the session's current register before any mode is opened; with that
    // setting the expected KASVOR list holds only the closed registers 5 and 6.
    session.currentRegister.nummer = "2402010004";
    const QStringList all{"1", "2", "3", "4", "5", "6"};
    // Five modes show the whole table, and the other five each expect the listed subset, in table
    // order.
    const struct
    {
        QString mode;
        QStringList registers; // last digit of the number
    } cases[] = {
        {"KAS", all},           {"KASPROT", all},     {"QUITTUNG", all},        {"BULIST", all}, {"STSTAT", all},
        {"KASVOR", {"5", "6"}}, {"BUCH", {"1", "2"}}, {"KASSTURZ", {"1", "3"}}, {"FEXP", {"4"}}, {"IEXP", {"4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        masterdata::RegisterChoice choice(c.mode, session, prompts);
        ASSERT_TRUE(choice.open());
        EXPECT_EQ(offered(choice), c.registers);
        choice.close();
        EXPECT_EQ(choice.table().recordCount(), 6); // no filter stays behind
    }
    // None of the ten modes may prompt while it has something to offer.
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(RegisterChoiceTest, AusKasseOffersOnlyRegistersWhoseBalanceNoSuccessorHasTaken)
{
    // Writes a closed register into the given year, with I1 naming the register whose balance it
    // took over.
    const auto closedRegister = [this](const QString &nummer, const QString &predecessor,
                                       const QString &year = QStringLiteral("2024")) {
        putRegister({{"Nummer", nummer}, {"Abschluss", true}, {"I1", predecessor}}, year);
    };
    // 2025 is added as a non-current year so that its register table can hold the successor of
    // register 3.
    addYear("2025", false);
    closedRegister("2401010001", "0");          // carried into ...2
    closedRegister("2402010002", "2401010001"); // free
    closedRegister("2411010003", "0");          // carried into the next year
    // A successor in 2025 still counts as taking register 3's balance, so 3 is left out although
    // the register that took it lives in another year's table.
    putRegister({{"Nummer", "2501010001"}, {"Aktuell", true}, {"I1", "2411010003"}}, "2025");
    closedRegister("2412010004", "");           // free
    closedRegister("2412020005", "0");          // the edited register's own predecessor
    putRegister({{"Nummer", "2403010006"}, {"Aktuell", true}, {"I1", "2412020005"}});

    // The fourth argument names the edited register 6, so its own predecessor 5 stays on offer. 1
    // is taken by 2, 3 by the 2025 register and 6 is open, which leaves 2, 4 and 5.
    masterdata::RegisterChoice choice("KASVOR", session, prompts, "2403010006");
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(offered(choice), (QStringList{"2", "4", "5"}));
}

TEST_F(RegisterChoiceTest, TheDialogEndsAtOnceWhenThereIsNothingToOffer)
{
    // No register has been written yet, so the 2024 table is empty.
    masterdata::RegisterChoice onEmptyTable("BUCH", session, prompts);
    EXPECT_TRUE(onEmptyTable.open()); // an empty table is shown without filter
    EXPECT_TRUE(prompts.texts().isEmpty());

    // The one open register is not among what FEXP offers, so open() fails and the single message
    // is the only prompt.
    putRegister({{"Nummer", "2401010002"}, {"Aktuell", true}});
    masterdata::RegisterChoice noneOffered("FEXP", session, prompts);
    EXPECT_FALSE(noneOffered.open());
    EXPECT_EQ(prompts.texts(), QStringList{"Keine gültige Kasse gefunden!"});

    prompts.clear();
    // The fixture never adds 2023, so there is neither a year row nor a register table for it;
    // opening in any mode fails with a warning and sets the status to -1.
    session.fiscalYear = "2023";
    masterdata::RegisterChoice missing("KAS", session, prompts);
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(prompts.texts(test::ScriptedPrompts::Kind::Warning),
              QStringList{"Der Kassenstamm wurde nicht gefunden. Abbruch."});
    EXPECT_EQ(session.status, -1);
}

TEST_F(RegisterChoiceTest, ChoosingHandsTheRegisterBackIntoTheSession)
{
    prepareRegisters();
    masterdata::RegisterChoice choice("KAS", session, prompts);
    ASSERT_TRUE(choice.open());
    // No Nummer begins with 2403, so the search fails. 240201 is shared by registers 4, 5 and 6,
    // and the search lands on 4, as the balance read below shows.
    EXPECT_FALSE(choice.search("2403"));
    ASSERT_TRUE(choice.search("240201"));
    EXPECT_TRUE(masterdata::RegisterChoice::isClosed(choice.table()));
    // bestandColumn writes the balance with a decimal comma and two places: 1234.5 becomes
    // 1234,50.
    EXPECT_EQ(masterdata::RegisterChoice::bestandColumn(choice.table()), "1234,50");
    // choose copies the row into session.currentRegister and sets the status to 1.
    ASSERT_TRUE(choice.choose());
    EXPECT_EQ(session.status, 1);
    const app::CurrentRegister &r = session.currentRegister;
    EXPECT_EQ(r.nummer, "2402010004");
    EXPECT_EQ(r.beschreibung, "zu, bereit");
    EXPECT_DOUBLE_EQ(r.bestand, 1234.5);
    EXPECT_EQ(r.bestandText, "1234,50");
    EXPECT_DOUBLE_EQ(r.vortrag, 34.5);
    EXPECT_EQ(r.kasKtoNr, "1600");
    EXPECT_EQ(r.waehrung, "EUR");
    EXPECT_EQ(r.belegNr, 12);
    // I1 arrives as broughtForwardFrom and L1 as costUnits; KST was never written and reads false.
    EXPECT_EQ(r.broughtForwardFrom, "2401010001");
    EXPECT_TRUE(r.kto);
    EXPECT_TRUE(r.costUnits);
    EXPECT_FALSE(r.kst);

    // A row with an empty number cannot be chosen: choose fails, sets the status to -1 and leaves
    // the register chosen before in the session.
    putRegister({{"Nummer", ""}, {"Beschreibung", "ohne Nummer"}});
    masterdata::RegisterChoice again("KAS", session, prompts);
    ASSERT_TRUE(again.open());
    // The test relies on first() landing on the row without a number.
    again.table().first();
    EXPECT_FALSE(again.choose());
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(session.currentRegister.nummer, "2402010004");
}

TEST_F(RegisterChoiceTest, KasseAnlegenCreatesTheImportRegisterWithItsLineTable)
{
    setCounters("2024", 4, 50, 3); // neither I1 nor I2 count for an import register
    // With Journalseite 4 the next running number is 5 and the date string gives the prefix
    // 240520, so the import register becomes 2405200005 and Journalseite is raised to 5.
    const QString nummer = masterdata::KasseAnlegen(session, prompts, sysLog, "20.05.2024", now);
    ASSERT_EQ(nummer, "2405200005");
    EXPECT_EQ(session.currentRegister.nummer, nummer);
    EXPECT_EQ(yearRow("2024").value("Journalseite").toLongLong(), 5);
    masterdata::RegisterChoice choice("KAS", session, prompts);
    ASSERT_TRUE(choice.open());
    store::Table &row = choice.table();
    // These are the expected defaults of an import register: the description built from its
    // number, 1000 in both account fields, Periode from the month and Bebucht from the year of the
    // date.
    EXPECT_EQ(row.fieldByName("Beschreibung").asString(), "Import-Kasse 2405200005");
    EXPECT_EQ(row.fieldByName("KASKTONR").asString(), "1000");
    EXPECT_EQ(row.fieldByName("HKASNR").asString(), "1000");
    EXPECT_EQ(row.fieldByName("Periode").asInteger(), 5);
    EXPECT_EQ(row.fieldByName("Bebucht").asInteger(), 2024);
    EXPECT_TRUE(row.fieldByName("Aktuell").asBoolean());
    // A booking table named after the register must exist too, and the creation is logged with the
    // user name.
    EXPECT_TRUE(store::tableExists(session.clientDir, store::tables::bookingTable(nummer)));
    EXPECT_EQ(sysLog.lines(), QStringList{"Kasse \"2405200005\" durch Benutzer \"ADMIN\" angelegt!"});
    EXPECT_TRUE(prompts.texts().isEmpty());
}
