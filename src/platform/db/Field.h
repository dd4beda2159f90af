#pragma once

#include "FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

// A column of an open query, seen through the query's current row. A Field holds no row data:
// value() reads the current row (or the row being edited or inserted), setValue() writes the
// edit buffer and is allowed only in Edit or Insert state.
//
// Field objects are created when the query opens and stay valid until the query is opened
// again or destroyed; data-aware controls look their field up again on DataSource::activeChanged.
class Field final
{
public:
    // Formats a value for display with a display format (a mask such as "###,##0.00").
    // Installed once by the report layer; without one, displayText() is asString().
    using DisplayFormatter = QString (*)(const QVariant& value, FieldType type, const QString& format);
    static void setDisplayFormatter(DisplayFormatter formatter);
    static DisplayFormatter displayFormatter();

    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int index() const { return m_index; } // 0-based position in the select list
    int size() const { return m_size; }   // declared length reported by the driver (0: unknown)
    Query* dataSet() const { return m_query; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    // The field as an error message names it: "o campo 'Quantidade'", worded when asked.
    ValueOwner owner() const;
    void setDisplayLabel(const QString& label) { m_label = label; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    // Current value (the edit buffer in Edit/Insert state); null when the query has no row.
    QVariant value() const;
    // Assigns the current row's value; converts to the field's type. Throws DatabaseError when
    // the query is not in Edit or Insert state, when the field is read-only, or when the value
    // cannot be converted.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    // The value the row had before its pending changes: as read from the database or as last
    // committed; null for a row inserted and not yet committed.
    QVariant oldValue() const;
    // The value the row has now, pending changes included (same as value()).
    QVariant newValue() const { return value(); }
    bool isNull() const;

    // Text form: null -> empty; numbers plain and shortest; dates "dd/MM/yyyy" (+ " HH:mm:ss").
    QString asString() const;
    // Parses text for the field's type: numbers with '.' or ',' as decimal separator, dates as
    // "dd/MM/yyyy[ HH:mm:ss]"; empty text gives null for non-text fields.
    void setAsString(const QString& text);
    int asInteger() const;
    void setAsInteger(int value);
    double asFloat() const;
    void setAsFloat(double value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray& value);

    // The value formatted with displayFormat() through the installed formatter; empty for null
    // values and for binary (Blob, Graphic) fields.
    QString displayText() const;
    // The same for any value of this field (a grid shows rows other than the current one).
    QString textFor(const QVariant& value) const;

    // Blob, Memo and Graphic fields.
    bool isBlob() const { return isBlobType(m_type); }
    // Set when a blob field's value is assigned; cleared when the row is posted or cancelled.
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    friend class Query;
    Field(Query* query, int index, const QString& name, FieldType type, int size);

    Query* m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_modified = false;
    QString m_label;
    QString m_displayFormat;
};

} // namespace db
