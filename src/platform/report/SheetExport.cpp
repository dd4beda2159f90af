/*
 * Writes the report's sheet layout to a CSV or XLSX file. write() opens a temporary file beside
 * the target and picks a SheetWriter for the format. It writes a header block (title, facts,
 * column titles), then streams each data-source row through writeValue, repeating the header on a
 * new sheet whenever a sheet's data rows are full. The temporary file takes the target's name only
 * after the writer has finished. A SheetWriteError raised anywhere becomes a ReportError whose
 * message names the file and, when it can be told, why.
 */
#include "platform/report/SheetExport.h"

#include "platform/report/CsvSheetWriter.h"
#include "platform/report/DataSource.h"
#include "platform/report/FieldText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/XlsxSheetWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

// Progress is told after the first row and then once per this many rows.
constexpr qint64 ProgressEvery = 256;

// One value into its cell, taken as the listing prints it (see appendFieldText): numbers as
// numbers, dates as dates, null as an empty cell, anything else as text.
void writeValue(SheetWriter& writer, int column, const QVariant& value, FieldKind kind, int numberStyle,
                QString& scratch)
{
    // A null value writes nothing, so the cell stays empty.
    if (value.isNull())
        return;
    // A value that numberOf takes as a number goes in as a number, in the column's number style.
    if (const std::optional<double> number = numberOf(value, kind)) {
        writer.number(column, *number, numberStyle);
        return;
    }
    // A spreadsheet's dates begin in 1900: earlier ones stay text.
    if (const QDateTime when = dateOf(value, kind); when.isValid() && when.date().year() >= 1900) {
        writer.date(column, when);
        return;
    }
    scratch = value.toString();
    writer.text(column, scratch);
}

// Why a file could not be written, in the user's words.
QString reason(int error)
{
    // Groups error numbers into three user messages: no room (disk full, quota, file too big), no
    // permission (including a read-only filesystem), and missing folder. Any other number gives an
    // empty string, which callers treat as unknown.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("não há espaço livre no disco");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("não há permissão para gravar na pasta");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("a pasta não existe");
    default:
        return {};
    }
}

ReportError fileError(const QString& path, int error)
{
    // The error number is not always known (or was overwritten while the library cleaned up):
    // the folder tells the rest.
    const QString folder = QFileInfo(path).absolutePath();
    // When the error number gives no message, the folder is checked instead. A missing folder
    // counts as ENOENT and an unwritable one as EACCES; otherwise the message carries no reason.
    if (reason(error).isEmpty()) {
        if (!QFileInfo(folder).isDir())
            error = ENOENT;
        else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            error = EACCES;
    }
    const QString why = reason(error);
    // With ENOSPC the message ends in the disk-space reason; with error 0 and a writable folder it
    // is the plain sentence without a reason.
    const QString text = why.isEmpty()
                             ? QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path)
                             : QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(path, why);
    return ReportError(text.toStdString());
}

// The file being written, under a temporary name beside its target; removed unless committed.
class TemporaryTarget final
{
public:
    explicit TemporaryTarget(const QString& target) : m_target(target)
    {
        const QFileInfo info(target);
        // For /data/out.xlsx the temporary name is /data/.out.xlsx. followed by six random
        // characters. The file sits in the target's folder, so the final rename stays on one
        // filesystem.
        m_file.setFileTemplate(
            info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        m_file.setAutoRemove(true);
        // Cleared so that a failure which sets no errno reports 0, which fileError then resolves
        // from the folder.
        errno = 0;
        if (!m_file.open())
            throw SheetWriteError{errno};
        // Closed at once because only the name is needed and the writer opens the path itself.
        // Auto-removal still deletes the file when this object is destroyed uncommitted.
        m_file.close();
    }

    QString path() const { return m_file.fileName(); }
    QString folder() const { return QFileInfo(m_target).absolutePath(); }

    // Gives the file its name, with the permissions a new file gets (or the replaced one had).
    void commit()
    {
        const QByteArray from = QFile::encodeName(m_file.fileName());
        const QByteArray to = QFile::encodeName(m_target);
        struct stat existing;
        mode_t mode;
        // A replaced file keeps its permission bits. A new file gets 0666 less the umask (umask
        // 022 gives 0644) instead of the temporary file's own permissions.
        if (::stat(to.constData(), &existing) == 0) {
            mode = existing.st_mode & 07777;
        } else {
            // The umask can only be read by setting it, so it is set to 0 and restored at once.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        // rename replaces an existing target in one step. If chmod or rename fails, auto-removal
        // is still on and the temporary file goes away.
        if (::chmod(from.constData(), mode) != 0 || ::rename(from.constData(), to.constData()) != 0)
            throw SheetWriteError{errno};
        // The file now bears the target's name, so the destructor must not delete it.
        m_file.setAutoRemove(false);
    }

private:
    QString m_target;
    QTemporaryFile m_file;
};

// Ends a reading of the data source however the export ends.
struct Reading
{
    DataSource* source;
    // Runs on every way out of the reading: the normal end, a cancel's early return, or an
    // exception from the writer or the source.
    ~Reading()
    {
        if (source)
            source->finish();
    }
};

} // namespace

SheetExport::SheetExport(Report& report) : m_report(report) {}

SheetExport::Format SheetExport::formatOf(const QString& path, Format otherwise)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return Format::Csv;
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return Format::Xlsx;
    return otherwise;
}

bool SheetExport::write(const QString& path, Format format)
{
    // Reset first so rows() counts only this call, even when it is cancelled or throws.
    m_rows = 0;
    const SheetLayout& layout = m_report.sheet();
    const auto& columns = layout.columns;
    const qsizetype columnTotal = qsizetype(columns.size());
    // At least one column for the title, two when there are facts (label and value). With no
    // layout columns and some facts, a CSV still gets two columns.
    const int columnCount = std::max<int>(int(columns.size()), layout.facts.empty() ? 1 : 2);
    // Title row, column-title row and one row per fact: three facts make 5 header rows.
    const int headerRows = 2 + int(layout.facts.size());

    try {
        TemporaryTarget target(path);
        std::unique_ptr<SheetWriter> writer;
        if (format == Format::Csv) {
            writer = std::make_unique<CsvSheetWriter>(target.path(), columnCount);
        } else {
            QList<int> pixels;
            for (const SheetColumn& c : columns)
                pixels << qMax(1, qRound(m_report.toMillimetres(c.width) * 96 / 25.4));
            auto xlsx = std::make_unique<XlsxSheetWriter>(target.path(), target.folder(), pixels, headerRows);
            // A limit not above the header rows would leave no room for data, so it is ignored and
            // the writer's own limit stays.
            if (m_rowsPerSheet > headerRows)
                xlsx->setRowsPerSheet(m_rowsPerSheet);
            writer = std::move(xlsx);
        }

        QList<int> styles;
        for (const SheetColumn& c : columns)
            styles << writer->numberStyle(c.mask);
        QList<int> factStyles;
        for (const SheetFact& f : layout.facts)
            factStyles << writer->numberStyle(f.mask);
        QString scratch;

        auto header = [&](int sheet) {
            writer->startSheet(sheet);
            writer->text(0, m_report.title(), SheetWriter::Style::Title);
            writer->endRow();
            for (qsizetype i = 0; i < qsizetype(layout.facts.size()); ++i) {
                const SheetFact& fact = layout.facts[size_t(i)];
                writer->text(0, fact.label);
                // A fact reads from its own source if it has one, else from the report's. A fact
                // with no field prints its fixed value. On sheets after the first, the report's
                // source already stands on the row about to be written, so a field fact read from
                // it takes that row's value.
                DataSource* source = fact.source ? fact.source : m_report.dataSource();
                if (fact.field.isEmpty())
                    writeValue(*writer, 1, fact.value, FieldKind::Other, factStyles[i], scratch);
                else if (source)
                    writeValue(*writer, 1, source->value(fact.field), source->kind(fact.field), factStyles[i],
                               scratch);
                writer->endRow();
            }
            for (qsizetype c = 0; c < columnTotal; ++c)
                writer->text(int(c), columns[size_t(c)].title, SheetWriter::Style::Heading);
            writer->endRow();
        };

        int sheet = 1;
        header(sheet);
        DataSource* source = m_report.dataSource();
        if (source) {
            Reading reading{source};
            // An empty source still produces a committed file holding only the header.
            if (source->first()) {
                QList<FieldKind> kinds;
                QList<int> indexes;
                // Kinds and field indexes are looked up once. An index below 0 falls back to a
                // lookup by name on every row.
                for (const SheetColumn& c : columns) {
                    kinds << source->kind(c.field);
                    indexes << source->fieldIndex(c.field);
                }
                // With a limit of 100 rows and 5 header rows a sheet holds 95 data rows, so the
                // 96th row starts sheet 2.
                const qint64 rowsPerSheet = writer->rowsPerSheet() - headerRows;
                qint64 onSheet = 0;
                do {
                    // Checked before a row is written, so a new sheet starts only when another row
                    // exists, and no sheet ends with a bare header.
                    if (onSheet == rowsPerSheet) {
                        header(++sheet);
                        onSheet = 0;
                    }
                    for (qsizetype c = 0; c < columnTotal; ++c) {
                        const QVariant value = indexes[c] >= 0 ? source->valueAt(indexes[c])
                                                               : source->value(columns[size_t(c)].field);
                        writeValue(*writer, int(c), value, kinds[c], styles[c], scratch);
                    }
                    writer->endRow();
                    ++onSheet;
                    ++m_rows;
                    // Progress is told at rows 1, 256, 512 and so on. A false answer abandons the
                    // writer and returns before commit, so the temporary file is removed.
                    if (m_progress && (m_rows == 1 || m_rows % ProgressEvery == 0) && !m_progress(m_rows)) {
                        writer->abandon();
                        return false;
                    }
                } while (source->next());
            }
        }
        writer->finish();
        target.commit();
        return true;
    } catch (const SheetWriteError& failure) {
        // Only SheetWriteError is translated. Other exceptions, such as from the data source, pass
        // through as they are, and unwinding still removes the temporary file.
        throw fileError(path, failure.error);
    }
}

} // namespace report
