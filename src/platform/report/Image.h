#pragma once

#include "platform/report/Printable.h"

#include <QImage>

namespace report {

// A picture stretched into its box; nothing is drawn while the picture is null.
class Image final : public Printable
{
public:
    explicit Image(QString name = {});

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture) { picture_ = picture; }

    void paint(RenderContext& context, QPointF bandOrigin) override;

private:
    QImage picture_;
};

} // namespace report
