#pragma once

#include "FilterWorker.h"

// The noise reduction and the edge-keeping smoothings of several tools, one
// method per call chosen by the parameter "type" (the constructed type when the
// map has none):
// - 0 non-local means ("amount": the noise deviation on the 0..255 scale);
// - 1 a bilateral grid, channel by channel ("amount" 0..100 sets the range sigma);
// - 2 the shiftable bilateral filter of each colour plane (range sigma 40 on
//   planes scaled to 0..1, so nearly a Gaussian blur of sigma max(1, amount / 10),
//   "amount" at most kMaxFastBFAmount; 0 and below return the source itself);
// - 3 the median of each colour plane over a (2r + 1)^2 window;
// - 4 the median pixel by luminance ("MedianBlur");
// - 5 the weighted median of each colour plane;
// - 6 the per-channel median of a square window;
// - 7 and 8 the per-channel median of a diamond window (the same method);
// - 9 wavelet shrinkage in YCbCr ("lumThreshold", "CbThreshold", "CrThreshold"
//   and their "...Softness", 0..100).
// Any other type gives a copy. Colour bytes never exceed their pixel's alpha.
// The constructed type chooses the preset levels only: 1 to 20 for type 6,
// 10 to 100 for the others, the third the default.
class FilterDenoiseWorker : public FilterWorker
{
public:
    enum DENOISE_TYPE {
        NLM = 0,
        FastLBF = 1,
        FastBF = 2,
        Median = 3,
        MedianLUM = 4,
        MedianWeight = 5,
        MedianHistogram = 6,
        BilateralHistogram = 7,
        BilateralCV = 8,
        YCC = 9,
    };

    explicit FilterDenoiseWorker(DENOISE_TYPE type = YCC);

    DENOISE_TYPE type() const { return mType; }

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    ActionProperty presetActionProperty() const override;
    FilterParamSpec parameterSpec() const override;

    // The largest strength any method takes, and the largest window radii of the
    // median methods (types 3 and 4; 6, 7 and 8).
    static constexpr double kMaxAmount = 2000;
    static constexpr int kMaxMedianRadius = 50;
    static constexpr int kMaxHistogramRadius = 127;

    // The methods, reached through processImage (public for the tests that check
    // their derived values through a run).
    QImage processNLM(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processFastLBF(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processFastBF(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processMedian(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage processMedianLUM(const QImage &source, const QVariantMap &parameters, int progressStart,
                            int progressEnd);
    QImage processMedianWeight(const QImage &source, const QVariantMap &parameters, int progressStart,
                               int progressEnd);
    QImage processMedianHistogram(const QImage &source, const QVariantMap &parameters, int progressStart,
                                  int progressEnd);
    QImage processBilateralHistogram(const QImage &source, const QVariantMap &parameters, int progressStart,
                                     int progressEnd);
    QImage processBilateralCV(const QImage &source, const QVariantMap &parameters, int progressStart,
                              int progressEnd);
    QImage processYCC(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Denoises the Y, Cb and Cr planes (3 x width x height floats) in place; false
    // when the run was cancelled.
    bool denoiseYCC(float *planes, const QImage &source, const QVariantMap &parameters, int progressStart,
                    int progressEnd);

    // The derived values of the methods.
    // Type 2: the spatial sigma of an "amount" read as an int, 0 for none.
    static int fastBFSpatialSigma(int amount);
    static constexpr int kMaxFastBFAmount = 250;
    // Types 3 and 4: max(1, trunc(a / 2)), at most kMaxMedianRadius.
    static int medianRadius(double amount);
    // Type 5: the weight sigma of a strength.
    static float weightSigma(double amount);
    // Types 7 and 8: the diamond's reach, at most kMaxHistogramRadius.
    static float bilateralRadius(double amount);
    // Type 1: the grid's spatial sigma for a strength on a width x height picture
    // whose channel spans delta at range sigma r: getSpaceSigma of the strength,
    // raised until the data and buffer grids fit in kMaxGridBytes.
    static int gridSpaceSigma(double amount, int width, int height, double delta, double rangeSigma);
    static constexpr qint64 kMaxGridBytes = qint64(1) << 30;

private:
    // Types 3 and 5: each colour plane through "WeightedMedian" with the weights of
    // wMap, recombined with the source alpha.
    QImage medianPlanes(const QImage &source, const float *wMap, int radius, int progressStart, int progressEnd);
    // One kernel from source into a new result over row bands.
    QImage rowsInto(const QString &kernel, const QImage &source, const QVariantMap &band, int progressStart,
                    int progressEnd);

    DENOISE_TYPE mType;
};
