// The flood fill worker: what a contiguous fill reaches and where it stops, the
// whole-image cut, the tolerance ramp, its four colour differences, the kept Lab
// table, and the soft-edge helpers.
#include "ColorUtil.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {

using Distance = double (*)(float, float, float, float, float, float);

QImage floodPhoto(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QImage floodMask(const QSize &size, int value = 255)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(uint(value));
    return mask;
}

// A smooth colour field with every pixel different.
QImage floodField(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(90 + 3 * x, 120 + 2 * y, 60 + x + y));
    return image;
}

int floodByte(const QImage &mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

struct FloodRun
{
    FilterWorkerController controller{2};
    std::unique_ptr<FilterCutoutFloodfillWorker> worker = std::make_unique<FilterCutoutFloodfillWorker>();
    FloodRun() { worker->setController(&controller); }
    ~FloodRun() { worker->setController(nullptr); }

    QImage fill(const QImage &image, QVariantMap parameters)
    {
        return worker->processImage(worker->prepareSourceImage(image), parameters, 0, 100);
    }
};

QVariantMap floodParameters(QRgb colour, int tolerance, bool contiguous, const QImage &mask,
                            const QPoint &point = QPoint(0, 0), int feathering = 0, int type = 1)
{
    return {{"color", uint(colour)},   {"type", type},         {"contiguous", contiguous},
            {"mask", mask},            {"point", point},       {"tolerance", tolerance},
            {"feathering", feathering}};
}

// The byte a pixel should get, from the published thresholds of tolerance 50 and
// feathering 100 (upper 19.8, lower 13.2) or the given ones, worked out here.
int expectedByte(QRgb pixel, QRgb colour, Distance distance, double upper, double lower, int maskByte)
{
    float l1, a1, b1, l2, a2, b2;
    ColorUtil::RgbToLab(qRed(colour), qGreen(colour), qBlue(colour), l1, a1, b1);
    ColorUtil::RgbToLab(qRed(pixel), qGreen(pixel), qBlue(pixel), l2, a2, b2);
    const double d = std::abs(float(distance(l1, a1, b1, l2, a2, b2)));
    if (!(d < upper))
        return maskByte;
    const int keep = d <= lower ? 0 : int((d - lower) / (upper - lower) * 255);
    return qMin(maskByte, keep);
}

} // namespace

class TstFloodFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toleranceZeroSelectsNothing_data()
    {
        QTest::addColumn<bool>("contiguous");
        QTest::newRow("contiguous") << true;
        QTest::newRow("whole image") << false;
    }
    void toleranceZeroSelectsNothing()
    {
        QFETCH(bool, contiguous);
        FloodRun run;
        const QImage photo = floodPhoto(QSize(12, 9), 0xff336699u);
        const QImage out = run.fill(photo, floodParameters(0xff336699u, 0, contiguous, floodMask(photo.size()), QPoint(3, 3)));
        QCOMPARE(out, floodMask(photo.size()));
    }

    // Feathering 0: every byte is 0 or the input's; a pixel of the fill colour is
    // always taken, one far from it never.
    void featheringZeroIsHard_data()
    {
        QTest::addColumn<bool>("contiguous");
        QTest::newRow("contiguous") << true;
        QTest::newRow("whole image") << false;
    }
    void featheringZeroIsHard()
    {
        QFETCH(bool, contiguous);
        FloodRun run;
        const QImage photo = floodField(QSize(30, 20));
        QImage mask = floodMask(photo.size(), 255);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; x += 3)
                mask.scanLine(y)[x] = 170;
        const QRgb colour = photo.pixel(10, 10);
        const QImage out = run.fill(photo, floodParameters(colour, 40, contiguous, mask, QPoint(10, 10)));
        int taken = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const int b = floodByte(out, x, y);
                QVERIFY2(b == 0 || b == floodByte(mask, x, y), qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(b)));
                taken += b == 0;
            }
        QCOMPARE(floodByte(out, 10, 10), 0);
        QCOMPARE(floodByte(out, 29, 0), floodByte(mask, 29, 0));
        QVERIFY(taken > 10);
    }

    void thresholdsOfToleranceAndFeathering()
    {
        const FilterCutoutFloodfillWorker::Thresholds t(50, 100);
        QVERIFY(qAbs(t.upper - 19.8) < 1e-9);
        QVERIFY(qAbs(t.lower - 13.2) < 1e-9);
        QVERIFY(qAbs(t.band - 6.6) < 1e-9);
    }

    // Tolerance 50 with feathering 100 over a field: every byte as the ramp from
    // 13.2 to 19.8 gives it, in both modes (the field is one connected region).
    void featheredRamp_data()
    {
        QTest::addColumn<bool>("contiguous");
        QTest::newRow("contiguous") << true;
        QTest::newRow("whole image") << false;
    }
    void featheredRamp()
    {
        QFETCH(bool, contiguous);
        FloodRun run;
        // Pixels 0.5 apart in L* along a grey ramp: the differences run through the
        // whole band.
        QImage photo(60, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 60; ++x)
            photo.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
        const QRgb colour = photo.pixel(0, 0);
        const QImage out =
            run.fill(photo, floodParameters(colour, 50, contiguous, floodMask(photo.size()), QPoint(0, 0), 100));
        int partial = 0;
        for (int x = 0; x < 60; ++x) {
            const int expected = expectedByte(photo.pixel(x, 0), colour, &ColorUtil::colorDistanceCie1976, 19.8, 13.2, 255);
            QCOMPARE(floodByte(out, x, 0), expected);
            partial += expected > 0 && expected < 255;
        }
        QVERIFY(partial >= 3);
    }

    // A contiguous fill stops at mask bytes 0 and at a one-pixel diagonal line; the
    // whole-image cut takes both sides.
    void barriers_data()
    {
        QTest::addColumn<bool>("diagonal");
        QTest::addColumn<bool>("contiguous");
        QTest::newRow("diagonal line, contiguous") << true << true;
        QTest::newRow("diagonal line, whole image") << true << false;
        QTest::newRow("mask wall, contiguous") << false << true;
        QTest::newRow("mask wall, whole image") << false << false;
    }
    void barriers()
    {
        QFETCH(bool, diagonal);
        QFETCH(bool, contiguous);
        FloodRun run;
        const QRgb grey = 0xff808080u;
        QImage photo = floodPhoto(QSize(9, 9), grey);
        QImage mask = floodMask(photo.size());
        for (int i = 0; i < 9; ++i) {
            if (diagonal && i <= 4)
                photo.setPixel(i, 4 - i, 0xff000000u);
            if (!diagonal)
                mask.scanLine(i)[4] = 0;
        }
        const QImage out = run.fill(photo, floodParameters(grey, 30, contiguous, mask, QPoint(8, 8)));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool barrier = diagonal ? x + y == 4 : x == 4;
                const bool farSide = diagonal ? x + y < 4 : x < 4;
                int expected = 0;
                if (barrier)
                    expected = floodByte(mask, x, y);
                else if (farSide && contiguous)
                    expected = 255;
                QVERIFY2(floodByte(out, x, y) == expected,
                         qPrintable(QStringLiteral("%1,%2: %3 not %4").arg(x).arg(y).arg(floodByte(out, x, y)).arg(expected)));
            }
    }

    void seedOnMaskZeroFillsFromItsRight()
    {
        FloodRun run;
        const QImage photo = floodPhoto(QSize(9, 1), 0xff406080u);
        QImage mask = floodMask(photo.size());
        mask.scanLine(0)[3] = 0;
        const QImage out = run.fill(photo, floodParameters(0xff406080u, 20, true, mask, QPoint(3, 0)));
        for (int x = 0; x < 9; ++x)
            QCOMPARE(floodByte(out, x, 0), x < 3 ? 255 : 0);
    }

    // A photo large enough for the fill to go in bands of rows gives the serial
    // scan-line fill's region: blobs of colour in noise, walls of mask 0 that
    // cross the bands' boundaries, seeds in each band, a seed on mask 0. Noise of
    // its own in each channel gives tens of thousands of colours, more than a band
    // keeps the tests of, some in tolerance and some not. A region closed in a box
    // of mask 0 or of tolerance 60 is a small part of the picture, which the fill
    // takes from the seed alone; one of tolerance 300 most of it, which goes to the
    // bands, as does every feathered one. On 1, 3, 4 and 8 threads.
    void bandsGiveTheScanlineRegion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("channelNoise");
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("feathering");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("boxed");
        QTest::addColumn<int>("tolerance");
        const QSize two(800, 720);
        // Odd sizes: three bands, of 292, 292 and 293 rows.
        const QSize three(901, 877);
        QTest::newRow("top band, CIE76, hard") << two << false << QPoint(5, 5) << 1 << 0 << 4 << false << 60;
        QTest::newRow("top band, CIE76, feathered") << two << false << QPoint(5, 5) << 1 << 60 << 4 << false << 60;
        QTest::newRow("bottom band, CIEDE2000, feathered") << two << false << QPoint(700, 690) << 3 << 40 << 4 << false << 60;
        QTest::newRow("middle, CMC, hard") << two << false << QPoint(402, 352) << 4 << 0 << 4 << false << 60;
        QTest::newRow("on mask 0") << two << false << QPoint(300, 200) << 1 << 0 << 4 << false << 60;
        QTest::newRow("odd size, last band, CIE76, hard") << three << true << QPoint(5, 870) << 1 << 0 << 4 << false << 60;
        QTest::newRow("odd size, middle band, CIEDE2000, feathered")
            << three << true << QPoint(450, 440) << 3 << 50 << 4 << false << 60;
        QTest::newRow("odd size, first band, CIE94, hard") << three << true << QPoint(890, 3) << 2 << 0 << 4 << false << 60;
        QTest::newRow("odd size, CIE76, hard, 1 thread") << three << true << QPoint(5, 870) << 1 << 0 << 1 << false << 60;
        QTest::newRow("odd size, CIE76, hard, 8 threads") << three << true << QPoint(5, 870) << 1 << 0 << 8 << false << 60;
        QTest::newRow("boxed, odd size, CIE76, 1 thread") << three << true << QPoint(451, 439) << 1 << 0 << 1 << true << 60;
        QTest::newRow("boxed, odd size, CIE76, 3 threads") << three << true << QPoint(451, 439) << 1 << 0 << 3 << true << 60;
        QTest::newRow("boxed, odd size, CMC, 8 threads") << three << true << QPoint(451, 439) << 4 << 0 << 8 << true << 60;
        QTest::newRow("boxed on the box's left wall, CIE76, 3 threads")
            << three << true << QPoint(380, 439) << 1 << 0 << 3 << true << 60;
        QTest::newRow("boxed, feathered, 3 threads") << three << true << QPoint(451, 439) << 1 << 50 << 3 << true << 60;
        QTest::newRow("wide, odd size, CIE76, 1 thread") << three << true << QPoint(5, 870) << 1 << 0 << 1 << false << 300;
        QTest::newRow("wide, odd size, CIE76, 3 threads") << three << true << QPoint(450, 440) << 1 << 0 << 3 << false << 300;
        QTest::newRow("wide, CIE94, 8 threads") << two << false << QPoint(700, 690) << 2 << 0 << 8 << false << 300;
    }
    void bandsGiveTheScanlineRegion()
    {
        QFETCH(QSize, size);
        QFETCH(bool, channelNoise);
        QFETCH(QPoint, seed);
        QFETCH(int, type);
        QFETCH(int, feathering);
        QFETCH(int, threads);
        QFETCH(bool, boxed);
        QFETCH(int, tolerance);
        QImage photo(size, QImage::Format_ARGB32_Premultiplied);
        quint32 random = 99;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                random = random * 1664525u + 1013904223u;
                const int n = channelNoise ? int(random >> 27) - 16 : int(random >> 28) - 8;
                const int n2 = channelNoise ? int((random >> 20) & 31) - 16 : n;
                const int n3 = channelNoise ? int((random >> 15) & 31) - 16 : n;
                // Two colours in wavy stripes, with noise that makes ragged edges.
                const bool warm = std::sin(x / 37.0 + 3 * std::sin(y / 53.0)) > 0.3 * std::sin(y / 11.0);
                photo.setPixel(x, y, warm ? qRgb(200 + n, 120 + n2, 60 + n3) : qRgb(70 + n, 130 + n2, 190 + n3));
            }
        QImage mask = floodMask(size);
        for (int y = 0; y < size.height(); ++y) {
            // A wall with gaps down column 300, and a diagonal one.
            if (y % 97 > 3)
                mask.scanLine(y)[300] = 0;
            if (y < size.width())
                mask.scanLine(y)[qMin(y + 100, size.width() - 1)] = 0;
            mask.scanLine(y)[(y * 7) % size.width()] = 77;
        }
        // A box of mask 0 from (380, 380) to (520, 500), open at neither side.
        if (boxed)
            for (int y = 380; y <= 500; ++y)
                for (int x = 380; x <= 520; ++x)
                    if (y == 380 || y == 500 || x == 380 || x == 520)
                        mask.scanLine(y)[x] = 0;
        FilterWorkerController controller(threads);
        FilterCutoutFloodfillWorker worker;
        worker.setController(&controller);
        const QImage source = worker.prepareSourceImage(photo);
        const QVariantMap parameters =
            floodParameters(photo.pixel(seed), tolerance, true, mask, seed, feathering, type);
        const QImage banded = worker.processImage(source, parameters, 0, 100);
        QVERIFY(worker.initStack(size.width(), size.height()));
        const QImage serial = worker.floodFillScanlineStack(source, parameters);
        worker.releaseStack();
        worker.setController(nullptr);
        int taken = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (floodByte(banded, x, y) != floodByte(serial, x, y))
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3 not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(floodByte(banded, x, y))
                                         .arg(floodByte(serial, x, y))));
                taken += floodByte(serial, x, y) < floodByte(mask, x, y) ? 1 : 0;
            }
        // The region is a real part of the photo, not all or nothing.
        const int pixels = size.width() * size.height();
        QVERIFY(taken > (boxed ? 300 : tolerance > 60 ? pixels / 2 : 1000));
        QVERIFY(taken < (boxed ? 139 * 119 : tolerance > 60 ? pixels : pixels / 2));
    }

    // The stack holds every pixel and the seed: a single pixel is filled, and so is
    // a region the size of the whole picture.
    void stackHoldsTheWholeRegion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("1 x 7") << QSize(1, 7);
        QTest::newRow("64 x 48") << QSize(64, 48);
    }
    void stackHoldsTheWholeRegion()
    {
        QFETCH(QSize, size);
        FloodRun run;
        const QImage photo = floodPhoto(size, 0xff20a040u);
        const QImage out = run.fill(photo, floodParameters(0xff20a040u, 10, true, floodMask(size), QPoint(0, size.height() - 1)));
        QCOMPARE(out, floodMask(size, 0));
        FilterCutoutFloodfillWorker worker;
        QVERIFY(worker.initStack(size.width(), size.height()));
        int pushed = 0;
        while (worker.push(pushed % size.width(), pushed / size.width() % size.height()))
            ++pushed;
        QCOMPARE(pushed, size.width() * size.height() + 1);
        int a = -1, b = -1;
        QVERIFY(worker.pop(a, b));
        QCOMPARE(QPoint(a, b), QPoint((pushed - 1) % size.width(), (pushed - 1) / size.width() % size.height()));
    }

    // A click beside the picture, or a mask that does not fit it.
    void outsideInput()
    {
        FloodRun run;
        const QImage photo = floodPhoto(QSize(8, 6), 0xff102030u);
        QImage mask = floodMask(photo.size());
        mask.scanLine(2)[2] = 77;
        QCOMPARE(run.fill(photo, floodParameters(0xff102030u, 20, true, mask, QPoint(8, 0))), mask);
        QCOMPARE(run.fill(photo, floodParameters(0xff102030u, 20, true, mask, QPoint(-1, 3))), mask);
        // A missing or mis-sized mask reads as all 255.
        QVariantMap missing = floodParameters(0xff102030u, 20, true, QImage(), QPoint(1, 1));
        missing.remove("mask");
        QCOMPARE(run.fill(photo, missing), floodMask(photo.size(), 0));
        QCOMPARE(run.fill(photo, floodParameters(0xff102030u, 20, false, floodMask(QSize(3, 3)), QPoint(1, 1))),
                 floodMask(photo.size(), 0));
    }

    // Without a controller no kernel runs: the contiguous fill makes its table on
    // the calling thread, the whole-image cut leaves the mask as it was.
    void withoutAController()
    {
        const QImage photo = floodField(QSize(20, 12));
        const QRgb colour = photo.pixel(5, 5);
        FloodRun withController;
        const QVariantMap contiguous = floodParameters(colour, 40, true, floodMask(photo.size()), QPoint(5, 5));
        const QImage expected = withController.fill(photo, contiguous);
        FilterCutoutFloodfillWorker alone;
        QCOMPARE(alone.processImage(photo, contiguous, 0, 100), expected);
        QVERIFY(floodByte(expected, 5, 5) == 0);
        QImage mask = floodMask(photo.size());
        mask.scanLine(3)[3] = 9;
        QCOMPARE(alone.processImage(photo, floodParameters(colour, 40, false, mask, QPoint(5, 5)), 0, 100), mask);
    }

    void softeningHelpers()
    {
        QCOMPARE(FilterCutoutFloodfillWorker::maskBlurRadius(QSize(500, 2000)), 1);
        QCOMPARE(FilterCutoutFloodfillWorker::maskBlurRadius(QSize(501, 800)), 2);
        QCOMPARE(FilterCutoutFloodfillWorker::maskBlurRadius(QSize(800, 751)), 3);
        QCOMPARE(FilterCutoutFloodfillWorker::maskBlurRadius(QSize(1001, 1001)), 4);
        const uchar *lut = FilterCutoutFloodfillWorker::maskBlurLut();
        QCOMPARE(int(lut[0]), 0);
        QCOMPARE(int(lut[127]), 0);
        QCOMPARE(int(lut[128]), 1);
        QCOMPARE(int(lut[129]), 3);
        QCOMPARE(int(lut[255]), 255);
    }

    // The soft copy: 0 deep inside the filled square, 255 well outside, a ramp
    // beyond its edge.
    void softCopy()
    {
        FloodRun run;
        QImage photo = floodPhoto(QSize(40, 40), 0xffffffffu);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                photo.setPixel(x, y, 0xff000000u);
        QImage soft;
        QVariantMap parameters = floodParameters(0xff000000u, 20, true, floodMask(photo.size()), QPoint(20, 20));
        parameters.insert("maskBlurPtr", QVariant::fromValue(static_cast<void *>(&soft)));
        const QImage out = run.fill(photo, parameters);
        QCOMPARE(floodByte(out, 10, 20), 0);
        QCOMPARE(floodByte(out, 9, 20), 255);
        QCOMPARE(soft.size(), photo.size());
        QCOMPARE(soft.format(), QImage::Format_Alpha8);
        QCOMPARE(floodByte(soft, 20, 20), 0);
        QCOMPARE(floodByte(soft, 2, 20), 255);
        QVERIFY(floodByte(soft, 10, 20) == 0 && floodByte(soft, 9, 20) < 255);
    }

    // The Lab table of the first run serves later runs on a source of that size
    // until reset().
    void labTableKeptUntilReset()
    {
        FloodRun run;
        const QImage red = floodPhoto(QSize(10, 10), 0xffff0000u);
        const QImage blue = floodPhoto(QSize(10, 10), 0xff0000ffu);
        QCOMPARE(run.fill(red, floodParameters(0xffff0000u, 20, true, floodMask(red.size()), QPoint(5, 5))),
                 floodMask(red.size(), 0));
        // The kept table is still the red picture's: blue is far from it.
        QCOMPARE(run.fill(blue, floodParameters(0xff0000ffu, 20, true, floodMask(blue.size()), QPoint(5, 5))),
                 floodMask(blue.size(), 255));
        run.worker->reset(QVariant());
        QCOMPARE(run.fill(blue, floodParameters(0xff0000ffu, 20, true, floodMask(blue.size()), QPoint(5, 5))),
                 floodMask(blue.size(), 0));
    }

    // Each type picks its difference; on the calling thread and on the kernels the
    // masks agree.
    void differenceTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("contiguous");
        QTest::addColumn<void *>("distance");
        const auto row = [](const char *name, int type, bool contiguous, Distance d) {
            QTest::newRow(name) << type << contiguous << reinterpret_cast<void *>(d);
        };
        row("2 CIE94, contiguous", 2, true, &ColorUtil::colorDistanceCie94);
        row("3 CIEDE2000, contiguous", 3, true, &ColorUtil::colorDistanceCieDe2000);
        row("4 CMC, contiguous", 4, true, &ColorUtil::colorDistanceCmc);
        row("1 CIE76, contiguous", 1, true, &ColorUtil::colorDistanceCie1976);
        row("7 CIE76, contiguous", 7, true, &ColorUtil::colorDistanceCie1976);
        row("2 CIE94, whole image", 2, false, &ColorUtil::colorDistanceCie94);
        row("3 CIEDE2000, whole image", 3, false, &ColorUtil::colorDistanceCieDe2000);
        row("4 CMC, whole image", 4, false, &ColorUtil::colorDistanceCmc);
        row("0 CIE76, whole image", 0, false, &ColorUtil::colorDistanceCie1976);
    }
    void differenceTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, contiguous);
        QFETCH(void *, distance);
        const auto d = reinterpret_cast<Distance>(distance);
        FloodRun run;
        const QImage photo = floodField(QSize(24, 16));
        const QRgb colour = photo.pixel(6, 8);
        const Distance cie76 = &ColorUtil::colorDistanceCie1976;
        const QVariantMap parameters = floodParameters(colour, 60, contiguous, floodMask(photo.size()), QPoint(6, 8), 100, type);
        const QImage kernels = run.fill(photo, parameters);
        int differentFromCie76 = 0;
        const FilterCutoutFloodfillWorker::Thresholds t(60, 100);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const int expected = expectedByte(photo.pixel(x, y), colour, d, t.upper, t.lower, 255);
                // The contiguous fill takes part of what the whole-image cut takes.
                if (contiguous)
                    QVERIFY(floodByte(kernels, x, y) == 255 || floodByte(kernels, x, y) == expected);
                else
                    QCOMPARE(floodByte(kernels, x, y), expected);
                differentFromCie76 += expectedByte(photo.pixel(x, y), colour, d, t.upper, t.lower, 255)
                                      != expectedByte(photo.pixel(x, y), colour, cie76, t.upper, t.lower, 255);
            }
        QCOMPARE(differentFromCie76 > 0, d != cie76);
        QVariantMap onThisThread = parameters;
        onThisThread.insert("noThread", true);
        run.worker->reset(QVariant());
        QCOMPARE(run.fill(photo, onThisThread), kernels);
    }
};

LV_TEST_CLASS(TstFloodFill)
#include "tst_floodfill.moc"
