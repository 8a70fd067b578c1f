/*
 * Slides a row of two widgets sideways inside a frame whose size hint follows the slide. Resizing
 * the row supplies the two widths; the animation then runs a factor from 0 to 1 that sets the
 * row's position and the hinted width together. The direction picks the target, so it is set
 * before the animation starts, and the finished handler puts both values exactly at their end.
 */
#include "EditorModeContentFrame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>

EditorModeContentFrame::EditorModeContentFrame(QWidget *parent)
    : QFrame(parent)
{
    mInner = new QFrame(this);
    mInnerLayout = new QHBoxLayout(mInner);
    mInnerLayout->setContentsMargins(0, 0, 0, 0);
    mInnerLayout->setSpacing(0);
    // The row takes its layout's size hint, so a child shown, hidden or restyled can resize it and
    // bring new widths through eventFilter.
    mInnerLayout->setSizeConstraint(QLayout::SetFixedSize);
    mInner->installEventFilter(this);

    mAnimation = new QPropertyAnimation(this, "animationFactor", this);
    mAnimation->setDuration(300);
    mAnimation->setEasingCurve(QEasingCurve::OutQuad);
    mAnimation->setStartValue(0.0);
    mAnimation->setEndValue(1.0);
    connect(mAnimation, &QPropertyAnimation::finished, this, &EditorModeContentFrame::onAnimationFinished);
}

EditorModeContentFrame::~EditorModeContentFrame() = default;

void EditorModeContentFrame::setWidgets(QWidget *first, QWidget *second)
{
    mFirst = first;
    mSecond = second;
    mInnerLayout->addWidget(first);
    mInnerLayout->addWidget(second);
    mFirstWidth = 0;
    mSecondWidth = 0;
    mCurrentWidth = 0;
    mInner->setFixedHeight(qMax(first->sizeHint().height(), second->sizeHint().height()));
    updateGeometry();
}

bool EditorModeContentFrame::eventFilter(QObject *object, QEvent *event)
{
    if (object == mInner && event->type() == QEvent::Resize && mFirst && mSecond) {
        // The row has a fixed size: each widget gets its size hint, and the resize
        // arrives before the widgets themselves are placed.
        mFirstWidth = qMax(mFirst->sizeHint().width(), mFirst->minimumWidth());
        mSecondWidth = qMax(mSecond->sizeHint().width(), mSecond->minimumWidth());
        mCurrentWidth = mFirstWidth;
        updateGeometry();
    }
    return QFrame::eventFilter(object, event);
}

QSize EditorModeContentFrame::sizeHint() const
{
    return QSize(mCurrentWidth, mInner->height());
}

void EditorModeContentFrame::setAnimationFactor(double factor)
{
    mFactor = factor;
    // With widths 60 and 300, entering at factor 0.5 gives a width of 180 and x = -30; leaving
    // passes the same point in reverse.
    const double w1 = mFirstWidth;
    const double w2 = mSecondWidth;
    int x;
    if (mDirection > 0) {
        mCurrentWidth = int(w1 + (w2 - w1) * factor);
        x = int(-w1 * factor);
    } else {
        mCurrentWidth = int(w2 + (w1 - w2) * factor);
        x = int(-w1 * (1 - factor));
    }
    mInner->move(x, 0);
    updateGeometry();
}

void EditorModeContentFrame::onAnimationFinished()
{
    if (mDirection > 0) {
        mCurrentWidth = mSecondWidth;
        mInner->move(-mFirstWidth, 0);
    } else {
        mCurrentWidth = mFirstWidth;
        mInner->move(0, 0);
    }
    updateGeometry();
}

void EditorModeContentFrame::_interrupt()
{
    if (mAnimation->state() != QAbstractAnimation::Running)
        return;
    // stop() does not emit finished, so the handler is called by hand, while mDirection still
    // names the interrupted move.
    mAnimation->stop();
    onAnimationFinished();
}

void EditorModeContentFrame::enter()
{
    _interrupt();
    mDirection = 1;
    mAnimation->start();
}

void EditorModeContentFrame::leave()
{
    _interrupt();
    mAnimation->setStartValue(0.0);
    mAnimation->setEndValue(1.0);
    mDirection = -1;
    mAnimation->start();
}
