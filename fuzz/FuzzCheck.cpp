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
    if (!detail.isEmpty()) {
        // A NUL in the text would end the printed detail early.
        const QByteArray text = QString(detail).replace(QChar(0), QStringLiteral("\\0")).toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
    }
    std::fflush(stderr);
    std::abort();
}

void setInputName(const std::string& name)
{
    inputName() = name;
}

} // namespace fuzz
