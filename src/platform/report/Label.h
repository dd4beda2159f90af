/*
 * Declares a printable whose text is the fixed string it holds.
 */
#pragma once

#include "platform/report/TextPrintable.h"

namespace report {

// A fixed text.
class Label final : public TextPrintable
{
public:
    explicit Label(QString text = {}, QString name = {});

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

protected:
    // Adds the label's text to the end of out.
    void appendText(RenderContext& context, QString& out) override;

private:
    QString m_text;
};

} // namespace report
