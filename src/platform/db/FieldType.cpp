/*
 * Maps Qt metatypes and runtime values onto FieldType, sorts field types into groups, builds typed
 * nulls, and converts any value into the variant type that a field type stands for. fieldTypeOf
 * describes result columns, fieldTypeOfValue picks a binding type for an untyped value, and
 * coerceValue is the conversion used by parameters and fields. coerceValue turns null or empty
 * input into nullValue(type) before anything else. Otherwise it uses the private toNumber and
 * toDateTime helpers, which throw DatabaseError through invalidValue when a value cannot be read.
 */
#include "FieldType.h"

#include "DatabaseError.h"
#include "ValueText.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <cmath>

namespace db {

// Every numeric metatype, integers included, maps to Float, so an integer column is described as
// Float. A QString column becomes Memo only when its reported length is above MaxStringFieldSize:
// 4001 gives Memo, while 4000 or an unknown length of 0 gives String. Any type not listed falls
// back to String.
FieldType fieldTypeOf(QMetaType type, int length)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return length > MaxStringFieldSize ? FieldType::Memo : FieldType::String;
    default:
        return FieldType::String;
    }
}

// Unlike fieldTypeOf, this keeps integer width apart: types up to int give Integer, and long or
// 64-bit types give LargeInt. An invalid variant gives Unknown, so a Param whose first setValue is
// an invalid QVariant stays untyped.
FieldType fieldTypeOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return FieldType::Unknown;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

bool isBlobType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Memo || type == FieldType::Graphic;
}

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::LargeInt:
        return true;
    default:
        return false;
    }
}

bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// The null carries the same metatype that coerceValue produces for this type, so a bound null
// keeps its column type. Date uses QDateTime, like DateTime. Unknown gives an invalid, untyped
// QVariant.
QVariant nullValue(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(QMetaType::fromType<QString>());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return QVariant(QMetaType::fromType<int>());
    case FieldType::LargeInt:
        return QVariant(QMetaType::fromType<qlonglong>());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return QVariant(QMetaType::fromType<double>());
    case FieldType::Boolean:
        return QVariant(QMetaType::fromType<bool>());
    case FieldType::Date:
    case FieldType::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case FieldType::Time:
        return QVariant(QMetaType::fromType<QTime>());
    case FieldType::Blob:
    case FieldType::Graphic:
        return QVariant(QMetaType::fromType<QByteArray>());
    case FieldType::Unknown:
        break;
    }
    return {};
}

namespace {

// The owner callback runs only here, so wording the description costs nothing while conversions
// succeed.
[[noreturn]] void invalidValue(const QVariant& value, const ValueOwner& what)
{
    // The message shows what was typed, but a pasted page of text would bury the message itself.
    constexpr qsizetype Shown = 40;
    QString text = valueToText(value);
    // Keeps 40 characters, or 39 when the 40th is a high surrogate, so a surrogate pair is never
    // split; then appends an ellipsis. A 100-character text shows its first 40 characters plus the
    // ellipsis.
    if (text.size() > Shown)
        text = text.left(text.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown) + QStringLiteral("…");
    throw DatabaseError(QStringLiteral("'%1' não é um valor válido para %2").arg(text, what()));
}

// Bool counts as a number, so toNumber turns true and false into 1 and 0.
bool isNumberVariant(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Numeric variants convert directly. Only QString is parsed, through textToNumber. Any other type,
// such as a date or a byte array, throws.
double toNumber(const QVariant& value, const ValueOwner& what)
{
    if (isNumberVariant(value))
        return value.toDouble();
    double number = 0;
    if (value.metaType().id() == QMetaType::QString && textToNumber(value.toString(), &number))
        return number;
    invalidValue(value, what);
}

// A bare QDate becomes midnight of that day. Text must parse to a valid QDateTime. Every other
// type throws.
QDateTime toDateTime(const QVariant& value, const ValueOwner& what)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QDateTime parsed = textToDateTime(value.toString());
        if (parsed.isValid())
            return parsed;
        break;
    }
    default:
        break;
    }
    invalidValue(value, what);
}

} // namespace

// Wraps a fixed description in a ValueOwner, so callers that hold a plain name share the one
// implementation.
QVariant coerceValue(const QVariant& value, FieldType type, const QString& what)
{
    return coerceValue(value, type, ValueOwner([&what] { return what; }));
}

// Because nulls and empty strings return here first, an empty string given for an Integer field
// becomes a typed null int rather than a conversion error.
QVariant coerceValue(const QVariant& value, FieldType type, const ValueOwner& what)
{
    if (value.isNull())
        return nullValue(type);
    // Oracle keeps no empty text: an empty string is a null of any type.
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
        return nullValue(type);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.metaType().id() == QMetaType::QString ? value : QVariant(valueToText(value));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the result is
        // then narrowed to int.
        return QVariant(static_cast<int>(std::llround(toNumber(value, what))));
    case FieldType::LargeInt:
        return QVariant(static_cast<qlonglong>(std::llround(toNumber(value, what))));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return QVariant(toNumber(value, what));
    case FieldType::Boolean: {
        // Text is trimmed and uppercased, then matched against TRUE, T, S, 1 or FALSE, F, N, 0, so
        // " s " gives true. Any other text throws here rather than falling through to number
        // parsing.
        if (value.metaType().id() == QMetaType::QString) {
            const QString text = value.toString().trimmed().toUpper();
            if (text == QLatin1String("TRUE") || text == QLatin1String("T") || text == QLatin1String("S") ||
                text == QLatin1String("1"))
                return QVariant(true);
            if (text == QLatin1String("FALSE") || text == QLatin1String("F") || text == QLatin1String("N") ||
                text == QLatin1String("0"))
                return QVariant(false);
            invalidValue(value, what);
        }
        // Non-text values go through toNumber, so 0.0 is false and any other number, 0.5 included,
        // is true.
        return QVariant(toNumber(value, what) != 0);
    }
    case FieldType::Date:
    case FieldType::DateTime:
        return QVariant(toDateTime(value, what));
    case FieldType::Time:
        // A QTime passes unchanged. Anything else is read as a date-time and only its time is
        // kept, so a QDate yields 00:00.
        if (value.metaType().id() == QMetaType::QTime)
            return value;
        return QVariant(toDateTime(value, what).time());
    case FieldType::Blob:
    case FieldType::Graphic:
        // Text is stored as its UTF-8 bytes; other types rely on QVariant's own conversion to
        // QByteArray.
        if (value.metaType().id() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    case FieldType::Unknown:
        break;
    }
    // Unknown keeps the value exactly as given.
    return value;
}

} // namespace db
