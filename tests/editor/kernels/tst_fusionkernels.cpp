/*
 * Runs the exposure-fusion kernels by name through runPlanes, runOneBand or a
 * FilterWorkerController, then compares what lands in the caller's buffers with OpenCV's pyramids
 * or with values worked out by hand. The kernels get raw pointers to matrices, planes and index
 * tables, so the helpers keep those objects alive until the call returns. Many outputs are
 * prefilled with a value that is no right answer, so that a skipped element shows. Pyramid results
 * are also compared bit for bit between thread counts.
 */
#include "LvTest.h"

#include "TonemapRuns.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QRandomGenerator>
#include <cmath>
#include <vector>

using namespace TonemapRuns;

namespace {

// A random float matrix of cn channels, 0 .. 255, optionally inside a wider
// buffer so that its rows are padded.
cv::Mat fusionRandom(int rows, int cols, int cn, quint32 seed, bool padded = false)
{
    cv::Mat full(rows, cols + (padded ? 5 : 0), CV_MAKETYPE(CV_32F, cn));
    QRandomGenerator rng(seed);
    for (int y = 0; y < full.rows; ++y) {
        float *p = full.ptr<float>(y);
        // The padding is filled with random values too, so a kernel that steps by the width
        // instead of the row stride picks up wrong numbers.
        for (int i = 0; i < full.cols * cn; ++i)
            p[i] = float(rng.generateDouble() * 255.0);
    }
    // The column range is a view with the wide buffer's stride; it shares ownership of the data,
    // so the pixels outlive full.
    return padded ? full.colRange(0, cols) : full;
}

int fusionReflect(int i, int n)
{
    // The edge pixel is not repeated: for n = 7, -1 gives 1 and 7 gives 5. With n = 1 the result
    // is 0.
    return cv::borderInterpolate(i, n, cv::BORDER_REFLECT_101);
}

// The tables a caller builds for one reduce, by their definition.
struct FusionDownTables
{
    // Entries are element offsets with the channel included, not pixel columns. tabL and tabR hold
    // seven pixels each, reflected at the borders; tabM leads from a destination element to the
    // source element at twice its column.
    std::vector<int> tabL, tabM, tabR;
    FusionDownTables(int sw, int dw, int cn) : tabL(size_t(7 * cn)), tabM(size_t(dw * cn)), tabR(size_t(7 * cn))
    {
        // For sources at least 3 wide, w0 is the first destination column whose window of two
        // pixels to either side passes the right edge, limited to dw. With sw = 7 and dw = 4 it is
        // 3, so tabR covers columns 4 to 10, reflected to 4, 5, 6, 5, 4, 3, 2. With sw = 1 it is
        // 0.
        const int w0 = std::min((sw - 3) / 2 + 1, dw);
        for (int t = 0; t < 7; ++t) {
            for (int k = 0; k < cn; ++k) {
                tabL[size_t(t * cn + k)] = fusionReflect(t - 2, sw) * cn + k;
                tabR[size_t(t * cn + k)] = fusionReflect(t + 2 * w0 - 2, sw) * cn + k;
            }
        }
        // With three channels, j = 4 is channel 1 of pixel 1 and gives 1 * 6 + 1 = 7, channel 1 of
        // source pixel 2.
        for (int j = 0; j < dw * cn; ++j)
            tabM[size_t(j)] = (j / cn) * 2 * cn + j % cn;
    }
};

cv::Mat fusionDown(const cv::Mat &src, int threads)
{
    // The halves round up, as cv::pyrDown does by default. The tests' sources hold no negative
    // values, so a leftover -7 marks an element that was not written.
    cv::Mat dst((src.rows + 1) / 2, (src.cols + 1) / 2, src.type(), cv::Scalar::all(-7));
    FusionDownTables t(src.cols, dst.cols, src.channels());
    runPlanes("HDRPyramidDown", dst.cols, dst.rows, dst.rows,
              {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"tabL", tmPtr(t.tabL.data())},
               {"tabM", tmPtr(t.tabM.data())}, {"tabR", tmPtr(t.tabR.data())}},
              threads);
    return dst;
}

// The size may be twice the source or one less per axis, which cv::pyrUp accepts as well. Unlike
// in fusionDown, runPlanes gets the source's width and rows, and the table is indexed by source
// element.
cv::Mat fusionUp(const cv::Mat &src, const cv::Size &size, int threads)
{
    cv::Mat dst(size, src.type(), cv::Scalar::all(-7));
    const int cn = src.channels();
    std::vector<int> dtab(size_t(src.cols * cn));
    for (int j = 0; j < src.cols * cn; ++j)
        dtab[size_t(j)] = (j / cn) * 2 * cn + j % cn;
    runPlanes("HDRPyramidUp", src.cols, src.rows, src.rows,
              {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"dtab", tmPtr(dtab.data())}}, threads);
    return dst;
}

bool fusionIdentical(const cv::Mat &a, const cv::Mat &b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    // Rows are compared one by one because padding may lie between them. The test is on bits, so 0
    // and -0 count as different.
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), size_t(a.cols) * a.elemSize()) != 0)
            return false;
    return true;
}

// One weight of "HDRCalcsWeights" for a pixel and its contrast.
float fusionWeight(const float px[3], float contrast, float wcon, float wsat, float wexp, int channels = 3)
{
    Plane src(px, px + 3), con{contrast}, weight{-1.0f}, sum{0.0f};
    runPlanes("HDRCalcsWeights", 1, 1, 1,
              {{"src", tmPtr(src.data())}, {"contrast", tmPtr(con.data())}, {"weight", tmPtr(weight.data())},
               {"weight_sum", tmPtr(sum.data())}, {"width", 1}, {"channels", channels}, {"wcon", wcon},
               {"wsat", wsat}, {"wexp", wexp}},
              1);
    return weight[0];
}

} // namespace

// The exposure-fusion kernels against their definitions and OpenCV's pyramids.
class TstFusionKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pyramidsEqualOpenCv_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("cn");
        QTest::addColumn<bool>("padded");
        // The names give width x height, while the values are streamed as rows, then cols. The
        // single column is the case where reflection can only return the column itself.
        for (int cn : {1, 3}) {
            QTest::addRow("7x5 c%d", cn) << 5 << 7 << cn << false;
            QTest::addRow("8x6 c%d", cn) << 6 << 8 << cn << false;
            QTest::addRow("33x17 c%d", cn) << 17 << 33 << cn << false;
            QTest::addRow("1x9 c%d", cn) << 9 << 1 << cn << false;
            QTest::addRow("33x17 padded c%d", cn) << 17 << 33 << cn << true;
        }
    }
    void pyramidsEqualOpenCv()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, cn);
        QFETCH(bool, padded);
        const cv::Mat src = fusionRandom(rows, cols, cn, quint32(rows * 100 + cols + cn), padded);
        // Makes sure that the padded source really has gaps between its rows; OpenCV counts a
        // single row as continuous.
        QCOMPARE(src.isContinuous(), !padded || rows == 1);
        cv::Mat down;
        cv::pyrDown(src, down);
        // The reduce sums in the order of OpenCV's scalar loop; its vector loop
        // adds in another order, so values may differ in the last bit.
        const cv::Mat single = fusionDown(src, 1);
        QVERIFY(cv::norm(single, down, cv::NORM_INF) <= 1e-4);
        for (int threads : {1, 8}) {
            // No tolerance here: sharing the rows out among threads must not change a single bit.
            QVERIFY(fusionIdentical(fusionDown(src, threads), single));
            // Both sizes that reduce to the source's: 7 x 5 expands to 14 x 10 and to 13 x 9,
            // which end differently at the right and bottom edges.
            for (const cv::Size &size : {cv::Size(cols * 2, rows * 2), cv::Size(cols * 2 - 1, rows * 2 - 1)}) {
                cv::Mat up;
                cv::pyrUp(src, up, size);
                QVERIFY(fusionIdentical(fusionUp(src, size, threads), up));
            }
        }
    }

    void pyramidEdges()
    {
        // A 1 x 1 reduce is the pixel itself (16 x 16 / 256).
        cv::Mat one(1, 1, CV_32FC3, cv::Scalar(10, 20, 30));
        const cv::Mat down = fusionDown(one, 1);
        QCOMPARE(down.at<cv::Vec3f>(0, 0), cv::Vec3f(10, 20, 30));
        // A one-pixel-wide constant expands to the constant.
        cv::Mat column(4, 1, CV_32FC1, cv::Scalar(42.5));
        // Four source rows do not divide evenly among three threads, so the seams between bands
        // are covered along with the edges.
        const cv::Mat up = fusionUp(column, cv::Size(2, 8), 3);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 2; ++x)
                QCOMPARE(up.at<float>(y, x), 42.5f);
    }

    void emptyBandWritesNothing()
    {
        // Adding any row would turn its 5 into 6.
        Plane dst(6, 5.0f), src(6, 1.0f);
        runOneBand("HDRArrayOperator", 2, 3,
                   {{"startN", 2}, {"endN", 2}, {"width", 2}, {"channels", 1}, {"type", "add"},
                    {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}},
                   false);
        // A start beyond the end must count as empty too.
        runOneBand("HDRArrayOperator", 2, 3,
                   {{"startN", 3}, {"endN", 1}, {"width", 2}, {"channels", 1}, {"type", "add"},
                    {"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}},
                   false);
        QCOMPARE(dst, Plane(6, 5.0f));
    }

    void weights()
    {
        const float dark[3] = {0.0f, 0.0f, 0.0f}, white[3] = {1.0f, 1.0f, 1.0f};
        const float colour[3] = {0.2f, 0.5f, 0.9f};
        // Saturation of the colour pixel, mean 0.5333.
        const float m = (0.2f + 0.5f + 0.9f) / 3.0f;
        // The squared differences are summed without dividing by 3: 0.1111 + 0.0011 + 0.1344 =
        // 0.2467, whose root is about 0.4967.
        const float sat = float(std::sqrt(double((0.2f - m) * (0.2f - m) + (0.5f - m) * (0.5f - m) + (0.9f - m) * (0.9f - m))));
        // wexp 0: exposure plays no part, even at 0 and 1 (a grey pixel's weight is
        // contrast x 0 + 1e-12 with wsat 1).
        QCOMPARE(fusionWeight(dark, 3.0f, 1, 1, 0), 1e-12f);
        // With wsat 0, the zero saturation of white does not cancel the contrast. QCOMPARE
        // compares floats relatively, so a bare 1e-12 is told apart from 0, but next to 3 it
        // vanishes in rounding.
        QCOMPARE(fusionWeight(white, 3.0f, 1, 0, 0), 3.0f + 1e-12f);
        QCOMPARE(fusionWeight(colour, 2.0f, 1, 1, 0), 2.0f * sat + 1e-12f);
        // No contrast: exactly 1e-12.
        QCOMPARE(fusionWeight(colour, 0.0f, 1, 1, 0), 1e-12f);
        // 1.9 acts as 1, 0.7 as 0.
        QCOMPARE(fusionWeight(colour, 2.0f, 1.9f, 0.7f, 0), 2.0f + 1e-12f);
        // Well-exposedness at 0.5 is 1, at 0 exp(-3.125) per channel.
        const float mid[3] = {0.5f, 0.5f, 0.5f};
        QCOMPARE(fusionWeight(mid, 1.0f, 0, 0, 1), 1.0f + 1e-12f);
        // 0.25 is the squared distance of 0 from 0.5. The result is about 0.0439, and the three
        // channels multiply to about 8.5e-5.
        const float e0 = float(std::exp(double(0.25f / -0.08f)));
        QCOMPARE(fusionWeight(dark, 1.0f, 0, 0, 1), e0 * e0 * e0 + 1e-12f);

        // "weight_sum" accumulates over two runs.
        Plane src{0.2f, 0.5f, 0.9f, 0.1f, 0.1f, 0.1f}, con{1.0f, 5.0f}, weight(2), sum{0.5f, 0.25f};
        // Each run overwrites the weights but adds to the sum, which therefore needs its starting
        // value before the first run.
        for (int run = 0; run < 2; ++run)
            runPlanes("HDRCalcsWeights", 2, 1, 1,
                      {{"src", tmPtr(src.data())}, {"contrast", tmPtr(con.data())}, {"weight", tmPtr(weight.data())},
                       {"weight_sum", tmPtr(sum.data())}, {"width", 2}, {"channels", 3}, {"wcon", 1.0f},
                       {"wsat", 1.0f}, {"wexp", 0.0f}},
                      2);
        QCOMPARE(weight[0], sat + 1e-12f);
        QCOMPARE(sum[0], 0.5f + weight[0] + weight[0]);
        // The second pixel is grey, so its contrast of 5 is multiplied by a saturation of 0 and
        // each run adds only the 1e-12.
        QCOMPARE(sum[1], 0.25f + 2e-12f);
    }

    void applyAndMultiply()
    {
        Plane image{1, 2, 3, 4, 5, 6}, weight{0.5f, 2.0f};
        // One weight scales all three channels of its pixel: 2.0 turns 4, 5, 6 into 8, 10, 12.
        runPlanes("HDRApplyWeights", 2, 1, 1, {{"image", tmPtr(image.data())}, {"weight", tmPtr(weight.data())}, {"width", 2}}, 1);
        QCOMPARE(image, (Plane{0.5f, 1, 1.5f, 8, 10, 12}));
        // Works in place on the result above, now laid out as one pixel by two rows, so the
        // expected values depend on this order.
        runPlanes("HDRMultiply", 1, 2, 2, {{"src", tmPtr(image.data())}, {"value", 2.0f}, {"width", 1}}, 2);
        QCOMPARE(image, (Plane{1, 2, 3, 16, 20, 24}));
    }

    void arrayOperator_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVector<float>>("expected");
        // dst (4, -1, 2, 0.5) with src (2, 3, -2, 0.5).
        QTest::newRow("add") << "add" << QVector<float>{6, 2, 0, 1};
        // dst is the left operand: -1 - 3 = -4.
        QTest::newRow("minus") << "minus" << QVector<float>{2, -4, 4, 0};
        QTest::newRow("multiply") << "multiply" << QVector<float>{8, -3, -4, 0.25f};
        QTest::newRow("copy") << "copy" << QVector<float>{2, 3, -2, 0.5f};
        QTest::newRow("square ignores dst") << "square" << QVector<float>{4, 9, 4, 0.25f};
        // Names are matched with their case, and an unknown one leaves dst as it was.
        QTest::newRow("Add does nothing") << "Add" << QVector<float>{4, -1, 2, 0.5f};
        QTest::newRow("empty does nothing") << "" << QVector<float>{4, -1, 2, 0.5f};
    }
    void arrayOperator()
    {
        QFETCH(QString, type);
        QFETCH(QVector<float>, expected);
        Plane dst{4, -1, 2, 0.5f}, src{2, 3, -2, 0.5f};
        runPlanes("HDRArrayOperator", 1, 2, 2,
                  {{"src", tmPtr(src.data())}, {"dst", tmPtr(dst.data())}, {"width", 1}, {"channels", 2}, {"type", type}},
                  2);
        QCOMPARE(QVector<float>(dst.begin(), dst.end()), expected);
    }

    void arrayConvert()
    {
        Plane f{0.99f, 255.0f, 300.7f, -1.5f, 254.9f, 0.7f};
        // 9 is not among the expected bytes, so an unwritten one is noticed.
        std::vector<uint8_t> bytes(6, 9);
        runPlanes("HDRArrayConvert", 2, 1, 1,
                  {{"src", tmPtr(f.data())}, {"dst", tmPtr(bytes.data())}, {"width", 2}, {"channels", 3},
                   {"stype", CV_32FC3}, {"dtype", CV_8UC3}},
                  1);
        // The fraction is dropped and the integer wraps: 300.7 becomes 300 - 256 = 44 and -1.5
        // becomes -1, stored as 255. A saturating conversion would give 255 and 0.
        QCOMPARE(bytes, (std::vector<uint8_t>{0, 255, 44, 255, 254, 0}));
        Plane back(6, -1.0f);
        runPlanes("HDRArrayConvert", 2, 1, 1,
                  {{"src", tmPtr(bytes.data())}, {"dst", tmPtr(back.data())}, {"width", 2}, {"channels", 3},
                   {"stype", CV_8UC3}, {"dtype", CV_32FC3}},
                  1);
        QCOMPARE(back, (Plane{0, 255, 44, 255, 254, 0}));
        // Another pair of types writes nothing.
        runPlanes("HDRArrayConvert", 2, 1, 1,
                  {{"src", tmPtr(bytes.data())}, {"dst", tmPtr(back.data())}, {"width", 2}, {"channels", 3},
                   {"stype", CV_8UC3}, {"dtype", CV_32FC1}},
                  1);
        QCOMPARE(back, (Plane{0, 255, 44, 255, 254, 0}));
    }

    void convertImageIgnoresAlpha()
    {
        // This format is not premultiplied, so the pixel with alpha 0 keeps its colour bytes.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 255, 255, 128));
        image.setPixel(1, 0, qRgba(10, 20, 30, 0));
        Plane dst(6, -1.0f);
        FilterWorkerController controller(2);
        PlaneWorker worker;
        worker.kernel = "HDRConvertImage";
        // This key is the float plane that the kernel fills; worker.dst below is the image.
        worker.keys = {{"dst", tmPtr(dst.data())}};
        worker.pixelRows = true;
        worker.dst = image;
        controller.processImage(nullptr, &worker, image, ActionProperty("HDRConvertImage", {}), 0, 0, 100);
        // The floats come out as blue, green, red, and neither alpha 128 nor alpha 0 scales them.
        QCOMPARE(dst, (Plane{255, 255, 255, 30, 20, 10}));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp.
LV_TEST_CLASS(TstFusionKernels)
#include "tst_fusionkernels.moc"
