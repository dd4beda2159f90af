#pragma once

#include <QMetaType>
#include <QString>

#include <functional>

namespace db {

// Data type of a field or a parameter. Every numeric column that the host's driver reports is
// a Float (Oracle's NUMBER); the other numeric kinds exist for parameters and typed copies.
enum class FieldType
{
    Unknown,
    String,
    SmallInt,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Blob,
    Memo,
    Graphic,
    LargeInt,
};

// Longest text a VARCHAR2 column holds; a text column reported longer is a CLOB/LONG (Memo).
inline constexpr int MaxStringFieldSize = 4000;

// The field type of a result column as the Qt driver describes it.
FieldType fieldTypeOf(QMetaType type, int length);
// The field type that a value of this dynamic type is bound with when no type was chosen.
FieldType fieldTypeOfValue(const QVariant& value);
// Blob, Memo and Graphic: fields whose own "modified" flag tells whether they changed.
bool isBlobType(FieldType type);
bool isNumericType(FieldType type);
bool isDateType(FieldType type);
// What a value belongs to, for an error message ("o campo 'Quantidade'"); called only to word one.
using ValueOwner = std::function<QString()>;
// The value converted to the variant type that represents `type` (null stays a typed null).
// Throws DatabaseError naming `what` when a non-empty value cannot be converted.
QVariant coerceValue(const QVariant& value, FieldType type, const ValueOwner& what);
QVariant coerceValue(const QVariant& value, FieldType type, const QString& what);
// A typed null of `type`, for binding.
QVariant nullValue(FieldType type);

} // namespace db
