#include "platform/report/ResolvedFont.h"

namespace report {

namespace {
QFont forPrinting(QFont font)
{
    font.setKerning(false);
    return font;
}
} // namespace

ResolvedFont::ResolvedFont(const QFont& font, const QPaintDevice* device)
    : font_(forPrinting(font)), metrics_(font_, device), ascent_(metrics_.ascent()),
      lineSpacing_(metrics_.lineSpacing())
{
    advances_.fill(-1);
}

qreal ResolvedFont::width(QStringView text) const
{
    qreal total = 0;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Beyond Latin-1, and at the f-ligatures some fonts have, only shaping gives the true width.
        if (code >= advances_.size() || (previous == u'f' && (code == u'f' || code == u'i' || code == u'l')))
            return metrics_.horizontalAdvance(text.toString());
        previous = code;
        qreal& advance = advances_[code];
        if (advance < 0)
            advance = metrics_.horizontalAdvance(c);
        total += advance;
    }
    return total;
}

} // namespace report
