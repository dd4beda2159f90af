/*
 * Small helpers that run pdftotext, pdfinfo and pdftoppm on a PDF and turn their output into page
 * texts, single values, positioned words or page images. Each helper goes through run, which waits
 * at most two minutes and gives an empty string on a timeout or a non-zero exit, so a missing tool
 * shows up as empty results and not as an exception.
 */
#pragma once

// Reads rendered PDF files back with the poppler tools, for the report tests.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pdfprobe {

// 72 points per inch divided by 25.4 millimetres per inch, about 2.835, converts report geometry
// in millimetres into PDF points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start also makes waitForFinished return false, so it too yields an
    // empty string.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, laid out as on the page (pdftotext -layout); pages in order.
inline QStringList pages(const QString& pdf)
{
    // pdftotext ends every page with a form feed, so the split leaves an empty piece after the
    // last page, which is dropped; an empty output likewise becomes an empty list.
    QStringList result =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!result.isEmpty() && result.last().trimmed().isEmpty())
        result.removeLast();
    return result;
}

inline QString info(const QString& pdf, const QString& key)
{
    const QString out = run(QStringLiteral("pdfinfo"), {pdf});
    // The line "Key:  value" is matched anywhere in the output, since MultilineOption anchors ^
    // and $ at each line; for "Pages:   3" the capture is "3".
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(out).captured(1).trimmed();
}

inline int pageCount(const QString& pdf)
{
    // An empty or unreadable answer converts to 0.
    return info(pdf, QStringLiteral("Pages")).toInt();
}

struct Word
{
    QString text;
    QRectF box; // points, from the page's top-left corner
    int page;
};

// Every word with its box (pdftotext -bbox).
inline QList<Word> words(const QString& pdf)
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // One pattern matches both page openings and words, so a single pass keeps document order: the
    // first page tag makes page 1, and each word takes the number of the page tag before it.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> result;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const double x1 = match.captured(1).toDouble();
        const double y1 = match.captured(2).toDouble();
        QString text = match.captured(5);
        // Undo the XML entities pdftotext writes into word text, so the text compares with what
        // the report printed.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        result.append(
            {text,
             QRectF(QPointF(x1, y1), QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
             page});
    }
    return result;
}

// Page 0 means any page; the first match in list order wins, and the pointer refers into the
// caller's list.
inline const Word* findWord(const QList<Word>& words, const QString& text, int page = 0)
{
    for (const Word& word : words) {
        if (word.text == text && (page == 0 || word.page == page))
            return &word;
    }
    return nullptr;
}
// The word points into the list: a temporary list would leave it dangling.
const Word* findWord(QList<Word>&& words, const QString& text, int page = 0) = delete;

// One page rasterised by pdftoppm.
inline QImage pageImage(const QString& pdf, int page, int dotsPerInch)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
         pdf, base});
    // With -singlefile pdftoppm writes base.png with no page suffix; QImage loads it here, before
    // the temporary folder is removed, and comes back null if nothing was written.
    return QImage(base + QStringLiteral(".png"));
}

} // namespace pdfprobe
