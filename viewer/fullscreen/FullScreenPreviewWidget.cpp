/*
 * Shows one image over the full screen with zooming, a sliding bottom bar and a close button.
 * start opens the window, loads the image and fits it; later resizes of the view fit it again.
 * Zoom runs in a loop from slider to view and back through onZoomChanged, which blocks the
 * slider's signals to end it.
 */
#include "FullScreenPreviewWidget.h"

#include "CoIconButton.h"
#include "CoSys.h"
#include "FullScreenAnimator.h"
#include "FullScreenWindow.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ZoomSlider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kCloseMargin = 8;
}

FullScreenPreviewWidget::FullScreenPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fullScreenPreview"));
    // Closing deletes the object, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(300, 300);

    mView = new GraphicsView;
    mItem = new GraphicsImageItem;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView);
    mView->setDragScrollingEnabled(true);
    mView->installEventFilter(this);
    // Mouse moves arrive at the viewport and not at the view itself, hence a second filter beside
    // the one for resizing.
    mView->viewport()->installEventFilter(this);
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);
    connect(mView, &GraphicsView::zoomChanged, this, &FullScreenPreviewWidget::onZoomChanged);

    mCloseButton = new CoIconButton(QStringLiteral("fullscreen_close"), this);
    mCloseButton->setProperty("_style", QStringLiteral("minIcon"));
    connect(mCloseButton, &QAbstractButton::clicked, this, &QWidget::close);

    mBottomBar = new QFrame(this);
    mBottomBar->setObjectName(QStringLiteral("bottom"));
    mZoomSlider = new ZoomSlider;
    auto *row = new QHBoxLayout(mBottomBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(mZoomSlider);
    row->addStretch();

    mAnimator = new FullScreenAnimator(this);
    // Factors 0 and 1 slide the bar straight down. The Back curves overshoot, so it rises slightly
    // past its place before settling.
    mAnimator->addTarget(mBottomBar, 0, 1);
    mAnimator->setAnimationStyle(QEasingCurve::OutBack, QEasingCurve::InBack);

    connect(mZoomSlider, &ZoomSlider::valueChanged, mView, &GraphicsView::setZoom);
    connect(mZoomSlider, &ZoomSlider::sliderPressed, mView, &GraphicsView::enterFastMode);
    connect(mZoomSlider, &ZoomSlider::sliderReleased, mView, &GraphicsView::leaveFastMode);
}

FullScreenPreviewWidget::~FullScreenPreviewWidget() = default;

void FullScreenPreviewWidget::start(const QImage &image)
{
    FullScreenWindow::open(this);
    mView->setFocus(Qt::OtherFocusReason);

    mItem->setImage(image);
    mView->setSceneRectWithMargin(mItem->sceneBoundingRect());
    // Fitted explicitly because any resize during opening came before the image and its scene
    // rectangle were set.
    _fit();
}

void FullScreenPreviewWidget::updateZoomRange()
{
    const QSize imageSize = mView->sceneRect().size().toSize();
    mZoomSlider->updateRange(mView->size(), CoSys::scaleFactor(mView), imageSize);
    // The view takes its limits from the slider, so the slider's range has to be computed first.
    mView->setZoomRange(mZoomSlider->minimum(), mZoomSlider->maximum());
}

void FullScreenPreviewWidget::_fit()
{
    updateZoomRange();
    mView->setZoom(mZoomSlider->fitValue());
    mView->centerOn(mItem);
}

void FullScreenPreviewWidget::onZoomChanged(double zoom)
{
    mView->setSceneRectWithMargin(mItem->sceneBoundingRect());
    // Wheel or fit zooming has to move the slider too; unblocked, its valueChanged would call
    // setZoom again from inside this handler.
    if (mZoomSlider->value() != zoom) {
        const QSignalBlocker blocker(mZoomSlider);
        mZoomSlider->setValue(zoom);
    }
}

bool FullScreenPreviewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView && event->type() == QEvent::Resize) {
        // A resize discards the zoom chosen by the user and returns to the fitted one.
        _fit();
    } else if (watched == mView->viewport() && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // Moves with a button held belong to dragging the image and leave the bar alone. The
        // position is mapped to this widget, the bar's parent, as followPointerAtBottom expects.
        if (move->buttons() == Qt::NoButton)
            mAnimator->followPointerAtBottom(mBottomBar, mView->viewport()->mapTo(this, move->pos()));
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenPreviewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void FullScreenPreviewWidget::keyPressEvent(QKeyEvent *event)
{
    // Other keys are swallowed: the event stays accepted because the base class is not called.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
    }
}

void FullScreenPreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    const int barHeight = mBottomBar->sizeHint().height();
    // Placed through the animator so that a hidden bar stays hidden. In a 1000 by 800 window a bar
    // 40 high gets y = 760, and at position 1 it sits 42 lower, at 802.
    mAnimator->setTargetGeometry(mBottomBar, QRect(0, size.height() - barHeight, size.width(), barHeight));
    const QSize close = mCloseButton->sizeHint();
    mCloseButton->setGeometry(size.width() - close.width() - kCloseMargin, kCloseMargin, close.width(), close.height());
}

void FullScreenPreviewWidget::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    close();
}

void FullScreenPreviewWidget::showEvent(QShowEvent *event)
{
    // The state returned here is handed back in hideEvent, so the two calls must stay paired.
    mPresentationState = FullScreenWindow::enter(this);
    QWidget::showEvent(event);
}

void FullScreenPreviewWidget::hideEvent(QHideEvent *event)
{
    FullScreenWindow::leave(mPresentationState);
    QWidget::hideEvent(event);
}
