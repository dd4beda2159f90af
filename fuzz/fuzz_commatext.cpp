// Comma text, the one-string form of an ordering list: writing a list and reading it back gives
// the list; whatever text is read gives a list that survives the same round trip; AjustaDesc only
// moves double quotes and leaves no quote right after a "desc".

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "framework/CommaText.h"

#include <algorithm>

using fuzz::require;

namespace {

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The pieces of the input as a list.
    const QStringList items = fuzz::FuzzInput(data, size).texts();
    require(fromCommaText(commaText(items)) == items, "a list reads back from its comma text");

    // The whole input as a comma text typed or stored anywhere.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList read = fromCommaText(text);
    require(fromCommaText(commaText(read)) == read, "a list read from any text survives the round trip");
    for (const QString& item : read) {
        const bool quoted = std::any_of(
            item.begin(), item.end(), [](QChar c) { return c.unicode() <= u' ' || c == u',' || c == u'"'; });
        require(quoted == commaText({item}).startsWith(QLatin1Char('"')) || item.isEmpty(),
                "an item is written in quotes exactly when it holds a blank, a comma or a quote");
    }

    const QString adjusted = AjustaDesc(text);
    require(adjusted.size() == text.size(), "AjustaDesc keeps the length");
    require(withoutQuotes(adjusted) == withoutQuotes(text), "AjustaDesc only moves double quotes");
    require(!adjusted.contains(QStringLiteral(" desc\""), Qt::CaseInsensitive),
            "AjustaDesc leaves no double quote right after desc");
    return 0;
}
