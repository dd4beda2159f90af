#include "platform/report/Printable.h"

#include "platform/report/Band.h"

namespace report {

Printable::Printable(QString name) : name_(std::move(name)) {}

Printable::~Printable() = default;

void Printable::setGeometry(qreal left, qreal top, qreal width, qreal height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void Printable::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    if (alignment_ == Qt::Alignment())
        alignment_ = Qt::AlignLeft;
}

QFont Printable::font() const
{
    if (font_)
        return *font_;
    return band_ ? band_->font() : QFont(QStringLiteral("Arial"), 10);
}

void Printable::prepare(RenderContext&) {}

qreal Printable::requiredHeight(RenderContext&)
{
    return height_;
}

QRectF Printable::placedBox(qreal bandWidth, qreal contentWidth, qreal boxHeight) const
{
    const bool autoSized = contentWidth >= 0;
    const qreal w = autoSized ? contentWidth : width_;
    const qreal h = boxHeight >= 0 ? boxHeight : height_;
    qreal x = left_;
    if (alignToBand_) {
        if (alignment_ & Qt::AlignRight)
            x = bandWidth - w;
        else if (alignment_ & Qt::AlignHCenter)
            x = (bandWidth - w) / 2;
        else
            x = 0;
    } else if (autoSized) {
        if (alignment_ & Qt::AlignRight)
            x = right() - w;
        else if (alignment_ & Qt::AlignHCenter)
            x = left_ + (width_ - w) / 2;
    }
    return {x, top_, w, h};
}

} // namespace report
