#pragma once

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splitting row work over the cores for code that owns its data for the duration
// of the call (reductions, renders); long-running work goes through the worker
// threads of its subsystem instead.
namespace CoParallel {

// The cores this process may run on (its affinity mask), at least 1; the toolkit's
// ideal thread count is every core of the machine.
inline int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

// Runs job(first, end) over [0, rows) in contiguous bands, one per thread, the
// calling thread taking the first band; returns when every band is done.
template <typename Job>
void inBands(int rows, int threads, const Job &job)
{
    if (threads <= 1 || rows <= 1) {
        job(0, rows);
        return;
    }
    if (threads > rows)
        threads = rows;
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    const int base = rows / threads;
    const int extra = rows % threads;
    int start = base + (extra > 0 ? 1 : 0);
    for (int t = 1; t < threads; ++t) {
        const int count = base + (t < extra ? 1 : 0);
        workers.emplace_back([&job, start, count] { job(start, start + count); });
        start += count;
    }
    job(0, base + (extra > 0 ? 1 : 0));
    for (std::thread &w : workers)
        w.join();
}

// Faults in the pages of a fresh buffer writable from up to threads threads, a
// contiguous share each, and returns when they are in. For work that reads a page
// before it writes it: the read of an untouched page maps the shared zero page,
// and the write after it copies that page and makes every thread of the process
// drop its stale mapping. The contents stay as they are; a buffer below
// Prefault::kMinBytes, or a kernel without MADV_POPULATE_WRITE, is left to its
// first writes.
void populate(void *data, size_t bytes, int threads);

// Faults in the pages of a fresh, large buffer on a helper thread while the caller
// fills it from the front, so that the caller does not stop in the kernel at every
// new page (a 400 MB picture has 100,000 of them). The contents are never touched
// (the kernel only maps the pages writable), so the helper cannot disturb what the
// caller writes; a kernel without MADV_POPULATE_WRITE makes it a no-op. The helper
// is joined by finish() or the destructor, which must come before the buffer goes.
class Prefault
{
public:
    // Buffers below this size are left to the caller's own faults.
    static constexpr size_t kMinBytes = size_t(16) << 20;

    Prefault(void *data, size_t bytes)
    {
#ifdef MADV_POPULATE_WRITE
        uintptr_t begin = 0;
        uintptr_t end = 0;
        if (!wholePages(data, bytes, begin, end))
            return;
        mHelper = std::thread([begin, end] {
            // In steps from the front, where the caller starts writing.
            constexpr uintptr_t step = uintptr_t(4) << 20;
            for (uintptr_t at = begin; at < end; at += step) {
                const uintptr_t size = end - at < step ? end - at : step;
                if (madvise(reinterpret_cast<void *>(at), size, MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
#else
        (void)data;
        (void)bytes;
#endif
    }
    ~Prefault() { finish(); }
    Prefault(const Prefault &) = delete;
    Prefault &operator=(const Prefault &) = delete;

    // The whole pages [begin, end) inside a buffer of at least kMinBytes; false
    // for a smaller buffer or one without a whole page.
    static bool wholePages(void *data, size_t bytes, uintptr_t &begin, uintptr_t &end)
    {
        if (!data || bytes < kMinBytes)
            return false;
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        begin = (uintptr_t(data) + page - 1) & ~(page - 1);
        end = (uintptr_t(data) + bytes) & ~(page - 1);
        return end > begin;
    }

    void finish()
    {
        if (mHelper.joinable())
            mHelper.join();
    }

private:
    std::thread mHelper;
};

// Copies a large buffer on helper threads while the caller goes on with other work,
// in chunks that each thread takes in turn. finish() has the calling thread take the
// chunks no helper has begun and then waits for the helpers, so that a caller who
// needs the copy before they are done shares the rest of it instead of waiting;
// cancel() leaves the chunks not begun yet (the destination is then partly written).
// The source must not change, and both buffers must stay, until finish() or cancel()
// returns; the destructor cancels.
class SharedCopy
{
public:
    // The bytes a thread takes at a time unless the caller names another size.
    static constexpr size_t kChunk = size_t(1) << 20;

    SharedCopy(void *dst, const void *src, size_t bytes, int helpers = 1, size_t chunk = kChunk)
        : mDst(static_cast<unsigned char *>(dst))
        , mSrc(static_cast<const unsigned char *>(src))
        , mBytes(bytes)
        , mChunk(chunk > 0 ? chunk : kChunk)
        , mChunks((bytes + mChunk - 1) / mChunk)
    {
        for (int i = 0; i < helpers; ++i)
            mHelpers.emplace_back([this] { take(); });
    }
    ~SharedCopy() { cancel(); }
    SharedCopy(const SharedCopy &) = delete;
    SharedCopy &operator=(const SharedCopy &) = delete;

    // The whole copy is made when this returns.
    void finish()
    {
        take();
        join();
    }

    void cancel()
    {
        mNext.store(mChunks);
        join();
    }

private:
    void take()
    {
        for (size_t i = mNext.fetch_add(1); i < mChunks; i = mNext.fetch_add(1)) {
            const size_t at = i * mChunk;
            copyChunk(mDst + at, mSrc + at, std::min(mChunk, mBytes - at));
        }
    }
    // The library's copy of a large block runs at well under the memory's speed on
    // some processors: the middle of the chunk goes in 16-byte stores that bypass
    // the cache, from the first destination byte on a 16-byte boundary; the ends
    // are copied as they are.
    static void copyChunk(unsigned char *dst, const unsigned char *src, size_t bytes)
    {
#if defined(__SSE2__)
        const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(dst) % 16) % 16);
        std::memcpy(dst, src, head);
        dst += head;
        src += head;
        bytes -= head;
        const size_t body = bytes / 64 * 64;
        const bool aligned = reinterpret_cast<uintptr_t>(src) % 16 == 0;
        for (size_t i = 0; i < body; i += 64) {
            __m128i v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = aligned ? _mm_load_si128(reinterpret_cast<const __m128i *>(src + i) + k)
                               : _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i) + k);
            for (int k = 0; k < 4; ++k)
                _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i) + k, v[k]);
        }
        // The streamed stores are in memory before the chunk counts as copied.
        _mm_sfence();
        std::memcpy(dst + body, src + body, bytes - body);
#else
        std::memcpy(dst, src, bytes);
#endif
    }
    void join()
    {
        for (std::thread &helper : mHelpers)
            if (helper.joinable())
                helper.join();
    }

    unsigned char *mDst;
    const unsigned char *mSrc;
    size_t mBytes;
    size_t mChunk;
    size_t mChunks;
    std::atomic<size_t> mNext{0};
    std::vector<std::thread> mHelpers;
};

inline void populate(void *data, size_t bytes, int threads)
{
#ifdef MADV_POPULATE_WRITE
    uintptr_t begin = 0;
    uintptr_t end = 0;
    if (!Prefault::wholePages(data, bytes, begin, end))
        return;
    // Shares of whole aligned 2 MB steps, so that no huge page is split between
    // threads.
    constexpr uintptr_t step = uintptr_t(2) << 20;
    const uintptr_t base = begin & ~(step - 1);
    const int steps = int((end - base + step - 1) / step);
    inBands(steps, threads, [base, begin, end](int first, int last) {
        const uintptr_t from = std::max(begin, base + uintptr_t(first) * step);
        const uintptr_t to = std::min(end, base + uintptr_t(last) * step);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}

} // namespace CoParallel
