#pragma once

#include "platform/report/TextPrintable.h"

namespace report {

// A fixed text.
class Label final : public TextPrintable
{
public:
    explicit Label(QString text = {}, QString name = {});

    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

protected:
    void appendText(RenderContext& context, QString& out) override;

private:
    QString text_;
};

} // namespace report
