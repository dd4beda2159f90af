#pragma once

#include "platform/report/TextPrintable.h"

namespace report {

// A value the report itself knows, after an optional fixed prefix.
class SystemData final : public TextPrintable
{
public:
    enum class Kind
    {
        Date,              // issue date, short date format
        Time,              // issue time, long time format
        DateTime,          // both: "dd/MM/yyyy HH:mm:ss" with the default settings
        PageNumber,        // "3"
        PageCount,         // "7"; costs a layout pass over the data before drawing, in which the
                           // before-print handlers run too (band colours and enabled flags are
                           // restored after it)
        PageNumberOfCount, // "3 / 7"; as PageCount
        Title,             // the report's title
        DetailNumber       // the number of the detail row printed last
    };

    explicit SystemData(Kind kind = Kind::DateTime, QString name = {});

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }

    bool needsPageCount() const { return m_kind == Kind::PageCount || m_kind == Kind::PageNumberOfCount; }

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    Kind m_kind;
    QString m_prefix;
};

} // namespace report
