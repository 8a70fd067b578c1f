// The dehaze engine and its constant-time median.
#include "LvTest.h"

#include "FilterDehazeEngine.h"
#include "FilterMedianEngine.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

// The same seed gives the same plane, so a failing pixel can be reproduced by running the test
// again.
std::vector<unsigned char> dehazeRandomPlane(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<unsigned char> plane(size_t(w) * size_t(h));
    // The bound is exclusive: values run from 0 to 255 and fit the byte without wrapping.
    for (unsigned char &v : plane)
        v = static_cast<unsigned char>(rng.bounded(256u));
    return plane;
}

// The middle value of the (2r + 1)^2 samples around every pixel, coordinates
// clamped to the plane, by sorting.
std::vector<unsigned char> dehazeBruteMedian(const std::vector<unsigned char> &plane, int w, int h, int r)
{
    std::vector<unsigned char> out(plane.size());
    std::vector<unsigned char> window;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples left from the previous pixel would shift the middle of the sorted window.
            window.clear();
            // Clamping repeats edge samples instead of dropping them, so the count stays odd and
            // size() / 2 is the exact middle: radius 5 gives 121 samples and index 60, at a corner
            // as well.
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    window.push_back(plane[size_t(qBound(0, y + dy, h - 1)) * w + size_t(qBound(0, x + dx, w - 1))]);
            std::sort(window.begin(), window.end());
            out[size_t(y) * w + x] = window[window.size() / 2];
        }
    }
    return out;
}

// The fill takes the colour as a raw pixel value, so it must already be premultiplied. An opaque
// colour is the same either way.
QImage dehazeOpaque(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

class TstDehazeEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void airlightIsTheLargestByte()
    {
        std::vector<unsigned char> plane(30 * 20, 0);
        QCOMPARE(FilterDehazeEngine::estimateA(QSize(30, 20), plane.data()), 0);
        // Last column of row 17: one bright byte at a row's end has to be enough to raise the
        // result from 0 to 255.
        plane[17 * 30 + 29] = 255;
        QCOMPARE(FilterDehazeEngine::estimateA(QSize(30, 20), plane.data()), 255);
        // The plane still holds the 255 here, so the 0 comes from the empty size and not from the
        // data.
        QCOMPARE(FilterDehazeEngine::estimateA(QSize(30, 0), plane.data()), 0);
    }

    // Several stripes, a plane as narrow as one stripe, and a single row.
    void medianEqualsTheSortedWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("radius");
        QTest::newRow("64 x 40") << 64 << 40 << 5;
        // With radius 5 the window is 11 wide, more than the 10 columns, so clamping takes part at
        // every pixel.
        QTest::newRow("10 x 7, one stripe") << 10 << 7 << 5;
        QTest::newRow("37 x 1") << 37 << 1 << 5;
        QTest::newRow("2000 x 9, three stripes") << 2000 << 9 << 5;
        QTest::newRow("50 x 30, radius 2") << 50 << 30 << 2;
    }
    void medianEqualsTheSortedWindow()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, radius);
        // The seed depends on the size, which gives the rows different but repeatable planes: 10 x
        // 7 uses 10 * 131 + 7 = 1317.
        const std::vector<unsigned char> plane = dehazeRandomPlane(width, height, quint32(width * 131 + height));
        std::vector<unsigned char> out(plane.size(), 7);
        FilterMedianEngine::ctmf(plane.data(), out.data(), width, height, radius, 1);
        const std::vector<unsigned char> expected = dehazeBruteMedian(plane, width, height, radius);
        // Stops at the first mismatch. The reported index is y * width + x, so dividing by the
        // width gives the row and the remainder the column.
        for (size_t i = 0; i < out.size(); ++i)
            QVERIFY2(out[i] == expected[i], qPrintable(QStringLiteral("pixel %1: %2, not %3")
                                                           .arg(i).arg(out[i]).arg(expected[i])));
    }

    // Rows 3 .. 9 filtered as a plane of their own; the rows around them untouched.
    void medianOfSomeRows()
    {
        const int w = 23, h = 14;
        const std::vector<unsigned char> plane = dehazeRandomPlane(w, h, 5);
        std::vector<unsigned char> out(plane.size(), 9);
        // Both row bounds are inclusive: 3 .. 9 is seven rows, which is why the slice below ends
        // before row 10 and the reference is given height 7.
        FilterMedianEngine::ctmf_y(plane.data(), out.data(), w, 5, 1, 3, 9);
        const std::vector<unsigned char> rows(plane.begin() + 3 * w, plane.begin() + 10 * w);
        // Around row 3 the window would reach up to row 0 in the whole plane. In the slice it
        // clamps to row 3, so the result must not depend on the rows outside the range.
        const std::vector<unsigned char> expected = dehazeBruteMedian(rows, w, 7, 5);
        QVERIFY(std::equal(expected.begin(), expected.end(), out.begin() + 3 * w));
        QVERIFY(std::all_of(out.begin(), out.begin() + 3 * w, [](unsigned char v) { return v == 9; }));
        QVERIFY(std::all_of(out.begin() + 10 * w, out.end(), [](unsigned char v) { return v == 9; }));
    }

    void constantPlaneStays()
    {
        std::vector<unsigned char> plane(120 * 33, 77);
        // Starts at a value other than 77, so a pixel that is never written fails the comparison.
        std::vector<unsigned char> out(plane.size(), 0);
        FilterMedianEngine::ctmf(plane.data(), out.data(), 120, 33, 5, 1);
        QVERIFY(out == plane);
    }

    void veilNeverAboveTheDarkChannel()
    {
        const QSize size(90, 61);
        // The first 30 rows are overwritten with 180 .. 184 below; the other 31 stay random, so
        // smooth and noisy areas meet in one plane.
        std::vector<unsigned char> dark = dehazeRandomPlane(size.width(), size.height(), 11);
        // Smooth areas too, where the medians follow the dark channel closely.
        for (int i = 0; i < 90 * 30; ++i)
            dark[size_t(i)] = static_cast<unsigned char>(180 + i % 5);
        const std::vector<unsigned char> veil = FilterDehazeEngine::doSmooth(size, dark);
        QCOMPARE(veil.size(), dark.size());
        // A veil of zeros would meet the upper bound trivially, so at least one larger value is
        // required.
        bool someAboveZero = false;
        for (size_t i = 0; i < veil.size(); ++i) {
            QVERIFY2(veil[i] <= dark[i], qPrintable(QString::number(i)));
            someAboveZero = someAboveZero || veil[i] > 0;
        }
        QVERIFY(someAboveZero);
    }

    void dehazedPixels()
    {
        QImage source = dehazeOpaque(2, 1, qRgb(101, 100, 150));
        // The second pixel is translucent, and the image format needs its colours premultiplied
        // before they are stored raw.
        reinterpret_cast<QRgb *>(source.scanLine(0))[1] = qPremultiply(qRgba(120, 90, 60, 200));
        QImage out(source.size(), source.format());
        // Transmission 1 everywhere: the source as it was.
        std::vector<double> clear(2, 255.0);
        FilterDehazeEngine::getDehazed(source, out, clear.data(), 100);
        QCOMPARE(out, source);
        // Transmission 0 divides by 0.01: red 101 over airlight 100 becomes 200,
        // green stays at the airlight, blue and alpha reach 255.
        std::vector<double> none(2, 0.0);
        FilterDehazeEngine::getDehazed(source, out, none.data(), 100);
        // Red is (101 - 100) / 0.01 + 100 = 200, and blue would be 50 / 0.01 + 100 = 5100, cut to
        // 255.
        QCOMPARE(reinterpret_cast<const QRgb *>(out.constScanLine(0))[0], qRgba(200, 100, 255, 255));
    }

    // Every pixel of a pure red picture has a zero component: no haze, no change.
    void pureRedStays()
    {
        const QImage red = dehazeOpaque(40, 30, qRgb(255, 0, 0));
        QImage out(red.size(), red.format());
        // Cleared first, so equality with the source proves that the pixels were written.
        out.fill(0);
        FilterDehazeEngine::doDehaze(red, out);
        QCOMPARE(out, red);
        std::vector<unsigned char> veil(40 * 30, 0);
        // Airlight 0 is the edge case: a plain veil / airlight would be 0 / 0, yet the result has
        // to be exactly 255 everywhere.
        const std::vector<double> t = FilterDehazeEngine::estimateTransmission(red.size(), veil.data(), 0);
        QVERIFY(std::all_of(t.begin(), t.end(), [](double v) { return v == 255.0; }));
    }

    // A hazy picture (a lifted, greyed gradient) gets darker and more contrasty.
    void hazeIsRemoved()
    {
        // Red runs from 150 to 213, green from 140 to 187 and blue stays 170, so no component
        // falls below 140: that floor is the haze.
        QImage hazy(64, 48, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                reinterpret_cast<QRgb *>(hazy.scanLine(y))[x] = qRgb(150 + x, 140 + y, 170);
        QImage out(hazy.size(), hazy.format());
        FilterDehazeEngine::doDehaze(hazy, out);
        const QRgb before = hazy.pixel(5, 5), after = out.pixel(5, 5);
        QVERIFY(qGreen(after) < qGreen(before));
        // Contrast is measured along one row: red differs by 210 - 155 = 55 before, and the gap
        // has to grow.
        QVERIFY(qRed(out.pixel(60, 5)) - qRed(after) > qRed(hazy.pixel(60, 5)) - qRed(before));
    }
};

LV_TEST_CLASS(TstDehazeEngine)
#include "tst_dehazeengine.moc"
