#pragma once

#include <exception>

namespace ui {

// The silent abort: thrown by a check that has already shown its own message. The guard that
// runs every event handler drops it without telling anyone.
class Abort final : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace ui
