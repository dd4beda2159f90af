#include "platform/report/PageView.h"

#include <QPainter>
#include <QPicture>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace report {

namespace {

// Grey around the page, as far as the page's shadow.
constexpr int kDesk = 12;
constexpr int kShadow = 3;
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinimumZoom = 0.1;
constexpr qreal kMaximumZoom = 8;

} // namespace

// The page itself, as large as the zoom makes it.
class PageView::Sheet final : public QWidget
{
public:
    explicit Sheet(PageView& view) : QWidget(&view), view_(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect page = rect().adjusted(kDesk, kDesk, -kDesk - kShadow, -kDesk - kShadow);
        painter.fillRect(page.translated(kShadow, kShadow), QColor(96, 96, 96));
        painter.fillRect(page, Qt::white);
        if (const QPicture* picture = view_.page()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setClipRect(page);
            painter.translate(page.topLeft());
            const qreal scale = qreal(page.width()) /
                                (view_.pageMillimetres_.width() / 25.4 * view_.dotsPerInch_);
            painter.scale(scale, scale);
            // Playing a picture leaves it as it was; QPicture only lacks the const.
            const_cast<QPicture*>(picture)->play(&painter);
        }
    }

private:
    PageView& view_;
};

PageView::PageView(QSizeF pageMillimetres, QPageLayout::Orientation orientation, int dotsPerInch,
                   QWidget* parent)
    : QScrollArea(parent), pageMillimetres_(pageMillimetres), orientation_(orientation),
      dotsPerInch_(dotsPerInch), sheet_(new Sheet(*this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(sheet_);
    layOut();
}

void PageView::setPage(std::shared_ptr<const QPicture> page)
{
    page_ = std::move(page);
    sheet_->update();
}

void PageView::setZoomMode(ZoomMode mode)
{
    zoomMode_ = mode;
    layOut();
}

void PageView::setZoomFactor(qreal factor)
{
    zoomMode_ = QPrintPreviewWidget::CustomZoom;
    zoom_ = std::clamp(factor, kMinimumZoom, kMaximumZoom);
    layOut();
}

void PageView::zoomIn()
{
    setZoomFactor(zoom_ * kZoomStep);
}

void PageView::zoomOut()
{
    setZoomFactor(zoom_ / kZoomStep);
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOut();
}

void PageView::layOut()
{
    // The page's size at zoom 1, in screen pixels.
    const QSizeF page(pageMillimetres_.width() / 25.4 * 96, pageMillimetres_.height() / 25.4 * 96);
    const QSize room = maximumViewportSize() - QSize(2 * kDesk + kShadow, 2 * kDesk + kShadow);
    if (zoomMode_ == QPrintPreviewWidget::FitInView)
        zoom_ = std::max(kMinimumZoom, std::min(room.width() / page.width(), room.height() / page.height()));
    else if (zoomMode_ == QPrintPreviewWidget::FitToWidth)
        zoom_ = std::max(kMinimumZoom,
                         (room.width() - verticalScrollBar()->sizeHint().width()) / page.width());
    sheet_->resize(qRound(page.width() * zoom_) + 2 * kDesk + kShadow,
                   qRound(page.height() * zoom_) + 2 * kDesk + kShadow);
    sheet_->update();
}

} // namespace report
