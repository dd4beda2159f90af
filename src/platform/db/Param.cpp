/*
 * Holds a statement parameter's name, value and type, and converts the value on read and on
 * binding through coerceValue; a failed conversion names the parameter. Typed setters always fix
 * the type, while setValue fixes it only while it is still Unknown. boundValue is what Query binds
 * to each placeholder.
 */
#include "Param.h"

#include "ValueText.h"

namespace db {

namespace {

QString describe(const QString& name)
{
    return QStringLiteral("o parâmetro '%1'").arg(name);
}

} // namespace

void Param::setDataType(FieldType type)
{
    m_type = type;
}

void Param::setValue(const QVariant& value)
{
    // Only the first value of an untyped parameter decides its type. After setValue(5) the type is
    // Integer, and a later setValue with text keeps Integer and is converted to it on binding.
    if (m_type == FieldType::Unknown)
        m_type = fieldTypeOfValue(value);
    m_value = value;
}

bool Param::isNull() const
{
    return m_value.isNull();
}

// Only the value is dropped; the type chosen earlier stays for the next binding.
void Param::clear()
{
    m_value = QVariant();
}

QString Param::asString() const
{
    return valueToText(m_value);
}

void Param::setAsString(const QString& value)
{
    m_type = FieldType::String;
    m_value = value;
}

// The lambda captures this, so it is valid only while the Param lives; coerceValue calls it only
// to word an error.
ValueOwner Param::owner() const
{
    return [this] { return describe(m_name); };
}

int Param::asInteger() const
{
    return coerceValue(m_value, FieldType::Integer, owner()).toInt();
}

void Param::setAsInteger(int value)
{
    m_type = FieldType::Integer;
    m_value = value;
}

double Param::asFloat() const
{
    return coerceValue(m_value, FieldType::Float, owner()).toDouble();
}

void Param::setAsFloat(double value)
{
    m_type = FieldType::Float;
    m_value = value;
}

QDateTime Param::asDateTime() const
{
    return coerceValue(m_value, FieldType::DateTime, owner()).toDateTime();
}

void Param::setAsDateTime(const QDateTime& value)
{
    m_type = FieldType::DateTime;
    m_value = value;
}

QVariant Param::boundValue() const
{
    // An untyped parameter is bound as it is, and its null becomes an invalid QVariant.
    if (m_type == FieldType::Unknown)
        return m_value.isNull() ? QVariant() : m_value;
    // A String parameter is bound as written, empty text included: the server decides.
    if (m_type == FieldType::String && m_value.metaType().id() == QMetaType::QString)
        return m_value;
    return coerceValue(m_value, m_type, owner());
}

} // namespace db
