#pragma once

#include "FieldType.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace db {

class Query;

// A named parameter of a statement. Its name is the first spelling found in the text; names
// are compared case-insensitively. The data type is Unknown until set, either explicitly or by
// a typed setter (asString -> String, asInteger -> Integer, asFloat -> Float, asDateTime ->
// DateTime); setValue of an untyped parameter takes the type of the value.
// Parameter objects belong to their query and survive statement changes that keep their name.
class Param final
{
public:
    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type);

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);
    bool isNull() const;
    void clear(); // null value, type kept

    QString asString() const;
    void setAsString(const QString& value);
    int asInteger() const;
    void setAsInteger(int value);
    double asFloat() const;
    void setAsFloat(double value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& value);

    // The value as it is bound to the driver: converted to the parameter's type, typed null
    // when null.
    QVariant boundValue() const;
    // Every spelling of the name in the current statement (":Id" and ":ID" are one parameter).
    QStringList spellings() const { return m_spellings; }

private:
    friend class Query;
    explicit Param(const QString& name) : m_name(name) {}
    ValueOwner owner() const;

    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    QStringList m_spellings;
    QStringList m_placeholders; // the spellings with their colon, as bound
};

} // namespace db
