#include "shell/QueryDataSource.h"

#include "platform/db/Query.h"

bool QueryDataSource::first()
{
    if (!m_query.isActive())
        m_query.open();
    m_query.first();
    return !m_query.isEmpty() && !m_query.eof();
}

bool QueryDataSource::next()
{
    m_query.next();
    return !m_query.eof();
}

QVariant QueryDataSource::value(const QString& field) const
{
    const db::Field* f = m_query.findField(field);
    return f ? f->value() : QVariant();
}

report::FieldKind QueryDataSource::kind(const QString& field) const
{
    const db::Field* f = m_query.findField(field);
    if (!f)
        return report::FieldKind::Other;
    if (db::isNumericType(f->dataType()))
        return report::FieldKind::Number;
    if (db::isDateType(f->dataType()))
        return report::FieldKind::DateTime;
    if (f->dataType() == db::FieldType::String || f->dataType() == db::FieldType::Memo)
        return report::FieldKind::Text;
    return report::FieldKind::Other;
}
