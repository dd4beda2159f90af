/*
 * Turns column values of a stepped statement into QVariants through a small per-column cache: each
 * column keeps its eight latest texts of up to 64 bytes, overwritten in turn, and a repeated text
 * returns the stored value without converting again.
 */
#include "RawValues.h"

#include "RawDatabase.h"

#include <cstring>

#include <sqlite3.h>

namespace bench {

RawValues::RawValues(int columns) : m_columns(new Column[std::size_t(columns)]), m_count(columns) {}

QVariant RawValues::read(sqlite3_stmt* statement, int column)
{
    if (column >= m_count || sqlite3_column_type(statement, column) != SQLITE_TEXT)
        return RawDatabase::column(statement, column);
    const unsigned char* s = sqlite3_column_text(statement, column);
    const int n = sqlite3_column_bytes(statement, column);
    if (n > 64)
        return RawDatabase::column(statement, column);
    Column& c = m_columns[std::size_t(column)];
    for (const Entry& e : c.entries) {
        // An unused slot also has empty bytes; the validity check keeps an empty text from
        // matching it.
        if (e.bytes.size() == std::size_t(n) && e.value.isValid() &&
            std::memcmp(e.bytes.data(), s, std::size_t(n)) == 0)
            return e.value;
    }
    Entry& e = c.entries[c.next];
    c.next = (c.next + 1) % 8;
    e.bytes.assign(reinterpret_cast<const char*>(s), std::size_t(n));
    e.value = RawDatabase::column(statement, column);
    return e.value;
}

} // namespace bench
