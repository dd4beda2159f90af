/*
 * Keeps routine entries in a hash keyed by the upper-cased name, so adding and lookup ignore case;
 * adding a name again replaces the earlier entry.
 */
#include "hostdb/RoutineCatalog.h"

namespace hostdb {

void RoutineCatalog::addFunction(const QString& name, int minArgs, int maxArgs)
{
    const QString key = name.toUpper();
    m_entries.insert(key, Entry{key, Kind::Function, minArgs, maxArgs});
}

void RoutineCatalog::addProcedure(const QString& name, int minArgs, int maxArgs)
{
    const QString key = name.toUpper();
    m_entries.insert(key, Entry{key, Kind::Procedure, minArgs, maxArgs});
}

const RoutineCatalog::Entry* RoutineCatalog::find(const QString& dottedName) const
{
    const auto it = m_entries.constFind(dottedName.toUpper());
    // The pointer refers into the hash and is valid only until the hash changes.
    return it == m_entries.cend() ? nullptr : &it.value();
}

} // namespace hostdb
