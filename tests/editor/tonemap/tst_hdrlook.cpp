/*
 * Checks the look of FilterHDR byte for byte against a second, plain integer calculation of the
 * same steps. A test sets up an engine and a byte buffer; lookProcess passes them through lookRun
 * to a temporary controller, whose worker LookCaller calls the engine on the buffer in place. The
 * expected bytes come from lookStretchByHand and then lookPassByHand for each enabled pass, which
 * borrows the engine's own curve table, so that table is read after the run has built it. The
 * tables are checked separately against lookCurve. For cancelled runs LookWrap swaps a registered
 * kernel for one that aborts through gLookController; both that pointer and gLookWrapped are
 * shared globals, so one run and one wrap can be active at a time.
 */
#include "LvTest.h"

#include "FilterHDR.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerController.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using LookBytes = std::vector<uchar>;

// Runs body on an engine bound to a calling worker's controller of threads
// filter threads, as the HDR filter and image stacking run the look.
class LookCaller : public FilterWorker
{
public:
    // Not owned: the engine belongs to the test and outlives this worker.
    FilterHDR *engine = nullptr;
    std::function<bool(FilterHDR &)> body;
    // Stays false when the body never gets to run, so such a run reads as failed.
    bool ok = false;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        // The engine is bound just for the body. The controller lives on lookRun's stack, so a
        // pointer left in the engine would dangle as soon as that function returns.
        engine->setController(controller());
        ok = body(*engine);
        engine->setController(nullptr);
        return image;
    }
};

// Set while lookRun is inside processImage and null otherwise; lookCancelAfter has no other way to
// reach the controller of the run.
FilterWorkerController *gLookController = nullptr;

// Returns what the body returned. The body works on buffers it has captured, so the request's own
// image is a mere carrier of one pixel.
bool lookRun(FilterHDR &engine, int threads, const std::function<bool(FilterHDR &)> &body)
{
    FilterWorkerController controller(threads);
    gLookController = &controller;
    LookCaller caller;
    caller.engine = &engine;
    caller.body = body;
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    // The result is read from caller right after this call, which therefore has to finish the
    // request before it returns.
    controller.processImage(nullptr, &caller, one, ActionProperty("hdr", {}), 0, 0, 100);
    gLookController = nullptr;
    return caller.ok;
}

bool lookProcess(FilterHDR &engine, LookBytes &data, int width, int height, int threads = 3)
{
    return lookRun(engine, threads,
                   [&](FilterHDR &e) { return e.process_8bit_rgb_image(data.data(), width, height, 0, 100); });
}

// Both ends are included, hence the + 1 in the range. The same seed gives the same bytes, so runs
// on different thread counts start alike.
LookBytes lookRandom(size_t n, quint32 seed, int lo = 0, int hi = 255)
{
    QRandomGenerator rng(seed);
    LookBytes b(n);
    for (uchar &v : b)
        v = uchar(lo + int(rng.bounded(quint32(hi - lo + 1))));
    return b;
}

// The look worked out step by step: clip points over the three colour bytes at
// (w h / 1000) 3 samples, the stretch table 256 (i − lo) / (hi − lo), the mean
// plane, the recursion in 64-bit arithmetic, and the engine's curve table.
void lookStretchByHand(LookBytes &data, int w, int h, int bytes)
{
    qint64 histogram[256] = {};
    for (int p = 0; p < w * h; ++p) {
        for (int c = 0; c < 3; ++c)
            ++histogram[data[size_t(p * bytes + c)]];
    }
    // The division comes first and drops the remainder: 3403 pixels give 3 × 3 = 9 samples, and
    // fewer than 1000 pixels give 0, which puts the clip points at the lowest and highest byte
    // present.
    const qint64 t = qint64(w) * h / 1000 * 3;
    int lo = 0, hi = 255;
    qint64 sum = 0;
    for (int i = 0; i < 256; ++i) {
        // The sum must go past t, not just reach it: with t = 3, a bin that brings the sum to 3 is
        // still clipped and the next filled bin becomes lo.
        if ((sum += histogram[i]) > t) {
            lo = i;
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        if ((sum += histogram[i]) > t) {
            hi = i;
            break;
        }
    }
    // One value throughout gives lo = hi. Leaving here keeps the data as it is and the division
    // below away from zero.
    if (lo >= hi)
        return;
    for (int p = 0; p < w * h; ++p) {
        for (int c = 0; c < 3; ++c) {
            uchar &v = data[size_t(p * bytes + c)];
            // Integer division truncates, and the factor is 256 rather than 255, so v = hi gives
            // 256 and needs the upper bound. With lo = 6 and hi = 249, 100 becomes 24064 / 243 =
            // 99.
            v = uchar(std::min(255, std::max(0, 256 * (v - lo) / (hi - lo))));
        }
    }
}

// One step of the recursion. s holds the running value with 8 fraction bits, a is its weight in
// 1/65536 and the result is the whole part. The two weights add up to 65535, so even a steady
// value loses a little: v = 77 with s = 19712 leaves s = 19711 and returns 76. An exact comparison
// has to keep that loss.
quint64 lookUpdate(quint64 v, quint64 a, quint64 &s)
{
    const quint64 t = v * (65535 - a) * 256 + a * s;
    s = t >> 16;
    return t >> 24;
}

void lookBlurByHand(LookBytes &plane, int w, int h, float blur)
{
    // The decay per pixel, squared below to give the weight of the running value. A blur of 6
    // gives alpha near 0.849 and a near 47270, about 0.72 of 65536.
    const float alpha = float(std::exp(-std::log(2.0) * std::sqrt(2.0) / double(blur)));
    // A blur of 0 makes the exponent minus infinity and alpha 0; a negative one makes alpha exceed
    // 1. Written as a negation, the test turns away NaN as well. In these cases the plane stays
    // unblurred.
    if (!(alpha > 0.0f && alpha < 1.0f))
        return;
    const quint64 a = quint64(alpha * alpha * 65536.0f);
    // A very small blur rounds the weight down to 0. Going on would not be neutral, since the
    // 65535 in lookUpdate would lower every nonzero byte by one.
    if (a == 0)
        return;
    // Rows run forward and then back with the same s carried over the turn. The first pixel seeds
    // s and is never written here, as both loops stop at x = 1.
    for (int y = 0; y < h && w > 1; ++y) {
        uchar *r = plane.data() + y * w;
        quint64 s = quint64(r[0]) * 256;
        for (int x = 1; x < w; ++x)
            r[x] = uchar(lookUpdate(r[x], a, s));
        for (int x = w - 1; x >= 1; --x)
            r[x] = uchar(lookUpdate(r[x], a, s));
    }
    // Columns work on the rows' output, so the two blocks cannot trade places. Their ends differ
    // from the rows': the way down writes row 0 and leaves the last row, the way up starts with
    // the last row and stops at row 1.
    for (int x = 0; x < w && h > 1; ++x) {
        quint64 s = quint64(plane[size_t(x)]) * 256;
        for (int y = 0; y + 1 < h; ++y)
            plane[size_t(y * w + x)] = uchar(lookUpdate(plane[size_t(y * w + x)], a, s));
        for (int y = h - 1; y >= 1; --y)
            plane[size_t(y * w + x)] = uchar(lookUpdate(plane[size_t(y * w + x)], a, s));
    }
}

// One pass: the whole mean plane is taken and blurred before the first pixel changes, so each
// pixel sees its surroundings as they were before this pass. A fourth byte is skipped.
void lookPassByHand(LookBytes &data, int w, int h, int bytes, const uchar *table, float blur)
{
    LookBytes plane(size_t(w * h));
    for (int p = 0; p < w * h; ++p) {
        const uchar *c = data.data() + p * bytes;
        // The unweighted mean, truncated: 10, 20 and 31 give 20.
        plane[size_t(p)] = uchar((c[0] + c[1] + c[2]) / 3);
    }
    lookBlurByHand(plane, w, h, blur);
    for (int p = 0; p < w * h; ++p) {
        for (int c = 0; c < 3; ++c) {
            uchar &v = data[size_t(p * bytes + c)];
            // The table's row is the channel's value and its column the blurred mean, one byte for
            // each of the 65536 pairs.
            v = table[v * 256 + plane[size_t(p)]];
        }
    }
}

// The curves in double precision, for the tables within one step.
double lookCurve(int family, double p, double x, double m)
{
    if (family == 0) {
        // The exponent is 1 at m = 0.5 and grows towards both ends: p = 50 with m = 1 gives 10^1 =
        // 10. Bright surroundings darken by x^e, dark ones brighten by the mirrored curve, so 0
        // and 1 stay fixed in both branches.
        const double e = std::pow(10.0, p * std::fabs(2.0 * m - 1.0) * 0.02);
        return m >= 0.5 ? std::pow(x, e) : 1.0 - std::pow(1.0 - x, e);
    }
    // The knee moves with the surrounding: m = 0.5 gives k = 0.5 and a straight line, while p = 50
    // with m = 1 gives k near 0.881, which maps to 0.119. Two straight pieces join (0, 0), (k, 1 −
    // k) and (1, 1).
    const double k = 1.0 / (1.0 + std::exp(-0.04 * p * (2.0 * m - 1.0)));
    return x < k ? (1.0 - k) * x / k : (1.0 - k) + (x - k) * k / (1.0 - k);
}

// A kernel that runs the registered one of its name and then cancels the run.
FilterKernelFunction gLookWrapped = nullptr;

void lookCancelAfter(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The original does its work first, so the abort falls after this kernel and before the next
    // one.
    gLookWrapped(req, band, runner);
    if (gLookController)
        gLookController->abortRequest(QStringLiteral("test cancel"));
}

// Holds a kernel's replacement for the length of a scope. It must enclose the run to be cancelled,
// and wraps must not nest, because gLookWrapped remembers a single function.
struct LookWrap
{
    QString name;
    FilterThreadWorker::WorkerFunction original;

    explicit LookWrap(const QString &kernel) : name(kernel), original(FilterKernelRegistry::table().value(kernel))
    {
        // The target is stored before the wrapper is registered, and the destructor undoes this in
        // reverse, so the wrapper is never in the table without a function to call.
        gLookWrapped = original.function;
        FilterKernelRegistry::add(name, lookCancelAfter, false, original.spec);
    }
    ~LookWrap()
    {
        FilterKernelRegistry::add(name, original.function, original.openCl, original.spec);
        gLookWrapped = nullptr;
    }
};

// Starts from the default record, whose pass 0 is enabled, so every pass is switched off before
// the listed ones are switched on. Powers and blurs keep their defaults; the indices must lie in 0
// .. 3.
ToneMappingParameters lookRecord(int bytes, bool stretch, std::initializer_list<int> enabled)
{
    ToneMappingParameters r;
    r.pixel_bytes = bytes;
    r.stretch_contrast = stretch;
    for (auto &pass : r.passes)
        pass.enabled = false;
    for (int i : enabled)
        r.passes[i].enabled = true;
    return r;
}

} // namespace

// The single-image HDR look: clip points and stretch, the curve tables, the
// setters' bounds, whole runs against the steps worked out by hand, and runs that
// are cancelled between their kernels.
class TstHdrLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordDefaults()
    {
        const ToneMappingParameters r;
        QCOMPARE(r.pixel_bytes, 4);
        QVERIFY(r.stretch_contrast);
        QCOMPARE(r.function_id, 0);
        QVERIFY(r.passes[0].enabled && !r.passes[1].enabled && !r.passes[2].enabled && !r.passes[3].enabled);
        QCOMPARE(r.passes[0].power, 59.2896f);
        QCOMPARE(r.passes[1].blur, 17.2594f);
        QCOMPARE(r.unsharp_mask.power, 19.1446f);
        QCOMPARE(r.unsharp_mask.threshold, 4);
        // The setting is bent by a power of 1.5 before use: 59.2896 acts as a strength of about
        // 45.65. The unsharp mask's is cubed instead, so 19.1446 acts as about 0.07.
        QVERIFY(qAbs(r.get_power(0) - 100.0 * std::pow(0.592896, 1.5)) < 1e-3);
        QVERIFY(qAbs(r.get_unsharp_mask_power() - 10.0 * std::pow(0.191446, 3.0)) < 1e-5);
        QCOMPARE(r.get_blur(1), 17.2594f);
        FilterHDR engine;
        QVERIFY(engine.processImage(QImage(2, 2, QImage::Format_ARGB32), {}, 0, 100).isNull());
        QCOMPARE(engine.function_power, 20.0f);
        QCOMPARE(engine.zoom, 1.0f);
        // The tables have their memory from the start but no valid contents until something builds
        // them.
        for (const auto &t : engine.tables)
            QVERIFY(t.stale && t.data);
    }

    void flatImageGivesTheFullRangeAndNoStretch()
    {
        LookBytes data(size_t(30 * 20 * 4), 77);
        const LookBytes before = data;
        FilterHDR engine;
        int min = -1, max = -1;
        uchar table[256];
        lookRun(engine, 3, [&](FilterHDR &e) {
            e.get_min_max_data(data.data(), 30, 20, 4, min, max, 0, 50);
            e.stretch_contrast_8bit_rgb_image(data.data(), 30, 20, 4, min, max, table, 50, 100);
            return true;
        });
        // Both clip points would fall on 77; the full range is reported instead of an empty one.
        QCOMPARE(min, 0);
        QCOMPARE(max, 255);
        QCOMPARE(data, before);
        // The full range agrees with the stretch formula: 256 i / 255 is i plus a fraction below
        // one for i < 255, and 255 gives 256, held at 255.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(table[i]), i);
    }

    // 1999 pixels: T = (1999 / 1000) × 3 = 3 samples, so the bins at 6 and 249 are
    // the first past it from either end (T = 5 would give 100 and 100).
    void clipPointsAtTheThresholdBins()
    {
        const int w = 1999;
        LookBytes data(size_t(w * 3), 100);
        auto set = [&](int p, int r, int g, int b) {
            data[size_t(p * 3)] = uchar(r);
            data[size_t(p * 3 + 1)] = uchar(g);
            // The three bytes of 5 reach T = 3 without passing it, and this single 6 makes four.
            // At the upper end the three bytes of 250 and the one 249 do the same.
            data[size_t(p * 3 + 2)] = uchar(b);
        };
        set(10, 5, 5, 5);
        set(500, 6, 100, 100);
        set(900, 250, 250, 250);
        set(1500, 100, 100, 249);
        FilterHDR engine;
        int min = -1, max = -1;
        // However the row of pixels is shared out among threads, the counts must add up to the
        // same histogram.
        for (int threads : {1, 8}) {
            lookRun(engine, threads, [&](FilterHDR &e) {
                e.get_min_max_data(data.data(), w, 1, 3, min, max, 0, 100);
                return true;
            });
            QCOMPARE(min, 6);
            QCOMPARE(max, 249);
        }
        // The stretch maps through 256 (i − 6) / 243, held within 0 .. 255.
        LookBytes stretched = data;
        lookRun(engine, 3, [&](FilterHDR &e) {
            e.stretch_contrast_8bit_rgb_image(stretched.data(), w, 1, 3, min, max, nullptr, 0, 100);
            return true;
        });
        // The 5 lies below the lower clip point: 256 × −1 / 243 is −1, held at 0. At the other
        // end, 250 gives 257 and 249 gives 256, both held at 255.
        QCOMPARE(int(stretched[30]), 0);
        QCOMPARE(int(stretched[0]), 256 * 94 / 243);
        QCOMPARE(int(stretched[900 * 3]), 255);
        QCOMPARE(int(stretched[1500 * 3 + 2]), 255);
    }

    void functionIdIsHeldToTheTwoFamilies_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("family");
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("-3") << -3 << 0;
        QTest::newRow("1") << 1 << 1;
    }
    void functionIdIsHeldToTheTwoFamilies()
    {
        QFETCH(int, id);
        QFETCH(int, family);
        FilterHDR engine;
        // All four tables are made fresh first, so that finding them stale afterwards can be put
        // down to the change of family.
        for (int i = 0; i < 4; ++i)
            engine.recompute_func_table(i);
        for (const auto &t : engine.tables)
            QVERIFY(!t.stale);
        engine.set_function_id(id);
        QCOMPARE(engine.parameters().function_id, family);
        for (const auto &t : engine.tables)
            QVERIFY(t.stale);
    }

    void settersHoldTheirBounds()
    {
        FilterHDR engine;
        engine.recompute_func_table(0);
        engine.set_power(0, 150.0f);
        QCOMPARE(engine.parameters().passes[0].power, 100.0f);
        QVERIFY(engine.tables[0].stale);
        engine.set_power(1, -4.0f);
        QCOMPARE(engine.parameters().passes[1].power, 0.0f);
        // NaN compares false with any bound, so it needs an outcome of its own: it is stored as 0.
        engine.set_power(2, std::nanf(""));
        QCOMPARE(engine.parameters().passes[2].power, 0.0f);
        engine.set_blur(0, -1.0f);
        QCOMPARE(engine.parameters().passes[0].blur, 0.0f);
        engine.set_blur(3, 20000.0f);
        QCOMPARE(engine.parameters().passes[3].blur, 10000.0f);
        engine.set_low_saturation(-5);
        engine.set_high_saturation(300);
        QCOMPARE(engine.parameters().low_saturation, 0);
        QCOMPARE(engine.parameters().high_saturation, 100);
        // A pass index outside 0 .. 3 changes nothing.
        engine.set_power(4, 10.0f);
        engine.set_blur(-1, 10.0f);
        // 30 is the default of pass 3, untouched by the calls with a bad index.
        QCOMPARE(engine.parameters().passes[3].power, 30.0f);
    }

    // With a blur of 0 the pass maps by the unblurred mean.
    void passWithoutBlurUsesTheMean()
    {
        const int w = 9, h = 7;
        const LookBytes start = lookRandom(size_t(w * h * 4), 5);
        FilterHDR engine;
        engine.apply_parameters(lookRecord(4, false, {0}));
        // This has to follow apply_parameters, which would otherwise put the record's own blur
        // back. The −1 is held at 0.
        engine.set_blur(0, -1.0f);
        LookBytes got = start;
        QVERIFY(lookProcess(engine, got, w, h));
        LookBytes want = start;
        // The table is read after the run, since it was stale until the run built it.
        lookPassByHand(want, w, h, 4, engine.tables[0].data.get(), 0.0f);
        QCOMPARE(got, want);
        QVERIFY(got != start);
    }

    void tablesFollowTheCurves_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<float>("power");
        QTest::newRow("power curves, default") << 0 << 59.2896f;
        QTest::newRow("power curves, full") << 0 << 100.0f;
        QTest::newRow("split line") << 1 << 45.0f;
    }
    void tablesFollowTheCurves()
    {
        QFETCH(int, family);
        QFETCH(float, power);
        FilterHDR engine;
        engine.set_function_id(family);
        engine.set_power(0, power);
        engine.recompute_func_table(0);
        // The strength the table is built with, not the setting: 45 becomes 100 × 0.45^1.5, about
        // 30.19.
        const double p = 100.0 * std::pow(double(power) / 100.0, 1.5);
        QVERIFY(qAbs(engine.function_power - p) < 1e-3);
        const uchar *table = engine.tables[0].data.get();
        for (int v = 0; v < 256; ++v) {
            // Steps of 5 include both 0 and 255, where the curves bend the most.
            for (int m = 0; m < 256; m += 5) {
                const double want = 255.0 * lookCurve(family, p, v / 255.0, m / 255.0);
                QVERIFY2(qAbs(table[v * 256 + m] - want) <= 1.0,
                         qPrintable(QString("v %1 m %2: %3 for %4").arg(v).arg(m).arg(table[v * 256 + m]).arg(want)));
            }
            // A middle surrounding at the default strength leaves values within 1.
            if (family == 0 && power < 60.0f)
                QVERIFY(qAbs(table[v * 256 + 128] - v) <= 1);
        }
    }

    void zeroStrengthIsTheIdentityUpToTruncation()
    {
        // Filled with 7 beforehand, so entries the builder failed to write would show up in the
        // rows of other values.
        std::vector<uchar> table(FilterHDR::kTableSize, 7);
        FilterHDR::createLookupTable(table.data(), 0.0f);
        FilterHDR engine;
        engine.set_power(0, 0.0f);
        engine.recompute_func_table(0);
        for (int v = 0; v < 256; ++v) {
            for (int m = 0; m < 256; ++m) {
                const int i = v * 256 + m;
                // Strength 0 makes the curve a straight line, but 255 × (v / 255) in floating
                // point can land just under v and be cut to v − 1.
                QVERIFY(table[size_t(i)] == v || table[size_t(i)] == v - 1);
                QVERIFY(engine.tables[0].data[i] == v || engine.tables[0].data[i] == v - 1);
            }
        }
        // Its own strength, whatever the engine's family.
        engine.set_function_id(1);
        FilterHDR::createLookupTable(table.data(), 100.0f);
        // The entry tells the families apart: the power curve with exponent 100 gives practically
        // 0 here, whereas the split line at the same strength would give about 3.7.
        QVERIFY(qAbs(table[200 * 256 + 255] - 255.0 * std::pow(200 / 255.0, 100.0)) <= 1.0);
    }

    void splitLineMapsItsKneeOntoOneMinusK()
    {
        FilterHDR engine;
        engine.set_function_id(1);
        // func reads this field directly, so the strength is set here without the setter's power
        // of 1.5.
        engine.function_power = 50.0f;
        for (double m : {0.1, 0.5, 0.8}) {
            const double k = 1.0 / (1.0 + std::exp(-0.04 * 50.0 * (2.0 * m - 1.0)));
            QVERIFY(qAbs(engine.func(0.0f, float(m))) < 1e-6);
            QVERIFY(qAbs(engine.func(float(k), float(m)) - (1.0 - k)) < 1e-5);
            // Half the knee must land at half its height, which shows that the lower piece is
            // straight and not merely right at its ends.
            QVERIFY(qAbs(engine.func(float(k / 2), float(m)) - (1.0 - k) / 2) < 1e-5);
            QVERIFY(qAbs(engine.func(1.0f, float(m)) - 1.0) < 1e-5);
        }
    }

    // Whole runs against the steps worked out by hand, on 1 and 8 threads: the
    // HDR filter's 4-byte pixels, image stacking's record on 3-byte pixels (which
    // must not step four bytes), and several passes of both families.
    void runMatchesTheStepsByHand_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QList<int>>("passes");
        QTest::newRow("filter default") << 4 << 0 << true << QList<int>{0};
        QTest::newRow("stacking 3 bytes") << 3 << 0 << true << QList<int>{0};
        QTest::newRow("two passes, split line") << 4 << 1 << true << QList<int>{0, 1};
        QTest::newRow("all passes, no stretch") << 3 << 0 << false << QList<int>{0, 1, 2, 3};
        QTest::newRow("no pass: the stretch only") << 4 << 0 << true << QList<int>{};
    }
    void runMatchesTheStepsByHand()
    {
        QFETCH(int, bytes);
        QFETCH(int, family);
        QFETCH(bool, stretch);
        QFETCH(QList<int>, passes);
        const int w = 83, h = 41;
        // Dull colours, so that the stretch has work; 16 guard bytes past the end.
        LookBytes start = lookRandom(size_t(w * h * bytes), 17, 40, 200);
        // The steps by hand never touch these bytes and the whole vectors are compared, so an
        // engine writing past the last pixel fails the comparison.
        start.resize(start.size() + 16, 0xA5);

        ToneMappingParameters record = lookRecord(bytes, stretch, {});
        record.function_id = family;
        for (int i : passes)
            record.passes[i].enabled = true;
        if (bytes == 3) {
            record.passes[0].power = 35.0f;
            record.passes[0].blur = 18.0f;
        }
        // Pass 2 runs unblurred in the row with all passes, which covers blurred and unblurred
        // passes following each other in one run.
        record.passes[2].blur = 0.0f;

        LookBytes first;
        for (int threads : {1, 8}) {
            // A new engine for each thread count, so the second run builds its tables itself
            // instead of reusing the first's.
            FilterHDR engine;
            engine.apply_parameters(record);
            LookBytes got = start;
            QVERIFY(lookProcess(engine, got, w, h, threads));
            LookBytes want = start;
            if (stretch)
                lookStretchByHand(want, w, h, bytes);
            // Passes go in ascending order, each taking its mean from the previous one's output;
            // another order would give other bytes.
            for (int i : passes)
                lookPassByHand(want, w, h, bytes, engine.tables[i].data.get(), record.passes[i].blur);
            QCOMPARE(got, want);
            QVERIFY(got != start);
            if (threads == 1)
                first = got;
            else
                QCOMPARE(got, first);
        }
    }

    void applyParamsHoldsItsKeys_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<float>("unsharpBlur");
        QTest::addColumn<float>("power3");
        // A zoom out of range is ignored and the old 1 stays, whereas the other keys are pulled to
        // their nearest bound. The unsharp blur's bound is 5000, half that of a pass's blur.
        QTest::newRow("zoom 0 kept") << QVariantMap{{"zoom", 0.0}, {"unsharpblur", 9000}, {"power3", 40}} << 1.0f
                                     << 5000.0f << 40.0f;
        QTest::newRow("zoom 5000 kept") << QVariantMap{{"zoom", 5000.0}, {"unsharpblur", 12}, {"power3", 400}} << 1.0f
                                        << 12.0f << 100.0f;
        QTest::newRow("zoom 2.5 taken") << QVariantMap{{"zoom", 2.5}, {"unsharpblur", -3}} << 2.5f << 0.0f << 0.0f;
    }
    void applyParamsHoldsItsKeys()
    {
        QFETCH(QVariantMap, map);
        QFETCH(float, zoom);
        QFETCH(float, unsharpBlur);
        QFETCH(float, power3);
        FilterHDR engine;
        map.insert("lowsaturation", 150);
        map.insert("unsharppower", 101);
        map.insert("unsharpthreshold", 7);
        map.insert("blur1", 20000);
        map.insert("power1", 45);
        // Built once so that table 0 is fresh and the counter has a starting value; applyParams
        // must then mark the table stale without adding to the count.
        engine.recompute_func_table(0);
        const int builds = engine.tableBuilds();
        engine.applyParams(map);
        const ToneMappingParameters &r = engine.parameters();
        QCOMPARE(engine.zoom, zoom);
        QCOMPARE(r.unsharp_mask.blur, unsharpBlur);
        QVERIFY(r.unsharp_mask.enabled);
        QCOMPARE(r.unsharp_mask.power, 100.0f);
        QCOMPARE(r.unsharp_mask.threshold, 7);
        QCOMPARE(r.low_saturation, 100);
        QCOMPARE(r.high_saturation, 0);
        QCOMPARE(r.passes[0].power, 45.0f);
        QCOMPARE(r.passes[0].blur, 10000.0f);
        // The keys count passes from 1, so power3 belongs to passes[2].
        QCOMPARE(r.passes[2].power, power3);
        // Missing keys read as 0; no pass is enabled, no table built.
        QCOMPARE(r.passes[3].power, 0.0f);
        QVERIFY(!r.passes[2].enabled);
        QCOMPARE(engine.tableBuilds(), builds);
        QVERIFY(engine.tables[0].stale);
    }

    void tablesAreBuiltOnlyWhenStale()
    {
        const int w = 16, h = 8;
        FilterHDR engine;
        LookBytes data = lookRandom(size_t(w * h * 4), 3);
        QVERIFY(lookProcess(engine, data, w, h));
        QCOMPARE(engine.tableBuilds(), 1);
        QVERIFY(lookProcess(engine, data, w, h));
        QCOMPARE(engine.tableBuilds(), 1);
        // A disabled pass's table stays stale; the enabled one is rebuilt once.
        engine.set_power(1, 10.0f);
        // Writing back the same power still marks the table stale: the setter does not compare
        // values.
        engine.set_power(0, engine.parameters().passes[0].power);
        QVERIFY(lookProcess(engine, data, w, h));
        QCOMPARE(engine.tableBuilds(), 2);
        QVERIFY(engine.tables[1].stale);
        engine.apply_parameters(engine.parameters());
        // apply_parameters builds at once, without waiting for a run, even when given the engine's
        // own record. The count rises by one, not by four.
        QCOMPARE(engine.tableBuilds(), 3);
    }

    // Cancelled after one kernel, the run ends there: the data holds what was done.
    void cancelledRunsEndBetweenKernels_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("stage");
        QTest::newRow("after the clip-point count") << "HistogramRGB" << 0;
        QTest::newRow("after the stretch") << "StretchRGB" << 1;
        // Stage 1 again: the blur works on the separate mean plane, so the pixels are still as the
        // stretch left them.
        QTest::newRow("after the blur's rows") << "HDRBlur" << 1;
        QTest::newRow("after pass 0") << "HDRLookup" << 2;
    }
    void cancelledRunsEndBetweenKernels()
    {
        QFETCH(QString, kernel);
        QFETCH(int, stage);
        const int w = 50, h = 30;
        const LookBytes start = lookRandom(size_t(w * h * 4), 23, 30, 220);
        FilterHDR engine;
        // Two passes are enabled so that a cancel after the first lookup leaves something undone
        // to be noticed.
        engine.apply_parameters(lookRecord(4, true, {0, 1}));
        LookBytes got = start;
        {
            const LookWrap wrap(kernel);
            // One filter thread, because the wrapper aborts as soon as the original function has
            // returned once, and the bytes expected below need that kernel's whole work done by
            // then. The braces restore the real kernel before the second run.
            QVERIFY(!lookProcess(engine, got, w, h, 1));
        }
        LookBytes want = start;
        if (stage >= 1)
            lookStretchByHand(want, w, h, 4);
        if (stage >= 2)
            lookPassByHand(want, w, h, 4, engine.tables[0].data.get(), engine.parameters().passes[0].blur);
        QCOMPARE(got, want);
        // The engine is fit for the next run.
        LookBytes again = start;
        QVERIFY(lookProcess(engine, again, w, h, 1));
        // The full run also applies pass 1, so it cannot equal the bytes of the run that was cut
        // short.
        QVERIFY(again != want);
    }

    void buffersItCannotIndexAreRefused()
    {
        FilterHDR engine;
        LookBytes data(64, 9);
        // 10^10 pixels overflow a 32-bit count. The buffer has just 64 bytes, so the refusal must
        // come before any pixel is read.
        QVERIFY(!lookProcess(engine, data, 100000, 100000));
        QVERIFY(!lookProcess(engine, data, 0, 4));
        ToneMappingParameters r;
        // 4 × 4 pixels of 2 bytes would fit in the buffer, so here the pixel size alone is the
        // reason for refusing.
        r.pixel_bytes = 2;
        engine.apply_parameters(r);
        QVERIFY(!lookProcess(engine, data, 4, 4));
        QCOMPARE(data, LookBytes(64, 9));
    }

    // The single-threaded blur of one channel of interleaved pixels is the kernels'
    // recursion, and leaves the other channels.
    void inplaceBlurOfOneChannel()
    {
        const int w = 21, h = 9;
        const LookBytes start = lookRandom(size_t(w * h * 4), 41);
        LookBytes got = start;
        // The channel is chosen by offsetting the pointer, and the last argument is the step in
        // bytes from one pixel to the next.
        FilterHDR::inplace_blur_8bit_process(got.data() + 1, w, h, 6.0f, 4);
        LookBytes plane(size_t(w * h));
        for (int p = 0; p < w * h; ++p)
            plane[size_t(p)] = start[size_t(p * 4 + 1)];
        lookBlurByHand(plane, w, h, 6.0f);
        for (int p = 0; p < w * h; ++p) {
            QCOMPARE(got[size_t(p * 4 + 1)], plane[size_t(p)]);
            QCOMPARE(got[size_t(p * 4)], start[size_t(p * 4)]);
            QCOMPARE(got[size_t(p * 4 + 3)], start[size_t(p * 4 + 3)]);
        }
        LookBytes same = start;
        // A blur of 0 must return before the recursion, which would otherwise alter the values by
        // its rounding.
        FilterHDR::inplace_blur_8bit_process(same.data(), w, h, 0.0f, 4);
        QCOMPARE(same, start);
    }
};

LV_TEST_CLASS(TstHdrLook)
#include "tst_hdrlook.moc"
