// The local-binary-pattern code map against its definition, exact at radii whose
// patterns no floating-point number holds, and the engine's fill of the masked
// pixels alone.
#include "BrushInpaintEngine.h"
#include "LvTest.h"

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

// The code map straight from the definition, for windows of at most 64 bits.
std::vector<uchar> lbpReference(const std::vector<uchar> &grey, int w, int h, int r)
{
    std::vector<quint64> value(grey.size(), 0);
    quint64 largest = 0;
    for (int y = r + 1; y < h - r; ++y)
        for (int x = r + 1; x < w - r; ++x) {
            quint64 v = 0;
            int m = 0;
            for (int j = -r; j < r; ++j)
                for (int i = -r; i < r; ++i, ++m)
                    if (grey[size_t(y + j) * size_t(w) + size_t(x + i)] > grey[size_t(y) * size_t(w) + size_t(x)])
                        v |= quint64(1) << m;
            value[size_t(y) * size_t(w) + size_t(x)] = v;
            largest = qMax(largest, v);
        }
    std::vector<uchar> codes(grey.size(), 0);
    for (size_t i = 0; largest && i < codes.size(); ++i)
        codes[i] = largest < (quint64(1) << 56) ? uchar(value[i] * 255 / largest)
                                                : uchar(double(value[i]) / double(largest) * 255.0);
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
    void codesOfSmallWindows_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("r");
        QTest::newRow("radius 1, 3 wide: no pixel has a window") << 3 << 10 << 1;
        QTest::newRow("radius 1") << 23 << 17 << 1;
        QTest::newRow("radius 2") << 19 << 21 << 2;
        QTest::newRow("radius 3, one window row") << 31 << 8 << 3;
        QTest::newRow("radius 4, 64 bits") << 25 << 27 << 4;
        QTest::newRow("radius 0") << 9 << 9 << 0;
    }
    void codesOfSmallWindows()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, r);
        const std::vector<uchar> grey = lbpNoise(w, h, quint32(w * 131 + r));
        const std::vector<uchar> codes = lbpRun(grey, w, h, r);
        if (r < 4) {
            QVERIFY(codes == lbpReference(grey, w, h, r));
            return;
        }
        // 64-bit patterns lose their low bits in a double: the reference is held
        // within one code, and the largest pattern's pixel has 255.
        const std::vector<uchar> reference = lbpReference(grey, w, h, r);
        int top = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            QVERIFY2(qAbs(int(codes[i]) - int(reference[i])) <= 1, qPrintable(QString::number(i)));
            top = qMax(top, int(codes[i]));
        }
        QCOMPARE(top, 255);
    }

    // One bright pixel P on black: a window holding P at bit m has the pattern 2^m,
    // the largest is 2^(4r² - 1), so the code is 255 >> (4r² - 1 - m). From radius
    // 16 on a double sum overflows; the codes stay exact.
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
                const int expected = bit >= 0 && top - bit < 8 ? 255 >> (top - bit) : 0;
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

    // A dark dot on grey: its own window sets every bit but its centre's, a pattern
    // beyond any double from radius 16; it gets 255 and every other pixel 0.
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
