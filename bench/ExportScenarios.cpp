// The list's rows exported to a spreadsheet ("Exportar planilha..." of the preview of the list's
// listing, every status ticked): 1,000,000 rows to an XLSX workbook and to a CSV file. Against
// the same rows read straight from SQLite (their values turned into the QVariants our dataset
// holds, as every reference here does) and written by hand: with libxlsxwriter in its
// constant-memory mode, and with plain buffered writes to a file. And the peak memory of each
// export of 10,000 and of 1,000,000 rows, each in a process of its own.
//
// The hand-written side takes the columns (field, title, width) from the listing, the way a
// hand-written export would copy the list's design; reading, converting and writing it does on
// its own.

#include "BenchCommon.h"
#include "HostSession.h"
#include "ListScreen.h"
#include "RawDatabase.h"
#include "RawValues.h"
#include "Scenarios.h"

#include "framework/U_Listagem.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/SheetExport.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <QFileInfo>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>

namespace bench {

namespace {

// The big list (1,000,000 transfers unless --scale says otherwise) against this many.
constexpr int SmallRows = 10000;

// "&Imprime" of the list, then "Exportar planilha..." of its preview, to a file without asking.
qint64 exportListing(TF_Transferencia_Material_Almoxarifado& screen, const QString& path)
{
    // The listing is built from the screen's grid, so its columns are those DBGrid1 shows;
    // designOf repeats the same three steps so both sides export the same title and columns.
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + screen.windowTitle());
    report::SheetExport sheet(listagem.relatorio());
    // A false result from write is treated as a cancelled export and fails the scenario; rows() is
    // the count later compared with the hand-written side.
    if (!sheet.write(path))
        fail(QStringLiteral("the export was cancelled"));
    return sheet.rows();
}

// The listing's columns as a hand-written export would copy them.
struct Column
{
    QByteArray title;
    // -1 when the listing's field has no column in the raw statement; it is passed to
    // RawValues::read as it stands.
    int source = -1; // column of the raw statement
    // The listing's width rounded with qRound, so a width of 87.5 becomes 88 pixels.
    int pixels = 0;
};

struct Design
{
    QByteArray title;
    std::vector<Column> columns;
};

Design designOf(TF_Transferencia_Material_Almoxarifado& screen, RawDatabase& raw)
{
    TF_Listagem listagem;
    listagem.CriaRelatorio(screen.DBGrid1);
    listagem.setTitulo(QStringLiteral("Listagem ") + screen.windowTitle());
    // The lookup upper-cases each listing field, so a field "nome" finds the statement's column
    // "NOME".
    const QHash<QString, int> columnOf = raw.columnIndexes(RawTransferList);
    Design design;
    // Titles are kept as UTF-8 bytes because both hand-written writers take char data.
    design.title = listagem.relatorio().title().toUtf8();
    for (const report::SheetColumn& c : listagem.relatorio().sheet().columns)
        design.columns.push_back({c.title.toUtf8(), columnOf.value(c.field.toUpper(), -1), qRound(c.width)});
    return design;
}

// The hand-written XLSX export: the raw statement's values into libxlsxwriter.
qint64 rawXlsx(RawDatabase& raw, const Design& design, const QString& path, const QString& folder)
{
    // options.tmpdir points into this array's data, so the array is held in a local that lives
    // until workbook_close.
    QByteArray tmpdir = QFile::encodeName(folder);
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes rows to a temporary file as it goes, so cells
    // have to be written row by row in increasing order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        fail(QStringLiteral("libxlsxwriter could not start %1").arg(path));
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Planilha1");
    for (size_t c = 0; c < design.columns.size(); ++c)
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(design.columns[c].pixels),
                                    nullptr);
    // Rows 0 (title) and 1 (column titles) stay frozen; data starts at row 2.
    worksheet_freeze_panes(sheet, 2, 0);
    worksheet_write_string(sheet, 0, 0, design.title.constData(), bold);
    for (size_t c = 0; c < design.columns.size(); ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), design.columns[c].title.constData(), bold);

    sqlite3_stmt* statement = raw.prepare(RawTransferList);
    // One RawValues per statement, sized to its column count, turns each cell into the QVariant
    // the dataset would hold.
    RawValues values(sqlite3_column_count(statement));
    lxw_row_t row = 2;
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (size_t c = 0; c < design.columns.size(); ++c) {
            const QVariant v = values.read(statement, design.columns[c].source);
            switch (v.typeId()) {
            // Integers and doubles are both written as numbers; an integer above 2^53 loses
            // precision in the double.
            case QMetaType::LongLong:
            case QMetaType::Double:
                worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case QMetaType::QDateTime: {
                const QDateTime when = v.toDateTime();
                const QDate d = when.date();
                const QTime t = when.time();
                // Seconds go in as whole seconds; milliseconds of the time are dropped.
                lxw_datetime value{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &value,
                                         t == QTime(0, 0) ? date : dateTime);
                break;
            }
            // An invalid QVariant leaves the cell unwritten, so the spreadsheet shows it empty.
            case QMetaType::UnknownType:
                break;
            default:
                worksheet_write_string(sheet, row, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
        // row is the sheet row, two ahead of rows, the count returned.
        ++row;
        ++rows;
    }
    raw.finalize(statement);
    // The workbook is assembled into the file only on close, so a failure to write the file
    // surfaces here.
    if (workbook_close(book) != LXW_NO_ERROR)
        fail(QStringLiteral("libxlsxwriter could not write %1").arg(path));
    return rows;
}

// Writes value as exactly two digits, expecting 0 to 99: 7 becomes "07".
void appendTwo(std::string& out, int value)
{
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

// The hand-written CSV export: the raw statement's values straight into UTF-8 bytes.
qint64 rawCsv(RawDatabase& raw, const Design& design, const QString& path)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        fail(QStringLiteral("could not open %1").arg(path));
    // The line buffer starts with the UTF-8 byte-order mark so spreadsheet programs read the file
    // as UTF-8.
    std::string line = "\xEF\xBB\xBF";
    auto text = [&line](const QByteArray& bytes) {
        // A field is quoted when it holds the separator ';', a quote or a line break.
        const bool quoted =
            bytes.contains(';') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r');
        if (quoted)
            line += '"';
        // A field starting with = + - @ tab or CR gets a leading apostrophe so a spreadsheet does
        // not read it as a formula; when quoted, the apostrophe lands inside the quotes, as in
        // "'-5;x".
        if (!bytes.isEmpty() && std::strchr("=+-@\t\r", bytes.front()))
            line += '\'';
        for (const char c : bytes) {
            // Quotes are doubled inside the field, so a"b becomes a""b.
            if (c == '"')
                line += '"';
            line += c;
        }
        if (quoted)
            line += '"';
    };
    auto endLine = [&] {
        line += "\r\n";
        // The buffer is flushed only at a row end once it reaches 64 KiB, so one write can exceed
        // that by the last row.
        if (line.size() >= (1 << 16)) {
            std::fwrite(line.data(), 1, line.size(), file);
            line.clear();
        }
    };
    // The title row is padded with one separator per remaining column, so with three columns it
    // reads Title;; and keeps the column count.
    text(design.title);
    for (size_t c = 1; c < design.columns.size(); ++c)
        line += ';';
    endLine();
    for (size_t c = 0; c < design.columns.size(); ++c) {
        if (c > 0)
            line += ';';
        text(design.columns[c].title);
    }
    endLine();

    sqlite3_stmt* statement = raw.prepare(RawTransferList);
    RawValues values(sqlite3_column_count(statement));
    qint64 rows = 0;
    char number[32];
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (size_t c = 0; c < design.columns.size(); ++c) {
            if (c > 0)
                line += ';';
            const QVariant v = values.read(statement, design.columns[c].source);
            switch (v.typeId()) {
            case QMetaType::LongLong: {
                // 32 characters hold any 64-bit integer, at most 20 characters with its sign.
                const auto end = std::to_chars(number, number + sizeof number, v.toLongLong()).ptr;
                line.append(number, end);
                break;
            }
            case QMetaType::Double: {
                // Fifteen significant digits in general format, with the point turned into a
                // comma: 1234.5 becomes 1234,5, and very large or small values come out with an
                // exponent.
                const auto end = std::to_chars(number, number + sizeof number, v.toDouble(),
                                               std::chars_format::general, 15)
                                     .ptr;
                for (char* p = number; p < end; ++p)
                    line += *p == '.' ? ',' : *p;
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime when = v.toDateTime();
                const QDate d = when.date();
                appendTwo(line, d.day());
                line += '/';
                appendTwo(line, d.month());
                line += '/';
                // The year goes out as two pairs of digits: 2024 becomes "20" then "24".
                appendTwo(line, d.year() / 100);
                appendTwo(line, d.year() % 100);
                const QTime t = when.time();
                // As in the XLSX export, the time is left out at midnight.
                if (t != QTime(0, 0)) {
                    line += ' ';
                    appendTwo(line, t.hour());
                    line += ':';
                    appendTwo(line, t.minute());
                    line += ':';
                    appendTwo(line, t.second());
                }
                break;
            }
            case QMetaType::UnknownType:
                break;
            default:
                text(v.toString().toUtf8());
            }
        }
        endLine();
        ++rows;
    }
    raw.finalize(statement);
    // Whatever is left in the buffer after the last row is written here; a failing fclose is
    // reported as a failed write.
    std::fwrite(line.data(), 1, line.size(), file);
    if (std::fclose(file) != 0)
        fail(QStringLiteral("could not write %1").arg(path));
    return rows;
}

Outcome exportScenario(Context& context, bool xlsx)
{
    const QString folder = context.bigList();
    RawDatabase raw = context.serve(folder, EveryStatus);
    ListScreen list;
    list.tickEveryStatus();
    // The design comes from the same list screen the timed export uses, with every status ticked.
    const Design design = designOf(list.screen(), raw);

    // The temporary folder and both files are removed when it goes out of scope, so their sizes
    // are read before returning.
    QTemporaryDir dir;
    const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    const QString path = dir.filePath(QStringLiteral("listing") + suffix);
    const QString rawPath = dir.filePath(QStringLiteral("raw") + suffix);
    qint64 ours = 0, reference = 0;
    // Five pairs: a run lasts seconds and writes tens of megabytes, and with three the ratio moved
    // by a fifth between two runs of the same build.
    const double r = ratio(
        std::min(context.runs(), 5),
        [&] { return timed([&] { ours = exportListing(list.screen(), path); }); },
        [&] {
            return timed([&] {
                // The XLSX reference keeps its constant-memory temporary files in the same
                // temporary folder.
                reference = xlsx ? rawXlsx(raw, design, rawPath, dir.path()) : rawCsv(raw, design, rawPath);
            });
        });
    // Both counts have to match and exceed SmallRows, so a big list that came back small fails the
    // scenario.
    if (ours != reference || ours <= SmallRows)
        fail(QStringLiteral("%1 rows exported, %2 written by hand").arg(ours).arg(reference));
    const qint64 size = QFileInfo(path).size();
    const qint64 rawSize = QFileInfo(rawPath).size();
    // Sizes are shown in MB of 2^20 bytes with one decimal.
    return {r, QStringLiteral("%1 rows; files of %2 MB, by hand %3 MB")
                   .arg(ours)
                   .arg(double(size) / (1 << 20), 0, 'f', 1)
                   .arg(double(rawSize) / (1 << 20), 0, 'f', 1)};
}

} // namespace

// Runs in a process of its own: the library is loaded on the folder's session, the list exported
// once, and the peak resident size returned in kilobytes, or -1 when no row was exported.
long exportPeakChild(const QString& folder, const QString& format)
{
    HostSession host;
    host.use(folder);
    ListScreen list;
    list.tickEveryStatus();
    QTemporaryDir dir;
    if (exportListing(list.screen(), dir.filePath(QStringLiteral("listing.") + format)) <= 0)
        return -1;
    return peakResidentKilobytes();
}

Outcome exportXlsx(Context& context)
{
    return exportScenario(context, true);
}

Outcome exportCsv(Context& context)
{
    return exportScenario(context, false);
}

Outcome exportMemory(Context& context)
{
    double worst = 0;
    QStringList details;
    for (const char* format : {"xlsx", "csv"}) {
        const QString name = QString::fromLatin1(format);
        const long small = childNumber(
            {QStringLiteral("--child"), QStringLiteral("export"), context.listing(SmallRows), name});
        const long large =
            childNumber({QStringLiteral("--child"), QStringLiteral("export"), context.bigList(), name});
        if (small <= 0 || large <= 0)
            fail(QStringLiteral("the memory measurement of the %1 export failed").arg(name));
        // The score is the worst ratio of big to small peak over both formats: 80000 KB against
        // 40000 KB gives 2.0.
        worst = std::max(worst, double(large) / double(small));
        details << QStringLiteral("%1 peak %2 MB for %3 rows, %4 MB for the big list")
                       .arg(name.toUpper())
                       .arg(small / 1024)
                       .arg(SmallRows)
                       .arg(large / 1024);
    }
    return {worst, details.join(QStringLiteral("; "))};
}

} // namespace bench
