#pragma once

#include "platform/report/Printable.h"

#include <QColor>

namespace report {

// A rule or a rectangle. A horizontal line runs across the box at its vertical middle (so a box of
// height 0 draws it at top()), a vertical line down the box at its horizontal middle.
class Shape final : public Printable
{
public:
    enum class Kind
    {
        HorizontalLine,
        VerticalLine,
        Rectangle
    };

    explicit Shape(Kind kind = Kind::HorizontalLine, QString name = {});

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    // Pen width in report units; 0 is the thinnest visible line (1/96 inch).
    qreal penWidth() const { return penWidth_; }
    void setPenWidth(qreal width) { penWidth_ = width; }
    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& color) { penColor_ = color; }
    Qt::PenStyle penStyle() const { return penStyle_; }
    void setPenStyle(Qt::PenStyle style) { penStyle_ = style; }
    // Fill of a rectangle; an invalid colour leaves it empty.
    QColor brushColor() const { return brushColor_; }
    void setBrushColor(const QColor& color) { brushColor_ = color; }

    void paint(RenderContext& context, QPointF bandOrigin) override;

private:
    Kind kind_;
    qreal penWidth_ = 0;
    QColor penColor_ = Qt::black;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    QColor brushColor_;
};

} // namespace report
