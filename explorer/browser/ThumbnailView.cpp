/*
 * Loads a preview picture in the background and cross-fades to it from the one before.
 * setImagePath() either loads at once or, during a burst, restarts a timer whose timeout loads the
 * latest path. Results come back through a queued signal to onImageLoaded(), which moves the
 * current picture to the outgoing slot and starts the fade. The animation drives the opacity
 * property, and paintEvent() mixes the two pictures from it.
 */
#include "ThumbnailView.h"

#include "CoWaitingWidget.h"
#include "IMGLoader.h"
#include "ThumbnailHandler.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
constexpr int kFadeMs = 500;
constexpr int kWaitingDelayMs = 500;
// Camera raw files, videos and audio files go through the media previews.
constexpr int kLoadFlags = IMG::Image::LoaderRawPreview | IMG::Image::LoaderVideoPreview | IMG::Image::LoaderAudioPreview;
} // namespace

ThumbnailView::ThumbnailView(QWidget *parent)
    : QWidget(parent)
    , mHandler(new ThumbnailHandler)
{
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    mTimer->setInterval(mDelay);
    connect(mTimer, &QTimer::timeout, this, &ThumbnailView::onTimeout);

    mLoader = new IMG::Loader(this);
    mLoader->setThumbnailHandler(mHandler.get());
    // Queued, so the slot runs from this widget's event loop and not inside the loader's emit.
    connect(mLoader, &IMG::Loader::loaded, this, &ThumbnailView::onImageLoaded, Qt::QueuedConnection);

    mWaiting = new CoWaitingWidget(this);
    mWaiting->setFocusEnabled(false);

    // The name must match the Q_PROPERTY: each animation step goes through setOpacity(), which
    // schedules the repaint.
    mAnimation = new QPropertyAnimation(this, "opacity", this);
    mAnimation->setDuration(kFadeMs);
    mAnimation->setStartValue(0.0f);
    mAnimation->setEndValue(1.0f);
    mAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(mAnimation, &QPropertyAnimation::finished, this, &ThumbnailView::onAnimationFinished);
}

// Members are destroyed before QWidget deletes its children, so leaving the loader to its parent
// would free mHandler first.
ThumbnailView::~ThumbnailView()
{
    // The loader thread uses the handler until it ends.
    delete mLoader;
    mLoader = nullptr;
}

void ThumbnailView::setClock(const std::function<qint64()> &clock)
{
    mClock = clock;
}

qint64 ThumbnailView::_now() const
{
    return mClock ? mClock() : QDateTime::currentMSecsSinceEpoch();
}

// The one value is both the burst limit in setImagePath() and the wait of the timer; the two must
// stay equal.
void ThumbnailView::setDelay(int ms)
{
    mDelay = ms;
    mTimer->setInterval(ms);
}

void ThumbnailView::setOpacity(float opacity)
{
    mOpacity = opacity;
    update();
}

void ThumbnailView::setImagePath(const QString &path)
{
    const qint64 now = _now();
    mPreviewPath = path;
    // With a delay of 500, requests at 0, 200 and 400 ms after a quiet time load the first at once
    // and hold the other two; the timer restarts each time and loads the last path at 900. A delay
    // of 0 loads every request directly.
    if (mDelay > 0 && now - mLastRequestTime < mDelay) {
        // A burst: only where it stops is loaded.
        mTimer->start();
        if (mWaitingEnabled)
            mWaiting->hideWaitingIfVisible();
    } else {
        _load();
    }
    // Held requests count as well, so the gap is measured from the latest request and not from the
    // latest load.
    mLastRequestTime = now;
}

void ThumbnailView::onTimeout()
{
    _load();
}

void ThumbnailView::_load()
{
    // A direct load replaces a held one; without the stop, the pending timeout would load the same
    // path a second time.
    mTimer->stop();
    requestLoad(mPreviewPath);
    if (mWaitingEnabled)
        mWaiting->showWaitingIfInvisible(false, kWaitingDelayMs);
}

void ThumbnailView::requestLoad(const QString &path)
{
    mLoader->cancelRequestAll();
    mLoader->requestImage(path, mMaxImageSize, QImage::Format_Invalid, kLoadFlags);
}

void ThumbnailView::onImageLoaded(const QString &path, const IMG::Image &image, const QSize &size)
{
    // A result can still be waiting in the event queue after its request was cancelled, so one for
    // a path no longer wanted is dropped.
    Q_UNUSED(size)
    if (path != mPreviewPath)
        return;
    mPrevious = mCurrent;
    mCurrent = image;
    _startFade();
    Q_EMIT loaded(path, image);
}

void ThumbnailView::clear()
{
    mPrevious = mCurrent;
    mCurrent = IMG::Image();
    _startFade();
}

void ThumbnailView::_startFade()
{
    // If B arrives while A has faded in to 0.4, A becomes the outgoing picture and starts at (1 -
    // 0) * 0.4 = 0.4. mOpacity must therefore be read before it is set to 0.
    if (mAnimation->state() == QAbstractAnimation::Running) {
        // The outgoing picture goes on from where it is, without a jump.
        mStartOpacity = mOpacity;
        mAnimation->stop();
    } else {
        mStartOpacity = 1.0f;
    }
    mOpacity = 0.0f;
    mAnimation->start();
    if (mWaitingEnabled)
        mWaiting->hideWaitingIfVisible();
    update();
}

// Releases the outgoing picture, which is no longer drawn at opacity 1.
void ThumbnailView::onAnimationFinished()
{
    mPrevious = IMG::Image();
    update();
}

namespace {

void drawPicture(QPainter &painter, const QRect &area, const IMG::Image &picture)
{
    if (picture.isNull() || area.isEmpty())
        return;
    const QImage image = picture.qImage();
    QSize size = image.size();
    // Only shrinks: a 400x300 picture in a 200x200 area becomes 200x150 with 25 pixels above and
    // below, while a smaller one keeps its size.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - size.width()) / 2,
                       area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, image, image.rect());
}

} // namespace

void ThumbnailView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    if (mOpacity == 1.0f) {
        drawPicture(painter, area, mCurrent);
        return;
    }
    painter.setOpacity((1.0f - mOpacity) * mStartOpacity);
    drawPicture(painter, area, mPrevious);
    painter.setOpacity(mOpacity);
    drawPicture(painter, area, mCurrent);
}

void ThumbnailView::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT clicked();
    // The press goes on to the parent as well.
    event->ignore();
}
