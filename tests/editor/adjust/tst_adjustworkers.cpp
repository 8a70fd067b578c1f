/*
 * Checks the blur, bloom, vignette and sharpen workers against pixels, parameters and progress
 * values worked out in the tests. Workers are made directly or by name through
 * FilterWorkerRegistry; process() runs one on a FilterWorkerControllerHolder and returns a
 * Finished, whose image and progress are then read. Parameters come from a literal map, from a
 * preset level through presetActionProperty(), or from a batch list through
 * actionPropertyFromBatchParameter(). Holders and workers are locals of each test, while the
 * registry outlives them, so the entry added to it here is taken out again.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "WorkerHarness.h"
#include "FilterBatchParameter.h"
#include "FilterBlurWorker.h"
#include "FilterBloomWorker.h"
#include "FilterSharpenWorker.h"
#include "FilterVignetteWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <QtMath>

#include <algorithm>
#include <memory>

using WorkerHarness::Finished;
using WorkerHarness::grey;
using WorkerHarness::process;

namespace {

// The worst difference of a channel from its alpha (> 0: a colour above alpha).
int colourAboveAlpha(const QImage &image)
{
    // Starting at 0 means an image whose colours all stay within alpha gives 0, not a negative
    // margin. A pixel with alpha 100 and red 103 gives 3.
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // QImage::pixel() returns the stored value of a 32-bit premultiplied image without
            // dividing by alpha, so colour and alpha can be compared directly.
            const QRgb p = image.pixel(x, y);
            worst = qMax(worst, qMax(qRed(p), qMax(qGreen(p), qBlue(p))) - qAlpha(p));
        }
    return worst;
}

} // namespace

class TstAdjustWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The workers are reached by class name; the panels' denoise modes ask for
    // FilterDenoiseWorker the same way.
    void workersAreRegisteredByClassName()
    {
        for (const char *name : {"FilterSharpenWorker", "FilterBlurWorker", "FilterBoxblurWorker",
                                 "FilterLensblurWorker", "FilterBloomWorker", "FilterVignetteWorker"}) {
            // create() hands over ownership, which the unique_ptr takes. The 3 is an argument for
            // the worker's factory; the calls further down leave it out.
            std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QString::fromLatin1(name), 3));
            QVERIFY2(worker, name);
        }
        // The lookup is case-sensitive, and an unknown name gives null rather than some default
        // worker.
        QVERIFY(!FilterWorkerRegistry::create(QStringLiteral("filterblurworker")));
        // A name that is already taken is refused: add() returns false.
        QVERIFY(!FilterWorkerRegistry::add(QStringLiteral("FilterBlurWorker"),
                                           [](const QVariant &) -> FilterWorker * { return new FilterBlurWorker; }));
        const QString name = QStringLiteral("TstArgumentWorker");
        QVariant seen;
        // The factory keeps a reference to the local variable seen, so the entry must leave the
        // registry before this function ends.
        QVERIFY(FilterWorkerRegistry::add(name, [&](const QVariant &argument) -> FilterWorker * {
            seen = argument;
            return new FilterBlurWorker;
        }));
        QVERIFY(FilterWorkerRegistry::contains(name));
        // The worker itself is of no interest here. Making it runs the factory, which stores the
        // argument 6 in seen.
        delete FilterWorkerRegistry::create(name, 6);
        QCOMPARE(seen, QVariant(6));
        FilterWorkerRegistry::remove(name);
        QVERIFY(!FilterWorkerRegistry::contains(name));
    }

    // Every preset level scheme: the radius grows with the shorter side over 960.
    void blurPresets_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("radius");
        // Level -2 stands for a preset left at its own default. The blur's figures fit a base
        // scaled by the shorter side and cut to a tenth: 3 * 3000 / 960 = 9.375 gives 9.3, and 3 *
        // 50 / 960 = 0.156 gives 0.1.
        QTest::newRow("blur default 4000x3000") << "FilterBlurWorker" << QSize(4000, 3000) << -2 << 9.3;
        QTest::newRow("blur default 50x50") << "FilterBlurWorker" << QSize(50, 50) << -2 << 0.1;
        QTest::newRow("blur level 6 500x900") << "FilterBlurWorker" << QSize(500, 900) << 6 << 3.6;
        QTest::newRow("blur level 9 reads as 0") << "FilterBlurWorker" << QSize(2000, 2000) << 9 << 0.0;
        // The box figures fit a whole factor that does not fall below 1: 3000 / 960 counts as 3,
        // so 5 becomes 15, while a 50 pixel side still gives 5. Small images therefore shrink the
        // blur's radius but not this one.
        QTest::newRow("box default 4000x3000") << "FilterBoxblurWorker" << QSize(4000, 3000) << -2 << 15.0;
        QTest::newRow("box default 50x50") << "FilterBoxblurWorker" << QSize(50, 50) << -2 << 5.0;
        QTest::newRow("box level 6 959x2000") << "FilterBoxblurWorker" << QSize(959, 2000) << 6 << 12.0;
        QTest::newRow("box level -1 gives 1") << "FilterBoxblurWorker" << QSize(2000, 2000) << -1 << 1.0;
        QTest::newRow("lens default 4000x3000") << "FilterLensblurWorker" << QSize(4000, 3000) << -2 << 15.0;
        QTest::newRow("lens level 0 1000x1000") << "FilterLensblurWorker" << QSize(1000, 1000) << 0 << 2.0;
    }
    void blurPresets()
    {
        QFETCH(QString, worker);
        QFETCH(QSize, size);
        QFETCH(int, level);
        QFETCH(double, radius);
        std::unique_ptr<FilterWorker> w(FilterWorkerRegistry::create(worker));
        QVERIFY(w && w->preset());
        QCOMPARE(w->preset()->count(), 7);
        // The size has to be set before presetActionProperty() is called, because the radius is
        // derived from it.
        w->setPresetImageSize(size);
        if (level != -2)
            w->preset()->setLevel(level);
        // Comparing whole tenths keeps the noise of floating point out of the result: 9.3 is
        // compared as 93.
        QCOMPARE(qRound(w->presetActionProperty().parameters().value("radius").toDouble() * 10), qRound(radius * 10));
    }

    // A box blur of one colour returns that colour at every radius; the blur's
    // batch value 0 leaves the image as it is.
    void flatAndZeroBlursKeepTheImage()
    {
        FilterWorkerControllerHolder holder(3);
        const QImage flat = grey(37, 23, 77);
        FilterBoxblurWorker box;
        // Radius 40 is larger than both sides of the 37 x 23 image, so the window reaches past the
        // border at each pixel. A sum divided by the wrong number of pixels would show as another
        // grey.
        for (int r : {1, 5, 40}) {
            const Finished f = process(holder, &box, flat, {{"radius", r}});
            QCOMPARE(f.image, flat);
        }
        FilterBlurWorker blur;
        // The caller owns the parameters in the list and deletes them at the end of the test.
        const QList<FilterBatchParameter *> batch = blur.createBatchParameterList();
        QCOMPARE(batch.size(), 1);
        const QImage src = KernelHarness::randomPremultiplied(31, 19, 3);
        const Finished zero = process(holder, &blur, src, blur.actionPropertyFromBatchParameter(batch).parameters());
        QCOMPARE(zero.image, src);
        // The cast is unchecked and relies on the blur's one batch parameter being a slider. Its
        // new value reaches the worker because the same list is read again below.
        static_cast<FilterBatchSliderParameter *>(batch.first())->setValue(4);
        const Finished four = process(holder, &blur, src, blur.actionPropertyFromBatchParameter(batch).parameters());
        // This shows that the value 0 above kept the image because of the value, not because the
        // batch parameter is ignored.
        QVERIFY(four.image != src);
        qDeleteAll(batch);
    }

    // Each corner pixel is the mean of the quarter disc dx^2 + dy^2 <= r(r + 1)
    // inside the image.
    void lensBlurAveragesTheQuarterDiscAtCorners()
    {
        const QImage src = KernelHarness::randomPremultiplied(40, 30, 11);
        const int r = 4;
        FilterWorkerControllerHolder holder(4);
        FilterLensblurWorker worker;
        const Finished f = process(holder, &worker, src, {{"radius", r}});
        for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 29), QPoint(39, 29)}) {
            int sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint p = corner + QPoint(dx, dy);
                    // With r = 4 the limit is 20: the offset (2, 4) gives 20 and counts, (3, 4)
                    // gives 25 and does not. Offsets outside the image are left out of both the
                    // sum and the count, so the border is not extended by repeated pixels.
                    if (dx * dx + dy * dy > r * (r + 1) || !src.rect().contains(p))
                        continue;
                    const QRgb c = src.pixel(p);
                    sum[0] += qAlpha(c), sum[1] += qRed(c), sum[2] += qGreen(c), sum[3] += qBlue(c);
                    ++n;
                }
            // By dx from 0 to 4, the largest dy is 4, 4, 4, 3 and 2, which with dy = 0 makes the
            // five column heights. A wrong count here means the test's own disc is wrong, not the
            // worker.
            QCOMPARE(n, 22); // 5 + 5 + 5 + 4 + 3 columns of the quarter
            const QRgb got = f.image.pixel(corner);
            // The mean is cut, not rounded: a sum of 109 over 22 pixels gives 4.
            QCOMPARE(qAlpha(got), sum[0] / n);
            QCOMPARE(qRed(got), sum[1] / n);
            QCOMPARE(qGreen(got), sum[2] / n);
            QCOMPARE(qBlue(got), sum[3] / n);
        }
    }

    void bloomBlurRadius_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("radius");
        // The figures fit level * 0.36 * shorter side / 960: 50 * 0.36 * 1080 / 960 = 20.25. The
        // longer side has no part in it, as the 960 x 2000 row shows with a plain 36.
        QTest::newRow("1920x1080 at 50") << QSize(1920, 1080) << 50 << 20.25;
        QTest::newRow("960x2000 at 100") << QSize(960, 2000) << 100 << 36.0;
        QTest::newRow("1080 side at 100") << QSize(1080, 5000) << 100 << 40.5;
        QTest::newRow("level 0") << QSize(4000, 3000) << 0 << 0.0;
    }
    void bloomBlurRadius()
    {
        QFETCH(QSize, size);
        QFETCH(int, level);
        QFETCH(double, radius);
        QCOMPARE(FilterBloomWorker().blurRadius(size.width(), size.height(), level), radius);
    }

    // Radius 0, contrast 0, full opacity, screen: 255 - ((255 - s)^2 >> 8).
    void bloomScreensTheImageOverItself_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // The shift divides by 256, not 255, so black does not stay black: 255 * 255 >> 8 is 254,
        // which leaves 1. For 128 it is 127 * 127 >> 8 = 63, which leaves 192.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("128") << 128 << 192;
        QTest::newRow("255") << 255 << 255;
    }
    void bloomScreensTheImageOverItself()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        FilterWorkerControllerHolder holder(2);
        FilterBloomWorker worker;
        const Finished f = process(holder, &worker, grey(9, 7, in),
                                   {{"radius", 0}, {"contrast", 0}, {"alpha", 100}, {"blendMode", "screen"}});
        QCOMPARE(f.image, grey(9, 7, out));
    }

    // The blur, table and blend stages end at 50, 75 and 100 of 0..100; without
    // contrast the blur ends at 66. On 8 x 4 pixels the blur reports 4 rows and 8
    // columns, the table and the blend 4 rows each.
    void bloomProgressSplit_data()
    {
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QVector<int>>("ends");
        QTest::addColumn<QVector<int>>("counts");
        QTest::newRow("blur, table, blend") << 40 << QVector<int>{50, 75, 100} << QVector<int>{12, 4, 4};
        QTest::newRow("blur, blend") << 0 << QVector<int>{66, 100} << QVector<int>{12, 4};
    }
    void bloomProgressSplit()
    {
        QFETCH(int, contrast);
        QFETCH(QVector<int>, ends);
        QFETCH(QVector<int>, counts);
        FilterWorkerControllerHolder holder(2);
        FilterBloomWorker worker;
        const Finished f = process(holder, &worker, KernelHarness::randomPremultiplied(8, 4, 8),
                                   {{"radius", 30}, {"contrast", contrast}, {"alpha", 60}});
        // A stage owns the values above the previous end up to and including its own, so a report
        // of exactly 50 counts for the blur and not for the table. A report of 0 belongs to no
        // stage.
        int from = 0;
        for (int i = 0; i < ends.size(); ++i) {
            // Repeated values count separately, because the number of reports is what is tested.
            // With contrast 40 that means twelve reports in 1..50, four in 51..75 and four in
            // 76..100.
            const int n = int(std::count_if(f.progress.begin(), f.progress.end(),
                                            [&](int v) { return v > from && v <= ends[i]; }));
            QVERIFY2(n == counts[i] && f.progress.contains(ends[i]), qPrintable(QStringLiteral("stage %1").arg(i)));
            from = ends[i];
        }
    }

    // The caller's image, shared with another, keeps its bytes whatever runs; no
    // colour rises above its alpha.
    void bloomLeavesTheInputAlone_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("contrast");
        // With radius 0 no blur comes before the table, so a table applied in place would write
        // straight into the caller's pixels.
        QTest::newRow("table only") << 0 << 60;
        QTest::newRow("blur and table") << 40 << 100;
        QTest::newRow("contrast above 100") << 0 << 400;
    }
    void bloomLeavesTheInputAlone()
    {
        QFETCH(int, radius);
        QFETCH(int, contrast);
        const QImage photo = KernelHarness::randomPremultiplied(64, 48, 21);
        // copy() makes a deep copy. A plain assignment would share the pixels with photo and
        // change along with them if a worker wrote past the sharing.
        const QImage snapshot = photo.copy();
        FilterWorkerControllerHolder holder(2);
        FilterBloomWorker worker;
        const Finished f = process(holder, &worker, photo,
                                   {{"radius", radius}, {"contrast", contrast}, {"alpha", 70}, {"blendMode", "screen"}});
        QCOMPARE(photo, snapshot);
        // Without this a worker that did nothing would pass the other checks.
        QVERIFY(f.image != photo);
        QCOMPARE(colourAboveAlpha(f.image), 0);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                QCOMPARE(qAlpha(f.image.pixel(x, y)), qAlpha(photo.pixel(x, y)));
    }

    // The three level workers share one batch scheme: (empty, 0), then level i as
    // i + 1; value v selects level v - 1, 0 selects level 0.
    void levelBatchCombos_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        // Values 0 and 1 both lead to level 0, so "bloom 0" gives radius 25, the low level's.
        // Value 2 leads to level 1 with radius 50.
        QTest::newRow("bloom 2 is mid") << "FilterBloomWorker" << 2 << "radius" << 50;
        QTest::newRow("bloom 3 is high") << "FilterBloomWorker" << 3 << "alpha" << 60;
        QTest::newRow("bloom 0 is low") << "FilterBloomWorker" << 0 << "radius" << 25;
        QTest::newRow("vignette 1 is low") << "FilterVignetteWorker" << 1 << "amount" << 20;
        QTest::newRow("vignette 3 is high") << "FilterVignetteWorker" << 3 << "amount" << 80;
        QTest::newRow("sharpen 0 is level 0") << "FilterSharpenWorker" << 0 << "amount" << 42;
        QTest::newRow("sharpen 7 is level 6") << "FilterSharpenWorker" << 7 << "amount" << 100;
    }
    void levelBatchCombos()
    {
        QFETCH(QString, worker);
        QFETCH(int, value);
        QFETCH(QString, key);
        QFETCH(int, expected);
        std::unique_ptr<FilterWorker> w(FilterWorkerRegistry::create(worker));
        // At 960 the side / 960 scale of the size-dependent presets is 1. The size is set before
        // any parameters are read.
        w->setPresetImageSize(QSize(960, 960));
        const QList<FilterBatchParameter *> list = w->createBatchParameterList();
        QCOMPARE(list.size(), 1);
        // The checked cast turns a parameter of another type into a failed test instead of
        // undefined behaviour in the calls below.
        auto *combo = dynamic_cast<FilterBatchComboParameter *>(list.first());
        QVERIFY(combo);
        QCOMPARE(combo->name(), QStringLiteral("amount"));
        const QList<FilterBatchComboParameter::Entry> entries = combo->valueList();
        // The empty entry comes on top of the levels: three levels give four entries with the
        // values 0 to 3, so the last value equals the level count.
        QCOMPARE(entries.size(), w->preset()->count() + 1);
        QCOMPARE(entries.first(), FilterBatchComboParameter::Entry(QString(), 0));
        QCOMPARE(entries.last().second, QVariant(w->preset()->count()));
        // The combo is the object inside the list, so setting it here changes what
        // actionPropertyFromBatchParameter() reads.
        combo->setValue(value);
        const QVariantMap p = w->actionPropertyFromBatchParameter(list).parameters();
        QCOMPARE(p.value(key).toInt(), expected);
        qDeleteAll(list);
    }

    void bloomAndVignettePresets()
    {
        FilterBloomWorker bloom;
        FilterVignetteWorker vignette;
        // The arrays are indexed by preset level: low, mid, high.
        const int radius[] = {25, 50, 75}, alpha[] = {40, 50, 60}, amount[] = {20, 50, 80};
        for (FilterWorker *w : {static_cast<FilterWorker *>(&bloom), static_cast<FilterWorker *>(&vignette)}) {
            QCOMPARE(w->preset()->count(), 3);
            QCOMPARE(w->preset()->defaultLevel(), 1);
            // QObject::tr looks the text up in QObject's translation context. A bare tr() in this
            // class would use the class's own context and might not find the same text.
            QCOMPARE(w->preset()->levelName(1, false), QObject::tr("filter/mid"));
        }
        for (int i = 0; i < 3; ++i) {
            bloom.preset()->setLevel(i);
            // presetActionProperty() reflects the level set at the time of the call, so the
            // parameters are fetched anew after each setLevel().
            const QVariantMap b = bloom.presetActionProperty().parameters();
            QCOMPARE(b.value("radius").toInt(), radius[i]);
            QCOMPARE(b.value("alpha").toInt(), alpha[i]);
            QCOMPARE(b.value("contrast").toInt(), 50);
            QCOMPARE(b.value("blendMode").toString(), QStringLiteral("screen"));
            vignette.preset()->setLevel(i);
            const QVariantMap v = vignette.presetActionProperty().parameters();
            QCOMPARE(v.value("amount").toInt(), amount[i]);
            QCOMPARE(v.value("size").toInt(), 0);
            QCOMPARE(v.value("blendType").toInt(), 0);
        }
    }

    // The edge's jitter is random; a batch step draws it from one seed, so that a
    // run of the recipe gives the same pixels as the run before.
    void aBatchVignetteRepeats()
    {
        FilterWorkerControllerHolder holder(3);
        FilterVignetteWorker worker;
        const QList<FilterBatchParameter *> list = worker.createBatchParameterList();
        QCOMPARE(list.size(), 1);
        static_cast<FilterBatchComboParameter *>(list.first())->setValue(3);
        const QImage src = grey(120, 90, 160);
        const Finished first = process(holder, &worker, src, worker.actionPropertyFromBatchParameter(list).parameters());
        // The parameters are built again from the same list, so a seed drawn afresh, either while
        // building them or during the run, would show as a difference.
        const Finished again = process(holder, &worker, src, worker.actionPropertyFromBatchParameter(list).parameters());
        // The list is deleted before the checks, since a failing QVERIFY returns from the function
        // at once.
        qDeleteAll(list);
        // Two untouched images would also be equal, so the vignette must first be seen to have an
        // effect.
        QVERIFY(first.image != src);
        QCOMPARE(KernelHarness::firstDifference(again.image, first.image), QString());
    }

    void vignetteAmountZeroCopies()
    {
        FilterWorkerControllerHolder holder(2);
        FilterVignetteWorker worker;
        const QImage src = KernelHarness::randomPremultiplied(50, 40, 4);
        // Size and blend type are set to values other than 0 to show that amount 0 alone is enough
        // to leave the pixels as they are.
        const Finished f = process(holder, &worker, src, {{"amount", 0}, {"size", 30}, {"blendType", 1}});
        QCOMPARE(f.image, src);
    }

    // Mid-grey at amount 100, size 0: radii 0.18 d and 0.45 d, strength 80 %. The
    // corners lie beyond the outer radius, the centre inside the inner one.
    void vignetteBlendTypes_data()
    {
        QTest::addColumn<int>("blendType");
        QTest::addColumn<int>("corner");
        // Black at 80 % over 128 is 128 * 0.2 = 25.6 and white is 128 + 127 * 0.8 = 229.6. The
        // expected 26 lies above the first and 229 below the second, so these rows also fix how
        // each blend reaches a whole number.
        QTest::newRow("black") << 0 << 26;
        QTest::newRow("white") << 1 << 229;
        QTest::newRow("dodge") << 2 << 229;
        QTest::newRow("burn") << 3 << 28;
    }
    void vignetteBlendTypes()
    {
        QFETCH(int, blendType);
        QFETCH(int, corner);
        const int w = 200, h = 150;
        FilterWorkerControllerHolder holder(3);
        FilterVignetteWorker worker;
        const Finished f = process(holder, &worker, grey(w, h, 128),
                                   {{"amount", 100.0}, {"size", 0.0}, {"blendType", blendType}});
        // Here d is 250, so the outer radius is 112.5 and the inner one 45. The corners are about
        // 125 from the centre and the point (2, 1) about 123; the points of the second loop are at
        // most 23 away. The gaps leave room for the random jitter of the edge.
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(2, 1)})
            QCOMPARE(f.image.pixel(p), qRgba(corner, corner, corner, 255));
        for (const QPoint p : {QPoint(w / 2, h / 2), QPoint(w / 2 + 20, h / 2 - 10), QPoint(w / 2 - 15, h / 2 + 12)})
            QCOMPARE(f.image.pixel(p), qRgba(128, 128, 128, 255));
    }

    // "size" enters through an integer division: 1 and 4 give the same radii, -1
    // the same as 0. Pixels well inside and well beyond the ramp are compared.
    void vignetteSizeTruncates_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("k");
        // The column k is the part of the radius that the size contributes, as used in the formula
        // for outer below. With k = 10 that formula gives 90 * d / 200 = 0.45 d, the outer radius
        // for size 0.
        QTest::newRow("1 and 4") << 1 << 4 << 9;
        QTest::newRow("-1 and 0") << -1 << 0 << 10;
    }
    void vignetteSizeTruncates()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, k);
        const QImage src = KernelHarness::randomPremultiplied(240, 180, 9);
        FilterWorkerControllerHolder holder(3);
        FilterVignetteWorker worker;
        const Finished fa = process(holder, &worker, src, {{"amount", 100}, {"size", a}, {"blendType", 0}});
        const Finished fb = process(holder, &worker, src, {{"amount", 100}, {"size", b}, {"blendType", 0}});
        const double d = std::hypot(240.0, 180.0);
        const double outer = (k - 20 + 100) * d / 200;
        const double inner = outer * 0.4;
        // d is 300, so the margin is 5.6. For k = 9 the radii are 53.4 and 133.5, and pixels
        // between about 47.8 and 139.1 from the centre are skipped. The jitter is random in each
        // run, so two runs may differ there even with equal radii.
        const double margin = 0.012 * d + 2;
        int compared = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 240; ++x) {
                const double r = std::hypot(x - 120.0, y - 90.0);
                if (r > inner - margin && r < outer + margin)
                    continue;
                ++compared;
                QCOMPARE(fa.image.pixel(x, y), fb.image.pixel(x, y));
                // Inside the inner radius the vignette must leave the source pixel as it was, so
                // equality between the two runs is not enough.
                if (r < inner - margin)
                    QCOMPARE(fa.image.pixel(x, y), src.pixel(x, y));
            }
        // This guards against a margin so wide that the loop compares next to nothing. The inner
        // disc alone holds about 7000 pixels.
        QVERIFY(compared > 1000);
        QCOMPARE(colourAboveAlpha(fa.image), 0);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
LV_TEST_CLASS(TstAdjustWorkers)
#include "tst_adjustworkers.moc"
