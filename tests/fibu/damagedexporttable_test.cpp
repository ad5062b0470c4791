#include "fibufixture.h"

#include "fibu/exportcopy.h"
#include "fibu/generator/exportfile.h"

#include <sqlite3.h>

namespace quendo::test {

using DamagedExportTableTest = FibuFixture;

// An amount that is no number would reach the accounting program as 0,00:
// the generator refuses the table, naming the record, as it refuses other
// damage.
TEST_F(DamagedExportTableTest, AmountThatIsNoNumberIsRefused)
{
    const struct
    {
        const char *sql;     // changes the table whose Betrag field is text
        const char *shown;
    } cases[] = {
        {"UPDATE data SET \"Betrag\"='zwölf' WHERE rowid=(SELECT min(rowid) FROM data)", "(\"zwölf\")"},
        {"UPDATE data SET \"Betrag\"='12,50' WHERE rowid=(SELECT min(rowid) FROM data)", "(\"12,50\")"},
        {"UPDATE data SET \"Betrag\"=NULL WHERE rowid=(SELECT min(rowid) FROM data)", "(\"\")"},
    };
    for (const auto &c : cases) {
        SetUp();
        addLine(Line{}); // net and tax record
        ASSERT_EQ(runExport().outcome, fibu::RunOutcome::Exported);
        // The table as a foreign tool leaves it: the amount a text field.
        const QString dir = store::tables::fibuKasBuDir(session.privateDir, session.clientNr);
        fibu::ExportTableContent content = fibu::readExportTable(dir, store::tables::kFibuKasBu);
        for (store::FieldDef &f : content.fields)
            if (f.name.compare(QLatin1String("Betrag"), Qt::CaseInsensitive) == 0) {
                f.type = store::FieldType::Text;
                f.size = 20;
            }
        fibu::writeExportTable(dir, store::tables::kFibuKasBu, content);
        sqlite3 *db = nullptr;
        const QByteArray path = QDir(dir).filePath(store::tables::kFibuKasBu).toUtf8();
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const int rc = sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << c.sql;

        std::optional<fibu::generator::GeneratorError> error;
        const auto postings = fibu::generator::readPostings(dir, error);
        ASSERT_TRUE(error) << c.sql;
        EXPECT_EQ(error->exitCode, fibu::generator::kExitInput);
        EXPECT_TRUE(error->message.contains(QStringLiteral("Betrag des Satzes 1 ist keine Zahl ") +
                                            QString::fromUtf8(c.shown)))
            << error->message.toStdString();
        EXPECT_TRUE(postings.isEmpty());
    }
}

} // namespace quendo::test
