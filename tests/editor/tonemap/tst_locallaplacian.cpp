// The local Laplacian operator: level counts, the references it runs, its
// output against a plain double-precision form, the identity remapping, the
// top of the curve, progress, cancellation through the tone-mapping worker and
// degenerate sources.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "LaplacianReference.h"
#include "TonemapEngineRuns.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

using namespace TonemapEngineRuns;
using namespace LaplacianReference;

namespace {

// The defaults are the values the worker receives in cancelledRunIsDiscarded, so a test sets only
// the fields it is about.
struct LaplacianArgs
{
    float gamma = 0.5f, alpha = 1.0f, beta = 0.1f, sigma = 0.25f;
    int iteration = 40;
};

struct LaplacianOutcome
{
    QImage image;
    std::vector<float> gray; // the engine's log luminance after the run
    QList<int> progress;
};

LaplacianOutcome lapRun(const QImage &photo, const LaplacianArgs &a, int threads = 3)
{
    // The engine lives only inside the callback, so its log luminance is copied out there. The
    // image and the progress values come back through the run.
    LaplacianOutcome o;
    const EngineRun run = runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
        FilterTonemappingEngine engine(&caller);
        engine.setProgress(0, 100);
        QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. With a fixed fill, a pixel the filter fails to
        // write gives the same wrong colour on every run instead of a chance one.
        out.fill(0x12345678);
        engine.run_hdr_laplacian(image, out, a.gamma, a.alpha, a.beta, a.sigma, a.iteration);
        o.gray.assign(engine.gray.data(), engine.gray.data() + engine.gray.size());
        return out;
    });
    o.image = run.image;
    o.progress = run.progress;
    return o;
}

QImage lapPhoto(int w, int h, quint32 seed, bool grey = false)
{
    // A fixed seed gives the same photo on every run. Grey photos draw one random number per pixel
    // and colour photos two, so the same seed gives different red values in the two kinds.
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A smooth ramp with texture, so that every band has detail and edges.
            const int base = (x * 255) / std::max(1, w - 1);
            // The texture adds -20 to 19 to the ramp, and qBound keeps the sum in a byte: at the
            // right edge 255 + 19 becomes 255. The max(1, w - 1) in the ramp avoids a division by
            // zero for photos one pixel wide.
            const int r = qBound(0, base + int(rng.bounded(40)) - 20, 255);
            if (grey) {
                image.setPixel(x, y, qRgb(r, r, r));
                continue;
            }
            // Green falls from left to right while red rises, and blue grows downwards, so the
            // channels differ over most of a larger photo. qRgb makes every pixel opaque.
            image.setPixel(x, y, qRgb(r, qBound(0, 255 - base + int(rng.bounded(30)), 255),
                                      qBound(0, (y * 255) / std::max(1, h - 1), 255)));
        }
    return image;
}

int lapWorstDifference(const QImage &a, const QImage &b)
{
    // The result is the largest difference in any one channel, alpha included, and not a sum. Only
    // the size of the first image is used, so the second must be at least as large.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

RefPlane lapPlane(const std::vector<float> &v, int w, int h)
{
    // The values keep their order and are only widened from float to double. The vector must not
    // hold more than w * h values.
    RefPlane p(w, h);
    for (size_t i = 0; i < v.size(); ++i)
        p.v[i] = v[i];
    return p;
}

} // namespace

class TstLocalLaplacian : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelCount_data()
    {
        // The rows follow the smaller side, halved and rounded up until it is 2. For 9 this gives
        // 9, 5, 3, 2 and so 4 levels; 8 gives 8, 4, 2 and so 3. A side of 1 has no level.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("levels");
        QTest::newRow("1 x 9") << QSize(1, 9) << 0;
        QTest::newRow("2 x 2") << QSize(2, 2) << 1;
        QTest::newRow("9 x 2") << QSize(9, 2) << 1;
        QTest::newRow("3 x 3") << QSize(3, 3) << 2;
        QTest::newRow("4 x 7") << QSize(4, 7) << 2;
        QTest::newRow("5 x 5") << QSize(5, 5) << 3;
        QTest::newRow("8 x 100") << QSize(100, 8) << 3;
        QTest::newRow("9 x 9") << QSize(9, 9) << 4;
        QTest::newRow("1024") << QSize(1024, 2000) << 10;
        QTest::newRow("1025") << QSize(1025, 2000) << 11;
        QTest::newRow("4000") << QSize(6000, 4000) << 12;
    }
    void levelCount()
    {
        QFETCH(QSize, size);
        QFETCH(int, levels);
        QCOMPARE(FilterTonemappingEngine::laplacianLevelCount(size.width(), size.height()), levels);
        // Without levels there is no last entry to look at, and the index would be -1.
        if (levels > 0) {
            // The caller supplies the array. The largest row here needs 12 of the 20 entries.
            QSize sizes[20];
            FilterTonemappingEngine::laplacianLevelSizes(size.width(), size.height(), sizes);
            QCOMPARE(std::min(sizes[levels - 1].width(), sizes[levels - 1].height()), 2);
        }
    }

    // Iteration 0 means 40 references; they run from the smallest log luminance
    // up to the largest, or up to 0 when all are negative.
    void references_data()
    {
        QTest::addColumn<int>("iteration");
        QTest::addColumn<int>("references");
        QTest::addColumn<bool>("dark");
        QTest::newRow("0") << 0 << 40 << false;
        QTest::newRow("1") << 1 << 1 << false;
        QTest::newRow("7") << 7 << 7 << false;
        QTest::newRow("dark 5") << 5 << 5 << true;
    }
    void references()
    {
        QFETCH(int, iteration);
        QFETCH(int, references);
        QFETCH(bool, dark);
        // The watch has to exist before the run, since it collects the references while the engine
        // works.
        ScopedWatch w;
        QImage photo = lapPhoto(12, 10, 3, true);
        if (dark) {
            // Grey codes 0 .. 48: every log luminance is negative.
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x) {
                    // The remainder keeps the codes within 0 to 48. For example, x = 11 and y = 4
                    // give 48, and x = 11 and y = 5 wrap round to 0.
                    const int g = (x * 4 + y) % 49;
                    photo.setPixel(x, y, qRgb(g, g, g));
                }
        }
        LaplacianArgs a;
        a.iteration = iteration;
        const LaplacianOutcome o = lapRun(photo, a);
        QCOMPARE(w.watch.refs.size(), references);
        // The expected range comes from the engine's own log luminance, so this test is about the
        // choice of references and not about how luminance is computed. The max with 0 is the rule
        // for dark photos.
        const float mn = *std::min_element(o.gray.begin(), o.gray.end());
        const float mx = std::max(0.0f, *std::max_element(o.gray.begin(), o.gray.end()));
        QCOMPARE(w.watch.refs.first(), mn);
        // A single reference sits at the smallest value and is also the last one, so the upper end
        // can be checked only from two references on.
        if (references > 1)
            QVERIFY(std::fabs(w.watch.refs.last() - mx) < 1e-4f);
        if (dark)
            QVERIFY(std::fabs(w.watch.refs.last()) < 1e-4f);
        // Progress never goes back.
        for (int i = 1; i < o.progress.size(); ++i)
            QVERIFY2(o.progress.at(i) >= o.progress.at(i - 1), qPrintable(QString::number(i)));
        // The loop above passes on an empty list, so this also demands that some progress was
        // reported.
        QVERIFY(!o.progress.isEmpty() && o.progress.last() <= 100);
    }

    // Output log luminance and pixels against the plain form, for several
    // references and for the single one, whose step is infinite.
    void matchesPlainForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("iteration");
        QTest::addColumn<float>("alpha");
        QTest::addColumn<float>("beta");
        QTest::newRow("21 x 13, 6 references") << QSize(21, 13) << 6 << 0.4f << 0.3f;
        QTest::newRow("16 x 16, 1 reference") << QSize(16, 16) << 1 << 0.5f << 0.2f;
        QTest::newRow("2 x 7, smaller side 2") << QSize(2, 7) << 4 << 0.3f << 0.5f;
        QTest::newRow("34 x 19, strong") << QSize(34, 19) << 9 << 1.5f << 1.8f;
    }
    void matchesPlainForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, iteration);
        QFETCH(float, alpha);
        QFETCH(float, beta);
        ScopedWatch w;
        const QImage photo = lapPhoto(size.width(), size.height(), 11);
        LaplacianArgs a;
        a.alpha = alpha;
        a.beta = beta;
        a.sigma = 0.3f;
        a.gamma = 0.6f;
        a.iteration = iteration;
        // One thread means one band, so the watched plane is copied whole before the write-back
        // changes it.
        const LaplacianOutcome o = lapRun(photo, a, 1);
        QVERIFY(w.watch.planeSeen);
        // The plain form starts from the photo and not from the engine's log luminance, so a
        // mistake in the engine's conversion shows up here as well.
        const RefPlane v = refLogLuminance(photo);
        const RefPlane out = refFilter(v, alpha, beta, 0.3, iteration);
        double worst = 0;
        for (size_t i = 0; i < out.v.size(); ++i)
            worst = std::max(worst, std::fabs(out.v[i] - w.watch.plane[i]));
        // The engine works in float and the plain form in double, so a small difference is
        // allowed.
        QVERIFY2(worst < 2e-4, qPrintable(QString::number(worst)));
        // With a smaller side of 2 there is one level and no detail band to remap. The plane must
        // then equal the input exactly, with no tolerance.
        if (std::min(size.width(), size.height()) == 2) {
            // No pyramid: the output log luminance is the input's.
            QVERIFY(w.watch.plane == o.gray);
        }
        // The engine's own plane goes through the plain write-back here, so this difference comes
        // from the write-back alone and may be 1. The next comparison uses the plain form
        // throughout, where differences in the plane add to it, and allows 2.
        const int diff = lapWorstDifference(o.image, refWriteBack(photo, lapPlane(w.watch.plane, size.width(),
                                                                                 size.height()), 0.6));
        QVERIFY2(diff <= 1, qPrintable(QString::number(diff)));
        const int plain = lapWorstDifference(o.image, refWriteBack(photo, out, 0.6));
        QVERIFY2(plain <= 2, qPrintable(QString::number(plain)));
    }

    // With alpha = beta = 1 the remapping is the identity, and the collapse gives
    // the input log luminance back; the maximum of an opaque grey photo is
    // written 255.
    void identityRemapping()
    {
        ScopedWatch w;
        const QImage photo = lapPhoto(40, 27, 5, true);
        LaplacianArgs a;
        a.alpha = 1.0f;
        a.beta = 1.0f;
        a.iteration = 8;
        // One band: the watcher copies the plane before its band changes it.
        const LaplacianOutcome o = lapRun(photo, a, 1);
        QVERIFY(w.watch.planeSeen);
        double worst = 0;
        size_t top = 0;
        for (size_t i = 0; i < o.gray.size(); ++i) {
            worst = std::max(worst, double(std::fabs(o.gray[i] - w.watch.plane[i])));
            // The strict comparison keeps the first of several equal maxima. The plane is stored
            // row by row with width 40, so index 85 means x = 5 and y = 2.
            if (w.watch.plane[i] > w.watch.plane[top])
                top = i;
        }
        QVERIFY2(worst < 1e-4, qPrintable(QString::number(worst)));
        const QRgb p = o.image.pixel(int(top % 40), int(top / 40));
        QCOMPARE(p, qRgba(255, 255, 255, 255));
    }

    // A run cancelled part way: the tone-mapping worker hands back the photo.
    void cancelledRunIsDiscarded()
    {
        ScopedWatch w;
        const QImage photo = lapPhoto(30, 20, 9);
        EngineCaller *running = nullptr;
        // The hook runs during the remapping and reads the caller through a reference, because the
        // caller exists only once runEngine has entered its callback. Until then the pointer is
        // null and the hook does nothing.
        w.watch.onRemap = [&running](int request) {
            if (request == 2 && running)
                running->cancelRun();
        };
        const EngineRun run = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            // Set before the worker starts, so that the hook has a caller to cancel by the time
            // the third request comes.
            running = &caller;
            FilterTonemapWorker worker;
            // The worker shares the caller's controller, which ties it to the run that the hook
            // cancels.
            worker.setController(caller.controller());
            return worker.processImage(image,
                                       {{"type", "laplacian"}, {"amount", 100}, {"gamma", 0.5}, {"alpha", 1.0},
                                        {"beta", 0.1}, {"sigma", 0.25}, {"iteration", 40}},
                                       0, 100);
        });
        // At least 3 references show that the run had really started, and fewer than the 40 asked
        // for show that it stopped early.
        QVERIFY(w.watch.refs.size() >= 3 && w.watch.refs.size() < 40);
        QVERIFY(run.image.isNull() || run.image == photo);
        // The output plane was never reached, so the cancelled run did not go on to write a
        // half-made result.
        QVERIFY(!w.watch.planeSeen);
    }

    // Sizes and photos the filter is not defined for pass through; the rest
    // give pixels that are finite bytes of the source's alpha.
    void degenerateSources_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<bool>("passes");
        // A photo of one colour has no range of log luminance to work on, whatever its brightness,
        // so black, mid grey and white all come back unchanged.
        QTest::newRow("black") << filledImage(8, 8, qRgb(0, 0, 0)) << true;
        QTest::newRow("constant 128") << filledImage(8, 8, qRgb(128, 128, 128)) << true;
        QTest::newRow("white") << filledImage(9, 6, qRgb(255, 255, 255)) << true;
        QTest::newRow("1 x 1") << lapPhoto(1, 1, 2) << true;
        QTest::newRow("1 x 9") << lapPhoto(1, 9, 2) << true;
        QTest::newRow("9 x 1") << lapPhoto(9, 1, 2) << true;
        // The smallest side that is processed: 2 x 2 has one level and no pyramid, but its pixels
        // are still written anew. A side of 1 passes through.
        QTest::newRow("2 x 2") << lapPhoto(2, 2, 2) << false;
        QTest::newRow("3 x 3") << lapPhoto(3, 3, 2) << false;
    }
    void degenerateSources()
    {
        QFETCH(QImage, photo);
        QFETCH(bool, passes);
        ScopedWatch w;
        LaplacianArgs a;
        a.iteration = 5;
        const LaplacianOutcome o = lapRun(photo, a, 1);
        QCOMPARE(o.image.size(), photo.size());
        if (passes) {
            // Both sides are converted to one format, since images of different formats never
            // compare equal.
            QCOMPARE(o.image.convertToFormat(QImage::Format_ARGB32), photo.convertToFormat(QImage::Format_ARGB32));
            return;
        }
        QVERIFY(w.watch.planeSeen);
        // A value that is not finite could still end up as an ordinary byte in the image, so the
        // plane itself is checked.
        for (float v : w.watch.plane)
            QVERIFY(std::isfinite(v));
        QVERIFY(o.image != photo);
    }
};

LV_TEST_CLASS(TstLocalLaplacian)
#include "tst_locallaplacian.moc"
