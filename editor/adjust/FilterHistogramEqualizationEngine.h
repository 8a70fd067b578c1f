#pragma once

#include <vector>

// The sliding window histogram of a lightness plane and the contrast-limited
// cumulative distribution it gives for one pixel. One engine serves one column at
// a time: y = 0 builds the window, each later row slides it down by one.
class FilterHistogramEqualizationEngine
{
public:
    FilterHistogramEqualizationEngine() = default;
    virtual ~FilterHistogramEqualizationEngine();

    FilterHistogramEqualizationEngine(const FilterHistogramEqualizationEngine &) = delete;
    FilterHistogramEqualizationEngine &operator=(const FilterHistogramEqualizationEngine &) = delete;

    // bins bins of width 256 / bins (at least one), a bin holding at most clipLimit
    // of the window (0 .. 1), a square window of windowSize samples a side.
    void setParam(int bins, float clipLimit, int windowSize);
    // Updates the window of pixel (x, y) of the width x height plane values and
    // writes the clipped cumulative distribution (bins floats) into cdf. Rows
    // and columns past the plane are mirrored: a negative index i reads -i, an
    // index i at or past the size reads size - 1 - (i mod size).
    void histogram_get(const short *values, float *cdf, int x, int y, int width, int height);

    int windowSize() const { return mWindowSize; }
    int total() const { return mTotal; }

private:
    // The bin of a sample (of 0 .. 255; others are held to that range).
    int _bin(int value) const { return mBinOf[value < 0 ? 0 : (value > 255 ? 255 : value)]; }

    float mBinWidth = 0.0f;
    float mClipLimit = 0.0f;
    int mBins = 0;
    int mWindowSize = 0;
    int *mHistogram = nullptr;
    int mTotal = 0;
    // The bin of each sample value, as value / bin width truncated.
    int mBinOf[256] = {};
    // The shares of the bins before the clip.
    std::vector<float> mShares;
    // The mirrored columns of the window of column mColumnsOf in a plane of
    // mColumnsWidth columns.
    std::vector<int> mColumns;
    int mColumnsOf = -1;
    int mColumnsWidth = -1;
};
