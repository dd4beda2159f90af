#pragma once

#include "platform/report/Mask.h"
#include "platform/report/TextPrintable.h"

namespace report {

class DataSource;

// A running aggregate over the printed detail rows, typically shown in the summary band: the count
// of rows, or the sum of a numeric field (null values add nothing). Shown through a mask.
class Expression final : public TextPrintable
{
public:
    enum class Function
    {
        Count,
        Sum
    };

    explicit Expression(Function function = Function::Count, QString field = {}, QString name = {});

    Function function() const { return function_; }
    void setFunction(Function function) { function_ = function; }
    const QString& field() const { return field_; }
    void setField(const QString& field) { field_ = field; }
    const Mask& mask() const { return mask_; }
    void setMask(const QString& mask) { mask_ = Mask(mask); }

    double value() const { return function_ == Function::Count ? double(count_) : sum_; }

    // Called by the renderer at the start of a rendering and after each printed detail row.
    void reset();
    void accumulate(const DataSource& data);

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    Function function_;
    QString field_;
    Mask mask_;
    long long count_ = 0;
    double sum_ = 0;
};

} // namespace report
