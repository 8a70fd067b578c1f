// The local Laplacian kernels: log luminance and its extremes, the pyramid steps
// with their border rows (through the engine's drivers), the remapping, the
// blending, the curve and the write-back, cancellation, and thread counts.
#include "LvTest.h"

#include "KernelLaplacian.h"
#include "LaplacianReference.h"
#include "TonemapEngineRuns.h"
#include "TonemapRuns.h"

#include <cmath>
#include <vector>

using namespace TonemapRuns;

namespace {

// Expansion value for each of the 256 codes: the exponential of the log response plus the natural
// logarithm of 4. A response of 0 therefore gives 4.0, which expansionTable expects at code 128.
// The sum and the exponential are taken in double and narrowed at the end.
std::vector<float> lapkExpansion()
{
    std::vector<float> e(256);
    for (int i = 0; i < 256; ++i)
        e[size_t(i)] = float(std::exp(double(KernelLaplacian::s_laplacianLogResponse[i]) + 1.3862943611198906));
    return e;
}

// Grey image whose codes repeat in row order. Three codes on a width of 3 give constant columns;
// on a width of 4 they move along by one from row to row.
QImage lapkGrey(int w, int h, const QList<int> &codes, int alpha = 255)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < w * h; ++i) {
        // A premultiplied colour may not exceed its alpha, so larger codes are cut down to it.
        const int g = std::min(codes.at(i % codes.size()), alpha);
        image.setPixel(i % w, i / w, qRgba(g, g, g, alpha));
    }
    return image;
}

// The kernel writes the plane and both extremes through pointers. The start values lie outside the
// results expected here: a maxval of 0 after a run was written by the kernel, since it starts at
// -100.
struct LapkLog
{
    std::vector<float> plane;
    double maxval = -100.0, minval = DBL_MAX;
};

LapkLog lapkLogLuminance(const QImage &image, int threads)
{
    LapkLog r;
    // The plane gets its full size before its address is taken, as a later resize could move the
    // data away from the pointer handed to the kernel.
    r.plane.assign(size_t(image.width()) * image.height(), 0.0f);
    const std::vector<float> e = lapkExpansion();
    // The pixel run needs a destination image, but the results of interest go to the plane, so
    // this one is not looked at.
    QImage dst(image.size(), QImage::Format_ARGB32_Premultiplied);
    runPixels("LaplacianLogLuminance", image, dst,
              {{"dst", tmPtr(r.plane.data())}, {"expbuf", tmPtr(e.data())}, {"maxval", tmPtr(&r.maxval)},
               {"minval", tmPtr(&r.minval)}},
              threads);
    return r;
}

// One step of the engine's pyramid drivers on fine level 0 of w x h.
std::vector<float> lapkStep(bool down, int w, int h, const std::vector<float> &in, std::vector<float> out,
                            KernelLaplacian::Algebra algebra, int threads)
{
    using namespace TonemapEngineRuns;
    // The single pixel merely gives runEngine an image to work with. The planes travel through the
    // captured vectors, and w and h describe them.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    runEngine(threads, one, [&](EngineCaller &caller, const QImage &image) {
        FilterTonemappingEngine engine(&caller);
        QSize sizes[20];
        // The level sizes come from the engine's own function, so the steps run on the same
        // halving that the operator uses.
        FilterTonemappingEngine::laplacianLevelSizes(w, h, sizes);
        // The level index names the destination: stepping down from fine level 0 writes level 1,
        // stepping up writes level 0. out is passed by value and its initial content matters when
        // stepping up, because the algebra combines it with the upsampled values.
        if (down)
            engine.pyramid_down(in.data(), out.data(), sizes, 1, 0, 100);
        else
            engine.pyramid_up(in.data(), out.data(), algebra, sizes, 0, 0, 100);
        return image;
    });
    return out;
}

// Neither the difference nor the sum.
float lapkProduct(float a, float b)
{
    // Has the signature of an algebra function, so it can be passed to the upsampling kernel in
    // place of the two it accepts.
    return a * b;
}

// Runs the remapping on a plane of a single value, which makes each data row of remapping() a
// check of one formula.
float lapkRemap(float s, float ref, float alpha, float beta, float sigma)
{
    // A start value far from all expected results, so a kernel that wrote nothing would fail the
    // comparison.
    float out = -1234.0f;
    runPlanes("LaplacianRemapLuminance", 1, 1, 1,
              {{"src", tmPtr(&s)}, {"dst", tmPtr(&out)}, {"width", 1}, {"ref", ref}, {"alpha", alpha},
               {"beta", beta}, {"sigma", sigma}},
              1);
    return out;
}

} // namespace

// The kernels are run in three ways: through runPixels and runPlanes for their values, through the
// engine's drivers for the pyramid steps, and as single bands or single requests where a
// cancellation must be set up in advance.
class TstLaplacianKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expansionTable()
    {
        const std::vector<float> e = lapkExpansion();
        QCOMPARE(e[128], 4.0f);
        QVERIFY(std::fabs(e[0] - 0.033077f) < 1e-6f);
        QVERIFY(std::fabs(e[255] - 45.7004f) < 1e-3f);
        // Strictly rising values mean that no two codes share a luminance and that a lighter grey
        // has the larger logarithm.
        for (int i = 0; i < 255; ++i)
            QVERIFY(e[size_t(i)] < e[size_t(i + 1)]);
    }

    // A grey pixel gives the logarithm of its expansion value; the band
    // maximum starts at 0, so all-negative bands report 0.
    void logLuminanceOfGrey()
    {
        // Eight threads are more than the 5 rows of the first image and the 6 of the second, so
        // the extremes must also come out right when there are more threads than rows.
        for (int threads : {1, 8}) {
            const LapkLog r = lapkLogLuminance(lapkGrey(3, 5, {0, 128, 255}), threads);
            // The logarithms of the table's values for codes 0, 128 and 255: ln 0.033077, ln 4 and
            // ln 45.7004. With three codes on a width of 3, i % 3 is the column.
            const double expected[3] = {-3.408918, std::log(4.0), 3.822108};
            for (int i = 0; i < 15; ++i)
                QVERIFY2(std::fabs(r.plane[size_t(i)] - expected[i % 3]) < 2e-5, qPrintable(QString::number(i)));
            QVERIFY(std::fabs(r.maxval - 3.822108) < 2e-5);
            // The expected minimum is negative, hence the plus sign: -3.408918 + 3.408918 is 0.
            QVERIFY(std::fabs(r.minval + 3.408918) < 2e-5);
            // All three codes expand to less than 1, so each logarithm is negative. The maximum
            // stays at its band start of 0, while the minimum is the true one.
            const LapkLog dark = lapkLogLuminance(lapkGrey(4, 6, {0, 20, 48}), threads);
            QCOMPARE(dark.maxval, 0.0);
            QVERIFY(std::fabs(dark.minval + 3.408918) < 2e-5);
        }
    }

    // A constant plane stays that constant at every coarse sample; a constant
    // coarse plane added into zeros comes back at every fine sample.
    void constantPyramidSteps_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // The sizes mix odd and even sides, as the two parities end differently at the right and
        // bottom border, and go down to 3 x 3.
        for (const QSize s : {QSize(3, 3), QSize(4, 4), QSize(3, 4), QSize(7, 5), QSize(8, 6), QSize(9, 12),
                              QSize(16, 11), QSize(31, 30)})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()))) << s.width()
                                                                                              << s.height();
    }
    void constantPyramidSteps()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        // Half the size, rounded up: 7 x 5 becomes 4 x 3.
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        for (int threads : {1, 8}) {
            // A constant survives only if the weights add up to 1 at each coarse sample. At the
            // border, where part of the filter falls outside the plane, the remaining weights have
            // to be scaled up for that.
            const std::vector<float> coarse = lapkStep(true, w, h, std::vector<float>(size_t(w) * h, 2.5f),
                                                       std::vector<float>(size_t(cw) * ch, 0.0f), nullptr, threads);
            for (size_t i = 0; i < coarse.size(); ++i)
                QVERIFY2(std::fabs(coarse[i] - 2.5f) < 1e-5f, qPrintable(QString::number(i)));
            // The fine plane starts at zero and the algebra is the sum, so what comes back is the
            // upsampled value by itself.
            const std::vector<float> fine =
                lapkStep(false, w, h, std::vector<float>(size_t(cw) * ch, -1.75f),
                         std::vector<float>(size_t(w) * h, 0.0f), &KernelLaplacian::sum, threads);
            for (size_t i = 0; i < fine.size(); ++i)
                QVERIFY2(std::fabs(fine[i] + 1.75f) < 1e-5f, qPrintable(QString::number(i)));
        }
    }

    // On varied planes the steps match the plain form over every tap inside the
    // plane; the difference subtracts what the sum adds.
    void pyramidStepsMatchReference()
    {
        using namespace LaplacianReference;
        for (const QSize s : {QSize(3, 3), QSize(4, 4), QSize(10, 7), QSize(13, 16)}) {
            const int w = s.width(), h = s.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
            // Varied values show errors of position and weight that the constant planes hide.
            const Plane fineIn = randomPlane(size_t(w) * h, 7, -2.0f, 3.0f);
            RefPlane f(w, h);
            for (size_t i = 0; i < fineIn.size(); ++i)
                f.v[i] = fineIn[i];
            const RefPlane g = refDown(f);
            const std::vector<float> coarse =
                lapkStep(true, w, h, fineIn, std::vector<float>(size_t(cw) * ch, 0.0f), nullptr, 3);
            for (size_t i = 0; i < coarse.size(); ++i)
                QVERIFY2(std::fabs(coarse[i] - g.v[i]) < 1e-5, qPrintable(QStringLiteral("down %1").arg(i)));
            // The reference goes up from its own coarse plane while the engine goes up from the
            // one it computed, so the tolerance below covers the rounding of both steps.
            const RefPlane up = refUp(g, w, h);
            // The fine plane is passed as the starting content of the output, and the difference
            // leaves fine minus upsampled coarse there.
            const std::vector<float> diff = lapkStep(false, w, h, coarse, fineIn, &KernelLaplacian::difference, 3);
            for (size_t i = 0; i < diff.size(); ++i)
                QVERIFY2(std::fabs(diff[i] - (f.v[i] - up.v[i])) < 1e-5, qPrintable(QStringLiteral("up %1").arg(i)));
        }
    }

    void remapping_data()
    {
        QTest::addColumn<float>("s");
        QTest::addColumn<float>("ref");
        QTest::addColumn<float>("alpha");
        QTest::addColumn<float>("beta");
        QTest::addColumn<float>("sigma");
        QTest::addColumn<float>("expected");
        QTest::addColumn<float>("tolerance");
        // With d = s - ref, the expected value is ref plus or minus sigma x (|d| / sigma)^alpha up
        // to sigma, and sigma + beta x (|d| - sigma) beyond it. At d = 0 the result must be ref
        // exactly, hence the tolerance of 0.
        QTest::newRow("d 0 is ref") << 0.3f << 0.3f << 0.2f << 0.5f << 0.25f << 0.3f << 0.0f;
        // Tiny differences pass unchanged instead of being amplified. The power curve alone would
        // give 0.3 + 0.25 x 0.04^0.2, about 0.43, where 0.31 is expected.
        QTest::newRow("d 0.01 passes") << 0.31f << 0.3f << 0.2f << 0.5f << 0.25f << 0.31f << 1e-6f;
        QTest::newRow("d -0.005 passes") << -1.005f << -1.0f << 0.0f << 0.5f << 0.25f << -1.005f << 1e-6f;
        // A beta of 1 keeps the slope beyond sigma: d = 1.5 gives 0.25 + 1.25 = 1.5, so s comes
        // back. The next row does the same within sigma with an alpha of 1.
        QTest::newRow("beta 1 edge") << 1.7f << 0.2f << 0.3f << 1.0f << 0.25f << 1.7f << 1e-6f;
        QTest::newRow("alpha 1 detail") << 0.45f << 0.3f << 1.0f << 0.1f << 0.25f << 0.45f << 1e-6f;
        // At d = 0.02 the power curve applies in full. With alpha 0 any ratio to the power 0 is 1,
        // so the result is pushed a whole sigma away: 0.5 + 0.25 = 0.75. The row below mirrors
        // this for a negative d.
        QTest::newRow("alpha 0 at 0.02") << 0.52f << 0.5f << 0.0f << 0.1f << 0.25f << 0.75f << 1e-5f;
        QTest::newRow("alpha 0 at sigma below") << 0.3f << 0.5f << 0.0f << 0.1f << 0.25f << 0.25f << 1e-6f;
        // A beta of 0 flattens everything beyond sigma: 3.0 and -3.0 end one sigma above and below
        // the reference, at 0.75 and 0.25.
        QTest::newRow("beta 0 far above") << 3.0f << 0.5f << 0.4f << 0.0f << 0.25f << 0.75f << 1e-6f;
        QTest::newRow("beta 0 far below") << -3.0f << 0.5f << 0.4f << 0.0f << 0.25f << 0.25f << 1e-6f;
        // Exactly sigma away: the detail branch, whose curve ends at sigma.
        QTest::newRow("d sigma") << 0.75f << 0.5f << 0.4f << 2.0f << 0.25f << 0.75f << 1e-6f;
        // Half way into the power curve: sigma (q^alpha) with q = 0.5.
        QTest::newRow("detail power") << 0.6f << 0.5f << 0.5f << 0.0f << 0.2f << float(0.5 + 0.2 * std::sqrt(0.5))
                                      << 1e-6f;
        // Beyond sigma: sigma + beta (a - sigma).
        QTest::newRow("edge slope") << 1.5f << 0.5f << 0.5f << 0.5f << 0.2f << float(0.5 + 0.2 + 0.5 * 0.8) << 1e-6f;
    }
    void remapping()
    {
        QFETCH(float, s);
        QFETCH(float, ref);
        QFETCH(float, alpha);
        QFETCH(float, beta);
        QFETCH(float, sigma);
        QFETCH(float, expected);
        QFETCH(float, tolerance);
        // All rows go through this one call; the tolerance is inclusive, so a row can ask for an
        // exact result with 0.
        const float got = lapkRemap(s, ref, alpha, beta, sigma);
        QVERIFY2(std::fabs(got - expected) <= tolerance, qPrintable(QStringLiteral("%1").arg(double(got), 0, 'g', 9)));
    }

    // The full Laplacian at the reference, a linear share closer than a step,
    // nothing a step or more away.
    void interpolation()
    {
        // The weight is 1 - |g - ref| / ref_step, not below 0. For ref 1.0 and step 0.5, a g of
        // 1.25 has weight 0.5 and adds 0.5 x 0.4 to the 1.0 already in dst, giving 1.2; 1.5, 0.5
        // and 2.0 add nothing.
        std::vector<float> g = {1.0f, 1.25f, 1.5f, 0.5f, 2.0f, 1.0f};
        std::vector<float> lap = {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, -0.2f};
        std::vector<float> dst = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        runPlanes("LaplacianInterpolate", 3, 2, 2,
                  {{"dst", tmPtr(dst.data())}, {"src_gaussian", tmPtr(g.data())}, {"src_laplacian", tmPtr(lap.data())},
                   {"width", 3}, {"ref", 1.0f}, {"ref_step", 0.5f}},
                  2);
        // The last value has full weight and a negative Laplacian: 1.0 - 0.2 = 0.8.
        const float expected[6] = {1.4f, 1.2f, 1.0f, 1.0f, 1.0f, 0.8f};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::fabs(dst[size_t(i)] - expected[i]) < 1e-6f, qPrintable(QString::number(i)));
    }

    void postprocessing()
    {
        const double lummax = 3.7;
        for (double exponent : {0.3, 1.0, 4.5}) {
            // Each value is a log luminance, worked on in place: its exponential is divided by
            // lummax and raised to the exponent. lummax itself maps to 1 whatever the exponent,
            // and half of it to 0.5^exponent.
            std::vector<float> v = {float(std::log(lummax)), -200.0f, float(std::log(lummax / 2))};
            runPlanes("LaplacianPostprocess", 3, 1, 1,
                      {{"dst", tmPtr(v.data())}, {"width", 3}, {"lummax", lummax}, {"exponent", exponent}}, 1);
            QVERIFY(std::fabs(v[0] - 1.0f) < 1e-6f);
            // Must be exactly 0. At exponent 0.3 the plain formula would give about 1e-26, which a
            // float can still hold.
            QCOMPARE(v[1], 0.0f);
            QVERIFY(std::fabs(v[2] - float(std::pow(0.5, exponent))) < 1e-6f);
        }
    }

    // Alpha 0 gives 0 bytes, lumsrc 0 black with alpha kept, truncation of
    // 254.9, clipping at 1 and at alpha.
    void writeBack()
    {
        const std::vector<float> e = lapkExpansion();
        QImage src(5, 1, QImage::Format_ARGB32_Premultiplied);
        src.setPixel(0, 0, qRgba(0, 0, 0, 0));
        src.setPixel(1, 0, qRgba(90, 90, 90, 200));
        src.setPixel(2, 0, qRgba(128, 128, 128, 255));
        src.setPixel(3, 0, qRgba(40, 60, 80, 255));
        src.setPixel(4, 0, qRgba(100, 100, 100, 120));
        // A grey pixel's luminance is its expansion value: q = lumsrc.
        const std::vector<float> lumsrc = {0.7f, 0.0f, float(254.9 / 255.0), 5.0f, 1.0f};
        const QImage out = runPixels("LaplacianResult", src, QImage(5, 1, QImage::Format_ARGB32_Premultiplied),
                                     {{"gamma", 1.0f}, {"buf", tmPtr(e.data())}, {"lumsrc", tmPtr(lumsrc.data())}},
                                     2);
        QCOMPARE(out.pixel(0, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(out.pixel(1, 0), qRgba(0, 0, 0, 200));
        QCOMPARE(out.pixel(2, 0), qRgba(254, 254, 254, 255));
        QCOMPARE(out.pixel(3, 0), qRgba(255, 255, 255, 255));
        QCOMPARE(out.pixel(4, 0), qRgba(120, 120, 120, 120));
    }

    // Every kernel but the log luminance ends its band after the row at which
    // the run is cancelled.
    void cancelledBandsStopAfterTheirRow()
    {
        const int w = 8, h = 6;
        const std::vector<float> e = lapkExpansion();
        const std::vector<float> ones(size_t(w) * h, 1.0f);
        // Counts the rows in which at least one value moved away from the initial one, so each
        // plane must start with a value that the kernel does not produce for the inputs used.
        auto rowsChanged = [&](const std::vector<float> &plane, int width, float initial) {
            int rows = 0;
            for (size_t y = 0; y * width < plane.size(); ++y) {
                bool changed = false;
                for (int x = 0; x < width; ++x)
                    changed = changed || plane[y * width + x] != initial;
                rows += changed;
            }
            return rows;
        };
        std::vector<float> dst(size_t(w) * h, 0.0f);
        // The band is run directly, so its row range has to be given here. With s = 1 and ref = 0
        // each value becomes 0.25 + 0.5 x 0.75 = 0.625, clearly different from the 0 in dst.
        const QVariantMap remap = {{"src", tmPtr(ones.data())}, {"dst", tmPtr(dst.data())}, {"width", w},
                                   {"ref", 0.0f},  {"alpha", 0.5f},  {"beta", 0.5f}, {"sigma", 0.25f},
                                   {"startN", 0},  {"endN", h}};
        // The cancellation is in place before the band starts, and still one row is written: the
        // band checks for it after a row, not before.
        runOneBand("LaplacianRemapLuminance", w, h, remap, true);
        QCOMPARE(rowsChanged(dst, w, 0.0f), 1);
        dst.assign(dst.size(), 0.0f);
        // The same band without cancellation fills all 6 rows, which shows that the single row
        // above is due to the cancellation.
        runOneBand("LaplacianRemapLuminance", w, h, remap, false);
        QCOMPARE(rowsChanged(dst, w, 0.0f), h);

        dst.assign(dst.size(), 0.0f);
        // Gaussian and reference are equal, so the weight is 1 and each value reached goes from 0
        // to 1.
        runOneBand("LaplacianInterpolate", w, h,
                   {{"dst", tmPtr(dst.data())}, {"src_gaussian", tmPtr(ones.data())},
                    {"src_laplacian", tmPtr(ones.data())}, {"width", w}, {"ref", 1.0f}, {"ref_step", 1.0f},
                    {"startN", 0}, {"endN", h}},
                   true);
        QCOMPARE(rowsChanged(dst, w, 0.0f), 1);

        // This kernel works in place, so the initial value is its input as well: 0.5 is read as a
        // logarithm, and its exponential, about 1.65, cannot be mistaken for 0.5.
        dst.assign(dst.size(), 0.5f);
        runOneBand("LaplacianPostprocess", w, h,
                   {{"dst", tmPtr(dst.data())}, {"width", w}, {"lummax", 1.0}, {"exponent", 1.0}, {"startN", 0},
                    {"endN", h}},
                   true);
        QCOMPARE(rowsChanged(dst, w, 0.5f), 1);

        // Pyramid steps: a fine plane of 8 x 11 (coarse 4 x 6).
        const int fw = 8, fh = 11, cw = 4, ch = 6;
        const std::vector<float> fine(size_t(fw) * fh, 2.0f);
        std::vector<float> coarse(size_t(cw) * ch, 0.0f);
        // The band spans ch - 2 = 4 coarse rows, so stopping after the first can be told from
        // finishing.
        runOneBand("LaplacianDownsample", fw, fh,
                   {{"src", tmPtr(fine.data())}, {"dst", tmPtr(coarse.data())},
                    {"filter", tmPtr(KernelLaplacian::s_laplacianFilter)}, {"width", cw}, {"swidth", fw},
                    {"startN", 0}, {"endN", ch - 2}},
                   true);
        QCOMPARE(rowsChanged(coarse, cw, 0.0f), 1);
        std::vector<float> fineOut(size_t(fw) * fh, 0.0f);
        const std::vector<float> coarseIn(size_t(cw) * ch, 1.0f);
        // The algebra travels as a plain pointer in the parameter map, hence the cast of the
        // function's address.
        runOneBand("LaplacianUpsample", fw, fh,
                   {{"src", tmPtr(coarseIn.data())}, {"dst", tmPtr(fineOut.data())},
                    {"filter", tmPtr(KernelLaplacian::s_laplacianFilter)},
                    {"algebra", tmPtr(reinterpret_cast<const void *>(&KernelLaplacian::sum))}, {"width", fw},
                    {"swidth", cw}, {"pass", 0}, {"startN", 0}, {"endN", ch - 1}},
                   true);
        QCOMPARE(rowsChanged(fineOut, fw, 0.0f), 1);
        // Any function but the difference and the sum is refused.
        fineOut.assign(fineOut.size(), 0.0f);
        runOneBand("LaplacianUpsample", fw, fh,
                   {{"src", tmPtr(coarseIn.data())}, {"dst", tmPtr(fineOut.data())},
                    {"filter", tmPtr(KernelLaplacian::s_laplacianFilter)},
                    {"algebra", tmPtr(reinterpret_cast<const void *>(&lapkProduct))}, {"width", fw}, {"swidth", cw},
                    {"pass", 0}, {"startN", 0}, {"endN", ch - 1}},
                   false);
        QCOMPARE(rowsChanged(fineOut, fw, 0.0f), 0);

        // The pixel kernels: the write-back stops, the log luminance finishes.
        const QImage src = lapkGrey(w, h, {30, 90, 200});
        QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
        // The rows are counted by their pixels being non-zero. Starting from transparent, an
        // opaque pixel that was written counts even if it were black.
        out.fill(Qt::transparent);
        const std::vector<float> lum(size_t(w) * h, 0.5f);
        {
            // The controller is built by hand so that the abort can be requested before the band
            // is run directly on its worker.
            FilterWorkerController controller(1);
            FilterThreadWorker *runner = controller.threadController(0)->worker();
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("LaplacianResult");
            req.setImages(src, out);
            req.bands = {QVariantMap{{"gamma", 1.0f}, {"buf", tmPtr(e.data())}, {"lumsrc", tmPtr(lum.data())},
                                     {"startY", 0}, {"endY", h}}};
            // One band that spans all rows, so the number of rows written depends on the
            // cancellation and not on how the work is split.
            req.bandCount = req.runCount = 1;
            controller.abortRequest(QStringLiteral("test cancel"));
            runner->run(&req, 0);
            int written = 0;
            for (int y = 0; y < h; ++y)
                written += out.pixel(0, y) != 0;
            QCOMPARE(written, 1);
        }
        {
            std::vector<float> log(size_t(w) * h, 0.0f);
            double maxval = 0.0, minval = DBL_MAX;
            FilterWorkerController controller(1);
            FilterThreadWorker *runner = controller.threadController(0)->worker();
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("LaplacianLogLuminance");
            req.setImages(src, out);
            req.bands = {QVariantMap{{"dst", tmPtr(log.data())}, {"expbuf", tmPtr(e.data())},
                                     {"maxval", tmPtr(&maxval)}, {"minval", tmPtr(&minval)}, {"startY", 0},
                                     {"endY", h}}};
            req.bandCount = req.runCount = 1;
            // Aborted beforehand in the same way as the write-back, but here all 6 rows have to be
            // filled.
            controller.abortRequest(QStringLiteral("test cancel"));
            runner->run(&req, 0);
            QCOMPARE(rowsChanged(log, w, 0.0f), h);
        }
    }

    // The whole operator gives the same bytes on one thread and on eight.
    void threadCountsAgree()
    {
        using namespace TonemapEngineRuns;
        // With 29 rows on 8 threads the bands cannot all have the same height, and odd sides make
        // the pyramid levels round up.
        QImage photo(37, 29, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (200 - x * 5 + y) & 0xff));
        QImage results[2];
        int i = 0;
        for (int threads : {1, 8}) {
            // The lambda's image is taken from the result that runEngine returns, one for each
            // thread count.
            results[i++] = runEngine(threads, photo, [](EngineCaller &caller, const QImage &image) {
                               FilterTonemappingEngine engine(&caller);
                               QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
                               engine.run_hdr_laplacian(image, out, 0.5f, 0.6f, 0.3f, 0.25f, 6);
                               return out;
                           }).image;
        }
        // Two null images would compare equal, so a failed run has to be ruled out first.
        QVERIFY(!results[0].isNull());
        QCOMPARE(results[0], results[1]);
        // An operator that handed back its input would also agree between thread counts.
        QVERIFY(results[0] != photo);
    }
};

LV_TEST_CLASS(TstLaplacianKernels)
#include "tst_laplaciankernels.moc"
