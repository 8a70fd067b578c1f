#include "FilterImageStacksWorker.h"

#include "ImageStacksTypes.h"

#include <opencv2/imgproc.hpp>

#include <QtGlobal>
#include <climits>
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

// Each row's sample positions as OpenCV's warpPerspective makes them (fixed point
// of 1/32 pixel, computed in double), sampled by remap.
void WarpPerspectiveInvoker::operator()(const cv::Range &range) const
{
    try {
        constexpr int bits = cv::INTER_BITS;
        constexpr int size = cv::INTER_TAB_SIZE;
        const int width = dst.cols;
        cv::Mat xy(1, width, CV_16SC2);
        cv::Mat alpha(1, width, CV_16UC1);
        for (int y = range.start; y < range.end; ++y) {
            const double X0 = M[1] * y + M[2];
            const double Y0 = M[4] * y + M[5];
            const double W0 = M[7] * y + M[8];
            short *p = xy.ptr<short>();
            ushort *a = alpha.ptr<ushort>();
            for (int x = 0; x < width; ++x) {
                double W = W0 + M[6] * x;
                W = W != 0.0 ? double(size) / W : 0.0;
                const double fX = std::max(double(INT_MIN), std::min(double(INT_MAX), (X0 + M[0] * x) * W));
                const double fY = std::max(double(INT_MIN), std::min(double(INT_MAX), (Y0 + M[3] * x) * W));
                const int X = cv::saturate_cast<int>(fX);
                const int Y = cv::saturate_cast<int>(fY);
                p[x * 2] = cv::saturate_cast<short>(X >> bits);
                p[x * 2 + 1] = cv::saturate_cast<short>(Y >> bits);
                a[x] = ushort((Y & (size - 1)) * size + (X & (size - 1)));
            }
            cv::Mat row = dst.rowRange(y, y + 1);
            cv::remap(src, row, xy, alpha, interpolation, borderType, borderValue);
        }
    } catch (const cv::Exception &) {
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
    if (destination.data == src.data)
        src = src.clone();
    double inverse[9] = {};
    cv::Mat M(3, 3, CV_64F, inverse);
    cv::Mat forward;
    matrix.convertTo(forward, CV_64F);
    cv::invert(forward, M, cv::DECOMP_LU);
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
    const cv::Mat src = source;
    destination = cv::Mat::zeros(size, src.type());
    runRows("ImageStacksResize",
            {{QStringLiteral("src"), bandAddress(&src)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("interpolation"), interpolation}},
            destination.cols, destination.rows, progressStart, progressEnd);
}
