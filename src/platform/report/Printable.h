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

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    qreal left() const { return m_left; }
    qreal top() const { return m_top; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    qreal right() const { return m_left + m_width; }
    void setLeft(qreal left) { m_left = left; }
    void setTop(qreal top) { m_top = top; }
    void setWidth(qreal width) { m_width = width; }
    void setHeight(qreal height) { m_height = height; }
    void setGeometry(qreal left, qreal top, qreal width, qreal height);

    // A disabled printable is neither measured nor drawn.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Free for the report's own bookkeeping (for example "this picture was loaded already").
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Horizontal alignment: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter. It aligns a text in
    // its box and, with alignToBand, the box in its band.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Placed against the band instead of at left(): the right edge for right alignment, the middle
    // for centred, the left edge for left alignment. Follows the band's width, so it stays in place
    // when the page turns to landscape.
    bool alignToBand() const { return m_alignToBand; }
    void setAlignToBand(bool align) { m_alignToBand = align; }

    // The printable's own font; without one it takes its band's font, else the report's.
    bool hasOwnFont() const { return m_font.has_value(); }
    QFont font() const;
    void setFont(const QFont& font) { m_font = font; }
    void clearFont() { m_font.reset(); }

    Band* band() const { return m_band; }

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

    QString m_name;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_width = 0;
    qreal m_height = 0;
    bool m_enabled = true;
    int m_tag = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_alignToBand = false;
    std::optional<QFont> m_font;
    Band* m_band = nullptr;
};

} // namespace report
