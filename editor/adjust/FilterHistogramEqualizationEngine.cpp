/*
 * Keeps the histogram of a square window that slides down a column of a lightness plane, and turns
 * it into a clipped running sum for one pixel or for eight neighbours in a row. setParam must come
 * first, as it allocates the histograms and fills the table from value to bin. A column starts at
 * y = 0 with a full count, and later rows only exchange one window row for another. The counts
 * carry over between calls, so one engine cannot serve two threads at once. The lane helpers
 * repeat the arithmetic of the single-column path.
 */
#include "FilterHistogramEqualizationEngine.h"

#include "KernelSimd.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// With size 100, -3 reads 3, 100 reads 99 and 102 reads 97. The remainder keeps far indices inside
// too: 250 reads 49. A window larger than the plane therefore never reads outside it.
int mirroredEqualizationIndex(int i, int size)
{
    if (i < 0)
        i = -i;
    if (i >= size)
        i = size - 1 - i % size;
    return i;
}

using KernelSimd::v8f;
using KernelSimd::v8i;

// Vectors go by reference: a caller may be the baseline clone of a hot loop.
LV_KERNEL_INLINE void laneAt(const int32_t *p, v8i &v)
{
    // memcpy makes the load valid at addresses that are not aligned for a vector, which matters
    // because the data sits in plain int32_t storage.
    std::memcpy(&v, p, sizeof v);
}

// The lanes of at p plus those of at q, stored at p; with subtract, minus them.
LV_KERNEL_INLINE void addLanes(int32_t *p, const int32_t *q, bool subtract = false)
{
    v8i a, b;
    laneAt(p, a);
    laneAt(q, b);
    a = subtract ? a - b : a + b;
    std::memcpy(p, &a, sizeof a);
}

// This must hold values to 0 .. 255 exactly as _bin does, or the two histogram paths would count
// differently.
LV_KERNEL_INLINE int binOfSample(const int *binOf, int value)
{
    return binOf[value < 0 ? 0 : (value > 255 ? 255 : value)];
}

// Adds the masks of the window positions to the bins of one row's samples.
LV_KERNEL_CLONES void laneWindowRow(int32_t *histogram, const int *binOf, const short *row, const int *columns,
                                    const int32_t *masks, int positions)
{
    for (int i = 0; i < positions; ++i)
        addLanes(histogram + 8 * binOfSample(binOf, row[columns[i]]), masks + 8 * i);
}

// One row down: the leaving row's samples out of their lanes, the entering row's in.
LV_KERNEL_CLONES void laneWindowSlide(int32_t *histogram, const int *binOf, const short *leaving,
                                      const short *entering, const int *columns, const int32_t *masks,
                                      int positions)
{
    for (int i = 0; i < positions; ++i) {
        const int out = binOfSample(binOf, leaving[columns[i]]);
        const int in = binOfSample(binOf, entering[columns[i]]);
        // Taking out and putting back the same bin would cancel, so equal bins skip both updates.
        if (out == in)
            continue;
        addLanes(histogram + 8 * out, masks + 8 * i, true);
        addLanes(histogram + 8 * in, masks + 8 * i);
    }
}

// histogram_get's shares, clip and running sum in each lane.
LV_KERNEL_CLONES void laneDistribution(const int32_t *histogram, float *cdf8, int bins, float total, float clip)
{
    const v8f zero = {};
    v8f excess = zero;
    for (int i = 0; i < bins; ++i) {
        v8i count;
        laneAt(histogram + 8 * i, count);
        const v8f p = __builtin_convertvector(count, v8f) / total;
        // The comparison sets a lane to all ones or to zero, and the selections below then choose
        // per lane, so eight columns are clipped without a branch.
        const v8i over = p > clip;
        // Adding 0 leaves a sum of shares as it is, so the unclipped bins add nothing.
        excess += over ? p - clip : zero;
        const v8f kept = over ? zero + clip : p;
        std::memcpy(cdf8 + 8 * i, &kept, sizeof kept);
    }
    const v8f share = excess > zero ? excess / float(bins) : zero;
    v8f sum = zero;
    for (int i = 0; i < bins; ++i) {
        v8f c;
        std::memcpy(&c, cdf8 + 8 * i, sizeof c);
        sum += c + share;
        std::memcpy(cdf8 + 8 * i, &sum, sizeof sum);
    }
}

} // namespace

FilterHistogramEqualizationEngine::~FilterHistogramEqualizationEngine()
{
    std::free(mHistogram);
}

void FilterHistogramEqualizationEngine::setParam(int bins, float clipLimit, int windowSize)
{
    mTotal = 0;
    mBins = bins > 0 ? bins : 1;
    mBinWidth = 256.0f / float(mBins);
    std::free(mHistogram);
    // If this allocation fails, mHistogram stays null and both histogram methods return without
    // writing to their output.
    mHistogram = static_cast<int *>(std::calloc(size_t(mBins), sizeof(int)));
    mClipLimit = clipLimit;
    mWindowSize = windowSize > 0 ? windowSize : 1;
    // The cached columns depend on the window size, so they are marked stale here, as the lane
    // columns are below. The counts are cleared as well, so the next call must be one with y = 0.
    mColumnsOf = -1;
    for (int v = 0; v < 256; ++v) {
        const int k = int(float(v) / mBinWidth);
        // With 64 bins the width is 4 and the value 255 falls in bin 63. The upper bound keeps
        // float rounding from giving an index one past the end.
        mBinOf[v] = k >= mBins ? mBins - 1 : k;
    }
    mShares.assign(size_t(mBins), 0.0f);
    mLaneHistogram.assign(size_t(mBins) * 8, 0);
    mLanesOf = -1;
}

void FilterHistogramEqualizationEngine::histogram_get(const short *values, float *cdf, int x, int y, int width,
                                                      int height)
{
    if (!mHistogram || !values || !cdf || width <= 0 || height <= 0)
        return;
    const int n = mWindowSize;
    const int half = n / 2;
    // The columns depend on x and the width only, so they are worked out once and reused for the
    // rows below.
    if (mColumnsOf != x || mColumnsWidth != width) {
        mColumns.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            mColumns[size_t(i)] = mirroredEqualizationIndex(x - half + i, width);
        mColumnsOf = x;
        mColumnsWidth = width;
    }
    if (y == 0) {
        std::memset(mHistogram, 0, sizeof(int) * size_t(mBins));
        mTotal = 0;
        for (int c : mColumns) {
            for (int i = 0; i < n; ++i) {
                ++mHistogram[_bin(values[qint64(mirroredEqualizationIndex(y - half + i, height)) * width + c])];
                ++mTotal;
            }
        }
    } else {
        // The leaving row is the top of the window at y - 1, the entering row the bottom of the
        // window at y. For n = 5 and y = 10 these are rows 7 and 12. The counts must already be
        // those of row y - 1 in the same column. The row offset is computed in 64 bits so that a
        // large plane does not overflow int.
        const short *leaving = values + qint64(mirroredEqualizationIndex(y - half - 1, height)) * width;
        const short *entering = values + qint64(mirroredEqualizationIndex(y - half + n - 1, height)) * width;
        for (int c : mColumns) {
            --mHistogram[_bin(leaving[c])];
            ++mHistogram[_bin(entering[c])];
        }
    }
    // The floor of 1 avoids a division by zero when no window has been counted yet.
    const float total = float(mTotal > 0 ? mTotal : 1);
    // The divisions first, in a loop of their own that the compiler can vectorise.
    float *shares = mShares.data();
    for (int i = 0; i < mBins; ++i)
        shares[i] = float(mHistogram[i]) / total;
    float excess = 0.0f;
    for (int i = 0; i < mBins; ++i) {
        float p = shares[i];
        if (p > mClipLimit) {
            excess += p - mClipLimit;
            p = mClipLimit;
        }
        cdf[i] = p;
    }
    // What the clip removed is spread evenly over the bins, so the sum still ends near 1. Shares
    // 0.7, 0.1, 0.1, 0.1 with a limit of 0.4 leave an excess of 0.3, or 0.075 per bin, and the
    // running sum is 0.475, 0.65, 0.825, 1.0.
    const float share = excess > 0.0f ? excess / float(mBins) : 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < mBins; ++i) {
        sum += cdf[i] + share;
        cdf[i] = sum;
    }
}

void FilterHistogramEqualizationEngine::histogram_get8(const short *values, float *cdf8, int x, int y, int width,
                                                       int height)
{
    if (!mHistogram || !values || !cdf8 || width <= 0 || height <= 0)
        return;
    const int n = mWindowSize;
    const int half = n / 2;
    // Eight windows of n columns, each one column further right, together cover n + 7 columns.
    const int positions = n + 7;
    if (mLanesOf != x || mLanesWidth != width) {
        mLaneColumns.resize(size_t(positions));
        mLaneMasks.assign(size_t(positions) * 8, 0);
        for (int i = 0; i < positions; ++i) {
            mLaneColumns[size_t(i)] = mirroredEqualizationIndex(x - half + i, width);
            // Lane j counts positions j to j + n - 1. For n = 5, position 0 counts in lane 0 only,
            // position 6 in lanes 2 to 6, and position 11 in lane 7 only.
            for (int j = 0; j < 8; ++j)
                mLaneMasks[size_t(8 * i + j)] = i - j >= 0 && i - j < n ? 1 : 0;
        }
        mLanesOf = x;
        mLanesWidth = width;
    }
    int32_t *histogram = mLaneHistogram.data();
    if (y == 0) {
        std::fill(mLaneHistogram.begin(), mLaneHistogram.end(), 0);
        for (int i = 0; i < n; ++i) {
            const short *row = values + qint64(mirroredEqualizationIndex(y - half + i, height)) * width;
            laneWindowRow(histogram, mBinOf, row, mLaneColumns.data(), mLaneMasks.data(), positions);
        }
        // Every lane holds its n x n samples, as histogram_get's rebuild counts them.
        mTotal = n * n;
    } else {
        const short *leaving = values + qint64(mirroredEqualizationIndex(y - half - 1, height)) * width;
        const short *entering = values + qint64(mirroredEqualizationIndex(y - half + n - 1, height)) * width;
        laneWindowSlide(histogram, mBinOf, leaving, entering, mLaneColumns.data(), mLaneMasks.data(), positions);
    }
    // mTotal is shared with histogram_get, which works because both paths set it to n * n.
    laneDistribution(histogram, cdf8, mBins, float(mTotal > 0 ? mTotal : 1), mClipLimit);
}
