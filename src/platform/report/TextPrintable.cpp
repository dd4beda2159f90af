#include "platform/report/TextPrintable.h"

#include "platform/report/RenderContext.h"

#include <QTextOption>

#include <algorithm>

namespace report {

TextPrintable::~TextPrintable() = default;

QString TextPrintable::currentText(RenderContext& context)
{
    QString text;
    appendText(context, text);
    return text;
}

void TextPrintable::prepare(RenderContext& context)
{
    resolved_.emplace(font(), context.device);
    layout_.reset();
    laidOutText_.clear();
    laidOutWidth_ = -1;
}

qreal TextPrintable::boxWidth(const RenderContext& context, qreal naturalWidth) const
{
    if (!autoSize_)
        return width();
    qreal room = context.bandWidth;
    if (!alignToBand()) {
        if (alignment() & Qt::AlignRight)
            room = right();
        else if (!(alignment() & Qt::AlignHCenter))
            room = context.bandWidth - left();
    }
    return std::min(naturalWidth / context.scaleX, std::max<qreal>(room, 0));
}

qreal TextPrintable::layOut(const RenderContext& context, const QString& text, qreal widthPixels)
{
    if (layout_ && widthPixels == laidOutWidth_ && text == laidOutText_)
        return laidOutHeight_;

    QString prepared = text;
    prepared.remove(QLatin1Char('\r'));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout_ =
        std::make_unique<QTextLayout>(prepared, resolved_->font(), const_cast<QPaintDevice*>(context.device));
    QTextOption option(alignment() | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    qreal y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(widthPixels);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    laidOutText_ = text;
    laidOutWidth_ = widthPixels;
    laidOutHeight_ = y;
    return y;
}

qreal TextPrintable::requiredHeight(RenderContext& context)
{
    if (!autoStretch_)
        return height();
    QString& text = context.text;
    text.resize(0);
    appendText(context, text);
    if (text.isEmpty())
        return height();
    const qreal width = boxWidth(context, resolved_->width(text)) * context.scaleX;
    return std::max(height(), layOut(context, text, width) / context.scaleY);
}

void TextPrintable::paintWrapped(RenderContext& context, QPointF bandOrigin, const QString& text)
{
    const qreal widthUnits = boxWidth(context, resolved_->width(text));
    const qreal textHeight = text.isEmpty() ? 0 : layOut(context, text, widthUnits * context.scaleX);
    const QRectF box = placedBox(context.bandWidth, autoSize() ? widthUnits : -1,
                                 std::max(height(), textHeight / context.scaleY));
    const QRectF device((bandOrigin.x() + box.left()) * context.scaleX,
                        (bandOrigin.y() + box.top()) * context.scaleY, box.width() * context.scaleX,
                        box.height() * context.scaleY);
    if (!transparent_)
        context.painter->fillRect(device, background_);
    if (text.isEmpty())
        return;
    context.usePenColor(textColor_);
    layout_->draw(context.painter, device.topLeft());
    context.forgetPainterState();
}

void TextPrintable::paint(RenderContext& context, QPointF bandOrigin)
{
    QString& text = context.text;
    text.resize(0);
    appendText(context, text);
    if (autoStretch_) {
        paintWrapped(context, bandOrigin, text);
        return;
    }

    const qreal natural = text.isEmpty() ? 0 : resolved_->width(text);
    const QRectF box = placedBox(context.bandWidth, autoSize() ? boxWidth(context, natural) : -1);
    const qreal x = (bandOrigin.x() + box.left()) * context.scaleX;
    const qreal y = (bandOrigin.y() + box.top()) * context.scaleY;
    const qreal w = box.width() * context.scaleX;
    if (!transparent_)
        context.painter->fillRect(QRectF(x, y, w, box.height() * context.scaleY), background_);
    if (text.isEmpty())
        return;

    qreal textX = x;
    if (alignment() & Qt::AlignRight)
        textX = x + w - natural;
    else if (alignment() & Qt::AlignHCenter)
        textX = x + (w - natural) / 2;
    context.useFont(resolved_->font());
    context.usePenColor(textColor_);
    const QPointF baseline(textX, y + resolved_->ascent());
    // A text wider than its box is cut at the box, as the column next to it must stay readable.
    if (natural > w + 0.5) {
        context.painter->save();
        context.painter->setClipRect(
            QRectF(x, y, w, std::max(box.height() * context.scaleY, resolved_->lineSpacing())));
        context.painter->drawText(baseline, text);
        context.painter->restore();
        context.forgetPainterState();
    } else {
        context.painter->drawText(baseline, text);
    }
}

} // namespace report
