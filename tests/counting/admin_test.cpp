// quendo-admin stueckelung: the pieces per amount and in total, the printed
// list, the refusals.

#include "countingfixture.h"

#include "support/adminrun.h"

#include <QTemporaryDir>

namespace quendo::test {
namespace {

// The command prints a header and one row per denomination. Each row has one column per amount and
// a total column. 0,0049 gives no coins at all while 0,0051 gives one 1-cent coin, so amounts are
// rounded to cents before splitting.
TEST(StueckelungCommand, PiecesPerAmountAndInTotal)
{
    const AdminRun run = runAdmin({"stueckelung", "187,43", "0,0049", "0,0051", "10"});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16) << run.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Stückelung;187,43;0,0049;0,0051;10;Gesamt"));
    // Rows whose counts are all zero, such as 500 EUR, are still listed. Only a subset of the rows
    // is compared here.
    const QStringList expected[] = {
        {"500 EUR;0;0;0;0;0"}, {"100 EUR;1;0;0;0;1"}, {"10 EUR;1;0;0;1;2"}, {"2 EUR;1;0;0;0;1"},
        {"1 EUR;0;0;0;0;0"},   {"20 Cent;2;0;0;0;2"}, {"2 Cent;1;0;0;0;1"}, {"1 Cent;1;0;1;0;2"},
    };
    for (const QStringList &line : expected)
        EXPECT_TRUE(lines.contains(line.first())) << line.first().toStdString();
}

// The zero amount is left out of the printed list, but the remaining amounts keep their original
// numbers 001 and 003.
TEST(StueckelungCommand, OutWritesThePrintedListWithoutTheRowsBelowOneCent)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("auszahlung.pdf"));
    const AdminRun run = runAdmin({"stueckelung", "10,00", "0", "5,00", "--out", pdf});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("001\\s+Betrag 1\\s+10,00")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("003\\s+Betrag 3\\s+5,00"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Betrag 2")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Gesamt-Betrag\\s+15,00\\s+1\\s+1"))));
}

// Each call must end with exit code 2, nothing on stdout and the usage line on stderr. The calls
// cover no amounts, a dot decimal, a non-number, an unsupported output extension, an unknown
// option and 1000 amounts.
TEST(StueckelungCommand, RefusesWhatItCannotSplit)
{
    QStringList tooMany{"stueckelung"};
    for (int i = 0; i < 1000; ++i)
        tooMany.append(QStringLiteral("1"));
    const QList<QStringList> calls{
        {"stueckelung"},
        {"stueckelung", "12.50"},
        {"stueckelung", "abc"},
        {"stueckelung", "5", "--out", "liste.xyz"},
        {"stueckelung", "5", "--dir", "/tmp"},
        tooMany,
    };
    for (const QStringList &call : calls) {
        const AdminRun run = runAdmin(call);
        // Only the first four arguments are shown, so the 1000-argument call does not flood the
        // failure message.
        EXPECT_EQ(run.exitCode, 2) << call.mid(0, 4).join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("Aufruf: quendo-admin stueckelung")));
    }
}

} // namespace
} // namespace quendo::test
