#pragma once

#include <QHash>
#include <QString>

namespace hostdb {

// The server routines that the embedded database knows, by their Oracle names.
// Functions are callable inside SQL expressions (registered as SQLite functions under
// Translator::sqliteFunctionName); procedures only as steps of an anonymous block.
class RoutineCatalog
{
public:
    enum class Kind
    {
        Function,
        Procedure
    };
    struct Entry
    {
        QString name; // canonical, upper case, dotted: "QORTA.PKG_QORTA.GET_EMPRESA"
        Kind kind;
        int minArgs;
        int maxArgs;
    };

    void addFunction(const QString& name, int minArgs, int maxArgs);
    void addProcedure(const QString& name, int minArgs, int maxArgs);
    // Case-insensitive lookup of a dotted name; nullptr when unknown.
    const Entry* find(const QString& dottedName) const;
    QList<Entry> entries() const { return m_entries.values(); }

private:
    QHash<QString, Entry> m_entries;
};

} // namespace hostdb
