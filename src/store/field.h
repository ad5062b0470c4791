#pragma once

#include "fielddef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace quendo::store {

class DataSet;

// Handle to one field of a data set's current row (or of its edit buffer).
// Reading an empty field gives "", 0, 0.0, false or an invalid date.
class Field
{
public:
    Field(DataSet *dataSet, int position) : m_dataSet(dataSet), m_position(position) {}

    const FieldDef &def() const;
    QString name() const { return def().name; }
    FieldType type() const { return def().type; }
    int size() const { return def().size; }
    int position() const { return m_position; }

    bool isNull() const;
    // Text form: numbers with decimal comma, logical "True"/"False",
    // dates dd.mm.yyyy, times hh:mm:ss.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    double asCurrency() const { return asFloat(); }
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;

    void setString(const QString &text); // "" clears the field
    void setInteger(qint64 v);
    void setFloat(double v);
    void setCurrency(double v) { setFloat(v); }
    void setBoolean(bool v); // into a text field: "T"/"F"
    void setDate(const QDate &d);
    void setTime(const QTime &t);
    void setDateTime(const QDateTime &dt);
    void clear();

private:
    DataSet *m_dataSet;
    int m_position;
};

} // namespace quendo::store
