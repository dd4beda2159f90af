#include "platform/report/Band.h"

#include "platform/report/Report.h"

#include <algorithm>

namespace report {

Band::Band(Kind kind, Report& report) : kind_(kind), report_(report) {}

Band::~Band() = default;

QFont Band::font() const
{
    return font_ ? *font_ : report_.font();
}

void Band::adopt(std::unique_ptr<Printable> printable)
{
    printable->band_ = this;
    printables_.push_back(std::move(printable));
}

void Band::remove(Printable* printable)
{
    const auto it = std::find_if(printables_.begin(), printables_.end(),
                                 [printable](const auto& owned) { return owned.get() == printable; });
    if (it != printables_.end())
        printables_.erase(it);
}

Printable* Band::find(const QString& name) const
{
    for (const auto& printable : printables_) {
        if (printable->name().compare(name, Qt::CaseInsensitive) == 0)
            return printable.get();
    }
    return nullptr;
}

qreal Band::contentRight() const
{
    qreal right = 0;
    for (const auto& printable : printables_)
        right = std::max(right, printable->right());
    return right;
}

} // namespace report
