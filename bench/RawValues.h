#pragma once

#include <QVariant>

#include <memory>
#include <string>

struct sqlite3_stmt;

namespace bench {

// Column values of a statement stepped on the raw API, turned into the QVariants our dataset
// holds, as cheaply as we know how: each column remembers its last few texts with their value and
// hands out a shared copy when a text comes again (a list repeats the same warehouse names, users
// and dates row after row); dates in the stored form are read digit by digit. The embedded driver
// reads its values the same way, so a ratio against this reference measures what our layers add,
// not a way of decoding values that the reference lacks.
class RawValues final
{
public:
    explicit RawValues(int columns);
    QVariant read(sqlite3_stmt* statement, int column);

private:
    struct Entry
    {
        std::string bytes;
        QVariant value;
    };
    struct Column
    {
        Entry entries[8];
        int next = 0;
    };
    std::unique_ptr<Column[]> m_columns;
    int m_count;
};

} // namespace bench
