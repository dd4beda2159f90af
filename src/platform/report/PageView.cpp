/*
 * Displays a recorded page inside a scroll area: layOut sizes the inner Sheet from the page's
 * millimetres and the zoom, working the zoom out itself in the two fit modes, and the Sheet paints
 * the desk, a shadow and the white page, replaying the picture scaled from the resolution it was
 * laid out at. Zoom changes and resizes all go through layOut, while setPage only repaints.
 */
#include "platform/report/PageView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace report {

namespace {

// Grey around the page, as far as the page's shadow.
constexpr int kDesk = 12;
// How far right and down the dark shadow is offset from the page, in pixels.
constexpr int kShadow = 3;
// Each zoomIn multiplies the factor by this and each zoomOut divides by it: from 1, two steps in
// give 1.5625.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinimumZoom = 0.1;
constexpr qreal kMaximumZoom = 8;

} // namespace

// The page itself, as large as the zoom makes it.
class PageView::Sheet final : public QWidget
{
public:
    explicit Sheet(PageView& view) : QWidget(&view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The page lies inside the desk margin, with room for the shadow at right and bottom; on a
        // sheet sized by layOut it is exactly the zoomed page, 794 pixels wide for A4 at zoom 1.
        const QRect page = rect().adjusted(kDesk, kDesk, -kDesk - kShadow, -kDesk - kShadow);
        painter.fillRect(page.translated(kShadow, kShadow), QColor(96, 96, 96));
        const QRect area = event->rect() & page;
        if (area.isEmpty())
            return;
        // Only the part of the page to be painted is drawn, through an image of that part, so
        // that a page zoomed far in costs no more memory than the window.
        const qreal ratio = devicePixelRatioF();
        // The image is allocated in device pixels while the ratio keeps its painter in logical
        // ones, so text stays sharp on high-density screens.
        QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        if (const QPicture* picture = m_view.page()) {
            QPainter onImage(&image);
            onImage.setRenderHint(QPainter::Antialiasing);
            onImage.setRenderHint(QPainter::TextAntialiasing);
            onImage.setRenderHint(QPainter::SmoothPixmapTransform);
            onImage.translate(page.topLeft() - area.topLeft());
            // Converts the picture's layout pixels to sheet pixels: an A4 page laid out at 96 dots
            // per inch is about 793.7 pixels wide, so on a 794-pixel page the scale is about 1.
            const qreal scale =
                page.width() / (m_view.m_pageMillimetres.width() / 25.4 * m_view.m_dotsPerInch);
            onImage.scale(scale, scale);
            onImage.drawPicture(0, 0, *picture);
        }
        painter.drawImage(area.topLeft(), image);
    }

private:
    PageView& m_view;
};

PageView::PageView(QSizeF pageMillimetres, QPageLayout::Orientation orientation, int dotsPerInch,
                   QWidget* parent)
    : QScrollArea(parent), m_pageMillimetres(pageMillimetres), m_orientation(orientation),
      m_dotsPerInch(dotsPerInch), m_sheet(new Sheet(*this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_sheet);
    layOut();
}

void PageView::setPage(std::shared_ptr<const QPicture> page)
{
    m_page = std::move(page);
    m_sheet->update();
}

void PageView::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    layOut();
}

void PageView::setZoomFactor(qreal factor)
{
    // Choosing a factor leaves the fit modes, so later resizes keep it.
    m_zoomMode = QPrintPreviewWidget::CustomZoom;
    m_zoom = std::clamp(factor, kMinimumZoom, kMaximumZoom);
    layOut();
}

void PageView::zoomIn()
{
    setZoomFactor(m_zoom * kZoomStep);
}

void PageView::zoomOut()
{
    setZoomFactor(m_zoom / kZoomStep);
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOut();
}

void PageView::layOut()
{
    // The page's size at zoom 1, in screen pixels.
    const QSizeF page(m_pageMillimetres.width() / 25.4 * 96, m_pageMillimetres.height() / 25.4 * 96);
    // Room left in the viewport once the desk margins and the shadow are set aside; the fit modes
    // divide it by the page's size at zoom 1.
    const QSize room = maximumViewportSize() - QSize(2 * kDesk + kShadow, 2 * kDesk + kShadow);
    if (m_zoomMode == QPrintPreviewWidget::FitInView)
        m_zoom = std::max(kMinimumZoom, std::min(room.width() / page.width(), room.height() / page.height()));
    else if (m_zoomMode == QPrintPreviewWidget::FitToWidth)
        m_zoom =
            std::max(kMinimumZoom, (room.width() - verticalScrollBar()->sizeHint().width()) / page.width());
    m_sheet->resize(qRound(page.width() * m_zoom) + 2 * kDesk + kShadow,
                    qRound(page.height() * m_zoom) + 2 * kDesk + kShadow);
    m_sheet->update();
}

} // namespace report
