#pragma once

#include <QString>
#include <QVariant>

namespace report {

// What a field holds, as far as printing is concerned: numbers take masks, date-times print in
// the short date format, everything else prints as text.
enum class FieldKind
{
    Text,
    Number,
    DateTime,
    Other
};

// The rows a report prints, read forward one at a time. The engine keeps no row but the current
// one, so a data source may stream any number of rows. A report may read its rows more than once
// (preview, then print), so first() must restart from the first row. Each reading ends with
// finish(), whether it reached the end, stopped early or failed.
class DataSource
{
public:
    virtual ~DataSource() = default;

    // Moves to the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false at the end.
    virtual bool next() = 0;
    // The engine is done with this reading: called once per first(), after the last row, after
    // an empty first() or when rendering stops on an exception. Releases what the reading holds;
    // must not throw, since it may run while an exception unwinds.
    virtual void finish() {}
    // The current row's value of a field (case-insensitive name); a null QVariant for null or an
    // unknown field.
    virtual QVariant value(const QString& field) const = 0;
    virtual FieldKind kind(const QString& field) const = 0;
    // For a reader of many rows: a number for a field, which valueAt() reads without looking the
    // name up again; -1 when the source offers none (value() then serves).
    virtual int fieldIndex(const QString& field) const
    {
        Q_UNUSED(field);
        return -1;
    }
    virtual QVariant valueAt(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
};

} // namespace report
