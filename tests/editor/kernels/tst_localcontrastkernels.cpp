// The local levels, image blend and histogram equalization kernels, and the
// equalization's window engine.
#include "LvTest.h"

#include "ColorUtil.h"
#include "FilterHistogramEqualizationEngine.h"
#include "KernelFixtures.h"
#include "KernelHarness.h"
#include "KernelShortcuts.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace KernelHarness;
using namespace KernelFixtures;

namespace {

QImage runLocalLevels(const QImage &src, int radius, double threshold, int threads = 3)
{
    FilterWorkerController controller(threads);
    return run(controller, QStringLiteral("LocalLevelEnhancement"), Bands::Rows, src,
               {{QStringLiteral("radius"), radius}, {QStringLiteral("threshold"), threshold}});
}

// The stretch of one pixel straight from the window's histograms: rows and
// columns outside the image read -i for negative i and are folded back at the far
// side; the cut points leave out v = round(threshold% of the window) samples at
// each end.
QRgb localLevelsByHand(const QImage &src, int x, int y, int r, double threshold)
{
    auto fold = [](int i, int n) {
        if (i < 0)
            i = -i;
        return i >= n ? (2 * n - 1 - i % (2 * n)) % n : i;
    };
    const int side = 2 * r + 1;
    const int v = int(std::round(threshold * side * side / 100.0));
    const QRgb p = at(src, x, y);
    int out[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<int> samples;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                samples.push_back(int(at(src, fold(x + dx, src.width()), fold(y + dy, src.height())) >> (16 - 8 * c))
                                  & 255);
        std::sort(samples.begin(), samples.end());
        const int lo = samples[size_t(v)];
        const int hi = samples[samples.size() - 1 - size_t(v)];
        const int q = int(p >> (16 - 8 * c)) & 255;
        out[c] = (lo >= hi || (lo == 0 && hi == 255)) ? q : q < lo ? 0 : q > hi ? 255 : (q - lo) * 254 / (hi - lo);
    }
    const int a = qAlpha(p);
    return qRgba(qMin(out[0], a), qMin(out[1], a), qMin(out[2], a), a);
}

QImage runBlendImage(const QImage &src, const QVariantMap &keys)
{
    FilterWorkerController controller(3);
    return run(controller, QStringLiteral("BlendImage"), Bands::Rows, src, keys);
}

// "BlendImage" with the source as its own destination.
class InPlaceBlend : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        QImage out = image.copy();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BlendImage");
        req.setImages(out, out);
        runThreadWorkerY(&req, parameters, true, from, to);
        return out;
    }
};

// One band of an equalization kernel, columns first .. last.
class OneBand : public FilterWorker
{
public:
    QString kernel;
    QVariantMap keys;
    int first = 0;
    int last = 0;
    QImage dst;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        QVariantMap band = keys;
        band.insert(QStringLiteral("startX"), first);
        band.insert(QStringLiteral("endX"), last);
        req.bands = {band};
        req.bandCount = 1;
        runThreadWorker(&req);
        return dst;
    }
};

constexpr int kBinsPerPixel = 128;

// A distribution table for a w x h reduced plane, every pixel with the same 128 entries.
std::vector<quint16> uniformTable(int w, int h, const std::vector<quint16> &entries)
{
    std::vector<quint16> table;
    for (int i = 0; i < w * h; ++i)
        table.insert(table.end(), entries.begin(), entries.end());
    return table;
}

QImage applyTable(const QImage &src, std::vector<quint16> &table, int saturation)
{
    FilterWorkerController controller(2);
    std::vector<short> plane(size_t(src.width() * src.height()));
    return run(controller, QStringLiteral("HistEqualization"), Bands::Columns, src,
               {{QStringLiteral("mode"), QStringLiteral("apply")},
                {QStringLiteral("srcdata"), pointer(plane.data())},
                {QStringLiteral("histdata"), pointer(table.data())},
                {QStringLiteral("srcdatawidth"), src.width()},
                {QStringLiteral("srcdataheight"), src.height()},
                {QStringLiteral("saturation"), saturation}});
}

// The entry that maps a lightness to itself.
quint16 keeping(int lightness)
{
    return quint16(std::lround(lightness / 255.0 * 10000.0));
}

// The clipped cumulative distribution of pixel (x, y) of a w x h plane straight
// from its window: every sample counted afresh (indices past the plane read -i
// below 0 and size - 1 - (i mod size) from the size on), then the shares, the
// clip with the excess spread evenly and the running sum, in float and in bin order.
std::vector<float> distributionByHand(const std::vector<short> &plane, int w, int h, int x, int y, int n, float clip)
{
    auto fold = [](int i, int size) {
        if (i < 0)
            i = -i;
        return i >= size ? size - 1 - i % size : i;
    };
    std::vector<int> counts(kBinsPerPixel, 0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int v = qBound(0, int(plane[size_t(fold(y - n / 2 + r, h) * w + fold(x - n / 2 + c, w))]), 255);
            ++counts[size_t(qMin(int(float(v) / 2.0f), kBinsPerPixel - 1))];
        }
    }
    std::vector<float> cdf(kBinsPerPixel);
    float excess = 0.0f;
    for (int k = 0; k < kBinsPerPixel; ++k) {
        float p = float(counts[size_t(k)]) / float(n * n);
        if (p > clip) {
            excess += p - clip;
            p = clip;
        }
        cdf[size_t(k)] = p;
    }
    const float share = excess > 0.0f ? excess / float(kBinsPerPixel) : 0.0f;
    float sum = 0.0f;
    for (float &c : cdf) {
        sum += c + share;
        c = sum;
    }
    return cdf;
}

// A plane of lightness values with smooth runs and jumps (and a few values out
// of 0..255, which count as their nearest end).
std::vector<short> equalizationPlane(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<short> plane(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        const quint32 kind = rng.bounded(10u);
        plane[size_t(i)] = short(kind == 0 ? -3 : kind == 1 ? 300 : kind < 5 ? 100 + i % 7 : int(rng.bounded(256u)));
    }
    return plane;
}

// The "calc" pass over a w x h plane on threads filter threads.
std::vector<quint16> calcTable(const std::vector<short> &plane, int w, int h, int n, double clip, int threads)
{
    std::vector<quint16> table(size_t(w * h * kBinsPerPixel), 0);
    FilterWorkerController controller(threads);
    run(controller, QStringLiteral("HistEqualizationCPU"), Bands::Columns,
        QImage(w, h, QImage::Format_ARGB32_Premultiplied),
        {{QStringLiteral("mode"), QStringLiteral("calc")},
         {QStringLiteral("srcdata"), pointer(plane.data())},
         {QStringLiteral("histdata"), pointer(table.data())},
         {QStringLiteral("cliplevel"), clip},
         {QStringLiteral("windowsize"), n}});
    return table;
}

// The "apply" pass's pixel straight from its steps: HSL of the stored channels,
// the entry of its bin in the distribution of the reduced pixel at the truncated
// scaled position, the lightness and saturation, back to RGB, limited to the alpha.
QRgb equalizedByHand(const QImage &src, int x, int y, const std::vector<quint16> &table, int sw, int sh,
                     int saturation)
{
    const QRgb p = at(src, x, y);
    int h, s, l;
    ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
    const int col = qMin(int(float(x) * (float(sw) / float(src.width()))), sw - 1);
    const int row = qMin(int(float(y) * (float(sh) / float(src.height()))), sh - 1);
    const quint16 entry = table[size_t((row * sw + col) * kBinsPerPixel + qMin(l / 2, kBinsPerPixel - 1))];
    const int lightness = int(float(entry / 10000.0) * 255.0f + 0.5f);
    if (saturation != 0)
        s = qBound(0, int(float(saturation) / 100.0f * float(s) + float(s)), 255);
    int r, g, b;
    ColorUtil::HslToRgb(h, s, lightness, r, g, b);
    const int a = qAlpha(p);
    return qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a);
}

} // namespace

class TstLocalContrastKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localLevels_data()
    {
        QTest::addColumn<QImage>("src");
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("expected");
        const QImage row = rowOf({greyPixel(10), greyPixel(20), greyPixel(30)});
        QTest::newRow("left: minimum to 0") << row << 1 << 0.0 << QPoint(0, 0) << greyPixel(0);
        QTest::newRow("middle") << row << 1 << 0.0 << QPoint(1, 0) << greyPixel(127);
        QTest::newRow("right: maximum to 254") << row << 1 << 0.0 << QPoint(2, 0) << greyPixel(254);
        QTest::newRow("flat window") << filledImage(5, 5, qRgb(77, 140, 3)) << 2 << 0.0 << QPoint(2, 2)
                                     << qRgb(77, 140, 3);
        QTest::newRow("window spans 0 to 255")
            << rowOf({greyPixel(0), greyPixel(100), greyPixel(255)}) << 1 << 0.0 << QPoint(1, 0) << greyPixel(100);
        // A 21 x 21 window over exactly the image: with threshold 0.5, v = 2 of 441,
        // so 0 and 5 below and 250 and 245 above are left out; 10 .. 200 spans.
        QImage window = filledImage(21, 21, greyPixel(100));
        setAt(window, 0, 0, greyPixel(0));
        setAt(window, 1, 0, greyPixel(5));
        setAt(window, 2, 0, greyPixel(10));
        setAt(window, 0, 20, greyPixel(250));
        setAt(window, 1, 20, greyPixel(245));
        setAt(window, 2, 20, greyPixel(200));
        QTest::newRow("two cut at each end") << window << 10 << 0.5 << QPoint(10, 10) << greyPixel(90 * 254 / 190);
        // At v = 30 of 441 only a value seen twice in the 1-pixel-high window's
        // columns (42 samples) is a cut point: column 10 at the left edge is column
        // -10 too, column 90 at the right edge of 100 is column 109 too.
        QImage edges = filledImage(100, 1, greyPixel(100));
        for (int x : {0, 99})
            setAt(edges, x, 0, greyPixel(60));
        for (int x : {10, 90})
            setAt(edges, x, 0, greyPixel(20));
        const double thirty = 30 * 100.0 / 441.0;
        QTest::newRow("left edge mirrored") << edges << 10 << thirty << QPoint(0, 0) << greyPixel(127);
        QTest::newRow("right edge mirrored") << edges << 10 << thirty << QPoint(99, 0) << greyPixel(127);
        QTest::newRow("radius 0 is 10") << edges << 0 << thirty << QPoint(0, 0) << greyPixel(127);
    }
    void localLevels()
    {
        QFETCH(QImage, src);
        QFETCH(int, radius);
        QFETCH(double, threshold);
        QFETCH(QPoint, at);
        QFETCH(QRgb, expected);
        const QImage out = runLocalLevels(src, radius, threshold);
        QCOMPARE(KernelHarness::at(out, at.x(), at.y()), expected);
    }

    // Random pictures against the window taken pixel by pixel, with no cut
    // (minimum and maximum) and with one, on thread counts that split the rows
    // differently; translucent pixels keep every channel at most their alpha.
    void localLevelsMatchTheWindow()
    {
        const QImage src = randomPremultiplied(23, 11, 7);
        for (double threshold : {0.0, 12.0, 30.0}) {
            for (int radius : {1, 3, 7}) {
                const QImage out = runLocalLevels(src, radius, threshold, 1 + radius % 3);
                for (int y = 0; y < src.height(); ++y)
                    for (int x = 0; x < src.width(); ++x)
                        QCOMPARE(at(out, x, y), localLevelsByHand(src, x, y, radius, threshold));
            }
        }
        QImage half = randomPremultiplied(40, 20, 3);
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x)
                setAt(half, x, y, (at(half, x, y) & 0x007f7f7f) | 0x80000000u);
        const QImage out = runLocalLevels(half, 2, 0.0);
        int top = 0;
        for (QRgb p : pixelsOf(out)) {
            QCOMPARE(qAlpha(p), 128);
            top = qMax(top, qMax(qRed(p), qMax(qGreen(p), qBlue(p))));
        }
        QCOMPARE(top, 128);
    }

    void blendImage_data()
    {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"normal", "multiply", "overlay", "colorburn", "hardmix", "luminosity"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }
    // Opacity 0 keeps the source; opaque "normal" at 100 gives the image;
    // reverseorder lays the source over the image; in place equals a copying run.
    void blendImage()
    {
        QFETCH(QString, mode);
        QImage source = randomPremultiplied(17, 9, 11);
        QImage other = randomPremultiplied(17, 9, 12);
        for (QImage *image : {&source, &other})
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    setAt(*image, x, y, at(*image, x, y) | 0xff000000u);
        auto keys = [&](const QImage &image, int alpha, bool reverse) {
            return QVariantMap{{QStringLiteral("image"), pointer(image.constBits())},
                               {QStringLiteral("blend"), mode},
                               {QStringLiteral("alpha"), alpha},
                               {QStringLiteral("reverseorder"), reverse}};
        };
        QCOMPARE(runBlendImage(source, keys(other, 0, false)), source);
        const QImage forward = runBlendImage(other, keys(source, 100, false));
        QCOMPARE(runBlendImage(source, keys(other, 100, true)), forward);
        if (mode == QLatin1String("normal"))
            QCOMPARE(runBlendImage(source, keys(other, 100, false)), other);

        const QImage translucent = randomPremultiplied(17, 9, 13);
        for (const QImage &top : {other, QImage()}) {
            QVariantMap k = keys(top, 60, false);
            if (top.isNull())
                k.remove(QStringLiteral("image"));
            InPlaceBlend inPlace;
            const QImage copying = runBlendImage(translucent, k);
            QVERIFY2(firstDifference(runWorker(inPlace, translucent, k), copying).isEmpty(), qPrintable(mode));
        }
    }

    void equalizationEngine_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<QList<int>>("rowCounts");
        // Window 9 on a plane of 3 rows: rows -4 .. 4 read 1, 2, 2, 1, 0, 1, 2, 2, 1.
        QTest::newRow("top") << 0 << QList<int>{1, 4, 4};
        // Slid down by one: rows -3 .. 5 read 2, 2, 1, 0, 1, 2, 2, 1, 0.
        QTest::newRow("slid") << 1 << QList<int>{2, 3, 4};
    }
    void equalizationEngine()
    {
        QFETCH(int, y);
        QFETCH(QList<int>, rowCounts);
        // One column of lightness 0, 100 and 200: bins 0, 50 and 100.
        const short plane[3] = {0, 100, 200};
        FilterHistogramEqualizationEngine engine;
        engine.setParam(kBinsPerPixel, 1.0f, 9);
        float cdf[kBinsPerPixel];
        for (int row = 0; row <= y; ++row)
            engine.histogram_get(plane, cdf, 0, row, 1, 3);
        QCOMPARE(engine.total(), 81);
        QCOMPARE(cdf[0], 9.0f * rowCounts[0] / 81.0f);
        QCOMPARE(cdf[49], cdf[0]);
        QVERIFY(qAbs(cdf[50] - 9.0f * (rowCounts[0] + rowCounts[1]) / 81.0f) < 1e-6f);
        QVERIFY(qAbs(cdf[127] - 1.0f) < 1e-6f);

        // Clip level 0: every share is spread evenly, F(k) = (k + 1) / 128.
        engine.setParam(kBinsPerPixel, 0.0f, 9);
        engine.histogram_get(plane, cdf, 0, 0, 1, 3);
        for (int k = 0; k < kBinsPerPixel; ++k)
            QVERIFY2(qAbs(cdf[k] - (k + 1) / 128.0f) < 1e-5f, qPrintable(QString::number(k)));
    }

    // The engine's single columns and its eight lanes slide their windows down
    // to the distributions counted afresh at every pixel, bit for bit: windows of
    // 1, an even side, and sides past the plane (mirrored more than once), clip
    // levels that cut many bins and none, groups of eight at the left edge, inside
    // and at the right edge of a plane of odd size.
    void equalizationWindowsMatchByHand_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<float>("clip");
        QTest::newRow("window 1") << 1 << 0.5f;
        QTest::newRow("window 6, clipped") << 6 << 0.02f;
        QTest::newRow("window 9") << 9 << 0.0007f;
        QTest::newRow("window 40, past the plane") << 40 << 0.007f;
        QTest::newRow("window 9, no clip") << 9 << 1.0f;
    }
    void equalizationWindowsMatchByHand()
    {
        QFETCH(int, n);
        QFETCH(float, clip);
        const int w = 29, h = 13;
        const std::vector<short> plane = equalizationPlane(w, h, quint32(n));
        FilterHistogramEqualizationEngine engine;
        engine.setParam(kBinsPerPixel, clip, n);
        float cdf[kBinsPerPixel];
        float cdf8[8 * kBinsPerPixel];
        for (int x0 : {0, 5, w - 8}) {
            for (int y = 0; y < h; ++y) {
                engine.histogram_get8(plane.data(), cdf8, x0, y, w, h);
                for (int j = 0; j < 8; ++j) {
                    const std::vector<float> expected = distributionByHand(plane, w, h, x0 + j, y, n, clip);
                    for (int k = 0; k < kBinsPerPixel; ++k)
                        QVERIFY2(cdf8[8 * k + j] == expected[size_t(k)],
                                 qPrintable(QStringLiteral("lanes, %1, %2, bin %3").arg(x0 + j).arg(y).arg(k)));
                }
            }
        }
        for (int x : {0, 14, w - 1}) {
            for (int y = 0; y < h; ++y) {
                engine.histogram_get(plane.data(), cdf, x, y, w, h);
                const std::vector<float> expected = distributionByHand(plane, w, h, x, y, n, clip);
                for (int k = 0; k < kBinsPerPixel; ++k)
                    QVERIFY2(cdf[k] == expected[size_t(k)],
                             qPrintable(QStringLiteral("column, %1, %2, bin %3").arg(x).arg(y).arg(k)));
            }
        }
    }

    // The "calc" pass stores int(F x 10000.0) of the distributions counted by hand,
    // with the eight-column shortcut and without it: planes of odd width whose
    // bands (three threads) end in part-groups, and one narrower than eight.
    void equalizationCalcMatchesByHand_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<bool>("shortcuts");
        QTest::newRow("37 columns") << 37 << true;
        QTest::newRow("37 columns, portable") << 37 << false;
        QTest::newRow("5 columns") << 5 << true;
    }
    void equalizationCalcMatchesByHand()
    {
        QFETCH(int, w);
        QFETCH(bool, shortcuts);
        KernelShortcuts::setAvx2(shortcuts);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        const int h = 11, n = 7;
        const float clip = 0.03f;
        const std::vector<short> plane = equalizationPlane(w, h, quint32(w));
        const std::vector<quint16> table = calcTable(plane, w, h, n, clip, 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::vector<float> cdf = distributionByHand(plane, w, h, x, y, n, clip);
                for (int k = 0; k < kBinsPerPixel; ++k) {
                    const quint16 expected = quint16(int(double(cdf[size_t(k)]) * 10000.0));
                    QVERIFY2(table[size_t((y * w + x) * kBinsPerPixel + k)] == expected,
                             qPrintable(QStringLiteral("%1, %2, bin %3").arg(x).arg(y).arg(k)));
                }
            }
        }
    }

    // The "apply" pass gives each pixel its steps by hand, with the eight-pixel
    // shortcut and without: random premultiplied pixels of an odd-sized image
    // over a smaller table, saturation unchanged, raised, lowered and removed;
    // and every entry value 0 .. 65535 once, each pixel over a table of its own.
    void equalizationApplyMatchesByHand_data()
    {
        QTest::addColumn<int>("saturation");
        QTest::addColumn<bool>("everyEntry");
        QTest::addColumn<bool>("shortcuts");
        for (bool shortcuts : {true, false}) {
            const QString lanes = shortcuts ? QString() : QStringLiteral(", portable");
            QTest::newRow(qPrintable("saturation 0" + lanes)) << 0 << false << shortcuts;
            QTest::newRow(qPrintable("saturation 35" + lanes)) << 35 << false << shortcuts;
            QTest::newRow(qPrintable("saturation -60" + lanes)) << -60 << false << shortcuts;
            QTest::newRow(qPrintable("saturation -100" + lanes)) << -100 << false << shortcuts;
            QTest::newRow(qPrintable("every entry" + lanes)) << 0 << true << shortcuts;
        }
    }
    void equalizationApplyMatchesByHand()
    {
        QFETCH(int, saturation);
        QFETCH(bool, everyEntry);
        QFETCH(bool, shortcuts);
        KernelShortcuts::setAvx2(shortcuts);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        const QImage src = everyEntry ? randomPremultiplied(256, 256, 7) : randomPremultiplied(45, 7, quint32(saturation + 200));
        const int sw = everyEntry ? 256 : 13, sh = everyEntry ? 256 : 3;
        std::vector<quint16> table(size_t(sw * sh * kBinsPerPixel));
        QRandomGenerator rng{quint32(sw)};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = everyEntry ? quint16(i / kBinsPerPixel) : quint16(rng.bounded(i % 5 == 0 ? 65536u : 10001u));
        FilterWorkerController controller(3);
        std::vector<short> plane(size_t(sw * sh));
        const QImage out = run(controller, QStringLiteral("HistEqualization"), Bands::Columns, src,
                               {{QStringLiteral("mode"), QStringLiteral("apply")},
                                {QStringLiteral("srcdata"), pointer(plane.data())},
                                {QStringLiteral("histdata"), pointer(table.data())},
                                {QStringLiteral("srcdatawidth"), sw},
                                {QStringLiteral("srcdataheight"), sh},
                                {QStringLiteral("saturation"), saturation}});
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                QVERIFY2(at(out, x, y) == equalizedByHand(src, x, y, table, sw, sh, saturation),
                         qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(at(out, x, y), 8, 16)));
        }
    }

    void equalizationApply_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness"); // expected, -1: the pixel stays
        QTest::addColumn<int>("saturationOut"); // expected HSL saturation, -1: not checked
        // Lightness 252 reads bin 126 (entry 0), 254 and 255 bin 127 (entry 10000).
        QTest::newRow("252") << greyPixel(252) << 0 << 0 << -1;
        QTest::newRow("254") << greyPixel(254) << 0 << 255 << -1;
        QTest::newRow("255") << greyPixel(255) << 0 << 255 << -1;
        // (150, 120, 100): lightness 125, saturation 51, its entry keeping it.
        QTest::newRow("saturation kept") << qRgb(150, 120, 100) << 0 << 125 << 51;
        QTest::newRow("saturation doubled") << qRgb(150, 120, 100) << 100 << 125 << 102;
        QTest::newRow("saturation clamped") << qRgb(200, 100, 50) << 100 << 125 << 255;
        QTest::newRow("saturation -100: grey") << qRgb(150, 120, 100) << -100 << 125 << 0;
        QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << 50 << -1 << -1;
    }
    void equalizationApply()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        QFETCH(int, saturationOut);
        std::vector<quint16> entries(kBinsPerPixel, 10000);
        entries[126] = 0;
        entries[62] = keeping(125);
        std::vector<quint16> table = uniformTable(3, 2, entries);
        const QImage out = applyTable(filledImage(3, 2, pixel), table, saturation);
        for (QRgb p : pixelsOf(out)) {
            if (lightness < 0) {
                QCOMPARE(p, pixel);
                continue;
            }
            int h, s, l;
            ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
            QVERIFY2(qAbs(l - lightness) <= 1, qPrintable(QString::number(l)));
            if (saturationOut >= 0)
                QVERIFY2(qAbs(s - saturationOut) <= 2, qPrintable(QString::number(s)));
            if (saturationOut == 0)
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
    }

    // An empty band and an unknown mode touch neither the buffers nor the
    // destination; "prehist" stores the lightness of its columns only.
    void equalizationBands_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("prehist, empty band") << "HistEqualization" << "prehist" << 2 << 2;
        QTest::newRow("apply, empty band") << "HistEqualization" << "apply" << 3 << 3;
        QTest::newRow("calc, empty band") << "HistEqualizationCPU" << "calc" << 1 << 1;
        QTest::newRow("unknown mode") << "HistEqualization" << "equalize" << 0 << 4;
        QTest::newRow("calc in the other kernel") << "HistEqualization" << "calc" << 0 << 4;
        QTest::newRow("prehist in the calc kernel") << "HistEqualizationCPU" << "prehist" << 0 << 4;
        QTest::newRow("prehist, columns 1 .. 2") << "HistEqualization" << "prehist" << 1 << 3;
    }
    void equalizationBands()
    {
        QFETCH(QString, kernel);
        QFETCH(QString, mode);
        QFETCH(int, first);
        QFETCH(int, last);
        const QImage src = filledImage(4, 3, qRgb(200, 100, 50));
        std::vector<short> plane(12, -7);
        std::vector<quint16> table(12 * kBinsPerPixel, 4321);
        OneBand band;
        band.kernel = kernel;
        band.first = first;
        band.last = last;
        band.dst = filledImage(4, 3, qRgb(1, 2, 3));
        band.keys = {{QStringLiteral("mode"), mode},
                     {QStringLiteral("srcdata"), pointer(plane.data())},
                     {QStringLiteral("histdata"), pointer(table.data())},
                     {QStringLiteral("srcdatawidth"), 4},
                     {QStringLiteral("srcdataheight"), 3},
                     {QStringLiteral("cliplevel"), 0.01},
                     {QStringLiteral("windowsize"), 3}};
        const QImage out = runWorker(band, src, {});
        QCOMPARE(out, filledImage(4, 3, qRgb(1, 2, 3)));
        QVERIFY(std::all_of(table.begin(), table.end(), [](quint16 v) { return v == 4321; }));
        const bool stores = kernel == QLatin1String("HistEqualization") && mode == QLatin1String("prehist");
        for (int i = 0; i < 12; ++i)
            QCOMPARE(int(plane[size_t(i)]), stores && i % 4 >= first && i % 4 < last ? 125 : -7);
    }
};

LV_TEST_CLASS(TstLocalContrastKernels)
#include "tst_localcontrastkernels.moc"
