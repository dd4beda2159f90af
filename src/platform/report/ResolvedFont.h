#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>

class QPaintDevice;

namespace report {

// A font as it is drawn on one device, with its metrics and a table of character advances so that
// measuring a line of Latin text usually costs no text shaping. Kerning is off, as on the printers the
// reports were designed for, which also makes a line's width the sum of its advances.
class ResolvedFont final
{
public:
    ResolvedFont(const QFont& font, const QPaintDevice* device);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    // In device pixels.
    qreal ascent() const { return m_ascent; }
    qreal lineSpacing() const { return m_lineSpacing; }
    qreal width(QStringView text) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_ascent;
    qreal m_lineSpacing;
    mutable std::array<qreal, 256> m_advances;
};

} // namespace report
