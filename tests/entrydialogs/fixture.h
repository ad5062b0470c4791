/*
 * Shared fixture for dialog tests that need a folder of split templates. Each test gets its own
 * temporary directory, scripted prompts and a recording system log, and storeTemplate writes
 * template tables in the booking-line layout into that directory.
 */
#pragma once

#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace quendo::test {

// One line of a stored template; its fields go into the Brutto, MWSTSCHL, MWSTSATZ, Netto and
// Buchungstext columns.
struct TemplateLine
{
    double brutto;
    QString mwstSchl;
    double mwstSatz;
    double netto;
    QString text;
};

// A split-template folder in a temporary directory.
class TemplateFolderTest : public ::testing::Test
{
protected:
    QString dir() const { return m_dir.path(); }

    // Stores a template of the booking-line layout with these lines.
    void storeTemplate(const QString &name, std::initializer_list<TemplateLine> lines = {})
    {
        // The file is created with the booking layout first and then opened under the same name,
        // so an empty list still leaves an empty template file behind.
        store::createTable(dir(), name + QStringLiteral(".DB"), store::tables::buchungen());
        store::Table table;
        table.setDirectory(dir());
        table.setTableName(name + QStringLiteral(".DB"));
        table.open();
        for (const TemplateLine &line : lines) {
            table.append();
            table.fieldByName(QStringLiteral("Brutto")).setFloat(line.brutto);
            table.fieldByName(QStringLiteral("MWSTSCHL")).setString(line.mwstSchl);
            table.fieldByName(QStringLiteral("MWSTSATZ")).setFloat(line.mwstSatz);
            table.fieldByName(QStringLiteral("Netto")).setFloat(line.netto);
            table.fieldByName(QStringLiteral("Buchungstext")).setString(line.text);
            // ASSERT_TRUE in a void helper returns from it on failure, so no further lines are
            // written.
            ASSERT_TRUE(table.post());
        }
    }

    // QTemporaryDir removes the folder, together with its template files, when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
};

} // namespace quendo::test
