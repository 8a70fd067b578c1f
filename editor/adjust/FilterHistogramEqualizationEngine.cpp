#include "FilterHistogramEqualizationEngine.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

namespace {

int mirroredEqualizationIndex(int i, int size)
{
    if (i < 0)
        i = -i;
    if (i >= size)
        i = size - 1 - i % size;
    return i;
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
    mHistogram = static_cast<int *>(std::calloc(size_t(mBins), sizeof(int)));
    mClipLimit = clipLimit;
    mWindowSize = windowSize > 0 ? windowSize : 1;
    mColumnsOf = -1;
    for (int v = 0; v < 256; ++v) {
        const int k = int(float(v) / mBinWidth);
        mBinOf[v] = k >= mBins ? mBins - 1 : k;
    }
    mShares.assign(size_t(mBins), 0.0f);
}

void FilterHistogramEqualizationEngine::histogram_get(const short *values, float *cdf, int x, int y, int width,
                                                      int height)
{
    if (!mHistogram || !values || !cdf || width <= 0 || height <= 0)
        return;
    const int n = mWindowSize;
    const int half = n / 2;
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
        const short *leaving = values + qint64(mirroredEqualizationIndex(y - half - 1, height)) * width;
        const short *entering = values + qint64(mirroredEqualizationIndex(y - half + n - 1, height)) * width;
        for (int c : mColumns) {
            --mHistogram[_bin(leaving[c])];
            ++mHistogram[_bin(entering[c])];
        }
    }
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
    const float share = excess > 0.0f ? excess / float(mBins) : 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < mBins; ++i) {
        sum += cdf[i] + share;
        cdf[i] = sum;
    }
}
