// The threshold: Otsu's level, the adaptive rules and their defaults, radii that
// grow with the photo, the pre-processed picture the caller keeps, transparency;
// the panel's controls, its presets, the level it shows, and its cache while runs
// are in flight; nothing recorded holds an address.
#include "ToneEffectFixture.h"

#include "FilterKernelRegistry.h"
#include "FilterThresholdWorker.h"
#include "../adjust/WorkerHarness.h"

#include <QCheckBox>
#include <QMutex>

using ToneEffectFixture::ToneEditor;

namespace {

// Left half one grey, right half another.
QImage thresholdTwoTone(int w, int h, int left, int right)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = x < w / 2 ? left : right;
            image.setPixel(x, y, qRgba(g, g, g, 255));
        }
    return image;
}

QImage thresholdNoise(int w, int h, quint32 seed)
{
    QImage image = ToneEffectFixture::opaquePicture(w, h, seed);
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QVariant thresholdAddress(void *p)
{
    return QVariant::fromValue(p);
}

QMutex gThresholdBlurMutex;
QList<double> gThresholdBlurRadii;

} // namespace

class TstThreshold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Two tones split between them at the first level of the upper one; one tone is
    // all white.
    void otsu()
    {
        FilterThresholdWorker worker;
        int level = -2;
        const QVariantMap fixed{{"adaptive", false}, {"threshold", -1}, {"threshold_buf", thresholdAddress(&level)}};
        const QImage out = KernelHarness::runWorker(worker, thresholdTwoTone(20, 10, 50, 200), fixed);
        QCOMPARE(level, 51);
        QCOMPARE(out.pixel(2, 2), qRgba(0, 0, 0, 255));
        QCOMPARE(out.pixel(15, 2), qRgba(255, 255, 255, 255));
        for (int grey : {0, 90, 255}) {
            const QImage uniform = KernelHarness::runWorker(worker, WorkerHarness::grey(8, 8, grey), fixed);
            QCOMPARE(level, 0);
            for (QRgb p : KernelHarness::pixelsOf(uniform))
                QCOMPARE(p, qRgba(255, 255, 255, 255));
        }
        // Without an answer buffer it still thresholds at Otsu's level.
        QCOMPARE(KernelHarness::runWorker(worker, thresholdTwoTone(20, 10, 50, 200),
                                          {{"adaptive", false}, {"threshold", -1}}),
                 out);
    }

    // "delta" 0 acts as 8 and "radius" 0 as 21; transparent pixels stay so in both
    // modes.
    void adaptiveDefaultsAndTransparency()
    {
        FilterThresholdWorker worker;
        QImage photo = thresholdNoise(64, 48, 4);
        const auto run = [&](const QVariantMap &p) { return KernelHarness::runWorker(worker, photo, p); };
        const QVariantMap base{{"adaptive", true}, {"radius", 30.0}, {"delta", 8.0}};
        QVariantMap zeroDelta = base;
        zeroDelta.insert("delta", 0.0);
        QCOMPARE(run(zeroDelta), run(base));
        QVERIFY(run(base) != run({{"adaptive", true}, {"radius", 30.0}, {"delta", 2.0}}));
        QVariantMap zeroRadius = base;
        zeroRadius.insert("radius", 0.0);
        QVariantMap radius21 = base;
        radius21.insert("radius", 21.0);
        QCOMPARE(run(zeroRadius), run(radius21));

        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                photo.setPixel(x, y, 0);
        for (const QVariantMap &p : {base, QVariantMap{{"adaptive", false}, {"threshold", -1}},
                                     QVariantMap{{"adaptive", false}, {"threshold", 1}, {"blur", 5.0}}}) {
            const QImage out = run(p);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    QCOMPARE(out.pixel(x, y), 0u);
            for (QRgb q : KernelHarness::pixelsOf(out.copy(20, 20, 20, 20)))
                QVERIFY(q == 0xff000000u || q == 0xffffffffu);
        }
    }

    // The neighbourhood is stated for a shorter side of 960 pixels.
    void radiusGrowsWithThePhoto()
    {
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("BlurGray");
        FilterKernelRegistry::add(
            "BlurGray",
            [](FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *) {
                QMutexLocker lock(&gThresholdBlurMutex);
                gThresholdBlurRadii.append(band.value("radius").toDouble());
            },
            false, real.spec);
        QList<double> seen;
        for (const QSize &size : {QSize(960, 1200), QSize(2400, 1920)}) {
            FilterThresholdWorker worker;
            gThresholdBlurRadii.clear();
            KernelHarness::runWorker(worker, WorkerHarness::grey(size.width(), size.height(), 90),
                                     {{"adaptive", true}, {"radius", 100.0}});
            seen.append(gThresholdBlurRadii.isEmpty() ? -1 : gThresholdBlurRadii.last());
        }
        FilterKernelRegistry::add("BlurGray", real.function, real.openCl, real.spec);
        QCOMPARE(seen, (QList<double>{100.0, 200.0}));
    }

    // An empty cache is filled, a filled one of the photo's size is used instead of
    // grading the photo again; values that are no address never act as one.
    void preImageCache()
    {
        FilterThresholdWorker worker;
        const QImage photo = thresholdNoise(40, 30, 5);
        const QVariantMap adaptive{{"adaptive", true}, {"radius", 10.0}, {"delta", 3.0}};
        const QImage fresh = KernelHarness::runWorker(worker, photo, adaptive);
        QImage cache;
        QVariantMap cached = adaptive;
        cached.insert("preimage", thresholdAddress(&cache));
        QCOMPARE(KernelHarness::runWorker(worker, photo, cached), fresh);
        QCOMPARE(cache.size(), photo.size());
        cache = WorkerHarness::grey(40, 30, 100);
        QVERIFY(KernelHarness::runWorker(worker, photo, cached) != fresh);
        cache = WorkerHarness::grey(10, 10, 100);
        QCOMPARE(KernelHarness::runWorker(worker, photo, cached), fresh);

        FilterWorkerControllerHolder holder(2);
        QVariantMap forged = adaptive;
        forged.insert("preimage", qulonglong(quintptr(&cache)));
        forged.insert("threshold_buf", QStringLiteral("0x1000"));
        forged.insert("radius", 5000.0);
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, photo, forged);
        QCOMPARE(f.result, 0);
        QVariantMap bounded = adaptive;
        bounded.insert("radius", 200.0);
        QCOMPARE(f.image, KernelHarness::runWorker(worker, photo, bounded));
    }

    // Opening shows adaptive with the eighth preset; the first fixed run shows
    // Otsu's level, later ones send the box's value; apply records no address.
    void panelLevels()
    {
        ToneEditor<EditorPropertyThreshold> e("Threshold", thresholdTwoTone(60, 40, 50, 200), false);
        EditorPropertyThreshold *panel = e.openShown();
        QVERIFY(panel);
        QVERIFY(panel->adaptiveBox()->isChecked());
        QCOMPARE(panel->radiusBox()->value(), 100.0);
        QCOMPARE(panel->toleranceBox()->value(), 3.0);
        QVERIFY(!panel->denoiseBox()->isChecked());
        QCOMPARE(panel->blurBox()->value(), 0.0);
        QVERIFY(panel->levelBox()->isHidden());
        QVERIFY(panel->denoiseBox()->isHidden());

        QTest::mouseClick(panel->adaptiveBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, panel->adaptiveBox()->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return panel->levelBox()->value() == 51.0; }));
        QVERIFY(!panel->levelBox()->isHidden());
        QVERIFY(panel->radiusBox()->isHidden());
        QVERIFY(!panel->presetButton()->isEnabled());
        QCOMPARE(ToneEffectFixture::lastSent(panel).value("threshold"), QVariant(-1));
        panel->levelBox()->setValue(120);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("threshold") == 120; }));
        QCOMPARE(panel->levelBox()->value(), 120.0);

        const int undo = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == undo + 1; }));
        HistoryManager *history = e.area()->historyManager();
        const QVariantMap recorded = history->entry(history->entryCount() - 1).property.parameters();
        QCOMPARE(recorded.value("threshold"), QVariant(120));
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            QVERIFY2(it->userType() != QMetaType::VoidStar, qPrintable(it.key()));
    }

    // Preset "1" sets radius and tolerance 1 and is ticked next time; with denoise
    // on the blur box is disabled.
    void panelPresetsAndDenoise()
    {
        ToneEditor<EditorPropertyThreshold> e("Threshold", thresholdNoise(60, 40, 6), false);
        EditorPropertyThreshold *panel = e.openShown();
        QVERIFY(panel);
        QMenu *menu = ToneEffectFixture::openPresets(panel);
        QVERIFY(menu);
        QAction *first = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().startsWith("1") && !action->text().startsWith("10"))
                first = action;
        QVERIFY(first);
        QVERIFY(!first->isChecked());
        first->trigger();
        menu->close();
        QCOMPARE(panel->radiusBox()->value(), 1.0);
        QCOMPARE(panel->toleranceBox()->value(), 1.0);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("radius") == 1.0; }));
        menu = ToneEffectFixture::openPresets(panel);
        QVERIFY(menu);
        QStringList ticked;
        for (QAction *action : menu->actions())
            if (action->isChecked())
                ticked << action->text();
        menu->close();
        QCOMPARE(ticked.size(), 1);
        QVERIFY(ticked.first().startsWith("1"));

        panel->setMoreButtonChecked(true, -1);
        QVERIFY(!panel->denoiseBox()->isHidden());
        QVERIFY(panel->blurBox()->isEnabled());
        QTest::mouseClick(panel->denoiseBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, panel->denoiseBox()->height() / 2));
        QVERIFY(panel->denoiseBox()->isChecked());
        QVERIFY(!panel->blurBox()->isEnabled());
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("median") == true; }));
    }

    // A change of blur while a run is held: the next runs go without the cache,
    // which is emptied once none is in flight; then runs use it again.
    void cacheWhileRunsAreInFlight()
    {
        ToneEditor<EditorPropertyThreshold> e("Threshold", thresholdNoise(60, 40, 7), true);
        EditorPropertyThreshold *panel = e.openShown();
        QVERIFY(panel);
        ToneEffectFixture::HeldWorker *stand = e.stand;
        QVERIFY(stand->runs().last().value("preimage").userType() == QMetaType::VoidStar);
        stand->held = true;
        const int before = stand->runCount();
        panel->toleranceBox()->setValue(5);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == before + 1; }));
        QVERIFY(stand->runs().last().contains("preimage"));
        panel->blurBox()->setValue(4);
        panel->toleranceBox()->setValue(6);
        stand->gate.release(3);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == before + 3; }));
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("delta") == 6.0; }));
        const QList<QVariantMap> runs = stand->runs();
        QVERIFY(!runs.at(before + 1).contains("preimage"));
        QVERIFY(!runs.at(before + 2).contains("preimage"));
        stand->held = false;
        panel->toleranceBox()->setValue(7);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == before + 4; }));
        QVERIFY(stand->runs().last().contains("preimage"));
    }
};

LV_TEST_CLASS(TstThreshold)
#include "tst_threshold.moc"
