#pragma once

#include <QAbstractItemView>
#include <QRect>

class AutoScroller;
class QDragMoveEvent;
class QPainter;

// The drop line of a view whose rows are reordered by dragging: a line along the
// top or bottom edge of the row under the pointer, where the dragged row would go,
// and the auto-scroll near the viewport's edges that goes with the drag. The view
// hands it its drag moves, calls leave() or drop() when the drag ends and paint()
// over its viewport while it is dragging.
class RowDropLine
{
public:
    enum Position { AboveRow, BelowRow, OffRow };

    explicit RowDropLine(QAbstractItemView *view);

    // Where a point lies against a row rectangle: within 2 pixels of its top or
    // bottom line, else by the half it falls in; outside it, off the row.
    static Position position(const QPoint &point, const QRect &rect);

    // The line drawn; null when none is.
    QRect rect() const { return mRect; }

    // The line at the edge of the row under the pointer, the event accepted and the
    // viewport updated; over a row but on neither edge nor half, no line and the
    // event stays ignored. Near an edge of the viewport the auto-scroll starts.
    void dragMove(QDragMoveEvent *event);
    // No line; the auto-scroll stops after its delay (leave) or at once (drop).
    void leave();
    void drop();
    // The line in the view's style; none while the view scrolls, which clears it.
    void paint(QPainter *painter);

private:
    QAbstractItemView *mView;
    AutoScroller *mScroller;
    QRect mRect;
};
