#pragma once

namespace db {

// Inactive: closed. Browse: open, reading. Edit: the current row is being changed.
// Insert: a new row, not yet posted, is the current row.
enum class DatasetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

// Cached-update status of a row.
enum class UpdateStatus
{
    Unmodified,
    Modified,
    Inserted,
    Deleted
};

} // namespace db
