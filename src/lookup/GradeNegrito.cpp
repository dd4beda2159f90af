/*
 * Creates the query and the grid that the lookup dialogs use, with fixed object names; the grid is
 * bound to the query and read-only.
 */
#include "lookup/GradeNegrito.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QFont>
#include <QHeaderView>

db::Query* criaConsultaPesquisa(QObject* dono)
{
    auto* query = new db::Query(dono);
    query->setObjectName(QStringLiteral("Query"));
    query->setDatabaseName(QStringLiteral("Data_Base"));
    return query;
}

ui::DBGrid* criaGradeNegrito(QWidget* dono, db::Query* query)
{
    auto* grade = new ui::DBGrid(dono);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setQuery(query);
    grade->setReadOnly(true);
    // The header's own font is copied and only made bold, so its family and size stay.
    QFont negrito = grade->horizontalHeader()->font();
    negrito.setBold(true);
    grade->horizontalHeader()->setFont(negrito);
    return grade;
}
