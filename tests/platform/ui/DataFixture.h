#pragma once

// Data-aware widget tests run on a fresh embedded host database, on rows of the utility table
// QORTA.CLAUSULA_IN under a key of their own: NUMERO 1, 2, 3 with CARACTER 'P', 'C', 'E' and
// the dates 05/03/2024, 06/03/2024, none.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/HostDb.h"

namespace uitest {

inline constexpr int Key = 77;

class DataFixture final
{
public:
    DataFixture() : connection_(host_.open(QStringLiteral("uitest")))
    {
        database_.attach(QStringLiteral("uitest"));
        testsupport::exec(connection_,
                          QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) "
                                         "VALUES (77, 1, TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'P')"));
        testsupport::exec(connection_,
                          QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) "
                                         "VALUES (77, 2, TO_DATE('06/03/2024', 'DD/MM/YYYY'), 'C')"));
        testsupport::exec(connection_,
                          QStringLiteral("INSERT INTO QORTA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) "
                                         "VALUES (77, 3, 'E')"));
        update_.setModifySql({QStringLiteral("UPDATE QORTA.CLAUSULA_IN"),
                              QStringLiteral("   SET NUMERO = :NUMERO, DATA = :DATA, CARACTER = :CARACTER"),
                              QStringLiteral(" WHERE CHAVE = :OLD_CHAVE AND NUMERO = :OLD_NUMERO")});
        query_.setObjectName(QStringLiteral("Q_Clausula"));
        query_.setDatabaseName(QStringLiteral("Data_Base"));
        query_.setSql({QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER"),
                       QStringLiteral("  FROM QORTA.CLAUSULA_IN"), QStringLiteral(" WHERE CHAVE = 77"),
                       QStringLiteral(" ORDER BY NUMERO")});
        query_.setCachedUpdates(true);
        query_.setUpdateObject(&update_);
        source_.setDataSet(&query_);
        query_.open();
    }

    db::Query& query() { return query_; }
    db::DataSource& source() { return source_; }
    db::Database& database() { return database_; }

    // Post, apply and commit, as a record editor saves.
    void save()
    {
        query_.post();
        database_.startTransaction();
        query_.applyUpdates();
        database_.commit();
        query_.commitUpdates();
    }

    // A column of the stored row NUMERO = numero, as the database has it now.
    QVariant stored(const QString& expression, int numero)
    {
        return testsupport::scalar(
            connection_, QStringLiteral("SELECT %1 FROM QORTA.CLAUSULA_IN WHERE CHAVE = 77 AND NUMERO = %2")
                             .arg(expression)
                             .arg(numero));
    }

private:
    testsupport::HostDb host_;
    QSqlDatabase connection_;
    db::Database database_{QStringLiteral("Data_Base")};
    db::UpdateSql update_;
    db::Query query_;
    db::DataSource source_;
};

} // namespace uitest
