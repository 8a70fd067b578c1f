#include "LvTest.h"

#include "KernelHarness.h"
#include "KernelShortcuts.h"
#include "kernelMedianBlur.h"

#include <QRandomGenerator>
#include <QVector>
#include <algorithm>
#include <vector>

using namespace KernelHarness;

// The quick-select median, the colour and grey median filters and embossing.
namespace {

QRgb grey(int a, int v)
{
    return quint32(a) << 24 | quint32(v) * 0x010101u;
}

// The grey median from its definition: the sorted red values of the window
// columns and rows v - left .. v + right, clipped to the image.
QImage greyMedianReference(const QImage &src, int left, int right)
{
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            std::vector<int> v;
            for (int yy = qMax(0, y - left); yy <= qMin(src.height() - 1, y + right); ++yy) {
                for (int xx = qMax(0, x - left); xx <= qMin(src.width() - 1, x + right); ++xx)
                    v.push_back(qRed(at(src, xx, yy)));
            }
            std::sort(v.begin(), v.end());
            const int a = qAlpha(at(src, x, y));
            setAt(out, x, y, grey(a, qMin(v[(v.size() - 1) / 2], a)));
        }
    }
    return out;
}

int keyOf(QRgb p)
{
    return int((float(qGreen(p)) * 0.587f + float(qRed(p)) * 0.299f) + float(qBlue(p)) * 0.114f) & 0xff;
}

// The colour median as a plain loop: the window's keys and pixels gathered column
// by column, the keys through the quick-select with median-of-three pivots, each
// swap of two keys swapping their pixels too; the pixel left at the median place.
QImage colourMedianReference(const QImage &src, int n)
{
    QImage out(src.size(), src.format());
    const int w = n / 2;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            std::vector<int> v;
            std::vector<QRgb> p;
            for (int xx = qMax(0, x - w); xx <= qMin(src.width() - 1, x - w + n - 1); ++xx) {
                for (int yy = qMax(0, y - w); yy <= qMin(src.height() - 1, y - w + n - 1); ++yy) {
                    v.push_back(keyOf(at(src, xx, yy)));
                    p.push_back(at(src, xx, yy));
                }
            }
            auto swap = [&](int i, int j) {
                std::swap(v[size_t(i)], v[size_t(j)]);
                std::swap(p[size_t(i)], p[size_t(j)]);
            };
            const int k = (int(v.size()) - 1) / 2;
            int low = 0, high = int(v.size()) - 1;
            while (high > low) {
                if (high == low + 1) {
                    if (v[size_t(low)] > v[size_t(high)])
                        swap(low, high);
                    break;
                }
                const int middle = (low + high) / 2;
                if (v[size_t(middle)] > v[size_t(high)])
                    swap(middle, high);
                if (v[size_t(low)] > v[size_t(high)])
                    swap(low, high);
                if (v[size_t(middle)] > v[size_t(low)])
                    swap(middle, low);
                swap(middle, low + 1);
                int ll = low + 1, hh = high;
                for (;;) {
                    do
                        ++ll;
                    while (v[size_t(low)] > v[size_t(ll)]);
                    do
                        --hh;
                    while (v[size_t(hh)] > v[size_t(low)]);
                    if (hh < ll)
                        break;
                    swap(ll, hh);
                }
                swap(low, hh);
                if (hh <= k)
                    low = ll;
                if (hh >= k)
                    high = hh - 1;
            }
            setAt(out, x, y, p[size_t(k)]);
        }
    }
    return out;
}

// Pixels drawn from a palette of colours in pairs of equal key (grey g and a
// tinted pixel of the same key), some with alpha, so that most windows hold
// several different pixels of their median key; a flat patch and a gradient strip
// on top.
QImage tiedKeys(int w, int h, quint32 seed)
{
    QVector<QRgb> palette;
    for (int g = 40; g <= 200; g += 20) {
        palette << qRgba(g, g, g, 255);
        for (int db = 1; db < 60; ++db) {
            const QRgb tinted = qRgba(g, g - db / 3, qMin(255, g + db), 255);
            if (keyOf(tinted) == keyOf(palette.last())) {
                palette << tinted;
                break;
            }
        }
        palette << qRgba(g / 2, g / 2, g / 2, 128);
    }
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb p = palette[int(rng.bounded(palette.size()))];
            if (x < w / 4 && y < h / 3)
                p = 0xff808080;
            else if (y >= h - 3)
                p = qRgba(x * 255 / w, 100, 255 - x * 255 / w, 255);
            setAt(image, x, y, p);
        }
    }
    return image;
}

// Three neighbouring keys, each worn by four different pixels, drawn at random:
// nearly every window holds long runs of keys equal to its pivots and to its
// median, of several colours.
QImage fewKeys(int w, int h, quint32 seed)
{
    QVector<QRgb> palette;
    for (int g = 120; g <= 122; ++g) {
        int found = 0;
        for (int dr = 0; dr < 40 && found < 4; ++dr) {
            for (int db = 0; db < 40 && found < 4; ++db) {
                const QRgb p = qRgba(g + dr, g - dr / 2 - db / 5, g + db, 255);
                if (keyOf(p) == g && !palette.contains(p)) {
                    palette << p;
                    ++found;
                }
            }
        }
    }
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            setAt(image, x, y, palette[int(rng.bounded(palette.size()))]);
    }
    return image;
}

int mirrored(int v, int size)
{
    while (v < 0 || v >= size) {
        if (v < 0)
            v = -v;
        if (v >= size)
            v = 2 * size - 1 - v;
    }
    return v;
}

// Embossing from its definition: neighbours mirrored (-1 reads 1, the far edge
// repeated), the matrix summed per channel, scaled, clamped, then the grey.
QImage embossReference(const QImage &src, float amount, float bias)
{
    static const int matrix[3][3] = { { 1, 1, 0 }, { 1, 0, -1 }, { 0, -1, -1 } };
    const float s = amount / 10.0f;
    const float o = bias + 128.0f;
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            int c[3];
            for (int shift : { 0, 8, 16 }) {
                float sum = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        const QRgb p = at(src, mirrored(x + dx, src.width()), mirrored(y + dy, src.height()));
                        sum += float(matrix[dy + 1][dx + 1]) * float((p >> shift) & 255);
                    }
                }
                int v = int(sum * s + o);
                c[shift / 8] = v <= 0 ? 0 : v > 255 ? 255 : v;
            }
            const int g = int((float(c[2]) * 0.213f + float(c[1]) * 0.715f) + float(c[0]) * 0.072f);
            const int a = qAlpha(at(src, x, y));
            setAt(out, x, y, grey(a, qMin(g, a)));
        }
    }
    return out;
}

} // namespace

class TstMedianEmbossKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys)
    {
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys);
    }

private Q_SLOTS:
    void medianOfIntsExamples()
    {
        std::vector<int> one { 5 }, two { 3, 1 }, four { 9, 1, 5, 7 };
        QCOMPARE(medianOfInts(one.data(), 1), 5);
        QCOMPARE(medianOfInts(two.data(), 2), 1);
        QCOMPARE(medianOfInts(four.data(), 4), 5);
    }

    // Any count, with many equal values and sorted or reversed runs: the lower
    // median, and the values only reordered.
    void medianOfIntsSelects()
    {
        QRandomGenerator rng(5);
        for (int count = 1; count <= 130; ++count) {
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<int> v(static_cast<size_t>(count), 0);
                for (int i = 0; i < count; ++i)
                    v[size_t(i)] = kind == 0 ? int(rng.bounded(256)) : kind == 1 ? int(rng.bounded(3))
                        : kind == 2                                             ? i
                                                                                : count - i;
                std::vector<int> sorted = v;
                std::sort(sorted.begin(), sorted.end());
                const int m = medianOfInts(v.data(), count);
                QCOMPARE(m, sorted[size_t((count - 1) / 2)]);
                QCOMPARE(v[size_t((count - 1) / 2)], m);
                std::sort(v.begin(), v.end());
                QVERIFY(v == sorted);
            }
        }
    }

    // n = 3 at the corner (0, 0) uses (0,0), (1,0), (0,1), (1,1): the second smallest.
    void greyMedianCornerSkipsOutside()
    {
        QImage src(4, 4, QImage::Format_ARGB32_Premultiplied);
        src.fill(grey(255, 255));
        setAt(src, 0, 0, grey(255, 10));
        setAt(src, 1, 0, grey(255, 40));
        setAt(src, 0, 1, grey(255, 30));
        setAt(src, 1, 1, grey(255, 20));
        QCOMPARE(at(run("MedianBlur", src, { { "radius", 3 }, { "isgray", 1 } }), 0, 0), grey(255, 20));
        QCOMPARE(at(run("MedianBlurGray3", src, { { "radius", 3 } }), 0, 0), grey(255, 20));
    }

    // Windows from their definitions: "MedianBlur" with n = 4 spans x - 2 .. x + 1,
    // "MedianBlurGray3" x - 2 .. x + 2; full 3 x 3 windows and clipped ones alike.
    void greyMedians_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("n");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        const QSize size(43, 19);
        QTest::newRow("MedianBlur 1") << "MedianBlur" << 1 << size << 0 << 0;
        QTest::newRow("MedianBlur 3") << "MedianBlur" << 3 << size << 1 << 1;
        QTest::newRow("MedianBlur 4") << "MedianBlur" << 4 << size << 2 << 1;
        QTest::newRow("MedianBlur 7") << "MedianBlur" << 7 << size << 3 << 3;
        QTest::newRow("Gray3 3") << "MedianBlurGray3" << 3 << size << 1 << 1;
        QTest::newRow("Gray3 4") << "MedianBlurGray3" << 4 << size << 2 << 2;
        QTest::newRow("Gray3 3, two columns") << "MedianBlurGray3" << 3 << QSize(2, 9) << 1 << 1;
        QTest::newRow("Gray3 3, one row") << "MedianBlurGray3" << 3 << QSize(17, 1) << 1 << 1;
        QTest::newRow("Gray3 3, three rows") << "MedianBlurGray3" << 3 << QSize(40, 3) << 1 << 1;
        QTest::newRow("Gray3 5, larger than the image") << "MedianBlurGray3" << 5 << QSize(3, 2) << 2 << 2;
    }
    void greyMedians()
    {
        QFETCH(QString, kernel);
        QFETCH(int, n);
        QFETCH(QSize, size);
        QFETCH(int, left);
        QFETCH(int, right);
        const QImage src = randomPremultiplied(size.width(), size.height(), quint32(n + size.width()));
        const QImage out = run(kernel, src, { { "radius", n }, { "isgray", 1 } });
        const QImage expected = greyMedianReference(src, left, right);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // The 3 x 3 grey medians from byte lines of the rows (AVX2) give every pixel of
    // the portable column network and of the definition, on widths around the
    // 32-pixel groups and rows across the threads' blocks, at 1, 3 and 8 threads;
    // the largest image is one whose result goes around the caches, its rows
    // starting at every offset from the 32-byte boundaries.
    void greyMedian3Lines_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("reference");
        const QSize sizes[] = { QSize(10, 3), QSize(33, 5), QSize(35, 67), QSize(67, 131), QSize(101, 9) };
        for (int threads : { 1, 3, 8 }) {
            for (const QSize &size : sizes) {
                QTest::newRow(qPrintable(QString("Gray3 %1 x %2, %3 threads").arg(size.width()).arg(size.height()).arg(threads)))
                    << "MedianBlurGray3" << size << threads << true;
            }
            QTest::newRow(qPrintable(QString("grey 3 67 x 131, %1 threads").arg(threads)))
                << "MedianBlur" << QSize(67, 131) << threads << true;
            QTest::newRow(qPrintable(QString("Gray3 4099 x 2051, %1 threads").arg(threads)))
                << "MedianBlurGray3" << QSize(4099, 2051) << threads << false;
        }
    }
    void greyMedian3Lines()
    {
        QFETCH(QString, kernel);
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(bool, reference);
        const QImage src = randomPremultiplied(size.width(), size.height(), quint32(size.width() + threads));
        const QVariantMap keys { { "radius", 3 }, { "isgray", 1 } };
        FilterWorkerController controller(threads);
        KernelShortcuts::setAvx2(false);
        const QImage portable = KernelHarness::run(controller, kernel, Bands::Rows, src, keys);
        KernelShortcuts::setAvx2(true);
        const QImage lines = KernelHarness::run(controller, kernel, Bands::Rows, src, keys);
        QVERIFY2(firstDifference(lines, portable).isEmpty(), qPrintable(firstDifference(lines, portable)));
        if (reference) {
            const QImage expected = greyMedianReference(src, 1, 1);
            QVERIFY2(firstDifference(lines, expected).isEmpty(), qPrintable(firstDifference(lines, expected)));
        }
    }

    // A radius below 1 counts as 1: the grey of each pixel itself.
    void medianRadiusBelowOne()
    {
        const QImage src = randomPremultiplied(9, 5, 2);
        const QImage expected = greyMedianReference(src, 0, 0);
        QCOMPARE(run("MedianBlurGray3", src, { { "radius", 0 } }), expected);
        QCOMPARE(run("MedianBlur", src, { { "radius", -3 }, { "isgray", 1 } }), expected);
    }

    // The colour median is a pixel of its window (columns and rows x - n / 2 ..
    // x - n / 2 + n - 1, clipped), alpha included, whose key is the window's
    // lower median key.
    void colourMedianPicksAWindowPixel_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
        QTest::newRow("5") << 5;
    }
    void colourMedianPicksAWindowPixel()
    {
        QFETCH(int, n);
        const QImage src = randomPremultiplied(23, 14, quint32(n));
        const QImage out = run("MedianBlur", src, { { "radius", n } });
        const int w = n / 2;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                std::vector<int> keys;
                bool found = false;
                for (int xx = qMax(0, x - w); xx <= qMin(src.width() - 1, x - w + n - 1); ++xx) {
                    for (int yy = qMax(0, y - w); yy <= qMin(src.height() - 1, y - w + n - 1); ++yy) {
                        keys.push_back(keyOf(at(src, xx, yy)));
                        found = found || at(src, xx, yy) == at(out, x, y);
                    }
                }
                std::sort(keys.begin(), keys.end());
                QVERIFY2(found, qPrintable(QString("(%1, %2)").arg(x).arg(y)));
                QCOMPARE(keyOf(at(out, x, y)), keys[(keys.size() - 1) / 2]);
            }
        }
    }

    // The pixel chosen among those of equal key is the plain loop's, for every
    // window side of the vector rows and one beyond them, with rows and columns
    // that are not multiples of the vector width.
    void colourMedianTies_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("n");
        QTest::addColumn<QSize>("size");
        for (int n : { 1, 2, 3, 5, 6, 15, 16 })
            QTest::newRow(qPrintable(QString("ties %1").arg(n))) << "ties" << n << QSize(77, 29);
        QTest::newRow("ties 5 narrow") << "ties" << 5 << QSize(12, 9);
        QTest::newRow("ties 5 thinner than the window") << "ties" << 5 << QSize(4, 40);
        QTest::newRow("ties 3 wide") << "ties" << 3 << QSize(301, 7);
        QTest::newRow("random 5") << "random" << 5 << QSize(70, 23);
        QTest::newRow("random 4") << "random" << 4 << QSize(41, 17);
        for (int n : { 2, 3, 4, 5 })
            QTest::newRow(qPrintable(QString("few keys %1").arg(n))) << "few" << n << QSize(53, 31);
    }
    void colourMedianTies()
    {
        QFETCH(QString, image);
        QFETCH(int, n);
        QFETCH(QSize, size);
        const QImage src = image == "ties" ? tiedKeys(size.width(), size.height(), quint32(n))
            : image == "few"               ? fewKeys(size.width(), size.height(), quint32(n))
                                           : randomPremultiplied(size.width(), size.height(), quint32(n));
        const QImage expected = colourMedianReference(src, n);
        // With the AVX-512 rows where the processor has them, with AVX2 only (its
        // ties many windows at a time where bit deposits are fast, or one by one),
        // and with neither.
        const struct {
            bool avx2, wide, bits;
        } ways[] = { { true, true, true }, { true, false, true }, { true, false, false }, { false, false, false } };
        for (const auto &way : ways) {
            KernelShortcuts::setAvx2(way.avx2);
            KernelShortcuts::setAvx512(way.wide);
            KernelShortcuts::setBitDeposit(way.bits);
            const QImage out = run("MedianBlur", src, { { "radius", n } });
            KernelShortcuts::setAvx2(true);
            KernelShortcuts::setAvx512(true);
            KernelShortcuts::setBitDeposit(true);
            QVERIFY2(firstDifference(out, expected).isEmpty(),
                qPrintable(QString("avx2 %1, wide %2, bits %3: %4")
                               .arg(way.avx2)
                               .arg(way.wide)
                               .arg(way.bits)
                               .arg(firstDifference(out, expected))));
        }
    }

    // Rows handed out in blocks to the threads as they come free, blocks taken
    // from other bands included: every row once, with the windows reaching into the
    // rows of neighbouring blocks, whichever thread does it; the colour median's
    // ties also on keys of long equal runs.
    void mediansOverSharedRows_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("isgray");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("few");
        for (int threads : { 1, 2, 3, 5, 8 }) {
            QTest::newRow(qPrintable(QString("colour 5, %1 threads").arg(threads)))
                << "MedianBlur" << 5 << 0 << threads << false;
            QTest::newRow(qPrintable(QString("colour 4, %1 threads").arg(threads)))
                << "MedianBlur" << 4 << 0 << threads << false;
            QTest::newRow(qPrintable(QString("grey 4, %1 threads").arg(threads)))
                << "MedianBlur" << 4 << 1 << threads << false;
            QTest::newRow(qPrintable(QString("Gray3 3, %1 threads").arg(threads)))
                << "MedianBlurGray3" << 3 << 0 << threads << false;
        }
        for (int threads : { 1, 3, 8 })
            QTest::newRow(qPrintable(QString("colour 5 few keys, %1 threads").arg(threads)))
                << "MedianBlur" << 5 << 0 << threads << true;
    }
    void mediansOverSharedRows()
    {
        QFETCH(QString, kernel);
        QFETCH(int, n);
        QFETCH(int, isgray);
        QFETCH(int, threads);
        QFETCH(bool, few);
        const QImage src = few ? fewKeys(43, 167, quint32(threads)) : tiedKeys(45, 301, quint32(n + threads));
        const QImage expected = kernel == "MedianBlur" && isgray == 0 ? colourMedianReference(src, n)
            : kernel == "MedianBlur"                                  ? greyMedianReference(src, n / 2, n - 1 - n / 2)
                                                                      : greyMedianReference(src, n / 2, n / 2);
        FilterWorkerController controller(threads);
        for (int round = 0; round < 3; ++round) {
            const QImage out = KernelHarness::run(controller, kernel, Bands::Rows, src,
                { { "radius", n }, { "isgray", isgray } });
            QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
        }
    }

    // A uniform image sums to exactly 0: each channel is the bias plus 128, and
    // the grey 128 is limited by the alpha.
    void embossUniform_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<double>("bias");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("opaque") << QRgb(0xff336699) << 0.0 << grey(255, 128);
        QTest::newRow("alpha 100") << QRgb(0x64102030) << 0.0 << grey(100, 100);
        // The weights of 168 add up to 167.99998 in single precision.
        QTest::newRow("bias 40") << QRgb(0xff000000) << 40.0 << grey(255, 167);
        QTest::newRow("bias -200") << QRgb(0xffffffff) << -200.0 << grey(255, 0);
        QTest::newRow("bias 300") << QRgb(0xff808080) << 300.0 << grey(255, 255);
    }
    void embossUniform()
    {
        QFETCH(QRgb, colour);
        QFETCH(double, bias);
        QFETCH(QRgb, expected);
        QImage src(19, 6, QImage::Format_ARGB32_Premultiplied);
        src.fill(colour);
        const QImage out = run("Embossing", src, { { "amount", 35.0 }, { "bias", bias } });
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                QCOMPARE(at(out, x, y), expected);
        }
    }

    // Row 0 takes row 1 as the row above: a bright pixel in row 1 is both above and
    // below (2, 0), so it cancels there, and lies above and to the left of (3, 0).
    // Repeating row 0 instead would give 0 and 128.
    void embossRowZeroUsesRowOne()
    {
        QImage src(5, 4, QImage::Format_ARGB32_Premultiplied);
        src.fill(0xff000000);
        setAt(src, 2, 1, 0xffffffff);
        const QImage out = run("Embossing", src, { { "amount", 10.0 }, { "bias", 0.0 } });
        QCOMPARE(at(out, 2, 0), grey(255, 128));
        QCOMPARE(at(out, 3, 0), grey(255, 255));
    }

    void emboss_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("bias");
        QTest::newRow("default") << QSize(37, 11) << 10.0 << 0.0;
        QTest::newRow("strong") << QSize(37, 11) << 73.0 << -20.5;
        QTest::newRow("negative") << QSize(21, 9) << -15.0 << 12.0;
        QTest::newRow("one column") << QSize(1, 7) << 20.0 << 0.0;
        QTest::newRow("two by two") << QSize(2, 2) << 20.0 << 3.0;
    }
    void emboss()
    {
        QFETCH(QSize, size);
        QFETCH(double, amount);
        QFETCH(double, bias);
        const QImage src = randomPremultiplied(size.width(), size.height(), 17);
        const QImage out = run("Embossing", src, { { "amount", amount }, { "bias", bias } });
        const QImage expected = embossReference(src, float(amount), float(bias));
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }
};

LV_TEST_CLASS(TstMedianEmbossKernels)
#include "tst_medianembosskernels.moc"
