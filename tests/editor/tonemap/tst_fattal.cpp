// The gradient-domain operator: pyramid levels, blur, resampling, gradients,
// the attenuation factors against a plain rendering of them, cancellation, and
// degenerate sources of both local operators through the tone-mapping worker.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "TonemapCancelAfter.h"
#include "TonemapEngineRuns.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace TonemapEngineRuns;

namespace {

using FattalPlane = std::vector<float>;

// Row-major plane for the reference renderings: the value at (x, y) is v[y * w + x]. at() does no
// range check, so callers clamp their coordinates first.
struct FattalRef
{
    int w = 0, h = 0;
    FattalPlane v;
    float at(int x, int y) const { return v[size_t(y) * w + x]; }
};

// A dim, varied picture with a bright rectangle strictly inside the bounds below; at 48 x 40 that
// is x 17 .. 23 and y 11 .. 19. Outside it the channels stay between 3 and 124, so no pixel is
// black and the rectangle's rim gives the operator steep gradients.
QImage fattalPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool window = x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2;
            image.setPixel(x, y, window ? qRgb(255, 250, 235)
                                        : qRgb((x * 7 + seed) % 120 + 5, (y * 5 + x + seed) % 110 + 8,
                                               (x * y + seed * 3) % 90 + 3));
        }
    return image;
}

void fattalFill(Array2D<float> &plane, int w, int h, const std::function<float(int, int)> &f)
{
    plane.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane(x, y) = f(x, y);
}

// Lets a test call single kernels without the whole operator. The 1 x 1 image is only there
// because runEngine takes a source; body hands its results out through what it captures. The
// progress table is set up first because body does not go through run_hdr_fattal02.
void fattalOnEngine(int threads, const std::function<void(FilterTonemappingEngine &)> &body)
{
    runEngine(threads, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
        FilterTonemappingEngine engine(&caller);
        engine.progress.analyze(FilterTonemappingEngine::stageTable(FilterTonemappingEngine::Stages::Fattal02));
        body(engine);
        return im;
    });
}

// The 1-2-1 blur with the edge taken three times, rows then columns; a side of
// 2 or less copies.
FattalRef fattalBlurRef(const FattalRef &s)
{
    // One short side is enough to skip both passes, so 6 x 2 is not blurred along its long side
    // either. It also means that below, the first, an inner and the last sample are always
    // distinct.
    if (s.w <= 2 || s.h <= 2)
        return s;
    // Both start as copies only to get the size; the two passes overwrite every value.
    FattalRef t = s, d = s;
    // Each case has weights that sum to 1, so a constant plane stays constant. At an edge the
    // missing neighbour is replaced by the edge sample: 2 v(0) + v(0) + v(1) gives the 3 and 1.
    auto tap = [](const FattalRef &p, int x, int y, bool rows) {
        const int n = rows ? p.w : p.h, i = rows ? x : y;
        auto v = [&](int j) { return rows ? p.at(j, y) : p.at(x, j); };
        if (i == 0)
            return (3.0f * v(0) + v(1)) / 4.0f;
        if (i == n - 1)
            return (3.0f * v(n - 1) + v(n - 2)) / 4.0f;
        return (2.0f * v(i) + v(i - 1) + v(i + 1)) / 4.0f;
    };
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            t.v[size_t(y) * s.w + x] = tap(s, x, y, true);
    // The column pass reads t, so it needs the row pass finished for the whole plane, not just for
    // its own row.
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            d.v[size_t(y) * s.w + x] = tap(t, x, y, false);
    return d;
}

// Replication by halved coordinates. The clamp matters for odd sizes, since halving a side drops
// the remainder: 7 columns from 3 make x = 6 ask for column 3, which is held to 2.
FattalRef fattalUpRef(const FattalRef &s, int w, int h)
{
    FattalRef d{w, h, FattalPlane(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.v[size_t(y) * w + x] = s.at(std::min(x / 2, s.w - 1), std::min(y / 2, s.h - 1));
    return d;
}

// The factors of the newer form written out: the coarsest level's own factors,
// then per finer level the coarser factors enlarged and blurred, times the
// level's own factors at levels from detail on.
FattalRef fattalFiRef(const std::vector<FattalRef> &grads, const std::vector<float> &avg, int detail, float alfa,
                      float beta, float noise)
{
    const int top = int(grads.size()) - 1;
    // Multiplies into fi instead of assigning, so factors inherited from coarser levels survive.
    // With beta below 1 the exponent is negative: strong gradients are damped and weak ones
    // raised. For example, g 0.2, noise 0.3, alfa 0.5, average 0.2 and beta 0.9 give (0.5 /
    // 0.1)^-0.1, about 0.85. The level's average must not be 0, as it is a divisor.
    auto own = [&](int k, FattalRef &fi) {
        for (size_t i = 0; i < fi.v.size(); ++i) {
            // The floor keeps the base of the power above 0; with noise 0, a zero gradient raised
            // to a negative exponent would be infinite.
            const double g = std::max(double(grads[size_t(k)].v[i]), 0.0001);
            fi.v[i] = float(fi.v[i] * std::pow((g + noise) / (alfa * avg[size_t(k)]), beta - 1.0));
        }
    };
    // Ones are the neutral start for the multiplication in own. The coarsest level gets its
    // factors whatever detail says; with a single level the loop below does not run and this is
    // the result.
    FattalRef fi{grads[size_t(top)].w, grads[size_t(top)].h, FattalPlane(grads[size_t(top)].v.size(), 1.0f)};
    own(top, fi);
    for (int k = top - 1; k >= 0; --k) {
        fi = fattalBlurRef(fattalUpRef(fi, grads[size_t(k)].w, grads[size_t(k)].h));
        // With three levels the loop visits 1 and 0: detail 1 adds own factors at level 1 only,
        // detail 0 at both, and detail 3 at neither.
        if (k >= detail)
            own(k, fi);
    }
    return fi;
}

QImage fattalRun(const QImage &photo, int detail, int threads = 4, float gamma = 0.4f)
{
    return runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
               FilterTonemappingEngine engine(&caller);
               QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
               // A new QImage has undefined pixels; a fixed fill keeps runs comparable even where
               // a pixel is not written.
               out.fill(0xff102030u);
               engine.run_hdr_fattal02(image, out, gamma, 0.5f, 0.9f, 0.8f, 0.3f, detail);
               return out;
           }).image;
}


} // namespace

// The slots share no fields, so each builds its own engine and planes and can run alone. They go
// from single kernels over the factor matrix to the whole operator and the worker.
class TstFattal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelCount_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("levels");
        // The shorter side decides, whichever it is. The expected count is the number of halvings
        // that keep it at 8 or more, plus one, and never below 1: 1000, 500, 250, 125, 62, 31, 15
        // makes 7.
        QTest::newRow("7") << 7 << 300 << 1;
        QTest::newRow("8") << 300 << 8 << 1;
        QTest::newRow("15") << 15 << 15 << 1;
        QTest::newRow("16") << 16 << 40 << 2;
        QTest::newRow("31") << 31 << 31 << 2;
        QTest::newRow("32") << 32 << 32 << 3;
        QTest::newRow("1000") << 1000 << 1500 << 7;
        QTest::newRow("1") << 1 << 9 << 1;
    }
    void levelCount()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, levels);
        QCOMPARE(FilterTonemappingEngine::fattalLevelCount(w, h), levels);
    }

    // The 1-2-1 blur by hand on 3 x 3, in place too; a side of 1 or 2 copies.
    void blur()
    {
        Array2D<float> src, dst;
        // An impulse of 4 shows the kernel's weights directly: the row pass turns the middle row
        // into 1, 2, 1, and the column pass spreads that to 0.25, 0.5, 0.25 above and below. All
        // these are exact in float.
        fattalFill(src, 3, 3, [](int x, int y) { return x == 1 && y == 1 ? 4.0f : 0.0f; });
        dst.resize(3, 3);
        fattalOnEngine(2, [&](FilterTonemappingEngine &e) {
            e.gaussianBlur(src, dst, 0, 100);
            // The in-place call has to come second, because it destroys the source the first call
            // reads.
            e.gaussianBlur(src, src, 0, 100);
        });
        const QList<float> want{0.25f, 0.5f, 0.25f, 0.5f, 1.0f, 0.5f, 0.25f, 0.5f, 0.25f};
        QCOMPARE(planeValues(dst), want);
        QCOMPARE(planeValues(src), want);
        for (QSize size : {QSize(1, 4), QSize(2, 5), QSize(6, 2)}) {
            Array2D<float> a, b;
            fattalFill(a, size.width(), size.height(), [](int x, int y) { return float(x * 10 + y * y); });
            // The source holds no negative value, so a place the copy misses would still show -1.
            fattalFill(b, size.width(), size.height(), [](int, int) { return -1.0f; });
            fattalOnEngine(1, [&](FilterTonemappingEngine &e) { e.gaussianBlur(a, b, 0, 100); });
            QCOMPARE(planeValues(b), planeValues(a));
        }
    }

    // 2 x 2 means down; replication up, the last columns and rows clamped.
    void resampling()
    {
        Array2D<float> src, half, up3, up7;
        fattalFill(src, 4, 4, [](int x, int y) { return float(y * 4 + x + 1); });
        // The resampling calls carry no target size, so the destinations are sized beforehand.
        half.resize(2, 2);
        fattalFill(up3, 3, 3, [](int x, int y) { return float(y * 3 + x); });
        up7.resize(7, 7);
        fattalOnEngine(3, [&](FilterTonemappingEngine &e) {
            e.downSample(src, half, 0, 50);
            e.upSample(up3, up7, 50, 100);
        });
        QCOMPARE(planeValues(half), (QList<float>{3.5f, 5.5f, 11.5f, 13.5f}));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(up7(x, y), up3(std::min(x / 2, 2), std::min(y / 2, 2)));
        // Two clamped places spelled out by hand, independent of the formula in the loop: row 6 /
        // 2 = 3 is held to 2, and so is column 3.
        QCOMPARE(up7(4, 6), up3(2, 2));
        QCOMPARE(up7(6, 1), up3(2, 0));
    }

    // Central differences over 2^(level + 1), one-sided at the borders; the mean.
    void gradients()
    {
        Array2D<float> H, G;
        // A ramp along x with no change along y: inside, (2 - 0) / 2 = 1, and at the borders 1 /
        // 2. The mean is (0.5 + 1 + 1 + 0.5) / 4 = 0.75, and level 1 doubles the divisor, hence
        // 0.375.
        fattalFill(H, 4, 3, [](int x, int) { return float(x); });
        G.resize(4, 3);
        float mean0 = 0.0f, mean1 = 0.0f;
        QList<float> level0;
        fattalOnEngine(2, [&](FilterTonemappingEngine &e) {
            mean0 = e.calculateGradients(H, G, 0, 0, 50);
            // Copied now because the next call writes into the same G.
            level0 = planeValues(G);
            mean1 = e.calculateGradients(H, G, 1, 50, 100);
        });
        QCOMPARE(level0.mid(0, 4), (QList<float>{0.5f, 1.0f, 1.0f, 0.5f}));
        QCOMPARE(mean0, 0.75f);
        QCOMPARE(mean1, 0.375f);
    }

    // The factors against their plain rendering: detail 0 gives every level its
    // own factors, 3 only the coarsest (levels 0 .. 2 inherit); one level.
    void fiMatrix_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("detail");
        QTest::newRow("3 levels, detail 0") << 40 << 36 << 0;
        QTest::newRow("3 levels, detail 1") << 40 << 36 << 1;
        QTest::newRow("3 levels, detail 3") << 40 << 36 << 3;
        QTest::newRow("1 level, detail 3") << 12 << 9 << 3;
    }
    void fiMatrix()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, detail);
        const int nlevels = FilterTonemappingEngine::fattalLevelCount(w, h);
        // A fixed seed per row keeps a failing case repeatable.
        std::mt19937 rng(unsigned(w + detail));
        std::uniform_real_distribution<float> d(0.0f, 0.4f);
        std::vector<std::unique_ptr<Array2D<float>>> grads;
        // Non-owning view for the engine call; the planes sit on the heap, so the pointers stay
        // valid while grads grows.
        std::vector<Array2D<float> *> pointers;
        std::vector<FattalRef> refs;
        std::vector<float> avg;
        int lw = w, lh = h;
        for (int k = 0; k < nlevels; ++k) {
            grads.push_back(std::make_unique<Array2D<float>>());
            FattalRef r{lw, lh, FattalPlane(size_t(lw) * lh)};
            // Roughly one value in fifteen becomes exactly 0, so the floor under the gradient is
            // exercised too.
            for (float &v : r.v)
                v = d(rng) * d(rng) < 0.002f ? 0.0f : d(rng);
            grads.back()->resize(lw, lh);
            std::copy(r.v.begin(), r.v.end(), grads.back()->data());
            double sum = 0.0;
            for (float v : r.v)
                sum += v;
            avg.push_back(float(sum / r.v.size()));
            refs.push_back(r);
            pointers.push_back(grads.back().get());
            // Integer halving gives the pyramid's sizes: 40 x 36, 20 x 18, 10 x 9.
            lw /= 2;
            lh /= 2;
        }
        // The last three arguments must match those given to calculateFiMatrix below.
        const FattalRef want = fattalFiRef(refs, avg, detail, 0.5f, 0.9f, 0.3f);
        Array2D<float> FI(w, h);
        bool ok = false;
        fattalOnEngine(4, [&](FilterTonemappingEngine &e) {
            ok = e.calculateFiMatrix(FI, pointers.data(), avg.data(), nlevels, detail, 0.5f, 0.9f, 0.3f, true);
        });
        QVERIFY(ok);
        // The tolerance is absolute for factors up to 1 and relative above, where float rounding
        // grows with the value.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QVERIFY2(std::fabs(FI(x, y) - want.at(x, y)) <= 1e-4f * std::max(1.0f, want.at(x, y)),
                         qPrintable(QString("%1,%2: %3 against %4").arg(x).arg(y).arg(FI(x, y)).arg(want.at(x, y))));
    }

    // detail outside 0 .. 3 acts as its nearer end; bands change nothing; the
    // picture is mapped (not passed through).
    void operatorRuns()
    {
        // 48 x 40 has three levels, so detail 3 leaves own factors to the coarsest alone while
        // detail 0 gives them to all; that is why the two pictures must differ.
        const QImage photo = fattalPhoto(48, 40, 2);
        const QImage three = fattalRun(photo, 3);
        QCOMPARE(fattalRun(photo, 7), three);
        QCOMPARE(fattalRun(photo, -2), fattalRun(photo, 0));
        QVERIFY(fattalRun(photo, 0) != three);
        QCOMPARE(fattalRun(photo, 3, 1), three);
        QCOMPARE(fattalRun(photo, 3, 8), three);
        QVERIFY(three != photo);
        // The cut-off spreads the result from black up.
        int brightest = 0, darkest = 255;
        for (int y = 0; y < three.height(); ++y)
            for (int x = 0; x < three.width(); ++x) {
                brightest = std::max(brightest, qGray(three.pixel(x, y)));
                darkest = std::min(darkest, qGray(three.pixel(x, y)));
            }
        QVERIFY2(brightest - darkest > 150 && darkest <= 5, qPrintable(QString("%1 .. %2").arg(darkest).arg(brightest)));
    }

    // A cancel after any stage leaves the output as it was.
    void cancelLeavesTheOutput_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("skip");
        const char *stages[] = {"TonemapChannels",    "TonemapLuminance", "FattalLogluminance",
                                "FattalGaussblur",    "TonemapDownsample", "FattalGradients",
                                "FattalApplyGradients", "TonemapUpsample", "FattalAttenuate",
                                "FattalDivergence",   "FattalExponentiate", "TonemapMinmax",
                                "FattalSaturation"};
        for (const char *kernel : stages)
            QTest::newRow(kernel) << kernel << 0;
        // This kernel runs more than once per picture, so skip chooses the run to cancel after: 0
        // is the first and 3 the fourth.
        for (int skip = 0; skip < 4; ++skip)
            QTest::newRow(qPrintable(QString("TonemapDct2d %1").arg(skip))) << "TonemapDct2d" << skip;
        QTest::newRow("FattalGaussblur, a finer level") << "FattalGaussblur" << 5;
    }
    void cancelLeavesTheOutput()
    {
        QFETCH(QString, kernel);
        QFETCH(int, skip);
        QVERIFY(TonemapCancelAfter::cancelLeavesOutput(
            kernel, skip, fattalPhoto(40, 34, 1), [](FilterTonemappingEngine &engine, const QImage &image, QImage &out) {
                engine.run_hdr_fattal02(image, out, 0.4f, 0.5f, 0.9f, 0.8f, 0.3f, 3);
            }));
    }

    // Degenerate sources of both local operators through the worker: the source
    // where there is nothing to map, otherwise a result of the source's size
    // that bands do not change.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QImage>("photo");
        // True demands the source back unchanged. False does not demand a difference; then only
        // the size and the equality between thread counts are checked.
        QTest::addColumn<bool>("passes");
        for (const char *type : {"durand", "fattal02"}) {
            const bool fattal = QByteArray(type) == "fattal02";
            const struct
            {
                const char *name;
                QImage photo;
                bool passes;
            } rows[] = {
                {"black", filledImage(9, 7, qRgb(0, 0, 0)), true},
                {"constant 128", filledImage(9, 7, qRgb(128, 128, 128)), true},
                {"white", filledImage(9, 7, qRgb(255, 255, 255)), true},
                {"1 x 1", noiseImage(1, 1, 3), true},
                {"1 x 9", noiseImage(1, 9, 4), fattal},
                {"2 x 2", noiseImage(2, 2, 5), false},
                {"7 x 7", noiseImage(7, 7, 6), false},
            };
            for (const auto &r : rows)
                QTest::newRow(qPrintable(QString("%1 %2").arg(type, r.name))) << QString(type) << r.photo << r.passes;
        }
    }
    void degeneratePhotos()
    {
        QFETCH(QString, type);
        QFETCH(QImage, photo);
        QFETCH(bool, passes);
        const QList<QImage> results{workerAtDefaults(type, photo, 1), workerAtDefaults(type, photo, 4)};
        QCOMPARE(results.at(0).size(), photo.size());
        QCOMPARE(results.at(0), results.at(1));
        if (passes)
            QCOMPARE(results.at(0), photo);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file, not
// a header.
LV_TEST_CLASS(TstFattal)
#include "tst_fattal.moc"
