/*
 * Keeps a band's printables as owned pointers in insertion order and links each one back to the
 * band when adopting it. It answers lookups by name and reports the band's rightmost extent. The
 * font falls back to the report's when the band has none of its own.
 */
#include "platform/report/Band.h"

#include "platform/report/Report.h"

#include <algorithm>

namespace report {

Band::Band(Kind kind, Report& report) : m_kind(kind), m_report(report) {}

Band::~Band() = default;

QFont Band::font() const
{
    return m_font ? *m_font : m_report.font();
}

void Band::adopt(std::unique_ptr<Printable> printable)
{
    // Sets the back-link before the vector takes ownership.
    printable->m_band = this;
    m_printables.push_back(std::move(printable));
}

void Band::remove(Printable* printable)
{
    const auto it = std::find_if(m_printables.begin(), m_printables.end(),
                                 [printable](const auto& owned) { return owned.get() == printable; });
    if (it != m_printables.end())
        m_printables.erase(it);
}

Printable* Band::find(const QString& name) const
{
    for (const auto& printable : m_printables) {
        // Names match case-insensitively; with duplicate names the first added wins.
        if (printable->name().compare(name, Qt::CaseInsensitive) == 0)
            return printable.get();
    }
    return nullptr;
}

qreal Band::contentRight() const
{
    qreal right = 0;
    for (const auto& printable : m_printables)
        right = std::max(right, printable->right());
    return right;
}

} // namespace report
