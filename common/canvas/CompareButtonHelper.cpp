/*
 * Emits pressed() and released() around the time a comparison should show, from three sources:
 * real mouse buttons, synthesized mouse events and the space bar in registered widgets. One event
 * filter watches the button, the countdown disc and the key widgets, and sorts events by the
 * watched object. A tap is running exactly while mTapTimer is active; the disc just draws the
 * time. A tap ends by timeout, by another press or by the pointer leaving the disc, and the disc
 * is hidden before released() goes out.
 */
#include "CompareButtonHelper.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

CompareButtonHelper_ProgressWidget::CompareButtonHelper_ProgressWidget(QWidget *parent)
    : QWidget(parent)
    , mTimer(new QTimer(this))
{
    // About sixteen repaints in 800 ms, each adding some 22.5 degrees.
    mTimer->setInterval(50);
    connect(mTimer, &QTimer::timeout, this, &CompareButtonHelper_ProgressWidget::onTimeout);
    setFixedSize(24, 24);
}

void CompareButtonHelper_ProgressWidget::startPlay()
{
    mStartTime = QDateTime::currentMSecsSinceEpoch();
    mTimer->start();
}

void CompareButtonHelper_ProgressWidget::stopPlay()
{
    mTimer->stop();
    update();
}

bool CompareButtonHelper_ProgressWidget::isPlaying() const
{
    return mTimer->isActive();
}

void CompareButtonHelper_ProgressWidget::onTimeout()
{
    update();
}

void CompareButtonHelper_ProgressWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QRect disc = contentsRect();
    painter.drawEllipse(disc);
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - mStartTime;
    // At 200 ms this is 200 * 360 / 800 = 90 degrees, a quarter of the disc. A late repaint can
    // exceed 360, hence the cap below.
    const int degrees = int(elapsed * 360 / CompareButtonHelper::kTapMs);
    painter.setBrush(QColor(0, 204, 255));
    // Qt counts angles in sixteenths of a degree, counter-clockwise: negative spans
    // run clockwise from twelve o'clock.
    painter.drawPie(disc.adjusted(2, 2, -2, -2), 90 * 16, -qMin(360, degrees) * 16);
}

CompareButtonHelper::CompareButtonHelper(QAbstractButton *button)
    : QObject(button)
    , mButton(button)
    , mTapTimer(new QTimer(this))
{
    // Without a button there is no disc either, so mProgress stays null.
    if (mButton) {
        mButton->installEventFilter(this);
        mProgress = new CompareButtonHelper_ProgressWidget(mButton);
        mProgress->hide();
        mProgress->installEventFilter(this);
    }
    mTapTimer->setSingleShot(true);
    mTapTimer->setInterval(kTapMs);
    connect(mTapTimer, &QTimer::timeout, this, &CompareButtonHelper::onTimeout);
}

bool CompareButtonHelper::isTapRunning() const
{
    return mTapTimer->isActive();
}

void CompareButtonHelper::addWidgetForKeyEvent(QWidget *widget)
{
    if (!widget)
        return;
    // Key events go to the widget with the focus, so one that takes no focus would not deliver the
    // space bar.
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::ClickFocus);
    connect(widget, &QObject::destroyed, this, &CompareButtonHelper::onWidgetDestroyed);
    widget->installEventFilter(this);
    mKeyWidgets << widget;
}

void CompareButtonHelper::onWidgetDestroyed(QObject *object)
{
    // destroyed() comes from the QObject destructor, when the widget part is already gone, so the
    // entry is found by address. A widget added twice loses both entries at once.
    mKeyWidgets.erase(std::remove_if(mKeyWidgets.begin(), mKeyWidgets.end(),
                                     [object](QWidget *w) { return static_cast<QObject *>(w) == object; }),
                      mKeyWidgets.end());
}

bool CompareButtonHelper::_isKeyWidget(const QObject *object) const
{
    return std::any_of(mKeyWidgets.cbegin(), mKeyWidgets.cend(),
                       [object](const QWidget *w) { return static_cast<const QObject *>(w) == object; });
}

void CompareButtonHelper::_stopTap()
{
    // Stopped before the disc is hidden: hiding can bring it a Leave event, and with the timer
    // still active eventFilter would release a second time. This method emits nothing; its callers
    // send released() afterwards.
    mTapTimer->stop();
    if (mProgress) {
        mProgress->hide();
        mProgress->stopPlay();
    }
}

void CompareButtonHelper::onTimeout()
{
    // The single-shot timer has already stopped by itself, so just the disc is left to settle.
    if (mProgress) {
        mProgress->hide();
        mProgress->stopPlay();
    }
    Q_EMIT released();
}

bool CompareButtonHelper::processEvent(QMouseEvent *event)
{
    const bool usable = !mButton || mButton->isEnabled();
    // A real mouse can hold, so the signals follow the button directly, and false lets the event
    // go on to the button for its usual handling.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (mButton && !mButton->isEnabled())
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            Q_EMIT pressed();
        else if (event->type() == QEvent::MouseButtonRelease)
            Q_EMIT released();
        return false;
    }
    // Touch and tablet input cannot hold: a tap shows the picture for a while.
    if (event->type() == QEvent::MouseButtonPress && mTouchEnabled && usable) {
        if (!mTapTimer->isActive()) {
            // Started before pressed() goes out, so a slot can already see isTapRunning() as true.
            mTapTimer->start();
            if (mButton) {
                // 24 is the fixed size of the disc; in a button of 100 by 40 it lands at 38, 8.
                mProgress->move((mButton->width() - 24) / 2, (mButton->height() - 24) / 2);
                mProgress->show();
                mProgress->raise();
                mProgress->startPlay();
            }
            Q_EMIT pressed();
        } else {
            _stopTap();
            Q_EMIT released();
        }
    }
    // Synthesized moves and releases are consumed as well, so lifting the finger does not end the
    // tap. Presses on a disabled button or with touch switched off end here too, without a signal.
    event->accept();
    return true;
}

bool CompareButtonHelper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (mButton && watched == mButton) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
            if (processEvent(static_cast<QMouseEvent *>(event)))
                return true;
        }
    } else if (mProgress && watched == mProgress) {
        if (type == QEvent::Leave && mTapTimer->isActive()) {
            _stopTap();
            Q_EMIT released();
        }
    } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
               _isKeyWidget(watched)) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && (!mButton || mButton->isEnabled())) {
            const bool press = type == QEvent::KeyPress;
            // Changes just the look of the button; the key event itself still goes on to the
            // widget.
            if (mButton)
                mButton->setDown(press);
            if (press)
                Q_EMIT pressed();
            else
                Q_EMIT released();
        }
    }
    return QObject::eventFilter(watched, event);
}
