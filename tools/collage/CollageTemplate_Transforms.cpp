// Whole-template operations: deep copies, quarter turns and mirrors, painting and
// chooser thumbnails, photos loaded into regions, the animated swap of two
// regions' photos and the hand-over of all photos to another layout.
#include "CollageTemplate.h"

#include "CollageTemplateImageFilter.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"

#include <QBrush>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <memory>

// Rebuilds this template as a deep copy: plain values are assigned, then nodes, lines and regions
// are created anew and tied together by index. Region data comes across through copyData, but
// spare photos and the image filter stay behind, so a filter has to be set again afterwards. Null
// or the template itself as source does nothing; without the self check _deleteContent would run
// on the source.
void CollageTemplate::copyTemplate(CollageTemplate *other)
{
    if (!other || other == this)
        return;
    mName = other->mName;
    mSnapAmount = other->mSnapAmount;
    mSize = other->mSize;
    mMargin = other->mMargin;
    mMarginUnit = other->mMarginUnit;
    mSpacing = other->mSpacing;
    mSpacingUnit = other->mSpacingUnit;
    mInnerRound = other->mInnerRound;
    mBackgroundBrush = other->mBackgroundBrush;
    mScaleX = other->mScaleX;
    mScaleY = other->mScaleY;
    mBreakSpacing = other->mBreakSpacing;
    mNoisyPath = other->mNoisyPath;
    mBaseRect = other->mBaseRect;
    mScaledRect = other->mScaledRect;
    mMinDistX = other->mMinDistX;
    mMinDistY = other->mMinDistY;
    // Both pointers refer to regions of the old content, which is about to go, so a running swap
    // is forgotten here.
    mSwapSource = nullptr;
    mSwapTarget = nullptr;
    mSpareHolders.clear();
    mImageFilter = nullptr;
    _deleteContent();

    // Maps each source node to its position in the list. As mNodes is refilled from empty in the
    // same order, position i means the same corner in both templates. Every node of a line or
    // region must be in the other's mNodes, because value() returns 0 for an unknown one and would
    // tie it to the first node.
    QHash<const CollageTemplateNode *, int> numbers;
    numbers.reserve(other->mNodes.size());
    for (int i = 0; i < other->mNodes.size(); ++i) {
        const CollageTemplateNode *source = other->mNodes.at(i);
        auto *node = new CollageTemplateNode(*source);
        mNodes.append(node);
        numbers.insert(source, i);
    }
    for (const CollageTemplateLine *source : qAsConst(other->mLines)) {
        auto *line = new CollageTemplateLine;
        line->setMovable(source->movable());
        for (const CollageTemplateNode *node : source->nodes())
            line->addNode(mNodes.at(numbers.value(node)));
        mLines.append(line);
    }
    for (CollageTemplateRegion *source : qAsConst(other->mRegions)) {
        auto *region = new CollageTemplateRegion;
        for (const CollageTemplateNode *node : source->nodes())
            region->addNode(mNodes.at(numbers.value(node)));
        region->copyData(source);
        mRegions.append(region);
    }
    updateSize();
}

// Turns the nodes a quarter about the origin: with y pointing down, a positive direction is
// clockwise, zero or less is counterclockwise. Node (10, 20) becomes (-20, 10) for direction 1 and
// (20, -10) for -1.
void CollageTemplate::rotateTemplate(int direction)
{
    const double s = direction > 0 ? -1.0 : 1.0;
    for (CollageTemplateNode *node : qAsConst(mNodes)) {
        const double x = node->x();
        const double y = node->y();
        node->setXY(s * y, -s * x);
    }
    // The base rectangle turns with the nodes, and its new top left comes from a different old
    // corner each way. For direction 1, (-200, -100, 400, 300) becomes (-200, -200, 300, 400), the
    // left edge being -(-100 + 300). Fractions are dropped towards zero.
    const QRectF b = mBaseRect;
    if (direction > 0)
        mBaseRect = QRectF(std::trunc(-(b.y() + b.height())), std::trunc(b.x()), std::trunc(b.height()),
                           std::trunc(b.width()));
    else
        mBaseRect = QRectF(std::trunc(b.y()), std::trunc(-(b.x() + b.width())), std::trunc(b.height()),
                           std::trunc(b.width()));
    // A turn can reverse the order of the nodes along a line, and path() draws from the first to
    // the last.
    for (CollageTemplateLine *line : qAsConst(mLines))
        line->sortNodes();
    updateSize();
}

// Mirrors through the origin by negating one coordinate. mBaseRect is not touched; a rectangle
// centred on the origin is its own mirror image.
void CollageTemplate::flipTemplate(bool horizontal)
{
    for (CollageTemplateNode *node : qAsConst(mNodes)) {
        if (horizontal)
            node->setX(-node->x());
        else
            node->setY(-node->y());
    }
    for (CollageTemplateLine *line : qAsConst(mLines))
        line->sortNodes();
    updateSize();
}

QRectF CollageTemplate::boundingRect() const
{
    const int w = mSize.width();
    const int h = mSize.height();
    // Integer division drops the half pixel towards zero: a width of 401 gives a left edge of -200
    // and a right edge of 201, so the centre lies at 0.5 instead of 0.
    return QRectF(w / -2, h / -2, w, h);
}

// Gives either the movable lines, each as one segment from end to end, or the region edges that
// lie on none of them. paintThumbnail draws both results to get the full layout.
QPainterPath CollageTemplate::path(bool movableLines) const
{
    QPainterPath result;
    if (movableLines) {
        for (const CollageTemplateLine *line : mLines) {
            if (!line->movable())
                continue;
            result.moveTo(line->firstNode()->scaledPoint());
            result.lineTo(line->lastNode()->scaledPoint());
        }
        return result;
    }
    for (const CollageTemplateRegion *region : mRegions) {
        const int n = region->nodeCount();
        for (int k = 0; k < n; ++k) {
            CollageTemplateNode *a = region->nodeAt(k);
            // The index wraps to close the outline: with four corners, k = 3 pairs corner 3 with
            // corner 0.
            CollageTemplateNode *b = region->nodeAt((k + 1) % n);
            bool onMovable = false;
            for (const CollageTemplateLine *line : mLines) {
                if (line->movable() && line->contains(a) && line->contains(b)) {
                    onMovable = true;
                    break;
                }
            }
            if (onMovable)
                continue;
            result.moveTo(a->scaledPoint());
            result.lineTo(b->scaledPoint());
        }
    }
    return result;
}

void CollageTemplate::paint(QPainter *painter, bool pattern)
{
    const int w = mSize.width();
    const int h = mSize.height();
    painter->setOpacity(mBackgroundBrush.opacity() / 255.0);
    QBrush brush = mBackgroundBrush.qBrush(QSizeF(w, h), QSizeF(-1, -1));
    QTransform transform = brush.transform();
    // Moves the brush to the centre of boundingRect(): a width of 401 gives 200.5 - 200 = 0.5, an
    // even width gives 0.
    transform *= QTransform::fromTranslate(w * 0.5 - std::floor(w / 2.0), h * 0.5 - std::floor(h / 2.0));
    brush.setTransform(transform);
    painter->fillRect(boundingRect(), brush);
    // Opacity stays on the painter, so without this a translucent background would fade the
    // regions too.
    painter->setOpacity(1);
    for (CollageTemplateRegion *region : qAsConst(mRegions))
        region->paint(painter, pattern);
}

void CollageTemplate::paintRegion(QPainter *painter, int index, bool pattern)
{
    if (CollageTemplateRegion *region = regionAt(index))
        region->paint(painter, pattern);
}

// Draws outlines only, from a temporary copy, so the thumbnail's size, margin and spacing never
// reach the live template.
void CollageTemplate::paintThumbnail(QPainter *painter, const QRect &rect, const QColor &color)
{
    auto copy = std::make_unique<CollageTemplate>();
    copy->copyTemplate(this);
    copy->setSize(QSize(rect.width() - 2, rect.height() - 2));
    copy->setMargin(4, QStringLiteral("%"));
    copy->setSpacing(0, QStringLiteral("%"));
    const QSize size = copy->size();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rect.x() + 0.5, rect.y() + 0.5);
    // Template coordinates are centred on the origin, so the origin moves to the middle: a copy of
    // 98 by 78 is shifted by 49 and 39.
    painter->translate(std::floor(size.width() / 2.0), std::floor(size.height() / 2.0));
    QPen pen(color, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(copy->path(false));
    painter->drawPath(copy->path(true));
    painter->restore();
}

bool CollageTemplate::loadRegionImage(int index, const QImage &image)
{
    CollageTemplateRegion *region = regionAt(index);
    if (!region)
        return false;
    CollageTemplateImageHolder holder;
    holder.loadImage(image);
    region->setImageHolder(holder);
    return true;
}

// First step of a swap: this marks the source, startSwapRegion names the target,
// setSwapRegionFactor moves from 0 to 1 and finishSwapRegion ends it. The earlier pair is
// forgotten first, so a bad index leaves no source and startSwapRegion then returns false.
bool CollageTemplate::prepareSwapRegion(int index)
{
    mSwapSource = nullptr;
    mSwapTarget = nullptr;
    CollageTemplateRegion *region = regionAt(index);
    if (!region)
        return false;
    mSwapSource = region;
    region->imageHolder()->setIsSource(true);
    return true;
}

// Returns true only when two different regions have begun to exchange photos, which is when the
// later steps have something to do.
bool CollageTemplate::startSwapRegion(int index)
{
    if (!mSwapSource) {
        mSwapTarget = nullptr;
        return false;
    }
    CollageTemplateRegion *target = regionAt(index);
    // Ending on no region empties the source: its photo is replaced by a blank holder.
    if (!target) {
        mSwapTarget = nullptr;
        mSwapSource->setImageHolder(CollageTemplateImageHolder());
        mSwapSource = nullptr;
        return false;
    }
    // Ending on the source itself only takes its mark off again; the photo stays.
    if (target == mSwapSource) {
        CollageTemplateImageHolder own = *mSwapSource->imageHolder();
        own.setIsSource(false);
        mSwapSource->setImageHolder(own);
        mSwapSource = nullptr;
        mSwapTarget = nullptr;
        return false;
    }
    mSwapTarget = target;
    target->imageHolder()->setIsSource(false);
    const QPointF cs = mSwapSource->centroid(false);
    const QPointF ct = target->centroid(false);
    // Both holders are copied before either change starts, so neither region can receive a holder
    // already altered by the other's change. The offsets are opposite: centres at x = -100 and 100
    // give the source +200 and the target -200.
    CollageTemplateImageHolder fromTarget = *target->imageHolder();
    CollageTemplateImageHolder fromSource = *mSwapSource->imageHolder();
    mSwapSource->startChangeImageHolder(fromTarget, ct - cs);
    target->startChangeImageHolder(fromSource, cs - ct);
    return true;
}

void CollageTemplate::setSwapRegionFactor(double factor)
{
    factor = qBound(0.0, factor, 1.0);
    if (mSwapSource)
        mSwapSource->setChangeImageHolderAmount(factor);
    if (mSwapTarget)
        mSwapTarget->setChangeImageHolderAmount(factor);
}

void CollageTemplate::finishSwapRegion()
{
    if (mSwapSource)
        mSwapSource->finishChangeImageHolder();
    if (mSwapTarget)
        mSwapTarget->finishChangeImageHolder();
    // With both pointers cleared, a repeated finish or a late factor has no effect.
    mSwapSource = nullptr;
    mSwapTarget = nullptr;
}

// Lists the photos in region order and then the spares, the order in which setImageHolderList
// deals them out. Five photos given to a layout of three empty regions leave two spares, and this
// still returns all five for the next layout.
QList<CollageTemplateImageHolder> CollageTemplate::imageHolderList() const
{
    QList<CollageTemplateImageHolder> list;
    for (const CollageTemplateRegion *region : mRegions) {
        if (region->imageHolder()->hasImage())
            list.append(*region->imageHolder());
    }
    list.append(mSpareHolders);
    return list;
}

void CollageTemplate::setImageHolderList(const QList<CollageTemplateImageHolder> &list)
{
    mSpareHolders.clear();
    QList<CollageTemplateImageHolder> photos;
    for (const CollageTemplateImageHolder &holder : list) {
        if (holder.hasImage())
            photos.append(holder);
    }
    int next = 0;
    for (CollageTemplateRegion *region : qAsConst(mRegions)) {
        // With fewer photos than regions, the remaining regions keep the holders they had.
        if (next >= photos.size())
            break;
        region->setImageHolder(photos.at(next++));
    }
    for (; next < photos.size(); ++next)
        mSpareHolders.append(photos.at(next));
}

void CollageTemplate::setImageFilter(CollageTemplateImageFilter *filter)
{
    mImageFilter = filter;
    if (filter)
        filter->setTemplate(this);
}
