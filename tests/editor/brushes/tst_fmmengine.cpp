// The fast-marching fill: its work area, the distance solve, a lone hole pixel,
// the band at the work area's border and what lies outside the area.
#include "BrushInpaintFMMEngine.h"
#include "LvTest.h"

#include <cmath>
#include <functional>

namespace {

QImage fmmImage(int w, int h, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

QImage fmmMask(int w, int h, const QRect &hole)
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

class TstFmmEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workArea_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("area");
        QTest::newRow("one pixel") << QRect(5, 6, 1, 1) << QRect(5, 6, 1, 1);
        QTest::newRow("4 x 4 at (10, 10)") << QRect(10, 10, 4, 4) << QRect(QPoint(8, 8), QPoint(15, 15));
        QTest::newRow("5 x 3: halves rounded down") << QRect(20, 20, 5, 3) << QRect(QPoint(18, 19), QPoint(26, 23));
        QTest::newRow("clipped at the corner") << QRect(0, 0, 6, 6) << QRect(QPoint(0, 0), QPoint(8, 8));
        QTest::newRow("clipped at the far side") << QRect(36, 26, 4, 4) << QRect(QPoint(34, 24), QPoint(39, 29));
    }
    void workArea()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, area);
        QCOMPARE(BrushInpaintFMMEngine::workArea(rect, QSize(40, 30)), area);
    }

    // The two-neighbour solve in a row of three pixels: (above, left) known with
    // the distances given.
    void solve_data()
    {
        QTest::addColumn<float>("t1");
        QTest::addColumn<float>("t2");
        QTest::addColumn<float>("expected");
        QTest::newRow("apart by more than 1") << 0.0f << 1.5f << 1.0e6f;
        QTest::newRow("apart by exactly 1") << 2.0f << 3.0f << 3.0f;
        QTest::newRow("equal") << 1.0f << 1.0f << float(1.0 + std::sqrt(2.0) / 2.0);
        QTest::newRow("apart by a half") << 0.0f << 0.5f << float((0.5 + std::sqrt(1.75)) / 2.0);
    }
    void solve()
    {
        QFETCH(float, t1);
        QFETCH(float, t2);
        QFETCH(float, expected);
        // A 2 x 2 area: (0, 1) above the pixel (1, 1), (1, 0) left of it.
        uchar flags[4] = {BrushInpaintFMM::Known, BrushInpaintFMM::Known, BrushInpaintFMM::Band,
                          BrushInpaintFMM::Inside};
        float T[4] = {0.0f, t1, t2, 0.0f};
        const float got = BrushInpaintFMM::solve(flags, T, 0, 1, 1, 0, 2, 1, 2, 2);
        QVERIFY2(std::fabs(got - expected) < 1e-5f, qPrintable(QString::number(double(got))));
        // One neighbour known: its distance + 1; none: far.
        flags[2] = BrushInpaintFMM::Inside;
        QCOMPARE(BrushInpaintFMM::solve(flags, T, 0, 1, 1, 0, 2, 1, 2, 2), t1 + 1.0f);
        flags[1] = BrushInpaintFMM::Far;
        QCOMPARE(BrushInpaintFMM::solve(flags, T, 0, 1, 1, 0, 2, 1, 2, 2), 1.0e6f);
        // Outside the area counts as unknown.
        flags[1] = BrushInpaintFMM::Known;
        QCOMPARE(BrushInpaintFMM::solve(flags, T, -1, 1, 1, 0, 2, 1, 2, 2), 1.0e6f);
    }

    // A lone hole pixel in a uniform patch (7 pixels all round, so no gradient
    // reaches the sources) takes the patch's colour, opaque whatever the source's
    // alpha; the red beyond the patch never shows.
    void lonePixel()
    {
        const QImage src = fmmImage(40, 40, [](int x, int y) {
            return std::abs(x - 20) <= 7 && std::abs(y - 20) <= 7 ? qRgba(30, 90, 200, 120) : qRgba(255, 0, 0, 120);
        });
        const QImage mask = fmmMask(40, 40, QRect(20, 20, 1, 1));
        QImage dst = src.copy();
        dst.setPixel(20, 20, 0);
        BrushInpaintFMMEngine().run(src, dst, &mask, QRect(18, 18, 5, 5), 0);
        const QRgb p = dst.pixel(20, 20);
        QCOMPARE(qAlpha(p), 255);
        QVERIFY2(std::abs(qRed(p) - 30) <= 1 && std::abs(qGreen(p) - 90) <= 1 && std::abs(qBlue(p) - 200) <= 1,
                 qPrintable(QString::number(p, 16)));
    }

    // A hole filled from one side: the left half's colour and the right half's stay
    // apart (each filled pixel close to the known pixel nearest it along its row).
    void twoColours()
    {
        const QImage src = fmmImage(60, 40, [](int x, int) { return x < 30 ? qRgb(20, 40, 60) : qRgb(220, 200, 180); });
        const QRect hole(24, 15, 12, 10);
        const QImage mask = fmmMask(60, 40, hole);
        QImage dst = src.copy();
        BrushInpaintFMMEngine().run(src, dst, &mask, hole, 0);
        for (int y = hole.top(); y <= hole.bottom(); ++y) {
            QVERIFY(qRed(dst.pixel(hole.left(), y)) < 60);
            QVERIFY(qRed(dst.pixel(hole.right(), y)) > 180);
        }
    }

    // A hole reaching the work area's edge: only neighbours inside the area take
    // part, so the picture outside the area neither feeds the fill nor changes.
    void workAreaBorder()
    {
        // Inside the area (10..17 x 10..17) blue; outside red.
        const QRect rect(12, 12, 4, 4), area(QPoint(10, 10), QPoint(17, 17));
        const QImage src = fmmImage(30, 30, [&](int x, int y) {
            return area.contains(x, y) ? qRgb(0, 0, 250) : qRgb(250, 0, 0);
        });
        // The hole runs along the area's top edge.
        const QImage mask = fmmMask(30, 30, QRect(QPoint(11, 10), QPoint(16, 12)));
        QImage dst = src.copy();
        dst.fill(qRgb(1, 2, 3));
        BrushInpaintFMMEngine().run(src, dst, &mask, rect, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                if (!area.contains(x, y)) {
                    QCOMPARE(dst.pixel(x, y), qRgb(1, 2, 3));
                } else {
                    // Truncating the weighted mean may lose the last level.
                    const QRgb p = dst.pixel(x, y);
                    QVERIFY2(qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) >= 249 && qAlpha(p) == 255,
                             qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(p, 0, 16)));
                }
            }
    }

    // No band: a hole covering the whole work area, or no hole at all, writes the
    // area back as the source has it.
    void nothingToFill_data()
    {
        QTest::addColumn<QRect>("hole");
        QTest::newRow("no hole") << QRect();
        QTest::newRow("whole area") << QRect(0, 0, 40, 40);
    }
    void nothingToFill()
    {
        QFETCH(QRect, hole);
        const QImage src = fmmImage(40, 40, [](int x, int y) { return qRgba(5 * x, 5 * y, 77, 200); });
        const QImage mask = fmmMask(40, 40, hole);
        QImage dst(src.size(), QImage::Format_ARGB32);
        dst.fill(qRgb(9, 9, 9));
        const QRect rect(10, 10, 8, 8), area = BrushInpaintFMMEngine::workArea(rect, src.size());
        BrushInpaintFMMEngine().run(src, dst, &mask, rect, 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(dst.pixel(x, y), area.contains(x, y) ? src.pixel(x, y) : qRgb(9, 9, 9));
    }
};

LV_TEST_CLASS(TstFmmEngine)
#include "tst_fmmengine.moc"
