// The bucket fill worker: packing a fill mask to a bit a pixel and back, and
// rendering a fill through the mask (opacity, erasure, transparent pixels, the
// update rectangle, the soft edge, a tiled pattern).
#include "BrushPaintBucketEngine.h"
#include "EditorTabDoubles.h"
#include "CoBrush.h"
#include "ColorUtil.h"
#include "FilterBucketWorker.h"
#include "FilterWorkerController.h"
#include "LvTest.h"

#include <QBrush>
#include <QPainter>
#include <QTest>

#include <cstring>

namespace {

// In these masks 0 takes the fill in full and 255 keeps the source pixel; values between mix the
// two.
QImage bucketMask(const QSize &size, int value)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(uint(value));
    return mask;
}

// This fill writes the raw pixel value, so a colour that is not opaque would have to be passed
// premultiplied.
QImage bucketPhoto(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Ties a worker to a controller for the length of one test. The controller is declared first and
// so is destroyed last, after the worker that points to it.
struct BucketRun
{
    FilterWorkerController controller{2};
    FilterBucketWorker worker;
    BucketRun() { worker.setController(&controller); }
    // Detaches the controller while both members are still alive.
    ~BucketRun() { worker.setController(nullptr); }

    QImage pack(const QImage &mask) { return worker.processImage(mask, {{"func", "maskCompress"}}, 0, 100); }
    QImage unpack(const QImage &packed, const QSize &size)
    {
        // The size has to be given, because the packed width is rounded up to whole bytes: 2 bytes
        // can stand for any width from 9 to 16.
        return worker.processImage(packed, {{"func", "maskRestore"}, {"size", size}}, 0, 100);
    }
    // Renders into result from source.
    void update(const QImage &source, QImage &result, const QImage &mask, const CoBrush &fill,
                const QRect &rect = QRect(), bool transparent = false, bool blur = false, int blend = 0)
    {
        // The fill is written through the raw pointer under "resultImage", so the returned image
        // is ignored and the caller's result must outlive the call. A null rectangle, the default,
        // renders the whole picture.
        worker.processImage(source,
                            {{"func", "update"},
                             {"brush", fill.save()},
                             {"transparent", transparent},
                             {"blend", blend},
                             {"blurMask", blur},
                             {"mask", mask},
                             {"updateRect", rect},
                             {"resultImage", QVariant::fromValue(static_cast<void *>(&result))}},
                            0, 100);
    }
};

// Ten pixels need a second, partly used byte. The 7 at x = 8 shows how a value that is neither 0
// nor 255 is packed.
QImage tenByOne()
{
    QImage mask(10, 1, QImage::Format_Alpha8);
    const uchar bytes[10] = {0, 255, 255, 0, 0, 0, 0, 0, 7, 0};
    for (int x = 0; x < 10; ++x)
        mask.scanLine(0)[x] = bytes[x];
    return mask;
}

// QColor drops the alpha of a QRgb, so the strength of the fill comes from the opacity argument
// alone.
CoBrush colourFill(QRgb colour, int opacity)
{
    return CoBrush(QColor(colour), QString(), opacity);
}

// The tests call the worker directly and read the result as soon as it returns. Expected pixels
// are either worked out by hand or taken from ColorUtil::blendPixel and QPainter, so that the
// worker is compared with a second way to the same picture.
class TstBucketWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        // Comes before the tests that ask CoBrush for its default pattern and texture.
        CoBrush::useShippedLibraries();
    }

    // The kernels and the engine's own row loops give the same bytes.
    void packing_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("kernels") << false;
        QTest::newRow("calling thread") << true;
    }
    void packing()
    {
        QFETCH(bool, direct);
        BucketRun run;
        // Both ways go through the same two lambdas, so every check below holds for each of them.
        const auto pack = [&](const QImage &m) { return direct ? BrushPaintBucketEngine::makeMaskBitsDirect(m) : run.pack(m); };
        const auto unpack = [&](const QImage &p, const QSize &s) {
            return direct ? BrushPaintBucketEngine::restoreMaskBitsDirect(p, s) : run.unpack(p, s);
        };
        const QImage packed = pack(tenByOne());
        QCOMPARE(packed.size(), QSize(2, 1));
        QCOMPARE(packed.format(), QImage::Format_Alpha8);
        // The leftmost pixel is the highest bit and any value but 0 sets it: pixels 1 and 2 give
        // 01100000, which is 0x60, and pixel 8 gives 10000000, which is 0x80.
        QCOMPARE(int(packed.constScanLine(0)[0]), 0x60);
        QCOMPARE(int(packed.constScanLine(0)[1]), 0x80);
        const QImage back = unpack(packed, QSize(10, 1));
        // Only zero or not zero survives packing, so the 7 at x = 8 comes back as 255.
        const int expected[10] = {0, 255, 255, 0, 0, 0, 0, 0, 255, 0};
        for (int x = 0; x < 10; ++x)
            QCOMPARE(int(back.constScanLine(0)[x]), expected[x]);
        // Asks for more than was packed. Columns 10 and 11 read the unused bits of the second
        // byte, which are 0, while row 1 has no packed bytes and comes back as 255, that is, kept.
        const QImage wide = unpack(packed, QSize(12, 2));
        QCOMPARE(wide.size(), QSize(12, 2));
        QCOMPARE(int(wide.constScanLine(0)[8]), 255);
        QCOMPARE(int(wide.constScanLine(0)[10]), 0);
        QCOMPARE(int(wide.constScanLine(0)[11]), 0);
        for (int x = 0; x < 12; ++x)
            QCOMPARE(int(wide.constScanLine(1)[x]), 255);
    }

    // Without a controller nothing is packed, and unpacking gives a mask that keeps
    // every pixel rather than one of whatever its memory held.
    void withoutAController()
    {
        FilterBucketWorker alone;
        QVERIFY(alone.processImage(tenByOne(), {{"func", "maskCompress"}}, 0, 100).isNull());
        // Two bytes a row are 16 pixels. The bits are all 0 and would unpack to a mask of 0, so
        // the 255 expected below cannot come from them.
        QImage packed(2, 4, QImage::Format_Alpha8);
        packed.fill(0);
        QCOMPARE(alone.processImage(packed, {{"func", "maskRestore"}, {"size", QSize(16, 4)}}, 0, 100),
                 bucketMask(QSize(16, 4), 255));
    }

    void allKeptLeavesTheSource_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("colour") << false;
        QTest::newRow("erase") << true;
    }
    void allKeptLeavesTheSource()
    {
        QFETCH(bool, transparent);
        BucketRun run;
        QImage source = bucketPhoto(QSize(17, 9), 0xff4080c0u);
        // One half transparent pixel, so that keeping the source is checked for alpha too and not
        // only for opaque colours.
        source.setPixel(3, 3, 0x80204060u);
        QImage result = source.copy();
        run.update(source, result, bucketMask(source.size(), 255), colourFill(0xffff0000u, 255), QRect(), transparent);
        QCOMPARE(result, source);
    }

    // The blend share is (255 - m) / 255 of the fill opacity / 255, in percent.
    void opacityThroughTheMask_data()
    {
        QTest::addColumn<int>("maskByte");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("percent");
        QTest::newRow("mask 0, opacity 255") << 0 << 255 << 100;
        QTest::newRow("mask 0, opacity 128") << 0 << 128 << 50;
        // The percentage is cut, not rounded: (255 - 128) * 100 / 255 is 49.8 and gives 49. In the
        // row above, 128 * 100 / 255 is 50.2 and gives 50.
        QTest::newRow("mask 128, opacity 255") << 128 << 255 << 49;
        QTest::newRow("mask 255, opacity 255") << 255 << 255 << 0;
    }
    void opacityThroughTheMask()
    {
        QFETCH(int, maskByte);
        QFETCH(int, opacity);
        QFETCH(int, percent);
        BucketRun run;
        const QRgb base = qRgb(20, 200, 90);
        const QImage source = bucketPhoto(QSize(5, 4), base);
        QImage result = source.copy();
        run.update(source, result, bucketMask(source.size(), maskByte), colourFill(qRgb(220, 10, 150), opacity));
        const QRgb expected =
            ColorUtil::blendPixel(base, qRgb(220, 10, 150), ColorUtil::BlendNormal, percent);
        QCOMPARE(result.pixel(2, 2), expected);
        // Ties one row to numbers worked out by hand, as blendPixel alone would hide an error of
        // its own: (20 + 220) / 2 = 120, (200 + 10) / 2 = 105 and (90 + 150) / 2 = 120.
        if (percent == 50)
            QCOMPARE(result.pixel(2, 2), qRgb(120, 105, 120));
    }

    // A fully transparent pixel stays so under every kind of fill.
    void transparentPixelStaysTransparent_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("colour") << int(CoBrush::Color);
        QTest::newRow("pattern") << int(CoBrush::Pattern);
        QTest::newRow("texture") << int(CoBrush::Texture);
    }
    void transparentPixelStaysTransparent()
    {
        QFETCH(int, type);
        BucketRun run;
        QImage source = bucketPhoto(QSize(32, 24), 0xff808080u);
        source.setPixel(7, 5, 0);
        CoBrush fill = colourFill(0xffffff00u, 255);
        // The fill carries a colour, a pattern and a texture at once, and the type decides which
        // of them is painted.
        fill.setType(type);
        fill.setPattern(CoBrush::defaultPattern());
        fill.setTexture(CoBrush::defaultTexture());
        QImage result = source.copy();
        run.update(source, result, bucketMask(source.size(), 0), fill);
        QCOMPARE(result.pixel(7, 5), 0u);
        // Shows that the fill did run beside the transparent pixel. Only the colour is held to
        // this, since a pattern or texture may leave a single pixel as it was.
        QVERIFY(result.pixel(8, 5) != source.pixel(8, 5) || type != CoBrush::Color);
    }

    void eraseToTransparency()
    {
        BucketRun run;
        const QImage source = bucketPhoto(QSize(6, 6), 0xffc08040u);
        QImage result = source.copy();
        QImage mask = bucketMask(source.size(), 255);
        mask.scanLine(2)[2] = 0;
        mask.scanLine(2)[3] = 100;
        // When erasing, the mask scales the alpha and the green of the fill does not appear: mask
        // 0 clears the pixel, 100 leaves 255 * 100 / 255 = 100, and 255 keeps it.
        run.update(source, result, mask, colourFill(0xff00ff00u, 255), QRect(), true);
        QCOMPARE(result.pixel(2, 2), 0u);
        QCOMPARE(qAlpha(result.pixel(3, 2)), 100);
        QCOMPARE(result.pixel(4, 2), source.pixel(4, 2));
    }

    // Which pixels a rectangle renders: one column and row beyond it, clipped to
    // the image; nothing for one beside it.
    void updateRectangle_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("rendered");
        // The extra column and row are added at the right and bottom only: 5 to 9 renders 5 to 10.
        QTest::newRow("(5, 5) ... (9, 9)") << QRect(QPoint(5, 5), QPoint(9, 9)) << QRect(QPoint(5, 5), QPoint(10, 10));
        // The rectangle covers -3 to 1, the extra pixel makes that 2, and clipping starts it at 0.
        QTest::newRow("over the top left corner") << QRect(-3, -3, 5, 5) << QRect(QPoint(0, 0), QPoint(2, 2));
        QTest::newRow("over the bottom right corner") << QRect(17, 18, 10, 10) << QRect(QPoint(17, 18), QPoint(19, 19));
        QTest::newRow("right of the image") << QRect(21, 3, 4, 4) << QRect();
        // Rows -8 to -3 with the extra one end at -2, still above the picture.
        QTest::newRow("above the image") << QRect(3, -8, 4, 6) << QRect();
        QTest::newRow("whole") << QRect() << QRect(0, 0, 20, 20);
    }
    void updateRectangle()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, rendered);
        BucketRun run;
        const QImage source = bucketPhoto(QSize(20, 20), 0xff808080u);
        // The result starts in a colour that is neither the source's nor the fill's, so a pixel
        // copied over from the source outside the rectangle would be noticed too.
        QImage result = bucketPhoto(source.size(), 0xffff00ffu);
        run.update(source, result, bucketMask(source.size(), 0), colourFill(0xff0000ffu, 255), rect);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(result.pixel(x, y), rendered.contains(x, y) ? 0xff0000ffu : 0xffff00ffu);
    }

    // A mask that is not the source's size is refused.
    void misSizedMaskChangesNothing()
    {
        BucketRun run;
        const QImage source = bucketPhoto(QSize(20, 20), 0xff808080u);
        QImage result = source.copy();
        // The mask is all 0 and would fill every pixel it covers, so an unchanged result shows
        // that it was not used even in part.
        run.update(source, result, bucketMask(QSize(10, 10), 0), colourFill(0xff0000ffu, 255));
        QCOMPARE(result, source);
    }

    // The soft edge: the filled square keeps its border and a partly filled ramp
    // of the blur radius lies outside it.
    void softEdge_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("ramp");
        // The square is the same in both rows, so the wider ramp of the second comes from the
        // larger picture.
        QTest::newRow("400 x 300") << QSize(400, 300) << 1;
        QTest::newRow("1200 x 1100") << QSize(1200, 1100) << 4;
    }
    void softEdge()
    {
        QFETCH(QSize, size);
        QFETCH(int, ramp);
        BucketRun run;
        const QImage source = bucketPhoto(size, 0xff000000u);
        QImage mask = bucketMask(size, 255);
        const QRect square(100, 100, 80, 80);
        // Filled row by row, as a scan line may be padded and the square spans only part of it.
        for (int y = square.top(); y <= square.bottom(); ++y)
            memset(mask.scanLine(y) + square.left(), 0, size_t(square.width()));
        QImage result = source.copy();
        run.update(source, result, mask, colourFill(0xffffffffu, 255), QRect(), false, true);
        // A row near the middle of the square, which reaches from 100 to 179, so its corners do
        // not affect the ramp.
        const int y = 140;
        QCOMPARE(result.pixel(square.left(), y), 0xffffffffu);
        QCOMPARE(result.pixel(square.right(), y), 0xffffffffu);
        int partly = 0;
        // Ten pixels are looked at, more than the widest ramp of 4, so a ramp that is too wide is
        // counted as well.
        for (int x = square.left() - 10; x < square.left(); ++x) {
            const QRgb p = result.pixel(x, y);
            if (p != 0xff000000u) {
                QVERIFY(p != 0xffffffffu);
                ++partly;
            }
        }
        QCOMPARE(partly, ramp);
    }

    // A pattern fill equals the pattern painted over the whole picture.
    void patternTiles()
    {
        BucketRun run;
        const QSize size(301, 203);
        const QImage source = bucketPhoto(size, 0xff204060u);
        CoBrush fill(QColor(255, 255, 255), CoBrush::defaultPattern(), 255);
        fill.setType(CoBrush::Pattern);
        QImage result = source.copy();
        run.update(source, result, bucketMask(size, 0), fill);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(0);
        {
            QBrush brush = fill.qBrush(QSizeF(size), QSizeF(-1, -1));
            // The tiles start from the middle of the picture, in whole pixels: 301 / 2 = 150 and
            // 203 / 2 = 101. A fraction here would shift the pattern against the worker's.
            brush.setTransform(brush.transform() * QTransform::fromTranslate(size.width() / 2, size.height() / 2));
            // The painter lives in this block so that it has finished before the picture is read
            // below.
            QPainter painter(&painted);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.fillRect(painted.rect(), brush);
        }
        int patternPixels = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = ColorUtil::blendPixel(source.pixel(x, y), painted.pixel(x, y),
                                                            ColorUtil::BlendNormal, 100);
                QCOMPARE(result.pixel(x, y), expected);
                patternPixels += expected != source.pixel(x, y);
            }
        // Without this a pattern that paints nothing would pass, as result and expectation would
        // both equal the source.
        QVERIFY(patternPixels > size.width());
    }

    void otherFuncCopies()
    {
        BucketRun run;
        const QImage source = bucketPhoto(QSize(4, 4), 0xff112233u);
        // An unknown name and a missing one are treated alike: the source comes back unchanged.
        QCOMPARE(run.worker.processImage(source, {{"func", "nothing"}}, 0, 100), source);
        QCOMPARE(run.worker.processImage(source, {}, 0, 100), source);
    }
};

} // namespace

LV_TEST_CLASS(TstBucketWorker)
#include "tst_bucketworker.moc"
