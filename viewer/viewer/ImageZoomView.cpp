/*
 * Shows one picture scaled and clipped to the widget, and slides or fades from one picture to the
 * next. setImagePath() fills the next of three ring delegates from the loader, setDelegate() makes
 * it mIncoming, and the end of the transition turns it into mCurrent, on which the zoom and clip
 * calls work. Pictures that finish loading later are put into the delegates by onImageLoaded() and
 * onFullSizeLoaded(). Painting may ask a worker thread for a reduced copy, which comes back
 * through onReduced() under a slot and request id. Scales are integers in which 10000 means one
 * view pixel per content unit.
 */
#include "ImageZoomView.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSys.h"
#include "IMGLoadReport.h"
#include "ImageZoomViewDelegate.h"
#include "ImageZoomViewLoader.h"
#include "ImageZoomViewReducer.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyleOption>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kNone = QStringLiteral("none");
const QString kSlide = QStringLiteral("slide");
const QString kFade = QStringLiteral("fade");
constexpr int kDefaultDuration = 350;

QSize imageFileSize(const QString &path)
{
    // Asks the reader for the size instead of decoding the picture; the result is an invalid QSize
    // when the size can't be told.
    return QImageReader(path).size();
}

// A whole read made smaller than its picture says so.
QString noteOf(const ImageZoomViewImageData &data)
{
    // A whole read 10000 wide of an original 20000 wide gets the note; one that kept the full
    // width, a failed one or one that is not whole gets an empty string.
    const QSize original = data.image.originalSize();
    return data.whole && !data.failed && data.image.size().width() < original.width()
               ? IMG::wholeReducedText(original, data.image.size())
               : QString();
}

} // namespace

ImageZoomView::ImageZoomView(QWidget *parent) : QWidget(parent)
{
    const QString movieName = QStringLiteral("common_progress_loading02.gif");
    // The label's size comes from the themePath1x() file while the movie plays the themePath()
    // one, and the scaled contents fit its frames to that size whatever pixels they have.
    const QSize movieSize = imageFileSize(CoResource::themePath1x(movieName));
    mLoadingMovie = new QMovie(CoResource::themePath(movieName), QByteArray(), this);
    mLoadingLabel = new QLabel(this);
    mLoadingLabel->setStyleSheet(QStringLiteral("border: none; padding: 0px; margin: 0px; background: transparent; "
                                                "min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px;")
                                     .arg(movieSize.width())
                                     .arg(movieSize.height()));
    mLoadingLabel->setScaledContents(true);
    mLoadingLabel->setMovie(mLoadingMovie);
    // Mouse events go through the label to the view, so a drag or click at the centre works while
    // it is shown.
    mLoadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    mLoadingLabel->resize(movieSize.isValid() ? movieSize : QSize(32, 32));
    mLoadingLabel->hide();

    mLoadingTimer = new QTimer(this);
    // The indicator waits half a second, so a picture that loads sooner never makes it flash up.
    mLoadingTimer->setSingleShot(true);
    mLoadingTimer->setInterval(500);
    connect(mLoadingTimer, &QTimer::timeout, this, &ImageZoomView::onLoadingTimerTimeout);

    mFailedIcon = new CoIconButton(QStringLiteral("common_loading_failed"), this);
    mFailedIcon->setObjectName(QStringLiteral("failedIcon"));
    mFailedIcon->setStyleSheet(QStringLiteral("border: none; padding: none; background: transparent;"));
    mFailedIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    mFailedIcon->resize(mFailedIcon->sizeHint());
    mFailedIcon->hide();
    // Says under the icon why nothing is shown, on a plate that reads on every
    // background scheme.
    mFailedText = new QLabel(this);
    mFailedText->setObjectName(QStringLiteral("failedText"));
    mFailedText->setStyleSheet(QStringLiteral("QLabel { color: #e8e8e8; background: rgba(48, 48, 48, 217); "
                                              "border: none; border-radius: 6px; padding: 4px 10px; }"));
    mFailedText->setAttribute(Qt::WA_TransparentForMouseEvents);
    mFailedText->hide();
    mNoteText = new QLabel(this);
    mNoteText->setObjectName(QStringLiteral("noteText"));
    mNoteText->setStyleSheet(mFailedText->styleSheet());
    mNoteText->setWordWrap(true);
    mNoteText->setAttribute(Qt::WA_TransparentForMouseEvents);
    mNoteText->hide();

    // The delegates are created once and reused until the destructor deletes them; the ring code
    // relies on all three being there.
    for (ImageZoomViewDelegate *&delegate : mDelegates)
        delegate = new ImageZoomViewDelegate;

    const QString prevName = QStringLiteral("fullscreen_prev_nor.png");
    mArrowSize = imageFileSize(CoResource::themePath1x(prevName));
    mPrevArrow = QPixmap(CoResource::themePath(prevName));
    mNextArrow = QPixmap(CoResource::themePath(QStringLiteral("fullscreen_next_nor.png")));

    // The animations reach the view through property names, which must match the properties of the
    // class. This one gets its duration in setDelegate(), at each start.
    mTransitionAnimation = new QPropertyAnimation(this, "transition", this);
    mTransitionAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(mTransitionAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onTransitionAnimationFinished);
    mScaleAnimation = new QPropertyAnimation(this, "animationScale", this);
    mScaleAnimation->setDuration(300);
    mScaleAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(mScaleAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onScaleAnimationFinished);
    mOverScrollAnimation = new QPropertyAnimation(this, "overScroll", this);
    mOverScrollAnimation->setDuration(300);
    mOverScrollAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(mOverScrollAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onOverScrollAnimationFinished);
    mScrollAnimation = new QPropertyAnimation(this, "animationScroll", this);
    mScrollAnimation->setDuration(300);
    mScrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(mScrollAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onScrollAnimationFinished);

    // The touchpad gesture's begin and end are sent to the application object.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // setLoader() may put another loader in place of this one later; it does not delete the one it
    // replaces.
    setLoader(new ImageZoomViewLoader(this));
}

ImageZoomView::~ImageZoomView()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (mLoader)
        mLoader->setShown(this, QString());
    // The thread has to end before the reducer is deleted, since a reduce() may still be running
    // on it. After wait() nothing runs there, and the reducer can be deleted from this thread.
    if (mReduceThread) {
        mReduceThread->quit();
        mReduceThread->wait();
        delete mReducer;
    }
    for (ImageZoomViewDelegate *delegate : mDelegates)
        delete delegate;
}

// ---------------------------------------------------------------- loader

void ImageZoomView::setLoader(ImageZoomViewLoader *loader)
{
    // The old loader is told that this view shows nothing and is then disconnected, so its late
    // results can't reach the delegates. Null is accepted: the loading calls then do nothing.
    if (mLoader) {
        mLoader->setShown(this, QString());
        disconnect(mLoader, nullptr, this, nullptr);
    }
    mLoader = loader;
    if (!mLoader)
        return;
    connect(mLoader, &ImageZoomViewLoader::loaded, this, &ImageZoomView::onImageLoaded);
    connect(mLoader, &ImageZoomViewLoader::fullSizeLoaded, this, &ImageZoomView::onFullSizeLoaded);
    connect(mLoader, &QObject::destroyed, this, &ImageZoomView::onLoaderDestroyed);
}

void ImageZoomView::onLoaderDestroyed(QObject *object)
{
    // A loader may go before the view does. Only the pointer is compared, as the object is already
    // being destroyed.
    if (object == mLoader)
        mLoader = nullptr;
}

void ImageZoomView::loadImages(const QList<QString> &paths)
{
    if (mLoader)
        mLoader->loadImages(paths);
}

void ImageZoomView::loadImagesCurrentFirst(const QList<QString> &paths, const QList<QString> &ahead)
{
    if (mLoader)
        mLoader->loadImagesCurrentFirst(paths, ahead);
}

void ImageZoomView::loadImage(const QString &path)
{
    if (mLoader)
        mLoader->loadImage(path);
}

void ImageZoomView::unloadImage(const QString &path)
{
    if (mLoader)
        mLoader->unloadImage(path);
}

// ---------------------------------------------------------------- showing images

QString ImageZoomView::imagePath() const
{
    // This is the picture asked for last, which during a transition is the incoming one and not
    // yet mCurrent.
    return mDelegates[mRing]->path;
}

void ImageZoomView::setImagePath(const QString &path, int direction)
{
    if (!mLoader)
        return;
    // What the view leaves, a whole decode of it is given back.
    mLoader->setShown(this, path);
    const ImageZoomViewImageData data = mLoader->imageData(path);
    // At most two delegates are in use, so the next slot is free. With the current picture in slot
    // 0 and an incoming one in slot 1, the new one goes to slot 2; setDelegate() then ends the old
    // transition, which makes slot 1 current and clears slot 0.
    mRing = (mRing + 1) % 3;
    ImageZoomViewDelegate *delegate = mDelegates[mRing];
    _clearDelegate(delegate);
    _fillDelegate(delegate, data, data.loading);
    // Setting the path already shown again replaces the delegate without any animation.
    if (mCurrent && mCurrent->path == path)
        direction = 0;
    setDelegate(delegate, direction);
    // A picture still loading is announced by onImageLoaded() instead, once its data is there.
    if (!data.loading)
        Q_EMIT currentImageChanged(path, data.image);
}

void ImageZoomView::setDelegate(ImageZoomViewDelegate *delegate, int direction)
{
    // Whatever still runs belongs to the old picture and is settled before the new one comes in.
    // stop() alone would leave the zoom between two scales, so its finishing slot is called by
    // hand.
    if (mScaleAnimation->state() != QAbstractAnimation::Stopped) {
        mScaleAnimation->stop();
        onScaleAnimationFinished();
    }
    // A stopped animation reports no end, so the fast mode it switched on ends here.
    if (mOverScrollAnimation->state() != QAbstractAnimation::Stopped
        || mScrollAnimation->state() != QAbstractAnimation::Stopped)
        mFastMode = false;
    mOverScrollAnimation->stop();
    mScrollAnimation->stop();
    mOverScroll = QPointF();
    mAnimationScroll = QPointF();

    double start = 0;
    // A step in the same direction takes over the progress of the transition it interrupts:
    // stopped at 0.4, the next one runs from 0.4 to 1, so quick stepping does not start from
    // nothing each time. A step the other way starts at 0.
    if (mDirection != 0 && mIncoming) {
        if (mDirection * direction > 0)
            start = mTransition;
        mTransitionAnimation->stop();
        onTransitionAnimationFinished();
    }

    // Set only after the old transition is finished, because that step promotes whatever mIncoming
    // holds.
    mIncoming = delegate;
    updateInitialScale(delegate, mFitMode);
    mDirection = direction;

    if (mCurrent && mEffect != kNone && direction != 0) {
        const int vw = width();
        const int vh = height();
        // A picture smaller than the view both ways is painted directly in each frame, and others
        // are rendered once beforehand. In a view of 800 x 600, content of 640 x 480 is painted
        // directly and 640 x 900 is rendered first.
        mOutgoingPreRendered = !(mCurrent->contentWidth < vw && mCurrent->contentHeight < vh);
        if (mOutgoingPreRendered)
            _preRender(mCurrent, mOutgoingImage, false);
        // For a fade the new picture is rendered together with the view's background, so that it
        // covers the old one around its edges too as its opacity grows.
        if (mEffect == kFade) {
            mIncomingPreRendered = true;
            _preRender(delegate, mIncomingImage, true);
        } else {
            mIncomingPreRendered = !(delegate->contentWidth < vw && delegate->contentHeight < vh);
            if (mIncomingPreRendered)
                _preRender(delegate, mIncomingImage, false);
        }
        mTransition = start;
        mTransitionAnimation->setDuration(mTransitionDuration);
        mTransitionAnimation->setStartValue(start);
        mTransitionAnimation->setEndValue(1.0);
        mTransitionAnimation->start();
    } else {
        // Both flags are reset so that paintEvent() does not reuse an image left from an earlier
        // transition.
        mOutgoingPreRendered = false;
        mIncomingPreRendered = false;
        onTransitionAnimationFinished();
    }
}

void ImageZoomView::_preRender(ImageZoomViewDelegate *delegate, QImage &target, bool background)
{
    const qreal ratio = devicePixelRatioF();
    // The buffer is in device pixels: a view of 800 x 600 at a ratio of 1.5 needs 1200 x 900. At
    // least one pixel each way is kept, because a painter can't work on an empty image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    if (target.size() != pixels || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    // A reused buffer still holds its former frame, so it is wiped when no background is going to
    // be painted over it.
    if (!background)
        target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (background) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    paintDelegate(&painter, delegate, false);
}

// Starts from the whole picture at its smart fit and moves on to the wanted fit mode. layout()
// goes first so that the fit scales match the present view size. Nothing is emitted here; callers
// report the new range when the delegate is the current one.
void ImageZoomView::updateInitialScale(ImageZoomViewDelegate *delegate, int fitMode)
{
    delegate->layout(width(), height());
    delegate->scale = delegate->fitSmartScale;
    delegate->clipRect = QRectF(0, 0, delegate->contentWidth, delegate->contentHeight);
    delegate->setScale(delegate->scaleOfFitMode(fitMode), width(), height(), -1, -1, nullptr, nullptr);
}

void ImageZoomView::onTransitionAnimationFinished()
{
    // Called by the animation and also by hand, so it has to put up with having nothing to
    // promote.
    if (!mIncoming)
        return;
    // The outgoing delegate is cleared before its pointer is lost, which drops its image and frees
    // its ring slot.
    if (mCurrent)
        _clearDelegate(mCurrent);
    mCurrent = mIncoming;
    mIncoming = nullptr;
    mDirection = 0;
    mJustFinished = true;
    _followIndicators(mCurrent);
    _askFullSizeWhereZoomed();
    update();
    _emitRange();
}

void ImageZoomView::onImageLoaded(ImageZoomViewImageData data)
{
    // Only the newest request is filled. A result for a picture already stepped past matches no
    // path here and is dropped.
    ImageZoomViewDelegate *last = mDelegates[mRing];
    if (data.path != last->path)
        return;
    // The full size the view was zoomed in for: it shows where the view stands.
    const bool zoomedFor = last == mCurrent && !mIncoming && last->fullSizeOnly && last->loading && !data.failed
                           && data.content == QSize(last->contentWidth, last->contentHeight);
    // This overwrites the loading and full-size flags, so zoomedFor had to be worked out before
    // it. In that case the scale and clip are kept; otherwise updateDelegate() fits the picture
    // anew.
    _fillDelegate(last, data, false);
    if (zoomedFor) {
        _followIndicators(last);
        update();
        _emitRange();
    } else {
        updateDelegate();
    }
    Q_EMIT currentImageChanged(data.path, data.image);
}

void ImageZoomView::onFullSizeLoaded(ImageZoomViewImageData data)
{
    // The same picture in finer pixels: where the views stand stays as it is.
    for (ImageZoomViewDelegate *delegate : mDelegates) {
        // Pixels are exchanged only in a delegate that shows the same path with the same content
        // size, since its scale and clip are measured in that size.
        if (delegate->path != data.path || delegate->failed || delegate->image.isNull()
            || QSize(delegate->contentWidth, delegate->contentHeight) != data.content)
            continue;
        // A copy still being made comes from the old pixels, so the reducer is told that this slot
        // awaits nothing.
        if (delegate->pendingCacheId != 0 && mReducer)
            mReducer->setLatest(_slotOf(delegate), 0);
        delegate->setPixels(data.image.qImage());
        delegate->note = noteOf(data);
        if (delegate == mCurrent)
            _followIndicators(delegate);
        if (delegate == mCurrent || delegate == mIncoming)
            update();
    }
}

void ImageZoomView::updateDelegate()
{
    // While a transition runs only the incoming picture is laid out again; its indicators and
    // range signals follow when it becomes current.
    if (mIncoming) {
        updateInitialScale(mIncoming, mFitMode);
        return;
    }
    if (!mCurrent)
        return;
    updateInitialScale(mCurrent, mFitMode);
    _followIndicators(mCurrent);
    _askFullSizeWhereZoomed();
    update();
    _emitRange();
}

void ImageZoomView::_fillDelegate(ImageZoomViewDelegate *delegate, const ImageZoomViewImageData &data, bool loading)
{
    // A damaged picture is not drawn: its made-up part would pass for the photo. A
    // failed one has no size to lay out, unless its full size can still be asked for.
    delegate->setImage(data.path, data.failed ? QImage() : data.image.qImage(), loading, data.failed,
                       data.failed && data.image.isDamaged(),
                       data.failed && !data.fullSizeOnly ? QSize() : data.content);
    delegate->reduced = data.reduced && !data.failed;
    delegate->fullSizeOnly = data.fullSizeOnly;
    // An invalid size stands for any other kind of failure, and _followIndicators() picks its text
    // by that.
    delegate->tooLargeToPreview =
        data.failed && data.image.isTooLargeToPreview() ? data.image.originalSize() : QSize();
    delegate->note = noteOf(data);
}

void ImageZoomView::_followIndicators(const ImageZoomViewDelegate *delegate)
{
    if (delegate->loading)
        showLoadingLabel();
    else
        hideLoadingLabel();
    mFailedIcon->setVisible(delegate->failed);
    if (delegate->failed) {
        // Without a refused size the text is the plain read failure. With one, it depends on
        // whether the full size can still be had by zooming in.
        const QSize &size = delegate->tooLargeToPreview;
        mFailedText->setText(!size.isValid() ? IMG::Image::readFailureText(delegate->path, delegate->damaged)
                             : delegate->fullSizeOnly
                                 ? tr("msg/toolargepreviewzoom").arg(size.width()).arg(size.height())
                                 : IMG::tooLargeToPreviewText(delegate->path, size));
        mFailedText->adjustSize();
    }
    mNoteText->setText(delegate->note);
    // Placing follows the new texts, because the widths and heights are measured from them. The
    // failure text and the note are never shown together.
    _placeFailureLook();
    mFailedText->setVisible(delegate->failed);
    mNoteText->setVisible(!delegate->failed && !delegate->note.isEmpty());
}

void ImageZoomView::_placeFailureLook()
{
    // The icon in the centre, its text below it.
    const int vw = width();
    const int vh = height();
    // Leaves 8 pixels free on each side: in a view 400 wide, a text of 500 is cut to 384 and
    // starts at x = 8. The lower limit of 1 covers a view narrower than its margins.
    const int textWidth = qMin(mFailedText->sizeHint().width(), qMax(1, vw - 16));
    mFailedText->resize(textWidth, mFailedText->sizeHint().height());
    mFailedIcon->move((vw - mFailedIcon->width()) / 2, (vh - mFailedIcon->height()) / 2);
    mFailedText->move((vw - mFailedText->width()) / 2, mFailedIcon->geometry().bottom() + 9);
    // The note at the bottom, over the picture: on one line where the view is wide
    // enough (its plate's padding beside the text), else wrapped.
    const int line = mNoteText->fontMetrics().horizontalAdvance(mNoteText->text()) + 24;
    // A note of 300 pixels needs 324 with its plate, so a view 800 wide shows it on one line from
    // x = 238. In a narrower view the width is capped and heightForWidth() gives the height of the
    // wrapped lines.
    const int noteWidth = qMin(line, qMax(1, vw - 16));
    mNoteText->resize(noteWidth, mNoteText->heightForWidth(noteWidth));
    mNoteText->move((vw - noteWidth) / 2, qMax(0, vh - mNoteText->height() - 12));
}

void ImageZoomView::_emitRange()
{
    // Needs a current delegate; callers check for one or have just set it.
    Q_EMIT scaleRangeChanged(mCurrent->minScale, mCurrent->maxScale, mCurrent->scale);
    Q_EMIT contentChanged(mCurrent->contentWidth, mCurrent->contentHeight);
}

void ImageZoomView::showLoadingLabel()
{
    // Only starts the delay; a call while it runs starts the half second over.
    mLoadingTimer->start();
}

void ImageZoomView::hideLoadingLabel()
{
    // The timer is stopped as well, or the indicator could come up after the picture has arrived.
    mLoadingTimer->stop();
    mLoadingMovie->stop();
    mLoadingLabel->hide();
}

void ImageZoomView::onLoadingTimerTimeout()
{
    mLoadingLabel->show();
    mLoadingMovie->start();
}

// ---------------------------------------------------------------- values

int ImageZoomView::contentWidth() const
{
    return mCurrent ? mCurrent->contentWidth : 0;
}

int ImageZoomView::contentHeight() const
{
    return mCurrent ? mCurrent->contentHeight : 0;
}

int ImageZoomView::scale() const
{
    return mCurrent ? mCurrent->scale : 0;
}

int ImageZoomView::minScale() const
{
    return mCurrent ? mCurrent->minScale : 0;
}

int ImageZoomView::maxScale() const
{
    return mCurrent ? mCurrent->maxScale : 0;
}

int ImageZoomView::fitScale() const
{
    return mCurrent ? mCurrent->fitScale : 0;
}

int ImageZoomView::fitSmartScale() const
{
    return mCurrent ? mCurrent->fitSmartScale : 0;
}

QRectF ImageZoomView::clipRect() const
{
    return mCurrent ? mCurrent->clipRect : QRectF(0, 0, 0, 0);
}

QRect ImageZoomView::shownImageRect() const
{
    const ImageZoomViewDelegate *d = mCurrent;
    if (!d || d->failed || d->image.isNull() || d->contentWidth <= 0 || d->contentHeight <= 0)
        return QRect();
    // As paintDelegate places it, without the pull of a drag.
    const double s = d->scale / 10000.0;
    // In a view of 1000 x 800, content of 4000 x 2000 at scale 2000 with nothing clipped is 800 x
    // 400 pixels; the margins of 500 and 1000 content units put it at (100, 200).
    const QRectF &clip = d->clipRect;
    const double ox = (width() / s - clip.width()) * 0.5;
    const double oy = (height() / s - clip.height()) * 0.5;
    const QRect shown(int(std::trunc((ox - clip.x()) * s)), int(std::trunc((oy - clip.y()) * s)),
                      int(std::trunc(d->contentWidth * s)), int(std::trunc(d->contentHeight * s)));
    if (rect().contains(shown))
        return shown;
    // A picture that reaches beyond the view is answered with the centred rectangle it would have
    // at its smart fit.
    const double f = d->fitSmartScale / 10000.0;
    const QSize fitted(int(std::trunc(d->contentWidth * f)), int(std::trunc(d->contentHeight * f)));
    return QRect((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QImage ImageZoomView::thumbnail(int width, int height) const
{
    return mCurrent ? mCurrent->thumbnail(width, height) : QImage();
}

void ImageZoomView::setSmartFitAmount(int amount)
{
    // Only stored here: nothing is laid out or repainted by this call.
    for (ImageZoomViewDelegate *delegate : mDelegates)
        delegate->smartFitAmount = amount;
}

// ---------------------------------------------------------------- transitions

void ImageZoomView::setTransitionEffect(const QString &effect)
{
    // An unknown name leaves the present effect alone, whereas fixTransitionEffect() turns it into
    // a fade.
    if (effect == kNone || effect == kSlide || effect == kFade)
        mEffect = effect;
}

bool ImageZoomView::toggleTransitionEffect()
{
    // The effect switched off is remembered, so the next toggle brings the same one back. The
    // result tells whether transitions are on now.
    if (mEffect != kNone) {
        mRememberedEffect = mEffect;
        mEffect = kNone;
    } else {
        mEffect = mRememberedEffect;
    }
    return mEffect != kNone;
}

QStringList ImageZoomView::transitionEffectList()
{
    return {kNone, kSlide, kFade};
}

QString ImageZoomView::fixTransitionEffect(const QString &effect)
{
    return transitionEffectList().contains(effect) ? effect : kFade;
}

void ImageZoomView::setTransitionDuration(int ms)
{
    mTransitionDuration = ms > 0 ? ms : kDefaultDuration;
}

void ImageZoomView::setTransition(double value)
{
    mTransition = value;
    update();
}

// ---------------------------------------------------------------- scale

int ImageZoomView::fitMode() const
{
    if (!mCurrent)
        return FitNone;
    const int f = mCurrent->scaleOfFitMode(mFitMode);
    const int s = mCurrent->scale;
    // The mode counts as kept at its scale or less than a tenth below it. With a fit of 5000, a
    // scale of 4600 still reports the mode, while 4400 or 5001 reports FitNone.
    return f >= s && f * 0.1 > f - s ? mFitMode : FitNone;
}

void ImageZoomView::updateScale(int value, int vw, int vh, int anchorX, int anchorY, bool forceUpdate)
{
    if (!mCurrent)
        return;
    bool scaleChangedFlag = false;
    bool clipChangedFlag = false;
    const QRectF before = mCurrent->clipRect;
    mCurrent->setScale(value, vw, vh, anchorX, anchorY, &scaleChangedFlag, &clipChangedFlag);
    // Moving the clip to an edge may undo or add to what setScale() reported, so the change flag
    // is worked out again from the rectangle held before the call.
    if (mScaleEdges) {
        // Every step of this zoom, the last one included, keeps the image's edge at
        // the view's edge, so where it ends does not depend on the animation's frames.
        QRectF clip = mCurrent->clipRect;
        if (mScaleEdges & Qt::LeftEdge)
            clip.moveLeft(0);
        if (mScaleEdges & Qt::TopEdge)
            clip.moveTop(0);
        mCurrent->setClip(clip);
        clipChangedFlag = !ImageZoomViewDelegate::sameClip(before, mCurrent->clipRect);
    }
    // The animation forces a repaint even when neither value changed; the signals still go out
    // only for real changes.
    if (scaleChangedFlag || clipChangedFlag || forceUpdate)
        update();
    if (scaleChangedFlag)
        Q_EMIT scaleChanged(mCurrent->scale);
    if (clipChangedFlag)
        Q_EMIT clipChanged(mCurrent->clipRect);
}

void ImageZoomView::setScale(int value)
{
    _askFullSize(value);
    updateScale(value, width(), height(), -1, -1, false);
}

void ImageZoomView::_askFullSizeWhereZoomed()
{
    // Come to at a zoom beyond its fit (stepped on at 100 %), a picture refused for
    // the preview is zoomed in on already: its full size is asked for at once.
    if (mCurrent && !mIncoming && mCurrent->failed && mCurrent->fullSizeOnly && !mCurrent->loading)
        _askFullSize(mCurrent->scale);
}

void ImageZoomView::_askFullSize(int target)
{
    // Fitted to the view, or smaller, it would be a preview.
    ImageZoomViewDelegate *d = mCurrent;
    // Asks only for a failed picture whose full size may still be loaded, and only beyond the fit.
    // With a fit of 1200 and a maximum of 10000, a target of 1200 does nothing and 1201 starts the
    // load. The target is capped first, since the view can't zoom past the maximum.
    if (!d || !mLoader || !d->fullSizeOnly || !d->failed || std::min(target, d->maxScale) <= d->fitScale)
        return;
    mLoader->loadFullSize(d->path);
    // The state is read back to see whether a load really began; if not, the failure display stays
    // as it is.
    const ImageZoomViewImageData data = mLoader->imageData(d->path);
    if (!data.loading)
        return;
    // Laid out as it was: the zoom goes on while it decodes.
    _fillDelegate(d, data, true);
    _followIndicators(d);
}

void ImageZoomView::setScaleToFit(int fitMode)
{
    // The mode is kept even with no picture shown, and updateDelegate() and setDelegate() apply it
    // to the pictures that follow.
    mFitMode = fitMode;
    Q_EMIT fitModeChanged(fitMode);
    if (mCurrent)
        setScaleAnimated(mCurrent->scaleOfFitMode(fitMode));
}

void ImageZoomView::setScaleAnimated(int target)
{
    if (!mCurrent)
        return;
    // A running zoom is first brought to its end value, so the new one starts from a settled
    // scale.
    if (mScaleAnimation->state() != QAbstractAnimation::Stopped) {
        mScaleAnimation->stop();
        onScaleAnimationFinished();
    }
    // Clamped before the comparison, so a request beyond the limit starts no animation when the
    // view already stands at that limit.
    target = std::min(mCurrent->maxScale, std::max(mCurrent->minScale, target));
    _askFullSize(target);
    if (target == mCurrent->scale)
        return;
    // A value other than 0 marks a zoom whose last step is still due; onScaleAnimationFinished()
    // tests it.
    mAnimationScale = target;
    mScaleAnimation->setStartValue(mCurrent->scale);
    mScaleAnimation->setEndValue(target);
    mScaleAnimation->start();
    enterFastMode();
}

void ImageZoomView::setAnimationScale(int value)
{
    mAnimationScale = value;
    if (mCurrent)
        updateScale(value, width(), height(), -1, -1, true);
}

// Serves both the natural end and a stop by hand, jumping to the end value in either case. The
// pinned edges are cleared only after that last step, so it is still held to them. The closing
// repaint draws the picture smoothly again.
void ImageZoomView::onScaleAnimationFinished()
{
    if (mAnimationScale != 0) {
        mAnimationScale = 0;
        if (mCurrent)
            updateScale(mScaleAnimation->endValue().toInt(), width(), height(), -1, -1, true);
    }
    mScaleEdges = {};
    mFastMode = false;
    update();
}

void ImageZoomView::setClipRect(QRectF rect)
{
    if (!mCurrent)
        return;
    // The signal carries the rectangle the delegate holds afterwards, not the argument.
    if (mCurrent->setClip(rect)) {
        update();
        Q_EMIT clipChanged(mCurrent->clipRect);
    }
}

void ImageZoomView::enterFastMode()
{
    mFastMode = true;
}

void ImageZoomView::leaveFastMode()
{
    // Leaving needs a repaint to replace the roughly scaled frame by a smooth one; entering does
    // not, as it only matters for frames still to come.
    mFastMode = false;
    update();
}

void ImageZoomView::setFastMode(bool isFastMode)
{
    mFastMode = isFastMode;
    if (!isFastMode)
        update();
}

void ImageZoomView::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    update();
}

// ---------------------------------------------------------------- resize and paint

void ImageZoomView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mLoader)
        mLoader->reloadChanged();
}

void ImageZoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int vw = width();
    const int vh = height();
    mLoadingLabel->move((vw - mLoadingLabel->width()) / 2, (vh - mLoadingLabel->height()) / 2);
    _placeFailureLook();
    if (!mCurrent)
        return;
    // The fit the picture stands at is found by exact comparison before layout() renews the fit
    // scales for the new size. A fitted picture then stays fitted, and any other keeps its scale.
    // Where several fits coincide, width is taken first.
    int matched = FitNone;
    if (mCurrent->contentWidth > 0 && mCurrent->contentHeight > 0) {
        if (mCurrent->scale == mCurrent->fitWidthScale)
            matched = FitWidth;
        else if (mCurrent->scale == mCurrent->fitHeightScale)
            matched = FitHeight;
        else if (mCurrent->scale == mCurrent->fitSmartScale)
            matched = FitSmart;
    }
    if (mCurrent->layout(vw, vh))
        Q_EMIT scaleRangeChanged(mCurrent->minScale, mCurrent->maxScale, mCurrent->scale);
    updateScale(matched != FitNone ? mCurrent->scaleOfFitMode(matched) : mCurrent->scale, vw, vh, -1, -1, false);
}

void ImageZoomView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Smooth scaling is left out in fast mode, which keeps the frames of a zoom or scroll cheap.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !mFastMode);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass shows its style sheet background only when it draws this primitive
    // itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const int vw = width();
    const int vh = height();
    if (mDirection != 0) {
        // For a slide both pictures move by the same distance. At t = 0.25 in a view 1000 wide
        // with a positive direction, the old one is drawn at x = 250 and the new one at -750; a
        // negative direction mirrors this to -250 and 750.
        const float t = qBound(-1.0f, float(mTransition), 1.0f);
        const bool slide = mEffect == kSlide;
        if (mCurrent) {
            painter.save();
            if (slide)
                painter.translate(mDirection > 0 ? int(vw * t) : int(vw * -t), 0);
            if (mOutgoingPreRendered) {
                // The image was rendered at the view's own device pixels, so it needs no
                // smoothing.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(0, 0, mOutgoingImage);
            } else {
                paintDelegate(&painter, mCurrent, false);
            }
            painter.restore();
        }
        if (mIncoming) {
            painter.save();
            if (slide)
                painter.translate(mDirection > 0 ? int(vw * (t - 1)) : int(vw * (1 - t)), 0);
            else if (mEffect == kFade)
                painter.setOpacity(t);
            if (mIncomingPreRendered) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(0, 0, mIncomingImage);
            } else {
                paintDelegate(&painter, mIncoming, false);
            }
            painter.restore();
        }
    } else if (mCurrent) {
        if (mIncomingPreRendered && mJustFinished) {
            // The last frame of the transition is still right: one paint reuses it.
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(0, 0, mIncomingImage);
            painter.restore();
            mJustFinished = false;
            // The repaint scheduled here goes through paintDelegate(), which draws the picture
            // itself and any pull of a drag.
            update();
        } else {
            paintDelegate(&painter, mCurrent, true);
        }
    }

    if (mSelected) {
        painter.setPen(QPen(QColor(66, 162, 227), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(5, 5, vw - 6, 5);
        painter.drawLine(5, vh - 6, vw - 6, vh - 6);
    }
}

void ImageZoomView::paintDelegate(QPainter *painter, ImageZoomViewDelegate *delegate, bool withOverScroll)
{
    const double s = delegate->scale / 10000.0;
    const QRectF &clip = delegate->clipRect;
    // Half the room left beside the clip, in content units, which centres it. A view 1000 wide at
    // s = 0.5 spans 2000 units, so a clip of 1000 gets a margin of 500 units, or 250 pixels.
    double ox = (width() / s - clip.width()) * 0.5;
    double oy = (height() / s - clip.height()) * 0.5;
    if (withOverScroll) {
        // The pull is in view pixels and the margins are in content units, hence the division.
        ox += mOverScroll.x() / s;
        oy += mOverScroll.y() / s;
    }
    // The origin is cut down and the size rounded up, so pixels seen only in part are drawn too: a
    // width of 100.2 becomes 101. A whole width also gains one, 100 becoming 101.
    const QRect source(int(std::trunc(clip.x())), int(std::trunc(clip.y())), qRound(clip.width() + 0.5),
                       qRound(clip.height() + 0.5));
    const QRect target(int(std::trunc(s * source.x())), int(std::trunc(s * source.y())),
                       int(std::trunc(source.width() * s)), int(std::trunc(source.height() * s)));
    painter->save();
    // The target already starts at source times s, so the shift takes that off again and the
    // picture's left edge lands at about ox * s.
    painter->translate(int(std::trunc((ox - source.x()) * s)), int(std::trunc((oy - source.y()) * s)));
    const double d = CoSys::scaleFactor(this);
    const double wanted = delegate->draw(painter, source, target, s, d);
    painter->restore();
    // The frame is already drawn with what was at hand; the better copy is made on the worker
    // thread and onReduced() repaints. As _preRender() comes through here too, an incoming picture
    // can ask for its copy before it is current.
    if (wanted > 0)
        _requestCopy(delegate, wanted);
    // Zoomed in beyond a fitted copy: the full size is decoded, and replaces it.
    if (mLoader && delegate == mCurrent && delegate->wantsFullSize(s, d))
        mLoader->loadFullSize(delegate->path);
    if (withOverScroll)
        _drawOverScroll(painter);
}

// ---------------------------------------------------------------- reduced copies

int ImageZoomView::_slotOf(const ImageZoomViewDelegate *delegate) const
{
    // Delegates are known to the reducer by slot number, so no pointer to one is handed to the
    // other thread.
    for (int i = 0; i < 3; ++i) {
        if (mDelegates[i] == delegate)
            return i;
    }
    return -1;
}

void ImageZoomView::_clearDelegate(ImageZoomViewDelegate *delegate)
{
    // The awaited copy is withdrawn while its id is still known, before the delegate is emptied
    // for its next picture.
    if (delegate->pendingCacheId != 0 && mReducer)
        mReducer->setLatest(_slotOf(delegate), 0);
    delegate->clear();
}

void ImageZoomView::_requestCopy(ImageZoomViewDelegate *delegate, double e)
{
    const qint64 key = delegate->image.cacheKey();
    // Paints come far more often than copies, so a request for the same pixels at the same scale
    // is not repeated while one is pending. The cache key changes with the image's pixels.
    if (delegate->pendingCacheId != 0 && delegate->pendingCacheKey == key && delegate->pendingCacheScale == e)
        return;
    // The thread is started by the first request. The reducer has no parent, because an object
    // with one can't be moved to another thread, and so the destructor deletes it.
    if (!mReduceThread) {
        mReduceThread = new QThread(this);
        mReduceThread->setObjectName(QStringLiteral("ImageZoomViewReducer"));
        mReducer = new ImageZoomViewReducer;
        mReducer->moveToThread(mReduceThread);
        // The queued connection runs onReduced() on the view's own thread, where the delegates are
        // used.
        connect(mReducer, &ImageZoomViewReducer::reduced, this, &ImageZoomView::onReduced, Qt::QueuedConnection);
        mReduceThread->start();
    }
    const int slot = _slotOf(delegate);
    // The copy is made for the laid-out size, whatever pixels the image has.
    const QSize size(std::max(1, int(std::trunc(delegate->contentWidth * e))),
                     std::max(1, int(std::trunc(delegate->contentHeight * e))));
    const quint64 id = ++mReduceId;
    delegate->pendingCacheId = id;
    delegate->pendingCacheKey = key;
    delegate->pendingCacheScale = e;
    // The new id is set directly, ahead of the queued work, so it is known before an older request
    // still waiting in the queue gets its turn.
    mReducer->setLatest(slot, id);
    ImageZoomViewReducer *reducer = mReducer;
    // The copy shares its pixels and is captured by the lambda, so they stay alive for the worker
    // even when the delegate is cleared or given another image.
    const QImage image = delegate->image;
    QMetaObject::invokeMethod(
        mReducer, [reducer, slot, id, image, size] { reducer->reduce(slot, id, image, size); }, Qt::QueuedConnection);
}

void ImageZoomView::onReduced(int slot, quint64 id, QImage copy)
{
    if (slot < 0 || slot >= 3)
        return;
    ImageZoomViewDelegate *delegate = mDelegates[slot];
    // A copy asked for before the slot was reused, or before a newer request, carries an old id
    // and is dropped.
    if (delegate->pendingCacheId != id)
        return;
    delegate->cacheImage = copy;
    // The scale is taken from the request, so it has to be read before the pending fields are
    // reset.
    delegate->cacheScale = delegate->pendingCacheScale;
    delegate->pendingCacheId = 0;
    delegate->pendingCacheKey = 0;
    delegate->pendingCacheScale = 0;
    if (delegate == mCurrent || delegate == mIncoming)
        update();
}
