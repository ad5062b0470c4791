/*
 * Checks IniSection, a view of one section of an INI file. Section and key lookups ignore letter
 * case. Values are read as text, logical or integer with a default for missing or unreadable
 * entries. Writes keep the spelling already in the file, and sync reports whether the file could
 * be written.
 */
#include "common/inisection.h"

#include "support/filecontents.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::common {
namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

using quendo::test::contentsOf;

TEST(IniSection, ReadsSectionAndKeysInAnyLetterCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // The file spells the section and keys differently from the lookups below. " 7" has a leading
    // space yet reads as 7, while "x7" is not a number and falls back to the default 3.
    writeFile(path, "[SYSTEM]\ncurrent_url=a,b\nUSEPROXY=yes\ncolorschema= 7\nbroken=x7\n");

    IniSection ini(path, QStringLiteral("System"));
    EXPECT_EQ(ini.text(QStringLiteral("Current_URL")), QStringLiteral("a,b"));
    EXPECT_TRUE(ini.logical(QStringLiteral("UseProxy"), false));
    EXPECT_EQ(ini.integer(QStringLiteral("ColorSchema"), 0), 7);
    EXPECT_EQ(ini.integer(QStringLiteral("Broken"), 3), 3);
    EXPECT_EQ(ini.text(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.contains(QStringLiteral("Missing")));
}

// The existing section "[system]" and key "colorschema" keep their lowercase spelling. Keys that
// did not exist are written as the caller spelled them.
TEST(IniSection, WritesPlainLinesInTheExistingSpelling)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    writeFile(path, "[system]\ncolorschema=1\n");
    {
        IniSection ini(path, QStringLiteral("System"));
        ini.setInteger(QStringLiteral("ColorSchema"), 4);
        ini.setText(QStringLiteral("Mod"), QStringLiteral("15.03.2024 10:20:30"));
        ini.setLogical(QStringLiteral("DoMenu"), false);
        ASSERT_TRUE(ini.sync());
    }
    const QByteArray text = contentsOf(path);
    EXPECT_TRUE(text.contains("[system]\n")) << text.constData();
    EXPECT_FALSE(text.contains("[System]")) << text.constData();
    EXPECT_TRUE(text.contains("\ncolorschema=4\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nMod=15.03.2024 10:20:30\n")) << text.constData();
    // A false logical is stored as 0, not as a word.
    EXPECT_TRUE(text.contains("\nDoMenu=0\n")) << text.constData();
}

// The file "fehlt" is created after setText, so the failure shows up only at sync, not when the
// value is set.
TEST(IniSection, SyncFailsWhenTheFileCannotBeWritten)
{
    QTemporaryDir dir;
    IniSection ini(dir.filePath(QStringLiteral("fehlt/c.ini")), QStringLiteral("System"));
    ini.setText(QStringLiteral("A"), QStringLiteral("1"));
    // QSettings creates missing folders itself; a file in the way stops it.
    writeFile(dir.filePath(QStringLiteral("fehlt")), "kein Ordner");
    EXPECT_FALSE(ini.sync());
}

} // namespace
} // namespace quendo::common
