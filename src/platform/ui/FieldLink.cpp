#include "platform/ui/FieldLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace ui {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(db::DataSource* source)
{
    if (source == source_)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    source_ = source;
    if (source) {
        connections_ = {
            connect(source, &db::DataSource::activeChanged, this, &FieldLink::fieldDataChanged),
            connect(source, &db::DataSource::dataChanged, this, &FieldLink::fieldDataChanged),
            connect(source, &db::DataSource::fieldChanged, this,
                    [this](db::Field* changed) {
                        if (changed && changed == field())
                            emit fieldDataChanged();
                    }),
            connect(source, &db::DataSource::stateChanged, this, &FieldLink::stateChanged),
            connect(source, &db::DataSource::updateRecord, this, &FieldLink::updateRecord),
            connect(source, &QObject::destroyed, this, &FieldLink::fieldDataChanged),
        };
    }
    emit fieldDataChanged();
}

db::DataSource* FieldLink::dataSource() const
{
    return source_.data();
}

void FieldLink::setFieldName(const QString& name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    emit fieldDataChanged();
}

db::Field* FieldLink::field() const
{
    if (!source_ || fieldName_.isEmpty())
        return nullptr;
    db::Query* query = source_->dataSet();
    return query && query->isActive() ? query->findField(fieldName_) : nullptr;
}

bool FieldLink::isEditing() const
{
    const db::DatasetState state = source_ ? source_->state() : db::DatasetState::Inactive;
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
    return isEditing() || source_->edit();
}

} // namespace ui
