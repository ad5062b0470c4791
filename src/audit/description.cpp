/*
 * Writes index.xml, the XML description of an export, and the DTD that it names. indexXml emits
 * the supplier, a media name and one Table element per exported file. writeTable gives each
 * table's CSV format from the same constants that csvRecord uses, then lists its key columns, its
 * other columns and its foreign keys, with each column typed by writeType. Element order follows
 * the DTD returned by dtdText, which the export writes next to index.xml under kDtdFile.
 */
#include "description.h"

#include "csvrecord.h"

#include <QXmlStreamWriter>

namespace quendo::audit {

namespace {

void writeType(QXmlStreamWriter &xml, const AuditColumn &column)
{
    // Numeric gets Accuracy only when the column has decimals. Dates always declare DD.MM.YYYY,
    // the form the CSV format names.
    switch (column.kind) {
    case ColumnKind::Numeric:
        xml.writeStartElement(QStringLiteral("Numeric"));
        if (column.accuracy > 0)
            xml.writeTextElement(QStringLiteral("Accuracy"), QString::number(column.accuracy));
        xml.writeEndElement();
        break;
    case ColumnKind::AlphaNumeric:
        xml.writeEmptyElement(QStringLiteral("AlphaNumeric"));
        break;
    case ColumnKind::Date:
        xml.writeStartElement(QStringLiteral("Date"));
        xml.writeTextElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY"));
        xml.writeEndElement();
        break;
    }
}

void writeColumn(QXmlStreamWriter &xml, const AuditColumn &column)
{
    // The element name depends on primaryKey. A column without a description omits Description,
    // which the DTD allows.
    xml.writeStartElement(column.primaryKey ? QStringLiteral("VariablePrimaryKey") : QStringLiteral("VariableColumn"));
    xml.writeTextElement(QStringLiteral("Name"), column.name);
    if (!column.description.isEmpty())
        xml.writeTextElement(QStringLiteral("Description"), column.description);
    writeType(xml, column);
    xml.writeEndElement();
}

void writeTable(QXmlStreamWriter &xml, const AuditTable &table, const QString &fiscalYear)
{
    xml.writeStartElement(QStringLiteral("Table"));
    xml.writeTextElement(QStringLiteral("URL"), table.fileName);
    xml.writeTextElement(QStringLiteral("Name"), table.name);
    xml.writeTextElement(QStringLiteral("Description"), table.description);
    // A fiscal-year table is valid from 01.01 to 31.12 of that year; 2024 gives 01.01.2024 to
    // 31.12.2024.
    if (table.fiscalYearOnly) {
        xml.writeStartElement(QStringLiteral("Validity"));
        xml.writeStartElement(QStringLiteral("Range"));
        xml.writeTextElement(QStringLiteral("From"), QStringLiteral("01.01.") + fiscalYear);
        xml.writeTextElement(QStringLiteral("To"), QStringLiteral("31.12.") + fiscalYear);
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY"));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(QStringLiteral("UTF8"));
    xml.writeTextElement(QStringLiteral("DecimalSymbol"), QStringLiteral(","));
    // The DTD allows DecimalSymbol only together with DigitGroupingSymbol, so both are declared as
    // a pair.
    xml.writeTextElement(QStringLiteral("DigitGroupingSymbol"), QStringLiteral("."));
    xml.writeStartElement(QStringLiteral("VariableLength"));
    xml.writeTextElement(QStringLiteral("ColumnDelimiter"), QString(QLatin1Char(kColumnDelimiter)));
    // As character references: a raw CR would be dropped by every XML reader's line-end handling.
    xml.writeStartElement(QStringLiteral("RecordDelimiter"));
    // Each character of kRecordDelimiter becomes a decimal character reference, which gives
    // &#13;&#10; for CR LF.
    for (const char *c = kRecordDelimiter; *c; ++c)
        xml.writeEntityReference(QStringLiteral("#%1").arg(int(*c)));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("TextEncapsulator"), QString(QLatin1Char(kTextEncapsulator)));
    // Key columns go out before all others, whatever their order in columns, because the DTD puts
    // VariablePrimaryKey before VariableColumn.
    for (const AuditColumn &column : table.columns) {
        if (column.primaryKey)
            writeColumn(xml, column);
    }
    for (const AuditColumn &column : table.columns) {
        if (!column.primaryKey)
            writeColumn(xml, column);
    }
    // Foreign keys close VariableLength, since the DTD places them after all columns.
    for (const ForeignKey &key : table.foreignKeys) {
        xml.writeStartElement(QStringLiteral("ForeignKey"));
        for (const QString &name : key.columns)
            xml.writeTextElement(QStringLiteral("Name"), name);
        xml.writeTextElement(QStringLiteral("References"), key.references);
        for (const auto &[from, to] : key.aliases) {
            xml.writeStartElement(QStringLiteral("Alias"));
            xml.writeTextElement(QStringLiteral("From"), from);
            xml.writeTextElement(QStringLiteral("To"), to);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // VariableLength
    xml.writeEndElement(); // Table
}

} // namespace

QByteArray indexXml(const Description &description)
{
    QByteArray data;
    // The writer fills data in memory, and auto formatting indents the output.
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The DOCTYPE names the DTD by its bare file name, so index.xml and the DTD have to sit in the
    // same folder.
    xml.writeDTD(QStringLiteral("<!DOCTYPE DataSet SYSTEM \"") + kDtdFile + QStringLiteral("\">"));
    xml.writeStartElement(QStringLiteral("DataSet"));
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("DataSupplier"));
    xml.writeTextElement(QStringLiteral("Name"), description.supplier.name);
    xml.writeTextElement(QStringLiteral("Location"), description.supplier.location);
    xml.writeTextElement(QStringLiteral("Comment"), description.supplier.comment);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Media"));
    xml.writeTextElement(QStringLiteral("Name"), description.mediaName);
    for (const AuditTable &table : description.tables)
        writeTable(xml, table, description.fiscalYear);
    xml.writeEndElement(); // Media
    xml.writeEndElement(); // DataSet
    xml.writeEndDocument();
    return data;
}

QByteArray dtdText()
{
    // The DTD of the description format, returned unchanged as UTF-8 bytes.
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Description of a data set handed over for a tax audit, version 1.0 -->

<!ELEMENT DataSet (Version, DataSupplier?, Command*, Media+)>
<!ELEMENT Version (#PCDATA)>
<!ELEMENT DataSupplier (Name, Location, Comment)>
<!ELEMENT Location (#PCDATA)>
<!ELEMENT Comment (#PCDATA)>
<!ELEMENT Command (#PCDATA)>

<!ELEMENT Media (Name, Command*, Table+, Command*)>
<!ELEMENT Name (#PCDATA)>

<!ELEMENT Table (URL, Name?, Description?, Validity?, (ANSI | Macintosh | OEM | UTF16 | UTF7 | UTF8)?,
                 (DecimalSymbol, DigitGroupingSymbol)?, SkipNumBytes?, Range?, Epoch?, VariableLength)>
<!ELEMENT URL (#PCDATA)>
<!ELEMENT Description (#PCDATA)>
<!ELEMENT Validity (Range, Format?)>
<!ELEMENT Range (From, (To | Length)?)>
<!ELEMENT From (#PCDATA)>
<!ELEMENT To (#PCDATA)>
<!ELEMENT Length (#PCDATA)>
<!ELEMENT Format (#PCDATA)>
<!ELEMENT ANSI EMPTY>
<!ELEMENT Macintosh EMPTY>
<!ELEMENT OEM EMPTY>
<!ELEMENT UTF16 EMPTY>
<!ELEMENT UTF7 EMPTY>
<!ELEMENT UTF8 EMPTY>
<!ELEMENT DecimalSymbol (#PCDATA)>
<!ELEMENT DigitGroupingSymbol (#PCDATA)>
<!ELEMENT SkipNumBytes (#PCDATA)>
<!ELEMENT Epoch (#PCDATA)>

<!ELEMENT VariableLength (ColumnDelimiter?, RecordDelimiter?, TextEncapsulator?,
                          VariablePrimaryKey*, VariableColumn*, ForeignKey*)>
<!ELEMENT ColumnDelimiter (#PCDATA)>
<!ELEMENT RecordDelimiter (#PCDATA)>
<!ELEMENT TextEncapsulator (#PCDATA)>
<!ELEMENT VariablePrimaryKey (Name, Description?, (Numeric | AlphaNumeric | Date), Map*)>
<!ELEMENT VariableColumn (Name, Description?, (Numeric | AlphaNumeric | Date), Map*)>
<!ELEMENT Numeric ((ImpliedAccuracy | Accuracy)?)>
<!ELEMENT Accuracy (#PCDATA)>
<!ELEMENT ImpliedAccuracy (#PCDATA)>
<!ELEMENT AlphaNumeric (MaxLength?)>
<!ELEMENT MaxLength (#PCDATA)>
<!ELEMENT Date (Format)>
<!ELEMENT Map (Description?, From, To)>

<!ELEMENT ForeignKey (Name+, References, Alias*)>
<!ELEMENT References (#PCDATA)>
<!ELEMENT Alias (From, To)>
)");
}

} // namespace quendo::audit
