/*
 * Binds a control to one field through a source and a field name. setDataSource routes the
 * source's signals into fieldDataChanged, stateChanged and updateRecord. The field, the query
 * state and whether the field can be changed are all worked out from the current source each time
 * they are asked for. Controls answer fieldDataChanged by calling field() again.
 */
#include "platform/ui/FieldLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace ui {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(db::DataSource* source)
{
    // Setting the same source again keeps the existing connections and emits nothing.
    if (source == m_source)
        return;
    // Old connections are dropped first, so a former source can no longer make this link emit.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections = {
            connect(source, &db::DataSource::activeChanged, this, &FieldLink::fieldDataChanged),
            connect(source, &db::DataSource::dataChanged, this, &FieldLink::fieldDataChanged),
            connect(source, &db::DataSource::fieldChanged, this,
                    [this](db::Field* changed) {
                        // Only a change to the bound field is passed on; changes to other fields
                        // of the row are ignored. The null check stops a null argument from
                        // matching while field() is also null.
                        if (changed && changed == field())
                            emit fieldDataChanged();
                    }),
            connect(source, &db::DataSource::stateChanged, this, &FieldLink::stateChanged),
            connect(source, &db::DataSource::updateRecord, this, &FieldLink::updateRecord),
            connect(source, &QObject::destroyed, this, &FieldLink::fieldDataChanged),
        };
    }
    // This is emitted for a null source too, so the control clears what it showed.
    emit fieldDataChanged();
}

db::DataSource* FieldLink::dataSource() const
{
    return m_source.data();
}

void FieldLink::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    emit fieldDataChanged();
}

db::Field* FieldLink::field() const
{
    if (!m_source || m_fieldName.isEmpty())
        return nullptr;
    db::Query* query = m_source->dataSet();
    return query && query->isActive() ? query->findField(m_fieldName) : nullptr;
}

bool FieldLink::isEditing() const
{
    const db::DatasetState state = m_source ? m_source->state() : db::DatasetState::Inactive;
    return state == db::DatasetState::Edit || state == db::DatasetState::Insert;
}

bool FieldLink::canModify() const
{
    const db::Field* f = field();
    return f && !f->readOnly();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    // canModify only succeeds when field() found a field, and that needs a source, so m_source is
    // set here. When the query is already in Edit or Insert state, the source's edit() is not
    // called again.
    return isEditing() || m_source->edit();
}

} // namespace ui
