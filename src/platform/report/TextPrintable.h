#pragma once

#include "platform/report/Printable.h"
#include "platform/report/ResolvedFont.h"

#include <QColor>
#include <QTextLayout>

#include <memory>
#include <optional>

namespace report {

// The common part of every printable that shows one text: font, alignment, colours, automatic
// width and downward growth. Subclasses say only which text to show for the current row.
class TextPrintable : public Printable
{
public:
    using Printable::Printable;
    ~TextPrintable() override;

    // The box takes the text's width (up to the band's edge); the aligned edge stays in place.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }
    // Long text wraps at word boundaries and the box grows downward, stretching its band.
    bool autoStretch() const { return autoStretch_; }
    void setAutoStretch(bool stretch) { autoStretch_ = stretch; }
    // A transparent text shows the band's colour behind it; otherwise its box is filled.
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent) { transparent_ = transparent; }
    QColor background() const { return background_; }
    void setBackground(const QColor& color) { background_ = color; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }

    // The text this printable shows for the data source's current row.
    QString currentText(RenderContext& context);

    void prepare(RenderContext& context) override;
    bool stretches() const override { return autoStretch_; }
    qreal requiredHeight(RenderContext& context) override;
    void paint(RenderContext& context, QPointF bandOrigin) override;

protected:
    // Appends the text for the current row to out, which the caller has emptied.
    virtual void appendText(RenderContext& context, QString& out) = 0;

private:
    // Box width in report units for a text naturalWidth device pixels wide.
    qreal boxWidth(const RenderContext& context, qreal naturalWidth) const;
    // Lays out the wrapped text unless it is laid out already; returns its height in device pixels.
    qreal layOut(const RenderContext& context, const QString& text, qreal widthPixels);
    void paintWrapped(RenderContext& context, QPointF bandOrigin, const QString& text);

    bool autoSize_ = false;
    bool autoStretch_ = false;
    bool transparent_ = true;
    QColor background_ = Qt::white;
    QColor textColor_ = Qt::black;
    std::optional<ResolvedFont> resolved_;
    std::unique_ptr<QTextLayout> layout_;
    QString laidOutText_;
    qreal laidOutWidth_ = -1;
    qreal laidOutHeight_ = 0;
};

} // namespace report
