#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

namespace report {

class Band;
struct RenderContext;

// Anything placed on a band. Positions and sizes are in the report's unit, relative to the band's
// top-left corner (the left page margin).
class Printable
{
public:
    explicit Printable(QString name = {});
    virtual ~Printable();
    Printable(const Printable&) = delete;
    Printable& operator=(const Printable&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    qreal left() const { return left_; }
    qreal top() const { return top_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    qreal right() const { return left_ + width_; }
    void setLeft(qreal left) { left_ = left; }
    void setTop(qreal top) { top_ = top; }
    void setWidth(qreal width) { width_ = width; }
    void setHeight(qreal height) { height_ = height; }
    void setGeometry(qreal left, qreal top, qreal width, qreal height);

    // A disabled printable is neither measured nor drawn.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Free for the report's own bookkeeping (for example "this picture was loaded already").
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Horizontal alignment: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter. It aligns a text in
    // its box and, with alignToBand, the box in its band.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // Placed against the band instead of at left(): the right edge for right alignment, the middle
    // for centred, the left edge for left alignment. Follows the band's width, so it stays in place
    // when the page turns to landscape.
    bool alignToBand() const { return alignToBand_; }
    void setAlignToBand(bool align) { alignToBand_ = align; }

    // The printable's own font; without one it takes its band's font, else the report's.
    bool hasOwnFont() const { return font_.has_value(); }
    QFont font() const;
    void setFont(const QFont& font) { font_ = font; }
    void clearFont() { font_.reset(); }

    Band* band() const { return band_; }

    // Engine interface, called by the renderer.
    // Once per rendering, with the device that is drawn on: resolve fonts, metrics and field kinds.
    virtual void prepare(RenderContext& context);
    // Whether this printable may make its band taller than designed.
    virtual bool stretches() const { return false; }
    // The height needed for the current row, in report units (only asked when stretches()).
    virtual qreal requiredHeight(RenderContext& context);
    // Draws at the band's origin (report units, page coordinates).
    virtual void paint(RenderContext& context, QPointF bandOrigin) = 0;

protected:
    // The box in band coordinates when the content is contentWidth wide (auto-sized printables), or
    // the designed width when contentWidth is negative.
    QRectF placedBox(qreal bandWidth, qreal contentWidth = -1, qreal boxHeight = -1) const;

private:
    friend class Band;

    QString name_;
    qreal left_ = 0;
    qreal top_ = 0;
    qreal width_ = 0;
    qreal height_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool alignToBand_ = false;
    std::optional<QFont> font_;
    Band* band_ = nullptr;
};

} // namespace report
