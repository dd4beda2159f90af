#pragma once

#include <QColor>

// The named colours the screens use, with fixed values so that every platform shows (and every
// test sees) the same ones.
namespace ui::colors {

// Background of read-only controls.
inline QColor buttonFace()
{
    return QColor(240, 240, 240);
}
// Background of editable controls.
inline QColor window()
{
    return QColor(Qt::white);
}
// Background of the columns the user types into ("the tooltip colour").
inline QColor infoBackground()
{
    return QColor(255, 255, 225);
}
inline QColor windowText()
{
    return QColor(Qt::black);
}
inline QColor highlightText()
{
    return QColor(Qt::white);
}
inline QColor navy()
{
    return QColor(0, 0, 128);
}

} // namespace ui::colors
