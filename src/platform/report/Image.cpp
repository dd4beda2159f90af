/*
 * Paints the picture stretched over its placed box. It turns band-relative report units into
 * device coordinates by adding the band origin and multiplying by the context's scales.
 */
#include "platform/report/Image.h"

#include "platform/report/RenderContext.h"

namespace report {

Image::Image(QString name) : Printable(std::move(name)) {}

void Image::paint(RenderContext& context, QPointF bandOrigin)
{
    if (m_picture.isNull())
        return;
    const QRectF box = placedBox(context.bandWidth);
    const QRectF device((bandOrigin.x() + box.left()) * context.scaleX,
                        (bandOrigin.y() + box.top()) * context.scaleY, box.width() * context.scaleX,
                        box.height() * context.scaleY);
    context.painter->drawImage(device, m_picture);
}

} // namespace report
