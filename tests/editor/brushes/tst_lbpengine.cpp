// The local-binary-pattern code map against its definition (the patterns summed in
// double precision, each code the truncated pattern over the largest times 255),
// and the engine's fill of the masked pixels alone.
#include "BrushInpaintEngine.h"
#include "LvTest.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Greys from a fixed linear congruential sequence.
std::vector<uchar> lbpNoise(int w, int h, quint32 seed)
{
    std::vector<uchar> grey(size_t(w) * size_t(h));
    for (uchar &g : grey) {
        seed = seed * 1664525u + 1013904223u;
        g = uchar(seed >> 24);
    }
    return grey;
}

// The code map as the rule gives it: Σ b_m 2^m in double, m counting the window's
// pixels row by row from 0; the largest value V; each code trunc(value / V × 255).
std::vector<uchar> lbpByTheRule(const std::vector<uchar> &grey, int w, int h, int r)
{
    std::vector<double> value(grey.size(), 0.0);
    double largest = 0;
    for (int y = r + 1; y < h - r; ++y)
        for (int x = r + 1; x < w - r; ++x) {
            double v = 0;
            int m = 0;
            for (int j = -r; j < r; ++j)
                for (int i = -r; i < r; ++i, ++m)
                    if (grey[size_t(y + j) * size_t(w) + size_t(x + i)] > grey[size_t(y) * size_t(w) + size_t(x)])
                        v += std::ldexp(1.0, m);
            value[size_t(y) * size_t(w) + size_t(x)] = v;
            largest = std::max(largest, v);
        }
    std::vector<uchar> codes(grey.size(), 0);
    for (size_t i = 0; largest > 0 && i < codes.size(); ++i) {
        const double q = value[i] / largest * 255;
        codes[i] = std::isnan(q) ? 255 : uchar(q);
    }
    return codes;
}

std::vector<uchar> lbpRun(std::vector<uchar> grey, int w, int h, int r)
{
    std::vector<uchar> codes(grey.size(), 77);
    LBP(QImage(w, h, QImage::Format_ARGB32), grey.data(), codes.data(), r);
    return codes;
}

QImage lbpPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? qRgb(40 + 5 * x, 90, 200 - 3 * x) : qRgb(120, 130, 140));
    return image;
}

} // namespace

class TstLbpEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Random greys on odd sizes at every radius up to 8 (windows of up to 256 bits,
    // whose sums round from 64 bits on): each code as the rule gives it.
    void codesByTheRule_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("r");
        QTest::newRow("radius 1, 3 wide: no pixel has a window") << 3 << 10 << 1;
        QTest::newRow("radius 0") << 9 << 9 << 0;
        for (int r = 1; r <= 8; ++r) {
            QTest::newRow(qPrintable(QStringLiteral("40 x 40, radius %1").arg(r))) << 40 << 40 << r;
            QTest::newRow(qPrintable(QStringLiteral("41 x 37, radius %1").arg(r))) << 41 << 37 << r;
        }
        QTest::newRow("31 x 8, radius 3, one window row") << 31 << 8 << 3;
    }
    void codesByTheRule()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, r);
        for (quint32 seed : {quint32(w * 131 + r), quint32(7 * h + 3 * r + 1)}) {
            const std::vector<uchar> grey = lbpNoise(w, h, seed);
            const std::vector<uchar> codes = lbpRun(grey, w, h, r);
            const std::vector<uchar> expected = lbpByTheRule(grey, w, h, r);
            for (size_t i = 0; i < codes.size(); ++i)
                QVERIFY2(codes[i] == expected[i], qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                                                 .arg(i % size_t(w))
                                                                 .arg(i / size_t(w))
                                                                 .arg(codes[i])
                                                                 .arg(expected[i])));
            if (w > 2 * r + 1 && h > 2 * r + 1 && r > 0)
                QCOMPARE(int(*std::max_element(codes.begin(), codes.end())), 255);
        }
    }

    // One bright pixel P on black: a window holding P at bit m has the pattern 2^m,
    // the largest is 2^(4r² - 1), so the code is 255 >> (4r² - 1 - m). From radius 17
    // a window holding P at bit 1024 or more has an infinite pattern, as has the
    // largest: those windows take 255 and every other one 0.
    void brightDotAtAnyRadius_data()
    {
        QTest::addColumn<int>("r");
        for (int r : {1, 2, 5, 16, 17, 23})
            QTest::newRow(qPrintable(QStringLiteral("radius %1").arg(r))) << r;
    }
    void brightDotAtAnyRadius()
    {
        QFETCH(int, r);
        const int w = 4 * r + 5, h = 4 * r + 4, px = 2 * r + 2, py = 2 * r + 1;
        std::vector<uchar> grey(size_t(w) * size_t(h), 0);
        grey[size_t(py) * size_t(w) + size_t(px)] = 200;
        const std::vector<uchar> codes = lbpRun(grey, w, h, r);
        // The bit P sets in the window of (x, y), or -1: none, or P is its centre.
        const auto bitOf = [&](int x, int y) -> qint64 {
            const int i = px - (x - r), j = py - (y - r);
            const bool interior = x > r && x < w - r && y > r && y < h - r;
            if (!interior || i < 0 || i >= 2 * r || j < 0 || j >= 2 * r || (x == px && y == py))
                return -1;
            return qint64(j) * 2 * r + i;
        };
        qint64 top = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                top = qMax(top, bitOf(x, y));
        QVERIFY(top >= 4 * qint64(r) * r - 2);
        int coded = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const qint64 bit = bitOf(x, y);
                int expected = bit >= 0 && top - bit < 8 ? 255 >> (top - bit) : 0;
                if (top >= 1024)
                    expected = bit >= 1024 ? 255 : 0;
                coded += expected > 0;
                QVERIFY2(codes[size_t(y) * size_t(w) + size_t(x)] == expected,
                         qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(codes[size_t(y) * size_t(w) + size_t(x)])
                                        .arg(expected)));
            }
        QVERIFY(coded >= 2);
    }

    // A dark dot on grey: its own window sets every bit but its centre's, a sum that
    // no double holds from radius 16 on; it gets 255 and every other pixel 0.
    void darkDotTakesTheTopCode_data()
    {
        QTest::addColumn<int>("r");
        for (int r : {1, 6, 16, 20})
            QTest::newRow(qPrintable(QStringLiteral("radius %1").arg(r))) << r;
    }
    void darkDotTakesTheTopCode()
    {
        QFETCH(int, r);
        const int w = 2 * r + 5, h = 2 * r + 3, px = r + 2, py = r + 1;
        std::vector<uchar> grey(size_t(w) * size_t(h), 100);
        grey[size_t(py) * size_t(w) + size_t(px)] = 0;
        const std::vector<uchar> codes = lbpRun(grey, w, h, r);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(int(codes[size_t(y) * size_t(w) + size_t(x)]), x == px && y == py ? 255 : 0);
    }

    // The engine writes the masked pixels alone, with a fill that continues the
    // ramp around them.
    void engineFillsOnlyTheMask()
    {
        const int w = 40, h = 30;
        const QImage source = lbpPicture(w, h);
        std::vector<uchar> mask(size_t(w) * size_t(h), 0);
        const QRect hole(14, 4, 6, 5);
        for (int y = hole.top(); y <= hole.bottom(); ++y)
            for (int x = hole.left(); x <= hole.right(); ++x)
                mask[size_t(y) * size_t(w) + size_t(x)] = 255;
        QImage result(source.size(), QImage::Format_ARGB32);
        result.fill(qRgb(1, 2, 3));
        BrushInpaintLBPEngine().run(source, result, mask.data(), 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb got = result.pixel(x, y);
                if (!hole.contains(x, y)) {
                    QCOMPARE(got, qRgb(1, 2, 3));
                    continue;
                }
                const QRgb truth = source.pixel(x, y);
                QVERIFY2(qAbs(qRed(got) - qRed(truth)) <= 12 && qAbs(qGreen(got) - qGreen(truth)) <= 12
                             && qAbs(qBlue(got) - qBlue(truth)) <= 12,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }

        // A result of another size starts as the source; an empty mask writes nothing.
        QImage fresh;
        BrushInpaintLBPEngine().run(source, fresh, mask.data(), 1);
        QCOMPARE(fresh.size(), source.size());
        QCOMPARE(fresh.copy(0, 15, w, 15), source.copy(0, 15, w, 15));
        std::vector<uchar> none(mask.size(), 0);
        QImage untouched = result.copy();
        BrushInpaintLBPEngine().run(source, untouched, none.data(), 1);
        QCOMPARE(untouched, result);
    }
};

LV_TEST_CLASS(TstLbpEngine)
#include "tst_lbpengine.moc"
