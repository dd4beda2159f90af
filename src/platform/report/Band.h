#pragma once

#include "platform/report/Printable.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace report {

class Report;

// A horizontal strip of a report, as wide as the page between its margins, holding printables.
class Band final
{
public:
    enum class Kind
    {
        PageHeader,
        ColumnHeader,
        Detail,
        Summary,
        PageFooter
    };
    // Called before each printing of the band; may change the band (its colour, its printables) or
    // clear `print` to leave this printing out.
    using BeforePrint = std::function<void(Band& band, bool& print)>;

    Band(Kind kind, Report& report);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Kind kind() const { return kind_; }
    Report& report() const { return report_; }

    // Designed height in report units; stretching printables may make a printing taller.
    qreal height() const { return height_; }
    void setHeight(qreal height) { height_ = height; }
    // Background colour; an invalid colour (the default) leaves the page as it is.
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The font of printables without their own; the report's font unless set.
    QFont font() const;
    void setFont(const QFont& font) { font_ = font; }
    // Lines along the band's edges.
    Qt::Edges frameEdges() const { return frameEdges_; }
    void setFrameEdges(Qt::Edges edges) { frameEdges_ = edges; }
    QColor frameColor() const { return frameColor_; }
    void setFrameColor(const QColor& color) { frameColor_ = color; }
    // Frame pen width in report units; 0 is the thinnest visible line.
    qreal frameWidth() const { return frameWidth_; }
    void setFrameWidth(qreal width) { frameWidth_ = width; }

    void setBeforePrint(BeforePrint handler) { beforePrint_ = std::move(handler); }
    const BeforePrint& beforePrint() const { return beforePrint_; }

    // Creates a printable on this band, owned by it: band.add<Label>("Data :").
    template <class T, class... Args> T& add(Args&&... args)
    {
        static_assert(std::is_base_of_v<Printable, T>);
        auto printable = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *printable;
        adopt(std::move(printable));
        return result;
    }
    // Deletes a printable of this band.
    void remove(Printable* printable);
    const std::vector<std::unique_ptr<Printable>>& printables() const { return printables_; }
    Printable* find(const QString& name) const;
    template <class T> T* find(const QString& name) const { return dynamic_cast<T*>(find(name)); }
    // The right edge of the rightmost printable, or 0 for an empty band.
    qreal contentRight() const;

private:
    void adopt(std::unique_ptr<Printable> printable);

    Kind kind_;
    Report& report_;
    qreal height_ = 0;
    QColor color_;
    bool enabled_ = true;
    std::optional<QFont> font_;
    Qt::Edges frameEdges_;
    QColor frameColor_ = Qt::black;
    qreal frameWidth_ = 0;
    BeforePrint beforePrint_;
    std::vector<std::unique_ptr<Printable>> printables_;
};

} // namespace report
