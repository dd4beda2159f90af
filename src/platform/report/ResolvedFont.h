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

    const QFont& font() const { return font_; }
    const QFontMetricsF& metrics() const { return metrics_; }
    // In device pixels.
    qreal ascent() const { return ascent_; }
    qreal lineSpacing() const { return lineSpacing_; }
    qreal width(QStringView text) const;

private:
    QFont font_;
    QFontMetricsF metrics_;
    qreal ascent_;
    qreal lineSpacing_;
    mutable std::array<qreal, 256> advances_;
};

} // namespace report
