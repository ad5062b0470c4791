/*
 * Turns stored table layouts into the column descriptions of the audit export. columnsOf puts the
 * primary-index fields first and derives each column's kind, decimals and description from its
 * field type through columnOf and fieldDescription. storedPositions then maps those columns back
 * to positions in a stored row, so a row can be read in file order. Names are matched ignoring
 * case throughout.
 */
#include "audittable.h"

#include <QHash>

namespace quendo::audit {

namespace {

// Integer types become numeric without decimals, Number and Currency become numeric with two
// decimals, and Date gets the date kind. Logical, Time and DateTime stay alphanumeric and carry
// their text format in the description, using the field name when no description is known. For
// example, a Logical field named GESPERRT is described as "Gesperrt (J = ja, N = nein)". Text and
// Memo keep the defaults.
AuditColumn columnOf(const store::FieldDef &field)
{
    AuditColumn column;
    column.name = field.name;
    column.storedAs = field.type;
    column.description = fieldDescription(field.name);
    switch (field.type) {
    case store::FieldType::Integer:
    case store::FieldType::SmallInt:
    case store::FieldType::AutoInc:
        column.kind = ColumnKind::Numeric;
        break;
    case store::FieldType::Number:
    case store::FieldType::Currency:
        column.kind = ColumnKind::Numeric;
        column.accuracy = 2;
        break;
    case store::FieldType::Date:
        column.kind = ColumnKind::Date;
        break;
    case store::FieldType::Logical:
        column.description =
            (column.description.isEmpty() ? field.name : column.description) + QStringLiteral(" (J = ja, N = nein)");
        break;
    case store::FieldType::Time:
        column.description =
            (column.description.isEmpty() ? field.name : column.description) + QStringLiteral(" (hh:mm:ss)");
        break;
    case store::FieldType::DateTime:
        column.description =
            (column.description.isEmpty() ? field.name : column.description) + QStringLiteral(" (TT.MM.JJJJ hh:mm:ss)");
        break;
    case store::FieldType::Text:
    case store::FieldType::Memo:
        break;
    }
    return column;
}

} // namespace

QVector<AuditColumn> columnsOf(const QVector<store::FieldDef> &fields, const QVector<store::IndexDef> &indexes,
                               const QVector<AuditColumn> &extraFirst)
{
    // extraFirst columns keep their own primaryKey flags and are placed ahead of all stored
    // fields.
    QVector<AuditColumn> columns = extraFirst;
    QStringList keyFields;
    // When several indexes are marked primary, the last one's fields are used. With none, no
    // stored column becomes a key.
    for (const store::IndexDef &index : indexes) {
        if (index.primary)
            keyFields = index.fields;
    }
    // Key columns follow the index's field order, not the table's. A key name that matches no
    // field adds no column.
    for (const QString &name : std::as_const(keyFields)) {
        for (const store::FieldDef &field : fields) {
            if (field.name.compare(name, Qt::CaseInsensitive) == 0) {
                AuditColumn column = columnOf(field);
                column.primaryKey = true;
                columns.append(column);
            }
        }
    }
    // Fields named in the key are skipped here, so each field appears only once.
    for (const store::FieldDef &field : fields) {
        if (!keyFields.contains(field.name, Qt::CaseInsensitive))
            columns.append(columnOf(field));
    }
    return columns;
}

QVector<int> storedPositions(const QVector<AuditColumn> &columns, const QVector<store::FieldDef> &fields)
{
    // For each column this finds the first field of the same name, ignoring case, or -1; the
    // result has one entry per column, in column order. For example, columns Kasse and INTNR over
    // fields INTNR and Zeile give -1 and 0.
    QVector<int> positions;
    for (const AuditColumn &column : columns) {
        int found = -1;
        for (int i = 0; i < fields.size() && found < 0; ++i) {
            if (fields.at(i).name.compare(column.name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        positions.append(found);
    }
    return positions;
}

QString fieldDescription(const QString &fieldName)
{
    // Only fields whose meaning is plain; the rest keep their name alone.
    static const QHash<QString, QString> descriptions{
        {QStringLiteral("NUMMER"), QStringLiteral("Nummer")},
        {QStringLiteral("BESCHREIBUNG"), QStringLiteral("Bezeichnung")},
        {QStringLiteral("WAEHRUNG"), QStringLiteral("Währung")},
        {QStringLiteral("VORTRAG"), QStringLiteral("Vortrag (Anfangsbestand)")},
        {QStringLiteral("BESTAND"), QStringLiteral("Kassenbestand")},
        {QStringLiteral("ABSCHLUSS"), QStringLiteral("Kasse abgeschlossen")},
        {QStringLiteral("KASKTONR"), QStringLiteral("Kassenkonto")},
        {QStringLiteral("INTNR"), QStringLiteral("Interne Nummer")},
        {QStringLiteral("ZEILE"), QStringLiteral("Zeilennummer")},
        {QStringLiteral("KUERZEL"), QStringLiteral("Kürzel des Benutzers")},
        {QStringLiteral("BELEGDATUM"), QStringLiteral("Belegdatum")},
        {QStringLiteral("BELEGNUMMER"), QStringLiteral("Belegnummer")},
        {QStringLiteral("BELEGNUMMER2"), QStringLiteral("Schlüssel der Aufteilungszeilen")},
        {QStringLiteral("EA"), QStringLiteral("E = Einnahme, A = Ausgabe")},
        {QStringLiteral("EINNAHMEN"), QStringLiteral("Einnahme")},
        {QStringLiteral("AUSGABEN"), QStringLiteral("Ausgabe")},
        {QStringLiteral("GEGENKTO"), QStringLiteral("Gegenkonto")},
        {QStringLiteral("BUCHUNGSTEXT"), QStringLiteral("Buchungstext")},
        {QStringLiteral("NETTO"), QStringLiteral("Nettobetrag")},
        {QStringLiteral("BRUTTO"), QStringLiteral("Bruttobetrag")},
        {QStringLiteral("MWSTKTO"), QStringLiteral("Steuerkonto")},
        {QStringLiteral("MWSTSCHL"), QStringLiteral("Steuerschlüssel")},
        {QStringLiteral("MWSTSATZ"), QStringLiteral("Steuersatz in Prozent")},
        {QStringLiteral("MWSTBETRAG"), QStringLiteral("Steuerbetrag")},
        {QStringLiteral("KSTNR"), QStringLiteral("Kostenstelle")},
        {QStringLiteral("KTONR"), QStringLiteral("Kontonummer")},
        {QStringLiteral("KBZ"), QStringLiteral("Kurzbezeichnung")},
        {QStringLiteral("LBZ1"), QStringLiteral("Bezeichnung")},
        {QStringLiteral("GESPERRT"), QStringLiteral("Gesperrt")},
        {QStringLiteral("GELOESCHT"), QStringLiteral("Gelöscht")},
        {QStringLiteral("STKTONR"), QStringLiteral("Steuerkonto")},
        {QStringLiteral("DATUM"), QStringLiteral("Datum der letzten Speicherung")},
        {QStringLiteral("ZEIT"), QStringLiteral("Uhrzeit der letzten Speicherung")},
    };
    // The lookup uses the upper-cased name, so "BelegNummer2" and "BELEGNUMMER2" share one entry.
    // The table is built once, on the first call.
    return descriptions.value(fieldName.toUpper());
}

} // namespace quendo::audit
