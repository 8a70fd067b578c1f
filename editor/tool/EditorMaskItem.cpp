/*
 * Shows the mask over the picture and edits it, either as a gradient shape through the rubber band
 * or with brush strokes. In brush mode the mouse events collect a path, which goes to the stroke
 * worker on another thread, one request at a time. The answer comes back through
 * onProcessFinished() to onStrokeCreated(), which adds the segment and sends what has gathered
 * meanwhile, until a release request merges the stroke into the mask. The context holds the mask
 * data that both threads work on, so mPendingRequests has to be 0 before its images are resized.
 * Switching the mask off or on during a request therefore leaves that work to _settleIdle().
 */
#include "EditorMaskItem.h"

#include "CoResource.h"
#include "EditorBrushStroke.h"
#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"
#include "EditorMaskCursorItem.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "GraphicsView.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString kStroke = QStringLiteral("Stroke");
// The first two keys carry raw pointers through the processor's parameters; the others are entries
// of the request map that the second one points to.
const QString kContextKey = QStringLiteral("_context");
const QString kParametersKey = QStringLiteral("_parameters");
const QString kCmd = QStringLiteral("cmd");
const QString kPath = QStringLiteral("path");
const QString kPlus = QStringLiteral("isPlusBrush");
const QString kRect = QStringLiteral("rect");
const QString kUpdate = QStringLiteral("update");
const QString kRelease = QStringLiteral("release");

template<typename T>
T *pointerValue(const QVariant &value)
{
    // The pointer has to be stored as a void pointer made from exactly T, as emitCreateStroke()
    // does. A missing entry gives null.
    return static_cast<T *>(value.value<void *>());
}

// Renders the segments of a stroke request into the mask context's path images on
// the filter controller's thread; the item keeps at most one request out, so the
// context's path images are the worker's alone while it runs.
class MaskStrokeWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        auto *context = pointerValue<EditorMaskContext>(parameters.value(kContextKey));
        auto *request = pointerValue<QVariantMap>(parameters.value(kParametersKey));
        if (!context || !request)
            return image;
        const QPainterPath path = request->value(kPath).value<QPainterPath>();
        // A path with nothing but its start point counts as empty in Qt. Such a request draws
        // nothing and comes back without a rect.
        if (!path.isEmpty())
            request->insert(kRect, context->updatePathImage(path, controller(), progressStart, progressEnd));
        // The image is passed through untouched: the result is the drawing in the context and the
        // rect in the request map.
        return image;
    }
};

} // namespace

EditorMaskItem::EditorMaskItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
    , mContext(new EditorMaskContext(this))
    , mRubberBand(new EditorGradientRubberBand(this))
    , mCursorItem(new EditorMaskCursorItem(this))
    , mTextureBrush(QImage(CoResource::path(QStringLiteral(":/res/img/brushpattern.png"))))
    , mSavedCursor(Qt::ArrowCursor)
    , mProcessor(new FilterProcessor(this))
    , mStrokeWorker(new MaskStrokeWorker)
{
    qRegisterMetaType<QPainterPath>("QPainterPath");
    // Disabled until a tool's mask controls switch it on: its visibility is that state.
    setVisible(false);
    // paint() uses composition modes such as SourceIn, which act on the pixels already in the
    // target, so the item paints into a buffer of its own rather than straight over the picture
    // below.
    setOffScreenBufferEnabled(true);
    // Soft strokes are softened by the brushes' blur worker; without it they stay hard.
    mContext->setBlurWorker(FilterWorkerRegistry::create(QStringLiteral("FilterBrushBlurWorker")));
    mRubberBand->setMode(EditorGradientRubberBand::Circular);
    mRubberBand->setInverted(true);
    mRubberBand->hide();
    mCursorItem->setRadius(mBrushRadius);
    mCursorItem->setHardness(mBrushHardness);
    mCursorItem->hide();
    mProcessor->setProgressEnabled(false);
    // Connected after the band and the cursor have their starting values, so setting those up
    // cannot call onChanged().
    connect(mRubberBand, &EditorGradientRubberBand::changed, this, &EditorMaskItem::onChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorMaskItem::onProcessFinished);
}

EditorMaskItem::~EditorMaskItem()
{
    // The processor cancels and waits for a stroke still running before the worker
    // and the context it draws into go.
    delete mProcessor;
    mProcessor = nullptr;
    mStrokeWorker.reset();
    // A view that is going away has left the scene's views already and its parts
    // may be gone, so it is left alone: only the views still in the scene are looked
    // at, never the pointer kept to ours, which points at a view in the middle of its
    // destruction when the scene goes with the view (an object that is no longer a
    // GraphicsView).
    if (QGraphicsScene *itemScene = scene()) {
        for (QGraphicsView *sceneView : itemScene->views()) {
            auto *view = qobject_cast<GraphicsView *>(sceneView);
            if (view && view->eventListener() == this) {
                view->setEventListener(mSavedListener);
                view->setDragScrollingEnabled(mSavedDragScrolling);
                view->viewport()->setCursor(mSavedCursor);
            }
        }
    }
}

GraphicsView *EditorMaskItem::graphicsView() const
{
    return mView;
}

QRectF EditorMaskItem::boundingRect() const
{
    return mRect;
}

void EditorMaskItem::setRect(const QRectF &rect)
{
    // The band receives the rectangle in setMaskEnabled(), so set it before the mask is switched
    // on.
    prepareGeometryChange();
    mRect = rect;
}

double EditorMaskItem::_scale() const
{
    const QSize size = mContext->imageSize();
    // Image pixels per item unit, the smaller of the two ratios: an image of 4000 x 3000 in a rect
    // of 800 x 500 gives min(5, 6) = 5. The lower bound of 1 keeps an empty rect from dividing by
    // zero.
    return qMin(size.width() / qMax(1.0, mRect.width()), size.height() / qMax(1.0, mRect.height()));
}

void EditorMaskItem::_setViewCursor(const QCursor &cursor)
{
    // While the mask is off the viewport's cursor belongs to someone else, so a mode set in that
    // state leaves it alone. For the same reason setMaskEnabled() calls show() before it sets a
    // cursor.
    if (mView && isVisible())
        mView->viewport()->setCursor(cursor);
}

void EditorMaskItem::_showBrushCursor()
{
    mCursorItem->show();
    updateCursorItem();
}

void EditorMaskItem::setMaskEnabled(bool on, const QSize &imageSize)
{
    // A repeated call changes nothing, not even the image size; a new size needs the mask switched
    // off and on.
    if (on == isVisible())
        return;
    if (on) {
        if (mView) {
            // The view's state is saved before it is replaced, and it is what switching off and
            // the destructor put back.
            mSavedListener = mView->eventListener();
            mView->setEventListener(this);
            mSavedCursor = mView->viewport()->cursor();
            mSavedDragScrolling = mView->dragScrollingEnabled();
            mView->setDragScrollingEnabled(false);
        }
        mRubberBand->setGraphicsView(mView);
        mRubberBand->setRect(mRect);
        mContext->setShapeParameters(mRubberBand->parameters());
        if (mPendingRequests > 0) {
            // The controller thread still draws into the path images: they are sized
            // when its request has come back.
            mIdleWorkPending = true;
            mIdleImageSize = imageSize;
            mContext->clearBrush();
            // _settleIdle() resets the brush mode just for a hidden item, so it is done here. A
            // brush picked before the old request returns is then kept.
            setBrushMode(PlusBrush);
        } else {
            mIdleWorkPending = false;
            mContext->setImageSize(imageSize);
        }
        setContextMode();
        show();
        if (mMode != ShapeMode) {
            _showBrushCursor();
            _setViewCursor(QCursor(Qt::BlankCursor));
        } else {
            mRubberBand->show();
            mRubberBand->showShortly();
            _setViewCursor(QCursor(Qt::ArrowCursor));
        }
        update();
        return;
    }
    // The band sets the view's cursor as it lets go, so it goes before the view's
    // own state comes back.
    mRubberBand->reset();
    mRubberBand->setGraphicsView(nullptr);
    if (mView) {
        // Another listener may have been installed since; it stays in place.
        if (mView->eventListener() == this)
            mView->setEventListener(mSavedListener);
        mView->setDragScrollingEnabled(mSavedDragScrolling);
        mView->viewport()->setCursor(mSavedCursor);
    }
    mSavedListener = nullptr;
    // Without this a release that arrives after the mask comes on again would end a stroke that
    // was never started there.
    mPressed = false;
    mCursorItem->hide();
    mRubberBand->hide();
    hide();
    // Dropping the image size is deferred work too: it happens at once when the worker is idle,
    // otherwise when its request returns.
    mIdleWorkPending = true;
    mIdleImageSize = QSize(-1, -1);
    if (mPendingRequests == 0)
        _settleIdle();
}

// Does the work put off by setMaskEnabled(). Call it with no request out, because setting the
// image size touches the path images the worker draws into.
void EditorMaskItem::_settleIdle()
{
    if (!mIdleWorkPending)
        return;
    mIdleWorkPending = false;
    mStroking = false;
    mPendingPath = QPainterPath();
    mContext->setImageSize(mIdleImageSize);
    if (!isVisible())
        setBrushMode(PlusBrush);
    // Switching off between the release and the last answer skips the normal end of the stroke, so
    // the waiting display is taken down here.
    if (mWaiting) {
        mWaiting = false;
        emit hideWaitingRequested();
    }
    update();
}

void EditorMaskItem::setMode(int mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    setContextMode();
    if (mode != ShapeMode) {
        mRubberBand->hide();
        _showBrushCursor();
        _setViewCursor(QCursor(Qt::BlankCursor));
    } else {
        mRubberBand->show();
        mRubberBand->showShortly();
        mCursorItem->hide();
        _setViewCursor(QCursor(Qt::ArrowCursor));
        // The context takes over the band's shape here, replacing whatever shape parameters it
        // held. loadParameters() has to allow for that.
        mContext->setShapeParameters(mRubberBand->parameters());
    }
    update();
}

void EditorMaskItem::setShapeMode(int shapeMode)
{
    if (shapeMode == mShapeMode)
        return;
    mShapeMode = shapeMode;
    mRubberBand->setMode(shapeMode);
    mRubberBand->showShortly();
    // Called directly, so the context is brought up to date whether or not the band signals the
    // change.
    onChanged();
}

void EditorMaskItem::invertShape()
{
    mRubberBand->setInverted(!mRubberBand->inverted());
    onChanged();
}

void EditorMaskItem::setBrushMode(int brushMode)
{
    mBrushMode = brushMode;
    updateCursorItem();
}

void EditorMaskItem::updateCursorItem()
{
    mCursorItem->setRadius(mBrushRadius);
    mCursorItem->setHardness(mBrushHardness);
    mCursorItem->setIndicator(isPlusBrush(mBrushMode) ? 1 : -1);
}

void EditorMaskItem::setBrushRadius(int radius)
{
    if (radius == mBrushRadius)
        return;
    // The radius is in view pixels and reaches the context at the next press, so a stroke in
    // progress keeps its width.
    mBrushRadius = radius;
    mCursorItem->setRadius(radius);
}

void EditorMaskItem::setBrushHardness(int hardness)
{
    if (hardness == mBrushHardness)
        return;
    mBrushHardness = hardness;
    mCursorItem->setHardness(hardness);
}

bool EditorMaskItem::invertBrush()
{
    mContext->invertBrush();
    update();
    return !mContext->isBrushEmpty();
}

bool EditorMaskItem::fillBrush()
{
    mContext->fillBrush();
    update();
    return !mContext->isBrushEmpty();
}

bool EditorMaskItem::clearBrush()
{
    mContext->clearBrush();
    update();
    return !mContext->isBrushEmpty();
}

bool EditorMaskItem::invert()
{
    if (mMode != ShapeMode) {
        mContext->invertBrush();
        update();
    } else {
        invertShape();
    }
    // The result speaks of the brush mask in shape mode too.
    return !mContext->isBrushEmpty();
}

void EditorMaskItem::setMaskOn(bool on)
{
    if (on == mMaskOn)
        return;
    mMaskOn = on;
    update();
    emit maskOnChanged(on);
}

void EditorMaskItem::compareImage(bool on)
{
    // While this is set paint() draws nothing, which leaves what lies under the item in sight.
    mComparing = on;
    update();
}

void EditorMaskItem::setCursorEmphasis(bool emphasis)
{
    if (emphasis && mView) {
        // Shows the ring in the middle of the viewport, for instance at x = 400 in one 801 pixels
        // wide, as the pointer may be elsewhere. Turning emphasis off leaves it there until the
        // next mouse event in brush mode.
        const QPoint centre((mView->viewport()->width() - 1) / 2, (mView->viewport()->height() - 1) / 2);
        mCursorItem->setPos(mapFromScene(mView->mapToScene(centre)));
    }
    mCursorItem->setEmphasis(emphasis);
}

void EditorMaskItem::setSourceImage(const QImage &image)
{
    mContext->setSourceImage(image);
    update();
}

void EditorMaskItem::setBitmapImage(const QImage &image)
{
    mContext->setBitmapImage(image);
    update();
}

QImage EditorMaskItem::bitmapImage() const
{
    return mContext->bitmapImage();
}

QVariantMap EditorMaskItem::parameters() const
{
    return mContext->parameters();
}

void EditorMaskItem::loadParameters(const QVariantMap &parameters)
{
    mContext->loadParameters(parameters);
    if (!mContext->isBrushMode()) {
        // Taken out before setMode(), which on a change to shape mode writes the band's old shape
        // into the context and would overwrite the one just loaded. Afterwards the band gets the
        // loaded shape, and mShapeMode and the context are set from what the band then reports.
        const QVariantMap shape = mContext->shapeParameters();
        setMode(ShapeMode);
        mRubberBand->setParameters(shape);
        mShapeMode = mRubberBand->mode();
        mContext->setShapeParameters(mRubberBand->parameters());
    } else {
        setMode(BrushMode);
    }
    update();
    emit maskLoaded();
}

bool EditorMaskItem::isModified() const
{
    return mContext->isModified();
}

QImage EditorMaskItem::thumbnailImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (mRect.isEmpty() || size.isEmpty())
        return image;
    // Fits the rect into the thumbnail and centres it: 800 x 600 in 128 x 128 gives f = 0.16, a
    // picture of 128 x 96 and 16 pixels free above and below.
    const double f = qMin(size.width() / mRect.width(), size.height() / mRect.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate((size.width() - mRect.width() * f) / 2, (size.height() - mRect.height() * f) / 2);
    painter.scale(f, f);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF target(QPointF(0, 0), mRect.size());
    const QSize imageSize = mContext->imageSize();
    const double k = _scale();
    // The part of the image that the rect shows, centred. With an image of 4000 x 3000 and a rect
    // of 800 x 500, k is 5 and the source is 4000 x 2500, starting at y = 250.
    const QRectF source((imageSize.width() - mRect.width() * k) / 2, (imageSize.height() - mRect.height() * k) / 2,
                        mRect.width() * k, mRect.height() * k);
    if (mMode == ShapeMode)
        mContext->setShapeParameters(mRubberBand->parameters());
    mContext->drawMask(&painter, mRect.size(), target, source);
    // SourceIn keeps the alpha just drawn and replaces the colour, so the mask appears in plain
    // dark red on a transparent ground.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(target, QColor(145, 16, 16));
    return image;
}

void EditorMaskItem::viewEnterEvent(QEvent *)
{
    mRubberBand->enterEvent();
}

void EditorMaskItem::viewLeaveEvent(QEvent *)
{
    mRubberBand->leaveEvent();
}

void EditorMaskItem::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mouseEvent(event))
        event->accept();
}

// Returns whether the event was used. In brush mode that is true for any event, even one that
// starts nothing, so the scene does not pass it on to items below.
bool EditorMaskItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mMode == ShapeMode)
        return mRubberBand->mouseEvent(event);
    const QPointF scenePos = event->scenePos();
    mCursorItem->setPos(mapFromScene(QPointF(std::round(scenePos.x()), std::round(scenePos.y()))));
    const QPointF local = mapFromScene(scenePos) - mRect.topLeft();
    const double k = _scale();
    // From item units to image pixels, cut to whole numbers: 10.5 at a scale of 5 is 52.
    const QPoint p(int(std::trunc(local.x() * k)), int(std::trunc(local.y() * k)));
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // A stroke runs from its press until its last request has come back.
        if (event->button() != Qt::LeftButton || mPressed || mStroking || mPendingRequests > 0
            || mContext->bitmapImage().isNull())
            break;
        mPressed = true;
        // From view pixels to image pixels, by way of the zoom: a radius of 20 at zoom 0.5 covers
        // 40 scene units, which at a scale of 5 is 200 pixels.
        mContext->setBrushRadius(k * mBrushRadius / (mView ? qMax(1e-6, mView->zoom()) : 1.0));
        mContext->setBrushHardness(mBrushHardness);
        mContext->startStroke();
        mPendingPath = QPainterPath(p);
        // The extra pixel gives the path a line from the start, so a click without movement leaves
        // a dab. A bare start point would count as an empty path and the worker would skip it.
        mLastPoint = p + QPoint(1, 1);
        mPendingPath.lineTo(mLastPoint);
        mStroking = true;
        update();
        _send(kUpdate);
        break;
    case QEvent::GraphicsSceneMouseMove:
        if (!mPressed || p == mLastPoint)
            break;
        mPendingPath.lineTo(p);
        mLastPoint = p;
        // While a request is out the points gather in mPendingPath, and onStrokeCreated() sends
        // them together when it returns. Fast movement thus makes longer segments, not a queue.
        if (mPendingRequests == 0)
            _send(kUpdate);
        break;
    case QEvent::GraphicsSceneMouseRelease:
        if (!mPressed)
            break;
        mPendingPath.lineTo(p);
        mLastPoint = p;
        mWaiting = true;
        emit showWaitingRequested();
        // Has to be set before a request goes out or comes back, as onStrokeCreated() reads it to
        // follow the update with the release request. If a request is still out, its return does
        // the rest.
        mContext->setStrokeLastSegment(true);
        if (mPendingRequests == 0)
            _send(kUpdate);
        mPressed = false;
        break;
    default:
        break;
    }
    return true;
}

void EditorMaskItem::_send(const QString &cmd)
{
    emitCreateStroke(cmd, mPendingPath, isPlusBrush(mBrushMode));
    // The next segment begins where this one ended, so the stroke has no gaps. That start point
    // alone makes one path element.
    mPendingPath = QPainterPath(mLastPoint);
}

void EditorMaskItem::emitCreateStroke(const QString &cmd, const QPainterPath &path, bool plus)
{
    ++mPendingRequests;
    // The worker holds a pointer to this map, so it may be refilled only when no request is out.
    // Clearing also removes the previous rect, which a request with an empty path would otherwise
    // seem to return.
    mRequestMap.clear();
    mRequestMap.insert(kCmd, cmd);
    mRequestMap.insert(kPath, QVariant::fromValue(path));
    mRequestMap.insert(kPlus, plus);
    QVariantMap parameters;
    parameters.insert(kContextKey, QVariant::fromValue(static_cast<void *>(mContext)));
    parameters.insert(kParametersKey, QVariant::fromValue(static_cast<void *>(&mRequestMap)));
    // The processor is given a token image of one pixel, since the worker draws into the context.
    QImage dummy(1, 1, QImage::Format_ARGB32_Premultiplied);
    dummy.fill(Qt::transparent);
    mProcessor->processImage(mStrokeWorker.get(), dummy, ActionProperty(kStroke, parameters), 0, 0, 100);
}

void EditorMaskItem::setContextMode()
{
    mContext->setMode(mMode == BrushMode ? QStringLiteral("brush") : QStringLiteral("shape"));
}

void EditorMaskItem::onChanged()
{
    mContext->setShapeParameters(mRubberBand->parameters());
    update();
}

void EditorMaskItem::onProcessFinished(QImage, ActionProperty actionProperty, int)
{
    if (actionProperty.action() != kStroke)
        return;
    // The map is passed by value on purpose to be kept: onStrokeCreated() may send the next
    // request, which clears mRequestMap, while it still uses the values of this one.
    onStrokeCreated(pointerValue<EditorMaskContext>(actionProperty.value(kContextKey)), mRequestMap);
}

void EditorMaskItem::onStrokeCreated(EditorMaskContext *context, QVariantMap parameters)
{
    // Counted down first, so that the follow-up request below brings the count from 0 back to 1.
    --mPendingRequests;
    if (!context)
        context = mContext;
    if (mIdleWorkPending) {
        // Switched off or on again while the request was out: its result belongs to
        // a mask that is gone.
        if (mPendingRequests == 0)
            _settleIdle();
        return;
    }
    const QString cmd = parameters.value(kCmd).toString();
    const QPainterPath path = parameters.value(kPath).value<QPainterPath>();
    const bool plus = parameters.value(kPlus).toBool();
    const QRect rect = parameters.value(kRect).toRectF().toAlignedRect();
    context->addStrokeSegment(path);
    if (!path.isEmpty() && !rect.isEmpty())
        context->updateStrokeImage(rect);
    if (cmd == kUpdate) {
        // After the button is up the points still waiting travel with the release request, and the
        // pending path is emptied. Before that, more than one element means that at least one line
        // has been added since the last send.
        if (context->isStrokeLastSegment()) {
            emitCreateStroke(kRelease, mPendingPath, plus);
            mPendingPath = QPainterPath();
        } else if (mPendingPath.elementCount() > 1) {
            _send(kUpdate);
        }
        const double k = qMax(1e-9, _scale());
        // From image pixels back to item units, to repaint just the new segment: x = 500 and width
        // 100 at a scale of 5 become 100 and 20, moved by the rect's corner.
        update(QRectF(rect.x() / k + mRect.x(), rect.y() / k + mRect.y(), rect.width() / k, rect.height() / k));
        return;
    }
    if (cmd == kRelease) {
        // The finished stroke is merged into the mask before mStroking is cleared, since from then
        // on paint() no longer lays the stroke image over it.
        context->updateImage(plus);
        context->endStroke(plus);
        mStroking = false;
        update();
        if (mMaskOn) {
            // A finished stroke ends the mask view, and the signal lets the controls follow.
            mMaskOn = false;
            emit maskOnChanged(false);
        }
        if (mWaiting) {
            mWaiting = false;
            emit hideWaitingRequested();
        }
    }
}

void EditorMaskItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    if (mComparing || mRect.isEmpty())
        return;
    // Whole pixels, relative to the rect's corner, to which the painter is moved below. A target
    // at (100, 50) of 20 x 20 at a scale of 5 reads the source at (500, 250) of 100 x 100 when the
    // rect covers the whole image.
    const QRectF target = QRectF(exposedRect.toAlignedRect()).translated(-std::trunc(mRect.x()), -std::trunc(mRect.y()));
    const QSize imageSize = mContext->imageSize();
    const double k = _scale();
    const QRectF source(target.x() * k + (imageSize.width() - mRect.width() * k) / 2,
                        target.y() * k + (imageSize.height() - mRect.height() * k) / 2, target.width() * k,
                        target.height() * k);
    painter->save();
    painter->translate(mRect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing, false);
    // A running stroke uses the mask view below even with mMaskOn off, because the stroke is not
    // yet part of the mask that draw() works from.
    if (!mStroking && !mMaskOn) {
        mContext->setShapeParameters(mRubberBand->parameters());
        mContext->draw(painter, mRect.size(), target, source);
        painter->restore();
        return;
    }
    mContext->drawMask(painter, mRect.size(), target, source);
    if (mStroking && !mContext->strokeImage().isNull()) {
        // Previews the unmerged stroke on the mask: the plus brush adds its coverage, the other
        // one cuts it out.
        painter->setCompositionMode(isPlusBrush(mBrushMode) ? QPainter::CompositionMode_SourceOver
                                                            : QPainter::CompositionMode_DestinationOut);
        painter->drawImage(target, mContext->strokeImage(), source);
    }
    // The pattern replaces the mask's colour and keeps its alpha.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    QBrush texture = mTextureBrush;
    const double zoom = mView ? qMax(1e-6, mView->zoom()) : 1.0;
    // Undoes the view's zoom so that the pattern keeps its size on screen: at zoom 2 it is drawn
    // at half scale.
    texture.setTransform(QTransform::fromScale(1 / zoom, 1 / zoom));
    painter->fillRect(target, texture);
    // Puts the source image behind the pattern, so it shows through where the mask is thin or
    // absent. Without a source image the pattern stands alone.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    if (!mContext->sourceImage().isNull())
        painter->drawImage(target, mContext->sourceImage(), source);
    painter->restore();
}
