#pragma once

#include <QString>

#include <string>

namespace fuzz {

// Ends the run as a crash, which libFuzzer records with the input that caused it and a replay
// reports with the corpus file's name: a property of the routine under test does not hold.
// The detail (the statement at fault, say) is printed with it.
[[noreturn]] void fail(const char* property, const QString& detail = {});

inline void require(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

// The corpus file being replayed, named in the failure report.
void setInputName(const std::string& name);

} // namespace fuzz
