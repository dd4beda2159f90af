/*
 * Relays one Query's signals to data-aware controls. setDataSet replaces the connections and
 * announces each change with activeChanged, and state and edit still answer when there is no
 * query.
 */
#include "DataSource.h"

#include "Query.h"

namespace db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() = default;

void DataSource::setDataSet(Query* query)
{
    // Setting the same query again sends no activeChanged.
    if (query == m_query)
        return;
    // The old query's connections go first, so its signals no longer reach the controls.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_query = query;
    if (query) {
        m_connections = {
            connect(query, &Query::activeChanged, this, &DataSource::activeChanged),
            connect(query, &Query::stateChanged, this, &DataSource::stateChanged),
            connect(query, &Query::recordChanged, this, &DataSource::dataChanged),
            connect(query, &Query::fieldChanged, this, &DataSource::fieldChanged),
            connect(query, &Query::updateRecordRequested, this, &DataSource::updateRecord),
            connect(query, &QObject::destroyed, this,
                    [this] {
                        // When the query is destroyed, its connections are dropped and controls
                        // are told through activeChanged.
                        m_connections.clear();
                        emit activeChanged();
                    }),
        };
    }
    // activeChanged is also sent when the query is cleared to null.
    emit activeChanged();
}

DatasetState DataSource::state() const
{
    return m_query ? m_query->state() : DatasetState::Inactive;
}

bool DataSource::edit()
{
    if (!m_query || !m_query->isActive())
        return false;
    if (m_autoEdit && m_query->state() == DatasetState::Browse)
        m_query->edit();
    // With autoEdit off, or in a state other than Browse, this only reports whether the query is
    // already editing.
    return m_query->isEditing();
}

} // namespace db
