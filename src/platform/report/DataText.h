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

    const QString& field() const { return field_; }
    void setField(const QString& field) { field_ = field; }
    // Reads the current row of another data source (positioned by the caller, never moved by the
    // report) instead of the report's.
    DataSource* dataSource() const { return dataSource_; }
    void setDataSource(DataSource* source) { dataSource_ = source; }
    const Mask& mask() const { return mask_; }
    void setMask(const QString& mask) { mask_ = Mask(mask); }

    void prepare(RenderContext& context) override;

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    QString field_;
    DataSource* dataSource_ = nullptr;
    Mask mask_;
    FieldKind kind_ = FieldKind::Other;
};

} // namespace report
