#include "FilterImagePool.h"

#include "CoParallel.h"
#include "CoSys.h"
#include "ImageUtil.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using PoolClock = std::chrono::steady_clock;

void releasePoolBuffers(const std::vector<void *> &buffers)
{
    for (void *data : buffers)
        std::free(data);
}

} // namespace

struct FilterImagePool::State
{
    explicit State(const Limits &l) : limits(l) {}

    // A free buffer and when its last image went.
    struct Buffer
    {
        void *data;
        size_t bytes;
        PoolClock::time_point freedAt;
    };

    // Keeps a buffer whose last image went, dropping the oldest free ones beyond
    // the bounds; frees it at once when the pool is gone or it alone is too large.
    void giveBack(void *data, size_t bytes);
    // giveBack under the lock: answers the buffers to free once it is let go.
    std::vector<void *> keepLocked(void *data, size_t bytes);
    // Starts the pool's thread if it is not running; under the lock.
    void startThreadLocked();
    // The pool's thread: makes the asked buffer ready, frees buffers unused for the
    // idle time.
    void reap();
    // Makes a buffer of bytes ready (the lock let go meanwhile) and keeps it free.
    void prepareLocked(std::unique_lock<std::mutex> &lock, size_t bytes);

    const Limits limits;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Buffer> free; // newest first
    qint64 freeBytes = 0;
    // The byte size prepare() asked for, still to start, and the one being made
    // ready; 0 for none. image() of either size waits on ready.
    size_t wanted = 0;
    size_t preparing = 0;
    std::condition_variable ready;
    bool closed = false;
    // Set by releaseUntilNextRequest(), cleared by the next request for a buffer.
    bool keepNone = false;
    std::thread reaper;
};

// What an image's cleanup needs to give its buffer back.
struct FilterImagePool::Lease
{
    std::shared_ptr<State> state;
    void *data;
    size_t bytes;
};

void FilterImagePool::_returnLease(void *info)
{
    auto *lease = static_cast<Lease *>(info);
    lease->state->giveBack(lease->data, lease->bytes);
    delete lease;
}

void FilterImagePool::State::giveBack(void *data, size_t bytes)
{
    std::vector<void *> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropped = keepLocked(data, bytes);
    }
    releasePoolBuffers(dropped);
}

std::vector<void *> FilterImagePool::State::keepLocked(void *data, size_t bytes)
{
    std::vector<void *> dropped;
    if (closed || keepNone || limits.maxFree <= 0 || qint64(bytes) > limits.maxFreeBytes) {
        dropped.push_back(data);
        return dropped;
    }
    free.push_front(Buffer{data, bytes, PoolClock::now()});
    freeBytes += qint64(bytes);
    while (int(free.size()) > limits.maxFree || freeBytes > limits.maxFreeBytes) {
        dropped.push_back(free.back().data);
        freeBytes -= qint64(free.back().bytes);
        free.pop_back();
    }
    startThreadLocked();
    wake.notify_all();
    return dropped;
}

void FilterImagePool::State::startThreadLocked()
{
    if (!reaper.joinable())
        reaper = std::thread([this] { reap(); });
}

void FilterImagePool::State::prepareLocked(std::unique_lock<std::mutex> &lock, size_t bytes)
{
    preparing = bytes;
    lock.unlock();
    void *data = ImageUtil::newBuffer(bytes);
    // The contents are not initialised: only the pages are mapped writable.
    if (data)
        CoParallel::populate(data, bytes, CoParallel::usableCores());
    lock.lock();
    preparing = 0;
    std::vector<void *> dropped;
    if (data)
        dropped = keepLocked(data, bytes);
    ready.notify_all();
    lock.unlock();
    releasePoolBuffers(dropped);
    lock.lock();
}

void FilterImagePool::State::reap()
{
    const auto idle = std::chrono::milliseconds(limits.idleMs);
    std::unique_lock<std::mutex> lock(mutex);
    while (!closed) {
        if (wanted != 0) {
            const size_t bytes = wanted;
            wanted = 0;
            prepareLocked(lock, bytes);
            continue;
        }
        if (free.empty()) {
            wake.wait(lock);
            continue;
        }
        const PoolClock::time_point due = free.back().freedAt + idle;
        if (PoolClock::now() < due) {
            wake.wait_until(lock, due);
            continue;
        }
        std::vector<void *> expired;
        const PoolClock::time_point now = PoolClock::now();
        while (!free.empty() && free.back().freedAt + idle <= now) {
            expired.push_back(free.back().data);
            freeBytes -= qint64(free.back().bytes);
            free.pop_back();
        }
        lock.unlock();
        releasePoolBuffers(expired);
        lock.lock();
    }
}

FilterImagePool::FilterImagePool() : FilterImagePool(Limits()) {}

FilterImagePool::FilterImagePool(const Limits &limits) : d(std::make_shared<State>(limits)) {}

FilterImagePool::~FilterImagePool()
{
    std::vector<void *> dropped;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->closed = true;
        for (const State::Buffer &buffer : d->free)
            dropped.push_back(buffer.data);
        d->free.clear();
        d->freeBytes = 0;
        d->wanted = 0;
        d->wake.notify_all();
        d->ready.notify_all();
    }
    // Once closed no image starts the thread again; a buffer being made ready is
    // freed when it is.
    if (d->reaper.joinable())
        d->reaper.join();
    releasePoolBuffers(dropped);
}

FilterImagePool &FilterImagePool::shared()
{
    static FilterImagePool pool;
    return pool;
}

qint64 FilterImagePool::_bytesOf(int width, int height, QImage::Format format, qint64 &bytesPerLine)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    bytesPerLine = (qint64(width) * depth + 31) / 32 * 4;
    if (bytesPerLine > std::numeric_limits<int>::max()
        || bytesPerLine > std::numeric_limits<qint64>::max() / height)
        return 0;
    return bytesPerLine * height;
}

QImage FilterImagePool::image(int width, int height, QImage::Format format)
{
    qint64 bytesPerLine = 0;
    const qint64 bytes = _bytesOf(width, height, format, bytesPerLine);
    if (bytes <= 0)
        return QImage();
    if (bytes < d->limits.minBytes || quint64(bytes) > std::numeric_limits<size_t>::max())
        return QImage(width, height, format);

    void *data = nullptr;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->keepNone = false;
        // A buffer of this size on its way is waited for rather than doubled.
        d->ready.wait(lock, [&] {
            return d->closed || (d->wanted != size_t(bytes) && d->preparing != size_t(bytes));
        });
        for (auto it = d->free.begin(); it != d->free.end(); ++it) {
            if (it->bytes == size_t(bytes)) {
                data = it->data;
                d->freeBytes -= bytes;
                d->free.erase(it);
                break;
            }
        }
    }
    if (!data)
        data = ImageUtil::newBuffer(size_t(bytes));
    if (!data) {
        // The memory the free buffers of other sizes hold may be what is missing.
        if (releaseFree() == 0)
            return QImage();
        data = ImageUtil::newBuffer(size_t(bytes));
        if (!data)
            return QImage();
    }
    auto *lease = new Lease{d, data, size_t(bytes)};
    QImage result(static_cast<uchar *>(data), width, height, int(bytesPerLine), format, _returnLease, lease);
    if (result.isNull())
        _returnLease(lease);
    return result;
}

void FilterImagePool::prepare(int width, int height, QImage::Format format)
{
    qint64 bytesPerLine = 0;
    const qint64 bytes = _bytesOf(width, height, format, bytesPerLine);
    if (bytes < d->limits.minBytes || bytes < qint64(CoParallel::Prefault::kMinBytes)
        || bytes > d->limits.maxFreeBytes || d->limits.maxFree <= 0
        || quint64(bytes) > std::numeric_limits<size_t>::max())
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->closed || d->wanted != 0 || d->preparing != 0)
        return;
    // A buffer asked for ahead is a request as image() is: the pool keeps buffers
    // again.
    d->keepNone = false;
    for (const State::Buffer &buffer : d->free) {
        if (buffer.bytes == size_t(bytes))
            return;
    }
    d->wanted = size_t(bytes);
    d->startThreadLocked();
    d->wake.notify_all();
}

qint64 FilterImagePool::releaseFree()
{
    std::vector<void *> dropped;
    qint64 bytes = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        for (const State::Buffer &buffer : d->free)
            dropped.push_back(buffer.data);
        d->free.clear();
        bytes = d->freeBytes;
        d->freeBytes = 0;
    }
    releasePoolBuffers(dropped);
    return bytes;
}

qint64 FilterImagePool::releaseUntilNextRequest()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->keepNone = true;
    }
    return releaseFree();
}

void FilterImagePool::returnFreedMemoryLater(QObject *context, bool closed)
{
    QTimer::singleShot(0, context, [closed] {
        if (closed)
            shared().releaseUntilNextRequest();
        CoSys::returnFreedMemory();
    });
}

int FilterImagePool::freeCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->free.size());
}

qint64 FilterImagePool::freeBytes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->freeBytes;
}
