/*
 * Runs the Blend, BlendBloom, Vignette and ChannelMixer kernels on made-up images and compares the
 * pixels with hand-worked numbers, with ColorUtil::blendPixel, with QEasingCurve or with a mix
 * worked out on the spot. Settings travel as a map of keys; runRows and run take them with the
 * source and a thread count or controller and give back the result, while two ChannelMixer tests
 * call the kernel's function themselves. Methods ending in _data fill the rows that the method of
 * the same name fetches with QFETCH. The tests keep no members, but the AVX2 switch in
 * KernelShortcuts outlives a test, so whoever turns it off must turn it back on.
 */
#include "LvTest.h"

#include "ColorUtil.h"
#include "FilterThreadWorker.h"
#include "KernelFixtures.h"
#include "KernelHarness.h"
#include "KernelShortcuts.h"
#include "kernelVignette.h"

#include <QEasingCurve>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtMath>
#include <cstring>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// Each colour lowered to the alpha.
QRgb clamped(QRgb p)
{
    // The alpha is read first because it is the bound for all three colours and is itself kept:
    // (255, 128, 32, 64) becomes (64, 64, 32, 64). Opaque pixels pass through unchanged, and a
    // pixel of alpha 0 becomes all zero.
    const int a = qAlpha(p);
    return qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
}

// Keeps the order of pixelsOf, so the list can be compared directly with pixelsOf of a kernel's
// result.
QList<QRgb> clampedPixels(const QImage &image)
{
    QList<QRgb> out;
    for (QRgb p : pixelsOf(image))
        out << clamped(p);
    return out;
}

// Pixels whose colours may exceed their alpha, so that the premultiplied clamp shows.
QImage unclampedImage()
{
    // The first pixel has two colours above its alpha and the last has one (blue 250 over 200).
    // The third has alpha 0 and must lose all its colour. The three opaque ones must come out as
    // they went in, so a clamp that touches too much shows as well.
    return imageOf(3, 2, {qRgba(255, 128, 32, 64), qRgba(10, 20, 30, 255), qRgba(200, 200, 200, 0),
                          qRgba(0, 255, 0, 255), qRgba(128, 128, 128, 255), qRgba(90, 40, 250, 200)});
}

// An opaque image whose every pixel differs.
QImage distinctOpaque(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // 5 and 11 share no factor with 256, so red differs for each x below 256 and green for
        // each y below 256. A wrong pixel therefore tells which column and row it came from; past
        // 256 in either direction that no longer holds for red or green alone.
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgb(x * 5 % 256, y * 11 % 256, (x * y) % 256);
    }
    return image;
}

} // namespace

// Each slot is a test of its own: it builds its source, runs a kernel and compares. Exact numbers
// are wanted throughout, as the kernels work in truncating integers and a result one level off
// counts as a failure.
class TstBlendToneKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ Blend without a pattern

    void selfBlendInNormalModeOnlyClamps()
    {
        // A pixel mixed with itself in normal mode is the same pixel at any opacity, so the clamp
        // is the one change left to see. Opacity 0 is included because the kernel must clamp there
        // too, and not simply copy the source.
        const QImage src = unclampedImage();
        for (int alpha : {100, 40, 0})
            QCOMPARE(pixelsOf(runRows("Blend", src, {{"blendMode", "normal"}, {"alpha", alpha}})), clampedPixels(src));
        // An unknown mode is normal.
        QCOMPARE(pixelsOf(runRows("Blend", src, {{"blendMode", "sparkle"}, {"alpha", 100}})), clampedPixels(src));
    }

    void selfBlendThroughItsTable()
    {
        // Screen of 100 with itself: 255 - (155 * 155 >> 8) = 162; at 50 %: 100 + 62 / 2 = 131.
        // Screen of 200 with itself: 255 - (55 * 55 >> 8) = 244; at 50 %: 222.
        // Multiply of 200 with itself: 200 * 200 >> 8 = 156; at 50 %: 200 - 44 / 2 = 178.
        const QImage src = rowOf({qRgb(100, 200, 0), qRgba(100, 100, 100, 120)});
        // The black channel stays at 0: screen of 0 with itself is 255 - (255 * 255 >> 8) = 1, and
        // half of 1 truncates to 0. The second pixel also reaches 131 in the blend, but its alpha
        // of 120 limits it to 120.
        QCOMPARE(pixelsOf(runRows("Blend", src, {{"blendMode", "screen"}, {"alpha", 50}})),
                 (QList<QRgb>{qRgb(131, 222, 0), qRgba(120, 120, 120, 120)}));
        // Multiply of 100 with itself is 100 * 100 >> 8 = 39, a drop of 61, and 61 / 2 truncates
        // to 30, which gives 70. That lies below the second pixel's alpha of 120, so here the
        // clamp has no say.
        QCOMPARE(pixelsOf(runRows("Blend", src, {{"blendMode", "multiply"}, {"alpha", 50}})),
                 (QList<QRgb>{qRgb(100 - 61 / 2, 178, 0), qRgba(70, 70, 70, 120)}));
    }

    // ------------------------------------------------------------ Blend with a pattern

    void onePixelPatternMeetsEveryPixel()
    {
        // Multiply by 128 halves every channel; the base's alpha stays.
        const QImage pattern = rowOf({qRgb(128, 128, 128)});
        // The three rows are alike, so one set of expected values serves for each row. With a 1 x
        // 1 pattern, a kernel that failed to wrap in x would go wrong from the second column, and
        // one that failed to wrap in y from the second row.
        const QImage src = imageOf(4, 3, {qRgb(96, 64, 200), qRgb(0, 255, 1), qRgba(80, 60, 40, 128), qRgb(2, 3, 4),
                                          qRgb(96, 64, 200), qRgb(0, 255, 1), qRgba(80, 60, 40, 128), qRgb(2, 3, 4),
                                          qRgb(96, 64, 200), qRgb(0, 255, 1), qRgba(80, 60, 40, 128), qRgb(2, 3, 4)});
        // The pattern is handed over by address, not as an image, so it has to stay alive and
        // unchanged until the run is over.
        const QList<QRgb> out =
            pixelsOf(runRows("Blend", src, {{"pattern", pointer(&pattern)}, {"blendMode", "multiply"}, {"alpha", 100}}));
        // One step is one row of four pixels. The products are shifted down and not rounded: 255 *
        // 128 >> 8 = 127, 1 * 128 >> 8 = 0 and 3 * 128 >> 8 = 1.
        for (int i = 0; i < 12; i += 4) {
            QCOMPARE(out[i], qRgb(48, 32, 100));
            QCOMPARE(out[i + 1], qRgb(0, 127, 0));
            QCOMPARE(out[i + 2], qRgba(40, 30, 20, 128));
            QCOMPARE(out[i + 3], qRgb(1, 1, 2));
        }
    }

    // Normal mode at full opacity with opaque pixels writes the pattern: each pixel
    // shows which pattern pixel it met.
    void patternIsTiledFromTheTopLeft_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("pattern");
        QTest::addColumn<int>("threads");
        QTest::newRow("pattern of the image's size") << QSize(37, 23) << QSize(37, 23) << 3;
        // 37 = 5 * 7 + 2 and 23 = 4 * 5 + 3, so the tiles are cut off at the right and at the
        // bottom. With several threads a band can also begin in the middle of a tile and must go
        // on from the right pattern row; the next row repeats the case on one thread for
        // comparison.
        QTest::newRow("7 x 5 on 37 x 23") << QSize(37, 23) << QSize(7, 5) << 4;
        QTest::newRow("7 x 5, one thread") << QSize(37, 23) << QSize(7, 5) << 1;
        // Just the top left 9 x 6 pixels of the pattern may appear, with no scaling to fit.
        QTest::newRow("pattern larger than the image") << QSize(9, 6) << QSize(20, 11) << 2;
        // x % 1 is 0 for each x, so a whole image row shows one pattern pixel.
        QTest::newRow("one column") << QSize(13, 8) << QSize(1, 3) << 3;
    }
    void patternIsTiledFromTheTopLeft()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, pattern);
        QFETCH(int, threads);
        // The detour through RGB32 drops the alpha and makes the source opaque. With a translucent
        // base the result would be limited to the base's alpha, and the pattern's colours could no
        // longer be read off it.
        const QImage src = randomPremultiplied(image.width(), image.height(), 3).convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage p = distinctOpaque(pattern.width(), pattern.height());
        const QImage out =
            runRows("Blend", src, {{"pattern", pointer(&p)}, {"blendMode", "normal"}, {"alpha", 100}}, threads);
        // The last pixel (36, 22) must show pattern pixel (36 % 7, 22 % 5) = (1, 2) in the 7 x 5
        // case, which distinctOpaque paints as (5, 22, 2).
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(at(out, x, y), at(p, x % pattern.width(), y % pattern.height()));
        }
    }

    void translucentTopsScaleTheOpacity()
    {
        // Top alpha 128 over base alpha 255: opacity 100 becomes 128 * 100 / 255 = 50.
        const QImage pattern = rowOf({qRgba(128, 0, 0, 128)});
        // At opacity 50 red goes from 0 to 128 * 50 / 100 = 64, and blue falls by 255 * 50 / 100 =
        // 127 to 128. The base's alpha of 255 stays. No blendMode key is given, so this also holds
        // the kernel to normal mode when the key is left out.
        const QImage src = rowOf({qRgb(0, 0, 255)});
        QCOMPARE(pixelsOf(runRows("Blend", src, {{"pattern", pointer(&pattern)}, {"alpha", 100}})),
                 (QList<QRgb>{qRgb(64, 0, 128)}));
    }

    // A pattern that failed to load leaves the source, clamped; other formats are
    // read as premultiplied 32-bit pixels.
    void patternsOfEveryKind_data()
    {
        // Both expected pixels come from the two source pixels (0, 0, 255, 255) and (190, 100, 30,
        // 100) set up in the test method. In the null row the second one turns into (100, 100, 30,
        // 100), the plain clamp.
        QTest::addColumn<QImage>("pattern");
        QTest::addColumn<QList<QRgb>>("expected");
        QTest::newRow("null") << QImage() << QList<QRgb>{qRgb(0, 0, 255), qRgba(100, 100, 30, 100)};
        // The one pixel is tiled over both source pixels. Over the second, whose alpha 100 is
        // below the top's 128, the opacity is full: green and blue fall to 0, and the red of 128
        // is limited to 100.
        QImage straight(1, 1, QImage::Format_ARGB32);
        straight.setPixel(0, 0, qRgba(255, 0, 0, 128));
        // Premultiplied to (128, 0, 0, 128); over an opaque base at opacity 50.
        QTest::newRow("straight alpha") << straight << QList<QRgb>{qRgb(64, 0, 128), qRgba(100, 0, 0, 100)};
        QImage grey(2, 1, QImage::Format_Grayscale8);
        grey.fill(200);
        // The grey itself, limited to the base's alpha.
        QTest::newRow("8-bit grey") << grey << QList<QRgb>{qRgb(200, 200, 200), qRgba(100, 100, 100, 100)};
        // The single pixel is opaque once read as 32 bits, so it replaces the base at full
        // opacity. Its colours lie below 100 and fit under the second pixel's alpha without a
        // clamp.
        QImage rgb(1, 1, QImage::Format_RGB888);
        rgb.setPixel(0, 0, qRgb(10, 20, 30));
        QTest::newRow("24-bit") << rgb << QList<QRgb>{qRgb(10, 20, 30), qRgba(10, 20, 30, 100)};
    }
    void patternsOfEveryKind()
    {
        QFETCH(QImage, pattern);
        QFETCH(QList<QRgb>, expected);
        // The second pixel's red exceeds its alpha before the blend.
        const QImage src = rowOf({qRgb(0, 0, 255), qRgba(190, 100, 30, 100)});
        const QImage out = runRows("Blend", src, {{"pattern", pointer(&pattern)}, {"blendMode", "normal"}, {"alpha", 100}});
        QCOMPARE(pixelsOf(out), expected);
    }

    // Every mode at two opacities, with opaque tops (whole runs of eight pixels) and
    // with translucent ones, against ColorUtil::blendPixel pixel by pixel.
    void everyModeIsBlendPixel_data()
    {
        QTest::addColumn<int>("mode");
        // The kernel is told the mode by its id, so numbers for which idOfBlendMode gives an empty
        // string get no row. The id also names the row, which makes a failure readable.
        for (int mode = 0; mode <= ColorUtil::BlendLuminosity; ++mode) {
            const QString id = ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode));
            if (!id.isEmpty())
                QTest::newRow(qPrintable(id)) << mode;
        }
    }
    void everyModeIsBlendPixel()
    {
        QFETCH(int, mode);
        const QString id = ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode));
        // 53 = 6 * 8 + 5 leaves five pixels after the last whole run of eight, and the pattern's
        // width of 19 makes it wrap in the middle of a run. Fixed seeds give the same pixels on
        // each run.
        const QImage src = randomPremultiplied(53, 9, 11);
        const QImage opaque = randomPremultiplied(19, 4, 12).convertToFormat(QImage::Format_RGB32).convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        const QImage translucent = randomPremultiplied(19, 4, 13);
        for (const QImage *pattern : {&opaque, &translucent}) {
            for (int alpha : {100, 60}) {
                const QVariantMap keys{{"pattern", pointer(pattern)}, {"blendMode", id}, {"alpha", alpha}};
                const QImage out = runRows("Blend", src, keys, 2);
                // BlendBloom takes its top from what the destination holds beforehand, passed here
                // as the last argument, and writes the result over it. The source mirrored left to
                // right gives a top that is different from the base yet has the same mix of
                // alphas.
                const QImage bloom = runRows("BlendBloom", src, {{"blendMode", id}, {"alpha", alpha}}, 2,
                                             src.mirrored(true, false));
                const QImage layer = src.mirrored(true, false);
                for (int y = 0; y < src.height(); ++y) {
                    for (int x = 0; x < src.width(); ++x) {
                        const QRgb base = at(src, x, y);
                        // blendPixel gives the blend before the clamp, whereas the kernel stores
                        // clamped pixels, so the clamp is added here. The pattern coordinates wrap
                        // just as in patternIsTiledFromTheTopLeft.
                        const QRgb expected = clamped(ColorUtil::blendPixel(
                            base, at(*pattern, x % pattern->width(), y % pattern->height()), ColorUtil::BlendMode(mode), alpha));
                        QCOMPARE(at(out, x, y), expected);
                        QCOMPARE(at(bloom, x, y),
                                 clamped(ColorUtil::blendPixel(base, at(layer, x, y), ColorUtil::BlendMode(mode), alpha)));
                    }
                }
            }
        }
    }

    // The modes that divide by the top over every pair of base and top bytes: an
    // opaque 256 x 256 base and top whose red and green meet each pair (blue meets
    // x ^ y with y), at full and partial opacity, against ColorUtil::blendPixel.
    void dividingModesOverEveryPair_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode : {int(ColorUtil::BlendColorBurn), int(ColorUtil::BlendColorDodge), int(ColorUtil::BlendVividLight)})
            QTest::newRow(qPrintable(ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode)))) << mode;
    }
    void dividingModesOverEveryPair()
    {
        QFETCH(int, mode);
        // Both images are opaque, which keeps the alpha out of it: the opacity is used as given
        // and the clamp changes nothing, so a difference must come from the blend formula.
        QImage src(256, 256, QImage::Format_ARGB32_Premultiplied);
        QImage top(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Red has x under y and green has y under x, so the two meet the same pairs at
                // different places. For a fixed y, x ^ y takes each value from 0 to 255 once, so
                // blue covers all the pairs as well, in yet another order. Bases and tops of 0 and
                // 255, the edge cases of a division, are among them.
                setAt(src, x, y, qRgb(x, y, x ^ y));
                setAt(top, x, y, qRgb(y, x, y));
            }
        }
        for (int alpha : {100, 60}) {
            const QImage out = runRows("Blend", src,
                                       {{"pattern", pointer(&top)},
                                        {"blendMode", ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode))},
                                        {"alpha", alpha}},
                                       3);
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const QRgb expected =
                        clamped(ColorUtil::blendPixel(at(src, x, y), at(top, x, y), ColorUtil::BlendMode(mode), alpha));
                    // The failure text gives column, row and opacity, then the pixel found and the
                    // pixel expected as hexadecimal words with the alpha in front.
                    QVERIFY2(at(out, x, y) == expected,
                             qPrintable(QStringLiteral("%1,%2 at %3: %4 for %5").arg(x).arg(y).arg(alpha)
                                            .arg(at(out, x, y), 8, 16).arg(expected, 8, 16)));
                }
            }
        }
    }

    // Every pair of base and top alphas (256 x 256 pixels, the colours within the
    // alphas and varied from pixel to pixel) in each separable mode at opacities
    // 100, 60 and 1, against ColorUtil::blendPixel.
    void everyPairOfAlphas_data()
    {
        QTest::addColumn<int>("mode");
        // The loop relies on the order of the enum: a separable mode numbered after BlendPinLight
        // would get no row here.
        for (int mode = 0; mode <= ColorUtil::BlendPinLight; ++mode) {
            const QString id = ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode));
            if (!id.isEmpty())
                QTest::newRow(qPrintable(id)) << mode;
        }
    }
    void everyPairOfAlphas()
    {
        QFETCH(int, mode);
        QImage src(256, 256, QImage::Format_ARGB32_Premultiplied);
        QImage top(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // The alpha is the column in the base and the row in the top, and the remainder by
                // alpha + 1 keeps each colour within 0..alpha. At x = 10, y = 3 the base is (403 %
                // 11, 59 % 11, 9 % 11, 10) = (7, 4, 9, 10) and the top (151 % 4, 293 % 4, 13 % 4,
                // 3) = (3, 1, 1, 3). Alpha 0 leaves % 1, that is black.
                setAt(src, x, y, qRgba((x * 37 + y * 11) % (x + 1), (x * 5 + y * 3) % (x + 1), (x ^ y) % (x + 1), x));
                setAt(top, x, y, qRgba((x * 13 + y * 7) % (y + 1), (x * 29 + y) % (y + 1), (x + y) % (y + 1), y));
            }
        }
        // At opacity 1 the scaling by the alphas can truncate to nothing: a top of alpha 128 over
        // an opaque base gives 128 * 1 / 255 = 0, and the base must then stay.
        for (int alpha : {100, 60, 1}) {
            const QImage out = runRows("Blend", src,
                                       {{"pattern", pointer(&top)},
                                        {"blendMode", ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mode))},
                                        {"alpha", alpha}},
                                       3);
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const QRgb expected =
                        clamped(ColorUtil::blendPixel(at(src, x, y), at(top, x, y), ColorUtil::BlendMode(mode), alpha));
                    QVERIFY2(at(out, x, y) == expected,
                             qPrintable(QStringLiteral("%1,%2 at %3: %4 for %5").arg(x).arg(y).arg(alpha)
                                            .arg(at(out, x, y), 8, 16).arg(expected, 8, 16)));
                }
            }
        }
    }

    // ------------------------------------------------------------ BlendBloom

    void bloomBlendsTheSourceWithTheDestination()
    {
        const QImage src = rowOf({qRgb(100, 100, 100), qRgba(90, 10, 60, 80)});
        const QImage layer = rowOf({qRgb(200, 200, 200), qRgb(255, 255, 255)});
        // At opacity 0 the source stays (clamped).
        QCOMPARE(pixelsOf(runRows("BlendBloom", src, {{"blendMode", "screen"}, {"alpha", 0}}, 2, layer)),
                 clampedPixels(src));
        // Screen of 100 and 200: 255 - (155 * 55 >> 8) = 222; at 50 %: 161.
        const QList<QRgb> out = pixelsOf(runRows("BlendBloom", src, {{"blendMode", "screen"}, {"alpha", 50}}, 2, layer));
        QCOMPARE(out[0], qRgb(161, 161, 161));
        // The exact colours of the translucent pixel are left open here; it is enough that the
        // source's alpha survives and bounds the colours although the layer is opaque.
        // everyModeIsBlendPixel pins the values.
        QCOMPARE(qAlpha(out[1]), 80);
        QVERIFY(qRed(out[1]) <= 80 && qGreen(out[1]) <= 80 && qBlue(out[1]) <= 80);
    }

    // ------------------------------------------------------------ Vignette

    void vignetteFalloffOfA1000By750Image()
    {
        // The diagonal is that of a 3-4-5 triangle, so it is exact, and inner is outer less width:
        // 587.5 - 329 = 258.5. The corners lie 625 from the centre, beyond outer, which
        // vignetteCornersAndCentre builds on.
        const VignetteGeometry g = vignetteGeometry(1000, 750, 80, 0);
        QCOMPARE(g.diagonal, 1250.0);
        QCOMPARE(g.jitter, 10);
        QCOMPARE(g.k, 94);
        QCOMPARE(g.outer, 587.5);
        QCOMPARE(g.width, 329.0);
        QCOMPARE(g.inner, 258.5);
        QCOMPARE(g.strength, 0.72);
        // A larger size brings the effect in; more amount too.
        QVERIFY(vignetteGeometry(1000, 750, 80, 50).outer < g.outer);
        QVERIFY(vignetteGeometry(1000, 750, 100, 0).inner < g.inner);
        // Images wider than the square root of the int range still have a diagonal.
        QCOMPARE(vignetteGeometry(60000, 0, 80, 0).diagonal, 60000.0);
    }

    // The kernel's inline ramp against QEasingCurve on every square of the ramp of
    // photos of several sizes, amounts and sizes, and on fractions around the ends.
    void vignetteRampFollowsTheEasingCurve()
    {
        const QEasingCurve curve(QEasingCurve::InOutQuad);
        struct Case { int w, h, amount, size; };
        for (const Case c : {Case{6000, 4000, 80, 0}, Case{6000, 4000, 20, -100}, Case{4000, 6000, 100, 100},
                             Case{1000, 750, 50, 30}, Case{7, 5, 1, 0}}) {
            const VignetteGeometry g = vignetteGeometry(c.w, c.h, c.amount, c.size);
            // Walking the squared distance as an integer meets each value a whole-pixel distance
            // can have, without taking the photo pixel by pixel. Two steps are added at either
            // end, where QEasingCurve limits the progress to 0..1; the qMax keeps the square root
            // from a negative number.
            const qint64 first = qMax<qint64>(0, qint64(g.inner * g.inner) - 2);
            const qint64 last = qint64(g.outer * g.outer) + 2;
            for (qint64 squared = first; squared <= last; ++squared) {
                // The opacity is a whole percentage, truncated after the multiplications. With
                // strength 0.72 and a progress of 0.3 the curve gives 2 * 0.3 * 0.3 = 0.18, then
                // 12.96, so 12. A tiny difference in the curve could thus move the opacity by one.
                const int old = int(curve.valueForProgress((std::sqrt(double(squared)) - g.inner) / g.width)
                                    * g.strength * 100);
                if (vignetteRampOpacity(g, squared) != old)
                    QFAIL(qPrintable(QString("%1 x %2, amount %3: square %4").arg(c.w).arg(c.h).arg(c.amount).arg(squared)));
            }
        }
        for (int i = -1000; i <= 1000; ++i) {
            // The fractions crowd around 0, 0.5 and 1, where the curve starts, changes from one
            // parabola to the other and ends, and i / 999.0 spreads over the rest, going slightly
            // past -1 and 1.
            for (double t : {i / 1e6, 0.5 + i / 1e6, 1 + i / 1e6, i / 999.0}) {
                const double a = curve.valueForProgress(t), b = vignetteEase(t);
                // Comparing the bytes is stricter than ==, which would take 0.0 and -0.0 for
                // equal. Seventeen digits are enough to get the very same double back from the
                // message.
                QVERIFY2(std::memcmp(&a, &b, sizeof a) == 0, qPrintable(QString::number(t, 'g', 17)));
            }
        }
    }

    void vignetteCornersAndCentre()
    {
        // This image lends just its size and format and its pixels are not set. The copies share
        // its data until fill gives each its own.
        const QImage src(1000, 750, QImage::Format_ARGB32_Premultiplied);
        QImage grey = src;
        grey.fill(qRgb(128, 128, 128));
        // Colours above the alpha show whether a pixel was clamped.
        QImage loose = src;
        loose.fill(qRgba(200, 100, 50, 100));
        FilterWorkerController controller(4);
        auto vignette = [&](const QImage &image, int blendType) {
            return run(controller, "Vignette", FilterParamSpec::Bands::Rows, image,
                       {{"amount", 80}, {"size", 0}, {"blendType", blendType}});
        };
        const QPoint corners[] = {{0, 0}, {999, 0}, {0, 749}, {999, 749}};
        // Whatever the jitter, corners lie beyond the outer radius: opacity 72.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage dark = vignette(grey, 0);
            const QImage light = vignette(grey, 1);
            for (const QPoint &c : corners) {
                // 128 * 72 / 100 truncates to 92 and leaves 36; in the light variant 127 * 72 /
                // 100 = 91 is added, which gives 219.
                QCOMPARE(at(dark, c.x(), c.y()), qRgb(128 - 128 * 72 / 100, 128 - 128 * 72 / 100, 128 - 128 * 72 / 100));
                QCOMPARE(at(light, c.x(), c.y()), qRgb(128 + 127 * 72 / 100, 128 + 127 * 72 / 100, 128 + 127 * 72 / 100));
            }
            // (620, 400) is about 123 from the centre (500, 375), far within the inner radius of
            // 258.5, so neither point may change.
            QCOMPARE(at(dark, 500, 375), qRgb(128, 128, 128));
            QCOMPARE(at(dark, 620, 400), qRgb(128, 128, 128));
        }
        // Colour dodge of 128 with itself is 255: 128 + 127 * 72 / 100.
        QCOMPARE(at(vignette(grey, 2), 0, 0), qRgb(219, 219, 219));
        // Other blend types leave the pixels: clamped outside the inner radius,
        // stored as they are within it.
        const QImage untouched = vignette(loose, 4);
        QCOMPARE(at(untouched, 0, 0), qRgba(100, 100, 50, 100));
        QCOMPARE(at(untouched, 500, 375), qRgba(200, 100, 50, 100));
    }

    void vignetteNoiseDiffersBetweenRuns()
    {
        // The grey is flat and the keys, the controller and the source are the same for both runs,
        // so a difference can come from nothing but the noise.
        QImage grey(400, 300, QImage::Format_ARGB32_Premultiplied);
        grey.fill(qRgb(128, 128, 128));
        FilterWorkerController controller(2);
        const QVariantMap keys{{"amount", 60}, {"size", 0}, {"blendType", 0}};
        const QImage a = run(controller, "Vignette", FilterParamSpec::Bands::Rows, grey, keys);
        const QImage b = run(controller, "Vignette", FilterParamSpec::Bands::Rows, grey, keys);
        QVERIFY(a != b);
    }

    void vignetteWithoutAmountCopies()
    {
        // The comparison is with pixelsOf and not with clampedPixels: an amount of 0 or less
        // copies the pixels as they are, even where a colour exceeds its alpha.
        const QImage src = unclampedImage();
        for (int amount : {0, -20})
            QCOMPARE(pixelsOf(runRows("Vignette", src, {{"amount", amount}, {"blendType", 0}})), pixelsOf(src));
    }

    // ------------------------------------------------------------ ChannelMixer

    void channelMixer_data()
    {
        // In keys such as "rg" the first letter is the channel written and the second the channel
        // read; "c" with a letter is a constant, and "mr", "mg", "mb" and "cm" serve the mono mix.
        // A key left out counts as 0, which is why "constant red 100" loses the source's colours.
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QList<QRgb>>("src");
        QTest::addColumn<QList<QRgb>>("expected");
        const QList<QRgb> loose{qRgba(255, 128, 32, 64), qRgb(10, 20, 30), qRgba(90, 40, 250, 200)};
        QTest::newRow("identity clamps") << QVariantMap{{"rr", 100}, {"gg", 100}, {"bb", 100}} << loose
                                         << QList<QRgb>{qRgba(64, 64, 32, 64), qRgb(10, 20, 30), qRgba(90, 40, 200, 200)};
        // 255 x 33 / 100.0 three times: 252.45.
        QTest::newRow("mono 33 on white")
            << QVariantMap{{"mono", true}, {"mr", 33}, {"mg", 33}, {"mb", 33}}
            << QList<QRgb>{qRgb(255, 255, 255), qRgba(200, 200, 200, 200), qRgb(0, 0, 0)}
            << QList<QRgb>{qRgb(252, 252, 252), qRgba(198, 198, 198, 200), qRgb(0, 0, 0)};
        // The constant adds 50 * 255 / 100 = 127.5. Red 100 gives 227.5 and so 227; 60 gives
        // 187.5, limited to the alpha of 150; 200 gives 327.5, limited to 255.
        QTest::newRow("mono constant, limited to alpha")
            << QVariantMap{{"mono", true}, {"mr", 100}, {"cm", 50}}
            << QList<QRgb>{qRgb(100, 0, 0), qRgba(60, 0, 0, 150), qRgb(200, 0, 0)}
            << QList<QRgb>{qRgb(227, 227, 227), qRgba(150, 150, 150, 150), qRgb(255, 255, 255)};
        QTest::newRow("constant red 100") << QVariantMap{{"cr", 100}} << QList<QRgb>{qRgb(1, 2, 3), qRgba(16, 32, 48, 128)}
                                          << QList<QRgb>{qRgb(255, 0, 0), qRgba(128, 0, 0, 128)};
        // Red from half red and half green; green from minus blue; blue swapped in from red.
        QTest::newRow("cross mix")
            << QVariantMap{{"rr", 50}, {"rg", 50}, {"gb", -100}, {"gg", 100}, {"br", 100}, {"cb", -10}}
            << QList<QRgb>{qRgb(101, 200, 50), qRgb(7, 0, 0)}
            // (101 * 50 + 200 * 50) * 0.01 = 150.5; 200 - 50; 101 - 25.5.
            << QList<QRgb>{qRgb(150, 150, 75), qRgb(3, 0, 0)};
        // Sums that are whole in percent: (255 * 200 + 28 * 10) * 0.01 - 196 * 2.55
        // is 13 exactly but lands just below it in double precision (12), while
        // 50 * 100 * 0.01 + 20 * 2.55 gives 101 and 255 * 100 * 0.01 + 20 * 2.55 gives 306 (255).
        QTest::newRow("whole percentages")
            << QVariantMap{{"rr", 200}, {"rg", 10}, {"cr", -196}, {"gr", 100}, {"cg", 20}, {"bg", 200}}
            << QList<QRgb>{qRgb(255, 28, 0), qRgb(50, 0, 0), qRgb(0, 100, 0)}
            << QList<QRgb>{qRgb(12, 255, 56), qRgb(0, 101, 0), qRgb(0, 51, 200)};
    }
    void channelMixer()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(QList<QRgb>, src);
        QFETCH(QList<QRgb>, expected);
        FilterWorkerController controller(3);
        const QImage out = run(controller, "ChannelMixer", FilterParamSpec::Bands::RowsThenColumns, rowOf(src), keys);
        QCOMPARE(pixelsOf(out), expected);
    }

    // Random weights and constants: every pixel is the mix of its own channels in
    // percent, plus the constant in percent of 255, in double precision, truncated,
    // limited to 0..255 and to the alpha (on rows with a few pixels after the last
    // group of eight), with the AVX2 rows and with the portable ones.
    void channelMixerFollowsTheMix_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("range");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("avx2");
        for (bool avx2 : {true, false}) {
            const char *rows = avx2 ? "" : ", portable rows";
            auto row = [rows](const char *name) { return QByteArray(name) + rows; };
            // seed % 3 * 3 is 0, 3 or 6, so these rows run on 1, 4 or 7 threads. The width 1003 =
            // 125 * 8 + 3 leaves three pixels after the last group of eight.
            for (quint32 seed = 1; seed <= 6; ++seed)
                QTest::newRow(qPrintable(QStringLiteral("panel range %1%2").arg(seed).arg(QLatin1String(rows))))
                    << seed << 200 << QSize(1003, 300) << int(1 + seed % 3 * 3) << avx2;
            QTest::newRow((row("odd sizes, one thread")).constData()) << quint32(13) << 200 << QSize(7, 5) << 1 << avx2;
            QTest::newRow((row("odd sizes, three threads")).constData()) << quint32(15) << 200 << QSize(45, 17) << 3 << avx2;
            QTest::newRow((row("odd sizes, eight threads")).constData()) << quint32(14) << 200 << QSize(19, 37) << 8 << avx2;
            // Past the panel's bounds the kernel is reached only directly.
            QTest::newRow((row("weights past the panel")).constData()) << quint32(7) << 2000 << QSize(1003, 300) << 1 << avx2;
            QTest::newRow((row("weights far past the panel")).constData()) << quint32(8) << 150000 << QSize(1003, 300) << 1 << avx2;
            // Results past 32 MiB are written around the caches; rows of 4001 pixels
            // begin at every 4-byte offset from a 16-byte boundary.
            QTest::newRow((row("large result")).constData()) << quint32(9) << 200 << QSize(4001, 2100) << 5 << avx2;
            QTest::newRow((row("large result, weights far past the panel")).constData())
                << quint32(12) << 150000 << QSize(4001, 2100) << 1 << avx2;
        }
    }
    void channelMixerFollowsTheMix()
    {
        QFETCH(quint32, seed);
        QFETCH(int, range);
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(bool, avx2);
        // The switch is shared by the whole program. The guard turns it on again however the
        // method ends, as QFAIL returns from the middle of the loops.
        KernelShortcuts::setAvx2(avx2);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        QRandomGenerator rng(seed);
        QVariantMap keys;
        int w[3][3];
        int k[3];
        const char *names[3][4] = {{"rr", "rg", "rb", "cr"}, {"gr", "gg", "gb", "cg"}, {"br", "bg", "bb", "cb"}};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 4; ++i) {
                // Small weights and constants now and then, so that sums land on
                // whole percentages often.
                const int span = rng.bounded(4u) == 0 ? 3 : range;
                // bounded gives 0..2 * span, so v lies in -span..span, both ends included: with a
                // span of 3, 0..6 becomes -3..3. The same v goes into the keys and into the tables
                // used for checking.
                const int v = int(rng.bounded(quint32(2 * span + 1))) - span;
                keys.insert(QLatin1String(names[c][i]), v);
                (i < 3 ? w[c][i] : k[c]) = v;
            }
        }
        const QImage src = randomPremultiplied(size.width(), size.height(), seed);
        QImage out;
        if (range <= 200) {
            FilterWorkerController controller(threads);
            out = run(controller, "ChannelMixer", FilterParamSpec::Bands::RowsThenColumns, src, keys);
        } else {
            // The band made by hand covers all rows, from startY up to but not including endY. The
            // new image's pixels are not set, so the kernel has to write each one for the check to
            // pass.
            out = QImage(src.size(), src.format());
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("ChannelMixer");
            req.setImages(src, out);
            FilterThreadWorker runner(nullptr);
            QVariantMap band = keys;
            band.insert("pass", 1);
            band.insert("startY", 0);
            band.insert("endY", src.height());
            runner.table().value("ChannelMixer").function(&req, band, &runner);
        }
        for (int y = 0; y < src.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            const QRgb *got = reinterpret_cast<const QRgb *>(out.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = in[x];
                int v[3];
                for (int c = 0; c < 3; ++c) {
                    // The order of the operations matters. The products are summed as integers,
                    // and that sum is multiplied by 0.01 while the constant is divided by 100.0;
                    // another order can round differently and land on the other side of a whole
                    // number. With weights of 150000 the sum stays below 3 * 255 * 150000 =
                    // 114750000, well within an int.
                    const double mixed = double(qRed(p) * w[c][0] + qGreen(p) * w[c][1] + qBlue(p) * w[c][2]) * 0.01
                                         + k[c] * 255 / 100.0;
                    v[c] = qBound(0, int(mixed), 255);
                }
                // The limit to 0..255 comes first and the limit to the alpha after it, since the
                // alpha is not part of the mix and is taken from the source pixel.
                if (got[x] != clamped(qRgba(v[0], v[1], v[2], qAlpha(p))))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    // A band without rows (a column pass of runThreadWorkerYX) writes nothing.
    void channelMixerColumnPassWritesNothing()
    {
        const QImage src = rowOf({qRgb(1, 2, 3), qRgb(4, 5, 6)});
        QImage dst = rowOf({qRgb(9, 9, 9), qRgb(9, 9, 9)});
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ChannelMixer");
        req.setImages(src, dst);
        FilterThreadWorker runner(nullptr);
        const FilterThreadWorker::WorkerFunction entry = runner.table().value("ChannelMixer");
        QVERIFY(entry.function);
        // Pass 2 carries columns but no startY or endY. The 9s put into the destination beforehand
        // would be overwritten by any write.
        entry.function(&req, {{"pass", 2}, {"startX", 0}, {"endX", 2}, {"cr", 100}}, &runner);
        QCOMPARE(pixelsOf(dst), (QList<QRgb>{qRgb(9, 9, 9), qRgb(9, 9, 9)}));
        // The same request with a row band does write, which shows that the pass before held back
        // because of its keys and not because the request was unusable.
        entry.function(&req, {{"pass", 1}, {"startY", 0}, {"endY", 1}, {"cr", 100}}, &runner);
        QCOMPARE(pixelsOf(dst), (QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0)}));
    }
};

LV_TEST_CLASS(TstBlendToneKernels)
#include "tst_blendtonekernels.moc"
