#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/TextPrintable.h"

namespace report {

// Word-wrapped text that grows downward and stretches its band: the current row's value of a
// field, or fixed lines when no field is set.
class Memo final : public TextPrintable
{
public:
    explicit Memo(QString field = {}, QString name = {});

    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    // Reads the current row of another data source (positioned by the caller, never moved by the
    // report) instead of the report's.
    DataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DataSource* source) { m_dataSource = source; }
    const QString& lines() const { return m_lines; }
    void setLines(const QString& lines) { m_lines = lines; }

    void prepare(RenderContext& context) override;

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    QString m_field;
    DataSource* m_dataSource = nullptr;
    QString m_lines;
    FieldKind m_kind = FieldKind::Text;
};

} // namespace report
