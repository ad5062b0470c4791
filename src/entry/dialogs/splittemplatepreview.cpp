/*
 * Loads the lines of one stored split template for a read-only preview. The constructor opens the
 * table name + ".DB" in the given folder and turns each record into a row of formatted strings.
 * All reading happens at construction, so rows() and the caption never touch the store; the
 * context is used only for the caption.
 */
#include "splittemplatepreview.h"

#include "common/money.h"
#include "store/table.h"

namespace quendo::entry::dialogs {

SplitTemplatePreview::SplitTemplatePreview(const QString &dir, const QString &name, const Context &context)
    : m_name(name), m_context(context)
{
    store::Table table;
    table.setDirectory(dir);
    table.setTableName(name + QStringLiteral(".DB"));
    table.open();
    const store::Field brutto = table.fieldByName(QStringLiteral("Brutto"));
    const store::Field key = table.fieldByName(QStringLiteral("MWSTSCHL"));
    const store::Field rate = table.fieldByName(QStringLiteral("MWSTSATZ"));
    const store::Field netto = table.fieldByName(QStringLiteral("Netto"));
    const store::Field text = table.fieldByName(QStringLiteral("Buchungstext"));
    // Rows follow the table's record order, and an empty table leaves rows() empty.
    for (table.first(); !table.eof(); table.next()) {
        m_rows.append({common::formatAmount(brutto.asFloat()), key.asString(), common::formatAmount(rate.asFloat()),
                       common::formatAmount(netto.asFloat()), text.asString()});
    }
}

QString SplitTemplatePreview::caption() const
{
    return QStringLiteral("Vorschau Belegaufteilung - Mandant: (") + m_context.clientNr + QStringLiteral(") ") +
           m_context.clientName + QStringLiteral(" Benutzer: ") + m_context.userKbz;
}

QStringList SplitTemplatePreview::columnTitles()
{
    return {QStringLiteral("Brutto"), QStringLiteral("St.Schl"), QStringLiteral("%"), QStringLiteral("Netto"),
            QStringLiteral("Belegtext")};
}

} // namespace quendo::entry::dialogs
