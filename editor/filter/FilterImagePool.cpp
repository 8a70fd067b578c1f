#include "FilterImagePool.h"

#include "ImageUtil.h"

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
    // The idle thread: frees buffers unused for the idle time.
    void reap();

    const Limits limits;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Buffer> free; // newest first
    qint64 freeBytes = 0;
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
        if (closed || keepNone || limits.maxFree <= 0 || qint64(bytes) > limits.maxFreeBytes) {
            dropped.push_back(data);
        } else {
            free.push_front(Buffer{data, bytes, PoolClock::now()});
            freeBytes += qint64(bytes);
            while (int(free.size()) > limits.maxFree || freeBytes > limits.maxFreeBytes) {
                dropped.push_back(free.back().data);
                freeBytes -= qint64(free.back().bytes);
                free.pop_back();
            }
            if (!reaper.joinable())
                reaper = std::thread([this] { reap(); });
            wake.notify_all();
        }
    }
    releasePoolBuffers(dropped);
}

void FilterImagePool::State::reap()
{
    const auto idle = std::chrono::milliseconds(limits.idleMs);
    std::unique_lock<std::mutex> lock(mutex);
    while (!closed) {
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
        d->wake.notify_all();
    }
    // Once closed no image starts the thread again.
    if (d->reaper.joinable())
        d->reaper.join();
    releasePoolBuffers(dropped);
}

FilterImagePool &FilterImagePool::shared()
{
    static FilterImagePool pool;
    return pool;
}

QImage FilterImagePool::image(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0)
        return QImage();
    const qint64 bytesPerLine = (qint64(width) * depth + 31) / 32 * 4;
    if (bytesPerLine > std::numeric_limits<int>::max()
        || bytesPerLine > std::numeric_limits<qint64>::max() / height)
        return QImage();
    const qint64 bytes = bytesPerLine * height;
    if (bytes < d->limits.minBytes || quint64(bytes) > std::numeric_limits<size_t>::max())
        return QImage(width, height, format);

    void *data = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->keepNone = false;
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
