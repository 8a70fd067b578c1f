#pragma once

#include "IMGHeldBuffer.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace IMG
{

// Averages the rows of a picture, as a reader decodes them, into a smaller one:
// each target pixel is the mean of the source area it covers, a source pixel that
// straddles two target pixels shared between them by the part of it in each (an
// area average, so that stripes and fine patterns keep their mean at any ratio),
// colours weighted by their alpha. Only sums are kept: two target rows of them when
// the rows come in order (wholeTarget false), or sums for the whole target when they
// come in any order and in parts (the passes of an interlaced file). Rows without
// wholeTarget may come from the last to the first as well (a bottom-up file). The
// readers of PNG, TIFF, BMP and PSD files use it to make a reduced copy without
// holding the picture; the GIF frames store shares its weights (split()).
//
// Sized first and taken from a read's hold after (bytes(), take()): the sums and the
// result are all it allocates.
class BoxReducer
{
public:
    // The bytes of a source pixel: grey, grey and alpha, RGB, RGBA with its alpha not
    // premultiplied (the value is the byte count), and RGBA premultiplied (4 bytes);
    // or a QRgb word: opaque (its alpha ignored), straight and premultiplied.
    enum Layout {
        Grey = 1,
        GreyAlpha = 2,
        Rgb = 3,
        Rgba = 4,
        PremultipliedRgba = 5,
        Rgb32 = 6,
        Argb32 = 7,
        PremultipliedArgb32 = 8
    };

    // How the source pixels of one side fall on the target's: in units of which a
    // source pixel is target wide and a target pixel source wide, source pixel i
    // spans [i * target, (i + 1) * target) and lies in target pixel cell by first
    // units and in the next by second (0 when it lies in one).
    struct Split {
        qint64 cell = 0;
        qint64 first = 0;
        qint64 second = 0;
    };
    static Split split(qint64 index, qint64 source, qint64 target);

    // target no larger than source on either side (and at least 1), the source of at
    // most kMaxSourcePixels. The result is ARGB32_Premultiplied for a layout with
    // alpha, else RGB32.
    BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget);
    // Source pixels that each stand for cell x cell pixels of a picture of the size,
    // those of the last column and row for what is left of it (as a decoder that
    // scales by cell gives them): each target pixel the mean of the picture's area it
    // covers. target smaller than source on a side it is smaller on, the picture of
    // at most kMaxSourcePixels.
    BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget, const QSize &picture,
               int cell);
    BoxReducer(const BoxReducer &) = delete;
    BoxReducer &operator=(const BoxReducer &) = delete;

    // Sums stay exact in 64 bits up to this many source pixels.
    static constexpr qint64 kMaxSourcePixels = qint64(1) << 40;

    // The bytes take() takes: the sums and the result; 0 for sizes it does not take.
    qint64 bytes() const;
    static qint64 bytes(const QSize &target, Layout layout, bool wholeTarget);
    // Of them the sums alone.
    static qint64 sumBytes(const QSize &target, Layout layout, bool wholeTarget);
    // Takes the sums and the result from the hold; false when the sizes are refused,
    // the hold has too few bytes left or memory runs short.
    bool take(DecodeBudget::Hold &hold);
    bool isValid() const { return !mResult.isNull(); }

    // Source row y, or a part of it: count pixels (-1: the rest of the row) for
    // the columns start, start + step, ... in the layout. Rows of a reducer without
    // wholeTarget come in order, each whole.
    void addRow(int y, const uchar *pixels, int start = 0, int step = 1, int count = -1);
    // The picture once every source pixel has been added; null when invalid. Target
    // pixels no source pixel was added to stay blank (transparent black, or black).
    QImage result();

private:
    void _flushRow(int ty, const quint64 *sums);
    quint64 *_rowSums(int ty, int other);

    QSize mSource;
    QSize mTarget;
    QSize mPicture;
    int mCell = 1;
    Layout mLayout;
    // Sums a target pixel keeps.
    int mChannels;
    bool mAlpha;
    bool mWhole;
    size_t mRowSums = 0;
    // The sums of the whole target, or of the two rows in flight (mSlotRow says
    // which, -1 for none).
    HeldBuffer<quint64> mSums;
    int mSlotRow[2] = {-1, -1};
    bool mDone = false;
    QImage mResult;
};

// Adds a reducer's rows on a thread of its own, a batch of them at a time, while
// the reader decodes the next batch into the other of two: the summing runs beside
// the decoder instead of after each of its rows, the same sums in the same order
// as addRow() on the reader's thread. For rows in order, each whole, of rowBytes
// bytes.
class ReducerFeed
{
public:
    // Rows a batch holds.
    static constexpr int kRows = 16;

    ReducerFeed(BoxReducer &reducer, qint64 rowBytes);
    ~ReducerFeed();
    ReducerFeed(const ReducerFeed &) = delete;
    ReducerFeed &operator=(const ReducerFeed &) = delete;

    // The bytes of the two batches.
    static qint64 bytes(qint64 rowBytes) { return 2 * kRows * rowBytes; }
    // Takes the batches from the hold and starts the thread; false when the hold
    // has too few bytes left, memory runs short or no thread starts.
    bool start(DecodeBudget::Hold &hold);
    // Where the reader writes source row y, the next in order.
    uchar *row(int y);
    // The row written at row() is the reducer's to add.
    void put();
    // Hands the last rows over and waits until every row is added.
    void finish();

private:
    void _hand();
    void _run();

    BoxReducer &mReducer;
    qint64 mRowBytes;
    HeldBuffer<uchar> mBatches[2];
    // The batch the reader fills, its first row and the rows in it.
    int mFilling = 0;
    int mFirst[2] = {0, 0};
    int mCount[2] = {0, 0};
    // Guarded by mMutex: batches handed over and not yet added, and the end.
    bool mReady[2] = {false, false};
    bool mEnd = false;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::thread mThread;
};

} // namespace IMG
