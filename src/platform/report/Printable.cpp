/*
 * Holds what every band item shares: a box in report units, a horizontal alignment and an optional
 * font that falls back to the band's font. It also computes where a box actually lands when its
 * content is auto-sized or when it is aligned against the band. Subclasses override prepare and
 * requiredHeight only when they measure content.
 */
#include "platform/report/Printable.h"

#include "platform/report/Band.h"

namespace report {

Printable::Printable(QString name) : m_name(std::move(name)) {}

Printable::~Printable() = default;

void Printable::setGeometry(qreal left, qreal top, qreal width, qreal height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void Printable::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, and with no horizontal flag left it falls back to left, so
    // placedBox always meets one of its three cases.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    if (m_alignment == Qt::Alignment())
        m_alignment = Qt::AlignLeft;
}

QFont Printable::font() const
{
    if (m_font)
        return *m_font;
    return m_band ? m_band->font() : QFont(QStringLiteral("Arial"), 10);
}

void Printable::prepare(RenderContext&) {}

qreal Printable::requiredHeight(RenderContext&)
{
    return m_height;
}

QRectF Printable::placedBox(qreal bandWidth, qreal contentWidth, qreal boxHeight) const
{
    const bool autoSized = contentWidth >= 0;
    const qreal w = autoSized ? contentWidth : m_width;
    const qreal h = boxHeight >= 0 ? boxHeight : m_height;
    qreal x = m_left;
    if (m_alignToBand) {
        // With bandWidth 190 and content 40 wide, right alignment gives x 150, centred gives 75
        // and left gives 0.
        if (m_alignment & Qt::AlignRight)
            x = bandWidth - w;
        else if (m_alignment & Qt::AlignHCenter)
            x = (bandWidth - w) / 2;
        else
            x = 0;
    } else if (autoSized) {
        // The content moves inside its designed box. With left 10, width 50 and content 20 wide,
        // right alignment gives x 40.
        if (m_alignment & Qt::AlignRight)
            x = right() - w;
        else if (m_alignment & Qt::AlignHCenter)
            x = m_left + (m_width - w) / 2;
    }
    return {x, m_top, w, h};
}

} // namespace report
