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

    Kind kind() const { return m_kind; }
    Report& report() const { return m_report; }

    // Designed height in report units; stretching printables may make a printing taller.
    qreal height() const { return m_height; }
    void setHeight(qreal height) { m_height = height; }
    // Background colour; an invalid colour (the default) leaves the page as it is.
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The font of printables without their own; the report's font unless set.
    QFont font() const;
    void setFont(const QFont& font) { m_font = font; }
    // Lines along the band's edges.
    Qt::Edges frameEdges() const { return m_frameEdges; }
    void setFrameEdges(Qt::Edges edges) { m_frameEdges = edges; }
    QColor frameColor() const { return m_frameColor; }
    void setFrameColor(const QColor& color) { m_frameColor = color; }
    // Frame pen width in report units; 0 is the thinnest visible line.
    qreal frameWidth() const { return m_frameWidth; }
    void setFrameWidth(qreal width) { m_frameWidth = width; }

    void setBeforePrint(BeforePrint handler) { m_beforePrint = std::move(handler); }
    const BeforePrint& beforePrint() const { return m_beforePrint; }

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
    const std::vector<std::unique_ptr<Printable>>& printables() const { return m_printables; }
    Printable* find(const QString& name) const;
    template <class T> T* find(const QString& name) const { return dynamic_cast<T*>(find(name)); }
    // The right edge of the rightmost printable, or 0 for an empty band.
    qreal contentRight() const;

private:
    void adopt(std::unique_ptr<Printable> printable);

    Kind m_kind;
    Report& m_report;
    qreal m_height = 0;
    QColor m_color;
    bool m_enabled = true;
    std::optional<QFont> m_font;
    Qt::Edges m_frameEdges;
    QColor m_frameColor = Qt::black;
    qreal m_frameWidth = 0;
    BeforePrint m_beforePrint;
    std::vector<std::unique_ptr<Printable>> m_printables;
};

} // namespace report
