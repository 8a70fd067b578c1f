#include "LvTest.h"

#include "KernelHarness.h"
#include "KernelShortcuts.h"

#include <QTransform>
#include <cmath>

using namespace KernelHarness;

namespace {

constexpr auto kRows = FilterParamSpec::Bands::Rows;

// The kernel into a destination of size (filled with start when given), bands
// over the destination's rows.
QImage into(FilterWorkerController &controller, const QString &kernel, const QImage &src, const QSize &size,
            const QVariantMap &keys, quint32 start = 0)
{
    QImage dst(size, QImage::Format_ARGB32_Premultiplied);
    dst.fill(start);
    return run(controller, kernel, kRows, src, keys, dst, false);
}

QRgb px(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// Opaque pixels that name their position: red and green the column (low and high
// byte), blue the row.
QImage positionsScalekernels(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = 0xff000000u | quint32(x & 255) << 16
                                                             | quint32(x >> 8) << 8 | quint32(y);
    }
    return image;
}

QPoint positionOf(QRgb p)
{
    return QPoint(int((p >> 16) & 255) | int((p >> 8) & 255) << 8, int(p & 255));
}

QString hex(QRgb p)
{
    return QString::number(p, 16);
}

} // namespace

class TstScaleKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every sampling keeps a source of the destination's size as it is: each
    // pixel is sampled at its own position.
    void scaleToSameSize_data()
    {
        QTest::addColumn<QString>("interpolation");
        QTest::newRow("bilinear") << QString();
        QTest::newRow("fast") << QString("fast");
        QTest::newRow("bicubic") << QString("bicubic");
    }
    void scaleToSameSize()
    {
        QFETCH(QString, interpolation);
        FilterWorkerController controller(3);
        const QImage src = randomPremultiplied(37, 23, 5);
        const QImage out = into(controller, "Scale", src, src.size(),
                                {{"interpolation", interpolation}, {"scaleMode", "stretch"}}, 0x12345678);
        QVERIFY2(firstDifference(out, src).isEmpty(), qPrintable(firstDifference(out, src)));
    }

    // 400 x 200 to 100 x 100: stretch samples (4x + 1.5, 2y + 0.5), fill the
    // middle square at (2x + 100, 2y); nearest sampling shows the positions.
    void scaleOffsets()
    {
        FilterWorkerController controller(4);
        const QImage src = positionsScalekernels(400, 200);
        const QImage stretch = into(controller, "Scale", src, QSize(100, 100), {{"interpolation", "fast"}});
        const QImage fill =
            into(controller, "Scale", src, QSize(100, 100), {{"interpolation", "fast"}, {"scaleMode", "fill"}});
        for (int y = 0; y < 100; y += 7) {
            for (int x = 0; x < 100; x += 3) {
                QCOMPARE(positionOf(px(stretch, x, y)), QPoint(4 * x + 2, 2 * y + 1));
                QCOMPARE(positionOf(px(fill, x, y)), QPoint(2 * x + 100, 2 * y));
            }
        }
        // Bilinear at (1.5, 0.5) averages the four pixels around it.
        QImage grey(400, 200, QImage::Format_ARGB32_Premultiplied);
        grey.fill(0xff000000u);
        reinterpret_cast<QRgb *>(grey.scanLine(0))[1] = 0xff404040u;
        reinterpret_cast<QRgb *>(grey.scanLine(1))[2] = 0xff808080u;
        const QImage bilinear = into(controller, "Scale", grey, QSize(100, 100), {});
        QCOMPARE(hex(px(bilinear, 0, 0)), hex(0xff303030u));
    }

    // The AVX2 bilinear rows give the portable rows' pixels, reducing and
    // enlarging, stretched and filled, at widths that end in part of a group of
    // four, and halving (blocks side by side), also of colours above their alpha.
    void scaleBilinearShortcutMatchesThePortableRows()
    {
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        FilterWorkerController controller(3);
        const QList<QSize> targets = {{17, 11}, {40, 30}, {63, 5}, {101, 77}, {6, 50}, {3, 3}, {22, 17}};
        quint32 seed = 30;
        for (const QString &mode : {QString("stretch"), QString("fill")}) {
            for (const QSize &target : targets) {
                const QImage src = randomPremultiplied(44, 34, seed++);
                const QVariantMap keys = {{"interpolation", QString()}, {"scaleMode", mode}};
                const QImage fast = into(controller, "Scale", src, target, keys);
                KernelShortcuts::setAvx2(false);
                const QImage portable = into(controller, "Scale", src, target, keys);
                KernelShortcuts::setAvx2(true);
                const QString diff = firstDifference(fast, portable);
                QVERIFY2(diff.isEmpty(), qPrintable(QString("%1 %2x%3: %4").arg(mode).arg(target.width())
                                                        .arg(target.height()).arg(diff)));
            }
        }
        for (const QSize &half : {QSize(40, 20), QSize(37, 18), QSize(9, 4)}) {
            QImage src = randomPremultiplied(2 * half.width(), 2 * half.height(), seed++);
            for (int y = 0; y < src.height(); y += 2) {
                for (int x = 0; x < src.width(); ++x)
                    reinterpret_cast<QRgb *>(src.scanLine(y))[x] ^= 0x0060c030u;
            }
            const QImage fast = into(controller, "Scale", src, half, {});
            KernelShortcuts::setAvx2(false);
            const QImage portable = into(controller, "Scale", src, half, {});
            KernelShortcuts::setAvx2(true);
            const QString diff = firstDifference(fast, portable);
            QVERIFY2(diff.isEmpty(), qPrintable(QString("half %1x%2: %3").arg(half.width()).arg(half.height()).arg(diff)));
        }
    }

    // Enlarging 100 x 100 to 200 x 200 starts at source 0 in steps of 0.5; the
    // last column samples 99.5, read at the edge.
    void scaleEnlargeReadsTheEdge()
    {
        FilterWorkerController controller(2);
        const QImage src = randomPremultiplied(100, 100, 9);
        const QImage out = into(controller, "Scale", src, QSize(200, 200), {});
        for (int y = 0; y < 200; y += 2) {
            QCOMPARE(hex(px(out, 199, y)), hex(px(src, 99, y / 2)));
            QCOMPARE(hex(px(out, 198, y)), hex(px(src, 99, y / 2)));
            QCOMPARE(hex(px(out, 0, y)), hex(px(src, 0, y / 2)));
        }
        // Column 1 at 0.5: the two neighbours with integer weights 128, 128.
        const QRgb a = px(src, 0, 3), b = px(src, 1, 3);
        QRgb mid = 0;
        for (int shift = 0; shift < 32; shift += 8)
            mid |= (((a >> shift) & 255) * 128 + ((b >> shift) & 255) * 128) >> 8 << shift;
        QCOMPARE(hex(px(out, 1, 6)), hex(mid));
    }

    // Lanczos sampling at unit size keeps every pixel, borders included (the table
    // is set up by the kernel itself); pixels are stored with the premultiplied clamp.
    void scaleLanczos()
    {
        FilterWorkerController controller(3);
        const QImage src = randomPremultiplied(30, 20, 4);
        const QImage out = into(controller, "Scale", src, src.size(), {{"interpolation", "lanczos"}});
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x)
                QCOMPARE(hex(px(out, x, y)), hex(px(src, x, y)));
        }
        const QImage down = into(controller, "Scale", src, QSize(13, 7), {{"interpolation", "lanczos"}});
        for (const QRgb p : pixelsOf(down))
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
    }

    void flip()
    {
        FilterWorkerController controller(3);
        const QImage src = randomPremultiplied(31, 17, 2);
        const QImage once = into(controller, "Flip", src, src.size(), {{"direction", "x"}});
        QCOMPARE(once, src.mirrored(true, false));
        const QImage twice = into(controller, "Flip", once, src.size(), {{"direction", "x"}});
        QVERIFY(firstDifference(twice, src).isEmpty());
        QCOMPARE(into(controller, "Flip", src, src.size(), {{"direction", "y"}}), src.mirrored(false, true));
        // Upper case, or a destination of another size, write nothing.
        QImage untouched(src.size(), QImage::Format_ARGB32_Premultiplied);
        untouched.fill(0x80402010u);
        QCOMPARE(into(controller, "Flip", src, src.size(), {{"direction", "X"}}, 0x80402010u), untouched);
        QImage other(32, 17, QImage::Format_ARGB32_Premultiplied);
        other.fill(0x80402010u);
        QCOMPARE(into(controller, "Flip", src, QSize(32, 17), {{"direction", "x"}}, 0x80402010u), other);
    }

    void rotate()
    {
        FilterWorkerController controller(3);
        const QImage src = randomPremultiplied(29, 29, 3);
        // The identity over a transparent destination copies the source.
        const QImage same = into(controller, "Rotate", src, src.size(),
                                 {{"cosAngle", 1.0}, {"sinAngle", 0.0}, {"ssx", 0.0}, {"ssy", 0.0}});
        QVERIFY2(firstDifference(same, src).isEmpty(), qPrintable(firstDifference(same, src)));
        // A quarter turn about the frame's origin moved back into the image is the
        // exact clockwise turn.
        const QImage quarter =
            into(controller, "Rotate", src, src.size(), {{"cosAngle", 0.0}, {"sinAngle", 1.0}, {"centerOffsetY", 28.0}});
        const QImage turned = into(controller, "Rotate90x", src, src.size(), {{"angle", 90}});
        QVERIFY2(firstDifference(quarter, turned).isEmpty(), qPrintable(firstDifference(quarter, turned)));
        // The row coordinate is truncated once per band: ssy 0.5 moves nothing.
        const QImage half = into(controller, "Rotate", src, src.size(), {{"cosAngle", 1.0}, {"ssy", 0.5}});
        QVERIFY(firstDifference(half, src).isEmpty());
        // A shift by one column: the right edge samples outside and keeps the
        // destination under it where the sample is transparent.
        const QImage shifted = into(controller, "Rotate", src, src.size(), {{"cosAngle", 1.0}, {"ssx", 1.0}},
                                    0xff0000ffu);
        for (int y = 0; y < 29; ++y) {
            QCOMPARE(hex(px(shifted, 28, y)), hex(0xff0000ffu));
            if (qAlpha(px(src, 1, y)) == 255)
                QCOMPARE(hex(px(shifted, 0, y)), hex(px(src, 1, y)));
        }
    }

    // The AVX2 rotation rows give the portable rows' pixels: opaque and
    // translucent sources over a translucent destination, angles that take part
    // of each row outside the source, widths that end in part of a group of four;
    // a source and destination whose colours exceed their alpha.
    void rotateShortcutMatchesThePortableRows()
    {
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        FilterWorkerController controller(3);
        QImage opaque = randomPremultiplied(61, 47, 40);
        for (int y = 0; y < opaque.height(); ++y) {
            for (int x = 0; x < opaque.width(); ++x)
                reinterpret_cast<QRgb *>(opaque.scanLine(y))[x] |= 0xff000000u;
        }
        const QImage translucent = randomPremultiplied(61, 47, 41);
        const auto unclampedOf = [](QImage image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    reinterpret_cast<QRgb *>(image.scanLine(y))[x] ^= 0x00c0a050u;
            }
            return image;
        };
        const QImage unclamped = unclampedOf(randomPremultiplied(61, 47, 43));
        quint32 seed = 42;
        const QImage sources[] = {opaque, translucent, unclamped};
        for (const QImage &src : sources) {
            for (const double degrees : {7.0, -33.0, 120.0, 90.5, 0.3}) {
                for (const QSize &size : {QSize(61, 47), QSize(70, 39), QSize(5, 9)}) {
                    const double a = degrees * M_PI / 180.0;
                    const double c = std::cos(a), s = std::sin(a);
                    const QVariantMap keys = {{"cosAngle", c},
                                              {"sinAngle", -s},
                                              {"ssx", (61 - size.width()) / 2.0},
                                              {"ssy", (47 - size.height()) / 2.0},
                                              {"centerOffsetX", 30.0 - c * 30.0 + s * 23.0},
                                              {"centerOffsetY", 23.0 - c * 23.0 - s * 30.0}};
                    QImage under = randomPremultiplied(size.width(), size.height(), seed++);
                    if (&src == &sources[2])
                        under = unclampedOf(under);
                    const QImage fast = run(controller, "Rotate", kRows, src, keys, under, false);
                    KernelShortcuts::setAvx2(false);
                    const QImage portable = run(controller, "Rotate", kRows, src, keys, under, false);
                    KernelShortcuts::setAvx2(true);
                    const QString diff = firstDifference(fast, portable);
                    QVERIFY2(diff.isEmpty(), qPrintable(QString("%1 degrees %2x%3: %4")
                                                            .arg(degrees).arg(size.width()).arg(size.height())
                                                            .arg(diff)));
                    QVERIFY2(fast != under, qPrintable(QString("%1 degrees %2x%3 unchanged").arg(degrees).arg(size.width()).arg(size.height())));
                }
            }
        }
    }

    // Quarter turns are exact copies; QImage's own turns agree.
    void rotate90x_data()
    {
        QTest::addColumn<int>("angle");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }
    void rotate90x()
    {
        QFETCH(int, angle);
        FilterWorkerController controller(3);
        QImage src = randomPremultiplied(23, 14, 7);
        // Opaque pixels so that the result does not depend on the destination.
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                reinterpret_cast<QRgb *>(src.scanLine(y))[x] |= 0xff000000u;
        }
        const QImage expected = src.transformed(QTransform().rotate(angle));
        const QImage out = into(controller, "Rotate90x", src, expected.size(), {{"angle", angle}}, 0x11223344u);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    void rotate90xMapping()
    {
        FilterWorkerController controller(2);
        const QImage src = positionsScalekernels(4, 2);
        const QImage out = into(controller, "Rotate90x", src, QSize(2, 4), {{"angle", 90}});
        QCOMPARE(positionOf(px(out, 0, 0)), QPoint(0, 1));
        QCOMPARE(positionOf(px(out, 1, 0)), QPoint(0, 0));
        QCOMPARE(positionOf(px(out, 0, 3)), QPoint(3, 1));
        // Into a larger destination the turned source is centred and the border
        // keeps the destination's pixels; a half transparent pixel is laid over.
        QImage translucent = src;
        reinterpret_cast<QRgb *>(translucent.scanLine(0))[0] = 0x80400000u;
        const QImage big = into(controller, "Rotate90x", translucent, QSize(4, 6), {{"angle", 90}}, 0xff0000ffu);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 4;
                if (!inside)
                    QCOMPARE(hex(px(big, x, y)), hex(0xff0000ffu));
            }
        }
        // dst(x, y) = src(y - 1, 2 - x): source (0, 0) lands at (2, 1), over blue:
        // alpha 255 * 127 / 255 + 128, red 0x40, blue 255 * 127 / 255.
        QCOMPARE(hex(px(big, 2, 1)), hex(0xff40007fu));
        QCOMPARE(positionOf(px(big, 1, 1)), QPoint(0, 1));
        // Any other angle copies, centred.
        const QImage copy = into(controller, "Rotate90x", src, QSize(6, 2), {{"angle", 45}}, 0xff0000ffu);
        QCOMPARE(hex(px(copy, 0, 0)), hex(0xff0000ffu));
        QCOMPARE(positionOf(px(copy, 1, 0)), QPoint(0, 0));
        QCOMPARE(positionOf(px(copy, 4, 1)), QPoint(3, 1));
    }
};

LV_TEST_CLASS(TstScaleKernels)
#include "tst_scalekernels.moc"
