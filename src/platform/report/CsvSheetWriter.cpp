/*
 * Builds each row as text in m_pending and converts it to UTF-8 into m_bytes once a row end finds
 * about a chunk gathered. It writes m_bytes to the descriptor when it reaches two chunks, or on
 * finish. Callers write cells by column and then call endRow, which pads the row to the declared
 * column count. finish writes the rest and closes, throwing SheetWriteError on failure; abandon,
 * also run by the destructor, closes without writing.
 */
#include "platform/report/CsvSheetWriter.h"

#include "platform/report/FormatSettings.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace report {

namespace {

// Text is turned into UTF-8 and written in pieces of about this many characters.
constexpr qsizetype Chunk = 1 << 16;

// Spreadsheets run a field that starts with one of these as a formula.
bool looksLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// Fields holding the separator, a quote mark or a line break are quoted.
bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case ';':
        case '"':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

// The settings of the file whatever the user's: "," as the decimal mark, no grouping.
const FormatSettings& csvSettings()
{
    static const FormatSettings settings;
    return settings;
}

} // namespace

CsvSheetWriter::CsvSheetWriter(const QString& path, int columns) : m_columns(columns)
{
    // Without O_CREAT the file must already exist; O_TRUNC empties it.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (m_fd < 0)
        throw SheetWriteError{errno};
    m_pending.reserve(Chunk + 1024);
    m_bytes.reserve(3 * Chunk + 4096);
    m_bytes.append("\xEF\xBB\xBF");
}

CsvSheetWriter::~CsvSheetWriter()
{
    abandon();
}

void CsvSheetWriter::moveTo(int column)
{
    // m_separators counts the ';' already written on this row, so moving to column 3 after column
    // 0 adds three, and a column already reached adds none.
    for (; m_separators < column; ++m_separators)
        m_pending += QLatin1Char(';');
}

void CsvSheetWriter::text(int column, QStringView text, Style)
{
    moveTo(column);
    const bool formula = looksLikeFormula(text);
    if (!needsQuotes(text)) {
        if (formula)
            m_pending += QLatin1Char('\'');
        m_pending += text;
        return;
    }
    m_pending += QLatin1Char('"');
    // Inside quotes the apostrophe goes after the opening quote mark, and each quote mark in the
    // text is doubled.
    if (formula)
        m_pending += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            m_pending += QLatin1Char('"');
        m_pending += c;
    }
    m_pending += QLatin1Char('"');
}

void CsvSheetWriter::number(int column, double value, int)
{
    moveTo(column);
    Mask::appendPlain(m_pending, value, csvSettings());
}

void CsvSheetWriter::date(int column, const QDateTime& when)
{
    // "dd/MM/yyyy HH:mm:ss" digit by digit: QDateTime::toString reads its format on every call.
    moveTo(column);
    const QDate day = when.date();
    const QTime time = when.time();
    const auto two = [this](int value) {
        m_pending += QLatin1Char(char('0' + value / 10 % 10));
        m_pending += QLatin1Char(char('0' + value % 10));
    };
    two(day.day());
    m_pending += QLatin1Char('/');
    two(day.month());
    m_pending += QLatin1Char('/');
    // The year goes out as two pairs of digits, e.g. year 987 as 09 and 87.
    two(day.year() / 100);
    two(day.year() % 100);
    // At midnight only the date is written.
    if (time == QTime(0, 0))
        return;
    m_pending += QLatin1Char(' ');
    two(time.hour());
    m_pending += QLatin1Char(':');
    two(time.minute());
    m_pending += QLatin1Char(':');
    two(time.second());
}

void CsvSheetWriter::endRow()
{
    moveTo(m_columns - 1);
    m_pending += QLatin1String("\r\n");
    m_separators = 0;
    // Rows gather in m_pending until about a chunk, then flush(false) converts them to bytes.
    if (m_pending.size() >= Chunk)
        flush(false);
}

void CsvSheetWriter::flush(bool all)
{
    m_bytes += m_pending.toUtf8();
    m_pending.resize(0);
    // A partial flush calls write only once two chunks of bytes have gathered.
    if (!all && m_bytes.size() < 2 * Chunk)
        return;
    const char* data = m_bytes.constData();
    qsizetype left = m_bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            // A signal interruption retries the write; short writes advance through the buffer
            // until it is empty.
            if (errno == EINTR)
                continue;
            throw SheetWriteError{errno};
        }
        data += written;
        left -= written;
    }
    m_bytes.resize(0);
}

void CsvSheetWriter::finish()
{
    flush(true);
    // The descriptor is cleared before close, so if close fails and throws, abandon in the
    // destructor does not close it again.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw SheetWriteError{errno};
}

void CsvSheetWriter::abandon() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace report
