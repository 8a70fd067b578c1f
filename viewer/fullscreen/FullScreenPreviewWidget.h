#pragma once

#include <QImage>
#include <QWidget>

class CoIconButton;
class FullScreenAnimator;
class GraphicsImageItem;
class GraphicsView;
class QFrame;
class ZoomSlider;

// One image alone on the whole screen that holds the parent, zoomable with a slider
// in a bottom bar that slides in when the pointer reaches the bottom edge, and
// scrollable by dragging. Escape, a double click, a right click and the close button
// leave it; it deletes itself when closed. Every resize fits the image again.
class FullScreenPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FullScreenPreviewWidget(QWidget *parent = nullptr);
    ~FullScreenPreviewWidget() override;

    // Opens the window on the parent's screen and shows the image fitted.
    void start(const QImage &image);
    // The slider's range from the view's size and the image's, into the view.
    void updateZoomRange();

    GraphicsView *graphicsView() const { return mView; }
    GraphicsImageItem *imageItem() const { return mItem; }
    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    CoIconButton *closeButton() const { return mCloseButton; }
    QFrame *bottomBar() const { return mBottomBar; }
    FullScreenAnimator *animator() const { return mAnimator; }

public Q_SLOTS:
    void onZoomChanged(double zoom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _fit();

    GraphicsView *mView = nullptr;
    GraphicsImageItem *mItem = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QFrame *mBottomBar = nullptr;
    ZoomSlider *mZoomSlider = nullptr;
    FullScreenAnimator *mAnimator = nullptr;
    int mPresentationState = 0;
};
