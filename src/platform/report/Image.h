#pragma once

#include "platform/report/Printable.h"

#include <QImage>

namespace report {

// A picture stretched into its box; nothing is drawn while the picture is null.
class Image final : public Printable
{
public:
    explicit Image(QString name = {});

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; }

    void paint(RenderContext& context, QPointF bandOrigin) override;

private:
    QImage m_picture;
};

} // namespace report
