/*
 * Computes drop shadows off the calling thread and passes over requests that a newer one has
 * overtaken. request() either starts a computation or parks its arguments in the single waiting
 * slot. The worker's result comes back to onWorkerProcessed(), which either sends the parked
 * request on or publishes the image. mMutex guards the busy and pending flags together with the
 * parked arguments. The synchronous makeShadowImage() shares the worker's drawing code and
 * bypasses the thread and these flags.
 */
#include "DropShadowGenerator.h"

#include "EditorImageItem.h"
#include "ImageUtil.h"

#include <QPainter>
#include <QThread>

#include <new>
#include <utility>

namespace {

QMutex &shadowHookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void()> &shadowHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// ---- worker ----

void DropShadowGenerator_Worker::setProcessHook(std::function<void()> hook)
{
    QMutexLocker lock(&shadowHookMutex());
    shadowHook() = std::move(hook);
}

void DropShadowGenerator_Worker::process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                                         QPainterPath strokePath, QBrush strokeBrush)
{
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called outside it, so a hook that blocks does not
        // keep setProcessHook() waiting.
        QMutexLocker lock(&shadowHookMutex());
        hook = shadowHook();
    }
    if (hook)
        hook();
    Q_EMIT processed(makeShadowImage(rect, radius, color, image, clipPath, strokePath, strokeBrush));
}

QImage DropShadowGenerator_Worker::makeShadowImage(const QRectF &rect, int radius, const QColor &color,
                                                   const QImage &image, const QPainterPath &clipPath,
                                                   const QPainterPath &strokePath, const QBrush &strokeBrush)
{
    if (image.isNull() || !EditorImageItem::isRenderable(rect))
        return QImage();
    // Growing to whole pixels can add one: a rect from x = -10.5 with width 21 covers -11 to 11,
    // so the image is 22 wide.
    const QSize size = rect.toAlignedRect().size();
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    try {
        QImage silhouette = ImageUtil::newTransparentImage(size, QImage::Format_ARGB32_Premultiplied);
        if (silhouette.isNull())
            return QImage();
        {
            QPainter painter(&silhouette);
            // For a rect (-60, -40, 120 x 80) the origin lands on pixel (60, 40). A 100 x 60 image
            // is then drawn from (-50, -30), which is pixel (10, 10).
            painter.translate(-rect.topLeft());
            if (!strokePath.isEmpty()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(strokeBrush);
                painter.drawPath(strokePath);
            }
            // The clip comes after the stroke: it cuts the image only.
            if (!clipPath.isEmpty())
                painter.setClipPath(clipPath, Qt::IntersectClip);
            painter.drawImage(QPointF(int(-image.width() * 0.5), int(-image.height() * 0.5)), image);
        }
        QImage result = ImageUtil::newTransparentImage(size, QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        {
            QPainter painter(&result);
            ImageUtil::blurShadowImage(&painter, silhouette, float(radius));
            silhouette = QImage();
            // SourceIn keeps the alpha of the blurred silhouette and replaces its colours, so the
            // fill tints the shadow without filling the rectangle around it.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), color);
        }
        return result;
    } catch (const std::bad_alloc &) {
        return QImage();
    }
}

// ---- generator ----

DropShadowGenerator::DropShadowGenerator(QObject *parent)
    : EditorShadowGenerator(parent)
    , mWorker(new DropShadowGenerator_Worker)
    , mThread(mWorker)
{
    // A queued signal copies its arguments through the metatype system, which has to know this
    // type by name.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    connect(this, &DropShadowGenerator::finished, mThread.thread(), &QThread::quit);
    connect(mWorker, &DropShadowGenerator_Worker::processed, this, &DropShadowGenerator::onWorkerProcessed);
    // The worker lives on the other thread, so this call and the one back are queued: process()
    // runs there, onWorkerProcessed() on the generator's thread.
    connect(this, &DropShadowGenerator::processRequested, mWorker, &DropShadowGenerator_Worker::process);
}

DropShadowGenerator::~DropShadowGenerator()
{
    // The thread leaves its event loop once the computation in progress returns;
    // mThread then waits for it.
    if (mThread.isRunning())
        Q_EMIT finished();
}

void DropShadowGenerator::request(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                                  const QPainterPath &clipPath, const QPainterPath &strokePath,
                                  const QBrush &strokeBrush)
{
    QMutexLocker lock(&mMutex);
    // Of three quick requests A, B and C, A is computed, B is overwritten by C, and only C's image
    // is published.
    if (mBusy) {
        mPending = true;
        mRect = rect;
        mRadius = radius;
        mColor = color;
        mImage = image;
        mClipPath = clipPath;
        mStrokePath = strokePath;
        mStrokeBrush = strokeBrush;
        return;
    }
    mPending = false;
    mRect = QRectF(0, 0, 0, 0);
    mRadius = 0;
    mColor = QColor();
    mImage = QImage();
    mClipPath = QPainterPath();
    mStrokePath = QPainterPath();
    mStrokeBrush = QBrush();
    mBusy = true;
    // A call posted before the new thread's event loop runs waits in the queue until it does.
    mThread.start();
    Q_EMIT processRequested(rect, radius, color, image, clipPath, strokePath, strokeBrush);
}

QImage DropShadowGenerator::makeShadowImage(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                                            const QPainterPath &clipPath, const QPainterPath &strokePath,
                                            const QBrush &strokeBrush)
{
    return DropShadowGenerator_Worker::makeShadowImage(rect, radius, color, image, clipPath, strokePath, strokeBrush);
}

void DropShadowGenerator::onWorkerProcessed(QImage image)
{
    QMutexLocker lock(&mMutex);
    // An image overtaken by a parked request is dropped here. mBusy stays set, so requests that
    // arrive during the next computation are parked again.
    if (mPending) {
        // The queued call carries the request; nothing of it stays here (its
        // picture is a photo's pixels).
        mPending = false;
        Q_EMIT processRequested(std::exchange(mRect, QRectF(0, 0, 0, 0)), std::exchange(mRadius, 0),
                                std::exchange(mColor, QColor()), std::exchange(mImage, QImage()),
                                std::exchange(mClipPath, QPainterPath()), std::exchange(mStrokePath, QPainterPath()),
                                std::exchange(mStrokeBrush, QBrush()));
        return;
    }
    mBusy = false;
    Q_EMIT generated(image);
}
