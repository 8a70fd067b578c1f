#pragma once

// The rows of one band kernel run shared out as the filter threads come free.
// The rows are cut into bands as the band runner cuts them, one per thread; each
// band takes blocks of its own rows from the top, and a band that has run out
// takes smaller blocks from the bottom of the band with the most rows left. A
// thread that the system holds back then delays the run by about one block
// instead of by the rest of its band, and a band that is not held back keeps
// its rows in order (what it reads stays near what it read before).
//
// The caller makes the queue for the run and hands its address to every band
// (bandAddress) as "rowQueue"; the kernel goes through its rows with
// KernelRowBlocks.

#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>

class FilterThreadWorker;

class KernelRowQueue
{
public:
    // rows rows in bands bands of the runner's cut; own blocks of blockRows rows,
    // blocks taken from other bands of stealRows rows (both at least 1).
    KernelRowQueue(int rows, int bands, int blockRows, int stealRows);

    // True when band band of the queue is first .. last - 1 (the band map's rows).
    bool rangeMatches(int band, int first, int last) const;
    // The next block first .. last - 1 for band band; false when no row is left.
    bool next(int band, int &first, int &last);

private:
    // A band's rows not yet taken: the first in the low 32 bits, the end in the
    // high ones, so that both ends move by one compare-and-swap.
    struct alignas(64) Span
    {
        std::atomic<uint64_t> rows{0};
    };
    static uint64_t _pack(int first, int last) { return uint64_t(uint32_t(first)) | uint64_t(uint32_t(last)) << 32; }
    static int _first(uint64_t v) { return int(uint32_t(v)); }
    static int _last(uint64_t v) { return int(uint32_t(v >> 32)); }
    bool _steal(int &first, int &last);

    std::unique_ptr<Span[]> mSpans;
    std::unique_ptr<int[]> mStarts; // the runner's cut: band i starts at mStarts[i], ends at mStarts[i + 1]
    int mBands = 0;
    int mBlock = 1;
    int mSteal = 1;
};

// The blocks of rows one band of a kernel works through: from the run's queue
// when the band map's "rowQueue" holds this band's rows, else the band's own rows
// first .. last - 1 in blocks of blockRows. Progress: one step per row of the
// band's own count, whichever rows it did.
class KernelRowBlocks
{
public:
    KernelRowBlocks(const QVariantMap &band, int first, int last, int blockRows, FilterThreadWorker *runner);

    // The next block top .. bottom - 1, after the progress of the one before;
    // false (with the band's progress complete) when no row is left.
    bool next(int &top, int &bottom);

private:
    KernelRowQueue *mQueue = nullptr;
    FilterThreadWorker *mRunner;
    int mBand = 0;
    int mNext, mLast, mBlock;
    int mSteps;     // progress steps left of the band's own count
    int mTaken = 0; // rows of the block handed out last
};
