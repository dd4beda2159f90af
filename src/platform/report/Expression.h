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

    Function function() const { return m_function; }
    void setFunction(Function function) { m_function = function; }
    const QString& field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }
    const Mask& mask() const { return m_mask; }
    void setMask(const QString& mask) { m_mask = Mask(mask); }

    double value() const { return m_function == Function::Count ? double(m_count) : m_sum; }

    // Called by the renderer at the start of a rendering and after each printed detail row.
    void reset();
    void accumulate(const DataSource& data);

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    Function m_function;
    QString m_field;
    Mask m_mask;
    long long m_count = 0;
    double m_sum = 0;
};

} // namespace report
