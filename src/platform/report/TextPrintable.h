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
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }
    // Long text wraps at word boundaries and the box grows downward, stretching its band.
    bool autoStretch() const { return m_autoStretch; }
    void setAutoStretch(bool stretch) { m_autoStretch = stretch; }
    // A transparent text shows the band's colour behind it; otherwise its box is filled.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    QColor background() const { return m_background; }
    void setBackground(const QColor& color) { m_background = color; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }

    // The text this printable shows for the data source's current row.
    QString currentText(RenderContext& context);

    void prepare(RenderContext& context) override;
    bool stretches() const override { return m_autoStretch; }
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

    bool m_autoSize = false;
    bool m_autoStretch = false;
    bool m_transparent = true;
    QColor m_background = Qt::white;
    QColor m_textColor = Qt::black;
    std::optional<ResolvedFont> m_resolved;
    std::unique_ptr<QTextLayout> m_layout;
    QString m_laidOutText;
    qreal m_laidOutWidth = -1;
    qreal m_laidOutHeight = 0;
};

} // namespace report
