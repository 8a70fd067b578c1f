/*
 * Builds a collage's geometry from its settings. A setting that changes the usable area goes
 * through updateSize, which derives the base-to-output scale, rescales the nodes and then calls
 * updatePath; rounding and the edge switches call updatePath directly. That pass hands each region
 * its corner points first and only then computes one corner radius from all regions together, so
 * its loops cannot be merged. The kink table is shared by all templates, while nodes, lines and
 * regions are owned by their template.
 */
#include "CollageTemplate.h"

#include "CollageTemplateHelper.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "MathUtil.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// The kinks of break spacing, shared by every template until it is reset; drawn
// from the application's generator, which start-up seeds once.
struct CollageBreakEntry
{
    bool active = false;
    int along = 0;
    int across = 0;
};

QList<CollageBreakEntry> &collageBreakTable()
{
    static QList<CollageBreakEntry> table;
    return table;
}

// Fills the table on first use and again after a reset, so kinks stay put between layout passes. A
// non-negative random number gives offsets from -100 to 100, e.g. 250 % 201 - 100 = -51.
const QList<CollageBreakEntry> &filledBreakTable()
{
    QList<CollageBreakEntry> &table = collageBreakTable();
    if (table.isEmpty()) {
        for (int i = 0; i < 100; ++i) {
            CollageBreakEntry entry;
            const int r1 = CollageTemplateHelper::random();
            const int r2 = CollageTemplateHelper::random();
            const int r3 = CollageTemplateHelper::random();
            entry.active = r1 % 4 == 0;
            entry.along = r2 % 201 - 100;
            entry.across = r3 % 201 - 100;
            table.append(entry);
        }
    }
    return table;
}

struct CollageEdgeBreak
{
    bool broken = false;
    QPointF point;
};

} // namespace

CollageTemplate::CollageTemplate(QObject *parent)
    : QObject(parent)
{
    reset();
}

CollageTemplate::~CollageTemplate()
{
    _deleteContent();
}

// Regions and lines go before the nodes they refer to. The error node, swap regions and fix counts
// are left alone, so a caller that goes on using the template must clear them too, as reset does.
void CollageTemplate::_deleteContent()
{
    qDeleteAll(mRegions);
    qDeleteAll(mLines);
    qDeleteAll(mNodes);
    mRegions.clear();
    mLines.clear();
    mNodes.clear();
}

// Keeps the output size and background brush and runs no layout pass. The image filter is only let
// go, not deleted.
void CollageTemplate::reset()
{
    _deleteContent();
    mNodeFixCounts.clear();
    mName.clear();
    mErrorNode = nullptr;
    mSnapAmount = 0;
    mMargin = 0;
    mMarginUnit.clear();
    mSpacing = 0;
    mSpacingUnit.clear();
    mInnerRound = 0;
    mBreakSpacing = false;
    mNoisyPath = false;
    mSwapSource = nullptr;
    mSwapTarget = nullptr;
    mSpareHolders.clear();
    mImageFilter = nullptr;
    mScaleX = 1.0;
    mScaleY = 1.0;
    mMinDistX = 30;
    mMinDistY = 30;
}

// Gives null for an index out of range, including the -1 that stands for no node.
CollageTemplateNode *CollageTemplate::nodeAt(int index) const
{
    return index >= 0 && index < mNodes.size() ? mNodes.at(index) : nullptr;
}

CollageTemplateLine *CollageTemplate::lineAt(int index) const
{
    return index >= 0 && index < mLines.size() ? mLines.at(index) : nullptr;
}

CollageTemplateRegion *CollageTemplate::regionAt(int index) const
{
    return index >= 0 && index < mRegions.size() ? mRegions.at(index) : nullptr;
}

QList<CollageTemplateLine *> CollageTemplate::lineListOfNode(CollageTemplateNode *node, LineType type) const
{
    QList<CollageTemplateLine *> result;
    for (CollageTemplateLine *line : mLines) {
        const int i = line->indexOf(node);
        if (i < 0)
            continue;
        const int c = line->nodeCount();
        const bool end = i == 0 || i == c - 1;
        // In a line of four nodes, positions 0 and 3 are ends, 1 and 2 are middles; a line with a
        // single node counts as an end.
        if (type == EndLine ? end : type == MiddleLine ? !end : true)
            result.append(line);
    }
    return result;
}

// The ceiling is 5% of the shorter side, at least 1. For 1000 x 800 it is 40: 50 "px" is cut to
// 40, while 50 in any other unit is a percentage of the ceiling and gives 20.
int CollageTemplate::pixelAmount(int value, const QString &unit) const
{
    const int shorter = std::min(mSize.width(), mSize.height());
    const int m = std::max(1, MathUtil::neari(0.05 * shorter));
    if (unit == QLatin1String("px"))
        return qBound(0, value, m);
    const qint64 amount = qint64(m) * value / 100;
    return static_cast<int>(qBound<qint64>(-1000000000, amount, 1000000000));
}

void CollageTemplate::setSize(const QSize &size)
{
    mSize = size;
    updateSize();
}

void CollageTemplate::setMargin(int margin, const QString &unit)
{
    mMargin = margin;
    mMarginUnit = unit;
    updateSize();
}

// Must stay in step with the ceiling in pixelAmount, or the offered range and the applied pixels
// would differ.
int CollageTemplate::maxMargin(const QString &unit) const
{
    if (unit == QLatin1String("px"))
        return std::max(1, MathUtil::neari(0.05 * std::min(mSize.width(), mSize.height())));
    return 100;
}

void CollageTemplate::setSpacing(int spacing, const QString &unit)
{
    mSpacing = spacing;
    mSpacingUnit = unit;
    updateSize();
}

int CollageTemplate::maxSpacing(const QString &unit) const
{
    return maxMargin(unit);
}

void CollageTemplate::setInnerRound(int round)
{
    mInnerRound = round;
    updatePath();
}

void CollageTemplate::setBreakSpacingEnabled(bool on)
{
    mBreakSpacing = on;
    updatePath();
}

void CollageTemplate::setNoisyPathEnabled(bool on)
{
    mNoisyPath = on;
    updatePath();
}

// Affects every template, but outlines already built keep their kinks until their next layout
// pass.
void CollageTemplate::resetBreakSpacing()
{
    collageBreakTable().clear();
}

void CollageTemplate::updateSize()
{
    // 64-bit because two amounts of up to a billion each, doubled, would overflow an int.
    const qint64 inset = 2 * (qint64(pixelAmount(mMargin, mMarginUnit)) + pixelAmount(mSpacing, mSpacingUnit));
    qint64 cw = mSize.width() - inset;
    qint64 ch = mSize.height() - inset;
    if (cw <= 1)
        cw = 2;
    if (ch <= 1)
        ch = 2;
    if (mBaseRect.isEmpty()) {
        // A design without a size has no scale: it stays in its own units.
        mScaleX = 1.0;
        mScaleY = 1.0;
        mScaledRect = mBaseRect;
    } else {
        mScaleX = double(cw) / mBaseRect.width();
        mScaleY = double(ch) / mBaseRect.height();
        mScaledRect = QRectF(-cw * 0.5, -ch * 0.5, double(cw), double(ch));
    }
    // Keeps the minimum node distance at 30 output pixels: at scale 2 it is 15 base units.
    mMinDistX = 30 / mScaleX;
    mMinDistY = 30 / mScaleY;
    for (CollageTemplateNode *node : mNodes)
        node->setScale(mBaseRect, mScaledRect);
    updatePath();
}

void CollageTemplate::updatePath()
{
    const int w = mSize.width();
    const int h = mSize.height();
    const int spacing = pixelAmount(mSpacing, mSpacingUnit);

    QHash<const CollageTemplateNode *, int> numbers;
    numbers.reserve(mNodes.size());
    for (int i = 0; i < mNodes.size(); ++i)
        numbers.insert(mNodes.at(i), i);

    QMap<quint32, CollageEdgeBreak> breaks;
    if (mBreakSpacing) {
        const int shorter = std::min(w, h);
        const QList<CollageBreakEntry> &table = filledBreakTable();
        int counter = 0;
        for (const CollageTemplateRegion *region : qAsConst(mRegions)) {
            const int n = region->nodeCount();
            for (int k = 0; k < n; ++k) {
                const CollageTemplateNode *a = region->nodeAt(k);
                const CollageTemplateNode *b = region->nodeAt((k + 1) % n);
                const quint32 ia = quint32(numbers.value(a)) & 0xFFFF;
                const quint32 ib = quint32(numbers.value(b)) & 0xFFFF;
                // The smaller number goes first, so both directions of an edge share a key: nodes
                // 7 and 3 give 3 << 16 | 7 = 196615. Neighbouring regions thus get the same kink.
                const quint32 key = (std::min(ia, ib) << 16) | std::max(ia, ib);
                if (breaks.contains(key))
                    continue;
                const CollageBreakEntry &entry = table.at(counter % 100);
                ++counter;
                CollageEdgeBreak edge;
                const QPointF p = a->scaledPoint();
                const QPointF q = b->scaledPoint();
                if (entry.active && CollageTemplateNode::distance(p, q) >= shorter / 5) {
                    // Places the kink between a quarter and three quarters of the edge; along =
                    // 100 gives t = 0.75, nearer to p.
                    const double t = entry.along / 400.0 + 0.5;
                    QPointF point = p * t + q * (1 - t);
                    // At most half of a tenth of the shorter side: 40 pixels for 800. It is
                    // applied across the edge's dominant direction.
                    const double shift = entry.across / 200.0 * (shorter / 10);
                    if (std::abs(p.y() - q.y()) < std::abs(p.x() - q.x()))
                        point.ry() += shift;
                    else
                        point.rx() += shift;
                    edge.broken = true;
                    edge.point = point;
                }
                // Unbroken edges are stored too, so a second region sharing one does not use up
                // another table entry.
                breaks.insert(key, edge);
            }
        }
    }

    for (CollageTemplateRegion *region : qAsConst(mRegions)) {
        const int n = region->nodeCount();
        QList<QPointF> points;
        points.reserve(mBreakSpacing ? 2 * n : n);
        for (int k = 0; k < n; ++k) {
            const CollageTemplateNode *a = region->nodeAt(k);
            points.append(a->scaledPoint());
            if (!mBreakSpacing)
                continue;
            const CollageTemplateNode *b = region->nodeAt((k + 1) % n);
            const quint32 ia = quint32(numbers.value(a)) & 0xFFFF;
            const quint32 ib = quint32(numbers.value(b)) & 0xFFFF;
            const CollageEdgeBreak edge = breaks.value((std::min(ia, ib) << 16) | std::max(ia, ib));
            if (edge.broken)
                points.append(QPointF(qBound(mScaledRect.left(), edge.point.x(), mScaledRect.right()),
                                      qBound(mScaledRect.top(), edge.point.y(), mScaledRect.bottom())));
        }
        region->updateVertices2(w, h, spacing, points, 0);
    }

    double minLength = std::max(w, h);
    double maxLength = 0;
    for (const CollageTemplateRegion *region : qAsConst(mRegions))
        region->updateMinMaxLength(minLength, maxLength);
    const double round = std::abs(double(mInnerRound));
    // Positive rounding scales the longest length, negative the shortest; 40 with a longest length
    // of 500 gives a radius of 100.
    const double radius = (mInnerRound >= 0 ? maxLength : minLength) * round / 200;
    for (CollageTemplateRegion *region : qAsConst(mRegions))
        region->updatePath(w, h, radius, mNoisyPath);
}
