/*
 * Converts an ordering list to and from a single comma-separated string, quoting items only when
 * needed, and rewrites quoted descending items so the text reads as an SQL ordering.
 */
#include "framework/CommaText.h"

namespace {

constexpr QChar Aspas = u'"';
constexpr QChar Virgula = u',';

// Blanks and control characters: what separates items besides the comma.
bool ehBranco(QChar c)
{
    // Covers the space and every code unit below it.
    return c.unicode() <= u' ';
}

bool precisaAspas(const QString& item)
{
    for (const QChar c : item) {
        if (ehBranco(c) || c == Virgula || c == Aspas)
            return true;
    }
    return false;
}

QString entreAspas(const QString& item)
{
    QString doubled = item;
    doubled.replace(Aspas, QStringLiteral("\"\""));
    return Aspas + doubled + Aspas;
}

} // namespace

QString commaText(const QStringList& items)
{
    // Joined as is, a lone empty item would give empty text, the same as an empty list, so it is
    // written as a pair of quotes.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    written.reserve(items.size());
    for (const QString& item : items)
        written << (precisaAspas(item) ? entreAspas(item) : item);
    return written.join(Virgula);
}

QStringList fromCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    const auto skipBlanks = [&] {
        while (p < n && ehBranco(text[p]))
            ++p;
    };

    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == Aspas) {
            ++p;
            while (p < n) {
                if (text[p] == Aspas) {
                    if (p + 1 < n && text[p + 1] == Aspas) {
                        item += Aspas;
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
            // A double quote inside an unquoted item stays part of that item.
            while (p < n && !ehBranco(text[p]) && text[p] != Virgula)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        // A comma is optional between items: a b reads as the two items a and b.
        if (p < n && text[p] == Virgula) {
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
        // Example: in "NAME desc" the match starts at the blank; its six characters become a quote
        // followed by the five-character word, giving "NAME" desc.
        result.replace(at, Needle.size(), Aspas + word);
    }
    return result;
}
