#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace db {

class Query;

// The database component: a named connection that queries find by name ("Data_Base", compared
// case-insensitively) when they open. It either adopts an open Qt connection of the host
// (attach) or, when a query needs it while it has none, opens its own connection from its
// parameter list and runs the after-connect step on it.
class Database final : public QObject
{
    Q_OBJECT
public:
    // Registers the component under databaseName. Throws DatabaseError when a component with
    // that name already exists.
    explicit Database(const QString& databaseName, QObject* parent = nullptr);
    ~Database() override;

    // The registered component of that name (case-insensitive), or nullptr.
    static Database* find(const QString& databaseName);
    // Same, throwing DatabaseError when there is none.
    static Database& byName(const QString& databaseName);

    QString databaseName() const { return m_name; }

    // Parameter lines "NAME=VALUE" (connection parameters). The list can be replaced only while
    // the component is neither attached nor connected (as the host's hand-over requires).
    QStringList params() const { return m_params; }
    void setParams(const QStringList& lines);
    // Value of the parameter NAME (case-insensitive); empty when absent.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Qt driver used when the component opens its own connection ("QORTASQLITE", "QOCI", ...).
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString& driverName) { m_driverName = driverName; }

    // Runs right after the component opened a connection of its own (never on attach). A
    // failure there closes that connection again and propagates to whoever needed it.
    void setAfterConnect(std::function<void()> handler) { m_afterConnect = std::move(handler); }

    // Adopts the open Qt connection of that name (the host's session). Throws DatabaseError when
    // no such connection is open. A connection of the component's own is closed first.
    void attach(const QString& qtConnectionName);
    // Forgets the adopted connection; the host's connection stays open.
    void detach();
    bool isAttached() const { return !m_attachedName.isEmpty(); }
    // True when the component has a connection to run on: attached or its own open.
    bool isConnected() const;
    // Opens the component's own connection now (no-op when attached or connected).
    void open();
    // Closes every query on this database, then the own connection (or detaches).
    void close();

    // The connection to run on; opens the component's own connection when there is none.
    // Throws DatabaseError with the driver's text when that fails.
    QSqlDatabase connection();

    // Transactions on the connection; tracked by the component.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Closes every open query that runs on this database.
    void closeDatasets();
    QList<Query*> openDatasets() const { return m_datasets; }
    // Prepared cursors left by queries that let their statement go, kept for the next query that
    // runs the same text on the same connection.
    int idleCursors() const { return int(m_idleCursors.size()); }

private:
    friend class Query;
    void registerDataset(Query* query);
    void unregisterDataset(Query* query);
    void closeOwnConnection();
    void unprepareDatasets();
    // Idle prepared cursors: a query that lets its statement go leaves the cursor here, and the
    // next query that prepares the same text on the same connection takes it instead of preparing
    // again (routines run the same few statements through short-lived queries). The most recent
    // are kept; all are dropped with the connection.
    std::unique_ptr<QSqlQuery> takeIdleCursor(const QString& connection, const QString& text);
    void keepIdleCursor(const QString& connection, const QString& text, std::unique_ptr<QSqlQuery> cursor);
    void dropIdleCursors();

    QString m_name;
    QStringList m_params;
    QString m_driverName;
    std::function<void()> m_afterConnect;
    QString m_attachedName;
    QString m_ownName; // Qt connection name of the own connection, empty when none
    bool m_connecting = false;
    bool m_inTransaction = false;
    QList<Query*> m_datasets; // open queries
    QList<Query*> m_prepared; // queries holding a prepared statement on the connection
    struct IdleCursor
    {
        QString connection;
        QString text;
        std::unique_ptr<QSqlQuery> cursor;
    };
    std::vector<IdleCursor> m_idleCursors; // the most recently left last
};

} // namespace db
