#include "LvTest.h"

#include "CoBrush.h"
#include "ColorUtil.h"
#include "KernelFixtures.h"

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

QImage bytesImage(int w, int h, const QList<int> &bytes)
{
    QImage image(w, h, QImage::Format_Alpha8);
    for (int i = 0; i < w * h; ++i)
        image.scanLine(i / w)[i % w] = uchar(bytes[i]);
    return image;
}

template <typename T>
QList<T> repeated(int n, T value)
{
    QList<T> out;
    for (int i = 0; i < n; ++i)
        out << value;
    return out;
}

QString colourBrush(QRgb colour, int opacity)
{
    return CoBrush(QColor(colour), QString(), opacity).save();
}

QString patternBrush()
{
    CoBrush brush;
    brush.setType(CoBrush::Pattern);
    return brush.save();
}

// "BucketUpdate" over rows rectangle rows, as the bucket worker runs it, into
// dst (starting as a copy of src unless given).
QImage bucketUpdate(const QImage &src, const QVariantMap &keys, int rows, int threads = 3, uchar *dstPixels = nullptr)
{
    FilterWorkerController controller(threads);
    Worker worker;
    worker.kernel = QStringLiteral("BucketUpdate");
    worker.bands = Bands::Items;
    worker.common = keys;
    worker.items = rows;
    worker.dst = dstPixels ? QImage(dstPixels, src.width(), src.height(), src.width() * 4, src.format()) : src.copy();
    controller.processImage(nullptr, &worker, src, ActionProperty(worker.kernel, {}), 0, 0, 100);
    return worker.dst;
}

// One pixel under a uniform mask byte, the rectangle being the whole image.
QRgb filledPixel(QRgb pixel, int maskByte, const QVariantMap &fill)
{
    QVariantMap keys = fill;
    keys.insert("x1", 0);
    keys.insert("x2", 0);
    keys.insert("y1", 0);
    keys.insert("mask", bytesImage(1, 1, {maskByte}));
    return KernelHarness::at(bucketUpdate(rowOf({pixel}), keys, 1), 0, 0);
}

// The fill of one pixel as the bucket defines it: the top over the pixel by the
// mode at (255 - m) / 255 of the opacity in percent, truncated, with the
// premultiplied clamp; a pattern leaves the pixel as it is where m is 255.
QRgb oneFilledPixel(QRgb pixel, QRgb top, int m, int mode, int opacity, bool pattern)
{
    if (pattern && m == 255)
        return pixel;
    const QRgb p = ColorUtil::blendPixel(pixel, top, ColorUtil::BlendMode(mode), (255 - m) * opacity * 100 / (255 * 255));
    const int a = qAlpha(p);
    return qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
}

// Mask bytes mostly inside (0), outside (255) or between, in runs.
QImage fillMask(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage mask(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const quint32 kind = rng.bounded(4u);
            mask.scanLine(y)[x] = uchar(kind == 0 ? 0 : kind == 1 ? 255 : rng.bounded(256u));
        }
    }
    return mask;
}

} // namespace

class TstBucketKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compressAndRestoreARow()
    {
        const QImage mask = bytesImage(10, 1, {0, 0, 255, 0, 0, 0, 0, 0, 7, 0});
        const QImage bits = runRows("BucketCompress", mask, {}, 1, bytesImage(2, 1, {0x55, 0x55}));
        QCOMPARE(maskRow(bits, 0), (QList<int>{0x20, 0x80}));
        const QImage back = runRows("BucketRestore", bits, {}, 1, bytesImage(10, 1, repeated(10, 255)));
        QCOMPARE(maskRow(back, 0), (QList<int>{0, 0, 255, 0, 0, 0, 0, 0, 255, 0}));
    }

    // Rows of their own lengths (13 bytes, 2 bytes padded to 4) over several bands.
    void roundTripOfAMask()
    {
        const QImage mask = randomBytes(13, 9, 3);
        QImage empty(2, 9, QImage::Format_Alpha8);
        empty.fill(0);
        const QImage bits = runRows("BucketCompress", mask, {}, 4, empty);
        QImage full(13, 9, QImage::Format_Alpha8);
        full.fill(255);
        const QImage back = runRows("BucketRestore", bits, {}, 4, full);
        for (int y = 0; y < 9; ++y) {
            QCOMPARE(int(bits.constScanLine(y)[1]) & 0x07, 0);
            for (int x = 0; x < 13; ++x)
                QCOMPARE(int(back.constScanLine(y)[x]), mask.constScanLine(y)[x] ? 255 : 0);
        }
    }

    // An opaque colour over an opaque pixel in normal mode: strength
    // (255 - m) / 255 x opacity / 255 in percent, truncated.
    void colourFillThroughTheMask_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("maskByte");
        QTest::addColumn<QRgb>("result");
        const QRgb brush = qRgb(200, 100, 0);
        // The pixel (10, 20, 30) moved z percent of the way to the brush.
        const auto at = [](int z) { return qRgb(10 + 190 * z / 100, 20 + 80 * z / 100, 30 - 30 * z / 100); };
        QTest::newRow("0") << 255 << 0 << brush;
        QTest::newRow("1: 99 %") << 255 << 1 << at(99);
        QTest::newRow("155: 39 %") << 255 << 155 << at(39);
        QTest::newRow("200: 21 %") << 255 << 200 << qRgb(49, 36, 24);
        QTest::newRow("255") << 255 << 255 << qRgb(10, 20, 30);
        QTest::newRow("opacity 128, 0: 50 %") << 128 << 0 << qRgb(105, 60, 15);
        QTest::newRow("opacity 255, 128: 49 %") << 255 << 128 << at(49);
        QTest::newRow("opacity 100, 128: 19 %") << 100 << 128 << at(19);
    }
    void colourFillThroughTheMask()
    {
        QFETCH(int, opacity);
        QFETCH(int, maskByte);
        QFETCH(QRgb, result);
        QCOMPARE(filledPixel(qRgb(10, 20, 30), maskByte, {{"brush", colourBrush(qRgb(200, 100, 0), opacity)}}), result);
    }

    void eraseThroughTheMask()
    {
        const QRgb pixel = qRgb(200, 50, 120);
        QCOMPARE(filledPixel(pixel, 0, {{"transparent", true}}), qRgba(0, 0, 0, 0));
        QCOMPARE(filledPixel(pixel, 255, {{"transparent", true}}), pixel);
        QCOMPARE(filledPixel(pixel, 100, {{"transparent", true}}), qRgba(100, 50, 100, 100));
    }

    // The blend keeps the pixel's alpha, in every mode and for patterns too.
    void transparentPixelsStayTransparent()
    {
        QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(qRgb(250, 10, 90));
        for (int mode : {ColorUtil::BlendNormal, ColorUtil::BlendScreen, ColorUtil::BlendAdd, ColorUtil::BlendColorDodge,
                         ColorUtil::BlendLuminosity}) {
            for (int m : {0, 90}) {
                QCOMPARE(filledPixel(0, m, {{"brush", colourBrush(qRgb(255, 255, 255), 255)}, {"blend", mode}}), 0u);
                QCOMPARE(filledPixel(0, m, {{"brush", patternBrush()}, {"blend", mode}, {"pattern", pointer(&pattern)}}),
                         0u);
            }
        }
    }

    // The pattern is tiled from the image's origin; without a pattern image
    // nothing changes.
    void patternFill()
    {
        QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
        setAt(pattern, 0, 0, qRgb(1, 1, 1));
        setAt(pattern, 1, 0, qRgb(2, 2, 2));
        setAt(pattern, 0, 1, qRgb(3, 3, 3));
        setAt(pattern, 1, 1, qRgb(4, 4, 4));
        const QImage src = imageOf(3, 3, repeated<QRgb>(9, qRgb(100, 100, 100)));
        QVariantMap keys{{"x1", 0}, {"x2", 2}, {"y1", 0}, {"brush", patternBrush()}, {"pattern", pointer(&pattern)},
                         {"mask", bytesImage(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0})}};
        const QImage out = bucketUpdate(src, keys, 3);
        QCOMPARE(pixelsOf(out), (QList<QRgb>{qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(1, 1, 1), qRgb(3, 3, 3),
                                              qRgb(100, 100, 100), qRgb(3, 3, 3), qRgb(1, 1, 1), qRgb(2, 2, 2),
                                              qRgb(1, 1, 1)}));
        const QImage emptyPattern;
        keys.insert("pattern", pointer(&emptyPattern));
        QCOMPARE(pixelsOf(bucketUpdate(src, keys, 3)), pixelsOf(src));
    }

    // Every mode, colour and pattern fills (a translucent pattern scales the
    // strength by the alphas), over pixels a few of which hold colours above their
    // alpha, on odd sizes, a rectangle offset into the mask, at 1, 3 and 8
    // threads: each filled pixel as oneFilledPixel gives it, the others untouched.
    void everyPixelAsTheOnePixelFill()
    {
        const int W = 37, H = 11, x1 = 3, x2 = 33, y1 = 2, rows = 7, xOffset = 2, yOffset = 1;
        QImage src = randomPremultiplied(W, H, 41);
        for (int i = 0; i < W * H; i += 13)
            setAt(src, i % W, i / W, 0x40ff80c0u);
        const QImage mask = fillMask(x2 - x1 + 1 + xOffset + 1, rows + yOffset, 42);
        const QImage pattern = randomPremultiplied(5, 3, 43);
        for (int mode = 0; mode <= ColorUtil::BlendLuminosity; ++mode) {
            for (const bool usePattern : {false, true}) {
                const int opacity = usePattern ? 255 : 77 + 89 * (mode % 3);
                const QRgb colour = qRgb(250, 17, 128);
                QVariantMap keys{{"x1", x1},        {"x2", x2},       {"y1", y1},  {"xOffset", xOffset},
                                 {"yOffset", yOffset}, {"mask", mask}, {"blend", mode}};
                if (usePattern) {
                    keys.insert("brush", patternBrush());
                    keys.insert("pattern", pointer(&pattern));
                } else {
                    keys.insert("brush", colourBrush(colour, opacity));
                }
                for (int threads : {1, 3, 8}) {
                    const QImage out = bucketUpdate(src, keys, rows, threads);
                    for (int y = 0; y < H; ++y) {
                        for (int x = 0; x < W; ++x) {
                            const bool inside = x >= x1 && x <= x2 && y >= y1 && y < y1 + rows;
                            const QRgb top = usePattern ? at(pattern, x % 5, y % 3) : colour;
                            const QRgb want = inside ? oneFilledPixel(at(src, x, y), top,
                                                                      mask.constScanLine(y - y1 + yOffset)[x - x1 + xOffset],
                                                                      mode, usePattern ? 255 : opacity, usePattern)
                                                     : at(src, x, y);
                            if (at(out, x, y) != want)
                                QFAIL(qPrintable(QStringLiteral("mode %1, %2, %3 threads, (%4, %5): %6, not %7")
                                                     .arg(mode)
                                                     .arg(usePattern ? "pattern" : "colour")
                                                     .arg(threads)
                                                     .arg(x)
                                                     .arg(y)
                                                     .arg(at(out, x, y), 8, 16)
                                                     .arg(want, 8, 16)));
                        }
                    }
                }
            }
        }
    }

    // A replayed record whose rectangle reaches past the image on every side and
    // whose mask covers only part of it: only pixels inside both are filled, and
    // nothing around the image is touched.
    void rectangleIsClippedToImageAndMask()
    {
        const int W = 8, H = 5, guard = 64;
        const QImage src = imageOf(W, H, repeated<QRgb>(W * H, qRgb(10, 20, 30)));
        std::vector<quint32> buffer(size_t(W * H + 2 * guard), 0xdeadbeefu);
        std::memcpy(buffer.data() + guard, src.constBits(), size_t(W * H * 4));
        // Mask pixel (mx, my) stands for image pixel (mx - 5, my - 3): columns 0 .. 5
        // and rows 0 .. 2 of the image.
        const QImage mask = bytesImage(11, 6, repeated(66, 0));
        bucketUpdate(src,
                     {{"x1", -5}, {"x2", 40}, {"y1", -3}, {"xOffset", 0}, {"yOffset", 0}, {"mask", mask},
                      {"brush", colourBrush(qRgb(200, 100, 0), 255)}},
                     30, 4, reinterpret_cast<uchar *>(buffer.data() + guard));
        for (int i = 0; i < guard; ++i) {
            QCOMPARE(buffer[size_t(i)], 0xdeadbeefu);
            QCOMPARE(buffer[size_t(guard + W * H + i)], 0xdeadbeefu);
        }
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb expected = x <= 5 && y <= 2 ? qRgb(200, 100, 0) : qRgb(10, 20, 30);
                QCOMPARE(QRgb(buffer[size_t(guard + y * W + x)]), expected);
            }
        }
    }
};

LV_TEST_CLASS(TstBucketKernels)
#include "tst_bucketkernels.moc"
