/*
 * Maps an image through a homography or to a new size, splitting the destination into rows for the
 * worker threads. warpPerspective inverts the matrix once, then hands callThread a body whose row
 * ranges read the shared source and write separate destination rows. The body, the inverse and the
 * failure flag are locals there, so they must outlast the run.
 */
#include "FilterImageStacksWorker.h"

#include "ImageStacksTypes.h"

#include <opencv2/imgproc.hpp>

#include <QtGlobal>
#include <new>

// The perspective warp in destination rows and the corner-aligned resize.

namespace ImageStaking {

WarpPerspectiveInvoker::WarpPerspectiveInvoker(const cv::Mat &src, cv::Mat &dst, const double *M, int interpolation,
                                               int borderType, const cv::Scalar &borderValue,
                                               std::atomic<bool> *failed)
    : src(src), dst(dst), M(M), interpolation(interpolation), borderType(borderType), borderValue(borderValue),
      failed(failed)
{
}

WarpPerspectiveInvoker::~WarpPerspectiveInvoker() = default;

// Each row by OpenCV's warpPerspective itself, through the inverse map moved to
// the row (its positions are computed as the whole image's are: the row's term
// M1 · y + M2 is the same double sum).
void WarpPerspectiveInvoker::operator()(const cv::Range &range) const
{
    try {
        for (int y = range.start; y < range.end; ++y) {
            // For M[1] = 0.5 and M[2] = 3, row 10 gets the offset 0.5 * 10 + 3 = 8, so local y = 0
            // reads the same source points as y = 10 of the whole image.
            const double moved[9] = {M[0], M[1], M[1] * y + M[2], M[3], M[4], M[4] * y + M[5],
                                     M[6], M[7], M[7] * y + M[8]};
            const cv::Mat map(3, 3, CV_64F, const_cast<double *>(moved));
            cv::Mat row = dst.rowRange(y, y + 1);
            // row already has the right size and type, so OpenCV writes into dst's own memory.
            // Without WARP_INVERSE_MAP it would invert the matrix again.
            cv::warpPerspective(src, row, map, row.size(), interpolation | cv::WARP_INVERSE_MAP, borderType,
                                borderValue);
        }
    } catch (const cv::Exception &) {
        // The rest of this range stays unwritten; the flag is what tells warpPerspective.
        if (failed)
            failed->store(true);
    } catch (const std::bad_alloc &) {
        if (failed)
            failed->store(true);
    }
}

QString WarpPerspectiveInvoker::bodyName() const
{
    return QStringLiteral("WarpPerspectiveInvoker");
}

ImageStacksBody *WarpPerspectiveInvoker::copyBody() const
{
    return new WarpPerspectiveInvoker(*this);
}

void WarpPerspectiveInvoker::runRange(int start, int end)
{
    (*this)(cv::Range(start, end));
}

} // namespace ImageStaking

bool FilterImageStacksWorker::warpPerspective(const cv::Mat &source, cv::Mat &destination, const cv::Mat &homography,
                                              const cv::Size_<int> &size, int progressStart, int progressEnd)
{
    cv::Mat src = source;
    const cv::Mat matrix = homography;
    const cv::Size s = size.area() == 0 ? src.size() : size;
    destination.create(s, src.type());
    // create keeps the old buffer when size and type match, and warping in place would read rows
    // already overwritten.
    if (destination.data == src.data)
        src = src.clone();
    double inverse[9] = {};
    cv::Mat M(3, 3, CV_64F, inverse);
    cv::Mat forward;
    matrix.convertTo(forward, CV_64F);
    cv::invert(forward, M, cv::DECOMP_LU);
    // The body reads the plain array, so a result that landed in another buffer is brought back.
    if (M.data != reinterpret_cast<uchar *>(inverse))
        M.copyTo(cv::Mat(3, 3, CV_64F, inverse));
    std::atomic<bool> failed(false);
    ImageStaking::WarpPerspectiveInvoker body(src, destination, inverse, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                                              cv::Scalar::all(0), &failed);
    callThread(body.bodyName(), destination.rows, &body, progressStart, progressEnd);
    return !failed.load();
}

void FilterImageStacksWorker::resize(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size,
                                     int interpolation, int progressStart, int progressEnd)
{
    // This header keeps the old pixels alive when destination is the same matrix and gets a new
    // size.
    const cv::Mat src = source;
    destination = cv::Mat::zeros(size, src.type());
    runRows("ImageStacksResize",
            {{QStringLiteral("src"), bandAddress(&src)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("interpolation"), interpolation}},
            destination.cols, destination.rows, progressStart, progressEnd);
}
