#pragma once

#include <QString>

#include <functional>

namespace report {

class Report;

// Exports a report's rows to a spreadsheet file, as its sheet layout describes them: the title in
// the first row, the facts (label, value) in the next ones, the column titles in bold, then one
// row per row of the report's data source, in its order. The rows are read once, forward, and
// go to the file one at a time, so memory stays flat whatever their number.
//
// The file is written beside its target under a temporary name and takes the target's name (an
// existing file is replaced) only when it is whole: a cancelled or failed export leaves nothing
// behind and the existing file untouched.
class SheetExport final
{
public:
    enum class Format
    {
        Xlsx,
        Csv
    };
    // Called after the first row and then every few hundred rows with the rows written so far;
    // returning false cancels the export.
    using Progress = std::function<bool(qint64 rows)>;

    explicit SheetExport(Report& report);

    // By the file name's extension: ".csv" is CSV, ".xlsx" XLSX, any other `otherwise`.
    static Format formatOf(const QString& path, Format otherwise = Format::Xlsx);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Rows a sheet of an XLSX file holds, the header rows included; more continue on a new sheet
    // with the same header rows. The spreadsheet's own limit unless a test asks for less.
    void setRowsPerSheet(qint64 rows) { m_rowsPerSheet = rows; }

    // Writes the file; false when the progress cancelled it. Throws ReportError, naming the file,
    // when it cannot be written; a failure to read the rows passes through as it is.
    bool write(const QString& path, Format format);
    bool write(const QString& path) { return write(path, formatOf(path)); }

    // Data rows written by the last write().
    qint64 rows() const { return m_rows; }

private:
    Report& m_report;
    Progress m_progress;
    qint64 m_rowsPerSheet = 0;
    qint64 m_rows = 0;
};

} // namespace report
