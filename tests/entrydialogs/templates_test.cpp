/*
 * Tests split templates kept as .DB tables in the folder that TemplateFolderTest provides,
 * together with its scripted prompts and system log. SplitTemplates is built once per test for
 * user ADM, and the chooser and preview read the same folder, so every file storeTemplate writes
 * is what they list and show. Answers for the prompts are queued before each call that asks a
 * question. The tests cover listing, deleting, making room for a name that already exists,
 * choosing, refreshing and the preview's two-decimal formatting.
 */
#include "fixture.h"

#include "entry/dialogs/splittemplatechooser.h"
#include "entry/dialogs/splittemplatepreview.h"
#include "entry/dialogs/splittemplates.h"

#include <QDir>
#include <QFile>

using namespace quendo;
using namespace quendo::entry::dialogs;
using Kind = test::ScriptedPrompts::Kind;

namespace {

class SplitTemplatesTest : public test::TemplateFolderTest
{
protected:
    QStringList names(const QVector<SplitTemplateFile> &files) const
    {
        QStringList result;
        for (const SplitTemplateFile &f : files)
            result << f.name;
        return result;
    }
    // Lists only .DB files, with their extension, so the checks see exactly what is left on disk.
    QStringList namesOnDisk() const { return QDir(dir()).entryList({QStringLiteral("*.DB")}, QDir::Files); }

    // User ADM is the name that appears in the protocol lines below.
    SplitTemplates templates{dir(), QStringLiteral("ADM"), prompts, sysLog};
};

} // namespace

TEST_F(SplitTemplatesTest, ListsEveryTableInNameOrderWithItsDate)
{
    storeTemplate(QStringLiteral("miete"));
    storeTemplate(QStringLiteral("Büro"));
    storeTemplate(QStringLiteral("Auto 2.Quartal"));
    // Opening the text file for writing creates it, so the list must skip a file that is not a .DB
    // table.
    QFile other(dir() + QStringLiteral("/notiz.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    const QVector<SplitTemplateFile> files = templates.list();
    // The names come without extension, sorted ascending: A, B, m.
    EXPECT_EQ(names(files), (QStringList{"Auto 2.Quartal", "Büro", "miete"}));
    for (const SplitTemplateFile &f : files)
        EXPECT_LE(qAbs(f.created.secsTo(QDateTime::currentDateTime())), 60) << f.name.toStdString();
}

TEST_F(SplitTemplatesTest, DeletingAsksAndProtocolsOnlyOnYes)
{
    storeTemplate(QStringLiteral("Miete"));
    prompts.answerNo();
    // No keeps the file, returns false and writes nothing to the log.
    EXPECT_FALSE(templates.remove(QStringLiteral("Miete")));
    EXPECT_EQ(namesOnDisk(), QStringList{"Miete.DB"});
    EXPECT_TRUE(sysLog.lines().isEmpty());

    prompts.answerYes();
    EXPECT_TRUE(templates.remove(QStringLiteral("Miete")));
    EXPECT_TRUE(QDir(dir()).isEmpty()) << QDir(dir()).entryList(QDir::Files).join(",").toStdString();
    // The question is asked on every attempt, so the No and the Yes produce two identical texts.
    EXPECT_EQ(prompts.texts(Kind::Question),
              QStringList(2, QStringLiteral("Möchten Sie die Belegaufteilung \"Miete\" wirklich löschen?")));
    EXPECT_EQ(sysLog.lines(), QStringList{"LÖSCHEN: Belegaufteilung \"Miete\" von Benutzer ADM gelöscht."});
}

TEST_F(SplitTemplatesTest, StoringUnderAnExistingNameReplacesOnlyAfterYes)
{
    // A name with no file yet needs no question and no log line.
    EXPECT_TRUE(templates.makeRoomFor(QStringLiteral("Neu")));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());

    storeTemplate(QStringLiteral("Miete"), {{10.0, "0", 0.0, 10.0, "Miete"}});
    prompts.answerNo();
    EXPECT_FALSE(templates.makeRoomFor(QStringLiteral("Miete")));
    EXPECT_EQ(namesOnDisk(), QStringList{"Miete.DB"});
    EXPECT_EQ(prompts.texts(Kind::Question),
              QStringList{"Die Belegaufteilung >Miete.DB< existiert bereits. Überschreiben?"});
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Die Belegaufteilung wurde nicht gespeichert."});
    // After a refusal the log ends with an empty line following the abort note.
    EXPECT_EQ(sysLog.lines(), (QStringList{"Belegaufteilung >Miete.DB< ist bereits vorhanden.",
                                           "... Überschreiben der vorhandenen Datei >Miete.DB< durch Benutzer ADM "
                                           "abgelehnt",
                                           "... Vorgang Belegaufteilung speichern abgebrochen", ""}));

    sysLog.clear();
    prompts.answerYes();
    EXPECT_TRUE(templates.makeRoomFor(QStringLiteral("Miete")));
    // Yes deletes the existing file so the caller can store it again, and the log records the
    // deletion.
    EXPECT_TRUE(namesOnDisk().isEmpty());
    EXPECT_EQ(sysLog.lines(),
              (QStringList{"Belegaufteilung >Miete.DB< ist bereits vorhanden.",
                           "... Überschreiben der vorhandenen Datei >Miete.DB< durch Benutzer ADM bestätigt",
                           "Stapeldatei >Miete.DB< vom Benutzer gelöscht."}));
}

TEST_F(SplitTemplatesTest, ChooserHandsBackTheCurrentNameAndAnEmptyOneForAnEmptyList)
{
    storeTemplate(QStringLiteral("A"));
    storeTemplate(QStringLiteral("B"));
    SplitTemplateChooser chooser(templates);
    EXPECT_EQ(chooser.current(), 0);
    chooser.setCurrent(1);
    chooser.FertigBtnClick();
    EXPECT_TRUE(chooser.chosen());
    EXPECT_EQ(chooser.result(), "B");
    chooser.AbbruchBtnClick();
    EXPECT_FALSE(chooser.chosen());
    EXPECT_EQ(chooser.result(), "");

    // Deleting the only template leaves nothing to choose, preview or delete.
    prompts.answerYes();
    // Deleting B at index 1 leaves A, the only template left, as the current one.
    EXPECT_TRUE(chooser.LoeschenBtnClick());
    EXPECT_EQ(chooser.currentName(), "A");
    prompts.answerYes();
    EXPECT_TRUE(chooser.LoeschenBtnClick());
    // Once the list is empty the current index is -1, and preview and delete each refuse with
    // their own notice.
    EXPECT_EQ(chooser.current(), -1);
    EXPECT_FALSE(chooser.VorschauBtnClick());
    EXPECT_FALSE(chooser.LoeschenBtnClick());
    EXPECT_EQ(prompts.texts(Kind::Information),
              (QStringList{"Es wurde keine Belegaufteilung ausgewählt. Eine Vorschau ist nicht möglich.",
                           "Es wurde keine Belegaufteilung ausgewählt. Das Löschen ist nicht möglich."}));
    // Fertig with nothing selected still counts as chosen but hands back an empty name.
    chooser.FertigBtnClick();
    EXPECT_TRUE(chooser.chosen());
    EXPECT_EQ(chooser.result(), "");
}

TEST_F(SplitTemplatesTest, RefreshKeepsTheCurrentTemplate)
{
    storeTemplate(QStringLiteral("B"));
    storeTemplate(QStringLiteral("C"));
    SplitTemplateChooser chooser(templates);
    chooser.setCurrent(1);
    storeTemplate(QStringLiteral("A"));
    // A sorts before B, so after refresh the current template C moves from index 1 to 2; the
    // chooser follows the name, not the index.
    chooser.refresh();
    EXPECT_EQ(chooser.currentName(), "C");
    EXPECT_EQ(chooser.current(), 2);
}

TEST_F(SplitTemplatesTest, PreviewShowsEveryLineWithTwoDecimals)
{
    storeTemplate(
        QStringLiteral("Miete"),
        {{119.0, "3", 19.0, 100.0, "Miete Büro"}, {-10.5, "0", 0.0, -10.5, "Erstattung"}, {0.005, "", 7.0, 0.0, ""}});
    const SplitTemplatePreview preview(dir(), QStringLiteral("Miete"), {"9996", "Muster GmbH", "ADM"});
    EXPECT_EQ(preview.caption(), "Vorschau Belegaufteilung - Mandant: (9996) Muster GmbH Benutzer: ADM");
    EXPECT_EQ(preview.heading(), "Vorschau für Belegaufteilung: Miete");
    EXPECT_EQ(SplitTemplatePreview::gridTitle(), "Erfassungszeilen");
    EXPECT_EQ(SplitTemplatePreview::columnTitles(), (QStringList{"Brutto", "St.Schl", "%", "Netto", "Belegtext"}));
    ASSERT_EQ(preview.rows().size(), 3);
    EXPECT_EQ(preview.rows().at(0), (QStringList{"119,00", "3", "19,00", "100,00", "Miete Büro"}));
    EXPECT_EQ(preview.rows().at(1), (QStringList{"-10,50", "0", "0,00", "-10,50", "Erstattung"}));
    // 0.005 is shown as "0,01", and an empty tax key and text stay empty.
    EXPECT_EQ(preview.rows().at(2), (QStringList{"0,01", "", "7,00", "0,00", ""}));
}
