/*
 * Turns left-button drags into an outline in photo pixels and fills it in the hard mask, then
 * blurs a copy for the feathered half and emits both. In single stroke mode each release closes
 * and fills the stroke. Otherwise the outline stays open in mPath and can be extended from either
 * end by further drags, until its ends meet or apply() closes it. A drag works on mDragPath and
 * reaches mPath only on release. Open outlines have their own undo and redo lists, which are
 * emptied once an outline is filled.
 */
#include "CutoutLassoItem.h"

#include "CutoutImageItem.h"
#include "FilterCutoutFloodfillWorker.h"
#include "ImageUtil.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <cstring>

namespace {

// Distinct element positions of a path, up to three: below three it encloses
// nothing.
bool enclosesArea(const QPainterPath &path)
{
    QSet<QPair<qreal, qreal>> points;
    for (int i = 0; i < path.elementCount() && points.size() < 3; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        points.insert(qMakePair(e.x, e.y));
    }
    return points.size() >= 3;
}

// A copy in the large pages of ImageUtil's buffers: a mask of a large photo is
// touched page by page once, not faulted in 4 KB at a time.
QImage maskCopy(const QImage &mask)
{
    QImage copy = ImageUtil::newImage(mask.size(), mask.format());
    if (copy.isNull())
        return copy;
    // Copies the pixels without the row padding, as the two images may differ in bytes per line.
    const size_t bytes = size_t(mask.width()) * size_t(mask.depth() / 8);
    for (int y = 0; y < mask.height(); ++y)
        std::memcpy(copy.scanLine(y), mask.constScanLine(y), bytes);
    return copy;
}

} // namespace

CutoutLassoItem::CutoutLassoItem(CutoutImageItem *imageItem) : CutoutFilterItem(imageItem), mHandleDrawer(0) {}

double CutoutLassoItem::handleRadius() const
{
    // Dividing by the zoom keeps the grab distance constant on screen: a radius of 8 covers 4
    // photo pixels at zoom 2. A zoom of 0 or less counts as 1, which avoids a division by zero.
    const double z = zoom() > 0 ? zoom() : 1.0;
    return mHandleDrawer.radius() / z;
}

bool CutoutLassoItem::canApply() const { return !mSingleStrokeMode && !mPath.isEmpty(); }

QRectF CutoutLassoItem::boundingRect() const
{
    const double z = zoom() > 0 ? zoom() : 1.0;
    // Handles are centred on outline points, so one at the edge of the drawing area reaches beyond
    // it by its radius.
    const double grow = (mHandleDrawer.radius() + 1) / z;
    return QRectF(mDrawingArea).adjusted(-grow, -grow, grow, grow);
}

void CutoutLassoItem::setSingleStrokeMode(bool single)
{
    if (single == mSingleStrokeMode)
        return;
    // Has to run before the mode changes, because apply() does nothing in single stroke mode and
    // the open outline would be left unfilled.
    apply();
    mSingleStrokeMode = single;
    update();
}

void CutoutLassoItem::clear()
{
    mFirstPoint = QPoint();
    mLastPoint = QPoint();
    mPath = QPainterPath();
    mUndoList.clear();
    mRedoList.clear();
    update();
}

// ---- pointer ----

QPoint CutoutLassoItem::_pointerPosition(const QPointF &scenePos) const
{
    const QPointF pos = mapFromScene(scenePos);
    // The point is limited to the drawing area, not to the photo, so an outline can run around the
    // photo's edge. With the image rectangle starting at (-500, -400), item position (-600, 0)
    // becomes photo position (-100, 400).
    const int x = qBound(mDrawingArea.left(), qRound(pos.x()), mDrawingArea.right());
    const int y = qBound(mDrawingArea.top(), qRound(pos.y()), mDrawingArea.bottom());
    const QPointF origin = imageRect().topLeft();
    return QPoint(x - qRound(origin.x()), y - qRound(origin.y()));
}

bool CutoutLassoItem::_near(const QPoint &a, const QPoint &b) const
{
    return QLineF(a, b).length() < handleRadius();
}

bool CutoutLassoItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (image().isNull())
        return true;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (event->button() != Qt::LeftButton) {
            mPressed = false;
            return false;
        }
        _press(_pointerPosition(event->scenePos()));
        return true;
    case QEvent::GraphicsSceneMouseMove:
        if (!mPressed)
            return false;
        _move(_pointerPosition(event->scenePos()));
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        if (!mPressed)
            return false;
        _release();
        return true;
    // Other event types are taken without effect. Qt sends a double click in place of the second
    // press, so that one starts no stroke.
    default:
        return true;
    }
}

void CutoutLassoItem::_press(const QPoint &p)
{
    mPressed = true;
    turnOffBlurTemporary(true);
    mPressPoint = p;
    if (mSingleStrokeMode || mPath.isEmpty()) {
        // mDragDirection is 1 when the drag extends the last point, -1 when it extends the first
        // and 0 when no end is held.
        mDragDirection = 1;
        // The first stroke of an open outline counts only after the pointer has moved by the
        // handle radius, so a plain click leaves no outline behind.
        mMoved = mSingleStrokeMode;
        mDragOffset = QPoint();
        mDragStart = p;
        mDragEnd = p;
        mDragPath = QPainterPath();
        mDragPath.moveTo(p);
    } else {
        mDragDirection = 0;
        mMoved = true;
        if (_near(p, mLastPoint)) {
            mDragDirection = 1;
            // The offset makes the line continue from the end point even when the handle is
            // grabbed off centre: end (100, 50) pressed at (103, 48) gives (-3, 2), so a pointer
            // at (110, 60) adds (107, 62).
            mDragOffset = mLastPoint - p;
            mDragStart = mFirstPoint;
            mDragEnd = mLastPoint;
            mDragPath = mPath;
        } else if (_near(p, mFirstPoint)) {
            mDragDirection = -1;
            mDragOffset = mFirstPoint - p;
            mDragStart = mLastPoint;
            mDragEnd = mFirstPoint;
            // Reversing the path puts the grabbed first point at its end, where lineTo() appends;
            // _release() turns it back.
            mDragPath = mPath.toReversed();
        }
    }
    update();
}

void CutoutLassoItem::_move(const QPoint &p)
{
    if (mDragDirection == 0)
        return;
    if (!mMoved && QLineF(p, mPressPoint).length() >= handleRadius())
        mMoved = true;
    mDragEnd = p + mDragOffset;
    mDragPath.lineTo(mDragEnd);
    update();
}

void CutoutLassoItem::_release()
{
    mPressed = false;
    turnOffBlurTemporary(false);
    if (mSingleStrokeMode) {
        // A path holding only its moveTo() counts as empty, so a click without a move changes
        // nothing.
        if (!mDragPath.isEmpty()) {
            QPainterPath outline = mDragPath;
            outline.closeSubpath();
            updateMaskImage(outline);
        }
    } else if (mDragDirection != 0 && mMoved) {
        // Taken before the ends change; it becomes an undo step only if the outline stays open.
        const Entry before{mFirstPoint, mLastPoint, mPath};
        if (mDragDirection < 0) {
            mFirstPoint = mDragEnd;
            mLastPoint = mDragStart;
            mPath = mDragPath.toReversed();
        } else {
            mFirstPoint = mDragStart;
            mLastPoint = mDragEnd;
            mPath = mDragPath;
        }
        // Ends closer than the handle radius close the outline and fill it at once. The members
        // are emptied before updateMaskImage() emits, so a slot that asks canApply() gets false.
        if (_near(mFirstPoint, mLastPoint)) {
            QPainterPath outline = mPath;
            outline.closeSubpath();
            mFirstPoint = QPoint();
            mLastPoint = QPoint();
            mPath = QPainterPath();
            updateMaskImage(outline);
        } else {
            mUndoList.append(before);
            mRedoList.clear();
            emit historyChanged(mUndoList.size(), mRedoList.size());
        }
    }
    mDragDirection = 0;
    mDragPath = QPainterPath();
    update();
}

// ---- outline history ----

void CutoutLassoItem::_step(QList<Entry> &from, QList<Entry> &to)
{
    if (from.isEmpty())
        return;
    // Undo and redo are the same move with the lists swapped: the state shown goes onto one list
    // and the last entry of the other replaces it.
    to.append(Entry{mFirstPoint, mLastPoint, mPath});
    const Entry entry = from.takeLast();
    mFirstPoint = entry.first;
    mLastPoint = entry.last;
    mPath = entry.path;
    update();
    emit historyChanged(mUndoList.size(), mRedoList.size());
}

void CutoutLassoItem::undo() { _step(mUndoList, mRedoList); }

void CutoutLassoItem::redo() { _step(mRedoList, mUndoList); }

void CutoutLassoItem::apply()
{
    if (mSingleStrokeMode || mPath.isEmpty())
        return;
    QPainterPath outline = mPath;
    // An outline whose ends are still apart is closed with a straight line from the last point to
    // the first.
    outline.closeSubpath();
    mFirstPoint = QPoint();
    mLastPoint = QPoint();
    mPath = QPainterPath();
    updateMaskImage(outline);
    update();
}

// ---- the mask ----

void CutoutLassoItem::updateMaskImage(const QPainterPath &path)
{
    // Each fill starts from the hard half, so feathering does not build up from one outline to the
    // next.
    const QImage current = maskImage().first;
    // With fewer than three distinct points nothing is emitted, and no mask step is recorded.
    if (current.isNull() || !enclosesArea(path))
        return;
    QImage hard = maskCopy(current);
    if (hard.isNull())
        return;
    {
        QPainter painter(&hard);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source writes the brush's alpha itself, 255 or 0. With SourceOver the transparent brush
        // would leave the mask as it was.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mStrokeMode == 1 ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 0));
        painter.drawPath(path);
    }
    // Shares hard's pixels until the blur makes its own.
    QImage soft = hard;
    ImageUtil::blurAlphaImage(soft, FilterCutoutFloodfillWorker::maskBlurRadius(soft.size()),
                              FilterCutoutFloodfillWorker::maskBlurLut());
    emit maskChanged(qMakePair(hard, soft));
    // The stored outlines led up to the one just filled; from here the step is undone through the
    // mask history.
    mUndoList.clear();
    mRedoList.clear();
    emit historyChanged(0, 0);
}

// ---- display ----

void CutoutLassoItem::_dashed(QPainter *painter, const QPainterPath &path) const
{
    const double z = zoom() > 0 ? zoom() : 1.0;
    // The width shrinks as the zoom grows: 2 at zoom 1, 1 at zoom 2 and 0 above that, which Qt
    // draws as a one-pixel cosmetic line. Black dashes over solid white stay visible on light and
    // dark photos.
    QPen pen(QColor(255, 255, 255), int(2 / z), Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->drawPath(path);
    pen.setColor(QColor(0, 0, 0));
    pen.setDashPattern({2, 2});
    painter->setPen(pen);
    painter->drawPath(path);
}

void CutoutLassoItem::paint(QPainter *painter, const QRectF &)
{
    if (image().isNull())
        return;
    const double z = zoom() > 0 ? zoom() : 1.0;
    painter->save();
    // Paths and handles are stored in photo pixels, so the origin moves to the photo's top left
    // corner.
    painter->translate(imageRect().topLeft());
    painter->setBrush(Qt::NoBrush);
    if (!mSingleStrokeMode) {
        // While an end is held, the working copy is drawn in place of mPath, which still has the
        // state before the drag.
        if (mDragDirection != 0) {
            if (!mDragPath.isEmpty())
                _dashed(painter, mDragPath);
            mHandleDrawer.paint(painter, mDragStart, 1 / z);
            mHandleDrawer.paint(painter, mDragEnd, 1 / z);
        } else if (!mPath.isEmpty()) {
            _dashed(painter, mPath);
            mHandleDrawer.paint(painter, mFirstPoint, 1 / z);
            mHandleDrawer.paint(painter, mLastPoint, 1 / z);
        }
    } else if (mDragDirection != 0 && !mDragPath.isEmpty()) {
        _dashed(painter, mDragPath);
        // The edge that closes the outline on release.
        QPen pen(QColor(255, 255, 255), 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(mDragStart, mDragEnd);
        pen.setColor(QColor(0, 0, 0));
        pen.setDashPattern({1, 1});
        painter->setPen(pen);
        painter->drawLine(mDragStart, mDragEnd);
    }
    painter->restore();
}

// ---- tool life ----

void CutoutLassoItem::compare(bool on, bool original)
{
    // An empty pair removes the preview. Otherwise the oldest recorded mask is shown for the
    // original, or the newest one, the mask before the last change.
    if (!on)
        emit maskPreviewChanged(ImagePair());
    else
        emit maskPreviewChanged(original ? firstMaskImageInHistory() : lastMaskImageInHistory());
}

void CutoutLassoItem::enter()
{
    CutoutFilterItem::enter();
    clear();
}

void CutoutLassoItem::leave()
{
    // An unfinished outline is dropped when the tool is left, not applied.
    clear();
    CutoutFilterItem::leave();
}

void CutoutLassoItem::imageChanged()
{
    CutoutFilterItem::imageChanged();
    prepareGeometryChange();
    const QSize size = imageSize();
    if (size.isEmpty()) {
        mDrawingArea = QRect();
    } else {
        // The drawing area is twice the photo's size but at least 1024 a side, centred on the
        // origin: a 300 x 800 photo gets 1024 x 1600, starting at (-512, -800).
        const int w = qMax(qRound(2.0 * size.width()), 1024);
        const int h = qMax(qRound(2.0 * size.height()), 1024);
        mDrawingArea = QRect(-(w / 2), -(h / 2), w, h);
    }
    // Abandons a drag in progress; its remaining move and release events are then ignored.
    mPressed = false;
    mDragDirection = 0;
    mDragPath = QPainterPath();
    clear();
}
