/*
 * Two timers meet in timerEvent(): the scroll timer drives _tick(), which moves the scroll bars by
 * a growing step, and the stop timer ends the run. Each tick reads the cursor position itself, so
 * scrolling goes on while the mouse rests and no new call comes in. mStep serves both as the speed
 * and as the sign that scrolling is under way.
 */
#include "AutoScroller.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QTimerEvent>

AutoScroller::AutoScroller(QAbstractScrollArea *area)
    : QObject(area)
    , mArea(area)
{
}

AutoScroller::~AutoScroller()
{
    mScrollTimer.stop();
    mStopTimer.stop();
}

bool AutoScroller::shouldAutoScroll(const QPoint &pos) const
{
    const QWidget *viewport = mArea->viewport();
    const int w = viewport->width();
    const int h = viewport->height();
    return pos.y() < mMargin || h - 1 - pos.y() < mMargin || pos.x() < mMargin || w - 1 - pos.x() < mMargin;
}

void AutoScroller::startAutoScroll()
{
    // Repeated drag moves must leave a running timer alone, or the step would fall back to 0 each
    // time.
    if (!mScrollTimer.isActive()) {
        mScrollTimer.start(kTickMs, this);
        mStep = 0;
    }
    mStopTimer.stop();
}

void AutoScroller::stopAutoScroll()
{
    mScrollTimer.stop();
    mStopTimer.stop();
    mStep = 0;
}

void AutoScroller::stopAutoScrollDelayed()
{
    mStopTimer.start(kStopDelayMs, this);
}

void AutoScroller::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mScrollTimer.timerId())
        _tick();
    else if (event->timerId() == mStopTimer.timerId())
        stopAutoScroll();
    else
        QObject::timerEvent(event);
}

void AutoScroller::_tick()
{
    QScrollBar *vbar = mArea->verticalScrollBar();
    QScrollBar *hbar = mArea->horizontalScrollBar();
    // The step grows before it is used, so the first tick moves 1 pixel and the twentieth, a
    // second in, 20.
    if (mStep < qMax(vbar->pageStep(), hbar->pageStep()))
        ++mStep;
    const QWidget *viewport = mArea->viewport();
    const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
    const int oldV = vbar->value();
    const int oldH = hbar->value();
    if (pos.y() < mMargin)
        vbar->setValue(oldV - mStep);
    else if (viewport->height() - 1 - pos.y() < mMargin)
        vbar->setValue(oldV + mStep);
    if (pos.x() < mMargin)
        hbar->setValue(oldH - mStep);
    else if (viewport->width() - 1 - pos.x() < mMargin)
        hbar->setValue(oldH + mStep);
    // Scroll bars clamp to their range, so unchanged values mean the end is reached or the cursor
    // is in no band.
    if (vbar->value() == oldV && hbar->value() == oldH)
        stopAutoScroll();
}
