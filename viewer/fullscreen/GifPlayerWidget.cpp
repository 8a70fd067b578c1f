#include "GifPlayerWidget.h"

#include "CoResource.h"
#include "IMGGif.h"

#include <QFile>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtEndian>

namespace {

// The logical screen of a GIF file from its header; (-1, -1) when the file does not
// start like a GIF.
QSize gifCanvasSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize(-1, -1);
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("GIF8"))
        return QSize(-1, -1);
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    return QSize(qFromLittleEndian<quint16>(bytes + 6), qFromLittleEndian<quint16>(bytes + 8));
}

} // namespace

GifPlayerWidget::GifPlayerWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    mMovie = new QMovie(this);
    connect(mMovie, &QMovie::resized, this, &GifPlayerWidget::onMovieResized);
    connect(mMovie, &QMovie::updated, this, &GifPlayerWidget::onMovieUpdated);
    mAnimation = new QPropertyAnimation(this, QByteArrayLiteral("factor"), this);
    mAnimation->setDuration(300);
    connect(mAnimation, &QPropertyAnimation::finished, this, &GifPlayerWidget::onAnimationFinished);
    _setCursor();
}

GifPlayerWidget::~GifPlayerWidget()
{
    // No focus hand-back or signals while the owner goes away.
    mAnimation->disconnect(this);
    mAnimation->stop();
}

qint64 GifPlayerWidget::maxCanvasPixels()
{
    return IMG::Gif::kMaxFramePixels;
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
    mEndRect = calculatePaintRect();
    if (mFactor == 0.0 || mFactor == 1.0)
        mPaintRect = mEndRect;
    update();
}

void GifPlayerWidget::setAnimationDuration(int ms)
{
    mAnimation->setDuration(ms);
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
    update();
}

bool GifPlayerWidget::isMovieValid() const
{
    return mMovie->isValid();
}

bool GifPlayerWidget::isZooming() const
{
    return mAnimation->state() == QAbstractAnimation::Running;
}

void GifPlayerWidget::_finishRunningZoom()
{
    if (mAnimation->state() != QAbstractAnimation::Running)
        return;
    mAnimation->stop();
    setFactor(mAnimation->endValue().toDouble());
    onAnimationFinished();
}

void GifPlayerWidget::startPlay(const QString &path, const QSize &imageSize, const QRect &startRect)
{
    _finishRunningZoom();
    mImageSize = imageSize;
    mStartRect = startRect;
    mEndRect = calculatePaintRect();

    mMovie->stop();
    // A canvas beyond the image layer's limit is never decoded; the player shows
    // its white rectangle as for a file it cannot read.
    const QSize canvas = gifCanvasSize(path);
    const bool tooLarge = qint64(canvas.width()) * canvas.height() > maxCanvasPixels();
    if (tooLarge) {
        mMovie->setDevice(nullptr);
    } else {
        mMovie->setFileName(path);
        mMovie->jumpToFrame(0);
    }

    mPlaying = true;
    mAnimation->setEasingCurve(QEasingCurve::OutQuad);
    mAnimation->setStartValue(0.0);
    mAnimation->setEndValue(1.0);
    setFactor(0.0);
    mAnimation->start();

    QWidget *focus = window()->focusWidget();
    mFocusWidget = focus != this ? focus : nullptr;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void GifPlayerWidget::stopPlay()
{
    // Once the zoom-out runs (or the player is idle) a further request changes
    // nothing, so that stopped() comes exactly once per playback.
    if (!mPlaying)
        return;
    mPlaying = false;
    _finishRunningZoom();
    mMovie->stop();
    mAnimation->setEasingCurve(QEasingCurve::InQuad);
    mAnimation->setStartValue(1.0);
    mAnimation->setEndValue(0.0);
    mAnimation->start();
    if (mFocusWidget)
        mFocusWidget->setFocus(Qt::OtherFocusReason);
}

void GifPlayerWidget::onAnimationFinished()
{
    if (mAnimation->endValue().toDouble() == 1.0) {
        mMovie->start();
        emit started();
        return;
    }
    mMovie->stop();
    hide();
    emit stopped();
}

void GifPlayerWidget::onMovieResized(const QSize &)
{
    if (mMovie->isValid())
        update();
}

void GifPlayerWidget::onMovieUpdated(const QRect &)
{
    if (mMovie->isValid())
        update();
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
    const QPixmap frame = mMovie->isValid() ? mMovie->currentPixmap() : QPixmap();
    if (!frame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(mPaintRect, frame);
    } else {
        painter.fillRect(mPaintRect, Qt::white);
    }
}
