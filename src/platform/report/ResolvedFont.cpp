/*
 * Measures text as it will be drawn on one device. The font is copied with kerning turned off, its
 * ascent and line spacing are read once, and the advances of Latin-1 characters are cached on
 * first use, so a line's width is usually a sum of cached values.
 */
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
    : m_font(forPrinting(font)), m_metrics(m_font, device), m_ascent(m_metrics.ascent()),
      m_lineSpacing(m_metrics.lineSpacing())
{
    // -1 marks a slot not yet measured; width() fills it the first time that character is met.
    m_advances.fill(-1);
}

qreal ResolvedFont::width(QStringView text) const
{
    qreal total = 0;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Beyond Latin-1, and at the f-ligatures some fonts have, only shaping gives the true width.
        if (code >= m_advances.size() || (previous == u'f' && (code == u'f' || code == u'i' || code == u'l')))
            return m_metrics.horizontalAdvance(text.toString());
        previous = code;
        qreal& advance = m_advances[code];
        if (advance < 0)
            advance = m_metrics.horizontalAdvance(c);
        total += advance;
    }
    return total;
}

} // namespace report
