#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/Mask.h"
#include "platform/report/TextPrintable.h"

namespace report {

// The current row's value of one field, formatted by its kind and mask (see appendFieldText).
class DataText final : public TextPrintable
{
public:
    explicit DataText(QString field = {}, QString name = {});

    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    // Reads the current row of another data source (positioned by the caller, never moved by the
    // report) instead of the report's.
    DataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DataSource* source) { m_dataSource = source; }
    const Mask& mask() const { return m_mask; }
    void setMask(const QString& mask) { m_mask = Mask(mask); }

    void prepare(RenderContext& context) override;

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    QString m_field;
    DataSource* m_dataSource = nullptr;
    Mask m_mask;
    FieldKind m_kind = FieldKind::Other;
};

} // namespace report
