/*
 * Draws the collage's editing marks over the canvas and turns mouse input into node and line
 * moves, photo scrolling and photo swaps. mouseEvent() passes events on to _hover(), _press(),
 * _move() and _release(). Hovering marks at most one node, line or region, and a press acts on
 * what the last hover found without testing again. _move() leaves those indexes alone, so the kind
 * of drag stays the same until the release, which looks up what lies under the pointer afresh.
 * Sizes meant for the screen are divided by the view's zoom.
 */
#include "CollageRubberBand.h"

#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// A press becomes a drag once the pointer moved this many view pixels.
constexpr int kDragThreshold = 3;
// Corners snap square within this many view pixels.
constexpr double kSnapPixels = 8;

const QColor kOutlineGray(170, 170, 170);
const QColor kActiveLine(0, 204, 255);
// The alpha of 196 lets the photo under the swap target show through.
const QColor kSwapTarget(220, 235, 254, 196);

} // namespace

// ---- swap handle ----

CollageRubberBand_SwapHandleItem::CollageRubberBand_SwapHandleItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mNormalDrawer(HandleDrawer::BigGray)
    , mHoverDrawer(HandleDrawer::Big)
{
}

// While a photo is dragged the rect also takes in its picture, which is painted beside the handle
// and would leave traces if it lay outside.
QRectF CollageRubberBand_SwapHandleItem::boundingRect() const
{
    const double r = (mNormalDrawer.radius() + 1) / mZoom;
    QRectF rect(-r, -r, 2 * r, 2 * r);
    if (!mImage.isNull())
        rect |= QRectF(mImageOffset + QPointF(r - 1, r - 1), mImageSize + QSizeF(2, 2));
    return rect;
}

void CollageRubberBand_SwapHandleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mImage.isNull()) {
        const double shift = mNormalDrawer.radius() / mZoom;
        painter->setOpacity(0.5);
        painter->drawImage(QRectF(mImageOffset + QPointF(shift, shift), mImageSize), mImage);
        painter->setOpacity(1);
    }
    (mHover ? mHoverDrawer : mNormalDrawer).paint(painter, QPointF(0, 0), 1 / mZoom);
}

double CollageRubberBand_SwapHandleItem::handleSize() const
{
    return mNormalDrawer.size() / mZoom;
}

void CollageRubberBand_SwapHandleItem::setZoom(double zoom)
{
    // The bounding rect depends on the zoom, so the scene has to be told before mZoom changes.
    // Other methods divide by mZoom, hence the fallback to 1 for zero or negative values.
    prepareGeometryChange();
    mZoom = zoom > 0 ? zoom : 1.0;
    update();
}

// Sets the picture that follows the handle; a null image ends the drag display. The point is the
// handle's place within the picture, so its negative is where the picture starts relative to the
// handle. The offset is the handle's distance from the pointer, which _move() adds back.
void CollageRubberBand_SwapHandleItem::setImage(const QImage &image, const QPointF &point, const QPointF &offset)
{
    prepareGeometryChange();
    mImage = image;
    mImageSize = image.isNull() ? QSizeF(0, 0) : QSizeF(image.size());
    mImageOffset = -point;
    mOffset = offset;
    update();
}

void CollageRubberBand_SwapHandleItem::checkMouseOver(const QPointF &scenePoint)
{
    const bool hover = shape().contains(mapFromScene(scenePoint));
    if (hover == mHover)
        return;
    mHover = hover;
    update();
}

// ---- rubber band ----

CollageRubberBand::CollageRubberBand(CollageGraphicsItem *item, GraphicsView *view)
    : QGraphicsObject(item)
    , mView(view)
    , mItem(item)
    , mTemplate(item->collageTemplate())
    , mSwapHandle(new CollageRubberBand_SwapHandleItem(this))
    , mNodeDrawer(HandleDrawer::SmallGray)
    , mActiveNodeDrawer(HandleDrawer::Small)
    , mErrorNodeDrawer(HandleDrawer::SmallRed)
{
    mSwapHandle->hide();
}

CollageRubberBand::~CollageRubberBand() = default;

QRectF CollageRubberBand::boundingRect() const
{
    if (!mTemplate)
        return QRectF();
    const double m = mHandleMargin;
    return mTemplate->boundingRect().adjusted(-m, -m, m, m);
}

double CollageRubberBand::zoom() const
{
    return mView->zoom();
}

// A grab range of one node radius on screen: at zoom 0.5 it is twice the radius.
double CollageRubberBand::_tolerance() const
{
    return mNodeDrawer.radius() / zoom();
}

// Adapts the sizes that are fixed in view pixels to a new zoom. The snap distance, for example,
// becomes 8 / 0.5 = 16 at zoom 0.5 and 4 at zoom 2. A zoom of zero or less is ignored, as it could
// not be divided by.
void CollageRubberBand::setZoom(double zoom)
{
    if (zoom <= 0)
        return;
    prepareGeometryChange();
    mHandleMargin = int((mNodeDrawer.radius() + 1) / zoom);
    if (mTemplate)
        mTemplate->setSnapAmount(int(kSnapPixels / zoom));
    mSwapHandle->setZoom(zoom);
}

void CollageRubberBand::resetSize()
{
    prepareGeometryChange();
    // Indexes into the former layout would mark a node or line of the new one.
    resetIndexes();
    update();
}

void CollageRubberBand::resetIndexes()
{
    if (mNodeIndex == -1 && mLineIndex == -1 && mRegionIndex == -1)
        return;
    mNodeIndex = mLineIndex = mRegionIndex = -1;
    mSwapHandle->hide();
    update();
}

// Stores the region and places the swap handle on it. The handle is shown only for a region with a
// photo, as an empty one has nothing to drag away.
void CollageRubberBand::updateRegionIndex(int index)
{
    mRegionIndex = index;
    CollageTemplateRegion *region = index != -1 && mTemplate ? mTemplate->regionAt(index) : nullptr;
    const bool show = region && region->hasImage();
    if (show) {
        const double s = mSwapHandle->handleSize();
        mSwapHandle->setPos(region->handlePoint(s, s));
    }
    if (mSwapHandle->isVisible() != show)
        mSwapHandle->setVisible(show);
}

// Nothing to do on entry: the first move over the collage sets mHovered in _hover().
void CollageRubberBand::enterEvent() {}

void CollageRubberBand::leaveEvent()
{
    mHovered = false;
    update();
}

void CollageRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mTemplate)
        return;
    const double z = zoom();
    const double scale = 1 / z;
    if (mHovered) {
        // The outline is drawn in solid white and then dashed in gray on top, so it can be seen on
        // both light and dark photos. Width 0 makes the pen cosmetic, one pixel wide at any zoom.
        QPen pen(Qt::white, 0);
        pen.setCapStyle(Qt::FlatCap);
        painter->setBrush(Qt::NoBrush);
        const QPainterPath outline = mTemplate->path(false);
        painter->setPen(pen);
        painter->drawPath(outline);
        pen.setColor(kOutlineGray);
        pen.setDashPattern({2, 2});
        painter->setPen(pen);
        painter->drawPath(outline);

        const QPainterPath lines = mTemplate->path(true);
        painter->setPen(QPen(Qt::white, 1));
        painter->drawPath(lines);
        painter->translate(1, 1);
        painter->setPen(QPen(kOutlineGray, 1));
        painter->drawPath(lines);
        // Undoes the shift that set the gray lines beside the white ones, or the nodes below would
        // be drawn off their places.
        painter->translate(-1, -1);

        for (int i = 0; i < mTemplate->nodeCount(); ++i) {
            const CollageTemplateNode *node = mTemplate->nodeAt(i);
            if (node->movable())
                mNodeDrawer.paint(painter, node->scaledPoint(), scale);
        }
    }

    // Only one highlight is drawn: a node goes before a line, and a line before the swap target.
    if (const CollageTemplateNode *node = mNodeIndex != -1 ? mTemplate->nodeAt(mNodeIndex) : nullptr) {
        mActiveNodeDrawer.paint(painter, node->scaledPoint(), scale);
    } else if (const CollageTemplateLine *line = mLineIndex != -1 ? mTemplate->lineAt(mLineIndex) : nullptr) {
        if (line->nodeCount() > 0) {
            const QPointF a = line->nodeAt(0)->scaledPoint();
            const QPointF b = line->nodeAt(line->nodeCount() - 1)->scaledPoint();
            painter->setPen(QPen(kActiveLine, mNodeDrawer.radius() / z));
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(QPointF(int(a.x()), int(a.y())), QPointF(int(b.x()), int(b.y())));
        }
    } else if (mSwapSource != -1 && mSwapTarget != -1) {
        if (const CollageTemplateRegion *region = mTemplate->regionAt(mSwapTarget)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(kSwapTarget);
            painter->drawPath(region->framePath());
        }
    }

    // Drawn last so that the red mark of a refused move covers the active node's own mark.
    if (const CollageTemplateNode *node = mErrorNode != -1 ? mTemplate->nodeAt(mErrorNode) : nullptr)
        mErrorNodeDrawer.paint(painter, node->scaledPoint(), scale);
}

// ---- events ----

bool CollageRubberBand::keyEvent(QKeyEvent *event, bool handled)
{
    if (handled || !event || event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape)
        return false;
    Q_EMIT controlHideRequested();
    return true;
}

bool CollageRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event, bool handled)
{
    if (handled) {
        // An object took the event: nothing here stays highlighted.
        if (mNodeIndex != -1 || mLineIndex != -1 || mRegionIndex != -1) {
            mNodeIndex = mLineIndex = mRegionIndex = -1;
            mSwapHandle->hide();
            update();
        }
        return false;
    }
    if (!mTemplate || !event)
        return false;
    const QPointF s = event->scenePos();
    // Adding 0.5 before floor() rounds the same way on both sides of zero, while a plain int cast
    // would pull negative positions towards it.
    const QPoint p(int(std::floor(s.x() + 0.5)), int(std::floor(s.y() + 0.5)));
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        if (mPressed)
            _move(p);
        else
            _hover(p);
        return true;
    case QEvent::GraphicsSceneMousePress:
        _press(p);
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        _release(p);
        return true;
    default:
        return false;
    }
}

void CollageRubberBand::_hover(const QPoint &p)
{
    // Nodes are tested before lines and lines before regions, since a node sits on its lines and
    // the regions fill the area around both.
    const QPointF base = mTemplate->toBasePoint(p);
    const double t = _tolerance();
    int node = mTemplate->nodeIndexUnder(base, t);
    int line = -1;
    int region = -1;
    if (node == -1)
        line = mTemplate->lineIndexUnder(base, t);
    if (node == -1 && line == -1)
        region = mTemplate->regionIndexUnder(base);

    if (node != -1 || line != -1)
        setMouseCursor(Qt::SizeAllCursor);
    else if (region != -1)
        setMouseCursor(Qt::PointingHandCursor);
    else
        setMouseCursor(Qt::ArrowCursor);

    if (node != mNodeIndex || line != mLineIndex) {
        mNodeIndex = node;
        mLineIndex = line;
        update();
    }
    if (region != mRegionIndex) {
        updateRegionIndex(region);
        update();
    }
    const bool hovered = boundingRect().contains(p);
    if (hovered != mHovered) {
        mHovered = hovered;
        update();
    }
    mSwapHandle->checkMouseOver(p);
}

// Starts one of three drags from the indexes left by _hover(): a node or line move, a photo swap
// when the press is on the handle, or else scrolling of the region's photo. Running animations are
// stopped first.
void CollageRubberBand::_press(const QPoint &p)
{
    mItem->stopAllAnimations();
    mPressed = true;
    mDragging = false;
    mPressPos = mLastPos = p;
    mSwapSource = mSwapTarget = -1;
    mErrorNode = -1;
    if (mNodeIndex != -1 || mLineIndex != -1) {
        mTemplate->beginTranslation();
        Q_EMIT frameMovementStarted();
    } else if (mRegionIndex != -1 && mSwapHandle->isVisible()
               && mSwapHandle->shape().contains(mSwapHandle->mapFromScene(p))) {
        if (CollageTemplateRegion *region = mTemplate->regionAt(mRegionIndex)) {
            mSwapSource = mSwapTarget = mRegionIndex;
            const double size = mSwapHandle->handleSize();
            const QPointF h = region->handlePoint(size, size);
            // capture() gets its own copy, so h remains the handle position for the offset. With
            // the handle at (100, 80) and a press at (103, 78) the offset is (-3, 2), and a
            // pointer at (150, 120) later puts the handle at (147, 122).
            QPointF q = h;
            const QImage picture = region->capture(q);
            mSwapHandle->setImage(picture, q, h - QPointF(p));
            mItem->prepareSwapRegionImage(mSwapSource);
        }
    }
    Q_EMIT controlStarted();
    mView->enterFastMode();
}

void CollageRubberBand::_move(const QPoint &p)
{
    const double z = zoom();
    // Once set, this stays set until the next press, even if the pointer returns. At zoom 0.5 a
    // move of 6 scene units makes the 3 view pixels needed. Moves below the threshold still take
    // effect; the flag only decides what _release() reports.
    if (!mDragging)
        mDragging = std::abs(mPressPos.x() - p.x()) * z >= kDragThreshold
                    || std::abs(mPressPos.y() - p.y()) * z >= kDragThreshold;
    // The whole distance since the press, not since the last move, in the template's base units:
    // 30 scene units at a scale of 2 give 15.
    const double dx = (p.x() - mPressPos.x()) / mTemplate->scaleX();
    const double dy = (p.y() - mPressPos.y()) / mTemplate->scaleY();
    if (mNodeIndex != -1 || mLineIndex != -1) {
        const bool accepted = mNodeIndex != -1 ? mTemplate->translateNode(mNodeIndex, dx, dy)
                                               : mTemplate->translateLine(mLineIndex, dx, dy);
        if (accepted) {
            mErrorNode = -1;
            update();
            Q_EMIT frameMoved();
        } else {
            // The template refused the move, so the node it names is marked red until a move is
            // accepted or the button is released.
            const int error = mTemplate->errorNodeIndex();
            if (error != mErrorNode) {
                mErrorNode = error;
                update();
            }
        }
    } else if (mSwapSource != -1) {
        mSwapHandle->setPos(mSwapHandle->offset() + QPointF(p));
        const int target = mTemplate->regionIndexUnder(mTemplate->toBasePoint(p));
        if (target != mSwapTarget) {
            mSwapTarget = target;
            update();
        }
    } else if (mRegionIndex != -1) {
        // Scrolling works in steps, so mLastPos has to advance each time. The sign is turned
        // because the view scrolls against the pointer: dragging 5 to the right scrolls by -5.
        mItem->scrollRegion(mRegionIndex, -(p.x() - mLastPos.x()), -(p.y() - mLastPos.y()));
        mLastPos = p;
    }
}

// Ends the drag, then looks up the node, line or region under the pointer for the next press.
void CollageRubberBand::_release(const QPoint &p)
{
    if (mPressed) {
        // A plain click reports the pressed region and a drag reports -1. This has to run before
        // the indexes are looked up again below.
        Q_EMIT controlFinished(mDragging ? -1 : mRegionIndex);
        mPressed = false;
    }
    if (mNodeIndex != -1 || mLineIndex != -1) {
        mTemplate->endTranslation();
        Q_EMIT frameMovementFinished();
    }
    const bool photoDrag = mSwapSource != -1;
    if (photoDrag) {
        // Copied because both swap indexes are cleared before the item starts the swap. It equals
        // the source when the photo was dropped on its own region.
        const int target = mSwapTarget;
        mSwapHandle->setImage(QImage(), QPointF(), QPointF());
        mSwapSource = mSwapTarget = -1;
        mItem->startSwapRegionImage(target);
    }
    const QPointF base = mTemplate->toBasePoint(p);
    const double t = _tolerance();
    mNodeIndex = mTemplate->nodeIndexUnder(base, t);
    mLineIndex = mNodeIndex == -1 ? mTemplate->lineIndexUnder(base, t) : -1;
    if (mNodeIndex == -1 && mLineIndex == -1)
        mRegionIndex = mTemplate->regionIndexUnder(base);
    // After a photo drag the region is cleared, which hides the handle where it was dropped; the
    // next hover places it anew.
    updateRegionIndex(photoDrag ? -1 : mRegionIndex);
    mErrorNode = -1;
    // A swap animation keeps the fast mode it asked for until it ends.
    if (!mItem->isAnimating())
        mView->leaveFastMode();
    update();
}
