// The brush's tip masks: the internal tip, tip files and their numbered siblings,
// rotation and squeeze, the choice of tip, multi-tip masks and row bands.
#include "BrushDrawMask.h"
#include "BrushDrawRandom.h"
#include "DrawTipFiles.h"
#include "LvTest.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// Builds the settings map that updateMask reads. Strength 1.0 keeps the tip values at full size,
// and angle and aspect 0 leave the tip unturned and unsqueezed.
QVariantMap drawTipSettings(int mode, int radius, const QString &path = QString(), int angle = 0, int aspect = 0)
{
    return {{"mode", mode}, {"radius", radius}, {"path", path}, {"angle", angle}, {"aspect", aspect},
            {"strength", 1.0}, {"color", QColor(Qt::white)}};
}

// Reads one byte per pixel, so it suits only 8-bit images such as the Alpha8 tips. row must lie
// inside the image.
int drawTipNonZeroColumns(const QImage &tip, int row)
{
    int count = 0;
    for (int x = 0; x < tip.width(); ++x)
        count += tip.constScanLine(row)[x] != 0;
    return count;
}

} // namespace

class TstDrawTips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The radius is the full width of the disc: 24 gives a disc reaching 12 from the centre, in an
    // image of 24 + 2 pixels a side. The value falls from 192 at the centre to 0 at the rim;
    // halfway, at distance 6, the curve gives 0.75 and the pixel 192 × 0.25 = 48.
    void internalTip()
    {
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(0, 24));
        QCOMPARE(mask.mImages.size(), 1);
        const QImage tip = mask.image(0);
        QCOMPARE(tip.size(), QSize(26, 26));
        QCOMPARE(tip.format(), QImage::Format_Alpha8);
        QCOMPARE(int(tip.constScanLine(13)[13]), 192);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x) {
                const double d = std::hypot(x - 13.0, y - 13.0);
                const int v = tip.constScanLine(y)[x];
                if (d >= 12)
                    QCOMPARE(v, 0);
                else // 192 (1 - e(d / 12)), e the out-quad easing curve, truncated
                    QCOMPARE(v, int(192 * (1 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress(d / 12))));
            }
    }

    // The three channels differ, so a tip read from green or blue would give 10 or 50 in place of
    // 200.
    void tipFileByRedChannel()
    {
        DrawTipFolder folder;
        // 64 x 30 onto a 32 x 32 tip: 32 x 15, rows 8 … 22 (offset 17 / 2 truncated).
        const QString path = folder.write("wide.png", QSize(64, 30), qRgb(200, 10, 50));
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(1, 30, path));
        QCOMPARE(mask.mImages.size(), 1);
        const QImage tip = mask.image(0);
        QCOMPARE(tip.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            QCOMPARE(int(tip.constScanLine(y)[16]), (y >= 8 && y <= 22) ? 200 : 0);
        // A 32-bit target takes red as alpha and the colour's channels.
        QImage argb(32, 32, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, and the last check expects 0 above the tip. The
        // format is not premultiplied, so the small colour values 1, 2, 3 come back exactly
        // despite the alpha of 200.
        argb.fill(0);
        mask.mColor = QColor(1, 2, 3);
        QVERIFY(mask.updateMask(path, argb));
        QCOMPARE(argb.pixel(16, 10), qRgba(1, 2, 3, 200));
        QCOMPARE(argb.pixel(16, 2), 0u);
    }

    void pathsOutsideTheRoots()
    {
        DrawTipFolder folder;
        const QString inside = folder.write("dot.png", QSize(8, 8), qRgb(255, 255, 255));
        QImage outsideFile(8, 8, QImage::Format_RGB32);
        outsideFile.fill(Qt::white);
        // A readable white image, so its refusal can only come from where it lies. If it were
        // loaded, the centre below would not have alpha 0.
        const QString outside = folder.root() + "/dot.png";
        QVERIFY(outsideFile.save(outside));
        QVERIFY(!BrushDrawMask::acceptedTipPath(inside).isEmpty());
        for (const QString &path : {outside, inside + "/../../../../../dot.png", QString("/etc/passwd")}) {
            QVERIFY2(BrushDrawMask::acceptedTipPath(path).isEmpty(), qPrintable(path));
            BrushDrawRandom random;
            BrushDrawMask mask(&random);
            mask.updateMask(drawTipSettings(1, 30, path));
            // A refused path still leaves one tip of the usual size, so image(0) exists for the
            // callers.
            QCOMPARE(mask.mImages.size(), 1);
            QCOMPARE(mask.image(0).size(), QSize(32, 32));
            QCOMPARE(mask.image(0).pixelColor(16, 16).alpha(), 0); // blank tip of a failed load
        }
    }

    void numberedSiblings()
    {
        DrawTipFolder folder;
        const QString star = folder.write("star.png", QSize(10, 10), qRgb(250, 250, 250));
        folder.write("star-1.png", QSize(10, 10), qRgb(150, 150, 150));
        folder.write("star-2.png", QSize(10, 10), qRgb(100, 100, 100));
        // star-3 is absent on purpose: the search for siblings stops at the first gap, so star-4
        // is not loaded and three tips remain.
        folder.write("star-4.png", QSize(10, 10), qRgb(50, 50, 50));
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(1, 8, star));
        QCOMPARE(mask.mImages.size(), 3);
        QCOMPARE(int(mask.image(0).constScanLine(5)[5]), 250);
        QCOMPARE(int(mask.image(1).constScanLine(5)[5]), 150);
        QCOMPARE(int(mask.image(2).constScanLine(5)[5]), 100);
        // In order: 0, 1, 2, 0, 1; no random numbers.
        QList<int> order;
        for (int i = 0; i < 5; ++i)
            order << mask.imageIndex();
        QCOMPARE(order, QList<int>({0, 1, 2, 0, 1}));
        QCOMPARE(random.position(), 0);
        // At random: one number per choice, round(r × 2 / max).
        mask.mRandomOrder = 1;
        // No number has been taken yet, so choice i uses table entry i. The 2 is the last index.
        // Rounding gives the tips uneven shares: up to a quarter of the range picks 0, the middle
        // half picks 1, the top quarter picks 2.
        for (int i = 0; i < 4; ++i) {
            const int expected = int(std::floor(BrushDrawRandom::table()[i] * 2.0 / 2147483647.0 + 0.5));
            QCOMPARE(mask.imageIndex(), expected);
        }
        QCOMPARE(random.position(), 4);
        // Settings changed while tips exist keep the tips.
        mask.updateMask(drawTipSettings(0, 40));
        // These settings would give a single tip 42 wide on a new mask. Because the old tips stay,
        // a test of other settings needs a new BrushDrawMask.
        QCOMPARE(mask.mImages.size(), 3);
        QCOMPARE(mask.mMaskSize, QSize(10, 10));
    }

    // With one tip there is nothing to choose, so no random number may be used up; taking one
    // would shift whatever draws next from the same source.
    void randomChoiceOfOneTip()
    {
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(0, 10));
        mask.mRandomOrder = 1;
        QCOMPARE(mask.imageIndex(), 0);
        QCOMPARE(random.position(), 0);
    }

    // The side of a turned tip is side × (|cos| + |sin|): 27 × 1.414 = 38.2, cut to 38. At 135
    // degrees the cosine is negative, and without absolute values the two terms would cancel out.
    void rotationAndSqueeze()
    {
        QCOMPARE(BrushDrawMask::rotatedSide(27, 45), 38);
        QCOMPARE(BrushDrawMask::rotatedSide(102, 45), 144);
        QCOMPARE(BrushDrawMask::rotatedSide(27, 135), 38); // any angle of a record
        QCOMPARE(BrushDrawMask::rotatedSide(27, 0), 27);
        BrushDrawRandom random;
        BrushDrawMask turned(&random);
        turned.updateMask(drawTipSettings(0, 25, QString(), 45));
        QCOMPARE(turned.mMaskSize, QSize(38, 38));
        // Internal tip of radius 98: 100 wide, its disc 98 across. Aspect 95 squeezes
        // it to a tenth (about 10 columns), not to 5 %; -100 squeezes rows.
        BrushDrawMask squeezed(&random);
        squeezed.updateMask(drawTipSettings(0, 98, QString(), 0, 95));
        QCOMPARE(squeezed.mMaskSize, QSize(100, 100));
        const int columns = drawTipNonZeroColumns(squeezed.image(0), 50);
        QVERIFY2(columns >= 8 && columns <= 12, qPrintable(QString::number(columns)));
        BrushDrawMask flat(&random);
        // The disc keeps its width along the middle row 50 but is flattened to a few rows around
        // it, so row 30 is empty.
        flat.updateMask(drawTipSettings(0, 98, QString(), 0, -100));
        QVERIFY(drawTipNonZeroColumns(flat.image(0), 50) > 80);
        QCOMPARE(drawTipNonZeroColumns(flat.image(0), 30), 0);
    }

    void multiTipMasks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("centres");
        // 12 x 12 tip, spacing 10 along x: width ((12 + 10 (n - 1)) / 2) × 2 + 2.
        QTest::newRow("2") << 2 << 24 << QList<int>({7, 17});
        QTest::newRow("3") << 3 << 34 << QList<int>({7, 17, 27});
        QTest::newRow("4") << 4 << 44 << QList<int>({7, 17, 27, 37});
    }

    void multiTipMasks()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(QList<int>, centres);
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(0, 10));
        // The vector gives only the direction: its length is 3, yet the tips stand 10 apart, as
        // the spacing says.
        const QImage multi = mask.makeMask(QPointF(3, 0), 10, count, -1, -1);
        QCOMPARE(multi.size(), QSize(width, 14));
        // Only a tip's centre reaches 192, and discs of radius 5 placed 10 apart do not overlap,
        // so each tip gives one peak. The count is needed as well, since the position check alone
        // would pass with a tip missing.
        int peaks = 0;
        for (int x = 0; x < width; ++x)
            if (multi.constScanLine(7)[x] == 192) {
                ++peaks;
                QVERIFY2(centres.contains(x), qPrintable(QString::number(x)));
            }
        QCOMPARE(peaks, count);
    }

    void fastMaskSeries()
    {
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(0, 10));
        QList<QImage> series;
        mask.makeFastMaskImages(series, QPointF(1, 0), 10, 3, -1, -1);
        QCOMPARE(series.size(), 3);
        const QList<int> widths{24, 44, 84};
        for (int level = 0; level < 3; ++level) {
            const QImage &image = series.at(level);
            QCOMPARE(image.width(), widths.at(level));
            // Each level doubles the tips: 2, 4, 8. At level 2 the first centre is 84 / 2 - 7 × 5
            // = 7, and the others follow every 10 pixels. The point halfway between two centres
            // lies on the rim of both discs, hence 0.
            const int tips = 2 << level;
            const double first = image.width() / 2.0 - (tips - 1) * 5.0;
            for (int k = 0; k < tips; ++k) {
                const int x = int(first + 10 * k);
                QCOMPARE(int(image.constScanLine(7)[x]), 192);
                if (k + 1 < tips)
                    QCOMPARE(int(image.constScanLine(7)[x + 5]), 0);
            }
        }
        QList<QImage> one;
        mask.makeFastMaskImages(one, QPointF(1, 0), 10, 1, -1, -1);
        QCOMPARE(one.size(), 1);
        // The result is the index at which the added series begins: 0 for the first, then 3,
        // because the first one held three images.
        QCOMPARE(mask.addMultipleMask(series), 0);
        QCOMPARE(mask.addMultipleMask(one), 3);
    }

    void rowBand()
    {
        DrawTipFolder folder;
        const QString path = folder.write("full.png", QSize(12, 12), qRgb(255, 255, 255));
        BrushDrawRandom random;
        BrushDrawMask mask(&random);
        mask.updateMask(drawTipSettings(1, 10, path));
        QImage target(40, 40, QImage::Format_Alpha8);
        target.fill(0);
        // 4 and 9 are rows of the tip, both included. The 12-pixel tip centred on row 20 starts at
        // row 14, so rows 18 to 23 of the target are drawn. The pair -1, -1 in the calls below
        // draws all rows.
        mask.drawMask(20, 20, &target, 1.0, nullptr, 4, 9);
        for (int y = 0; y < 40; ++y)
            QCOMPARE(target.constScanLine(y)[20] != 0, y >= 18 && y <= 23);
        QImage faint(40, 40, QImage::Format_Alpha8);
        faint.fill(0);
        mask.drawMask(20, 20, &faint, 0.0, nullptr, -1, -1);
        QCOMPARE(int(faint.constScanLine(20)[20]), 0);
        // A strength of 0.0 is a real value and draws nothing, which leaves faint empty for this
        // second use. -1 means that mStrength applies: 255 × 0.5 is about 128.
        mask.mStrength = 0.5;
        mask.drawMask(20, 20, &faint, -1, nullptr, -1, -1);
        QVERIFY(std::abs(int(faint.constScanLine(20)[20]) - 128) <= 1);
    }
};

LV_TEST_CLASS(TstDrawTips)
#include "tst_drawtips.moc"
