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
    const QPicture* page() const { return m_page.get(); }

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // 1 is the page at its size on a screen of 96 dots per inch.
    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal factor);
    void zoomIn();
    void zoomOut();
    QPageLayout::Orientation orientation() const { return m_orientation; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Sheet;
    void layOut();

    QSizeF m_pageMillimetres;
    QPageLayout::Orientation m_orientation;
    int m_dotsPerInch;
    ZoomMode m_zoomMode = QPrintPreviewWidget::FitInView;
    qreal m_zoom = 1;
    std::shared_ptr<const QPicture> m_page;
    Sheet* m_sheet;
};

} // namespace report
