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

} // namespace ImageStaking
