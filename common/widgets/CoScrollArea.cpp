/*
 * Keeps a scroll area moving along one axis. The constructor hides the bar of the other axis, and
 * scrollContentsBy undoes any movement that still reaches it, since a hidden bar keeps its range
 * and value. sizeHint adds room for a visible bar along the scrolling axis.
 */
#include "CoScrollArea.h"

#include "CoScrollbarStyleListener.h"
#include "CoTouchScroller.h"

#include <QScrollBar>
#include <QSignalBlocker>

CoScrollArea::CoScrollArea(Qt::Orientation orientation, QWidget *parent)
    : QScrollArea(parent)
    , mOrientation(orientation)
{
    setFrameStyle(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(pal);
    setAutoFillBackground(true);
    setWidgetResizable(true);
    if (orientation == Qt::Vertical) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->installEventFilter(this);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        horizontalScrollBar()->installEventFilter(this);
    }
    new CoTouchScroller(this);
}

bool CoScrollArea::event(QEvent *event)
{
    return QScrollArea::event(event);
}

bool CoScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    return QScrollArea::eventFilter(watched, event);
}

QSize CoScrollArea::sizeHint() const
{
    QSize hint = QScrollArea::sizeHint();
    const bool vertical = mOrientation == Qt::Vertical;
    // QScrollArea counts a bar in its own hint only when the bar is always on, so the room for one
    // shown as needed is added here: a vertical area with a hint of 200 asks for a width of 214.
    const Qt::ScrollBarPolicy policy = vertical ? verticalScrollBarPolicy() : horizontalScrollBarPolicy();
    // Scroll bars that take room need it beside the content.
    if (policy == Qt::ScrollBarAsNeeded && !CoScrollbarStyleListener::instance()->isTransientStyle()) {
        if (vertical)
            hint.rwidth() += 14;
        else
            hint.rheight() += 14;
    }
    return hint;
}

void CoScrollArea::scrollContentsBy(int dx, int dy)
{
    // QScrollArea places its widget from the values of both bars, not from dx and dy, so the cross
    // bar has to be back at 0 before the base call. Its signals are blocked because valueChanged
    // would lead straight back into this function.
    QScrollBar *across = mOrientation == Qt::Vertical ? horizontalScrollBar() : verticalScrollBar();
    if (across->value() != 0) {
        const QSignalBlocker block(across);
        across->setValue(0);
    }
    if (mOrientation == Qt::Vertical)
        QScrollArea::scrollContentsBy(0, dy);
    else
        QScrollArea::scrollContentsBy(dx, 0);
}
