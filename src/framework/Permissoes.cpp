/*
 * Reads the session's insert, update and delete denials in one select from DUAL; each flag is true
 * only when its value is exactly 1, and NVL turns a null into 0, so a null means allowed.
 */
#include "framework/Permissoes.h"

#include "platform/db/TemporaryQuery.h"

Permissoes Permissoes::le()
{
    db::TemporaryQuery q({QStringLiteral("SELECT NVL(qorta.pkg_qorta.get_NO_INSERT,0) NO_INSERT, "
                                         "NVL(qorta.pkg_qorta.get_NO_UPDATE,0) NO_UPDATE, "
                                         "NVL(qorta.pkg_qorta.get_NO_DELETE,0) NO_DELETE from DUAL")});
    q.open();
    Permissoes p;
    p.NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    p.NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    p.NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return p;
}
