/*
 * Turns exported rows into an XLSX file through libxlsxwriter: the constructor opens the workbook
 * and registers the fixed styles, startSheet() adds each sheet with its widths and frozen rows,
 * the cell calls write into the current row and endRow() moves to the next. Masks are translated
 * into spreadsheet number formats and registered once per pattern. finish() closes the workbook
 * and, if that fails, closes the work files still open; abandon() frees an unfinished workbook.
 * Library failures become SheetWriteError carrying errno, which is cleared before each call so an
 * unset one reads as 0.
 */
#include "platform/report/XlsxSheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

#include <xlsxwriter.h>

namespace report {

namespace {

// Quotes literal text for a spreadsheet number format.
void appendLiteral(QString& out, QStringView text)
{
    // An empty text adds nothing, not even an empty pair of quotes.
    if (text.isEmpty())
        return;
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1String("\"\\\"\""); // close, escaped quote, open again
        else
            out += c;
    }
    out += QLatin1Char('"');
}

// One section of a mask in the spreadsheet's notation: the same placeholders, grouping written
// as "#,##0" (a "," of ours anywhere groups thousands; of the spreadsheet's, after the digits,
// it divides by a thousand), every other character quoted as literal text.
QString sectionFormat(QStringView section)
{
    QString out;
    QString integer; // integer placeholders, to group when the section asks
    qsizetype integerAt = -1;
    bool thousands = false;
    bool decimal = false;
    QString literal;
    auto endLiteral = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    // Digits before the point are held back in `integer`, with the place they belong at in
    // `integerAt`, so the grouping can be added once the whole section is read; quoted runs and
    // other characters gather in `literal` until the next placeholder or point flushes them.
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            literal += section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char(',')) {
            thousands = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            endLiteral();
            if (decimal) {
                out += c;
            } else {
                if (integerAt < 0)
                    integerAt = out.size();
                integer += c;
            }
        } else if (c == QLatin1Char('.') && !decimal) {
            endLiteral();
            decimal = true;
            if (integerAt < 0)
                integerAt = out.size();
            out += QLatin1Char('.');
        } else if (c != QLatin1Char('.')) {
            literal += c;
        }
    }
    endLiteral();
    if (integerAt < 0)
        return out;
    // Example ",0.000": the comma sets thousands, "0" is held as the integer at 0 and out becomes
    // ".000"; the integer is padded to "###0", grouped as "#,##0" and inserted, giving
    // "#,##0.000".
    if (thousands) {
        if (integer.size() < 4)
            integer.prepend(QString(4 - integer.size(), QLatin1Char('#')));
        integer.insert(1, QLatin1Char(','));
    }
    out.insert(integerAt, integer);
    return out;
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& path, const QString& workFolder, QList<int> columnPixels,
                                 int frozenRows)
    : m_workFolder(QFile::encodeName(workFolder)), m_columnPixels(std::move(columnPixels)),
      m_frozenRows(frozenRows)
{
    lxw_workbook_options options{};
    // The tmpdir pointer points into the m_workFolder member, so it stays valid for as long as the
    // writer lives.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_workFolder.data();
    errno = 0;
    m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!m_workbook)
        throw SheetWriteError{errno};
    m_title = workbook_add_format(m_workbook);
    format_set_bold(m_title);
    format_set_font_size(m_title, 14);
    m_heading = workbook_add_format(m_workbook);
    format_set_bold(m_heading);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "dd/mm/yyyy");
    m_dateTime = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
    // Style 0 is no format at all, for the empty mask; number() also falls back to no format for a
    // style outside the list.
    m_numberStyles.append(nullptr); // the empty mask: the spreadsheet's general format
    m_styleOfMask.insert(QString(), 0);
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    abandon();
}

QString XlsxSheetWriter::numberFormat(const Mask& mask)
{
    QString out;
    const QString& pattern = mask.pattern();
    qsizetype start = 0;
    QChar quote;
    // One step past the end reads as a ';' so the last section is also flushed; a ';' inside
    // quotes does not split.
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const QChar c = i < pattern.size() ? pattern[i] : QChar(u';');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (start > 0)
                out += QLatin1Char(';');
            out += sectionFormat(QStringView(pattern).mid(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

int XlsxSheetWriter::numberStyle(const Mask& mask)
{
    // Styles are cached by pattern, so each mask adds one format to the workbook however many
    // cells use it.
    const auto known = m_styleOfMask.constFind(mask.pattern());
    if (known != m_styleOfMask.constEnd())
        return *known;
    lxw_format* format = workbook_add_format(m_workbook);
    format_set_num_format(format, numberFormat(mask).toUtf8().constData());
    m_numberStyles.append(format);
    const int style = int(m_numberStyles.size() - 1);
    m_styleOfMask.insert(mask.pattern(), style);
    return style;
}

void XlsxSheetWriter::check(int error)
{
    if (error != LXW_NO_ERROR)
        throw SheetWriteError{errno};
}

void XlsxSheetWriter::startSheet(int number)
{
    const QByteArray name = QStringLiteral("Planilha%1").arg(number).toUtf8();
    errno = 0;
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!m_sheet)
        throw SheetWriteError{errno};
    // Widths and frozen rows belong to each sheet, so every new sheet sets them again, and its
    // rows count from 0.
    for (int c = 0; c < m_columnPixels.size(); ++c)
        check(worksheet_set_column_pixels(m_sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(m_columnPixels[c]),
                                          nullptr));
    if (m_frozenRows > 0)
        worksheet_freeze_panes(m_sheet, lxw_row_t(m_frozenRows), 0);
    m_row = 0;
}

void XlsxSheetWriter::text(int column, QStringView text, Style style)
{
    lxw_format* format = style == Style::Title ? m_title : style == Style::Heading ? m_heading : nullptr;
    // Cut to CellText UTF-16 units before encoding; the bytes are kept in a member buffer reused
    // for every cell.
    m_utf8 = text.left(CellText).toUtf8();
    errno = 0;
    check(worksheet_write_string(m_sheet, m_row, lxw_col_t(column), m_utf8.constData(), format));
}

void XlsxSheetWriter::number(int column, double value, int style)
{
    errno = 0;
    check(worksheet_write_number(m_sheet, m_row, lxw_col_t(column), value, m_numberStyles.value(style)));
}

void XlsxSheetWriter::date(int column, const QDateTime& when)
{
    const QDate day = when.date();
    const QTime time = when.time();
    // Milliseconds are folded into the seconds; a time of exactly midnight picks the date-only
    // format.
    lxw_datetime value{day.year(),  day.month(),   day.day(),
                       time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    errno = 0;
    check(worksheet_write_datetime(m_sheet, m_row, lxw_col_t(column), &value,
                                   time == QTime(0, 0) ? m_date : m_dateTime));
}

void XlsxSheetWriter::finish()
{
    // The pointer is cleared before closing, so abandon() and the destructor never touch this
    // workbook again, whether or not the close succeeds.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        // errno is kept before releaseWorkFiles() can change it.
        const int cause = errno;
        releaseWorkFiles();
        throw SheetWriteError{cause};
    }
}

void XlsxSheetWriter::releaseWorkFiles() noexcept
{
    // When it fails to assemble the file, libxlsxwriter (1.1) leaves the temporary files of its
    // sheets open: deleted already, they would keep their room on the disk until the host exits.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(m_workFolder)).canonicalFilePath()) + '/';
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(entry)).constData(), target, sizeof target);
        // A failed readlink, or a target that filled the buffer and may be cut, is skipped.
        if (length <= 0 || size_t(length) >= sizeof target)
            continue;
        const QByteArray link(target, length);
        if (link.startsWith(folder) && link.endsWith(" (deleted)"))
            ::close(entry.toInt());
    }
}

void XlsxSheetWriter::abandon() noexcept
{
    if (m_workbook)
        lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

} // namespace report
