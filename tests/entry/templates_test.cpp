/*
 * Exercises the entry's line templates kept in the Muster table: purging by age when an entry
 * opens, the warning when the table file is missing, type-ahead lookup, take-over into the current
 * line, storing new templates and deleting them. SetUp empties the table, and each test seeds its
 * records with putTemplate before openEntry, so the test decides exactly what the entry finds when
 * it opens. storedTexts reads the table through its own handle. That lets a test tell what has
 * reached the table file apart from what the entry holds in memory through templates().
 */
#include "entryfixture.h"

using namespace quendo;
using namespace quendo::entry;
using test::ScriptedPrompts;

namespace {

class TemplatesTest : public test::EntryFixture
{
protected:
    // Templates are switched on before any entry opens, and templates an earlier test left in the
    // client folder are cleared.
    void SetUp() override
    {
        EntryFixture::SetUp();
        session.options.setUsesLineTemplates(true);
        putRegister({1000.0, 0, true, true}); // never negative: the saves do not ask
        // The table is opened only to be emptied; the temporary handle is released at the end of
        // the statement.
        openMuster()->emptyTable();
    }

    // Each call opens a new handle on the template table in the client folder, and the caller
    // keeps it only as long as it needs it.
    std::unique_ptr<store::Table> openMuster()
    {
        auto t = std::make_unique<store::Table>();
        t->setDirectory(session.clientDir);
        t->setTableName(store::tables::kMuster);
        t->open();
        return t;
    }

    // Appends one template in which only the text, the date that decides its age, the account and
    // the tax key vary. Brutto is always 99, which lets the take-over test show that the amount is
    // not copied.
    void putTemplate(const QString &text, const QDate &datum, const QString &kto = QStringLiteral("4910"),
                     const QString &schl = QStringLiteral("9"))
    {
        auto muster = openMuster();
        store::Table &t = *muster;
        t.append();
        const auto set = [&](const char *name, const QString &v) { t.fieldByName(QLatin1String(name)).setString(v); };
        set("BuchungsText", text);
        set("EA", "A");
        set("KTONR", kto);
        set("KTOSTAMM", "S");
        set("KstNr", "10");
        set("I2", "7");
        set("MwStSchl", schl);
        set("MwStKTO", "1576");
        set("I1", "1");
        set("Waehrung", "EUR");
        t.fieldByName(QStringLiteral("MwstSatz")).setFloat(19.0);
        t.fieldByName(QStringLiteral("Brutto")).setFloat(99.0);
        t.fieldByName(QStringLiteral("Datum")).setDate(datum);
        t.post();
    }

    // Sorted so that the comparison does not depend on the order of records in the table.
    QStringList storedTexts()
    {
        auto muster = openMuster();
        store::Table &t = *muster;
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("BuchungsText")).asString();
        out.sort();
        return out;
    }
};

// A template 91 days old is purged while one exactly 90 days old is kept, so the cut-off is
// strictly older than 90 days; the entry's own view holds the same two records.
TEST_F(TemplatesTest, TemplatesOlderThanNinetyDaysArePurgedAtOpening)
{
    const QDate today = now.date();
    putTemplate(QStringLiteral("alt"), today.addDays(-91));
    putTemplate(QStringLiteral("grenze"), today.addDays(-90));
    putTemplate(QStringLiteral("neu"), today);
    auto e = openEntry();
    EXPECT_EQ(storedTexts(), (QStringList{"grenze", "neu"}));
    EXPECT_EQ(e->templates().table().recordCount(), 2);
    EXPECT_TRUE(e->templatesEnabled());
}

TEST_F(TemplatesTest, MissingTemplateTableWarnsAndTheEntryWorksWithout)
{
    // With the file deleted before opening, the entry finds no template table, warns once and runs
    // with templates switched off.
    QFile::remove(session.clientDir + QStringLiteral("/Kasse_Muster.DB"));
    auto e = openEntry();
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{"Die Datei mit MusterErfassungen wurde nicht gefunden. Abbruch."});
    EXPECT_FALSE(e->templatesEnabled());
}

TEST_F(TemplatesTest, TypeAheadAndTakeOverWithTheListChecks)
{
    putTemplate(QStringLiteral("Porto"), now.date());
    putTemplate(QStringLiteral("Bürobedarf"), now.date(), QStringLiteral("99999"));
    auto e = openEntry();
    ASSERT_TRUE(e->newLine().ok);
    // Lookup matches a prefix regardless of letter case: "po" finds "Porto" and makes it the
    // current template record, while "x" matches nothing.
    EXPECT_TRUE(e->typeAheadTemplate(QStringLiteral("po")));
    EXPECT_EQ(e->templates().table().fieldByName(QStringLiteral("BuchungsText")).asString(), "Porto");
    EXPECT_FALSE(e->typeAheadTemplate(QStringLiteral("x")));

    // Without KZ4 the tax data are not taken over; the amount never is.
    e->lines().fieldByName(QStringLiteral("Brutto")).setFloat(3.0);
    ASSERT_TRUE(e->typeAheadTemplate(QStringLiteral("Porto")));
    ASSERT_TRUE(e->takeOverTemplate());
    store::MemTable &l = e->lines();
    const auto get = [&](const char *name) { return l.fieldByName(QLatin1String(name)).asString(); };
    EXPECT_EQ(get("BuchungsText"), "Porto");
    EXPECT_EQ(get("KTONR"), "4910");
    EXPECT_EQ(get("KstNr"), "10");
    // The template carries tax key 9 at 19 % and Brutto 99, yet the line keeps Brutto 3.0; with
    // the key reset to 0, Netto equals Brutto at 3.0.
    EXPECT_EQ(get("MwStSchl"), "0");
    EXPECT_EQ(get("I1"), "");
    EXPECT_DOUBLE_EQ(l.fieldByName(QStringLiteral("Brutto")).asFloat(), 3.0);
    EXPECT_DOUBLE_EQ(l.fieldByName(QStringLiteral("Netto")).asFloat(), 3.0);

    // An account the list does not hold loses its cost fields; with the check, itself too.
    e->switches().checkAccount = true;
    // Bürobedarf was stored with account 99999, and with checkAccount on, take-over resets that
    // account and its cost fields KstNr and I2 to 0.
    ASSERT_TRUE(e->typeAheadTemplate(QStringLiteral("bü")));
    ASSERT_TRUE(e->takeOverTemplate());
    EXPECT_EQ(get("BuchungsText"), "Bürobedarf");
    EXPECT_EQ(get("KTONR"), "0");
    EXPECT_EQ(get("KstNr"), "0");
    EXPECT_EQ(get("I2"), "0");
}

TEST_F(TemplatesTest, StoredTemplatesAreAppendedAtTheSaveOnly)
{
    putTemplate(QStringLiteral("Porto"), now.date());
    auto e = openEntry();
    // typeLine fills a line whose text is "porto" in lower case.
    typeLine(*e, QStringLiteral("A"), 4.0, QStringLiteral("porto"), 1);
    EXPECT_FALSE(e->storeTemplate()); // the same text without letter case exists
    e->lines().fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Kaffee"));
    EXPECT_TRUE(e->storeTemplate());
    EXPECT_TRUE(e->templatesModified());
    // storeTemplate adds only to the entry's in-memory copy, which counts two records, while the
    // table read through its own handle still holds only Porto until ok() saves.
    EXPECT_EQ(e->templates().table().recordCount(), 2);
    EXPECT_EQ(storedTexts(), QStringList{"Porto"});
    // ok() writes the added template and logs the update, and the completion message is the last
    // log line.
    ASSERT_TRUE(e->ok());
    EXPECT_EQ(storedTexts(), (QStringList{"Kaffee", "Porto"}));
    EXPECT_TRUE(sysLog.lines().contains("Aktualisiere Musterbuchungen (DB)."));
    EXPECT_EQ(sysLog.lines().last(), "Aktualisierung Musterbuchungen abgeschlossen.");
}

TEST_F(TemplatesTest, DeletingATemplateAsksAndRemovesItAtOnce)
{
    putTemplate(QStringLiteral("Porto"), now.date());
    putTemplate(QStringLiteral("Miete"), now.date());
    auto e = openEntry();
    ASSERT_TRUE(e->typeAheadTemplate(QStringLiteral("Porto")));
    // The first question is answered No and leaves the template in place; the second is answered
    // Yes and deletes it from the table at once, without waiting for a save.
    prompts.answerNo();
    EXPECT_FALSE(e->deleteTemplate());
    prompts.answerYes();
    EXPECT_TRUE(e->deleteTemplate());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question).last(), "Zeile \"Porto\" aus Mustererfassung löschen?");
    EXPECT_EQ(storedTexts(), QStringList{"Miete"});
    EXPECT_EQ(e->templates().table().recordCount(), 1);
}

} // namespace
