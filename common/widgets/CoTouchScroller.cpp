/*
 * Forwards each event to QObject::eventFilter, which filters nothing out.
 */
#include "CoTouchScroller.h"

#include <QWidget>

CoTouchScroller::CoTouchScroller(QWidget *widget)
    : QObject(widget)
{
}

bool CoTouchScroller::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}
