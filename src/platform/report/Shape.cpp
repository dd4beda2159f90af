#include "platform/report/Shape.h"

#include "platform/report/RenderContext.h"

#include <QPen>

namespace report {

Shape::Shape(Kind kind, QString name) : Printable(std::move(name)), kind_(kind) {}

void Shape::paint(RenderContext& context, QPointF bandOrigin)
{
    const QRectF box = placedBox(context.bandWidth);
    const QRectF device((bandOrigin.x() + box.left()) * context.scaleX,
                        (bandOrigin.y() + box.top()) * context.scaleY, box.width() * context.scaleX,
                        box.height() * context.scaleY);
    const qreal thinnest = context.device->logicalDpiY() / 96.0;
    const qreal width = penWidth_ > 0 ? penWidth_ * context.scaleY : thinnest;
    QPainter& painter = *context.painter;
    painter.setPen(QPen(penColor_, width, penStyle_, Qt::FlatCap));
    switch (kind_) {
    case Kind::HorizontalLine:
        painter.drawLine(QPointF(device.left(), device.center().y()),
                         QPointF(device.right(), device.center().y()));
        break;
    case Kind::VerticalLine:
        painter.drawLine(QPointF(device.center().x(), device.top()),
                         QPointF(device.center().x(), device.bottom()));
        break;
    case Kind::Rectangle:
        painter.setBrush(brushColor_.isValid() ? QBrush(brushColor_) : QBrush());
        painter.drawRect(device);
        painter.setBrush(QBrush());
        break;
    }
    context.forgetPainterState();
}

} // namespace report
