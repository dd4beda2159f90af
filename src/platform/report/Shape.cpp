/*
 * Draws a line or a rectangle. The printable's box, placed within the band width, is offset by the
 * band's origin and scaled to device pixels, then stroked with the shape's pen.
 */
#include "platform/report/Shape.h"

#include "platform/report/RenderContext.h"

#include <QPen>

namespace report {

Shape::Shape(Kind kind, QString name) : Printable(std::move(name)), m_kind(kind) {}

void Shape::paint(RenderContext& context, QPointF bandOrigin)
{
    const QRectF box = placedBox(context.bandWidth);
    const QRectF device((bandOrigin.x() + box.left()) * context.scaleX,
                        (bandOrigin.y() + box.top()) * context.scaleY, box.width() * context.scaleX,
                        box.height() * context.scaleY);
    // A pen width of 0 becomes one 96-dpi pixel in device pixels: on a 600 dpi device that is 600
    // / 96 = 6.25.
    const qreal thinnest = context.device->logicalDpiY() / 96.0;
    const qreal width = m_penWidth > 0 ? m_penWidth * context.scaleY : thinnest;
    QPainter& painter = *context.painter;
    painter.setPen(QPen(m_penColor, width, m_penStyle, Qt::FlatCap));
    switch (m_kind) {
    case Kind::HorizontalLine:
        painter.drawLine(QPointF(device.left(), device.center().y()),
                         QPointF(device.right(), device.center().y()));
        break;
    case Kind::VerticalLine:
        painter.drawLine(QPointF(device.center().x(), device.top()),
                         QPointF(device.center().x(), device.bottom()));
        break;
    case Kind::Rectangle:
        painter.setBrush(m_brushColor.isValid() ? QBrush(m_brushColor) : QBrush());
        painter.drawRect(device);
        // The brush is cleared again so later drawing on the same painter starts unfilled.
        painter.setBrush(QBrush());
        break;
    }
    context.forgetPainterState();
}

} // namespace report
