#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"
#include "AddressSpaceLimit.h"
#include "FilterCannyEdgeWorker.h"
#include "FilterEdgeWorker.h"
#include "KernelShortcuts.h"

#include <QRandomGenerator>

#include <iterator>
#include <vector>

namespace {

QImage edgeRun(FilterWorkerControllerHolder &holder, FilterWorker &worker, const QImage &src,
               const QVariantMap &parameters)
{
    return WorkerHarness::process(holder, &worker, src, parameters).image;
}

// An opaque grey image from rows of grey values.
QImage greyRows(const std::vector<std::vector<int>> &rows)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            KernelHarness::setAt(image, x, y, qRgba(v, v, v, 255));
        }
    }
    return image;
}

// A blurred grey image for the edge map's gradient step, pixel by pixel from a few
// patterns in blocks: flat grey, gentle slopes of small gradients in all
// directions, random grey, and random translucent grey (grey at most alpha);
// across them a bright line through the first column and a dark one through the
// last row, so that strong edges run along the border.
QImage cannyFixture(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = 255;
            int v;
            switch ((x / 6 + y / 5) % 4) {
            case 0:
                v = 120;
                break;
            case 1:
                v = 128 + ((x * 3 - y * 2) * int(seed % 5 + 1)) / 4 % 100;
                break;
            case 2:
                v = int(rng.bounded(256));
                break;
            default:
                a = int(rng.bounded(256));
                v = int(rng.bounded(a + 1));
                break;
            }
            if (x == 0)
                v = a = 255;
            if (y == h - 1 && h > 2)
                v = 0;
            KernelHarness::setAt(image, x, y, qRgba(v, v, v, a));
        }
    }
    return image;
}

} // namespace

class TstEdgeWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without room for its images the run fails before any kernel. First
    // in the class: no filter thread has made a malloc arena yet whose reserve
    // could still serve the buffer under the cap. Without a controller a run that
    // went on would return its unwritten result instead of a null image.
    void cannyWithoutRoomForItsImages()
    {
        const QImage src = WorkerHarness::grey(2000, 1500, 90);
        FilterCannyEdgeWorker worker;
        {
            const LvTest::AddressSpaceLimit limit(quint64(8) << 20);
            QVERIFY(limit.isSet());
            QVERIFY(worker.processImage(src, {}, 0, 100).isNull());
        }
        QVERIFY(!worker.processImage(src, {}, 0, 100).isNull());
    }

    void cannyAmount_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("sameAsNine");
        QTest::newRow("absent") << QVariantMap() << true;
        QTest::newRow("0") << QVariantMap{{"amount", 0}} << true;
        QTest::newRow("0 reversed") << QVariantMap{{"amount", 0}, {"reverse", true}} << false;
        QTest::newRow("50") << QVariantMap{{"amount", 50}} << false;
    }
    void cannyAmount()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, sameAsNine);
        const QImage src = KernelHarness::randomPremultiplied(41, 23, 8);
        FilterWorkerControllerHolder holder(3);
        FilterCannyEdgeWorker worker;
        const QImage nine = edgeRun(holder, worker, src, {{"amount", 9}});
        const QImage out = edgeRun(holder, worker, src, parameters);
        QCOMPARE(out.size(), src.size());
        QCOMPARE(out == nine, sameAsNine);
    }

    // Without a gradient nothing is lifted: white, or black reversed. The Sobel
    // type draws a flat image white too.
    void flatImages_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("expected");
        QTest::newRow("canny") << "canny" << QVariantMap() << 255;
        QTest::newRow("canny reversed") << "canny" << QVariantMap{{"reverse", true}} << 0;
        QTest::newRow("edge type 0") << "edge" << QVariantMap{{"type", 0}} << 255;
        QTest::newRow("edge type 1 reversed") << "edge" << QVariantMap{{"type", 1}, {"reverse", true}} << 0;
    }
    void flatImages()
    {
        QFETCH(QString, worker);
        QFETCH(QVariantMap, parameters);
        QFETCH(int, expected);
        FilterWorkerControllerHolder holder(3);
        FilterCannyEdgeWorker canny;
        FilterEdgeWorker edge;
        FilterWorker &w = worker == "canny" ? static_cast<FilterWorker &>(canny) : edge;
        QCOMPARE(edgeRun(holder, w, WorkerHarness::grey(17, 11, 140), parameters),
                 WorkerHarness::grey(17, 11, expected));
    }

    // Type 1 is the Canny map with the same parameters; any other type the colour
    // Sobel edges, whose amount 0 is the plain gain of 50.
    void edgeTypes()
    {
        const QImage src = KernelHarness::randomPremultiplied(33, 21, 12);
        FilterWorkerControllerHolder holder(3);
        FilterCannyEdgeWorker canny;
        FilterEdgeWorker edge;
        QCOMPARE(edgeRun(holder, edge, src, {{"type", 1}, {"amount", 30}}),
                 edgeRun(holder, canny, src, {{"amount", 30}}));
        const QImage sobel = edgeRun(holder, edge, src, {{"type", 0}, {"amount", 50}});
        QCOMPARE(edgeRun(holder, edge, src, {{"type", 0}}), sobel);
        QCOMPARE(edgeRun(holder, edge, src, {{"type", 2}, {"amount", 0}}), sobel);
        QVERIFY(sobel != edgeRun(holder, canny, src, {{"amount", 50}}));
    }

    // The centre of a 3 x 3 magnitude (100) against the neighbour pair across its
    // direction: above and below 90, left and right 120, the rising diagonal 100
    // (a tie keeps it), the falling diagonal 101 and 50.
    void suppressionAcrossTheDirection_data()
    {
        QTest::addColumn<float>("angle");
        QTest::addColumn<int>("expected");
        QTest::newRow("0: above and below") << 0.0f << 100;
        QTest::newRow("22.4: above and below") << 22.4f << 100;
        QTest::newRow("22.5: rising diagonal") << 22.5f << 100;
        QTest::newRow("67.5: left and right") << 67.5f << 0;
        QTest::newRow("112.5: left and right") << 112.5f << 0;
        QTest::newRow("112.6: falling diagonal") << 112.6f << 0;
        QTest::newRow("157.5: falling diagonal") << 157.5f << 0;
        QTest::newRow("157.6: above and below") << 157.6f << 100;
        QTest::newRow("250: above and below") << 250.0f << 100;
    }
    void suppressionAcrossTheDirection()
    {
        QFETCH(float, angle);
        QFETCH(int, expected);
        const QImage magnitude = greyRows({{101, 90, 100}, {120, 100, 120}, {100, 90, 50}});
        std::vector<float> angles(9, 0.0f);
        angles[4] = angle;
        FilterCannyEdgeWorker worker;
        const ColorFixtures::Host host(worker);
        const QImage out = worker.nonMaxSuppImage(magnitude, angles.data());
        QCOMPARE(KernelHarness::at(out, 1, 1), qRgba(expected, expected, expected, 255));
    }

    void threshold_data()
    {
        QTest::addColumn<int>("magnitude");
        QTest::addColumn<int>("ridge");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("expected");
        QTest::newRow("on a ridge") << 100 << 9 << false << 5;
        QTest::newRow("ridge of 8") << 100 << 8 << false << 155;
        QTest::newRow("on a ridge, reversed") << 100 << 9 << true << 250;
        QTest::newRow("capped") << 200 << 255 << true << 255;
        QTest::newRow("nothing") << 0 << 0 << false << 255;
    }
    void threshold()
    {
        QFETCH(int, magnitude);
        QFETCH(int, ridge);
        QFETCH(bool, reverse);
        QFETCH(int, expected);
        FilterCannyEdgeWorker worker;
        const ColorFixtures::Host host(worker);
        const QImage out = worker.thresholdImage(WorkerHarness::grey(5, 3, magnitude), WorkerHarness::grey(5, 3, ridge),
                                                 {{"reverse", reverse}});
        QCOMPARE(out, WorkerHarness::grey(5, 3, expected));
    }

    // A step edge becomes one dark line at the default gain: the ridge of the
    // blurred step, lifted above the weaker gradient beside it.
    void stepEdgeGivesOneLine()
    {
        std::vector<std::vector<int>> rows(12, std::vector<int>(24, 20));
        for (auto &row : rows)
            std::fill(row.begin() + 12, row.end(), 230);
        FilterWorkerControllerHolder holder(3);
        FilterCannyEdgeWorker worker;
        const QImage out = edgeRun(holder, worker, greyRows(rows), {});
        for (int y = 0; y < 12; ++y) {
            int darkest = 0;
            for (int x = 1; x < 24; ++x) {
                if (qRed(KernelHarness::at(out, x, y)) < qRed(KernelHarness::at(out, darkest, y)))
                    darkest = x;
            }
            QVERIFY2(darkest == 11 || darkest == 12, qPrintable(QString::number(darkest)));
            QVERIFY(qRed(KernelHarness::at(out, darkest, y)) < 100);
            QCOMPARE(KernelHarness::at(out, 0, y), qRgba(255, 255, 255, 255));
        }
    }

    void cannyProgress()
    {
        ColorFixtures::KernelRecorder recorder({"ColorMatrix", "BlurGray", "CannyEdge"});
        FilterWorkerControllerHolder holder(2);
        FilterCannyEdgeWorker worker;
        QVERIFY(!edgeRun(holder, worker, KernelHarness::randomPremultiplied(20, 12, 2), {}).isNull());
        QCOMPARE(recorder.ranges(), (QStringList{"ColorMatrix 0-10", "BlurGray 10-60", "CannyEdge 60-70"}));
    }

    // The edge map's last step in one pass over row bands (CannyEdge) gives the
    // bytes of the gradient, suppression and threshold steps one at a time over
    // whole images on one thread: at odd sizes (one pixel wide or high, narrower and
    // wider than the vector steps), at 1, 3 and 8 threads, with and without AVX2,
    // for gains at the extremes (none, negative, the smallest, the largest), on
    // whole magnitudes (1) and beside them, both ways round.
    void cannyEdgeMatchesTheSteps()
    {
        const QSize sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 2}, {31, 17}, {33, 5}, {71, 37}};
        const int amounts[] = {0, -7, 1, 9, 50, 67, 10000};
        for (const QSize size : sizes) {
            const QImage src = cannyFixture(size.width(), size.height(), uint(size.width() * 7 + size.height()));
            for (const int amount : amounts) {
                for (const bool reverse : {false, true}) {
                    FilterCannyEdgeWorker steps;
                    const ColorFixtures::Host host(steps, 1);
                    std::vector<float> angles(size_t(size.width() * size.height()));
                    const QImage magnitude = steps.sobelImage(src, angles.data(), amount, 0, 0);
                    const QImage expected = steps.thresholdImage(magnitude, steps.nonMaxSuppImage(magnitude, angles.data()),
                                                                 {{"reverse", reverse}});
                    for (const int threads : {1, 3, 8}) {
                        for (const bool avx2 : {true, false}) {
                            KernelShortcuts::setAvx2(avx2);
                            FilterWorkerController controller(threads);
                            const QImage out = KernelHarness::run(controller, QStringLiteral("CannyEdge"),
                                                                  FilterParamSpec::Bands::Rows, src,
                                                                  {{"amount", amount}, {"reverse", reverse}});
                            KernelShortcuts::setAvx2(true);
                            if (out != expected)
                                QFAIL(qPrintable(QStringLiteral("%1 x %2, amount %3, reverse %4, %5 threads, avx2 %6")
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(amount)
                                                     .arg(reverse)
                                                     .arg(threads)
                                                     .arg(avx2)));
                        }
                    }
                }
            }
        }
    }

    // The suppression in row bands at odd sizes, with directions on and around the
    // sector bounds, against its rule: a pixel keeps its grey when it is at least
    // both neighbours across its edge (up and down below 22.5 or above 157.5
    // degrees, up-right and down-left below 67.5, left and right up to 112.5,
    // up-left and down-right above), neighbours outside repeating the border.
    void nonMaxSuppressionFollowsTheSectors()
    {
        const float bounds[] = {0.0f, 22.4f, 22.5f, 22.6f, 45.0f, 67.5f, 67.6f, 90.0f, 112.5f,
                                112.6f, 135.0f, 157.5f, 157.6f, 180.0f, 179.9f, 200.0f};
        for (const QSize size : {QSize(29, 13), QSize(1, 7), QSize(2, 5)}) {
            const int w = size.width();
            const int h = size.height();
            QImage magnitude(size, QImage::Format_ARGB32_Premultiplied);
            QRandomGenerator rng(uint(w * 31 + h));
            std::vector<float> angles(size_t(w * h));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int v = int(rng.bounded(6)) * 40;
                    KernelHarness::setAt(magnitude, x, y, qRgba(v, v, v, 255));
                    angles[size_t(y * w + x)] = bounds[rng.bounded(int(std::size(bounds)))];
                }
            }
            FilterWorkerController controller(3);
            const QImage out = KernelHarness::run(controller, QStringLiteral("CannyNonMaxSuppression"),
                                                  FilterParamSpec::Bands::Rows, magnitude,
                                                  {{"anglemap", QVariant::fromValue(static_cast<void *>(angles.data()))}});
            auto grey = [&](int x, int y) { return qRed(KernelHarness::at(magnitude, qBound(0, x, w - 1), qBound(0, y, h - 1))); };
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const float t = angles[size_t(y * w + x)];
                    int a;
                    int b;
                    if (t < 22.5f || t > 157.5f) {
                        a = grey(x, y - 1);
                        b = grey(x, y + 1);
                    } else if (t < 67.5f) {
                        a = grey(x + 1, y - 1);
                        b = grey(x - 1, y + 1);
                    } else if (t <= 112.5f) {
                        a = grey(x - 1, y);
                        b = grey(x + 1, y);
                    } else {
                        a = grey(x - 1, y - 1);
                        b = grey(x + 1, y + 1);
                    }
                    const int v = grey(x, y);
                    const int expected = v >= a && v >= b ? v : 0;
                    if (KernelHarness::at(out, x, y) != qRgba(expected, expected, expected, 255))
                        QFAIL(qPrintable(QStringLiteral("%1 x %2: pixel %3,%4").arg(w).arg(h).arg(x).arg(y)));
                }
            }
        }
    }
};

LV_TEST_CLASS(TstEdgeWorkers)
#include "tst_edgeworkers.moc"
