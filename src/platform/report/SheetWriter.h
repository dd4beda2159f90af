#pragma once

#include "platform/report/Mask.h"

#include <QDateTime>
#include <QStringView>

#include <limits>

namespace report {

// Where a report's rows go when exported: a spreadsheet file written row by row, left to right,
// each row ended by endRow(). A writer holds no more than the row it is writing. Failures to write
// throw SheetWriteError.
class SheetWriter
{
public:
    enum class Style
    {
        Plain,
        Title,  // the report's title
        Heading // a column title
    };

    virtual ~SheetWriter() = default;

    // Rows a sheet holds, header rows included; the rows after them start a new sheet.
    virtual qint64 rowsPerSheet() const { return std::numeric_limits<qint64>::max(); }
    // Starts sheet number `number` (1 for the first).
    virtual void startSheet(int number) = 0;
    // The style numbers print with in a mask: registered once, used for every cell.
    virtual int numberStyle(const Mask& mask) = 0;

    virtual void text(int column, QStringView text, Style style = Style::Plain) = 0;
    virtual void number(int column, double value, int style) = 0;
    virtual void date(int column, const QDateTime& when) = 0;
    virtual void endRow() = 0;

    // Completes the file; throws when it could not be written whole.
    virtual void finish() = 0;
    // Gives up: releases what the writer holds and leaves its file for the caller to remove.
    virtual void abandon() noexcept = 0;
};

// A file could not be written; `error` is the system's error number (0 when not known).
struct SheetWriteError
{
    int error = 0;
};

} // namespace report
