#pragma once

#include <stdexcept>

namespace report {

// A report could not be produced: its output could not be opened or written.
class ReportError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace report
