#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

std::string& inputName()
{
    static std::string name;
    return name;
}

} // namespace

void fail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "property broken: %s\n", property);
    if (!inputName().empty())
        std::fprintf(stderr, "  input: %s\n", inputName().c_str());
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void setInputName(const std::string& name)
{
    inputName() = name;
}

} // namespace fuzz
