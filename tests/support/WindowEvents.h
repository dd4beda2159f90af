#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// Minimises a shown window through its platform window, as the task bar does, and restores it:
// the window gets the spontaneous hide and show events of the window system, then becomes the
// active window again, as a user's restore leaves it.
inline bool minimiseAndRestore(QWidget* widget)
{
    QWindow* window = widget->windowHandle();
    if (!window)
        return false;
    window->setWindowState(Qt::WindowMinimized);
    if (!QTest::qWaitFor([widget] { return widget->isMinimized(); }))
        return false;
    window->setWindowState(Qt::WindowNoState);
    if (!QTest::qWaitFor([widget] { return !widget->isMinimized() && widget->isVisible(); }))
        return false;
    QApplication::setActiveWindow(widget);
    return QTest::qWaitForWindowActive(widget);
}

} // namespace testsupport
