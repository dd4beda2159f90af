/*
 * Asks for a file name and runs a SheetExport on it. A cancellable busy indicator appears only
 * when the export outlasts the progress delay. run() shows a save dialog whose default suffix
 * follows the chosen filter. exportTo() writes the file, letting the window process events at most
 * once per interval.
 */
#include "platform/report/SheetExportDialog.h"

#include "platform/report/Mask.h"
#include "platform/report/Report.h"
#include "platform/ui/ShowModal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

namespace report {

namespace {

// Shared by every dialog: setProgressDelay changes it for all later exports.
int progressDelay = 500;

// Lets the window breathe this often while the rows are written.
constexpr qint64 EventsEveryMs = 100;

} // namespace

const QString SheetExportDialog::Caption = QStringLiteral("Exportar planilha");
const QString SheetExportDialog::XlsxFilter = QStringLiteral("Pasta de trabalho do Excel (*.xlsx)");
const QString SheetExportDialog::CsvFilter = QStringLiteral("CSV separado por ponto e vírgula (*.csv)");

SheetExportDialog::SheetExportDialog(Report& report, QWidget* parent) : m_report(report), m_parent(parent) {}

void SheetExportDialog::setProgressDelay(int milliseconds)
{
    progressDelay = milliseconds;
}

bool SheetExportDialog::run()
{
    QFileDialog dialog(m_parent, Caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({XlsxFilter, CsvFilter});
    // The suffix is added before the dialog looks for a file to replace, so the question is
    // asked about the file that will be written.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // Changing the filter swaps the suffix added to a name typed without one.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == CsvFilter ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    if (ui::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The chosen filter is only a fallback: exportTo goes by the file's extension first, so a name
    // ending in .csv is CSV under either filter.
    const SheetExport::Format chosen =
        dialog.selectedNameFilter() == CsvFilter ? SheetExport::Format::Csv : SheetExport::Format::Xlsx;
    return exportTo(dialog.selectedFiles().constFirst(), chosen);
}

bool SheetExportDialog::exportTo(const QString& path, SheetExport::Format otherwise)
{
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer started;
    started.start();
    // Starts one interval in the past so the first call after the indicator appears already
    // processes events.
    qint64 lastEvents = -EventsEveryMs;
    const QString name = QFileInfo(path).fileName();

    SheetExport sheet(m_report);
    sheet.setProgress([&](qint64 rows) {
        const qint64 now = started.elapsed();
        // The indicator is created on the first progress call after the delay, so an export that
        // finishes sooner shows none.
        if (!progress && now >= progressDelay) {
            progress = std::make_unique<QProgressDialog>(m_parent);
            progress->setWindowTitle(Caption);
            progress->setCancelButtonText(QStringLiteral("Cancelar"));
            progress->setRange(0, 0); // the rows are read as they come: their number is not known
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        // Events, and with them the cancel button, are handled only here. Canceling makes this
        // return false, which stops the export.
        if (progress && (now - lastEvents >= EventsEveryMs || rows == 1)) {
            lastEvents = now;
            progress->setLabelText(QStringLiteral("Exportando \"%1\"...\nLinhas exportadas: %2")
                                       .arg(name, Mask(u",0").format(double(rows))));
            QApplication::processEvents();
            return !progress->wasCanceled();
        }
        return true;
    });
    return sheet.write(path, SheetExport::formatOf(path, otherwise));
}

} // namespace report
