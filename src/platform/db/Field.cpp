/*
 * Implements Field as a view on its query's private state. Reads come from the current row, or
 * from the old-value store for oldValue(). Writes go into the edit buffer after the state and
 * read-only checks, converted to the field's type. Typed getters convert the current value with
 * coerceValue(), and display text goes through one process-wide formatter when a display format is
 * set.
 */
#include "Field.h"

#include "DatabaseError.h"
#include "QueryPrivate.h"
#include "ValueText.h"

namespace db {

namespace {

// One formatter for the whole process, shared by every field and null until installed.
Field::DisplayFormatter g_formatter = nullptr;

} // namespace

void Field::setDisplayFormatter(DisplayFormatter formatter)
{
    g_formatter = formatter;
}

Field::DisplayFormatter Field::displayFormatter()
{
    return g_formatter;
}

Field::Field(Query* query, int index, const QString& name, FieldType type, int size)
    : m_query(query), m_index(index), m_name(name), m_type(type), m_size(size)
{
}

QVariant Field::value() const
{
    const Query::Private& d = *m_query->d;
    // A closed query or one with no current row gives a typed null.
    if (!d.active || d.current < 0)
        return nullValue(m_type);
    return d.rowValues(d.current).value(m_index);
}

void Field::setValue(const QVariant& value)
{
    Query::Private& d = *m_query->d;
    // Both checks come before the edit buffer is written.
    if (!m_query->isEditing())
        d.fail(QStringLiteral("o registro não está em edição (campo '%1')").arg(displayLabel()));
    if (m_readOnly)
        d.fail(QStringLiteral("Campo '%1' não pode ser modificado").arg(displayLabel()));
    // coerceValue converts to the field's type; owner() lets a conversion error name this field.
    d.buffer[m_index] = coerceValue(value, m_type, owner());
    // Only blob fields record the assignment in m_modified.
    if (isBlob())
        m_modified = true;
    // The signals go out only when the query's private state is notifying.
    if (d.notifying()) {
        emit m_query->fieldChanged(this);
        emit m_query->rowsChanged(d.current, d.current);
    }
}

ValueOwner Field::owner() const
{
    // The wording is built only when the lambda is called, which keeps successful conversions
    // cheap.
    return [this] { return QStringLiteral("o campo '%1'").arg(displayLabel()); };
}

QVariant Field::oldValue() const
{
    const Query::Private& d = *m_query->d;
    if (!d.active)
        return nullValue(m_type);
    return d.oldValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    return valueToText(value());
}

void Field::setAsString(const QString& text)
{
    // Empty text is stored as null, so "" on an Integer field gives null rather than 0.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

int Field::asInteger() const
{
    return coerceValue(value(), FieldType::Integer, owner()).toInt();
}

void Field::setAsInteger(int value)
{
    setValue(QVariant(value));
}

double Field::asFloat() const
{
    return coerceValue(value(), FieldType::Float, owner()).toDouble();
}

void Field::setAsFloat(double value)
{
    setValue(QVariant(value));
}

QDateTime Field::asDateTime() const
{
    return coerceValue(value(), FieldType::DateTime, owner()).toDateTime();
}

void Field::setAsDateTime(const QDateTime& value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

bool Field::asBoolean() const
{
    return coerceValue(value(), FieldType::Boolean, owner()).toBool();
}

void Field::setAsBoolean(bool value)
{
    setValue(QVariant(value));
}

QByteArray Field::asBytes() const
{
    const QVariant current = value();
    // A string value, such as Memo text, comes back as its UTF-8 bytes.
    if (current.metaType().id() == QMetaType::QString)
        return current.toString().toUtf8();
    return current.toByteArray();
}

void Field::setAsBytes(const QByteArray& value)
{
    setValue(QVariant(value));
}

QString Field::displayText() const
{
    return textFor(value());
}

QString Field::textFor(const QVariant& value) const
{
    if (value.isNull())
        return {};
    // Binary fields have no text form.
    if (m_type == FieldType::Blob || m_type == FieldType::Graphic)
        return {};
    // The formatter is used only when a display format is set and a formatter is installed;
    // otherwise the plain text form is used.
    if (!m_displayFormat.isEmpty() && g_formatter)
        return g_formatter(value, m_type, m_displayFormat);
    return valueToText(value);
}

} // namespace db
