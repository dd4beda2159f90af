/*
 * Draws a subclass's text for the current row in its box, either as one line cut at the box or,
 * when auto-stretching, wrapped by a QTextLayout that grows the box downward. prepare() must run
 * first: it resolves the font for the render device, which every width and layout uses, and drops
 * the cached layout. requiredHeight() and paint() build the text in the context's shared buffer,
 * and a layout made while measuring is reused when painting the same text at the same width.
 */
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
    m_resolved.emplace(font(), context.device);
    m_layout.reset();
    m_laidOutText.clear();
    m_laidOutWidth = -1;
}

qreal TextPrintable::boxWidth(const RenderContext& context, qreal naturalWidth) const
{
    if (!m_autoSize)
        return width();
    // Room left for the box: the whole band when centred or aligned to the band, up to the box's
    // right edge when right-aligned, else from its left edge to the band's end. Example: band 200,
    // left 50 and a text 400 px wide at scale 2 give min(200, 150) = 150.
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
    // The cached layout is kept only while both the text and the width in pixels are unchanged.
    if (m_layout && widthPixels == m_laidOutWidth && text == m_laidOutText)
        return m_laidOutHeight;

    QString prepared = text;
    // Carriage returns are dropped and each newline becomes a line separator, which the layout
    // breaks on.
    prepared.remove(QLatin1Char('\r'));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(prepared, m_resolved->font(),
                                             const_cast<QPaintDevice*>(context.device));
    QTextOption option(alignment() | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    qreal y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(widthPixels);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_laidOutText = text;
    m_laidOutWidth = widthPixels;
    m_laidOutHeight = y;
    return y;
}

qreal TextPrintable::requiredHeight(RenderContext& context)
{
    if (!m_autoStretch)
        return height();
    // The context's shared buffer is emptied and refilled, as appendText expects an empty string.
    QString& text = context.text;
    text.resize(0);
    appendText(context, text);
    if (text.isEmpty())
        return height();
    const qreal width = boxWidth(context, m_resolved->width(text)) * context.scaleX;
    return std::max(height(), layOut(context, text, width) / context.scaleY);
}

void TextPrintable::paintWrapped(RenderContext& context, QPointF bandOrigin, const QString& text)
{
    const qreal widthUnits = boxWidth(context, m_resolved->width(text));
    const qreal textHeight = text.isEmpty() ? 0 : layOut(context, text, widthUnits * context.scaleX);
    const QRectF box = placedBox(context.bandWidth, autoSize() ? widthUnits : -1,
                                 std::max(height(), textHeight / context.scaleY));
    const QRectF device((bandOrigin.x() + box.left()) * context.scaleX,
                        (bandOrigin.y() + box.top()) * context.scaleY, box.width() * context.scaleX,
                        box.height() * context.scaleY);
    if (!m_transparent)
        context.painter->fillRect(device, m_background);
    if (text.isEmpty())
        return;
    context.usePenColor(m_textColor);
    m_layout->draw(context.painter, device.topLeft());
    context.forgetPainterState();
}

void TextPrintable::paint(RenderContext& context, QPointF bandOrigin)
{
    QString& text = context.text;
    text.resize(0);
    appendText(context, text);
    if (m_autoStretch) {
        paintWrapped(context, bandOrigin, text);
        return;
    }

    const qreal natural = text.isEmpty() ? 0 : m_resolved->width(text);
    const QRectF box = placedBox(context.bandWidth, autoSize() ? boxWidth(context, natural) : -1);
    const qreal x = (bandOrigin.x() + box.left()) * context.scaleX;
    const qreal y = (bandOrigin.y() + box.top()) * context.scaleY;
    const qreal w = box.width() * context.scaleX;
    if (!m_transparent)
        context.painter->fillRect(QRectF(x, y, w, box.height() * context.scaleY), m_background);
    if (text.isEmpty())
        return;

    qreal textX = x;
    // Aligned by the measured width inside the box: with w 100 and natural 60, right alignment
    // starts at x + 40 and centring at x + 20.
    if (alignment() & Qt::AlignRight)
        textX = x + w - natural;
    else if (alignment() & Qt::AlignHCenter)
        textX = x + (w - natural) / 2;
    context.useFont(m_resolved->font());
    context.usePenColor(m_textColor);
    const QPointF baseline(textX, y + m_resolved->ascent());
    // A text wider than its box is cut at the box, as the column next to it must stay readable.
    if (natural > w + 0.5) {
        // The clip is at least one line high, so a box shorter than the font still shows the text;
        // the painter's state is saved around it and the context is then told to forget what it
        // knew of the painter.
        context.painter->save();
        context.painter->setClipRect(
            QRectF(x, y, w, std::max(box.height() * context.scaleY, m_resolved->lineSpacing())));
        context.painter->drawText(baseline, text);
        context.painter->restore();
        context.forgetPainterState();
    } else {
        context.painter->drawText(baseline, text);
    }
}

} // namespace report
