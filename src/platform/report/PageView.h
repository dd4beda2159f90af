#pragma once

#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QScrollArea>

#include <memory>

class QPicture;

namespace report {

// Shows one page of a report, recorded as a picture laid out at a given resolution, on a grey
// desk: fitted to the window, to its width, or at a zoom of its own.
class PageView final : public QScrollArea
{
    Q_OBJECT

public:
    using ZoomMode = QPrintPreviewWidget::ZoomMode;

    PageView(QSizeF pageMillimetres, QPageLayout::Orientation orientation, int dotsPerInch,
             QWidget* parent = nullptr);

    // The page shown; null shows an empty page.
    void setPage(std::shared_ptr<const QPicture> page);
    const QPicture* page() const { return page_.get(); }

    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomMode(ZoomMode mode);
    // 1 is the page at its size on a screen of 96 dots per inch.
    qreal zoomFactor() const { return zoom_; }
    void setZoomFactor(qreal factor);
    void zoomIn();
    void zoomOut();
    QPageLayout::Orientation orientation() const { return orientation_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Sheet;
    void layOut();

    QSizeF pageMillimetres_;
    QPageLayout::Orientation orientation_;
    int dotsPerInch_;
    ZoomMode zoomMode_ = QPrintPreviewWidget::FitInView;
    qreal zoom_ = 1;
    std::shared_ptr<const QPicture> page_;
    Sheet* sheet_;
};

} // namespace report
