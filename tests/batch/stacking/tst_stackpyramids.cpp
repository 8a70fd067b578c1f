/*
 * Checks the pyramid arithmetic of the stacking worker against OpenCV, against values worked out
 * by hand, and by taking a shot apart and rebuilding it. The steps run inside a job: the lambda
 * receives a worker and a from/to range, which it passes on to each step, and writes to matrices
 * captured from the test. Different thread counts are used because the way the work is split must
 * not change the result.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <opencv2/imgproc.hpp>

using namespace StackFixture;

namespace {

// The 8-bit or float pixel (0, 0, 255) and white as 1 x 1 shots.
cv::Mat pyramidPixel(int type, double b, double g, double r)
{
    // The scalar is converted to the given type, and the order is blue, green, red, so (0, 0, 255)
    // is pure red.
    return cv::Mat(1, 1, type, cv::Scalar(b, g, r));
}

} // namespace

// The float pyramids of the exposure fusion, grey planes and the focus pyramids.
class TstStackPyramids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reduceAndExpandEqualOpenCv_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("cn");
        // Grey and colour shots of odd, even and single-pixel size; in the smallest ones the
        // filter reaches past the border at every pixel.
        for (int cn : {1, 3}) {
            QTest::addRow("5x7 c%d", cn) << 5 << 7 << cn;
            QTest::addRow("2x2 c%d", cn) << 2 << 2 << cn;
            QTest::addRow("1x1 c%d", cn) << 1 << 1 << cn;
            QTest::addRow("31x64 c%d", cn) << 31 << 64 << cn;
        }
    }
    void reduceAndExpandEqualOpenCv()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, cn);
        // The seed follows from size and channels, 5 * 1000 + 7 + 1 = 5008 for the first row, so a
        // failure can be repeated with the same picture.
        const cv::Mat src = randomShot(rows, cols, quint64(rows * 1000 + cols + cn), cn);
        cv::Mat refDown, refUp;
        cv::pyrDown(src, refDown);
        cv::pyrUp(src, refUp);
        cv::Mat firstDown;
        for (int threads : {1, 6}) {
            cv::Mat down, up;
            runJob(threads, [&](StackJobWorker &w, int from, int to) {
                // An empty size leaves the choice to the step, which must match OpenCV's: 5 x 7
                // rows and columns become 3 x 4 when reduced and 10 x 14 when expanded.
                w.pyrDown(src, down, cv::Size(), from, to);
                w.pyrUp(src, up, cv::Size(), from, to);
            });
            // The reduce adds in the order of OpenCV's scalar loop: equal up to the last bit.
            QCOMPARE(down.size(), refDown.size());
            QVERIFY(maxDifference(down, refDown) <= 1e-4);
            QCOMPARE(maxDifference(up, refUp), 0.0);
            if (firstDown.empty())
                firstDown = down;
            else
                QCOMPARE(maxDifference(down, firstDown), 0.0);
        }
    }

    void pyramidOfOddSizes()
    {
        const cv::Mat src = randomShot(5, 7, 9);
        std::vector<cv::Mat> pyramid;
        cv::Mat back;
        runJob(2, [&](StackJobWorker &w, int from, int to) {
            w.buildPyramid(src, pyramid, 2, from, to);
            // The target size has to be passed: a level of 4 x 3 would expand to 8 x 6 by default,
            // and the odd 7 x 5 would be lost.
            w.pyrUp(pyramid[1], back, pyramid[0].size(), from, to);
        });
        QCOMPARE(pyramid.size(), size_t(3));
        // The first level shares the pixels of the source instead of copying them, so the source
        // must stay unchanged while the pyramid is in use.
        QCOMPARE(pyramid[0].data, src.data);
        // cv::Size holds the width first. Each side halves rounding up, so 7 x 5 goes to 4 x 3 and
        // then to 2 x 2.
        QCOMPARE(pyramid[1].size(), cv::Size(4, 3));
        QCOMPARE(pyramid[2].size(), cv::Size(2, 2));
        QCOMPARE(back.size(), cv::Size(7, 5));
    }

    void greyPlanes()
    {
        // Only g8dst is allocated beforehand. Its 8-bit type is kept by the conversion, whereas an
        // empty target becomes a float plane.
        cv::Mat g8, gf, gn, g8dst(1, 1, CV_8UC1);
        runJob(1, [&](StackJobWorker &w, int from, int to) {
            w.convertToGray(pyramidPixel(CV_8UC3, 0, 0, 255), g8, from, to);
            w.convertToGray(pyramidPixel(CV_32FC3, 0, 0, 255), gf, from, to);
            w.convertToGray(pyramidPixel(CV_32FC3, 0, 0, 255), g8dst, from, to);
            w.convertToGrayNormal(pyramidPixel(CV_8UC3, 255, 255, 255), gn, from, to);
        });
        QCOMPARE(g8.type(), CV_32FC1);
        // Red weighs 0.299, and 0.299 * 255 = 76.245. An 8-bit source is rounded to 76 even in a
        // float plane, while a float source keeps the fraction.
        QCOMPARE(g8.at<float>(0, 0), 76.0f);
        QVERIFY(std::fabs(gf.at<float>(0, 0) - 76.245f) < 1e-4f);
        QCOMPARE(int(g8dst.at<uchar>(0, 0)), 76);
        // The normal variant scales to the range up to 1, so white gives exactly 1.
        QCOMPARE(gn.at<float>(0, 0), 1.0f);
    }

    void generatingKernelAndBlur()
    {
        const cv::Mat k = FilterImageStacksWorker::generatingKernel(0.4f);
        QCOMPARE(k.rows, 5);
        QCOMPARE(k.cols, 1);
        // The outer taps are 0.25 - 0.4 / 2 = 0.05, and all five add up to 1.
        const float taps[5] = {0.05f, 0.25f, 0.4f, 0.25f, 0.05f};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(k.at<float>(i), taps[i]);
        // A single bright pixel makes the blur draw its own kernel.
        cv::Mat impulse = cv::Mat::zeros(11, 11, CV_32FC1);
        impulse.at<float>(5, 5) = 1.0f;
        cv::Mat constant(9, 13, CV_32FC3, cv::Scalar(40, 80, 200));
        cv::Mat blurred, flat, reduced;
        runJob(3, [&](StackJobWorker &w, int from, int to) {
            blurred = w.convolutionKernel(impulse, k, from, to);
            flat = w.convolutionKernel(constant, k, from, to);
            reduced = w.reduce_layer(constant, from, to);
        });
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool inside = std::abs(y - 5) <= 2 && std::abs(x - 5) <= 2;
                // Rows and columns 3 to 7 map to taps 0 to 4, so the centre is 0.4 * 0.4 = 0.16
                // and a corner 0.05 * 0.05 = 0.0025. Farther out the taps are not indexed at all.
                const float expected = inside ? taps[y - 3] * taps[x - 3] : 0.0f;
                QVERIFY(std::fabs(blurred.at<float>(y, x) - expected) < 1e-7f);
            }
        // Taps adding up to 1 keep a constant picture constant, and it must hold at the borders
        // too.
        QVERIFY(maxDifference(flat, constant) < 1e-3);
        QCOMPARE(reduced.size(), cv::Size(7, 5));
        QVERIFY(maxDifference(reduced, cv::Mat(5, 7, CV_32FC3, cv::Scalar(40, 80, 200))) < 1e-3);
    }

    void expandOfAConstant()
    {
        const float v = 100.0f;
        cv::Mat level(6, 6, CV_32FC3, cv::Scalar(v, v, v));
        cv::Mat up;
        runJob(2, [&](StackJobWorker &w, int from, int to) { up = w.expand_layer(level, from, to); });
        QCOMPARE(up.size(), cv::Size(12, 12));
        // A constant does not survive at the last two rows and columns. The factors multiply, so
        // the last pixel is 100 * 0.6 * 0.6 = 36 and the one above it 100 * 0.9 * 0.6 = 54.
        const float rowFactor[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.9f, 0.6f};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                QVERIFY2(std::fabs(up.at<cv::Vec3f>(y, x)[1] - v * rowFactor[y] * rowFactor[x]) < 1e-3f,
                         qPrintable(QString("%1,%2").arg(y).arg(x)));
    }

    void laplacianPyramidsRebuildTheirShots_data()
    {
        QTest::addColumn<int>("levels");
        for (int l = 0; l <= 3; ++l)
            QTest::addRow("L%d", l) << l;
    }
    void laplacianPyramidsRebuildTheirShots()
    {
        QFETCH(int, levels);
        // 2k + 1 rows and columns: every level is odd.
        std::vector<cv::Mat> shots{randomShot(33, 41, 5)};
        QVariantMap pyramid;
        cv::Mat rebuilt;
        runJob(4, [&](StackJobWorker &w, int from, int to) {
            pyramid = w.laplacian_pyramid(shots, levels, from, to);
            QVector<cv::Mat> fused;
            // collapse() takes the coarsest level first. The map is keyed by the level number as
            // text, with one matrix per shot under each key.
            for (int l = levels; l >= 0; --l)
                fused.append(pyramid.value(QString::number(l)).value<QVector<cv::Mat>>().first());
            rebuilt = w.collapse(fused, from, to);
        });
        QCOMPARE(pyramid.size(), levels + 1);
        int rows = 33;
        for (int l = 0; l <= levels; ++l) {
            const QVector<cv::Mat> level = pyramid.value(QString::number(l)).value<QVector<cv::Mat>>();
            QCOMPARE(level.size(), 1);
            QCOMPARE(level.first().rows, rows);
            // The rows go 33, 17, 9, 5. With zero levels the map holds just one entry, and
            // collapsing it must still return the shot.
            rows = (rows + 1) / 2;
        }
        QVERIFY(maxDifference(rebuilt, shots[0]) < 1e-3);
    }

    void cancelledPyramidsAreEmpty()
    {
        std::vector<cv::Mat> shots{randomShot(40, 40, 1), randomShot(40, 40, 2)};
        // Filled beforehand, so that being empty afterwards proves the calls returned an empty
        // map.
        QVariantMap gaussian{{"x", 1}}, laplacian{{"x", 1}};
        runJob(2, [&](StackJobWorker &w, int from, int to) {
            // The abort comes from within the running job, before either pyramid is begun.
            w.controller()->abortRequest(QStringLiteral("test"));
            gaussian = w.gaussian_pyramid(shots, 2, from, to);
            laplacian = w.laplacian_pyramid(shots, 2, from, to);
        });
        QVERIFY(gaussian.isEmpty());
        QVERIFY(laplacian.isEmpty());
    }
};

LV_TEST_CLASS(TstStackPyramids)
#include "tst_stackpyramids.moc"
