#include "readback.h"

#include "audit/csvrecord.h"

#include <QFile>
#include <QXmlStreamReader>

namespace quendo::test {

ReadExport readExport(const QString &folder)
{
    ReadExport result;
    QFile index(folder + QStringLiteral("/index.xml"));
    if (!index.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("index.xml missing");
        return result;
    }
    QXmlStreamReader xml(&index);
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
                if (element.isEmpty() && !table.url.isEmpty() && name.isEmpty())
                    name = text;
                else if (!element.isEmpty()) {
                    table.columns.append(text);
                    if (element == QLatin1String("VariablePrimaryKey"))
                        table.keys.append(text);
                }
            } else if (!element.isEmpty() && (tag == QLatin1String("Numeric") || tag == QLatin1String("AlphaNumeric") ||
                                              tag == QLatin1String("Date"))) {
                table.types.append(tag);
            } else if (tag == QLatin1String("RecordDelimiter")) {
                result.recordDelimiter = xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("VariablePrimaryKey") || tag == QLatin1String("VariableColumn")) {
                element.clear();
            } else if (tag == QLatin1String("Table")) {
                QFile file(folder + QLatin1Char('/') + table.url);
                if (!file.open(QIODevice::ReadOnly)) {
                    result.error = table.url + QStringLiteral(" missing");
                    return result;
                }
                table.rows = audit::parseCsv(file.readAll());
                result.tables.insert(name, table);
            }
        }
    }
    if (xml.hasError())
        result.error = xml.errorString();
    return result;
}

} // namespace quendo::test
