/*
 * A message passes through three stages: CoToast emits the holder's signal, a queued connection
 * runs the holder's slot on the application's thread, and the holder hands the message to a single
 * CoToastWidget, which shows its queue one at a time. gHolder is shared between threads and is
 * used under gHolderMutex. The members of the holder and the bubble are used by slots that run on
 * the application's thread, so they need no lock.
 */
#include "CoToast.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kHoldMs = 500;
constexpr int kDefaultDurationMs = 1000;

QMutex gHolderMutex;
CoToastHolder *gHolder = nullptr;

} // namespace

// ------------------------------------------------------------------- CoToast

void CoToast::showMessage(const QPoint &center, const QString &text, bool clearPending, int duration)
{
    QMutexLocker lock(&gHolderMutex);
    if (!gHolder) {
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object there is no thread to deliver on, so the message is
        // dropped; gHolder stays null and the next call tries again.
        if (!app)
            return;
        gHolder = new CoToastHolder;
        // The holder may have been created on a worker thread. Moving it makes its queued slot run
        // on the application's thread, where widgets may be created; moveToThread needs an object
        // without a parent.
        gHolder->moveToThread(app->thread());
        QObject::connect(gHolder, &CoToastHolder::requested, gHolder, &CoToastHolder::showMessage,
                         Qt::QueuedConnection);
    }
    // The connection is queued, so this only posts an event. The slot runs later, after the lock
    // is released, even when the caller is on the same thread.
    Q_EMIT gHolder->requested(center, text, clearPending, duration);
}

void CoToast::showReport(QWidget *widget, const QString &text)
{
    if (text.isEmpty())
        return;
    const int lines = text.count(QLatin1Char('\n')) + 1;
    // One line gives 1500 and is raised to 3000 ms, three lines give 4500 ms, and seven give
    // 10500, cut to 10000 ms. A trailing newline counts as one more line.
    showMessage(centerOfWidget(widget), text, true, qBound(3000, 1500 * lines, 10000));
}

QPoint CoToast::centerOfWidget(QWidget *widget)
{
    if (widget && widget->isVisible())
        return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint();
    // The virtual geometry spans all monitors of the desktop. QRect::right() is left + width - 1,
    // so a 1920 pixel wide desktop starting at 0 has its centre at x = 959.
    const QRect desktop = screen->virtualGeometry();
    return QPoint((desktop.left() + desktop.right()) / 2, (desktop.top() + desktop.bottom()) / 2);
}

// -------------------------------------------------------------- CoToastHolder

CoToastHolder::CoToastHolder() : QObject(nullptr)
{
}

void CoToastHolder::showMessage(QPoint center, QString text, bool clearPending, int duration)
{
    const Request request{center, text, clearPending, duration};
    if (!mHolding) {
        _deliver(request);
        return;
    }
    // Requests that arrive during the hold wait with the first one and are shown in
    // order when it ends.
    if (mHeld.isEmpty())
        QTimer::singleShot(kHoldMs, this, &CoToastHolder::onTimeout);
    // Appending comes after the empty check above, so later requests neither start a second timer
    // nor prolong the hold.
    mHeld.append(request);
}

void CoToastHolder::onTimeout()
{
    // Cleared first, so that requests from now on go straight to the bubble. Held requests keep
    // their own clearPending: if the third of three has it set, it drops the second and replaces
    // the first at once.
    mHolding = false;
    const QList<Request> held = mHeld;
    mHeld.clear();
    for (const Request &request : held)
        _deliver(request);
}

void CoToastHolder::_deliver(const Request &request)
{
    // Created here rather than in the constructor, which may run on a thread that must not create
    // widgets.
    if (!mBubble)
        mBubble = new CoToastWidget(nullptr);
    mBubble->showMessage(request.center, request.text, request.clearPending, request.duration);
}

// -------------------------------------------------------------- CoToastWidget

CoToastWidget::CoToastWidget(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), mTimer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Serves both as the padding at each side and as the full height of a one-line bubble: a font
    // height of 16 gives 24.
    mMargin = int(QFontMetrics(font()).height() * 1.5);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &CoToastWidget::onTimeout);
}

void CoToastWidget::showMessage(const QPoint &center, const QString &text, bool clearPending, int duration)
{
    if (clearPending) {
        mQueue.clear();
        // Stopping the timer makes the check below see an idle bubble, so the new message appears
        // without waiting for the old one's time.
        mTimer->stop();
    }
    QString shown = text;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    mQueue.append(Message{shown, center, duration});
    if (!mTimer->isActive())
        showNextMessage();
}

bool CoToastWidget::showNextMessage()
{
    if (mQueue.isEmpty())
        return false;
    // mCurrent must be set before adjustSize, because sizeHint measures its text, and move needs
    // the resulting width and height to centre the bubble.
    mCurrent = mQueue.takeFirst();
    adjustSize();
    updateGeometry();
    show();
    repaint();
    move(mCurrent.center.x() - width() / 2, mCurrent.center.y() - height() / 2);
    mTimer->start(mCurrent.duration > 0 ? mCurrent.duration : kDefaultDurationMs);
    return true;
}

void CoToastWidget::onTimeout()
{
    // mCurrent is not cleared on hiding, so currentText still returns the last message.
    if (!showNextMessage())
        hide();
}

QSize CoToastWidget::sizeHint() const
{
    // A message of several lines is as wide as its widest line and grows by a line
    // spacing for each line after the first.
    const QFontMetrics metrics(font());
    const QStringList lines = mCurrent.text.split(QLatin1Char('\n'));
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    // With a margin of 24 and a line spacing of 18, three lines give a height of 24 + 2 * 18 = 60.
    // paintEvent draws in this rectangle, so sizeHint must have run for the current text before a
    // repaint. An empty text still splits into one line and gets a one-line bubble.
    mBubbleRect = QRect(0, 0, textWidth + 2 * mMargin, mMargin + (lines.size() - 1) * metrics.lineSpacing());
    return mBubbleRect.size();
}

void CoToastWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230, 160));
    // The corners of a one-line bubble, whatever the number of lines.
    const float radius = float(qMin(mBubbleRect.width(), qMin(mBubbleRect.height(), mMargin))) * 0.3f;
    painter.drawRoundedRect(mBubbleRect, radius, radius, Qt::AbsoluteSize);
    painter.setPen(QColor(51, 51, 51, 255));
    painter.setBrush(Qt::NoBrush);
    painter.drawText(mBubbleRect, Qt::AlignCenter, mCurrent.text);
}
