#include "LvTest.h"

#include "DenoiseRuns.h"
#include "FilterWeightedMedianEngine.h"
#include "KernelFixtures.h"
#include "KernelShortcuts.h"
#include "KernelHarness.h"
#include "kernelBilateral.h"
#include "kernelDenoiseYCC.h"
#include "sheet/SheetPhoto.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace DenoiseRuns;

namespace {

using Cell = FilterDenoiseFastLBFEngine::Cell;

QImage solid(int w, int h, QRgb p)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(p);
    return image;
}

std::vector<float> randomFloats(size_t count, quint32 seed, float scale)
{
    QRandomGenerator rng(seed);
    std::vector<float> v(count);
    for (float &f : v)
        f = float(rng.generateDouble()) * scale;
    return v;
}

// One kernel request over items of another geometry than an image, in bands of
// the given kind, on a controller of its own.
void runRequest(int threads, const QString &kernel, FilterParamSpec::Bands bands, const void *src, void *dst,
                int width, int height, int bytesPerPixel, const QVariantMap &keys)
{
    FilterWorkerController controller(threads);
    QImage dummy(1, 1, QImage::Format_ARGB32_Premultiplied);
    run(controller, dummy, [&](Steps &worker, const QImage &) {
        FilterThreadWorkerReq req = Steps::request(kernel, src, dst, width, height, bytesPerPixel);
        if (bands == FilterParamSpec::Bands::Rows)
            worker.runThreadWorkerY(&req, keys, true, 0, 100);
        else
            worker.runThreadWorkerX(&req, keys, true, 0, 100);
        return QImage();
    });
}

// Non-local means accumulated over three planes of w x h (no normalisation).
struct NlmSums
{
    std::vector<float> dst, count;
};

NlmSums nlmSums(int threads, const std::vector<float> &planes, int w, int h, int sigma, float dstStart = 0,
                float countStart = 0, int channels = 3)
{
    NlmSums s;
    s.dst.assign(planes.size(), dstStart);
    s.count.assign(size_t(w) * h, countStart);
    std::vector<float> lut(static_cast<size_t>(FilterDenoiseNLMEngine::wxLutSize()));
    FilterDenoiseNLMEngine::wxFillExpLut(lut.data(), int(lut.size()));
    runRequest(threads, "NLM", FilterParamSpec::Bands::Rows, nullptr, nullptr, w, h, 4,
               {{"src", pointer(planes.data())}, {"dst", pointer(s.dst.data())}, {"ch", channels}, {"amount", sigma},
                {"buf_lut", pointer(lut.data())}, {"buf_count", pointer(s.count.data())}});
    return s;
}

// Pixelwise non-local means with patch-wise aggregation, pixel by pixel as its
// definition reads: the search window and patch shrink at the borders, positions
// out of the weight table add nothing, the pixel's own patch weighs the largest
// weight, and each estimate is added over its patch when the weights sum above 1e-8.
NlmSums plainNlm(const std::vector<float> &planes, int w, int h, int sigma, int ch)
{
    NlmSums s;
    s.dst.assign(planes.size(), 0);
    s.count.assign(size_t(w) * h, 0);
    std::vector<float> lut(static_cast<size_t>(FilterDenoiseNLMEngine::wxLutSize()));
    FilterDenoiseNLMEngine::wxFillExpLut(lut.data(), int(lut.size()));
    int p = 0, R = 0;
    float f = 0;
    FilterDenoiseNLMEngine::getParam(float(sigma), p, R, f, ch);
    const float n = float((2 * p + 1) * (2 * p + 1) * ch);
    const float h2 = (f * sigma) * (f * sigma) * n;
    const float bias = 2.0f * n * sigma * sigma;
    auto at = [&](int c, int x, int y) { return planes[(size_t(c) * h + y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int r = std::min({p, x, y, w - 1 - x, h - 1 - y});
            const int side = 2 * r + 1;
            std::vector<float> patchSum(size_t(ch * side * side), 0.0f);
            auto addPatch = [&](int i, int j, float weight) {
                for (int c = 0; c < ch; ++c)
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx)
                            patchSum[size_t((c * side + dy + r) * side + dx + r)] += weight * at(c, i + dx, j + dy);
            };
            float maxW = 0, sumW = 0;
            for (int j = std::max(y - R, r); j <= std::min(y + R, h - 1 - r); ++j) {
                for (int i = std::max(x - R, r); i <= std::min(x + R, w - 1 - r); ++i) {
                    if (i == x && j == y)
                        continue;
                    float d = 0;
                    for (int c = 0; c < ch; ++c)
                        for (int dy = -r; dy <= r; ++dy)
                            for (int dx = -r; dx <= r; ++dx) {
                                const float e = at(c, x + dx, y + dy) - at(c, i + dx, j + dy);
                                d += e * e;
                            }
                    const float t = std::max(d - bias, 0.0f) / h2;
                    if (!(t < 29.0f))
                        continue;
                    const double sc = double(t) * 1000.0;
                    const int k = int(sc);
                    const float weight = float(lut[size_t(k)] + (sc - k) * (lut[size_t(k) + 1] - lut[size_t(k)]));
                    maxW = std::max(maxW, weight);
                    sumW += weight;
                    addPatch(i, j, weight);
                }
            }
            addPatch(x, y, maxW);
            sumW += maxW;
            if (!(sumW > 1e-8f))
                continue;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    s.count[size_t(y + dy) * w + x + dx] += 1;
                    for (int c = 0; c < ch; ++c)
                        s.dst[(size_t(c) * h + y + dy) * w + x + dx] +=
                            patchSum[size_t((c * side + dy + r) * side + dx + r)] / sumW;
                }
        }
    }
    return s;
}

// The median the kernels take: the smallest value whose cumulative count exceeds
// n / 2 (the upper middle of an even count).
int upperMedian(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The weighted median of a plane as each column's walk gives it, one pixel at a
// time from its window counted afresh: the cut m starts below every value at the
// top of the column and each pixel moves it from where the last one left it. The
// balance of the cut is the window's counts times the weights of the centre's
// row, those at or below the cut added and those above taken away, summed as the
// kernel sums it, since its rounding decides near ties: eight lanes (value mod 8)
// and four sums (value / 8 mod 4) side by side over the blocks of 32 values from
// the least value's block to the greatest's, then lanes paired 0 + 4, 2 + 6, 1 +
// 5, 3 + 7. Moving the cut over value v changes the balance by 0 + 2 * 0 * w[0]
// + 2 * count * w[v] (the first term holding the count for v = 0, the second
// left out for a value not in the window): down while the balance is not
// negative (not below 1), up while it is (not above 255); the median is the
// value above the cut while the balance is negative, else the cut.
std::vector<uchar> walkedWeightedMedian(const std::vector<uchar> &plane, int w, int h, int r,
                                        const std::vector<float> &table)
{
    std::vector<uchar> out(plane.size());
    for (int x = 0; x < w; ++x) {
        int m = -1;
        for (int y = 0; y < h; ++y) {
            int count[256] = {};
            int lo = 255, hi = 0;
            for (int yy = qMax(0, y - r); yy <= qMin(h - 1, y + r); ++yy) {
                for (int xx = qMax(0, x - r); xx <= qMin(w - 1, x + r); ++xx) {
                    const int v = plane[size_t(yy) * w + xx];
                    ++count[v];
                    lo = qMin(lo, v);
                    hi = qMax(hi, v);
                }
            }
            const float *wt = table.data() + size_t(plane[size_t(y) * w + x]) * 256;
            float sums[4][8] = {};
            for (int g = lo / 32 * 32; g <= hi / 32 * 32; g += 32)
                for (int k = 0; k < 4; ++k)
                    for (int l = 0; l < 8; ++l) {
                        const int v = g + 8 * k + l;
                        sums[k][l] += float(v <= m ? count[v] : -count[v]) * wt[v];
                    }
            float lane[8];
            for (int l = 0; l < 8; ++l)
                lane[l] = (sums[0][l] + sums[1][l]) + (sums[2][l] + sums[3][l]);
            float balance = ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));
            auto weightOver = [&](int v) {
                float sum = 0.0f + float(v == 0 ? 2 * count[0] : 0) * wt[0];
                if (v != 0 && count[v] != 0)
                    sum += float(2 * count[v]) * wt[v];
                return sum;
            };
            if (balance >= 0 && m > 0) {
                do
                    balance -= weightOver(m--);
                while (!(balance < 0) && m != 0);
            } else if (balance < 0) {
                while (m != 255 && balance < 0)
                    balance += weightOver(++m);
            }
            out[size_t(y) * w + x] = uchar(qBound(0, balance < 0 ? m + 1 : m, 255));
        }
    }
    return out;
}

int channel(QRgb p, int c)
{
    return int(p >> (24 - 8 * c)) & 255; // 0 alpha, 1 red, 2 green, 3 blue
}

// Brute-force per-channel medians over the pixels of a window (inWindow(dx, dy)).
template <typename InWindow>
QImage bruteMedian(const QImage &src, int r, InWindow inWindow, bool alphaFromMedian)
{
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            std::vector<int> v[4];
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= src.width() || yy >= src.height() || !inWindow(dx, dy))
                        continue;
                    const QRgb p = KernelHarness::at(src, xx, yy);
                    for (int c = 0; c < 4; ++c)
                        v[c].push_back(channel(p, c));
                }
            }
            const int a = alphaFromMedian ? upperMedian(v[0]) : qAlpha(KernelHarness::at(src, x, y));
            KernelHarness::setAt(out, x, y,
                                 qRgba(qMin(upperMedian(v[1]), a), qMin(upperMedian(v[2]), a),
                                       qMin(upperMedian(v[3]), a), a));
        }
    }
    return out;
}

bool colourAtMostAlpha(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image)) {
        if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
            return false;
    }
    return true;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    const QList<QRgb> pa = KernelHarness::pixelsOf(a), pb = KernelHarness::pixelsOf(b);
    for (int i = 0; i < pa.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            worst = qMax(worst, std::abs(channel(pa[i], c) - channel(pb[i], c)));
    }
    return worst;
}

// "DenoiseYCC" on planes of w x h.
void yccStep(const QVariantMap &keys, int w, int h, int threads = 3)
{
    runRequest(threads, "DenoiseYCC",
               keys.value("func") == "transformX" ? FilterParamSpec::Bands::Columns : FilterParamSpec::Bands::Rows,
               nullptr, nullptr, w, h, 4, keys);
}

// One of the two YCbCr conversions ("Rgb2YCC", "YCC2Rgb") of src and the planes
// on the controller's threads; the image it writes.
QImage yccConversion(FilterWorkerController &controller, const QImage &src, const char *kernel,
                     std::vector<float> &planes)
{
    return run(controller, src, [&](Steps &worker, const QImage &image) {
        QImage dst = image.copy();
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        worker.runThreadWorkerY(&req, {{"ycc", pointer(planes.data())}}, true, 0, 100);
        return dst;
    });
}

// The pixel of alpha a that YCbCr planes' values make, from the formulas in double
// precision: each channel's byte rounded half up, limited to 0 .. 255 (0 when not
// finite) and to the alpha.
QRgb yccPixel(float Y, float cb, float cr, int a)
{
    auto byte = [](float v) {
        const double s = std::floor(double(v) * 255.0 + 0.5);
        return std::isfinite(s) ? int(qBound(0.0, s, 255.0)) : 0;
    };
    cb -= 0.5f;
    cr -= 0.5f;
    return qRgba(qMin(byte(float(Y + 1.402 * cr)), a), qMin(byte(float(Y - 0.34414 * cb - 0.71414 * cr)), a),
                 qMin(byte(float(Y + 1.772 * cb)), a), a);
}

// The bytes of a run's values, for comparing runs bit for bit.
template <typename T>
QByteArray bytesOf(const std::vector<T> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.data()), int(values.size() * sizeof(T)));
}

// The picture of a row of the thread-count tests: the generated photo, or random
// premultiplied pixels on tiny and odd sizes.
QImage threadsPicture(const QSize &size)
{
    if (size.width() >= 64 && size.height() >= 64)
        return SheetPhoto::photo(size.width(), size.height(), 14);
    return KernelHarness::randomPremultiplied(size.width(), size.height(), quint32(size.width() * 131 + size.height()));
}

} // namespace

class TstDenoiseKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- non-local means

    void nlmAtZeroNoiseAddsNothing()
    {
        const int w = 12, h = 9;
        const std::vector<float> planes = randomFloats(size_t(3) * w * h, 1, 255);
        const NlmSums s = nlmSums(3, planes, w, h, 0, 7.0f, 3.0f);
        QVERIFY(std::all_of(s.dst.begin(), s.dst.end(), [](float v) { return v == 7.0f; }));
        QVERIFY(std::all_of(s.count.begin(), s.count.end(), [](float v) { return v == 3.0f; }));
    }

    void nlmKeepsConstantImage()
    {
        FilterWorkerController controller(3);
        const QImage src = solid(21, 14, qRgba(90, 120, 30, 255));
        const QImage out = nlm(controller, src, 20);
        QVERIFY2(KernelHarness::firstDifference(out, src).isEmpty(), qPrintable(KernelHarness::firstDifference(out, src)));
    }

    // On a line of pixels every patch is the pixel itself: each adds once, to itself.
    void nlmOnOneLineUsesSinglePixels_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("one row") << 40 << 1;
        QTest::newRow("one column") << 1 << 40;
    }
    void nlmOnOneLineUsesSinglePixels()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        std::vector<float> planes(size_t(3) * w * h);
        for (size_t i = 0; i < planes.size(); ++i)
            planes[i] = float(100 + (i * 7) % 13);
        const NlmSums s = nlmSums(3, planes, w, h, 20);
        QVERIFY(std::all_of(s.count.begin(), s.count.end(), [](float v) { return v == 1.0f; }));
        for (size_t i = 0; i < s.dst.size(); ++i)
            QVERIFY2(s.dst[i] >= 100 && s.dst[i] <= 112, qPrintable(QString::number(s.dst[i])));
    }

    // Bands overlap by the patch radius: no add may be lost, whatever the split.
    void nlmSumsDoNotDependOnBands()
    {
        const int w = 31, h = 37;
        const std::vector<float> planes = randomFloats(size_t(3) * w * h, 5, 255);
        const NlmSums one = nlmSums(1, planes, w, h, 40);
        const NlmSums eight = nlmSums(8, planes, w, h, 40);
        QVERIFY(one.count == eight.count);
        QVERIFY(std::any_of(one.count.begin(), one.count.end(), [](float v) { return v > 1; }));
        for (size_t i = 0; i < one.dst.size(); ++i)
            QVERIFY2(std::abs(one.dst[i] - eight.dst[i]) <= 1e-4f * qMax(1.0f, std::abs(one.dst[i])),
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(one.dst[i]).arg(eight.dst[i])));
    }

    // Interior pixels are taken several at a time, row strips of up to 128 pixels
    // with a remainder: the sums equal the plain definition's for every patch size
    // either image has, across strip borders and at the image's edges.
    void nlmIsPlainMeans_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("sigma");
        QTest::addColumn<int>("channels");
        QTest::newRow("3 planes, patch 3, 19 columns") << 19 << 23 << 10 << 3;
        QTest::newRow("3 planes, patch 5, two strips") << 150 << 9 << 40 << 3;
        QTest::newRow("3 planes, patch 7") << 29 << 17 << 80 << 3;
        QTest::newRow("1 plane, patch 3") << 21 << 13 << 10 << 1;
        QTest::newRow("1 plane, patch 11, narrower than a patch row") << 14 << 30 << 90 << 1;
        QTest::newRow("2 planes") << 17 << 11 << 20 << 2;
        // Strips whose every window lies inside the image, beside ones at the edges.
        QTest::newRow("3 planes, patch 3, strips clear of the edges") << 300 << 6 << 10 << 3;
        QTest::newRow("1 plane, patch 5, strips clear of the edges") << 330 << 5 << 20 << 1;
    }

    void nlmIsPlainMeans()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, sigma);
        QFETCH(int, channels);
        // Smooth shading with noise of about sigma: most positions weigh something,
        // some are out of the table.
        std::vector<float> planes = randomFloats(size_t(3) * w * h, 11, float(2 * sigma));
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    planes[(size_t(c) * h + y) * w + x] +=
                        float(100 + 60 * std::sin(x / 5.0 + c) * std::cos(y / 7.0) - sigma) + (x > w / 2 ? 50 : 0);
        const NlmSums expected = plainNlm(planes, w, h, sigma, channels);
        QVERIFY(std::any_of(expected.count.begin(), expected.count.end(), [](float v) { return v > 1; }));
        // With the AVX2 routines where the processor has them, and without.
        for (bool avx2 : {true, false}) {
            KernelShortcuts::setAvx2(avx2);
            const NlmSums got = nlmSums(3, planes, w, h, sigma, 0, 0, channels);
            KernelShortcuts::setAvx2(true);
            QVERIFY(got.count == expected.count);
            for (size_t i = 0; i < size_t(channels) * w * h; ++i)
                QVERIFY2(std::abs(got.dst[i] - expected.dst[i]) <= 1e-5f * qMax(1.0f, std::abs(expected.dst[i])),
                         qPrintable(QStringLiteral("avx2 %1, %2: %3 vs %4")
                                        .arg(avx2)
                                        .arg(i)
                                        .arg(got.dst[i])
                                        .arg(expected.dst[i])));
        }
    }

    // ---- bilateral grid

    void bilateralOtherTypesTouchNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
    }
    void bilateralOtherTypesTouchNothing()
    {
        QFETCH(int, type);
        const QImage src = KernelHarness::randomPremultiplied(9, 7, 3);
        QImage dst = solid(9, 7, qRgba(1, 2, 3, 4));
        std::vector<double> ch(63, 0.5);
        Grid data(6, 6, 6, Cell(1, 2)), buffer(6, 6, 6, Cell(3, 4));
        for (FilterParamSpec::Bands bands : {FilterParamSpec::Bands::Rows, FilterParamSpec::Bands::Columns})
            runRequest(3, "Bilateral", bands, src.constBits(), dst.bits(), 9, 7, 4,
                       {{"type", type}, {"src", pointer(ch.data())}, {"data", pointer(&data)},
                        {"buffer", pointer(&buffer)}, {"space_sigma", 2.0}, {"range_sigma", 0.1}, {"pos", 1},
                        {"small_height", 6}, {"small_depth", 6}, {"dim", 0}});
        QVERIFY(KernelHarness::firstDifference(dst, solid(9, 7, qRgba(1, 2, 3, 4))).isEmpty());
        QVERIFY(std::all_of(ch.begin(), ch.end(), [](double v) { return v == 0.5; }));
        for (size_t e = 0; e < data.size(); ++e) {
            QCOMPARE(data.data()[e].first, 1.0);
            QCOMPARE(buffer.data()[e].second, 4.0);
        }
    }

    void bilateralKeepsConstantImage()
    {
        FilterWorkerController controller(3);
        const QImage src = solid(50, 30, qRgba(180, 60, 100, 255));
        const QImage out = bilateral(controller, src, 8, 0.1);
        QVERIFY2(largestDifference(out, src) <= 1, qPrintable(QString::number(largestDifference(out, src))));
    }

    void bilateralKeepsHardEdge()
    {
        FilterWorkerController controller(3);
        QImage src = solid(64, 40, qRgba(0, 0, 0, 255));
        for (int y = 0; y < 40; ++y) {
            for (int x = 32; x < 64; ++x)
                KernelHarness::setAt(src, x, y, qRgba(200, 200, 200, 255));
        }
        const QImage out = bilateral(controller, src, 8, 0.1);
        QVERIFY2(largestDifference(out, src) <= 2, qPrintable(QString::number(largestDifference(out, src))));
    }

    void bilateralSliceClampsAndKeepsAlpha_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("above 1") << 2.0 << 255;
        QTest::newRow("below 0") << -1.0 << 0;
        QTest::newRow("half") << 0.5 << 127;
    }
    void bilateralSliceClampsAndKeepsAlpha()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        const QImage src = KernelHarness::randomPremultiplied(11, 6, 9);
        QImage dst = solid(11, 6, 0);
        std::vector<double> ch(66, 0.3);
        Grid data(8, 8, 8, Cell(value, 1));
        runRequest(3, "Bilateral", FilterParamSpec::Bands::Columns, src.constBits(), dst.bits(), 11, 6, 4,
                   {{"type", 4}, {"src", pointer(ch.data())}, {"data", pointer(&data)}, {"space_sigma", 2.0},
                    {"range_sigma", 0.1}, {"pos", 2}});
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 11; ++x) {
                const QRgb p = KernelHarness::at(dst, x, y);
                QCOMPARE(qRed(p), expected);
                QCOMPARE(qAlpha(p), qAlpha(KernelHarness::at(src, x, y)));
            }
        }
    }

    // Phase 4 over a random grid and channel, values outside the grid's range and
    // not numbers among them, in strips that do not divide the width: every
    // byte is the grid sample of its pixel, truncated and held to 0..255.
    void bilateralSliceIsGridSample()
    {
        const int w = 150, h = 37;
        const double ss = 3.5, sr = 0.125;
        QRandomGenerator rng(17);
        std::vector<double> ch(size_t(w) * h);
        for (double &v : ch)
            v = rng.generateDouble() * 1.4 - 0.2;
        ch[5] = std::numeric_limits<double>::quiet_NaN();
        ch[size_t(w) * 20 + 99] = std::numeric_limits<double>::infinity();
        Grid data(int((w - 1) / ss) + 5, int((h - 1) / ss) + 5, int(1 / sr) + 5);
        for (size_t e = 0; e < data.size(); ++e)
            data.data()[e] = Cell(rng.generateDouble() * 3, 0.5 + rng.generateDouble() * 2);
        const QImage src = KernelHarness::randomPremultiplied(w, h, 19);
        QImage dst = solid(w, h, 0);
        runRequest(3, "Bilateral", FilterParamSpec::Bands::Columns, src.constBits(), dst.bits(), w, h, 4,
                   {{"type", 4}, {"src", pointer(ch.data())}, {"data", pointer(&data)}, {"space_sigma", ss},
                    {"range_sigma", sr}, {"pos", 1}});
        double min = 0, max = 0, delta = 0;
        FilterDenoiseFastLBFEngine::getElementMinMax(ch, min, max, delta);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Cell c = sampleBilateralGrid(data, x / ss + 2, y / ss + 2, (ch[size_t(y) * w + x] - min) / sr + 2);
                const double q = c.first / c.second * 255;
                const int expected = std::isfinite(q) ? int(qBound(0.0, q, 255.0)) : 0;
                const QRgb p = KernelHarness::at(dst, x, y);
                QVERIFY2(qGreen(p) == expected, qPrintable(QStringLiteral("%1, %2: %3 vs %4").arg(x).arg(y)
                                                               .arg(qGreen(p)).arg(expected)));
                QCOMPARE(qAlpha(p), qAlpha(KernelHarness::at(src, x, y)));
            }
        }
    }

    void gridSample_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("value");
        // Cell (i, j, k) holds 100 i + 10 j + k.
        QTest::newRow("on a cell") << 1.0 << 2.0 << 0.0 << 120.0;
        QTest::newRow("between cells") << 0.5 << 1.5 << 1.25 << 50.0 + 15 + 1.25;
        QTest::newRow("past the far corner") << 9.0 << 7.5 << 30.0 << 222.0;
        QTest::newRow("past one side") << 1.5 << 12.0 << 1.0 << 150.0 + 20 + 1;
    }
    void gridSample()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, value);
        Grid grid(3, 3, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    grid(i, j, k) = Cell(100 * i + 10 * j + k, 1);
        const Cell c = sampleBilateralGrid(grid, x, y, z);
        QVERIFY2(std::abs(c.first - value) < 1e-4, qPrintable(QString::number(c.first)));
        QVERIFY2(std::abs(c.second - 1) < 1e-6, qPrintable(QString::number(c.second)));
    }

    // Band borders inside grid cells (space sigma 3): the splats of neighbouring
    // bands meet in the same cells and none is lost; every value lands in the cell
    // of its position and value (values past the range in the grid's edge cells).
    void bilateralSplatDoesNotDependOnBands()
    {
        const int w = 47, h = 13;
        QRandomGenerator rng(11);
        std::vector<double> ch(size_t(w) * h);
        for (double &v : ch)
            v = rng.generateDouble() * 1.6 - 0.3;
        const int nx = int((w - 1) / 3.0) + 5, ny = int((h - 1) / 3.0) + 5, nz = int(1 / 0.1) + 5;
        Grid one(nx, ny, nz), eight(nx, ny, nz);
        for (auto [threads, grid] : {std::pair<int, Grid *>{1, &one}, {8, &eight}})
            runRequest(threads, "Bilateral", FilterParamSpec::Bands::Columns, nullptr, nullptr, w, h, 4,
                       {{"type", 2}, {"src", pointer(ch.data())}, {"data", pointer(grid)}, {"space_sigma", 3.0},
                        {"range_sigma", 0.1}, {"base_min", 0.0}});
        Grid expected(nx, ny, nz);
        auto cell = [](double v, int size) { return qBound(0, int(qBound(0.0, v + 0.5, double(size))) + 2, size - 1); };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double v = ch[size_t(y) * w + x];
                expected(cell(x / 3.0, nx), cell(y / 3.0, ny), cell(v / 0.1, nz)) += Cell(v, 1);
            }
        double weights = 0;
        for (size_t e = 0; e < one.size(); ++e) {
            QVERIFY(std::abs(one.data()[e].first - eight.data()[e].first) <= 1e-9);
            QCOMPARE(one.data()[e].second, eight.data()[e].second);
            QVERIFY(std::abs(one.data()[e].first - expected.data()[e].first) <= 1e-9);
            QCOMPARE(one.data()[e].second, expected.data()[e].second);
            weights += one.data()[e].second;
        }
        QCOMPARE(weights, double(w * h));
    }

    // The slice's minimum of a channel of several scan blocks, asked by eight bands
    // at once and then once more over new contents at the same address: always the
    // minimum of the whole list.
    void channelMinimumSharedByBands_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lowAt");
        QTest::addColumn<int>("nanAt");
        const int block = 1 << 18;
        QTest::newRow("lowest first") << 3 * block + 77 << 0 << -1;
        QTest::newRow("lowest in the short last block") << 3 * block + 77 << 3 * block + 5 << -1;
        QTest::newRow("lowest inside a block") << 2 * block << block + 1000 << -1;
        QTest::newRow("block opening with NaN holds the lowest") << 2 * block + 3 << block + 9 << block;
        QTest::newRow("NaN first") << 2 * block << block + 9 << 0;
        QTest::newRow("one short block") << 1000 << 999 << -1;
    }
    void channelMinimumSharedByBands()
    {
        QFETCH(int, count);
        QFETCH(int, lowAt);
        QFETCH(int, nanAt);
        QRandomGenerator rng(quint32(count + lowAt));
        std::vector<double> values(static_cast<size_t>(count));
        FilterThreadWorkerReq req;
        for (double low : {-0.25, -0.5}) {
            for (double &v : values)
                v = rng.generateDouble();
            values[size_t(lowAt)] = low;
            if (nanAt >= 0)
                values[size_t(nanAt)] = std::numeric_limits<double>::quiet_NaN();
            double expected = 0, high = 0, delta = 0;
            FilterDenoiseFastLBFEngine::getElementMinMax(values.data(), values.size(), expected, high, delta);
            std::vector<double> got(8, 0.0);
            std::vector<std::thread> bands;
            for (int b = 0; b < 8; ++b)
                bands.emplace_back([&, b] { got[size_t(b)] = bilateralChannelMinimum(&req, values.data(), values.size()); });
            for (std::thread &t : bands)
                t.join();
            for (double g : got) {
                if (std::isnan(expected))
                    QVERIFY(std::isnan(g));
                else
                    QCOMPARE(g, expected);
            }
        }
    }

    // ---- medians

    void histogramMedianIsWindowMedian_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("r 1") << 1.0 << 21u;
        QTest::newRow("r 2") << 2.0 << 22u;
        QTest::newRow("r 1.2 is 2") << 1.2 << 23u;
    }
    void histogramMedianIsWindowMedian()
    {
        QFETCH(double, radius);
        QFETCH(quint32, seed);
        FilterWorkerController controller(3);
        const QImage src = KernelHarness::randomPremultiplied(23, 17, seed);
        const QImage out = rows(controller, "HistogramMedian", src, {{"radius", radius}});
        const int r = int(std::ceil(radius));
        const QImage expected = bruteMedian(src, r, [](int, int) { return true; }, true);
        QVERIFY2(KernelHarness::firstDifference(out, expected).isEmpty(),
                 qPrintable(KernelHarness::firstDifference(out, expected)));
        QVERIFY(colourAtMostAlpha(out));
    }

    // The counts are 16-bit: a larger radius is held to the largest window they
    // can count, whose medians are still right.
    void histogramMedianRadiusBounded()
    {
        FilterWorkerController controller(8);
        QImage src = solid(300, 290, qRgba(40, 80, 120, 200));
        for (int y = 0; y < 290; y += 3)
            for (int x = 0; x < 300; x += 2)
                KernelHarness::setAt(src, x, y, qRgba(200, 10, 60, 250));
        const QImage big = rows(controller, "HistogramMedian", src, {{"radius", 500.0}});
        const QImage bound = rows(controller, "HistogramMedian", src, {{"radius", 127.0}});
        QVERIFY(KernelHarness::firstDifference(big, bound).isEmpty());
        // Only the counts of the windows tell the two colours apart: the majority wins.
        QCOMPARE(KernelHarness::at(big, 150, 145), qRgba(40, 80, 120, 200));
        QCOMPARE(KernelHarness::at(big, 0, 0), qRgba(40, 80, 120, 200));
    }

    void histogramBilateralRadiusZeroCopies()
    {
        FilterWorkerController controller(3);
        // Colours above their alpha come back lowered to it.
        const QImage src = KernelFixtures::rowOf({0x80ff2010, 0xff102030, 0x00000000, 0x40404141});
        const QImage out = rows(controller, "HistogramBilateral", src, {{"radius", 0.0}});
        QCOMPARE(KernelHarness::pixelsOf(out), (QList<QRgb>{0x80802010, 0xff102030, 0x00000000, 0x40404040}));
    }

    void histogramBilateralIsDiamondMedian_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("r 1") << 1.0;
        QTest::newRow("r 2.5 is 3") << 2.5;
        QTest::newRow("r 9") << 9.0;
    }
    void histogramBilateralIsDiamondMedian()
    {
        QFETCH(double, radius);
        FilterWorkerController controller(3);
        const QImage src = KernelHarness::randomPremultiplied(23, 17, 31);
        const QImage out = rows(controller, "HistogramBilateral", src, {{"radius", radius}});
        const int r = int(std::ceil(radius));
        const QImage expected = bruteMedian(src, r, [r](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= r; },
                                            false);
        QVERIFY2(KernelHarness::firstDifference(out, expected).isEmpty(),
                 qPrintable(KernelHarness::firstDifference(out, expected)));
    }

    void weightedMedianOfEqualWeightsIsMedian()
    {
        FilterWorkerController controller(3);
        const int w = 29, h = 19, r = 2;
        const QImage bytes = KernelHarness::randomBytes(w, h, 41);
        std::vector<uchar> plane(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(bytes.constScanLine(y), w, plane.begin() + y * w);
        const std::vector<float> ones(65536, 1.0f);
        const std::vector<uchar> out = weightedMedianPlane(controller, plane, w, h, r, ones);
        for (int y = r; y < h - r; ++y) {
            for (int x = r; x < w - r; ++x) {
                std::vector<int> v;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        v.push_back(plane[size_t(y + dy) * w + x + dx]);
                QCOMPARE(int(out[size_t(y) * w + x]), upperMedian(v));
            }
        }
    }

    // Every output is the weighted median of its clipped window: the smallest
    // value v at which the weight at or below v reaches the weight above it, the
    // weights those of the centre's row of the table (sums taken here in double
    // precision, so near ties are allowed their rounding).
    void weightedMedianMeetsItsDefinition_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("sigma");
        QTest::newRow("r 1, sigma 10") << 1 << 10.0;
        QTest::newRow("r 3, sigma 25.5") << 3 << 25.5;
        QTest::newRow("r 5, sigma 60, wider than the plane") << 5 << 60.0;
    }
    void weightedMedianMeetsItsDefinition()
    {
        QFETCH(int, radius);
        QFETCH(double, sigma);
        FilterWorkerController controller(3);
        const int w = 31, h = 9, r = radius;
        // Shading with noise, so that the windows hold values far apart and near.
        const QImage bytes = KernelHarness::randomBytes(w, h, 57);
        std::vector<uchar> plane(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = uchar((x * 8 + bytes.constScanLine(y)[x] / 4) % 256);
        const std::vector<float> table = weightTable(sigma);
        const std::vector<uchar> out = weightedMedianPlane(controller, plane, w, h, r, table);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float *wt = table.data() + size_t(plane[size_t(y) * w + x]) * 256;
                double below[257] = {}; // below[v + 1]: weight of the window's values at or below v
                for (int yy = qMax(0, y - r); yy <= qMin(h - 1, y + r); ++yy)
                    for (int xx = qMax(0, x - r); xx <= qMin(w - 1, x + r); ++xx)
                        below[plane[size_t(yy) * w + xx] + 1] += wt[plane[size_t(yy) * w + xx]];
                for (int v = 0; v < 256; ++v)
                    below[v + 1] += below[v];
                const double total = below[256], slack = 1e-5 * total;
                const int o = out[size_t(y) * w + x];
                QVERIFY2(below[o + 1] >= total - below[o + 1] - slack, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                QVERIFY2(o == 0 || below[o] < total - below[o] + slack, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
    }

    void weightedMedianKeepsConstantPlane_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("radius");
        QTest::newRow("0, r 3") << 0 << 3;
        QTest::newRow("77, r 1") << 77 << 1;
        QTest::newRow("255, r 6") << 255 << 6;
    }
    void weightedMedianKeepsConstantPlane()
    {
        QFETCH(int, value);
        QFETCH(int, radius);
        FilterWorkerController controller(3);
        const std::vector<uchar> plane(size_t(17) * 11, uchar(value));
        const std::vector<uchar> out = weightedMedianPlane(controller, plane, 17, 11, radius, weightTable(10));
        QVERIFY(out == plane);
    }

    // The kernel on one, three and eight threads against the column walk, pixel
    // for pixel: planes of odd sizes narrower and wider than the columns the
    // kernel takes side by side, windows wider than the plane, shading with noise
    // and patches of 0 and 255 that take the cut to either end and of 40 and 215
    // between which it walks far, and weights with ties, negatives, infinities
    // and NaN.
    void weightedMedianMatchesColumnWalk_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("weights"); // 0 Gaussian, 1 equal, 2 ratio of the levels, 3 random with non-finite
        QTest::newRow("37 x 23, r 3, Gaussian") << 37 << 23 << 3 << 0;
        QTest::newRow("53 x 41, r 5, equal") << 53 << 41 << 5 << 1;
        QTest::newRow("45 x 29, r 2, ratio (NaN at 0, 0)") << 45 << 29 << 2 << 2;
        QTest::newRow("33 x 31, r 1, non-finite") << 33 << 31 << 1 << 3;
        QTest::newRow("19 x 1, r 4, Gaussian") << 19 << 1 << 4 << 0;
        QTest::newRow("1 x 27, r 2, non-finite") << 1 << 27 << 2 << 3;
        QTest::newRow("71 x 13, r 11, ratio") << 71 << 13 << 11 << 2;
        QTest::newRow("17 x 15, r 0, Gaussian") << 17 << 15 << 0 << 0;
        QTest::newRow("29 x 21, r 0, non-finite") << 29 << 21 << 0 << 3;
    }
    void weightedMedianMatchesColumnWalk()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, radius);
        QFETCH(int, weights);
        const int w = width, h = height;
        const QImage noise = KernelHarness::randomBytes(w, h, quint32(7 * w + h));
        std::vector<uchar> plane(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int shade = 128 + int(110 * std::sin(0.2 * x + 0.13 * y));
                int v = qBound(0, shade + noise.constScanLine(y)[x] / 8 - 16, 255);
                if ((x / 5 + y / 4) % 7 == 0)
                    v = 0;
                else if ((x / 6 + y / 3) % 9 == 0)
                    v = 255;
                else if ((x / 4 + y / 5) % 5 == 1)
                    v = 40 + noise.constScanLine(y)[x] % 9;
                else if ((x / 3 + y / 6) % 6 == 2)
                    v = 215 + noise.constScanLine(y)[x] % 9;
                plane[size_t(y) * w + x] = uchar(v);
            }
        }
        std::vector<float> table(65536, 1.0f);
        if (weights == 0)
            table = weightTable(45);
        else if (weights == 2)
            FilterWeightedMedianEngine::featureIndexing(table.data(), 256, 0.0f, 5);
        else if (weights == 3) {
            const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
            const float special[] = {inf, -inf, nan, 0.0f, -0.25f};
            QRandomGenerator rng(17);
            for (float &f : table)
                f = float(rng.generateDouble());
            // Every ninth level of the blocks of 32 levels that hold the patches of
            // 40 and 215 weighs something that is not a positive number, so that
            // windows there sum them and walks out of a patch cross them.
            for (int f = 0; f < 256; ++f)
                for (int block : {32, 192})
                    for (int v = block + f % 9; v < block + 32; v += 9)
                        table[size_t(f) * 256 + v] = special[(f + v) % 5];
            for (int f = 0; f < 256; f += 37)
                table[size_t(f) * 256] = f % 2 ? inf : nan;
        }
        const std::vector<uchar> expected = walkedWeightedMedian(plane, w, h, radius, table);
        for (int threads : {1, 3, 8}) {
            FilterWorkerController controller(threads);
            const std::vector<uchar> out = weightedMedianPlane(controller, plane, w, h, radius, table);
            for (size_t i = 0; i < out.size(); ++i)
                QVERIFY2(out[i] == expected[i], qPrintable(QStringLiteral("%1 threads, (%2, %3): %4, not %5")
                                                               .arg(threads)
                                                               .arg(int(i) % w)
                                                               .arg(int(i) / w)
                                                               .arg(out[i])
                                                               .arg(expected[i])));
        }
    }

    // ---- wavelet

    void hatTransformOfRamp()
    {
        const std::vector<float> line = {0, 1, 2, 3, 4, 5, 6, 7};
        std::vector<float> out(8);
        hatTransform(out.data(), line.data(), 1, 8, 2);
        QCOMPARE(out, (std::vector<float>{4, 6, 8, 12, 16, 20, 22, 24}));
    }

    // A line shorter than the scale: every index reflected back into it, as often
    // as it takes; values outside the line (NaN here) are never read.
    void hatTransformOfShortLine_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QList<float>>("expected");
        // Scale 16 is twice the reflection period of 5 values: each value 4 times.
        QTest::newRow("5 at 16") << 1 << 16 << QList<float>{0, 4, 8, 12, 16};
        QTest::newRow("5 at 16, column") << 3 << 16 << QList<float>{0, 4, 8, 12, 16};
        // Scale 3: 0 + 3 + 3, 2 + 2 + 4, 4 + 1 + 3, 6 + 0 + 2, 8 + 1 + 1.
        QTest::newRow("5 at 3") << 1 << 3 << QList<float>{6, 8, 8, 8, 10};
        QTest::newRow("1 at 16") << 1 << 16 << QList<float>{0};
    }
    void hatTransformOfShortLine()
    {
        QFETCH(int, step);
        QFETCH(int, scale);
        QFETCH(QList<float>, expected);
        const int n = expected.size();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> buffer(size_t(64 + n * step), nan);
        for (int i = 0; i < n; ++i)
            buffer[size_t(32 + i * step)] = float(i);
        std::vector<float> out(size_t(n), nan);
        hatTransform(out.data(), buffer.data() + 32, step, n, scale);
        QCOMPARE(QList<float>(out.begin(), out.end()), expected);
    }

    void stdevsLeaveOutThreshold()
    {
        // hpass - lpass: 0.25 (= thold), -0.25, 0.125 and 0.0625, all exact; low-pass
        // values in bands 0, 0, 2 and 4.
        std::vector<float> lpass = {0.125f, 0.1875f, 0.5f, 0.875f};
        std::vector<float> hpass = {0.375f, -0.0625f, 0.625f, 0.9375f};
        double stdev[5] = {};
        qint32 samples[5] = {};
        yccStep({{"func", "calcStdevs"}, {"hpass", pointer(hpass.data())}, {"lpass", pointer(lpass.data())},
                 {"stdev", pointer(stdev)}, {"samples", pointer(samples)}, {"thold", 0.25}},
                2, 2);
        QCOMPARE(QList<qint32>(samples, samples + 5), (QList<qint32>{0, 0, 1, 0, 1}));
        QCOMPARE(QList<double>(stdev, stdev + 5), (QList<double>{0, 0, 0.015625, 0, 0.00390625}));
        QCOMPARE(hpass, (std::vector<float>{0.25f, -0.25f, 0.125f, 0.0625f}));
    }

    void thresholdDetail_data()
    {
        QTest::addColumn<double>("stdev");
        QTest::addColumn<double>("softness");
        QTest::addColumn<QList<float>>("expected");
        const QList<float> in = {0.1f, -0.15f, 0.5f, -0.5f};
        QTest::newRow("softness 1 keeps") << 0.1 << 1.0 << in;
        QTest::newRow("softness 0, t 0.2") << 0.1 << 0.0 << QList<float>{0, 0, 0.5f - 0.2f, -0.5f + 0.2f};
        QTest::newRow("softness 0.5, t 0.2")
            << 0.1 << 0.5 << QList<float>{0.05f, -0.075f, 0.5f - 0.1f, -0.5f + 0.1f};
        // A band without samples has the deviation 0, so the threshold is 0: only a
        // detail of exactly 0 is within it, every other one is moved by 0.
        QTest::newRow("no samples") << 0.0 << 0.25 << in;
    }
    void thresholdDetail()
    {
        QFETCH(double, stdev);
        QFETCH(double, softness);
        QFETCH(QList<float>, expected);
        std::vector<float> hpass = {0.1f, -0.15f, 0.5f, -0.5f};
        const std::vector<float> lpass(4, 0.1f);
        std::vector<float> dst(4, 1.0f);
        const double stdevs[5] = {stdev, 9, 9, 9, 9};
        yccStep({{"func", "calcThreshold"}, {"hpass", pointer(hpass.data())}, {"lpass", pointer(lpass.data())},
                 {"dst", pointer(dst.data())}, {"nHpass", 1}, {"stdev", pointer(stdevs)}, {"threshold", 2.0},
                 {"softness", softness}},
                4, 1);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(std::abs(hpass[size_t(i)] - expected[i]) < 1e-6f, qPrintable(QString::number(hpass[size_t(i)])));
            QCOMPARE(dst[size_t(i)], 1.0f + hpass[size_t(i)]);
        }
    }

    void thresholdAtLevelZeroAddsNothing()
    {
        std::vector<float> hpass = {0.5f, -0.5f};
        const std::vector<float> lpass(2, 0.5f);
        std::vector<float> dst = {3, 4};
        const double stdevs[5] = {1, 1, 1, 1, 1};
        yccStep({{"func", "calcThreshold"}, {"hpass", pointer(hpass.data())}, {"lpass", pointer(lpass.data())},
                 {"dst", pointer(dst.data())}, {"nHpass", 0}, {"stdev", pointer(stdevs)}, {"threshold", 1.0},
                 {"softness", 0.5}},
                2, 1);
        QCOMPARE(dst, (std::vector<float>{3, 4}));
        QCOMPARE(hpass, (std::vector<float>{0.25f, -0.25f}));
    }

    // Rows enough for the threads to share them in several runs, one of them short.
    void yccRoundTrip()
    {
        FilterWorkerController controller(3);
        const QImage src = KernelHarness::randomPremultiplied(37, 71, 51);
        std::vector<float> ycc(size_t(3) * 37 * 71);
        const QImage out = run(controller, src, [&](Steps &worker, const QImage &image) {
            QImage dst(image.size(), QImage::Format_ARGB32_Premultiplied);
            dst.fill(0);
            FilterThreadWorkerReq req;
            req.name = "Rgb2YCC";
            req.setImages(image, dst);
            worker.runThreadWorkerY(&req, {{"ycc", pointer(ycc.data())}}, true, 0, 100);
            req.name = "YCC2Rgb";
            worker.runThreadWorkerY(&req, {{"ycc", pointer(ycc.data())}}, true, 0, 100);
            return dst;
        });
        QVERIFY2(largestDifference(out, src) <= 1, qPrintable(QString::number(largestDifference(out, src))));
        QVERIFY(colourAtMostAlpha(out));
        // Grey has no chroma.
        const QImage grey = solid(1, 1, qRgba(128, 128, 128, 255));
        std::vector<float> one(3);
        run(controller, grey, [&](Steps &worker, const QImage &image) {
            QImage dst = image.copy();
            FilterThreadWorkerReq req;
            req.name = "Rgb2YCC";
            req.setImages(image, dst);
            worker.runThreadWorkerY(&req, {{"ycc", pointer(one.data())}}, true, 0, 100);
            return dst;
        });
        QVERIFY(std::abs(one[0] - 128 / 255.0f) < 1e-6f);
        QVERIFY(std::abs(one[1] - 0.5f) < 1e-6f);
        QVERIFY(std::abs(one[2] - 0.5f) < 1e-6f);
    }

    // Both conversions give exactly what their formulas give, written out here in
    // double precision: every byte value in each channel forwards, and backwards
    // plane values around the rounding halves, out of range and not finite, over
    // a row that is not a multiple of the vector width.
    void yccConversionsAreTheirFormulas()
    {
        FilterWorkerController controller(3);
        // Rows longer than the eight pixels taken at a time, with a tail of three.
        const int w = 259, h = 3;
        QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w; ++i) { // channel y runs through every value
                const int x = i % 256;
                src.setPixel(i, y, qRgba(y == 0 ? x : 255 - x, y == 1 ? x : (x * 7) % 256, y == 2 ? x : 40, 255));
            }
        std::vector<float> ycc(size_t(3) * w * h);
        yccConversion(controller, src, "Rgb2YCC", ycc);
        const size_t plane = size_t(w) * h;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = src.pixel(x, y);
                const double b = float(qBlue(p) / 255.0), g = float(qGreen(p) / 255.0), r = float(qRed(p) / 255.0);
                const size_t i = size_t(y) * w + x;
                QCOMPARE(ycc[i], float(0.114 * b + 0.587 * g + 0.299 * r));
                QCOMPARE(ycc[plane + i], float(0.5 * b - 0.3313 * g - 0.1687 * r + 0.5));
                QCOMPARE(ycc[2 * plane + i], float(-0.0813 * b - 0.4187 * g + 0.5 * r + 0.5));
            }
        }

        // Y values whose red lands on, just below and just above halves of 1/255,
        // then random values in and around 0..1 in all three planes.
        const int fixed = 23, n = fixed + 1000;
        const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> planes(size_t(3) * n, 0.5f);
        const float values[fixed] = {0.5f / 255, std::nextafter(0.5f / 255, 0.0f), 100.5f / 255, 254.5f / 255,
                                 std::nextafter(254.5f / 255, 1.0f), -0.2f, -1e-9f, 0.0f, 1.0f, 1.0001f, 7.0f,
                                 1e30f, -1e30f, inf, -inf, nan, 0.25f, 0.75f, 0.123f, 0.999f, 0.002f, 0.61f, 0.39f};
        std::copy(values, values + fixed, planes.begin());
        for (int x = 0; x < fixed; ++x) { // chroma that is not neutral for some
            planes[size_t(n) + x] = x % 3 == 0 ? 0.5f : 0.3f + 0.02f * x;
            planes[size_t(2 * n) + x] = x % 4 == 0 ? 0.5f : 0.7f - 0.015f * x;
        }
        QRandomGenerator rng(5);
        for (int x = fixed; x < n; ++x)
            for (int q = 0; q < 3; ++q)
                planes[size_t(q) * n + x] = float(rng.generateDouble() * 1.6 - 0.3);
        QImage alpha(n, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < n; ++x)
            alpha.setPixel(x, 0, qRgba(0, 0, 0, x % 5 == 1 ? 90 : 255));
        const QImage out = yccConversion(controller, alpha, "YCC2Rgb", planes);
        for (int x = 0; x < n; ++x) {
            const QRgb expected =
                yccPixel(planes[x], planes[size_t(n) + x], planes[size_t(2 * n) + x], qAlpha(alpha.pixel(x, 0)));
            QVERIFY2(out.pixel(x, 0) == expected,
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(x).arg(out.pixel(x, 0), 8, 16).arg(expected, 8, 16)));
        }
    }

    // Backwards, each channel's value swept in steps of one float across every
    // half of 1/255 where its byte changes (64 steps either side), with chroma
    // neutral, mild, strong and far outside 0..1 (a luma of about 1000 then
    // brings the channel back): every pixel the byte of its double formula.
    void yccBackAcrossEveryHalf()
    {
        const int steps = 64, per = 2 * steps + 1;
        const float chroma[][2] = {{0.5f, 0.5f}, {0.43f, 0.61f}, {0.83f, 0.12f}, {0.05f, 0.97f}, {-600.0f, 800.0f}};
        std::vector<float> y, cb, cr;
        for (int channel = 0; channel < 3; ++channel) {
            for (const auto &c : chroma) {
                const double b = c[0] - 0.5, r = c[1] - 0.5;
                const double offset = channel == 0 ? 1.402 * r : channel == 1 ? -0.34414 * b - 0.71414 * r : 1.772 * b;
                for (int k = 1; k < 256; ++k) {
                    float v = float((k - 0.5) / 255.0 - offset);
                    for (int i = 0; i < steps; ++i)
                        v = std::nextafter(v, -10.0f);
                    for (int i = 0; i < per; ++i, v = std::nextafter(v, 10.0f)) {
                        y.push_back(v);
                        cb.push_back(c[0]);
                        cr.push_back(c[1]);
                    }
                }
            }
        }
        const int w = 1031, n = int(y.size()), h = (n + w - 1) / w, count = w * h;
        std::vector<float> planes(size_t(3) * count, 0.5f);
        std::copy(y.begin(), y.end(), planes.begin());
        std::copy(cb.begin(), cb.end(), planes.begin() + count);
        std::copy(cr.begin(), cr.end(), planes.begin() + 2 * count);
        QImage alpha(w, h, QImage::Format_ARGB32_Premultiplied);
        alpha.fill(qRgba(0, 0, 0, 255));
        FilterWorkerController controller(3);
        const QImage out = yccConversion(controller, alpha, "YCC2Rgb", planes);
        for (int i = 0; i < count; ++i) {
            const QRgb expected = yccPixel(planes[size_t(i)], planes[size_t(count + i)], planes[size_t(2 * count + i)], 255);
            if (out.pixel(i % w, i / w) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1 (Y %2, Cb %3, Cr %4): %5 vs %6")
                                     .arg(i)
                                     .arg(double(planes[size_t(i)]), 0, 'g', 9)
                                     .arg(double(planes[size_t(count + i)]))
                                     .arg(double(planes[size_t(2 * count + i)]))
                                     .arg(out.pixel(i % w, i / w), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }

    // Both conversions on odd sizes at 1, 3 and 8 threads give every float and
    // byte of their formulas in double precision, written out here: random
    // pixels forwards, and backwards planes of random values in and around 0..1
    // and random bit patterns (tiny, huge and not finite values among them).
    void yccConversionsOverThreads_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        for (int threads : {1, 3, 8})
            for (const QSize &size : {QSize(37, 71), QSize(101, 9), QSize(7, 5), QSize(259, 33)})
                QTest::newRow(qPrintable(QString("%1 x %2, %3 threads").arg(size.width()).arg(size.height()).arg(threads)))
                    << size << threads;
    }
    void yccConversionsOverThreads()
    {
        QFETCH(QSize, size);
        QFETCH(int, threads);
        const int w = size.width(), h = size.height();
        const size_t plane = size_t(w) * h;
        FilterWorkerController controller(threads);
        const QImage src = KernelHarness::randomPremultiplied(w, h, quint32(w * threads + h));
        std::vector<float> ycc(3 * plane);
        yccConversion(controller, src, "Rgb2YCC", ycc);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = src.pixel(x, y);
                const double b = float(qBlue(p) / 255.0), g = float(qGreen(p) / 255.0), r = float(qRed(p) / 255.0);
                const size_t i = size_t(y) * w + x;
                const float expected[3] = {float(0.114 * b + 0.587 * g + 0.299 * r),
                                           float(0.5 * b - 0.3313 * g - 0.1687 * r + 0.5),
                                           float(-0.0813 * b - 0.4187 * g + 0.5 * r + 0.5)};
                for (int q = 0; q < 3; ++q)
                    QVERIFY2(std::memcmp(&ycc[q * plane + i], &expected[q], sizeof(float)) == 0,
                             qPrintable(QString("plane %1 at (%2, %3): %4 vs %5").arg(q).arg(x).arg(y)
                                            .arg(double(ycc[q * plane + i]), 0, 'g', 9).arg(double(expected[q]), 0, 'g', 9)));
            }
        }

        QRandomGenerator rng(quint32(7 + threads));
        std::vector<float> planes(3 * plane);
        for (float &v : planes) {
            if (rng.bounded(4) == 0) {
                const quint32 bits = rng.generate();
                std::memcpy(&v, &bits, sizeof v);
            } else {
                v = float(rng.generateDouble() * 1.6 - 0.3);
            }
        }
        const QImage out = yccConversion(controller, src, "YCC2Rgb", planes);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                const QRgb expected = yccPixel(planes[i], planes[plane + i], planes[2 * plane + i], qAlpha(src.pixel(x, y)));
                QVERIFY2(out.pixel(x, y) == expected, qPrintable(QStringLiteral("(%1, %2): %3 vs %4").arg(x).arg(y)
                                                                     .arg(out.pixel(x, y), 8, 16).arg(expected, 8, 16)));
            }
        }
    }

    // Five levels on an image narrower than the largest scale (16): without
    // thresholding the levels add back up to the source, with it every value stays
    // a colour within its alpha.
    void waveletOnSmallImage_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("17 x 9") << 17 << 9;
        QTest::newRow("1 x 5") << 1 << 5;
        QTest::newRow("40 x 2") << 40 << 2;
    }
    void waveletOnSmallImage()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        FilterWorkerController controller(3);
        const QImage src = KernelHarness::randomPremultiplied(w, h, 61);
        WaveletSettings keep;
        for (double &s : keep.softness)
            s = 0;
        const QImage same = wavelet(controller, src, keep);
        QVERIFY2(largestDifference(same, src) <= 1, qPrintable(QString::number(largestDifference(same, src))));
        WaveletSettings strong;
        for (int p = 0; p < 3; ++p) {
            strong.threshold[p] = 50;
            strong.softness[p] = 100;
        }
        const QImage denoised = wavelet(controller, src, strong);
        QVERIFY(colourAtMostAlpha(denoised));
        QVERIFY(largestDifference(denoised, src) > 1);
    }

    // The wavelet denoise smooths noise: a noisy flat grey loses most of its spread.
    void waveletSmoothsNoise()
    {
        FilterWorkerController controller(3);
        QImage src = solid(64, 48, 0);
        QRandomGenerator rng(71);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const int v = 120 + int(rng.bounded(21)) - 10;
                KernelHarness::setAt(src, x, y, qRgba(v, v, v, 255));
            }
        WaveletSettings s;
        for (int p = 0; p < 3; ++p) {
            s.threshold[p] = 30;
            s.softness[p] = 100;
        }
        const QImage out = wavelet(controller, src, s);
        auto spread = [](const QImage &image) {
            double sum = 0, sq = 0;
            const QList<QRgb> px = KernelHarness::pixelsOf(image);
            for (QRgb p : px) {
                sum += qGreen(p);
                sq += double(qGreen(p)) * qGreen(p);
            }
            return std::sqrt(sq / px.size() - (sum / px.size()) * (sum / px.size()));
        };
        QVERIFY2(spread(out) < spread(src) / 2, qPrintable(QStringLiteral("%1 %2").arg(spread(out)).arg(spread(src))));
    }
    // ---- the same result at every thread count

    // Each chain gives the same picture at 1, 3 and 8 threads, twice each, and what
    // its bands add together is the same bit for bit: non-local means' estimate and
    // count planes, the bilateral grid once splatted, and the wavelet's noise sums
    // of a level. A photo, tiny and odd sizes, and bands of one row or column.
    void sameAtEveryThreadCount_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QSize>("size");
        const QList<QPair<const char *, QSize>> sizes{
            {"photo 320 x 213", QSize(320, 213)}, {"1 x 1", QSize(1, 1)},   {"3 x 2", QSize(3, 2)},
            {"37 x 23", QSize(37, 23)},          {"1 x 61", QSize(1, 61)}, {"59 x 1", QSize(59, 1)},
            {"9 x 17", QSize(9, 17)}};
        for (const char *chain : {"nlm", "bilateral", "wavelet"}) {
            for (const auto &size : sizes)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(chain, size.first))) << chain << size.second;
        }
    }
    void sameAtEveryThreadCount()
    {
        QFETCH(QString, chain);
        QFETCH(QSize, size);
        const int w = size.width(), h = size.height();
        const QImage src = threadsPicture(size);
        auto green = [&](int x, int y) { return qGreen(KernelHarness::at(src, x, y)); };
        // What the bands of one run add together, as bytes.
        auto sums = [&](int threads) {
            if (chain == "nlm") {
                const ImageUtil::Floats colours = colourPlanes(src);
                const std::vector<float> planes(colours.get(), colours.get() + size_t(3) * w * h);
                const NlmSums s = nlmSums(threads, planes, w, h, 30);
                return bytesOf(s.dst) + bytesOf(s.count);
            }
            if (chain == "bilateral") {
                std::vector<double> channel(size_t(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        channel[size_t(y) * w + x] = green(x, y) / 255.0;
                const double ss = 4, sr = 0.08;
                Grid grid(int((w - 1) / ss) + 5, int((h - 1) / ss) + 5, int(1 / sr) + 5);
                runRequest(threads, "Bilateral", FilterParamSpec::Bands::Columns, nullptr, nullptr, w, h, 4,
                           {{"type", 2}, {"src", pointer(channel.data())}, {"data", pointer(&grid)},
                            {"space_sigma", ss}, {"range_sigma", sr}, {"base_min", 0.0}});
                return QByteArray(reinterpret_cast<const char *>(grid.data()), int(grid.size() * sizeof(Cell)));
            }
            std::vector<float> hpass(size_t(w) * h), lpass(size_t(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    hpass[size_t(y) * w + x] = green(x, y) / 255.0f;
                    lpass[size_t(y) * w + x] = float((green(x, y) * 7 + 31) % 256) / 255.0f;
                }
            std::vector<double> stdev(5, 0.0);
            std::vector<qint32> samples(5, 0);
            yccStep({{"func", "calcStdevs"}, {"hpass", pointer(hpass.data())}, {"lpass", pointer(lpass.data())},
                     {"stdev", pointer(stdev.data())}, {"samples", pointer(samples.data())}, {"thold", 0.3}},
                    w, h, threads);
            return bytesOf(stdev) + bytesOf(samples) + bytesOf(hpass);
        };
        auto picture = [&](FilterWorkerController &controller) {
            if (chain == "nlm")
                return nlm(controller, src, 30);
            if (chain == "bilateral")
                return bilateral(controller, src, 4, 0.08);
            return wavelet(controller, src);
        };
        QByteArray firstSums;
        QImage firstPicture;
        for (int threads : {1, 3, 8}) {
            FilterWorkerController controller(threads);
            for (int round = 1; round <= 2; ++round) {
                const QByteArray s = sums(threads);
                const QImage out = picture(controller);
                if (firstSums.isNull()) {
                    firstSums = s;
                    firstPicture = out;
                    continue;
                }
                QVERIFY2(s == firstSums, qPrintable(QStringLiteral("sums at %1 threads, run %2").arg(threads).arg(round)));
                const QString difference = KernelHarness::firstDifference(out, firstPicture);
                QVERIFY2(difference.isEmpty(),
                         qPrintable(QStringLiteral("%1 threads, run %2: %3").arg(threads).arg(round).arg(difference)));
            }
        }
    }
};

LV_TEST_CLASS(TstDenoiseKernels)
#include "tst_denoisekernels.moc"
