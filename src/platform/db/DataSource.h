#pragma once

#include "DatasetState.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace db {

class Field;
class Query;

// Connects one Query to data-aware controls. A control keeps a DataSource and a field name;
// it looks its Field up with dataSet()->findField(name) whenever activeChanged() arrives and
// reads/writes it through the Field API only.
//
//   activeChanged()        the query opened or closed (fields were recreated or are gone);
//                          also sent once when the data set is replaced and as the full
//                          refresh after Query::enableControls()
//   dataChanged()          the current row changed (moved, posted, cancelled, refreshed):
//                          re-read every field
//   stateChanged()         Browse/Edit/Insert changed (enable or lock editors)
//   fieldChanged(field)    one field of the current row was assigned: re-read that field
//   updateRecord()         the query is about to post: a control holding typed text that was
//                          not yet written must write it into its field now
//
// No notification arrives while the query's controls are disabled. Signals are emitted
// synchronously from inside query operations; a handler must not throw.
class DataSource final : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    Query* dataSet() const { return m_query; }
    void setDataSet(Query* query);

    // The query's state; Inactive when there is no query.
    DatasetState state() const;
    // Whether typing in a control puts the query into Edit state (default true).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // What a control calls when the user starts changing a value: with autoEdit, a query in
    // Browse state enters Edit state. Returns whether the query is now in Edit or Insert state.
    // May throw (beforeEdit handlers); call it through the UI's guarded handlers.
    bool edit();

signals:
    void dataChanged();
    void stateChanged();
    void fieldChanged(db::Field* field);
    void activeChanged();
    void updateRecord();

private:
    QPointer<Query> m_query;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = true;
};

} // namespace db
