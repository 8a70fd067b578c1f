#pragma once

// The OpenCV side of the stacking worker: the level vector as a variant type and
// the parallel bodies of the ImageStaking namespace.

#include "ImageStacksBody.h"
#include "ProgressUtil.h"

#include <opencv2/core.hpp>

#include <QMetaType>
#include <QMutex>
#include <QVector>
#include <atomic>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(QVector<cv::Mat>)

namespace ImageStaking {

// A stage's range as the kernels take it: its ends truncated to whole numbers.
struct StageRange
{
    int from;
    int to;
};

inline StageRange stageRange(ProgressUtil::ProgressHelper &stages, const char *name, int index = -1)
{
    const QPair<double, double> r = stages.range(name, index);
    return {int(r.first), int(r.second)};
}

// Registers "QVector<Mat>" with the variant system (once).
void registerLevelVector();
// Makes new OpenCV matrices take the workers' buffers, large ones in huge pages
// (once, for the whole process).
void useWorkerBuffers();

// The row body of the perspective warp: destination rows of OpenCV's
// warpPerspective through the inverse map M (nine doubles the caller keeps
// alive). Copies share the matrices, the map and the failure flag, which a row
// sets when OpenCV or an allocation fails.
class WarpPerspectiveInvoker : public cv::ParallelLoopBody, public ImageStacksBody
{
public:
    WarpPerspectiveInvoker(const cv::Mat &src, cv::Mat &dst, const double *M, int interpolation, int borderType,
                           const cv::Scalar &borderValue, std::atomic<bool> *failed = nullptr);
    ~WarpPerspectiveInvoker() override;

    void operator()(const cv::Range &range) const override;

    QString bodyName() const override;
    ImageStacksBody *copyBody() const override;
    void runRange(int start, int end) override;

private:
    cv::Mat src;
    cv::Mat dst;
    const double *M;
    int interpolation;
    int borderType;
    cv::Scalar borderValue;
    std::atomic<bool> *failed;
};

// One match of a query descriptor: its row, the train row, the train set and the
// L1 distance.
struct DMatch
{
    int queryIdx = -1;
    int trainIdx = -1;
    int imgIdx = -1;
    float distance = 0.0f;
};

// The L1 distances of one query row of length elements to count train rows
// (trainStep bytes apart), summed in single precision in element order.
void batchDistL1_32f(const float *query, const float *train, size_t trainStep, int count, int length,
                     float *distances, const uchar *mask);

using BatchDistFunction = void (*)(const uchar *query, const uchar *train, size_t trainStep, int count, int length,
                                   uchar *distances, const uchar *mask);

// The row body of the distance search: for query rows, the distances to every
// train row, kept as the K nearest (packed index = train row + update) in the
// distance and index rows, or all of them when K is 0. Copies share the matrices
// and the failure flag.
class BatchDistInvoker : public cv::ParallelLoopBody, public ImageStacksBody
{
public:
    BatchDistInvoker(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx, int K,
                     const cv::Mat &mask, int update, BatchDistFunction func, std::atomic<bool> *failed = nullptr);
    ~BatchDistInvoker() override;

    void operator()(const cv::Range &range) const override;

    QString bodyName() const override;
    ImageStacksBody *copyBody() const override;
    void runRange(int start, int end) override;

private:
    const cv::Mat *query;
    const cv::Mat *train;
    cv::Mat *dist;
    cv::Mat *nidx;
    const cv::Mat *mask;
    int K;
    int update;
    BatchDistFunction func;
    std::atomic<bool> *failed;
};

// One SURF feature: centre, diameter (0 or less marks it for removal),
// orientation in degrees (-1 until assigned), determinant-of-Hessian response,
// octave and the sign of the Hessian trace.
struct KeyPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    float angle = -1.0f;
    float response = 0.0f;
    int octave = 0;
    int classId = -1;
};

// A match index packs the train row into 18 bits: no more keypoints than that.
constexpr int kMaxKeypoints = (1 << 18) - 1;

// The feature cache of one shot; empty keypoints count as unfilled.
struct MatchBuf
{
    std::vector<KeyPoint> keypoints;
    cv::Mat descriptors;
};

// Rounding half up, floor(v + 0.5), as the feature code rounds.
inline int roundHalfUp(float v)
{
    if (v >= 0.0f)
        return int(v + 0.5f);
    const int t = int(v - 1.0f);
    return t + int(v - float(t) + 0.5f);
}

inline int roundHalfUp(double v)
{
    if (v >= 0.0)
        return int(v + 0.5);
    const int t = int(v - 1.0);
    return t + int(v - double(t) + 0.5);
}

// One box of a box-filter layout scaled to a filter size: the corner offsets into
// the integral image (from the window's origin) and the weight divided by the
// box's area.
struct BoxTerm
{
    int p0 = 0;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    float weight = 0.0f;
};

// The boxes (x1, y1, x2, y2, weight) of a layout at baseSize, scaled to newSize
// over an integral image of row stride elements.
void scaleBoxTerms(const int (*boxes)[5], BoxTerm *terms, int count, int baseSize, int newSize, int stride);

// The response of scaled boxes at an integral-image element.
inline float boxResponse(const int *origin, const BoxTerm *terms, int count)
{
    double d = 0.0;
    for (int k = 0; k < count; ++k)
        d += double(float(origin[terms[k].p0] - origin[terms[k].p1] - origin[terms[k].p2] + origin[terms[k].p3]) *
                    terms[k].weight);
    return float(d);
}

// Computes the determinant and trace arrays of the filter layers, a piece of one
// layer's rows per item.
class SURFBuildInvoker : public cv::ParallelLoopBody, public ImageStacksBody
{
public:
    SURFBuildInvoker(const cv::Mat &integralImage, const std::vector<int> &sizes, const std::vector<int> &steps,
                     std::vector<cv::Mat> &determinants, std::vector<cv::Mat> &traces,
                     std::atomic<bool> *failed = nullptr);
    ~SURFBuildInvoker() override;

    // The items operator() takes: runs of rows of the layers that fit the image, in
    // layer order, of about equal work each. Copies share them.
    int pieceCount() const;
    void operator()(const cv::Range &range) const override;

    QString bodyName() const override;
    ImageStacksBody *copyBody() const override;
    void runRange(int start, int end) override;

private:
    struct Piece
    {
        int layer;
        int rowStart;
        int rowEnd;
    };

    const cv::Mat *sum;
    const std::vector<int> *sizes;
    const std::vector<int> *steps;
    std::vector<cv::Mat> *dets;
    std::vector<cv::Mat> *traces;
    std::shared_ptr<const std::vector<Piece>> pieces;
    std::atomic<bool> *failed;
};

// Scans the detection layers of its items for refined maxima and appends them to
// the shared list (once per layer, under findMaximaInLayer_m).
class SURFFindInvoker : public cv::ParallelLoopBody, public ImageStacksBody
{
public:
    SURFFindInvoker(const cv::Mat &integralImage, const cv::Mat &maskIntegral, const std::vector<cv::Mat> &determinants,
                    const std::vector<cv::Mat> &traces, const std::vector<int> &sizes, const std::vector<int> &steps,
                    const std::vector<int> &detectionLayers, std::vector<KeyPoint> &keypoints, int layersPerOctave,
                    float threshold, std::atomic<bool> *failed = nullptr);
    ~SURFFindInvoker() override;

    void operator()(const cv::Range &range) const override;

    static void findMaximaInLayer(const cv::Mat &integralImage, const cv::Mat &maskIntegral,
                                  const std::vector<cv::Mat> &determinants, const std::vector<cv::Mat> &traces,
                                  const std::vector<int> &sizes, std::vector<KeyPoint> &keypoints, int octave,
                                  int layer, float threshold, int step);

    QString bodyName() const override;
    ImageStacksBody *copyBody() const override;
    void runRange(int start, int end) override;

    static QMutex findMaximaInLayer_m;

private:
    const cv::Mat *sum;
    const cv::Mat *maskSum;
    const std::vector<cv::Mat> *dets;
    const std::vector<cv::Mat> *traces;
    const std::vector<int> *sizes;
    const std::vector<int> *steps;
    const std::vector<int> *middleIndices;
    std::vector<KeyPoint> *keypoints;
    int layersPerOctave;
    float threshold;
    std::atomic<bool> *failed;
};

// Orientation and 128-value descriptor of the keypoints of its items (a keypoint
// whose wavelets do not fit gets size -1). The weight tables are built once, by
// the constructor; copies share them.
class SURFInvoker : public cv::ParallelLoopBody, public ImageStacksBody
{
public:
    SURFInvoker(const cv::Mat &image, const cv::Mat &integralImage, std::vector<KeyPoint> &keypoints,
                cv::Mat &descriptors, bool descriptor128, bool upright, std::atomic<bool> *failed = nullptr);
    ~SURFInvoker() override;

    void operator()(const cv::Range &range) const override;

    QString bodyName() const override;
    ImageStacksBody *copyBody() const override;
    void runRange(int start, int end) override;

    static constexpr int kPatch = 20;
    static constexpr int kOriRadius = 6;

private:
    struct Tables
    {
        int count = 0;
        int offsetX[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)] = {};
        int offsetY[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)] = {};
        float weight[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)] = {};
        float descriptorWeight[kPatch * kPatch] = {};
    };

    const cv::Mat *img;
    const cv::Mat *sum;
    std::vector<KeyPoint> *keypoints;
    cv::Mat *descriptors;
    bool extended;
    bool upright;
    std::shared_ptr<const Tables> tables;
    std::atomic<bool> *failed;
};

// The (kPatch + 1)-pixel square patch a descriptor is made of: the corner-aligned
// resize (interpolation 3) of the window of int((kPatch + 1) * s) pixels around
// (x, y) in the 8-bit image turned by direction degrees, each window pixel the
// bilinear sample there (the nearest edge pixel outside the image). Only the window
// pixels the resize reads are sampled. window holds at least the window's bytes;
// taps is working space.
void orientedPatch(const cv::Mat &image, float x, float y, float s, float direction, cv::Mat &patch, uchar *window,
                   std::vector<char> &taps);
// Sorts strongest first (ties: larger size, higher octave, larger y, smaller x)
// and keeps at most kMaxKeypoints.
void sortKeypoints(std::vector<KeyPoint> &keypoints);
// Removes the keypoints of size 0 or less in place, each kept descriptor row
// (when there are rows) moving with its keypoint; the number kept. Rows past it
// are left as they were.
int removeDroppedKeypoints(std::vector<KeyPoint> &keypoints, cv::Mat &descriptors);

// Corner-aligned resampling of 8-bit or float one-channel and float three-channel
// images: interpolation 3 between the two nearest samples per axis (indices past
// an edge mirrored); any other code leaves a zero destination. The two doubles are
// not used.
void resize(const cv::Mat &src, cv::Mat &dst, cv::Size dsize, double, double, int interpolation);

} // namespace ImageStaking
