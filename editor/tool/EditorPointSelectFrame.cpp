/*
 * Shows a picture in a strip of fixed height and lets the user place effect points on it.
 * setOriginalImage() leads to onShow(), where a large picture goes to the scale worker and a small
 * one straight on; both end in onProcessFinished(). That slot sets the ready flag and hands the
 * picture's rectangle to the point item, whose changed() is forwarded from then on. Mouse, enter
 * and leave events reach the item through the listener methods.
 */
#include "EditorPointSelectFrame.h"

#include "CoSys.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>

namespace {

const QString kScaleAction = QStringLiteral("Scale");

} // namespace

EditorPointSelectFrame::EditorPointSelectFrame(QWidget *parent)
    : QFrame(parent)
    , mView(new GraphicsView(this))
    , mImageItem(new GraphicsImageItem)
    , mItem(new EditorPointSelectItem(mView, nullptr, false))
    , mScaleWorker(std::make_unique<FilterScaleWorker>())
    , mProcessor(new FilterProcessor(this))
{
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    mView->setFixedHeight(kViewHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);
    mView->graphicsScene()->addItem(mImageItem);
    // Added after the picture, so at equal z values the points are stacked above it.
    mView->graphicsScene()->addItem(mItem);
    connect(mItem, &EditorPointSelectItem::changed, this, &EditorPointSelectFrame::onChanged);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorPointSelectFrame::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorPointSelectFrame::onProcessFinished);
}

// As a child object the processor would otherwise be deleted by the base class, after mScaleWorker
// has been freed. The view lives on into that base destructor too, so it must forget this listener
// first.
EditorPointSelectFrame::~EditorPointSelectFrame()
{
    // The processor waits for a running scale, which uses the worker.
    delete mProcessor;
    mView->setEventListener(nullptr);
}

void EditorPointSelectFrame::setOriginalImage(const QImage &image)
{
    mReady = false;
    mOriginalImage = image;
    onShow();
}

void EditorPointSelectFrame::onShow()
{
    const QWidget *owner = parentWidget() ? parentWidget() : this;
    QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const double factor = CoSys::scaleFactor(owner);
    const QSize bound(qMax(1, geometry.width() - 300), qMax(1, geometry.height()));
    QSize size = mOriginalImage.size();
    if (size.width() > bound.width() || size.height() > bound.height())
        size = size.scaled(bound, Qt::KeepAspectRatio);
    // The limit grows with the scale factor. On a 1920 x 1080 screen a 6000 x 4000 picture is
    // fitted into 1620 x 1080; at factor 2 the limit is 3240 x 2160 and the picture is scaled to
    // that, while one of 3000 x 2000 stays as it is.
    const QSize limit(int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)));
    if (mOriginalImage.width() > limit.width() || mOriginalImage.height() > limit.height()) {
        QVariantMap parameters;
        parameters.insert(QStringLiteral("size"), mOriginalImage.size().scaled(limit, Qt::KeepAspectRatio));
        mProcessor->processImage(mScaleWorker.get(), mOriginalImage, ActionProperty(kScaleAction, parameters), 0, 0,
                                 100);
        return;
    }
    // No worker is needed here: the slot runs directly, so changed() goes out before
    // setOriginalImage() returns.
    onProcessFinished(mOriginalImage, ActionProperty(kScaleAction, QVariantMap()), 0);
}

void EditorPointSelectFrame::onProgressChanged(int)
{
}

void EditorPointSelectFrame::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() != kScaleAction)
        return;
    mImageItem->setImage(image);
    mView->graphicsScene()->setSceneRect(mImageItem->boundingRect());
    // Must be set before setRect() below, whose changed() would otherwise be dropped by
    // onChanged().
    mReady = true;
    _fitZoom(mView->size());
    mItem->setRect(mImageItem->boundingRect());
}

void EditorPointSelectFrame::_fitZoom(const QSize &viewSize)
{
    const QRectF rect = mImageItem->boundingRect();
    if (rect.width() <= 0 || rect.height() <= 0 || viewSize.isEmpty())
        return;
    const double zoom = qMin(qMin(viewSize.width() / rect.width(), viewSize.height() / rect.height()) * 0.95, 1.0);
    // Equal ends of the range pin the zoom. A 1620 x 1080 picture in a 400 x 150 view gives
    // min(0.247, 0.139) * 0.95, about 0.13; a tiny one stays at 1 and is not enlarged.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
}

void EditorPointSelectFrame::reset()
{
    mImageItem->setImage(QImage());
    mOriginalImage = QImage();
    mItem->reset();
}

void EditorPointSelectFrame::fitScale(const QSize &size)
{
    _fitZoom(size);
    // Unlike a mere resize of the view, this places the points anew and emits changed().
    mItem->setRect(mImageItem->boundingRect());
}

void EditorPointSelectFrame::onChanged()
{
    if (mReady)
        Q_EMIT changed();
}

void EditorPointSelectFrame::viewEnterEvent(QEvent *)
{
    mItem->enterEvent();
}

void EditorPointSelectFrame::viewLeaveEvent(QEvent *)
{
    mItem->leaveEvent();
}

void EditorPointSelectFrame::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mItem->mouseEvent(event))
        event->accept();
}

bool EditorPointSelectFrame::eventFilter(QObject *object, QEvent *event)
{
    if (object == mView && event->type() == QEvent::Resize) {
        // The thumbnail's rectangle does not change with the view: the points the
        // user placed stay, and no run starts because the panel was laid out anew.
        _fitZoom(static_cast<QResizeEvent *>(event)->size());
        if (mImageItem->boundingRect() != mItem->rect())
            mItem->setRect(mImageItem->boundingRect());
    }
    return QFrame::eventFilter(object, event);
}

void EditorPointSelectFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The view spans the frame's width through the layout; only its height is fixed.
    mView->setFixedHeight(kViewHeight);
}
