// The transfer list sorted by a click on any of its column titles, in either direction, reads its
// first rows through indexes of the embedded database: the plan SQLite makes for the statement as
// the driver translates it has no sort of the whole result ("USE TEMP B-TREE FOR ORDER BY"), so
// the first page comes back as fast as the unsorted list's on any number of transfers.

#include "hostdb/DemoDatabase.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/Routines.h"
#include "hostdb/Session.h"
#include "hostdb/Translator.h"
#include "support/HostDb.h"
#include "transfer/TransferenciaSql.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"

#include <QDir>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

using namespace testsupport;

class tst_TitleSortIndexes final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPageWithoutSorting_data();
    void firstPageWithoutSorting();

private:
    // SQLite's plan for a statement of the library, as the driver translates it.
    QString planOf(const QStringList& oracleLines);

    std::unique_ptr<HostDb> m_demo;
    sqlite3* m_db = nullptr;
    std::unique_ptr<hostdb::Session> m_session;
};

void tst_TitleSortIndexes::initTestCase()
{
    // Enough transfers for the planner's statistics to tell the big table from the small ones.
    hostdb::DemoOptions options;
    options.transfers = 3000;
    options.itemsPerTransfer = 0;
    m_demo = std::make_unique<HostDb>(options);
    const QDir dir(m_demo->folder());
    QCOMPARE(sqlite3_open_v2(dir.absoluteFilePath(QStringLiteral("system.db")).toUtf8().constData(), &m_db,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    for (const QString& schema : hostdb::DemoDatabase::schemaNames()) {
        const QByteArray attach =
            QStringLiteral("ATTACH DATABASE '%1' AS %2")
                .arg(dir.absoluteFilePath(schema.toLower() + QStringLiteral(".db")), schema)
                .toUtf8();
        QCOMPARE(sqlite3_exec(m_db, attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    hostdb::Translator::createSessionTables(m_db);
    m_session = std::make_unique<hostdb::Session>();
    m_session->db = m_db;
    m_session->folder = dir.absolutePath();
    m_session->user = QStringLiteral("ALMOX");
    m_session->currentCompany = 1;
    hostdb::registerOracleFunctions(m_db, m_session.get());
    hostdb::Routines::registerFunctions(*m_session);
}

void tst_TitleSortIndexes::cleanupTestCase()
{
    sqlite3_close_v2(m_db);
    m_session.reset();
    m_demo.reset();
}

QString tst_TitleSortIndexes::planOf(const QStringList& oracleLines)
{
    static const hostdb::Translator translator(hostdb::Routines::catalog());
    const QByteArray sql =
        "EXPLAIN QUERY PLAN " + translator.translate(oracleLines.join(QStringLiteral("\r\n"))).sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return QStringLiteral("not prepared: ") + error;
    }
    QStringList plan;
    while (sqlite3_step(statement) == SQLITE_ROW)
        plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return plan.join(QStringLiteral(" | "));
}

void tst_TitleSortIndexes::firstPageWithoutSorting_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("clicks");
    QTest::newRow("as stored: newest first") << QString() << 0;
    for (const char* field : {"ID_TRANSFERENCIA", "DATA", "NOME_ALMOXARIFADO", "NOME_ALMOXARIFADO_DESTINO"}) {
        QTest::addRow("%s ascending", field) << QString::fromLatin1(field) << 1;
        QTest::addRow("%s descending", field) << QString::fromLatin1(field) << 2;
    }
}

void tst_TitleSortIndexes::firstPageWithoutSorting()
{
    QFETCH(QString, field);
    QFETCH(int, clicks);
    QStringList lines = TransferenciaSql::Q_Transferencia();
    for (int i = 0; i < clicks; ++i)
        lines = TF_Transferencia_Material_Almoxarifado::ordenaPorTitulo(lines, field);
    if (clicks > 0)
        QCOMPARE(lines.last(),
                 QStringLiteral(" ORDER BY ") + field + (clicks == 2 ? QStringLiteral(" DESC") : QString()));
    const QString plan = planOf(lines);
    QVERIFY2(plan.contains(QLatin1String("SCAN")), qPrintable(plan));
    QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE FOR ORDER BY")), qPrintable(plan));
}

QTEST_MAIN(tst_TitleSortIndexes)
#include "tst_titlesort_indexes.moc"
