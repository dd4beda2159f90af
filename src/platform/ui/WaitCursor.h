#pragma once

#include <Qt>

namespace ui {

// Shows the wait (hourglass) cursor over the whole application for its lifetime; the cursor is
// restored when it goes out of scope, also when an exception passes. Nests.
class WaitCursor final
{
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active = false;
};

} // namespace ui
