/*
 * Turns drag positions into a drop line held in mRect, which dragMove() sets and which leave(),
 * drop() and a paint() during scrolling clear. position() picks the edge, and paint() hands the
 * stored rectangle to the view's style. dragMove() only requests a repaint, so the line appears
 * when the viewport is next painted.
 */
#include "RowDropLine.h"

#include "AutoScroller.h"

#include <QDragMoveEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

RowDropLine::RowDropLine(QAbstractItemView *view)
    : mView(view)
    , mScroller(new AutoScroller(view))
{
}

// The edge tests come first so that the outermost two pixel lines decide before the halves do. For
// a row with top 20 and bottom 39, y 20 and 21 give AboveRow and 38 and 39 give BelowRow. Between
// them the middle is (20 + 39) / 2 = 29, so 22 to 28 give AboveRow and 29 to 37 BelowRow. The
// strict contains() leaves out the border pixels, so there a point on the row's first or last
// column gives OffRow.
RowDropLine::Position RowDropLine::position(const QPoint &point, const QRect &rect)
{
    if (point.y() - rect.top() < 2)
        return AboveRow;
    if (rect.bottom() - point.y() < 2)
        return BelowRow;
    if (rect.contains(point, true))
        return point.y() < (rect.top() + rect.bottom()) / 2 ? AboveRow : BelowRow;
    return OffRow;
}

void RowDropLine::dragMove(QDragMoveEvent *event)
{
    // Refused at first, so the OffRow path below needs no call of its own.
    event->ignore();
    mRect = QRect();
    const QPoint point = event->pos();
    const QModelIndex index = mView->indexAt(point);
    // Stays true when no row lies under the pointer: empty space accepts the drag but gets no
    // line.
    bool accept = true;
    if (index.isValid()) {
        const QRect row = mView->visualRect(index);
        // A zero-height rectangle: the style draws it as a line.
        switch (position(point, row)) {
        case AboveRow:
            // A bottom one less than the top makes the height 0 while the width remains. isNull()
            // needs both to be 0, so paint() still draws this rectangle.
            mRect = QRect(QPoint(row.left(), row.top()), QPoint(row.right(), row.top() - 1));
            break;
        case BelowRow:
            mRect = QRect(QPoint(row.left(), row.bottom()), QPoint(row.right(), row.bottom() - 1));
            break;
        case OffRow:
            accept = false;
            break;
        }
    }
    if (accept) {
        event->accept();
        mView->viewport()->update();
    }
    // Tested whether or not the event was accepted, so a drag can scroll from any position the
    // scroller approves.
    if (mScroller->shouldAutoScroll(point))
        mScroller->startAutoScroll();
}

void RowDropLine::leave()
{
    mScroller->stopAutoScrollDelayed();
    mRect = QRect();
}

void RowDropLine::drop()
{
    mScroller->stopAutoScroll();
    mRect = QRect();
}

void RowDropLine::paint(QPainter *painter)
{
    // Scrolling moves the rows away from the stored rectangle, so it is dropped here; the next
    // dragMove() computes a new one.
    if (mScroller->isScrolling()) {
        mRect = QRect();
        return;
    }
    if (mRect.isNull())
        return;
    QStyleOption option;
    option.initFrom(mView);
    option.rect = mRect;
    mView->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, painter, mView);
}
