/*
 * Checks the worker's perspective warp and resize, run in parts on several threads through warpRun
 * and warpResize. Expected values come from the source picture itself, from OpenCV's own warp, or
 * from positions worked out by hand. The warp comparisons ask for a difference of exactly zero, so
 * results may not depend on the thread count. One test calls the row body directly to reach its
 * failure path.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <opencv2/imgproc.hpp>

using namespace StackFixture;

namespace {

// Runs one warp as a job and returns the picture. When ok is given, it receives what the worker's
// call returned.
cv::Mat warpRun(const cv::Mat &src, const cv::Mat &h, const cv::Size &size, int threads, bool *ok = nullptr)
{
    cv::Mat dst;
    runJob(threads, [&](StackJobWorker &w, int from, int to) {
        const bool done = w.warpPerspective(src, dst, h, size, from, to);
        if (ok)
            *ok = done;
    });
    return dst;
}

// size is width, then height. interpolation is the worker's own code, of which the resize test
// covers 0 to 3.
cv::Mat warpResize(const cv::Mat &src, const cv::Size &size, int interpolation)
{
    cv::Mat dst;
    runJob(3, [&](StackJobWorker &w, int from, int to) { w.resize(src, dst, size, interpolation, from, to); });
    return dst;
}

} // namespace

// The perspective warp in row bands and the corner-aligned resize.
class TstStackWarp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identityAndTranslation()
    {
        const cv::Mat src = randomShot(20, 30, 4);
        // An empty size stands for the size of the source.
        QCOMPARE(maxDifference(warpRun(src, cv::Mat::eye(3, 3, CV_64F), cv::Size(), 3), src), 0.0);
        // The matrix maps source to destination, so the picture moves ten columns to the right:
        // column 10 shows source column 0, and columns 0 to 9 take the zero border.
        const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 10, 0, 1, 0, 0, 0, 1);
        const cv::Mat moved = warpRun(src, shift, src.size(), 2);
        QCOMPARE(moved.size(), src.size());
        // countNonZero accepts one channel only, hence the reshape.
        QCOMPARE(cv::countNonZero(moved.colRange(0, 10).reshape(1)), 0);
        QCOMPARE(maxDifference(moved.colRange(10, 30), src.colRange(0, 20)), 0.0);
    }

    void perspectiveEqualsOpenCv()
    {
        const cv::Mat src = randomShot(61, 83, 8);
        const cv::Mat h = (cv::Mat_<double>(3, 3) << 0.97, 0.04, 3.5, -0.03, 1.02, -2.25, 0.0004, -0.0002, 1.0);
        cv::Mat ref;
        cv::warpPerspective(src, ref, h, cv::Size(75, 70), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        for (int threads : {1, 8}) {
            bool ok = false;
            QCOMPARE(maxDifference(warpRun(src, h, cv::Size(75, 70), threads, &ok), ref), 0.0);
            QVERIFY(ok);
        }
        // In place: the same as a warp of an untouched copy.
        cv::Mat same = src.clone();
        // Source and destination are one matrix here, so rows already written must not feed rows
        // still to be computed.
        runJob(4, [&](StackJobWorker &w, int from, int to) { w.warpPerspective(same, same, h, cv::Size(), from, to); });
        QCOMPARE(maxDifference(same, warpRun(src, h, cv::Size(), 2)), 0.0);
    }

    void singularMatrixReadsTheFirstPixel()
    {
        const cv::Mat src = randomShot(9, 7, 2);
        // A zero matrix has no inverse. The output must then repeat source pixel (0, 0), not the
        // border colour. This matrix is float, where the other tests pass double.
        const cv::Mat out = warpRun(src, cv::Mat::zeros(3, 3, CV_32F), cv::Size(), 2);
        const cv::Vec3f first = src.at<cv::Vec3f>(0, 0);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x)
                QCOMPARE(out.at<cv::Vec3f>(y, x), first);
    }

    void aFailingRowIsRecorded()
    {
        // remap refuses an empty source: the body catches it and records the failure.
        std::atomic<bool> failed(false);
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        cv::Mat dst(2, 2, CV_32FC3);
        ImageStaking::WarpPerspectiveInvoker body(cv::Mat(), dst, identity, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                                                  cv::Scalar::all(0), &failed);
        // Called on this thread without a job, so the flag alone shows that the exception was
        // caught.
        body.runRange(0, 1);
        QVERIFY(failed.load());
        QCOMPARE(body.bodyName(), QStringLiteral("WarpPerspectiveInvoker"));
    }

    void resize()
    {
        cv::Mat f(7, 6, CV_32FC3);
        // The values reach below 0 and above 255 so that clamping is exercised as well as
        // rounding.
        cv::randu(f, -20, 280);
        // Codes 1 and 2 still allocate the output at the requested size, but leave it all zero.
        for (int code : {1, 2}) {
            const cv::Mat z = warpResize(f, cv::Size(4, 3), code);
            QCOMPARE(z.size(), cv::Size(4, 3));
            QCOMPARE(cv::countNonZero(z.reshape(1)), 0);
        }
        const cv::Mat b = warpResize(f, cv::Size(4, 3), 3);
        auto rounded = [](float v) { return std::min(255.0f, std::max(0.0f, std::floor(v + 0.5f))); };
        for (int c = 0; c < 3; ++c) {
            // Corners map onto corners: three rows from seven step by 6 / 2 = 3, and four columns
            // from six by 5 / 3. The corner pixels are therefore source pixels, only rounded and
            // clamped.
            QCOMPARE(b.at<cv::Vec3f>(0, 0)[c], rounded(f.at<cv::Vec3f>(0, 0)[c]));
            QCOMPARE(b.at<cv::Vec3f>(0, 3)[c], rounded(f.at<cv::Vec3f>(0, 5)[c]));
            QCOMPARE(b.at<cv::Vec3f>(2, 0)[c], rounded(f.at<cv::Vec3f>(6, 0)[c]));
            QCOMPARE(b.at<cv::Vec3f>(2, 3)[c], rounded(f.at<cv::Vec3f>(6, 5)[c]));
        }
        const cv::Mat flat = b.reshape(1);
        for (int y = 0; y < flat.rows; ++y)
            for (int x = 0; x < flat.cols; ++x) {
                const float v = flat.at<float>(y, x);
                QVERIFY(v == std::floor(v) && v >= 0.0f && v <= 255.0f);
            }
        const cv::Mat cols = (cv::Mat_<float>(2, 3) << 0, 1, 2, 0, 1, 2);
        const cv::Mat n = warpResize(cols, cv::Size(5, 2), 0);
        // Five columns from three step by 2 / 4 = 0.5, giving 0, 0.5, 1, 1.5 and 2. Halves round
        // up, hence 0, 1, 1, 2, 2.
        QCOMPARE(std::vector<float>(n.begin<float>(), n.begin<float>() + 5), (std::vector<float>{0, 1, 1, 2, 2}));
    }
};

LV_TEST_CLASS(TstStackWarp)
#include "tst_stackwarp.moc"
