#pragma once

#include <QSqlDriver>
#include <QString>
#include <atomic>

namespace hostdb {

// Qt SQL driver of the embedded host database. Opened like QOCI: driver name, database name
// (the folder of the schema files), user name and password. The password is checked against
// the stored salted hash when the connection opens.
class Driver final : public QSqlDriver
{
    Q_OBJECT
public:
    static constexpr const char* Name = "QORTASQLITE";
    // Registers the driver with QSqlDatabase under Name. Safe to call more than once.
    static void registerDriver();

    explicit Driver(QObject* parent = nullptr);
    ~Driver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QVariant handle() const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    struct Private;
    Private* d() const { return m_d; }

private:
    Private* m_d;
};

// Instruments for benchmarks and failure tests, shared by every connection of the process.
namespace instruments {
// Statements sent to the embedded driver: each execution counts once, a block included.
qint64 statementCount();
void resetStatementCount();
// The Nth statement from now (1 = the next one) fails with ORA-03113 and drops the connection
// when dropConnection is true, or with ORA-20999 "falha injetada" otherwise. 0 switches off.
void failStatement(qint64 n, bool dropConnection = false);
// Every statement text the driver received, since the last clear (Oracle text as sent).
QStringList receivedStatements();
void clearReceivedStatements();
void setRecordStatements(bool on);
} // namespace instruments

} // namespace hostdb
