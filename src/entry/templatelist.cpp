/*
 * Keeps the client's stored template lines in an in-memory table sorted by text and tax key,
 * purging stored ones older than 90 days on load. load must succeed first; until then typeAhead,
 * containsText and deleteCurrent return false. deleteCurrent removes a template from both the
 * stored table and the list. appendNew writes new templates from a caller's table back to the
 * stored one.
 */
#include "templatelist.h"

#include "linefields.h"

#include "app/prompts.h"
#include "store/store.h"
#include "store/tables.h"

#include <QSet>

namespace quendo::entry {

namespace f = fields;

TemplateList::TemplateList() : m_table(QStringLiteral("MTExample")) {}

bool TemplateList::load(const QString &clientDir, const QDate &today, app::Prompts &prompts)
{
    m_clientDir = clientDir;
    if (!store::tableExists(clientDir, store::tables::kMuster)) {
        prompts.warning(QStringLiteral("Die Datei mit MusterErfassungen wurde nicht gefunden. Abbruch."));
        return false;
    }
    store::Table stored;
    stored.setDirectory(clientDir);
    stored.setTableName(store::tables::kMuster);
    stored.open();
    const int datum = stored.fieldPosition(f::kDatum);
    stored.first();
    // The cursor advances only when a row stays; after a delete the loop tests whichever row is
    // current then. Rows with an invalid date are kept. A row dated exactly 90 days before today
    // also stays, since its date plus 90 equals today and is not earlier.
    while (!stored.eof()) {
        const QDate date = stored.field(datum).asDate();
        if (date.isValid() && date.addDays(90) < today)
            stored.deleteRecord();
        else
            stored.next();
    }
    store::IndexDef order{QStringLiteral("Text"), {f::kText, f::kMwstSchl}, false, true, false};
    // Closing first lets load run again on a loaded list, replacing its definitions and rows.
    if (m_table.isOpen())
        m_table.close();
    QVector<store::FieldDef> defs = stored.fieldDefs();
    m_table.setFieldDefs(defs, {order});
    m_table.open();
    for (stored.first(); !stored.eof(); stored.next()) {
        m_table.append();
        // Values are copied by position because the memory table takes the stored table's field
        // definitions in the same order.
        for (int i = 0; i < defs.size(); ++i)
            m_table.setValue(i, stored.value(i));
        m_table.post();
    }
    // The index is switched on after the rows are in, and the cursor starts on the first template
    // in that order.
    m_table.setIndexName(order.name);
    m_table.first();
    m_loaded = true;
    return true;
}

bool TemplateList::typeAhead(const QString &typed)
{
    if (!m_loaded || typed.isEmpty())
        return false;
    for (m_table.first(); !m_table.eof(); m_table.next())
        if (m_table.fieldByName(f::kText).asString().startsWith(typed, Qt::CaseInsensitive))
            return true;
    // Without a match the cursor goes back to the first template; with one it stays on the match.
    m_table.first();
    return false;
}

bool TemplateList::containsText(const QString &text)
{
    if (!m_loaded)
        return false;
    // The bookmark restores the cursor, so the check leaves the list where it was. The comparison
    // ignores letter case, unlike appendNew.
    const store::Bookmark here = m_table.bookmark();
    bool found = false;
    for (m_table.first(); !m_table.eof() && !found; m_table.next())
        found = m_table.fieldByName(f::kText).asString().compare(text, Qt::CaseInsensitive) == 0;
    if (here.valid())
        m_table.gotoBookmark(here);
    return found;
}

bool TemplateList::deleteCurrent(app::Prompts &prompts)
{
    if (!m_loaded || m_table.isEmpty())
        return false;
    const QString text = m_table.fieldByName(f::kText).asString();
    if (!prompts.question(QStringLiteral("Zeile \"") + text + QStringLiteral("\" aus Mustererfassung löschen?")))
        return false;
    store::Table stored;
    stored.setDirectory(m_clientDir);
    stored.setTableName(store::tables::kMuster);
    stored.open();
    const int textPos = stored.fieldPosition(f::kText);
    stored.first();
    while (!stored.eof()) {
        // Every stored row with exactly this text is deleted, not only the first.
        if (stored.field(textPos).asString() == text)
            stored.deleteRecord();
        else
            stored.next();
    }
    m_table.deleteRecord();
    return true;
}

void TemplateList::appendNew(store::MemTable &templates, store::Table &stored)
{
    QSet<QString> present;
    const int storedText = stored.fieldPosition(f::kText);
    for (stored.first(); !stored.eof(); stored.next())
        present.insert(stored.field(storedText).asString());
    const int intNr = templates.fieldPosition(f::kIntNr);
    const int text = templates.fieldPosition(f::kText);
    const store::Bookmark here = templates.bookmark();
    for (templates.first(); !templates.eof(); templates.next()) {
        const QString t = templates.field(text).asString();
        if (present.contains(t))
            continue;
        stored.append();
        // The field at kIntNr's position is skipped and the others are copied by position, so the
        // field order of templates must match stored.
        for (int i = 0; i < templates.fieldCount(); ++i)
            if (i != intNr)
                stored.setValue(i, templates.value(i));
        stored.post();
        // Adding the text also skips later templates in the same list that repeat it.
        present.insert(t);
    }
    if (here.valid())
        templates.gotoBookmark(here);
}

} // namespace quendo::entry
