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

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    // Pen width in report units; 0 is the thinnest visible line (1/96 inch).
    qreal penWidth() const { return m_penWidth; }
    void setPenWidth(qreal width) { m_penWidth = width; }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& color) { m_penColor = color; }
    Qt::PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(Qt::PenStyle style) { m_penStyle = style; }
    // Fill of a rectangle; an invalid colour leaves it empty.
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor& color) { m_brushColor = color; }

    void paint(RenderContext& context, QPointF bandOrigin) override;

private:
    Kind m_kind;
    qreal m_penWidth = 0;
    QColor m_penColor = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_brushColor;
};

} // namespace report
