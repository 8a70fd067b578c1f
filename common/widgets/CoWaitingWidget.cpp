/*
 * Drives a busy overlay from a nesting count, two timers and the child widgets of a progress
 * frame. The first showWaiting() resets the state of the round and starts the delay timer. That
 * timer, or a setProgress() call, then brings up the spinner or the progress frame, and
 * paintEvent() draws from the same flags. The last hideWaiting() ends the round through
 * _hideWaiting(), at once or after a spinner has stayed up long enough, and only then do actions
 * queued by runWhenIdle() get their turn.
 */
#include "CoWaitingWidget.h"

#include "CoIconButton.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

CoWaitingWidget::CoWaitingWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    mProgressFrame = new QFrame(this);
    mProgressFrame->setObjectName(QStringLiteral("progressFrame"));
    layout->addWidget(mProgressFrame, 0, Qt::AlignCenter);
    auto *frameLayout = new QHBoxLayout(mProgressFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    mProgressBar = new QProgressBar(mProgressFrame);
    mProgressBar->setRange(0, 100);
    mProgressBar->setMinimumWidth(200);
    frameLayout->addWidget(mProgressBar);
    mCancelButton = new CoIconButton(mProgressFrame);
    mCancelButton->setObjectName(QStringLiteral("close"));
    mCancelButton->setIconPath(QStringLiteral(":/res/themes/coreutil"));
    mCancelButton->setIconName(QStringLiteral("common_cancel"));
    mCancelButton->hide();
    frameLayout->addWidget(mCancelButton);
    connect(mCancelButton, &CoIconButton::clicked, this, &CoWaitingWidget::onCancelButtonClicked);
    mProgressFrame->hide();

    setCursor(Qt::WaitCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide() keeps Qt from showing the overlay together with its parent.
    hide();

    mDelayTimer = new QTimer(this);
    mDelayTimer->setSingleShot(true);
    connect(mDelayTimer, &QTimer::timeout, this, &CoWaitingWidget::onDelayTimerTimeout);
    mIndicatorTimer = new QTimer(this);
    mIndicatorTimer->setInterval(80);
    connect(mIndicatorTimer, &QTimer::timeout, this, &CoWaitingWidget::onIndicatorTimerTimeout);

    // No layout manages the overlay, so eventFilter() follows the parent's resize events to keep
    // it covered.
    if (parent)
        parent->installEventFilter(this);
}

bool CoWaitingWidget::isProgressVisible() const
{
    // isHidden() reports the frame's own show or hide state, so the answer does not depend on
    // whether the parents are on screen.
    return !mProgressFrame->isHidden();
}

void CoWaitingWidget::setBackground(const QBrush &brush)
{
    mBackground = brush;
    update();
}

void CoWaitingWidget::setCancelable(bool cancelable)
{
    // The button sits inside the progress frame and appears only with it. _hideWaiting() hides it
    // again, so each round of work has to ask for it anew.
    mCancelButton->setVisible(cancelable);
}

int CoWaitingWidget::showWaiting(bool useProgress, int delay)
{
    // Only the outermost call sets up the round; a nested call just raises the count, and its
    // useProgress and delay are ignored.
    if (mCount == 0) {
        if (parentWidget())
            resize(parentWidget()->size());
        show();
        raise();
        if (mFocusEnabled) {
            // The link to the widget of an earlier round is cut first, or its destruction would
            // clear the pointer to the new one.
            if (mFocusWidget)
                disconnect(mFocusWidget, &QObject::destroyed, this, &CoWaitingWidget::onFocusWidgetDestroyed);
            mFocusWidget = window()->focusWidget();
            if (mFocusWidget)
                connect(mFocusWidget, &QObject::destroyed, this, &CoWaitingWidget::onFocusWidgetDestroyed);
            setFocus(Qt::OtherFocusReason);
        }
        mProgressMode = useProgress;
        mProgressFrame->hide();
        mProgress = 0;
        mProgressBar->setValue(0);
        mShownAt = QDateTime::currentMSecsSinceEpoch();
        mSpinnerVisible = false;
        mSpinnerShownAt = 0;
        mSpinnerStep = 0;
        mIndicatorTimer->stop();
        if (delay >= 1) {
            mDelay = delay;
            mDelayTimer->setInterval(delay);
            mDelayTimer->start();
        } else {
            // -1 means no delay: the progress frame may appear at the first fitting setProgress().
            // In spinner mode nothing is drawn, as only the delay timer turns the spinner on.
            mDelay = -1;
            mDelayTimer->stop();
        }
        emit visibilityChanged(true);
    }
    return ++mCount;
}

void CoWaitingWidget::hideWaiting()
{
    // An unmatched hide is a caller error; the count stays at 0, so that the next
    // show still shows.
    if (mCount <= 0) {
        mCount = 0;
        return;
    }
    if (--mCount != 0)
        return;
    // A spinner stays up for at least the delay, so that it does not just flash. With a delay of
    // 500, a spinner shown at 500 ms and a hide at 700 ms, only 200 ms have passed; the timer
    // restarts with its full interval and the overlay goes at about 1200 ms. Until then isActive()
    // is false but isBusy() is true.
    if (!mProgressMode && mSpinnerVisible && mDelay > 0 && !_delayPassedSince(mSpinnerShownAt)) {
        mDelayTimer->start();
        return;
    }
    _hideWaiting();
}

void CoWaitingWidget::showWaitingIfInvisible(bool useProgress, int delay)
{
    // The count decides, not the screen: while a spinner lingers after its work, this starts a new
    // round.
    if (mCount == 0)
        showWaiting(useProgress, delay);
}

void CoWaitingWidget::hideWaitingIfVisible()
{
    if (mCount > 0)
        hideWaiting();
}

bool CoWaitingWidget::_delayPassedSince(qint64 since) const
{
    return QDateTime::currentMSecsSinceEpoch() - since >= mDelay;
}

void CoWaitingWidget::_hideWaiting()
{
    mDelayTimer->stop();
    mIndicatorTimer->stop();
    mProgressFrame->hide();
    mCancelButton->hide();
    mSpinnerVisible = false;
    mSpinnerShownAt = 0;
    mSpinnerStep = 0;
    // Focus goes back before hide(), since Qt passes it on to some other widget when the focused
    // one is hidden.
    if (mFocusEnabled && mFocusWidget)
        mFocusWidget->setFocus(Qt::OtherFocusReason);
    hide();
    emit visibilityChanged(false);
    // After every listener has handled the work's end (a stroke's result taken in).
    if (!mIdleActions.isEmpty())
        QTimer::singleShot(0, this, &CoWaitingWidget::_runIdleActions);
}

void CoWaitingWidget::runWhenIdle(QObject *owner, const std::function<void()> &action)
{
    // Dropped even when the new action runs at once, so that an older one cannot run after it.
    dropWhenIdle(owner);
    if (isBusy())
        mIdleActions.append({owner, action});
    else
        action();
}

void CoWaitingWidget::dropWhenIdle(QObject *owner)
{
    // Walks backwards so that a removal does not shift entries still to be checked; entries whose
    // owner is gone are cleared out on the way.
    for (int i = mIdleActions.size() - 1; i >= 0; --i) {
        if (!mIdleActions.at(i).owner || mIdleActions.at(i).owner == owner)
            mIdleActions.removeAt(i);
    }
}

void CoWaitingWidget::_runIdleActions()
{
    // One at a time: an action may start work of its own, which the others then
    // wait for.
    while (!mIdleActions.isEmpty() && !isBusy()) {
        // Taken off the list before it runs, because the action may itself call runWhenIdle() or
        // dropWhenIdle(). Entries left when the overlay turns busy are picked up after the next
        // _hideWaiting().
        const IdleAction next = mIdleActions.takeFirst();
        if (next.owner)
            next.action();
    }
}

void CoWaitingWidget::_showProgressFrame()
{
    mProgressFrame->show();
    // paintEvent() fills the background only while the frame is shown, so the overlay needs a
    // repaint too.
    update();
}

void CoWaitingWidget::setProgress(int value)
{
    if (value == mProgress)
        return;
    mProgress = value;
    mProgressBar->setValue(value);
    // Work already near its end gets no bar. With threshold 80 and delay 500, a value of 30 at 200
    // ms shows nothing yet and onDelayTimerTimeout() shows the frame at 500 ms; had the value
    // reached 85 by then, it would stay hidden. Once shown, the frame stays until the round ends,
    // whatever the value.
    if (mProgressMode && mProgressFrame->isHidden() && value > 0 && value < mProgressThreshold
        && (mDelay < 0 || _delayPassedSince(mShownAt)))
        _showProgressFrame();
}

// One timer serves three cases: the late progress frame, the start of the spinner, and the
// deferred hide that hideWaiting() set going. mSpinnerVisible tells the last two apart.
void CoWaitingWidget::onDelayTimerTimeout()
{
    if (mProgressMode) {
        if (mProgressFrame->isHidden() && mProgress > 0 && mProgress < mProgressThreshold)
            _showProgressFrame();
        return;
    }
    if (mSpinnerVisible) {
        // The deferred hide; a show that came since keeps the overlay.
        if (mCount == 0)
            _hideWaiting();
        return;
    }
    mSpinnerVisible = true;
    mSpinnerShownAt = QDateTime::currentMSecsSinceEpoch();
    mSpinnerStep = 0;
    mIndicatorTimer->start();
    update();
}

void CoWaitingWidget::onIndicatorTimerTimeout()
{
    ++mSpinnerStep;
    update();
}

void CoWaitingWidget::onCancelButtonClicked()
{
    // One request for each time the button is offered; the overlay itself stays until the work
    // calls hideWaiting().
    mCancelButton->hide();
    emit cancelRequested();
}

void CoWaitingWidget::onFocusWidgetDestroyed(QObject *)
{
    mFocusWidget = nullptr;
}

bool CoWaitingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void CoWaitingWidget::addClickThroughButton(QAbstractButton *button)
{
    if (button && !mClickThrough.contains(button))
        mClickThrough.append(button);
}

QAbstractButton *CoWaitingWidget::_clickThroughButtonAt(const QPoint &globalPos) const
{
    for (const QPointer<QAbstractButton> &button : mClickThrough) {
        // The pointer is null once a button is deleted. The window check leaves out a button of
        // another window that lies at the same screen position.
        if (button && button->isVisible() && button->isEnabled() && button->window() == window()
            && button->rect().contains(button->mapFromGlobal(globalPos)))
            return button;
    }
    return nullptr;
}

void CoWaitingWidget::mousePressEvent(QMouseEvent *event)
{
    mPressedThrough = event->button() == Qt::LeftButton ? _clickThroughButtonAt(event->globalPos()) : nullptr;
    QWidget::mousePressEvent(event);
}

void CoWaitingWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<QAbstractButton> pressed = mPressedThrough;
    // Cleared before click(), whose slots may run code that comes back to this overlay.
    mPressedThrough = nullptr;
    if (pressed && event->button() == Qt::LeftButton && _clickThroughButtonAt(event->globalPos()) == pressed)
        pressed->click();
    QWidget::mouseReleaseEvent(event);
}

void CoWaitingWidget::keyPressEvent(QKeyEvent *event)
{
    // An ignored key event goes on to the parent widget.
    event->ignore();
}

void CoWaitingWidget::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

void CoWaitingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    // Lets a style sheet draw the background of this QWidget subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    if (mProgressMode) {
        if (!mProgressFrame->isHidden())
            painter.fillRect(rect(), mBackground);
        return;
    }
    if (!mSpinnerVisible)
        return;
    painter.fillRect(rect(), mBackground);
    painter.setPen(Qt::NoPen);
    const int cx = width() / 2;
    const int cy = height() / 2;
    // The ring has 12 places, 30 degrees apart. The leading dot moves one place per step, and the
    // loop walks back from it: at step 13 it visits 1, 0, 11, 10 and so on. Greys run from 127 to
    // 156 and diameters from 10 down to 3, which forms the tail.
    int a = mSpinnerStep % 12;
    for (int j = 0; j < 12; ++j) {
        const int g = 127 + (32 * j) / 12;
        const int d = int(10 - 10.0 * j / 18);
        const double angle = a * 2 * M_PI / 12;
        painter.setBrush(QColor(g, g, g));
        painter.drawEllipse(QRect(int(cx + 32 * std::cos(angle) - 5), int(cy + 32 * std::sin(angle) - 5), d, d));
        a = a == 0 ? 11 : a - 1;
    }
}
