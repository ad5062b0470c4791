/*
 * Reads an export folder back as audit software would. index.xml is streamed once, and each Table
 * element collects its URL, its own name, and its column names, key names and column types. At the
 * Table's end tag the named file is loaded and split with parseCsv. The result holds the doctype
 * system id, the record delimiter and the tables by name, or an error text when a file is missing
 * or the XML is malformed.
 */
#include "readback.h"

#include "audit/csvrecord.h"

#include <QFile>
#include <QXmlStreamReader>

namespace quendo::test {

ReadExport readExport(const QString &folder)
{
    ReadExport result;
    QFile index(folder + QStringLiteral("/index.xml"));
    // A missing index ends the read at once, with only the error set and no tables.
    if (!index.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("index.xml missing");
        return result;
    }
    QXmlStreamReader xml(&index);
    // table and name are reset at each Table start. element is non-empty only between the start
    // and end of a column element, and that is how a column's Name is told apart from the table's
    // own Name.
    ReadTable table;
    QString name;
    QString element; // column element being read
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD()) {
            result.doctypeSystemId = xml.dtdSystemId().toString();
        } else if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("Table")) {
                table = {};
                name.clear();
            } else if (tag == QLatin1String("URL")) {
                table.url = xml.readElementText();
            } else if (tag == QLatin1String("VariablePrimaryKey") || tag == QLatin1String("VariableColumn")) {
                element = tag;
            } else if (tag == QLatin1String("Name")) {
                const QString text = xml.readElementText();
                // A Name outside any column element after the URL is the table's name, and only
                // the first one is taken. Example: URL, Name "Kasse", then VariablePrimaryKey with
                // Name "Nr" gives name "Kasse", columns ["Nr"] and keys ["Nr"].
                if (element.isEmpty() && !table.url.isEmpty() && name.isEmpty())
                    name = text;
                else if (!element.isEmpty()) {
                    table.columns.append(text);
                    if (element == QLatin1String("VariablePrimaryKey"))
                        table.keys.append(text);
                }
            } else if (!element.isEmpty() && (tag == QLatin1String("Numeric") || tag == QLatin1String("AlphaNumeric") ||
                                              tag == QLatin1String("Date"))) {
                // Types are appended in document order, so types[i] matches columns[i] only when
                // each column element carries exactly one type tag.
                table.types.append(tag);
            } else if (tag == QLatin1String("RecordDelimiter")) {
                result.recordDelimiter = xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("VariablePrimaryKey") || tag == QLatin1String("VariableColumn")) {
                element.clear();
            } else if (tag == QLatin1String("Table")) {
                // The URL is resolved against the export folder. The first missing file stops the
                // whole read, but tables inserted before it stay in the result.
                QFile file(folder + QLatin1Char('/') + table.url);
                if (!file.open(QIODevice::ReadOnly)) {
                    result.error = table.url + QStringLiteral(" missing");
                    return result;
                }
                table.rows = parseCsv(file.readAll());
                // Inserted by name: of two tables with the same name only the later one remains,
                // and a table without a name is stored under the empty string.
                result.tables.insert(name, table);
            }
        }
    }
    // A parse error still returns whatever tables were read before it.
    if (xml.hasError())
        result.error = xml.errorString();
    return result;
}

// Walks the text once as a two-state machine. Inside quotes, a doubled encapsulator adds one
// literal quote and a single one ends the quoting. Outside quotes, the column delimiter ends a
// field and CR LF ends a record. Example, if the delimiter were ';' and the encapsulator '"':
// a;"b""c" followed by CR LF gives one record [a, b"c].
QVector<QStringList> parseCsv(const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    QVector<QStringList> records;
    QStringList record;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char(audit::kTextEncapsulator)) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char(audit::kTextEncapsulator)) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(audit::kTextEncapsulator)) {
            quoted = true;
        } else if (c == QLatin1Char(audit::kColumnDelimiter)) {
            record.append(current);
            current.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record.append(current);
            records.append(record);
            record.clear();
            current.clear();
            ++i;
        } else {
            current += c;
        }
    }
    // A last record without CR LF is still kept, and "a;" at the end gives ["a", ""]. Empty input,
    // or input ending right after CR LF, adds no empty record.
    if (!current.isEmpty() || !record.isEmpty()) {
        record.append(current);
        records.append(record);
    }
    return records;
}

} // namespace quendo::test
