#pragma once

#include "platform/report/SheetExport.h"

#include <QString>

class QWidget;

namespace report {

class Report;

// The "Exportar planilha..." command of a report: asks for a file in the save dialog (an XLSX
// workbook or a CSV file; the dialog asks before replacing a file), then exports the report's rows
// with a progress bar and "Cancelar" once the export has run for a moment. Failures are thrown
// (ReportError naming the file, or the data source's own); a cancelled export leaves nothing.
class SheetExportDialog final
{
public:
    static const QString Caption;    // of the save dialog
    static const QString XlsxFilter; // the save dialog's two kinds of file
    static const QString CsvFilter;

    SheetExportDialog(Report& report, QWidget* parent);

    // Asks for the file and exports; false when nothing was written.
    bool run();
    // Exports to this file without asking; false when the user cancelled.
    bool exportTo(const QString& path, SheetExport::Format otherwise = SheetExport::Format::Xlsx);

    // Milliseconds an export runs before its progress bar shows (500); tests show it at once.
    static void setProgressDelay(int milliseconds);

private:
    Report& m_report;
    QWidget* m_parent;
};

} // namespace report
