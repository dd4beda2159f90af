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

    const QString& field() const { return field_; }
    void setField(const QString& field) { field_ = field; }
    // Reads the current row of another data source (positioned by the caller, never moved by the
    // report) instead of the report's.
    DataSource* dataSource() const { return dataSource_; }
    void setDataSource(DataSource* source) { dataSource_ = source; }
    const QString& lines() const { return lines_; }
    void setLines(const QString& lines) { lines_ = lines; }

    void prepare(RenderContext& context) override;

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    QString field_;
    DataSource* dataSource_ = nullptr;
    QString lines_;
    FieldKind kind_ = FieldKind::Text;
};

} // namespace report
