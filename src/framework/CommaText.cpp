#include "framework/CommaText.h"

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Comma = u',';

// Blanks and control characters: what separates items besides the comma.
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

bool needsQuotes(const QString& item)
{
    for (const QChar c : item) {
        if (isBlank(c) || c == Comma || c == Quote)
            return true;
    }
    return false;
}

QString quoted(const QString& item)
{
    QString doubled = item;
    doubled.replace(Quote, QStringLiteral("\"\""));
    return Quote + doubled + Quote;
}

} // namespace

QString commaText(const QStringList& items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    written.reserve(items.size());
    for (const QString& item : items)
        written << (needsQuotes(item) ? quoted(item) : item);
    return written.join(Comma);
}

QStringList fromCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    const auto skipBlanks = [&] {
        while (p < n && isBlank(text[p]))
            ++p;
    };

    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == Quote) {
            ++p;
            while (p < n) {
                if (text[p] == Quote) {
                    if (p + 1 < n && text[p + 1] == Quote) {
                        item += Quote;
                        p += 2;
                        continue;
                    }
                    ++p; // the closing quote
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !isBlank(text[p]) && text[p] != Comma)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        if (p < n && text[p] == Comma) {
            if (p + 1 == n)
                items << QString();
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString AjustaDesc(const QString& ordering)
{
    static const QString Needle = QStringLiteral(" desc\"");
    QString result = ordering;
    // Each rewrite moves a quote five characters to the left, so this ends.
    for (qsizetype at = result.indexOf(Needle, 0, Qt::CaseInsensitive); at >= 0;
         at = result.indexOf(Needle, 0, Qt::CaseInsensitive)) {
        const QString word = result.mid(at, 5); // the blank and the word as written
        result.replace(at, Needle.size(), Quote + word);
    }
    return result;
}
