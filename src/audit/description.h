#pragma once

#include "audittable.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace quendo::audit {

// The description standard audit software reads: index.xml names every file
// with its columns, types and keys, checked against the DTD beside it.
inline constexpr QLatin1String kIndexFile{"index.xml"};
inline constexpr QLatin1String kDtdFile{"gdpdu-01-08-2002.dtd"};

struct DataSupplier
{
    QString name;     // the client
    QString location; // its place
    QString comment;
};

struct Description
{
    DataSupplier supplier;
    QString mediaName;
    QString fiscalYear; // validity of the tables that hold one year only
    QVector<AuditTable> tables;
};

QByteArray indexXml(const Description &description);

// The document type of version 1.0 of the description: the elements this
// export uses and the optional ones the standard allows beside them.
QByteArray dtdText();

} // namespace quendo::audit
