#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRectF>

class EditorObjectControlItem;
class EditorObjectItem;

// Snapping of one object being moved or resized on an object layer, with thin cyan
// lines where it is aligned. Guides are the picture's edges, the layer's origin
// lines (the picture's centre lines: hosts centre the picture on the origin) and the
// edges and centres of the other visible objects; an object snaps within three
// screen pixels at any zoom. The layer's selection frame owns one as a hidden child
// of the layer and drives it through a drag: start, then adjustPosition or
// adjustRect with updateLines on each move, setGuideEnabled on modifier changes,
// finish on release. GUI thread only.
class EditorObjectAlignGuideItem : public QGraphicsItem
{
public:
    using Line = QPair<QPoint, QPoint>;

    // One candidate: the guide's coordinate (x of a vertical guide, y of a horizontal
    // one), the signed distance that brings the object's compared coordinate onto
    // it, and the line shown for it, in whole scene units truncated towards zero.
    struct GuideInfo {
        GuideInfo(double position, double offset, double from, double to, bool vertical);

        double position;
        double offset;
        bool vertical;
        Line line;
    };

    // Screen pixels within which an object snaps.
    static constexpr double kSnapPixels = 3.0;

    EditorObjectAlignGuideItem(EditorObjectControlItem *layer, QGraphicsItem *parent);
    ~EditorObjectAlignGuideItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    double zoom() const { return mZoom; }
    // Screen pixels per scene unit; values of 0 or less are ignored.
    void setZoom(double zoom);
    QRectF imageRect() const { return mImageRect; }
    void setRect(const QRectF &rect);
    QList<Line> lineList() const { return mLines; }
    void setLineList(const QList<Line> &lines);
    EditorObjectItem *item() const { return mItem; }
    bool isGuideEnabled() const { return mEnabled; }
    // The edges of the object's scene box the last resize snapped.
    Qt::Alignment snappedEdges() const { return mSnappedEdges; }

    // item null (several objects selected): nothing snaps and nothing shows.
    void start(EditorObjectItem *item, bool enabled);
    // Off while the snap modifier is held; a change clears and hides the lines
    // until the next updateLines.
    void setGuideEnabled(bool enabled);
    void finish();

    // Candidates within the snap distance, for the object centred at pos (a move)
    // or given rect in its own coordinates with the dragged edges of its scene box
    // (a resize). Both lists are cleared first.
    void makeGuideList(const QPointF &pos, QList<GuideInfo> &xList, QList<GuideInfo> &yList) const;
    void makeGuideList(
        const QRectF &rect, Qt::Alignment edges, QList<GuideInfo> &xList, QList<GuideInfo> &yList) const;

    // Moves pos onto the nearest guide per axis; false when there was none.
    bool adjustPosition(QPointF &pos);
    // Straightens a line-like object's rectangle (end points (x, y) and
    // (x + w, y + h)) within the snap distance of vertical or horizontal; true when
    // it changed.
    bool adjustDiagonalShape(QRectF &rect, Qt::Alignment handle);
    // Snaps the dragged edges of a proposed rectangle (object coordinates) for the
    // handle as flags; a line-like object's rectangle may have been straightened
    // also when the answer is false.
    bool adjustRect(QRectF &rect, Qt::Alignment handle);
    // Shows the lines of every guide the object now lies on (within one unit).
    void updateLines(bool resizing);

private:
    double _threshold() const;

    EditorObjectControlItem *mLayer;
    double mZoom = 1.0;
    EditorObjectItem *mItem = nullptr;
    bool mEnabled = true;
    QRectF mImageRect;
    QRectF mBoundingRect;
    QList<Line> mLines;
    Qt::Alignment mSnappedEdges;
};
