#pragma once

#include <QImage>
#include <QtGlobal>

#include <memory>

class QObject;

// Large pixel buffers kept for the next image of the same byte size. A worker run
// on a 24-megapixel photo makes a 96 MB result; a fresh buffer pays a page fault
// for every page its first writes touch, while a recycled one is already mapped.
//
// image() answers a plain QImage over a buffer of its own: when the last QImage
// sharing it goes, on whatever thread, the buffer comes back to the pool (or to
// the system when the pool is full or gone). Copies share and detach as any
// QImage's do; a detached copy lives on the heap. Free buffers are bounded in
// count and bytes and go back to the system once they have lain unused for the
// idle time. A buffer can also be made ready ahead of the image that will take it
// (prepare()), its pages faulted in on the pool's thread.
class FilterImagePool
{
public:
    struct Limits
    {
        // Buffers below this are served by the heap and never kept.
        qint64 minBytes = qint64(4) << 20;
        // Free buffers kept at most, in number and in bytes.
        int maxFree = 2;
        qint64 maxFreeBytes = qint64(512) << 20;
        // A free buffer unused this long goes back to the system.
        int idleMs = 3000;
    };

    FilterImagePool();
    explicit FilterImagePool(const Limits &limits);
    // Frees the free buffers; buffers still in images are freed when they go.
    ~FilterImagePool();

    FilterImagePool(const FilterImagePool &) = delete;
    FilterImagePool &operator=(const FilterImagePool &) = delete;

    // The pool behind the workers' result images.
    static FilterImagePool &shared();

    // A width x height image of format with QImage's own row layout, its pixels not
    // initialised: on a free buffer of its byte size when there is one, else on a
    // new one (for which the free buffers are given up when memory is short). Null
    // for an empty size or when the memory cannot be had.
    QImage image(int width, int height, QImage::Format format);

    // Makes a free buffer ready for an image of width x height of format, its pages
    // faulted in on the pool's thread, for a caller that will ask image() for it a
    // little later (a panel gathering changes before its run). Nothing when a free
    // buffer of its byte size is there or being made ready, when the image would not
    // come from the pool, when the buffer alone exceeds the bounds of the free ones,
    // or below CoParallel::Prefault::kMinBytes (16 MB), whose first writes fault in
    // little. Meanwhile image() of that byte size waits for the buffer rather than
    // taking a second one. A ready buffer nobody takes goes back to the system after
    // the idle time, as any free buffer does.
    void prepare(int width, int height, QImage::Format format);

    // Gives every free buffer back to the system now; answers their bytes.
    qint64 releaseFree();
    // As releaseFree(), and every buffer that comes back before the next image() or
    // prepare() is asked for goes back to the system too. For a photo closed: the
    // last images of it go after the close, on other threads (the history's release,
    // a worker's last result), and nothing would take their buffers before the idle
    // time.
    qint64 releaseUntilNextRequest();

    // Once the event loop has taken the frees of a photo that went from the screen
    // (its pixels, its history, the tools' caches): the freed heap goes back to the
    // system (CoSys::returnFreedMemory), and with closed the shared pool's free
    // buffers too, as releaseUntilNextRequest() gives them (the next photo may not
    // have their size). Nothing once context is gone.
    static void returnFreedMemoryLater(QObject *context, bool closed);

    // The free buffers held now, and their bytes.
    int freeCount() const;
    qint64 freeBytes() const;

private:
    struct State;
    struct Lease;
    // The byte size of an image of width x height of format with QImage's row
    // layout; 0 when there is no such image.
    static qint64 _bytesOf(int width, int height, QImage::Format format, qint64 &bytesPerLine);
    // QImage's cleanup: gives the buffer of a Lease back to its pool's state.
    static void _returnLease(void *info);

    std::shared_ptr<State> d;
};
