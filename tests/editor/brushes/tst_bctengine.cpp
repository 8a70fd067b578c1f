// The coherence-transport fill: its fill order on a hand-worked hole, a lone hole
// pixel in a ramp, an edge carried across a hole, and what it must leave alone.
#include "BrushInpaintBCTEngine.h"
#include "LvTest.h"

#include <cmath>
#include <functional>

namespace {

QImage bctImage(int w, int h, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

QImage bctMask(int w, int h, const QRect &hole)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (hole.contains(x, y))
                mask.scanLine(y)[x] = 255;
    return mask;
}

} // namespace

class TstBctEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 5 x 5 hole in an 11 x 11 image: its rim is at 0; inside, the corners meet two
    // rim neighbours (sqrt(2) / 2), the edge middles a rim neighbour and a corner
    // ((sqrt(1.5) + sqrt(0.5)) / 2), the centre four edge middles.
    void fillOrderOfASquareHole()
    {
        const std::vector<double> T = BrushInpaintBCTEngine::fillDistances(bctMask(11, 11, QRect(3, 3, 5, 5)));
        auto at = [&](int x, int y) { return T[size_t(y * 11 + x)]; };
        const double corner = std::sqrt(2.0) / 2.0;
        const double edge = (std::sqrt(1.5) + std::sqrt(0.5)) / 2.0;
        const double centre = (std::sqrt(2.0 - 0.0) + 2.0 * edge) / 2.0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool inHole = x >= 3 && x <= 7 && y >= 3 && y <= 7;
                const bool rim = inHole && (x == 3 || x == 7 || y == 3 || y == 7);
                double expected = -1.0;
                if (rim)
                    expected = 0.0;
                else if (x == 5 && y == 5)
                    expected = centre;
                else if (inHole && (x == 5 || y == 5))
                    expected = edge;
                else if (inHole)
                    expected = corner;
                QVERIFY2(std::fabs(at(x, y) - expected) < 1e-9,
                         qPrintable(QStringLiteral("(%1, %2): %3, expected %4").arg(x).arg(y).arg(at(x, y)).arg(expected)));
            }
    }

    // A lone hole pixel is filled from its known neighbourhood; in a linear ramp the
    // weights are point-symmetric, so the fill is the ramp's own value there.
    void lonePixelInARamp_data()
    {
        QTest::addColumn<QPoint>("hole");
        QTest::newRow("middle") << QPoint(15, 12);
        QTest::newRow("next to the border") << QPoint(0, 12);
        QTest::newRow("corner") << QPoint(0, 0);
    }
    void lonePixelInARamp()
    {
        QFETCH(QPoint, hole);
        const QImage src = bctImage(30, 24, [](int x, int y) { return qRgb(40 + 5 * x, 100 + 3 * y, 200 - 2 * x - y); });
        const QImage mask = bctMask(30, 24, QRect(hole, QSize(1, 1)));
        QCOMPARE(BrushInpaintBCTEngine::fillDistances(mask)[size_t(hole.y() * 30 + hole.x())], 0.0);
        QImage dst = src.copy();
        dst.setPixel(hole, qRgb(0, 0, 0));
        BrushInpaintBCTEngine().run(src, dst, &mask, QRect(), 0);
        const QRgb got = dst.pixel(hole), want = src.pixel(hole);
        if (hole == QPoint(15, 12)) {
            QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 1 && std::abs(qGreen(got) - qGreen(want)) <= 1 &&
                         std::abs(qBlue(got) - qBlue(want)) <= 1,
                     qPrintable(QStringLiteral("%1 against %2").arg(got, 0, 16).arg(want, 0, 16)));
        } else {
            // At the border the neighbourhood is one-sided: the fill stays within the
            // values of the pixels within 5.
            const QRect around = QRect(hole - QPoint(5, 5), QSize(11, 11)).intersected(src.rect());
            int lo = 255, hi = 0;
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if (QPoint(x, y) != hole) {
                        lo = std::min(lo, qRed(src.pixel(x, y)));
                        hi = std::max(hi, qRed(src.pixel(x, y)));
                    }
            QVERIFY(qRed(got) >= lo && qRed(got) <= hi);
            QVERIFY(got != qRgb(0, 0, 0));
        }
        // Only the hole changed.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                if (QPoint(x, y) != hole)
                    QCOMPARE(dst.pixel(x, y), src.pixel(x, y));
    }

    // A vertical edge running into a hole carries on across it: along the edge's
    // line each side keeps its own colour.
    void edgeCarriesOn()
    {
        const QImage src = bctImage(48, 48, [](int x, int) { return x < 24 ? qRgb(40, 60, 80) : qRgb(200, 180, 160); });
        const QRect holeRect(14, 16, 20, 14);
        const QImage mask = bctMask(48, 48, holeRect);
        QImage dst = src.copy();
        BrushInpaintBCTEngine().run(src, dst, &mask, QRect(), 0);
        for (int y = holeRect.top(); y <= holeRect.bottom(); ++y)
            for (int x = holeRect.left(); x <= holeRect.right(); ++x) {
                if (x == 23 || x == 24)
                    continue; // the edge itself may blend
                const QRgb want = src.pixel(x, y), got = dst.pixel(x, y);
                QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 10 && std::abs(qGreen(got) - qGreen(want)) <= 10 &&
                             std::abs(qBlue(got) - qBlue(want)) <= 10,
                         qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(got, 0, 16)));
            }
    }

    // Nothing to fill, or nothing to fill from: dst is not written at all.
    void leavesDstAlone_data()
    {
        QTest::addColumn<QRect>("hole");
        QTest::newRow("empty mask") << QRect();
        QTest::newRow("whole image") << QRect(0, 0, 16, 12);
    }
    void leavesDstAlone()
    {
        QFETCH(QRect, hole);
        const QImage src = bctImage(16, 12, [](int x, int y) { return qRgb(10 * x, 20 * y, 90); });
        const QImage mask = bctMask(16, 12, hole);
        QImage dst(src.size(), QImage::Format_ARGB32);
        dst.fill(qRgba(7, 8, 9, 10));
        const QImage before = dst.copy();
        BrushInpaintBCTEngine().run(src, dst, &mask, QRect(), 0);
        QCOMPARE(dst, before);
    }

    // Byte 3 (alpha) is neither read nor written, in the hole or out of it.
    void alphaIsNeverWritten()
    {
        const QImage src = bctImage(20, 20, [](int x, int y) { return qRgba(12 * x, 12 * y, 100, 255); });
        const QImage mask = bctMask(20, 20, QRect(6, 6, 5, 4));
        QImage dst = src.copy();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                dst.scanLine(y)[4 * x + 3] = uchar(x + y);
        BrushInpaintBCTEngine().run(src, dst, &mask, QRect(), 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(int(dst.constScanLine(y)[4 * x + 3]), x + y);
        // The hole was filled (a plain gradient gives no black).
        QVERIFY(qRed(dst.pixel(8, 8)) > 0);
    }
};

LV_TEST_CLASS(TstBctEngine)
#include "tst_bctengine.moc"
