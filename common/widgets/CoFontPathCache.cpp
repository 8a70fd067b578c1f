/*
 * One worker thread takes requests from the queue, lays out the text and stores the outline by
 * family. path answers at once with the best outline there is and queues the real one; cached
 * reports when it is ready. The first request starts the worker, which sleeps on mWait while idle
 * and runs until stop sets mQuit. mMutex guards the queue, both hashes and both flags.
 */
#include "CoFontPathCache.h"

#include "CoFix.h"
#include "CoSys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutexLocker>

CoFontPathCache *CoFontPathCache::mInstance = nullptr;

bool FontPreviewQueue::push(const FontPreviewRequest &request)
{
    for (int i = 0; i < mRequests.size(); ++i) {
        const FontPreviewRequest &r = mRequests.at(i);
        // The text is not compared: a family has at most one placeholder and one real request
        // waiting.
        if (r.isDefault == request.isDefault && r.family == request.family) {
            mRequests.move(i, 0);
            return false;
        }
    }
    mRequests.prepend(request);
    return true;
}

void FontPreviewQueue::cancelPreviews()
{
    mRequests.erase(std::remove_if(mRequests.begin(), mRequests.end(),
                                   [](const FontPreviewRequest &r) { return !r.isDefault; }),
                    mRequests.end());
}

CoFontPathCache *CoFontPathCache::instance()
{
    if (!mInstance) {
        mInstance = new CoFontPathCache(QCoreApplication::instance());
        // The worker uses the font database, which the application tears down
        // before it deletes its children: stop it while fonts still exist.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, mInstance,
                             &CoFontPathCache::stop, Qt::DirectConnection);
        // Covers a program that never enters its event loop and so gets no aboutToQuit; a second
        // stop does no harm.
        qAddPostRoutine(&CoFontPathCache::_stopInstance);
    }
    return mInstance;
}

void CoFontPathCache::_stopInstance()
{
    if (mInstance)
        mInstance->stop();
}

CoFontPathCache::CoFontPathCache(QObject *parent)
    : QThread(parent)
{
    CoSys::initThreadStackSize(this);
}

CoFontPathCache::~CoFontPathCache()
{
    // A QThread must not be destroyed while it runs.
    stop();
    if (mInstance == this)
        mInstance = nullptr;
}

void CoFontPathCache::stop()
{
    {
        QMutexLocker lock(&mMutex);
        mQuit = true;
        mWait.wakeOne();
    }
    // Outside the lock, because the worker needs the mutex to see mQuit; waiting with it held
    // would deadlock.
    wait();
}

QPainterPath CoFontPathCache::outline(const QFont &font, const QString &text)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // Text is laid out from its baseline, so its top is negative: bounds starting at (1, -12) move
    // the path by (-1, 12).
    path.translate(-bounds.topLeft());
    return path;
}

void CoFontPathCache::_queue(const FontPreviewRequest &request)
{
    // Called under the lock.
    if (!mQueue.push(request) || mQuit)
        return;
    if (isRunning()) {
        // Keeps a wake-up that comes while the worker is rendering, when nobody is waiting on
        // mWait to receive it.
        mWakePending = true;
        mWait.wakeOne();
    } else {
        start(QThread::InheritPriority);
    }
}

void CoFontPathCache::createDefaultPath(const QString &family, const QString &text)
{
    QMutexLocker lock(&mMutex);
    if (mRenderedPaths.contains(family) || mDefaultPaths.contains(family))
        return;
    _queue({family, text, true});
}

QPainterPath CoFontPathCache::path(const QString &family, const QString &text)
{
    QMutexLocker lock(&mMutex);
    const auto rendered = mRenderedPaths.constFind(family);
    // An empty real outline means the font drew nothing for the name; the placeholder then stays
    // in use and the family is not queued again.
    if (rendered != mRenderedPaths.constEnd())
        return rendered->isEmpty() ? mDefaultPaths.value(family) : *rendered;

    const auto placeholder = mDefaultPaths.constFind(family);
    const QPainterPath result =
        placeholder != mDefaultPaths.constEnd() ? *placeholder : outline(QGuiApplication::font(), text);
    _queue({family, text, false});
    return result;
}

void CoFontPathCache::cancelAllRequest()
{
    QMutexLocker lock(&mMutex);
    // A request the worker has already taken is out of the queue and still finishes.
    mQueue.cancelPreviews();
}

void CoFontPathCache::run()
{
    for (;;) {
        FontPreviewRequest request;
        {
            QMutexLocker lock(&mMutex);
            if (mQuit)
                return;
            if (mQueue.isEmpty()) {
                if (!mWakePending)
                    mWait.wait(&mMutex);
                mWakePending = false;
                if (mQuit)
                    return;
                // The queue is checked again, as a cancel may have emptied it between the wake-up
                // and this point.
                continue;
            }
            request = mQueue.takeFirst();
        }

        // Rendered without the lock, so the GUI thread can go on asking for outlines meanwhile.
        QFont font = request.isDefault ? QGuiApplication::font() : CoFix::fixFontStretch(QFont(request.family));
        font.setPixelSize(16);
        const QPainterPath path = outline(font, request.text);

        QMutexLocker lock(&mMutex);
        if (request.isDefault) {
            mDefaultPaths.insert(request.family, path);
        } else {
            mRenderedPaths.insert(request.family, path);
            // The mutex is not recursive: a directly connected slot that called path would
            // deadlock if it were still held.
            lock.unlock();
            emit cached(request.family, path);
        }
    }
}
