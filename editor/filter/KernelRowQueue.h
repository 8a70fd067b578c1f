#pragma once

// The rows of one band kernel dispatch shared out as the filter threads come
// free. The queue holds the rows the dispatch's band maps carry ("startY" ..
// "endY" - 1, from row 0; the indices "startN" .. "endN" - 1 of index bands), each row in exactly one band even where the maps
// overlap; each band takes blocks of its own rows from the top, and a band that
// has run out takes smaller blocks from the bottom of the band with the most rows
// left. A thread that the system holds back then delays the run by about one
// block instead of by the rest of its band, and a band that is not held back
// keeps its rows in order (what it reads stays near what it read before).
// Kernels whose threads do best moving through one part of the source together
// (which then stays in the shared cache) take the lowest rows left instead, all
// from one cursor over the dispatch's rows (nextInOrder).
//
// FilterWorkerController fills the request's queue from its band maps before each
// dispatch; kernels go through their rows with KernelBand::RowBlocks.

#include <QList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>

class KernelRowQueue
{
public:
    KernelRowQueue() = default;
    // The rows belong to one dispatch: a copied request starts without any.
    KernelRowQueue(const KernelRowQueue &) {}
    KernelRowQueue &operator=(const KernelRowQueue &)
    {
        mBands = 0;
        mActive = false;
        return *this;
    }

    // Holds the rows of these band maps, band i being bands[i]; not safe while a
    // dispatch takes rows.
    void reset(const QList<QVariantMap> &bands);
    // True once reset() has run: every band then takes its rows here.
    bool isActive() const { return mActive; }
    // The band whose map carried rows first .. last - 1 (from row 0); -1 when none did.
    int bandOf(int first, int last) const;
    // The next block first .. last - 1 for band band (with band -1, only blocks of
    // other bands): own blocks of blockRows rows, blocks of other bands of stealRows
    // rows; false when no row is left.
    bool next(int band, int blockRows, int stealRows, int &first, int &last);
    // The next block first .. last - 1 of up to blockRows rows from the top of the
    // lowest rows no band has taken, whichever band they fall in; false when no
    // row is left. Mixes with next(): each row is still taken once.
    bool nextInOrder(int blockRows, int &first, int &last);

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
    bool _steal(int stealRows, int &first, int &last);

    std::unique_ptr<Span[]> mSpans;
    std::unique_ptr<int[]> mCarried; // band i's map carried mCarried[2i] .. mCarried[2i + 1] - 1
    std::unique_ptr<int[]> mOrder;   // the bands in the order of the rows they hold
    // mOrder[0 .. mLowest - 1] have no rows left (nextInOrder's cursor).
    std::atomic<int> mLowest{0};
    int mBands = 0;
    int mCapacity = 0;
    bool mActive = false;
};
