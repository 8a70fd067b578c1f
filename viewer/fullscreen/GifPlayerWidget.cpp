#include "GifPlayerWidget.h"

#include "CoResource.h"
#include "CoSys.h"
#include "IMGGif.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The most frames a file is played with.
constexpr int kMaxFrames = 1 << 16;

} // namespace

// Composes the frames of the animation playing on the player's thread, one request
// at a time; a request of a playback that has ended is skipped.
class GifPlayerComposer : public QObject
{
    Q_OBJECT

public:
    // Set on the GUI thread before a request is queued.
    std::atomic<quint64> latest{0};

    void open(quint64 generation, const QString &path, int maxFrames, qint64 maxScreenPixels)
    {
        if (generation != latest.load())
            return;
        Q_EMIT opened(generation, IMG::GifAnimation::open(path, maxFrames, maxScreenPixels));
    }

    void compose(quint64 generation, const IMG::GifAnimation &gif, int index)
    {
        if (generation != latest.load())
            return;
        Q_EMIT composed(generation, index, gif.frame(index));
    }

Q_SIGNALS:
    void opened(quint64 generation, IMG::GifAnimation gif);
    void composed(quint64 generation, int index, QImage frame);
};

GifPlayerWidget::GifPlayerWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    mZoom = new QPropertyAnimation(this, QByteArrayLiteral("factor"), this);
    mZoom->setDuration(300);
    connect(mZoom, &QPropertyAnimation::finished, this, &GifPlayerWidget::onAnimationFinished);
    mFrameTimer = new QTimer(this);
    mFrameTimer->setSingleShot(true);
    connect(mFrameTimer, &QTimer::timeout, this, &GifPlayerWidget::onFrameTimeout);
    _setCursor();
}

GifPlayerWidget::~GifPlayerWidget()
{
    // No focus hand-back or signals while the owner goes away.
    mZoom->disconnect(this);
    mZoom->stop();
    if (mThread) {
        mComposer->latest = 0;
        mThread->quit();
        mThread->wait();
        delete mComposer;
    }
}

qint64 GifPlayerWidget::maxCanvasPixels()
{
    return IMG::Gif::kMaxFramePixels;
}

int GifPlayerWidget::shownDelay(int storedDelay)
{
    return storedDelay < 20 ? 100 : storedDelay;
}

void GifPlayerWidget::_setCursor()
{
    QPixmap pixmap(CoResource::themePath(QStringLiteral("cursor_x.png")));
    if (pixmap.isNull())
        return;
    if (pixmap.width() > 20 || pixmap.height() > 20)
        pixmap = pixmap.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}

QRect GifPlayerWidget::calculatePaintRect() const
{
    if (!mStillRect.isEmpty())
        return mStillRect;
    const int bw = mBoundingRect.width();
    const int bh = mBoundingRect.height();
    const float fit = 0.9f;
    const QSize maxSize(qRound(bw * fit), qRound(bh * fit));
    QSize size = mImageSize;
    // Without a known size the animation takes the whole allowed area.
    if (size.width() < 1 || size.height() < 1)
        size = maxSize;
    else if (size.width() > maxSize.width() || size.height() > maxSize.height())
        size = size.scaled(maxSize, Qt::KeepAspectRatio);
    return QRect(mBoundingRect.left() + (bw - size.width()) / 2, mBoundingRect.top() + (bh - size.height()) / 2,
                 size.width(), size.height());
}

void GifPlayerWidget::setBoundingRect(const QRect &rect)
{
    mBoundingRect = rect;
    _placeEnd();
}

void GifPlayerWidget::setStillRect(const QRect &rect)
{
    mStillRect = rect;
    _placeEnd();
}

void GifPlayerWidget::_placeEnd()
{
    mEndRect = calculatePaintRect();
    if (mFactor == 0.0 || mFactor == 1.0)
        mPaintRect = mEndRect;
    update();
}

void GifPlayerWidget::setAnimationDuration(int ms)
{
    mZoom->setDuration(ms);
}

void GifPlayerWidget::setFactor(double factor)
{
    mFactor = factor;
    const QPoint sc = mStartRect.center();
    const QPoint ec = mEndRect.center();
    const double g = 1.0 - factor;
    const int cx = qRound(sc.x() * g) + qRound(ec.x() * factor);
    const int cy = qRound(sc.y() * g) + qRound(ec.y() * factor);
    const int w = qRound(mStartRect.width() * g) + qRound(mEndRect.width() * factor);
    const int h = qRound(mStartRect.height() * g) + qRound(mEndRect.height() * factor);
    mPaintRect = QRect(cx - w / 2, cy - h / 2, w, h);
    // The ends are the rectangles themselves: the centres' rounding would leave an
    // even-sized one a pixel up and left of where it grew to, or of its still.
    if (factor == 1.0)
        mPaintRect = mEndRect;
    else if (factor == 0.0)
        mPaintRect = mStartRect;
    update();
}

bool GifPlayerWidget::isZooming() const
{
    return mZoom->state() == QAbstractAnimation::Running;
}

void GifPlayerWidget::_finishRunningZoom()
{
    if (mZoom->state() != QAbstractAnimation::Running)
        return;
    mZoom->stop();
    setFactor(mZoom->endValue().toDouble());
    onAnimationFinished();
}

void GifPlayerWidget::startPlay(const QString &path, const QSize &imageSize, const QRect &startRect)
{
    _finishRunningZoom();
    mImageSize = imageSize;
    mStartRect = startRect;
    mEndRect = calculatePaintRect();

    // A new playback: what is still on its way for the last one is dropped.
    ++mGeneration;
    if (mComposer)
        mComposer->latest = mGeneration;
    mFrameTimer->stop();
    mFrame = QImage();
    mNext = QImage();
    mFrameIndex = -1;
    mNextIndex = -1;
    mDue = false;
    mZoomedIn = false;
    mStartedSent = false;

    // Read on the player's thread, so that a large file does not hold the window
    // while its frames are walked; the zoom-in starts meanwhile.
    mGif = IMG::GifAnimation();
    mOpening = true;
    GifPlayerComposer *composer = _composer();
    const quint64 generation = mGeneration;
    const qint64 maxPixels = maxCanvasPixels();
    QMetaObject::invokeMethod(
        composer, [composer, generation, path, maxPixels] { composer->open(generation, path, kMaxFrames, maxPixels); },
        Qt::QueuedConnection);

    mPlaying = true;
    mZoom->setEasingCurve(QEasingCurve::OutQuad);
    mZoom->setStartValue(0.0);
    mZoom->setEndValue(1.0);
    setFactor(0.0);
    mZoom->start();

    QWidget *focus = window()->focusWidget();
    mFocusWidget = focus != this ? focus : nullptr;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

GifPlayerComposer *GifPlayerWidget::_composer()
{
    if (!mThread) {
        mThread = new QThread(this);
        mThread->setObjectName(QStringLiteral("GifPlayerComposer"));
        CoSys::initThreadStackSize(mThread);
        mComposer = new GifPlayerComposer;
        mComposer->moveToThread(mThread);
        connect(mComposer, &GifPlayerComposer::opened, this, &GifPlayerWidget::onOpened, Qt::QueuedConnection);
        connect(mComposer, &GifPlayerComposer::composed, this, &GifPlayerWidget::onFrameComposed,
                Qt::QueuedConnection);
        mThread->start();
    }
    mComposer->latest = mGeneration;
    return mComposer;
}

void GifPlayerWidget::onOpened(quint64 generation, IMG::GifAnimation gif)
{
    if (generation != mGeneration)
        return;
    mOpening = false;
    mGif = gif;
    if (mGif.isNull()) {
        // A file it cannot read (or a screen beyond the image layer's limit): the
        // player shows its white rectangle.
        update();
        _maybeStarted();
        return;
    }
    // The frames at the size shown in device pixels, never above the screen's own:
    // a huge screen is composed reduced, as the tabs compose it.
    const QSize screen = mGif.screenSize();
    const QSize shown = (QSizeF(mEndRect.size()) * CoSys::scaleFactor(this)).toSize().expandedTo(QSize(1, 1));
    const QSize wanted = shown.width() >= screen.width() || shown.height() >= screen.height()
                             ? screen
                             : screen.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize size = IMG::GifAnimation::fitted(wanted);
    if (size != mGif.size())
        mGif = mGif.scaled(size);
    mRepeatsLeft = mGif.loopCount();
    _request(0);
}

void GifPlayerWidget::_request(int index)
{
    GifPlayerComposer *composer = _composer();
    const quint64 generation = mGeneration;
    const IMG::GifAnimation gif = mGif;
    QMetaObject::invokeMethod(
        composer, [composer, generation, gif, index] { composer->compose(generation, gif, index); },
        Qt::QueuedConnection);
}

void GifPlayerWidget::_show(int index, const QImage &frame)
{
    mFrame = frame;
    mFrameIndex = index;
    mNext = QImage();
    mNextIndex = -1;
    update();
    if (mGif.count() < 2)
        return;
    // The last frame of the last pass stays.
    if (index == mGif.count() - 1) {
        if (mRepeatsLeft == 0)
            return;
        if (mRepeatsLeft > 0)
            --mRepeatsLeft;
    }
    mNextIndex = (index + 1) % mGif.count();
    _request(mNextIndex);
    if (mZoomedIn && mPlaying)
        mFrameTimer->start(shownDelay(mGif.delay(index)));
}

void GifPlayerWidget::onFrameComposed(quint64 generation, int index, QImage frame)
{
    if (generation != mGeneration)
        return;
    if (mFrameIndex < 0 && index == 0) {
        // Without a first frame there is nothing to play.
        if (frame.isNull())
            mGif = IMG::GifAnimation();
        else
            _show(0, frame);
        _maybeStarted();
        return;
    }
    if (index != mNextIndex || !mNext.isNull())
        return;
    mNext = frame.isNull() ? mFrame : frame;
    if (mDue) {
        mDue = false;
        _show(mNextIndex, mNext);
    }
}

void GifPlayerWidget::onFrameTimeout()
{
    if (!mPlaying)
        return;
    if (mNext.isNull())
        mDue = true;
    else
        _show(mNextIndex, mNext);
}

void GifPlayerWidget::_maybeStarted()
{
    // A zoom-in that a stop cut short counts as started at once.
    if (mStartedSent || !mZoomedIn || (mPlaying && (mOpening || !mGif.isNull()) && mFrameIndex < 0))
        return;
    mStartedSent = true;
    emit started();
}

void GifPlayerWidget::stopPlay()
{
    // Once the zoom-out runs (or the player is idle) a further request changes
    // nothing, so that stopped() comes exactly once per playback.
    if (!mPlaying)
        return;
    mPlaying = false;
    _finishRunningZoom();
    mFrameTimer->stop();
    mDue = false;
    mZoom->setEasingCurve(QEasingCurve::InQuad);
    mZoom->setStartValue(1.0);
    mZoom->setEndValue(0.0);
    mZoom->start();
    if (mFocusWidget)
        mFocusWidget->setFocus(Qt::OtherFocusReason);
}

void GifPlayerWidget::onAnimationFinished()
{
    if (mZoom->endValue().toDouble() == 1.0) {
        mZoomedIn = true;
        if (mFrameIndex >= 0 && mNextIndex >= 0 && !mFrameTimer->isActive())
            mFrameTimer->start(shownDelay(mGif.delay(mFrameIndex)));
        _maybeStarted();
        return;
    }
    mFrameTimer->stop();
    hide();
    // The frames are let go with the player hidden.
    ++mGeneration;
    if (mComposer)
        mComposer->latest = mGeneration;
    mFrame = QImage();
    mNext = QImage();
    mGif = IMG::GifAnimation();
    mOpening = false;
    emit stopped();
}

bool GifPlayerWidget::event(QEvent *event)
{
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::WindowDeactivate)
        stopPlay();
    return QWidget::event(event);
}

void GifPlayerWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        stopPlay();
        event->accept();
        return;
    }
    event->ignore();
}

void GifPlayerWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Losing the focus ends playback; without the focus (an inactive window) the
    // click ends it directly.
    clearFocus();
    stopPlay();
}

void GifPlayerWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0, 0, 0, int(mFactor * 64)));
    painter.fillRect(mBoundingRect, QColor(0, 0, 0, int(mFactor * 196)));
    if (!mFrame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(mPaintRect, mFrame);
    } else if (mGif.isNull() && !mOpening) {
        painter.fillRect(mPaintRect, Qt::white);
    }
}

#include "GifPlayerWidget.moc"
