#include "EditorObjectRubberBand.h"

#include "CoResource.h"
#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectRubberBandItems.h"
#include "EditorObjectSizeGuideItem.h"
#include "GraphicsView.h"
#include "HandleDrawer.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace
{

// Side of the rotate and delete grips, in view pixels.
constexpr int kGripSize = 20;

// A copy of image turned about its centre by degrees (clockwise on screen), at the
// source's device pixel ratio.
QPixmap rotatedBandCursorImage(const QPixmap &image, double degrees)
{
    QPixmap source = image;
    source.setDevicePixelRatio(1);
    QPixmap rotated(source.size());
    rotated.fill(Qt::transparent);
    {
        QPainter painter(&rotated);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(source.width() / 2.0, source.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-source.width() / 2.0, -source.height() / 2.0);
        painter.drawPixmap(0, 0, source);
    }
    rotated.setDevicePixelRatio(image.devicePixelRatio());
    return rotated;
}

QCursor centredBandCursor(const QPixmap &image)
{
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QCursor(image, int(image.width() / (2 * ratio)), int(image.height() / (2 * ratio)));
}

// Black dashes over white: visible on any background.
void strokeBandOutline(QPainter *painter, const QPolygonF &polygon)
{
    QPen pen(QColor(255, 255, 255, 255), 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    painter->drawPolygon(polygon);
    pen.setColor(QColor(0, 0, 0, 255));
    pen.setDashPattern({ 2, 2 });
    painter->setPen(pen);
    painter->drawPolygon(polygon);
}

// The outline box of an object: its hit path without widening.
QRectF bandOutlineBox(const EditorObjectItem *item)
{
    return item->boundingPath(QSizeF(0, 0)).boundingRect();
}

} // namespace

EditorObjectRubberBand::EditorObjectRubberBand(EditorObjectControlItem *layer)
    : QGraphicsObject(layer)
    , mLayer(layer)
    , mView(layer->graphicsView())
    , mRotateHandle(new EditorObjectRubberBandHandleItem(
          CoResource::themePath(QStringLiteral("handle_rotate.png")), kGripSize, kGripSize, this))
    , mDeleteHandle(new EditorObjectRubberBandHandleItem(
          CoResource::themePath(QStringLiteral("handle_x.png")), kGripSize, kGripSize, this))
    , mMarqueeItem(new EditorObjectRubberBandSelectItem(layer))
    , mAngleItem(new EditorObjectRubberBandAngleItem(this))
    , mInnerHandles { new EditorObjectRubberBandItemHandleItem(0, layer),
        new EditorObjectRubberBandItemHandleItem(1, layer) }
    , mAnchorGuide(new EditorObjectRubberBandAnchorGuideItem(layer))
    , mSizeGuide(new EditorObjectSizeGuideItem(layer))
    , mAlignGuide(new EditorObjectAlignGuideItem(layer, layer))
    , mHandleDrawer(new HandleDrawer(HandleDrawer::Small))
    , mPendingTimer(new QTimer(this))
{
    mMarqueeItem->hide();
    mAngleItem->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    mAngleItem->hide();
    for (EditorObjectRubberBandItemHandleItem *handle : mInnerHandles)
        handle->hide();
    mAnchorGuide->hide();
    mSizeGuide->hide();
    mAlignGuide->hide();

    mPendingTimer->setInterval(kPendingStateInterval);
    mPendingTimer->setSingleShot(true);
    connect(mPendingTimer, &QTimer::timeout, this, &EditorObjectRubberBand::notifyStateChange);

    const QPixmap rotate(CoResource::themePath(QStringLiteral("cursor_rotate.png")));
    mCustomCursors.insert(Qt::CrossCursor, centredBandCursor(rotate));
    mResizeImage = QPixmap(CoResource::themePath(QStringLiteral("cursor_resize.png")));
    hide();
}

EditorObjectRubberBand::~EditorObjectRubberBand() = default;

EditorObjectRubberBandItemHandleItem *EditorObjectRubberBand::innerHandleItem(int id) const
{
    return id == 0 || id == 1 ? mInnerHandles[id] : nullptr;
}

int EditorObjectRubberBand::_radius() const
{
    return mHandleDrawer->radius();
}

double EditorObjectRubberBand::zoom() const
{
    const double z = mView ? mView->zoom() : 1.0;
    return z > 0 ? z : 1.0;
}

void EditorObjectRubberBand::setInteractive(bool interactive)
{
    mInteractive = interactive;
    if (!interactive && !mSelection.isEmpty())
        selectItems({});
    updateRect();
}

void EditorObjectRubberBand::setZoom(double)
{
    prepareGeometryChange();
    updateBoundingRect();
    updateHandleItems();
}

// ---- selection ----

void EditorObjectRubberBand::selectItems(const QList<EditorObjectItem *> &list)
{
    QList<EditorObjectItem *> selection;
    for (EditorObjectItem *item : mLayer->activeItemList(true)) {
        if (list.contains(item))
            selection.append(item);
    }
    mSelection = selection;
    updateRect();
    Q_EMIT selectionChanged(mSelection);
    saveSelectedItemState();
}

void EditorObjectRubberBand::selectItem(EditorObjectItem *item, bool exclusive)
{
    QList<EditorObjectItem *> candidates;
    if (!exclusive)
        candidates = mSelection;
    if (item)
        candidates.append(item);
    selectItems(candidates);
}

bool EditorObjectRubberBand::selectItemAt(const QPointF &scenePos, bool exclusive)
{
    const double size = 2.0 * _radius() / zoom();
    const QList<EditorObjectItem *> items = mLayer->activeItemList(true);
    for (int i = items.size() - 1; i >= 0; --i) {
        EditorObjectItem *item = items.at(i);
        if (item->inBoundingPath(item->mapFromScene(scenePos), QSizeF(size, size))) {
            selectItem(item, exclusive);
            return true;
        }
    }
    return false;
}

void EditorObjectRubberBand::unselectItem(EditorObjectItem *item)
{
    const int index = mSelection.indexOf(item);
    if (index >= 0) {
        mSelection.removeAt(index);
        updateRect();
        Q_EMIT selectionChanged(mSelection);
    }
    saveSelectedItemState();
}

void EditorObjectRubberBand::syncSelection()
{
    selectItems(mSelection);
}

// ---- layout ----

void EditorObjectRubberBand::updateRect()
{
    if (!mInteractive || mSelection.isEmpty()) {
        for (EditorObjectRubberBandItemHandleItem *handle : mInnerHandles)
            handle->setItem(nullptr);
        mAnchorGuide->setItem(nullptr, mLayer->imageRect());
        hide();
        return;
    }
    prepareGeometryChange();
    if (mSelection.size() == 1) {
        EditorObjectItem *item = mSelection.first();
        mBandRect = item->rect();
        setPos(item->pos());
        setRotation(item->rotation());
        updateCursors();
        updateBoundingRect();
        updateHandleItems();
        mRotateHandle->setVisible(!item->isDiagonalShape());
        for (EditorObjectRubberBandItemHandleItem *handle : mInnerHandles)
            handle->setItem(item);
        mAnchorGuide->setItem(item, mLayer->imageRect());
    } else {
        // Outline boxes in the layer's coordinates, which are the scene's.
        QRectF united;
        for (EditorObjectItem *item : mSelection) {
            const QRectF box = item->mapRectToItem(mLayer, bandOutlineBox(item));
            united = united.isNull() ? box : united.united(box);
        }
        united.adjust(-2, -2, 2, 2);
        const QPointF centre = united.center();
        setPos(centre);
        setRotation(0);
        mBandRect = united.translated(-centre);
        updateCursors();
        updateBoundingRect();
        updateHandleItems();
        mRotateHandle->show();
        for (EditorObjectRubberBandItemHandleItem *handle : mInnerHandles)
            handle->setItem(nullptr);
        mAnchorGuide->setItem(nullptr, mLayer->imageRect());
    }
    show();
    update();
}

void EditorObjectRubberBand::updateBoundingRect()
{
    const double grow = _radius() / zoom() + 1;
    mBoundingRect = mBandRect.normalized().adjusted(-grow, -grow, grow, grow);
}

void EditorObjectRubberBand::updateHandleItems()
{
    const double z = zoom();
    const QRectF r = mBandRect.normalized();
    const double s = 1 / z;
    const double d = (_radius() + 14) / z;
    mRotateHandle->setScale(s);
    mRotateHandle->setPos(r.x() + r.width() / 2, r.y() - d);
    // A line's delete grip sits beside the end point further right.
    QPointF corner(r.x() + r.width(), r.y());
    if (mSelection.size() == 1 && mSelection.first()->isDiagonalShape()) {
        const QRectF &b = mBandRect;
        corner = b.width() >= 0 ? QPointF(b.x() + b.width(), b.y() + b.height()) : b.topLeft();
    }
    mDeleteHandle->setScale(s);
    mDeleteHandle->setPos(corner.x() + d, corner.y());
    for (EditorObjectRubberBandItemHandleItem *handle : mInnerHandles)
        handle->setZoom(z);
    mAnchorGuide->setZoom(z);
    if (mSizeGuide->zoom() != z)
        mSizeGuide->setZoom(z);
    if (mAlignGuide->zoom() != z)
        mAlignGuide->setZoom(z);
}

QRectF EditorObjectRubberBand::boundingRect() const
{
    return mBoundingRect;
}

void EditorObjectRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mInteractive || mSelection.isEmpty())
        return;
    const double z = zoom();
    const QRectF r = mBandRect.normalized();
    painter->save();
    if (mSelection.size() > 1) {
        strokeBandOutline(painter, QPolygonF(r));
        for (EditorObjectItem *item : mSelection)
            strokeBandOutline(painter, item->mapToItem(this, QPolygonF(bandOutlineBox(item))));
        painter->restore();
        return;
    }
    EditorObjectItem *item = mSelection.first();
    if (item->isDiagonalShape()) {
        const QRectF &s = mBandRect;
        mHandleDrawer->paint(painter, s.x(), s.y(), 1 / z);
        mHandleDrawer->paint(painter, s.x() + s.width(), s.y() + s.height(), 1 / z);
        painter->restore();
        return;
    }
    strokeBandOutline(painter, QPolygonF(r));
    if (item->hasPerspectiveTransform()) {
        QPen pen(Qt::blue, 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(item->perspectiveTransform(item->rect()).map(QPolygonF(r)));
    }
    const double cx = int(r.x() + r.width() / 2);
    const double cy = int(r.y() + r.height() / 2);
    const QPointF points[] = {
        { r.left(), r.top() },
        { cx, r.top() },
        { r.right(), r.top() },
        { r.right(), cy },
        { r.right(), r.bottom() },
        { cx, r.bottom() },
        { r.left(), r.bottom() },
        { r.left(), cy },
    };
    for (const QPointF &p : points)
        mHandleDrawer->paint(painter, p.x(), p.y(), 1 / z);
    painter->restore();
}

// ---- hit testing ----

int EditorObjectRubberBand::findHandle(EditorObjectItem *item, const QPointF &p) const
{
    if (!item)
        return NoHandle;
    const double t = _radius() / zoom();
    const QSizeF hitSize(2 * t, 2 * t);
    const QRectF s = item->rect();
    if (item->isDiagonalShape()) {
        if (std::abs(s.y() - p.y()) < t && std::abs(s.x() - p.x()) < t)
            return TopLeftHandle;
        if (std::abs(s.y() + s.height() - p.y()) < t && std::abs(s.x() + s.width() - p.x()) < t)
            return BottomRightHandle;
        return item->inBoundingPath(p, hitSize) ? BodyHandle : NoHandle;
    }
    const QRectF n = s.normalized();
    const double cx = n.x() + n.width() / 2;
    const double cy = n.y() + n.height() / 2;
    // On a top or bottom edge the corners win over the middle.
    auto onEdge = [&](int vertical) {
        if (std::abs(n.x() - p.x()) < t)
            return vertical | LeftHandle;
        if (std::abs(n.x() + n.width() - p.x()) < t)
            return vertical | RightHandle;
        if (std::abs(cx - p.x()) < t)
            return vertical;
        return 0;
    };
    int id = 0;
    if (std::abs(n.y() - p.y()) < t)
        id = onEdge(TopHandle);
    else if (std::abs(n.y() + n.height() - p.y()) < t)
        id = onEdge(BottomHandle);
    else if (std::abs(n.x() - p.x()) < t)
        id = std::abs(cy - p.y()) < t ? LeftHandle : 0;
    else if (std::abs(n.x() + n.width() - p.x()) < t)
        id = std::abs(cy - p.y()) < t ? RightHandle : 0;
    if (id == 0)
        return item->inBoundingPath(p, hitSize) ? BodyHandle : NoHandle;
    // The ids name the stored edges: a mirrored axis trades its two sides.
    if (s.width() < 0) {
        if (id & LeftHandle)
            id = (id & (TopHandle | BottomHandle)) | RightHandle;
        else if (id & RightHandle)
            id = (id & (TopHandle | BottomHandle)) | LeftHandle;
    }
    if (s.height() < 0) {
        if (id & TopHandle)
            id = (id & (LeftHandle | RightHandle)) | BottomHandle;
        else if (id & BottomHandle)
            id = (id & (LeftHandle | RightHandle)) | TopHandle;
    }
    return id;
}

int EditorObjectRubberBand::findExtraHandle(EditorObjectItem *item, const QPointF &scenePos) const
{
    if (item) {
        if (mInnerHandles[0]->inHandle(scenePos))
            return InnerHandle0;
        if (mInnerHandles[1]->inHandle(scenePos))
            return InnerHandle1;
    }
    if (mRotateHandle->boundingRect().contains(mRotateHandle->mapFromScene(scenePos)))
        return item && item->isDiagonalShape() ? NoHandle : RotateHandle;
    if (mDeleteHandle->boundingRect().contains(mDeleteHandle->mapFromScene(scenePos)))
        return DeleteHandle;
    return NoHandle;
}

// ---- cursors ----

void EditorObjectRubberBand::setHandleCursor(int handle, bool pressed)
{
    Qt::CursorShape shape = mDefaultCursorShape;
    const bool vertical = handle & (TopHandle | BottomHandle);
    const bool horizontal = handle & (LeftHandle | RightHandle);
    if (vertical) {
        if (!horizontal)
            shape = Qt::SizeVerCursor;
        else if (handle == TopLeftHandle || handle == BottomRightHandle)
            shape = Qt::SizeFDiagCursor;
        else
            shape = Qt::SizeBDiagCursor;
    } else if (horizontal) {
        shape = Qt::SizeHorCursor;
    } else if (handle & BodyHandle) {
        shape = pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    } else if (handle & RotateHandle) {
        shape = Qt::CrossCursor;
    } else if (handle & DeleteHandle) {
        shape = Qt::PointingHandCursor;
    } else if (handle & (InnerHandle0 | InnerHandle1)) {
        shape = Qt::SizeAllCursor;
    }
    auto swapDiagonals = [](Qt::CursorShape s) {
        if (s == Qt::SizeFDiagCursor)
            return Qt::SizeBDiagCursor;
        if (s == Qt::SizeBDiagCursor)
            return Qt::SizeFDiagCursor;
        return s;
    };
    if (mBandRect.width() < 0)
        shape = swapDiagonals(shape);
    if (mBandRect.height() < 0)
        shape = swapDiagonals(shape);
    setGraphicsViewCursor(shape);
}

void EditorObjectRubberBand::_setViewCursor(const QCursor &cursor)
{
    if (mView && mView->viewport())
        mView->viewport()->setCursor(cursor);
}

void EditorObjectRubberBand::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mView || !mView->viewport())
        return;
    const QCursor current = mView->viewport()->cursor();
    if (mCustomCursors.contains(shape)) {
        if (current.shape() == Qt::BitmapCursor && mLastCustomCursor == shape)
            return;
        mLastCustomCursor = shape;
        _setViewCursor(mCustomCursors.value(shape));
        return;
    }
    if (current.shape() != shape)
        _setViewCursor(QCursor(shape));
}

void EditorObjectRubberBand::setGraphicsViewCursorShape(Qt::CursorShape shape)
{
    if (mView && mView->viewport() && mView->viewport()->cursor().shape() != shape)
        _setViewCursor(QCursor(shape));
}

void EditorObjectRubberBand::updateCursors()
{
    const double a = rotation();
    if (a == mCursorAngle)
        return;
    mCursorAngle = int(a);
    const struct {
        Qt::CursorShape shape;
        double turn;
    } cursors[] = {
        { Qt::SizeVerCursor, 0 },
        { Qt::SizeBDiagCursor, 45 },
        { Qt::SizeHorCursor, 90 },
        { Qt::SizeFDiagCursor, 135 },
    };
    for (const auto &c : cursors)
        mCustomCursors.insert(c.shape, centredBandCursor(rotatedBandCursorImage(mResizeImage, a + c.turn)));
}

// ---- edits of the single selected object ----

void EditorObjectRubberBand::setAngleItems(double angle)
{
    if (mSelection.size() != 1)
        return;
    mSelection.first()->setAngle(int(angle));
    updateRect();
    Q_EMIT angleChanged(angle);
}

void EditorObjectRubberBand::rotateItems(double delta)
{
    if (mSelection.size() != 1)
        return;
    EditorObjectItem *item = mSelection.first();
    item->setAngle(int(item->rotation() + delta));
    updateRect();
    saveSelectedItemState();
    mPendingTimer->stop();
    Q_EMIT stateChanged();
    Q_EMIT angleChanged(item->angle());
}

void EditorObjectRubberBand::flipContentItems(bool horizontal)
{
    if (mSelection.size() != 1)
        return;
    mSelection.first()->flipContent(horizontal);
    saveSelectedItemState();
    mPendingTimer->stop();
    Q_EMIT stateChanged();
}

void EditorObjectRubberBand::resetRotation()
{
    if (mSelection.size() != 1)
        return;
    EditorObjectItem *item = mSelection.first();
    item->setAngle(0);
    item->resetFlipContent();
    commitStateChange();
    selectItems(mSelection);
}

// ---- pending state ----

void EditorObjectRubberBand::saveSelectedItemState()
{
    if (mSelection.size() == 1)
        mSavedState = mSelection.first()->state(EditorObjectItem::StateType::Full);
    else
        mSavedState.clear();
}

void EditorObjectRubberBand::notifyStateChange()
{
    saveSelectedItemState();
    mPendingTimer->stop();
    Q_EMIT stateChanged();
}

void EditorObjectRubberBand::commitStateChange()
{
    if (mSelection.size() != 1 || mSavedState.isEmpty())
        return;
    const QVariantMap current = mSelection.first()->state(EditorObjectItem::StateType::Full);
    if (current == mSavedState)
        return;
    mSavedState = current;
    mPendingTimer->stop();
    Q_EMIT stateChanged();
}

void EditorObjectRubberBand::clearPendingStateChange()
{
    mPendingTimer->stop();
}

void EditorObjectRubberBand::startPendingStateChange()
{
    mPendingTimer->start();
}

bool EditorObjectRubberBand::isStateChangePending() const
{
    return mPendingTimer->isActive();
}

void EditorObjectRubberBand::processAnchorChanged(EditorObjectItem *item)
{
    if (!item)
        return;
    updateRect();
    Q_EMIT anchorChanged();
}
