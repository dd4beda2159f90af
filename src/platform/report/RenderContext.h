#pragma once

#include "platform/report/FormatSettings.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QString>

namespace report {

class DataSource;
class Report;

// The state a rendering shares with the printables it draws. Positions handed to printables are
// in report units; scaleX/scaleY turn them into device pixels.
struct RenderContext
{
    QPainter* painter = nullptr; // null while the page is only measured
    const QPaintDevice* device = nullptr;
    qreal scaleX = 1;
    qreal scaleY = 1;
    qreal bandWidth = 0;
    const Report* report = nullptr;
    DataSource* data = nullptr;
    bool hasRow = false;
    int pageNumber = 0;
    int pageCount = 0; // 0 while unknown
    int printedRows = 0;
    QDateTime issued;
    FormatSettings settings;
    QString text; // scratch buffer shared by the text printables, so rows allocate no strings

    // Switch the painter's font and pen only when they change: setting them is not free on a PDF.
    void useFont(const QFont& font)
    {
        if (&font != m_currentFont) {
            painter->setFont(font);
            m_currentFont = &font;
        }
    }
    void usePenColor(const QColor& color)
    {
        if (color != m_currentPenColor || !m_penSet) {
            painter->setPen(color);
            m_currentPenColor = color;
            m_penSet = true;
        }
    }
    // After anything else changed the painter's state.
    void forgetPainterState()
    {
        m_currentFont = nullptr;
        m_penSet = false;
    }

private:
    const QFont* m_currentFont = nullptr;
    QColor m_currentPenColor;
    bool m_penSet = false;
};

} // namespace report
