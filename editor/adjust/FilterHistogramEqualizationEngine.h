#pragma once

#include <cstdint>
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

    // histogram_get for the eight columns x .. x + 7 at once, one in each lane of
    // the same steps (the same counts and the same float sums, so the same
    // results): bin k of column x + j goes to cdf8[8 k + j]. Calls for one x must
    // come in order y = 0, 1, 2, ... as for histogram_get; the two keep windows of
    // their own.
    void histogram_get8(const short *values, float *cdf8, int x, int y, int width, int height);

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
    // The eight windows of histogram_get8: the counts of bin k in lanes 8 k .. 8 k
    // + 7; the mirrored columns of the window positions x - N / 2 + i, i below N +
    // 7, and at 8 i + j whether position i lies in column x + j's window.
    std::vector<int32_t> mLaneHistogram;
    std::vector<int> mLaneColumns;
    std::vector<int32_t> mLaneMasks;
    int mLanesOf = -1;
    int mLanesWidth = -1;
};
