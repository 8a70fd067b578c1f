/*
 * Checks the SmartBlur, SurfaceBlur, AdaptiveSmooth and LensBlur kernels against plain per-pixel
 * references and hand-worked pixel values. The helpers at the top convert between packed pixels
 * and four-channel arrays and build deterministic test images. The references recompute a blur
 * straight from its definition, and the test slots require the kernel's image to equal theirs
 * exactly, so rounding and clamping in the references matter as much as the weights. The slots
 * reach the kernels through the class's own run(), which shares one controller; a slot that cares
 * what the destination held beforehand passes a start image.
 */
#include "LvTest.h"

#include "KernelHarness.h"

#include <QRandomGenerator>
#include <array>
#include <cmath>

using namespace KernelHarness;

namespace {

using PxSmoothingkernels = std::array<int, 4>; // blue, green, red, alpha

quint32 pixelSmoothingkernels(const QImage &image, int x, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
}

// scanLine() detaches a QImage that shares its data, so writing to a copy such as checker in
// adaptiveSmoothRms leaves the image it was copied from unchanged.
void setPixelSmoothingkernels(QImage &image, int x, int y, quint32 p)
{
    reinterpret_cast<quint32 *>(image.scanLine(y))[x] = p;
}

PxSmoothingkernels unpackSmoothingkernels(quint32 p)
{
    return { int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255), int(p >> 24) };
}

// Nothing is masked here: each component must already lie in 0..255, or its bits spill into the
// neighbouring channel.
quint32 packSmoothingkernels(const PxSmoothingkernels &c)
{
    return quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24;
}

quint32 greySmoothingkernels(int v, int a = 255)
{
    return packSmoothingkernels({ v, v, v, a });
}

QImage filledSmoothingkernels(int w, int h, quint32 colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Opaque and half-transparent pixels around a slow gradient with a little noise,
// so that neighbours often lie within colour thresholds.
QImage gentle(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // About a quarter of the pixels get an alpha of 128..255, the rest are opaque. Alpha
            // is drawn first because the colours are capped by it.
            const int a = rng.bounded(4) == 0 ? 128 + int(rng.bounded(128)) : 255;
            // Adds noise of -10..10 to the base and clamps to 0..a, which keeps the pixel validly
            // premultiplied. The calls sit in a braced list, which is evaluated left to right, so
            // a seed gives the same image on each run.
            auto c = [&](int base) { return std::min(a, std::max(0, base + int(rng.bounded(21)) - 10)); };
            setPixelSmoothingkernels(image, x, y, packSmoothingkernels({ c(40 + 3 * x), c(90 + 2 * y), c(150 - x - y), a }));
        }
    }
    return image;
}

// ------------------------------------------------------------------ smart blur

// One line of the smart blur as its definition reads: per channel the weighted
// mean of the neighbours within the threshold, ends repeated, single precision in
// the order of k, rounded half up in double precision.
std::vector<PxSmoothingkernels> smartLine(const std::vector<PxSmoothingkernels> &line, const std::vector<float> &table, int threshold)
{
    const int n = int(line.size());
    const int size = int(table.size());
    // Entry half is the centre tap. Seven entries cover offsets -3..3; four entries give half = 2
    // and cover only -2..1.
    const int half = size / 2;
    std::vector<PxSmoothingkernels> out(line.size());
    for (int x = 0; x < n; ++x) {
        PxSmoothingkernels c;
        for (int ch = 0; ch < 4; ++ch) {
            const int p = line[size_t(x)][size_t(ch)];
            float sum = 0, total = 0;
            for (int k = -half; k <= half; ++k) {
                if (half + k >= size)
                    continue; // an even table has no entry for +half
                const float w = table[size_t(half + k)];
                if (w == 0)
                    continue;
                // Clamping the index repeats the end pixel: at x = 0, offsets -2 and -1 both read
                // pixel 0.
                const int q = line[size_t(qBound(0, x + k, n - 1))][size_t(ch)];
                // The threshold is tested per channel, alpha included, so one neighbour can count
                // for blue and be left out for red. The sums stay in float and in this order
                // because a different order could round differently and break the exact
                // comparison.
                if (std::abs(p - q) <= threshold) {
                    sum += w * float(q);
                    total += w;
                }
            }
            // The total is zero when no weighted tap passes the threshold or when signed weights
            // cancel; the channel then keeps its value instead of dividing by zero.
            const float v = total != 0 ? sum / total : float(p);
            // Widening to double before adding 0.5 matters just below a half: 0.49999997f + 0.5f
            // rounds to 1 in float, while the double sum stays below 1 and truncates to 0.
            // Negative weights can push the mean outside 0..255, hence the bound.
            c[size_t(ch)] = qBound(0, int(std::trunc(double(v) + 0.5)), 255);
        }
        // Needs a loop of its own, since alpha is the last channel computed above. Channels are
        // averaged over different neighbours, so a colour can end up above its alpha without this
        // cap.
        for (int ch = 0; ch < 3; ++ch)
            c[size_t(ch)] = std::min(c[size_t(ch)], c[3]);
        out[size_t(x)] = c;
    }
    return out;
}

// Filters the rows first, then the columns of that result. The row pass is packed back to 8 bits
// in between, so its rounding feeds the second pass; swapping the passes or keeping fractions
// would give other pixels.
QImage smartReference(const QImage &src, const std::vector<float> &table, int threshold)
{
    QImage out = src.copy();
    for (int y = 0; y < src.height(); ++y) {
        std::vector<PxSmoothingkernels> line;
        for (int x = 0; x < src.width(); ++x)
            line.push_back(unpackSmoothingkernels(pixelSmoothingkernels(src, x, y)));
        const std::vector<PxSmoothingkernels> r = smartLine(line, table, threshold);
        for (int x = 0; x < src.width(); ++x)
            setPixelSmoothingkernels(out, x, y, packSmoothingkernels(r[size_t(x)]));
    }
    for (int x = 0; x < src.width(); ++x) {
        std::vector<PxSmoothingkernels> line;
        for (int y = 0; y < src.height(); ++y)
            line.push_back(unpackSmoothingkernels(pixelSmoothingkernels(out, x, y)));
        const std::vector<PxSmoothingkernels> r = smartLine(line, table, threshold);
        for (int y = 0; y < src.height(); ++y)
            setPixelSmoothingkernels(out, x, y, packSmoothingkernels(r[size_t(y)]));
    }
    return out;
}

// The keys carry a bare pointer to the table's data, so the vector must outlive the run and must
// not be resized meanwhile. The size is passed separately, which lets a test announce fewer
// entries than the vector holds.
QVariantMap smartKeys(const std::vector<float> &table, int size, int threshold)
{
    return { { "kernel", QVariant::fromValue(static_cast<void *>(const_cast<float *>(table.data()))) },
        { "kernelSize", size }, { "threshold", threshold } };
}

// ------------------------------------------------------------------ surface and lens blur

QImage surfaceReference(const QImage &src, int r)
{
    QImage out = src.copy();
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const PxSmoothingkernels c = unpackSmoothingkernels(pixelSmoothingkernels(src, x, y));
            int sum[3] = {}, n = 0;
            for (int k = -r; k <= r; ++k) {
                for (int l = -r; l <= r; ++l) {
                    const int i = x + l, j = y + k;
                    // The centre is skipped here and added once at the end. Neighbours outside the
                    // image are dropped, not replaced by the edge pixel, so n shrinks near the
                    // borders.
                    if ((k == 0 && l == 0) || i < 0 || j < 0 || i >= src.width() || j >= src.height())
                        continue;
                    const PxSmoothingkernels q = unpackSmoothingkernels(pixelSmoothingkernels(src, i, j));
                    int d = 0;
                    // Distance is taken over blue, green and red only; alpha neither decides which
                    // neighbours count nor gets averaged.
                    for (int ch = 0; ch < 3; ++ch)
                        d += (c[size_t(ch)] - q[size_t(ch)]) * (c[size_t(ch)] - q[size_t(ch)]);
                    if (d < 501) {
                        for (int ch = 0; ch < 3; ++ch)
                            sum[ch] += q[size_t(ch)];
                        ++n;
                    }
                }
            }
            PxSmoothingkernels o = c;
            // With the centre added there are n + 1 samples, so the divisor is never zero. The
            // mean is truncated, not rounded, and capped by the centre's own alpha.
            for (int ch = 0; ch < 3; ++ch)
                o[size_t(ch)] = std::min(int(double(sum[ch] + c[size_t(ch)]) / double(n + 1)), c[3]);
            setPixelSmoothingkernels(out, x, y, packSmoothingkernels(o));
        }
    }
    return out;
}

// The mean over the disk dx^2 + dy^2 <= r^2 + r, pixels outside the image left out.
QImage lensReference(const QImage &src, int r)
{
    QImage out = src.copy();
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            qint64 sum[4] = {};
            int n = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int i = x + dx, j = y + dy;
                    // The bound r * r + r is a little wider than a true circle: for r = 1 it is 2
                    // and admits the corners (1 + 1), for r = 2 it is 6 and admits (2, 1) with 5
                    // but not (2, 2) with 8.
                    if (dx * dx + dy * dy > r * r + r || i < 0 || j < 0 || i >= src.width()
                        || j >= src.height())
                        continue;
                    const PxSmoothingkernels q = unpackSmoothingkernels(pixelSmoothingkernels(src, i, j));
                    for (int ch = 0; ch < 4; ++ch)
                        sum[ch] += q[size_t(ch)];
                    ++n;
                }
            }
            PxSmoothingkernels o;
            // The centre is always inside the disk and the image, so n is at least 1. Alpha is
            // averaged like the colours and must be set first, because it caps them.
            o[3] = int(sum[3] / n);
            for (int ch = 0; ch < 3; ++ch)
                o[size_t(ch)] = std::min(int(sum[ch] / n), o[3]);
            setPixelSmoothingkernels(out, x, y, packSmoothingkernels(o));
        }
    }
    return out;
}

} // namespace

// Needed for QTest columns and QFETCH of these types, and must stand at global scope. The alias
// also keeps the comma of std::array<int, 4> out of the macro argument.
Q_DECLARE_METATYPE(PxSmoothingkernels)
Q_DECLARE_METATYPE(std::vector<float>)

class TstSmoothingKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    // This member hides KernelHarness::run inside the class, so the call below has to be
    // qualified.
    QImage run(const QString &kernel, Bands bands, const QImage &src, const QVariantMap &keys,
        const QImage &start = QImage())
    {
        return KernelHarness::run(mController, kernel, bands, src, keys, start);
    }

private Q_SLOTS:
    void smartBlurMatchesItsDefinition_data()
    {
        QTest::addColumn<std::vector<float>>("table");
        QTest::addColumn<int>("threshold");
        QTest::newRow("gaussian, 20")
            << std::vector<float> { 0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f } << 20;
        // No two channel values differ by more than 255, so every neighbour counts and the blur
        // becomes a plain mean of five.
        QTest::newRow("box, 255") << std::vector<float> { 1, 1, 1, 1, 1 } << 255;
        QTest::newRow("signed and zero taps, 9")
            << std::vector<float> { 0.5f, 0.0f, -0.25f, 1.0f, 0.0f, 0.75f, -0.1f } << 9;
        QTest::newRow("even table, 30") << std::vector<float> { 0.25f, 0.5f, 1.0f, 0.5f } << 30;
        // A single tap of 2 gives 2q / 2 = q, so the image must come back unchanged whatever the
        // weight.
        QTest::newRow("one tap") << std::vector<float> { 2.0f } << 0;
    }
    void smartBlurMatchesItsDefinition()
    {
        QFETCH(std::vector<float>, table);
        QFETCH(int, threshold);
        // The one-pixel-wide image makes every row neighbour a repeat of the pixel itself, so only
        // the column pass can change it.
        for (const QImage &src : { gentle(45, 19, 1), randomPremultiplied(13, 8, 2), gentle(1, 6, 3) }) {
            const QImage got = run(
                "SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, int(table.size()), threshold));
            const QImage want = smartReference(src, table, threshold);
            // Guards the comparison below: if the reference left the image as it was, a kernel
            // that merely copies would pass.
            QVERIFY(want != src || table.size() == 1); // one tap weighs the centre alone
            QVERIFY2(got == want, qPrintable(firstDifference(got, want)));
        }
    }

    // An even table has no entry for offset +half: whatever lies behind the table
    // is not read.
    void smartBlurEvenTableReadsNoFurther()
    {
        const QImage src = gentle(30, 12, 4);
        // Five entries are stored but only four announced. Offset +2 would land on index 4, so
        // changing that entry from 0 to 1000 exposes a read past the announced size.
        std::vector<float> table = { 0.25f, 0.5f, 1.0f, 0.5f, 0.0f };
        const QImage clean = run("SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, 4, 40));
        table[4] = 1000.0f;
        QCOMPARE(run("SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, 4, 40)), clean);
        QVERIFY(clean != src);
    }

    // With threshold 0 only neighbours equal to the centre count: a flat region
    // stays, an edge between two colours is not crossed.
    void smartBlurThresholdZeroKeepsEdges()
    {
        // The two colours differ in all four channels, so at threshold 0 no channel can mix across
        // the edge.
        QImage src = filledSmoothingkernels(20, 10, 0xff204060);
        for (int y = 0; y < 10; ++y) {
            for (int x = 10; x < 20; ++x)
                setPixelSmoothingkernels(src, x, y, 0xc0a08010);
        }
        const std::vector<float> table = { 0.1f, 0.2f, 0.4f, 0.2f, 0.1f };
        QCOMPARE(run("SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, 5, 0)), src);
        // The counterpart: with all neighbours admitted the same table does blur the edge, so the
        // result above is due to the threshold.
        QVERIFY(run("SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, 5, 255)) != src);
    }

    // Near the ends of a line the end pixel stands in for the missing neighbours.
    void smartBlurRepeatsLineEnds()
    {
        // With a single row the column pass sees only repeats of one pixel, so the values below
        // are those of the row pass alone.
        QImage src(5, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 5; ++x)
            setPixelSmoothingkernels(src, x, 0, greySmoothingkernels(10 * (x + 1)));
        const std::vector<float> table = { 1, 1, 1 };
        const QImage out = run("SmartBlur", Bands::RowsThenColumns, src, smartKeys(table, 3, 255));
        QCOMPARE(pixelSmoothingkernels(out, 0, 0), greySmoothingkernels(13)); // (10 + 10 + 20) / 3
        QCOMPARE(pixelSmoothingkernels(out, 2, 0), greySmoothingkernels(30));
        QCOMPARE(pixelSmoothingkernels(out, 4, 0), greySmoothingkernels(47)); // (40 + 50 + 50) / 3, rounded
    }

    void smartBlurWithoutTableWritesNothing()
    {
        const QImage src = gentle(9, 9, 5);
        // The start differs from the source, so both a copy of the source and a cleared
        // destination would be noticed.
        const QImage start = filledSmoothingkernels(9, 9, 0x11223344);
        QCOMPARE(run("SmartBlur", Bands::RowsThenColumns, src, { { "kernelSize", 5 }, { "threshold", 20 } },
                     start),
            start);
    }

    void surfaceBlurMatchesItsDefinition()
    {
        for (int r : { 1, 2, 3, 5 }) {
            // The 5-pixel-wide image is narrower than the 11-pixel window at r = 5, so both sides
            // are cut off at once.
            for (const QImage &src : { gentle(47, 13, 6), gentle(5, 9, 7), randomPremultiplied(23, 4, 8) }) {
                const QImage got = run("SurfaceBlur", Bands::Rows, src, { { "radius", r } });
                const QImage want = surfaceReference(src, r);
                QVERIFY(want != src);
                QVERIFY2(got == want, qPrintable(QString("r = %1: ").arg(r) + firstDifference(got, want)));
            }
        }
    }

    // A squared distance of 500 still counts, 501 does not; r = 0 copies; at the
    // corner only the neighbours inside the image are averaged.
    void surfaceBlurEdges()
    {
        // 1 + 100 + 400 = 501, so none of the eight neighbours counts and the centre must stay at
        // 100.
        QImage src = filledSmoothingkernels(3, 3, packSmoothingkernels({ 101, 110, 120, 255 })); // distance^2 501 from the centre
        setPixelSmoothingkernels(src, 1, 1, greySmoothingkernels(100));
        QCOMPARE(pixelSmoothingkernels(run("SurfaceBlur", Bands::Rows, src, { { "radius", 1 } }), 1, 1), greySmoothingkernels(100));
        setPixelSmoothingkernels(src, 2, 2, packSmoothingkernels({ 100, 110, 120, 255 })); // 500
        // Only the neighbour at (2, 2) now counts, so the result is the mean of two pixels: (100 +
        // 100) / 2, (100 + 110) / 2 and (100 + 120) / 2.
        QCOMPARE(pixelSmoothingkernels(run("SurfaceBlur", Bands::Rows, src, { { "radius", 1 } }), 1, 1),
            packSmoothingkernels({ 100, 105, 110, 255 }));
        QCOMPARE(run("SurfaceBlur", Bands::Rows, src, { { "radius", 0 } }), src);

        QImage corner = filledSmoothingkernels(4, 4, greySmoothingkernels(110));
        // The three neighbours inside the image are at squared distance 3 * 10^2 = 300, so they
        // all count: (100 + 3 * 110) / 4, truncated.
        setPixelSmoothingkernels(corner, 0, 0, greySmoothingkernels(100));
        QCOMPARE(
            pixelSmoothingkernels(run("SurfaceBlur", Bands::Rows, corner, { { "radius", 1 } }), 0, 0), greySmoothingkernels(107)); // 430 / 4
    }

    // Threshold 0 and radius 2 give T = 35: within it the smoothed pixel stays, at
    // D^2 = 140 it moves three quarters of the way back to the source.
    void adaptiveSmoothPullsBack_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("threshold");
        // D2 is the sum of the squared offsets. Above T the expected pixel is source + offset * T
        // / D2, truncated: offsets 2, 6, 10 give 140, the factor is 35 / 140 = 0.25, and 0.5, 1.5,
        // 2.5 become 0, 1, 2. Up to T the offset is kept whole.
        QTest::addColumn<PxSmoothingkernels>("offset"); // destination minus source, blue green red
        QTest::addColumn<PxSmoothingkernels>("expected");
        QTest::newRow("T 35, D2 35") << 2 << 0 << PxSmoothingkernels { 1, 3, 5, 0 } << PxSmoothingkernels { 101, 103, 105, 255 };
        QTest::newRow("T 35, D2 140") << 2 << 0 << PxSmoothingkernels { 2, 6, 10, 0 } << PxSmoothingkernels { 100, 101, 102, 255 };
        QTest::newRow("threshold 30: T 55, D2 54")
            << 9 << 30 << PxSmoothingkernels { 3, 3, 6, 0 } << PxSmoothingkernels { 103, 103, 106, 255 };
        QTest::newRow("threshold 60: T 225, D2 226")
            << 0 << 60 << PxSmoothingkernels { 15, 1, 0, 0 } << PxSmoothingkernels { 114, 100, 100, 255 };
        QTest::newRow("threshold 60: T 225, D2 900")
            << 0 << 60 << PxSmoothingkernels { 0, 0, 30, 0 } << PxSmoothingkernels { 100, 100, 107, 255 };
    }
    void adaptiveSmoothPullsBack()
    {
        QFETCH(int, radius);
        QFETCH(int, threshold);
        QFETCH(PxSmoothingkernels, offset);
        QFETCH(PxSmoothingkernels, expected);
        const QImage src = filledSmoothingkernels(3, 3, greySmoothingkernels(100));
        // The smoothed image goes in as the destination's start and the unsmoothed one as the
        // source; the kernel blends the two in place.
        const QImage smoothed
            = filledSmoothingkernels(3, 3, packSmoothingkernels({ 100 + offset[0], 100 + offset[1], 100 + offset[2], 255 }));
        const QImage out = run("AdaptiveSmooth", Bands::Rows, src,
            { { "radius", radius }, { "threshold", threshold } }, smoothed);
        QCOMPARE(unpackSmoothingkernels(pixelSmoothingkernels(out, 1, 1)), expected);
    }

    // With "useRms" the factor follows the source's local deviation: none in a flat
    // neighbourhood keeps the smoothed pixel whatever D^2, a strong one restores
    // the source.
    void adaptiveSmoothRms()
    {
        const QImage flat = filledSmoothingkernels(7, 7, greySmoothingkernels(100));
        // D^2 is 3 * 40^2 = 4800 here, far above the T values of the fixed-threshold cases, yet
        // the flat source must still leave the smoothed pixels alone.
        const QImage smoothed = filledSmoothingkernels(7, 7, greySmoothingkernels(140));
        const QVariantMap keys = { { "radius", 2 }, { "useRms", true } };
        QCOMPARE(run("AdaptiveSmooth", Bands::Rows, flat, keys, smoothed), smoothed);
        QImage checker = flat;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x)
                setPixelSmoothingkernels(checker, x, y, greySmoothingkernels((x + y) % 2 ? 200 : 20));
        }
        QCOMPARE(run("AdaptiveSmooth", Bands::Rows, checker, keys, smoothed), checker);
    }

    void lensBlurMatchesItsDefinition()
    {
        for (int r : { 1, 2, 3, 6 }) {
            // The images 3 wide and 2 high are smaller than the 13-pixel disk at r = 6, so the
            // disk is cut on opposite sides at once.
            for (const QImage &src : { randomPremultiplied(37, 23, 9), randomPremultiplied(3, 40, 10),
                     randomPremultiplied(40, 2, 11) }) {
                const QImage got = run("LensBlur", Bands::Rows, src, { { "radius", r } });
                const QImage want = lensReference(src, r);
                QVERIFY2(got == want, qPrintable(QString("r = %1: ").arg(r) + firstDifference(got, want)));
            }
        }
    }

    // A dot spreads over the disk: the full 3 x 3 square for r = 1, the 5 x 5 square
    // without its corners (21 pixels) for r = 2.
    void lensBlurDisks_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1") << 1 << 9;
        QTest::newRow("2") << 2 << 21;
    }
    void lensBlurDisks()
    {
        QFETCH(int, r);
        QFETCH(int, pixels);
        QImage src = filledSmoothingkernels(11, 11, 0xff000000);
        // The dot is far enough from the border that each pixel it reaches averages a complete
        // disk, so the divisor is the full pixel count.
        setPixelSmoothingkernels(src, 5, 5, 0xffffffff);
        const QImage out = run("LensBlur", Bands::Rows, src, { { "radius", r } });
        int lit = 0;
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 11; ++x) {
                if (pixelSmoothingkernels(out, x, y) == 0xff000000u)
                    continue;
                ++lit;
                // Each disk holds the dot once among black pixels, so the truncated mean is 255 /
                // 9 = 28 or 255 / 21 = 12. Alpha stays 255 because all pixels are opaque.
                QCOMPARE(pixelSmoothingkernels(out, x, y), greySmoothingkernels(255 / pixels));
            }
        }
        QCOMPARE(lit, pixels);
        // The count alone would not show the shape: the square's corner must be lit for r = 1 and
        // still black for r = 2.
        QCOMPARE(pixelSmoothingkernels(out, 5 - r, 5 - r), r == 1 ? greySmoothingkernels(255 / 9) : 0xff000000u);
    }

    // Means over the part of the disk inside the image keep a uniform image uniform
    // up to the corners; a radius of 0 copies.
    void lensBlurUniformAndZero()
    {
        const QImage uniform = filledSmoothingkernels(11, 9, 0xc8785a3c);
        QCOMPARE(run("LensBlur", Bands::Rows, uniform, { { "radius", 3 } }), uniform);
        const QImage src = randomPremultiplied(17, 5, 12);
        // Starting from a transparent destination shows that radius 0 really writes the source's
        // pixels.
        QCOMPARE(run("LensBlur", Bands::Rows, src, { { "radius", 0 } }, filledSmoothingkernels(17, 5, 0)), src);
    }
};

// The .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
LV_TEST_CLASS(TstSmoothingKernels)
#include "tst_smoothingkernels.moc"
