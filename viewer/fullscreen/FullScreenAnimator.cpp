/*
 * Moves registered widgets between their shown and hidden places by driving a single position
 * value. A request records the wanted state in mVisible and then reaches updateVisibility, which
 * either starts the property animation or jumps straight to the end value. Both ways lead to
 * setPosition, which places the targets through updateGeometry. A widget has to be registered with
 * addTarget before setTargetGeometry has any effect on it.
 */
#include "FullScreenAnimator.h"

#include <QPropertyAnimation>

FullScreenAnimator::FullScreenAnimator(QObject *parent) : QObject(parent)
{
    // The name must match the declared position property: the animation writes its steps through
    // it and so reaches setPosition.
    mAnimation = new QPropertyAnimation(this, "position", this);
    mAnimation->setDuration(kDuration);
    connect(mAnimation, &QPropertyAnimation::finished, this, &FullScreenAnimator::onFinished);
}

FullScreenAnimator::~FullScreenAnimator()
{
    qDeleteAll(mTargets);
}

void FullScreenAnimator::setAnimationStyle(const QEasingCurve &show, const QEasingCurve &hide)
{
    mShowCurve = show;
    mHideCurve = hide;
}

void FullScreenAnimator::addTarget(QWidget *widget, int dx, int dy)
{
    auto *item = new TargetItem;
    item->widget = widget;
    item->dx = dx;
    item->dy = dy;
    mTargets.append(item);
}

QRect FullScreenAnimator::targetGeometry(QWidget *widget) const
{
    for (const TargetItem *item : mTargets) {
        if (item->widget == widget)
            return item->rect;
    }
    return QRect();
}

void FullScreenAnimator::setTargetGeometry(QWidget *widget, const QRect &rect)
{
    for (TargetItem *item : qAsConst(mTargets)) {
        if (item->widget == widget) {
            item->rect = rect;
            updateGeometry(*item);
            return;
        }
    }
}

bool FullScreenAnimator::followPointerAtBottom(QWidget *bar, const QPoint &pos)
{
    const QRect shown = targetGeometry(bar);
    QRect area = shown.adjusted(0, 0, 1, 1);
    if (mVisible) {
        if (!area.contains(pos))
            setVisible(false, true);
        return false;
    }
    // For a shown height of 50 the area is 51 high and moves down by 4 * 51 / 5 = 40, so a hidden
    // bar answers only from 40 pixels below its top edge.
    area.translate(0, 4 * (shown.height() + 1) / 5);
    if (!area.contains(pos))
        return false;
    setVisible(true, true);
    return true;
}

void FullScreenAnimator::updateGeometry(const TargetItem &item)
{
    if (!item.widget || item.rect.isNull())
        return;
    // With dy 1, a height of 50 and position 0.5 the widget sits int(52 * 0.5) = 26 pixels below
    // its shown place. The position is not clamped, so an easing curve that overshoots carries the
    // widget past either end.
    const int ox = int(item.dx * ((item.rect.width() + 2) * mPosition));
    const int oy = int(item.dy * ((item.rect.height() + 2) * mPosition));
    const QRect placed = item.rect.translated(ox, oy);
    item.widget->setGeometry(placed);
    Q_EMIT targetGeometryChanged(item.widget, placed);
}

void FullScreenAnimator::setPosition(double position)
{
    mPosition = position;
    for (const TargetItem *item : qAsConst(mTargets))
        updateGeometry(*item);
}

void FullScreenAnimator::setVisible(bool visible, bool animate)
{
    // Repeating the last request leaves a running slide alone.
    if (visible == mVisible)
        return;
    mVisible = visible;
    updateVisibility(animate);
}

void FullScreenAnimator::setVisible(bool visible)
{
    setVisible(visible, true);
}

void FullScreenAnimator::toggleVisible()
{
    mVisible = !mVisible;
    updateVisibility(true);
}

void FullScreenAnimator::updateVisibility(bool animate)
{
    // A change of mind in the middle of a slide goes on from where the widgets are;
    // the interrupted slide reports no completion.
    bool interrupted = false;
    double from = 0;
    if (mAnimation->state() == QAbstractAnimation::Running) {
        mAnimation->stop();
        from = mPosition;
        interrupted = true;
    }
    if (!animate) {
        Q_EMIT visibilityChanged(mVisible, true);
        setPosition(mVisible ? 0.0 : 1.0);
        Q_EMIT visibilityChanged(mVisible, false);
        return;
    }
    if (mVisible) {
        // A hide stopped at 0.4 turns into a show from 0.4 to 0, still over the full kDuration;
        // starting from 1.0 would make the widgets jump.
        mAnimation->setStartValue(interrupted ? from : 1.0);
        mAnimation->setEasingCurve(mShowCurve);
        mAnimation->setEndValue(0.0);
    } else {
        mAnimation->setStartValue(interrupted ? from : 0.0);
        mAnimation->setEasingCurve(mHideCurve);
        mAnimation->setEndValue(1.0);
    }
    mAnimation->start();
    Q_EMIT visibilityChanged(mVisible, true);
}

void FullScreenAnimator::onFinished()
{
    Q_EMIT visibilityChanged(mVisible, false);
}
