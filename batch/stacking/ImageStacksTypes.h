#pragma once

// The OpenCV side of the stacking worker: the level vector as a variant type and
// the parallel bodies of the ImageStaking namespace.

#include "ImageStacksBody.h"
#include "ProgressUtil.h"

#include <opencv2/core.hpp>

#include <QMetaType>
#include <QVector>
#include <atomic>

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

} // namespace ImageStaking
