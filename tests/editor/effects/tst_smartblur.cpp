// The smart blur: its taps, which neighbours it averages, the adaptive smoothing
// and its limit, the types it does not know; the panel's presets and its
// cancellable previews.
#include "ToneEffectFixture.h"

#include "FilterSmartBlurWorker.h"
#include "FilterWorkerRegistry.h"

#include <cmath>
#include <numeric>

using ToneEffectFixture::ToneEditor;

namespace {

// Answers a fixed picture for the weighted median of the adaptive smoothing.
class SmartBlurMedianStandIn : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        QImage out = image.copy();
        // Red 8 up: a squared distance of 64; red 8, green and blue 1 up: 66.
        out.setPixel(0, 0, qRgba(108, 100, 100, 255));
        out.setPixel(1, 0, qRgba(108, 101, 101, 255));
        return out;
    }
};

QImage smartBlurGreyRow(const QList<int> &values)
{
    QImage image(values.size(), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < values.size(); ++x)
        image.setPixel(x, 0, qRgba(values[x], values[x], values[x], 255));
    return image;
}

} // namespace

class TstSmartBlur : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void taps()
    {
        // Half a pixel: three taps, the outer two beyond the radius.
        QCOMPARE(FilterSmartBlurWorker::taps(0.5), (std::vector<float>{0.0f, 1.0f, 0.0f}));
        const std::vector<float> ten = FilterSmartBlurWorker::taps(10);
        QCOMPARE(int(ten.size()), 21);
        QVERIFY(std::abs(std::accumulate(ten.begin(), ten.end(), 0.0) - 1.0) < 1e-5);
        const double sigma = 10 / 3.0;
        for (int i = 1; i <= 10; ++i)
            QVERIFY(std::abs(ten[size_t(10 + i)] / ten[10] - std::exp(-i * i / (2 * sigma * sigma))) < 1e-5);
        // 2.5 pixels: five taps out of seven.
        const std::vector<float> two = FilterSmartBlurWorker::taps(2.5);
        QCOMPARE(int(two.size()), 7);
        QCOMPARE(two.front(), 0.0f);
        QVERIFY(two[1] > 0.0f);
    }

    void selectiveBlur()
    {
        FilterSmartBlurWorker worker;
        const QImage photo = KernelHarness::randomPremultiplied(40, 30, 9);
        QCOMPARE(KernelHarness::runWorker(worker, photo, {{"radius", 0.5}}), photo);
        // An unknown type gives a copy.
        QCOMPARE(KernelHarness::runWorker(worker, photo, {{"radius", 5}, {"type", 3}}), photo);

        // Values 21 apart are kept apart, 20 apart are averaged.
        const QImage step21 = smartBlurGreyRow({100, 100, 100, 100, 121, 121, 121, 121});
        QCOMPARE(KernelHarness::runWorker(worker, step21, {{"radius", 3}}), step21);
        const QImage step20 = smartBlurGreyRow({100, 100, 100, 100, 120, 120, 120, 120});
        const QImage blurred = KernelHarness::runWorker(worker, step20, {{"radius", 3}});
        QVERIFY(qRed(blurred.pixel(3, 0)) > 100);
        QVERIFY(qRed(blurred.pixel(4, 0)) < 120);
        // The caller's threshold does not move the limit.
        QCOMPARE(KernelHarness::runWorker(worker, step21, {{"radius", 3}, {"threshold", 60}}), step21);
    }

    // Radius 5 and threshold 0 put the limit at 65: a squared distance of 64 keeps
    // the smoothed pixel, 66 brings some of the photo back; at radius 6 (75) both stay.
    void adaptiveLimit()
    {
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor("FilterDenoiseWorker");
        FilterWorkerRegistry::remove("FilterDenoiseWorker");
        FilterWorkerRegistry::add("FilterDenoiseWorker",
                                  [](const QVariant &) -> FilterWorker * { return new SmartBlurMedianStandIn; });
        const QImage photo = smartBlurGreyRow({100, 100});
        {
            FilterSmartBlurWorker worker;
            const QImage five = KernelHarness::runWorker(worker, photo, {{"type", 1}, {"radius", 5}, {"threshold", 0}});
            QCOMPARE(five.pixel(0, 0), qRgba(108, 100, 100, 255));
            QVERIFY(five.pixel(1, 0) != qRgba(108, 101, 101, 255));
            const QImage six = KernelHarness::runWorker(worker, photo, {{"type", 1}, {"radius", 6}, {"threshold", 0}});
            QCOMPARE(six.pixel(1, 0), qRgba(108, 101, 101, 255));
        }
        FilterWorkerRegistry::remove("FilterDenoiseWorker");
        {
            // Without noise reduction the median smoothing gives a copy.
            FilterSmartBlurWorker worker;
            const QImage any = KernelHarness::randomPremultiplied(10, 10, 2);
            QCOMPARE(KernelHarness::runWorker(worker, any, {{"type", 1}, {"radius", 5}}), any);
        }
        if (real)
            FilterWorkerRegistry::add("FilterDenoiseWorker", real);
        // The blur variant needs nothing else.
        FilterSmartBlurWorker worker;
        const QImage any = ToneEffectFixture::opaquePicture(30, 20, 3);
        const QImage out = KernelHarness::runWorker(worker, any, {{"type", 2}, {"radius", 10}});
        QCOMPARE(out.size(), any.size());
        QVERIFY(out != any);
    }

    // The menu offers 3 to 21 and ticks 9 on opening; a choice moves the slider and
    // previews it. The basic mode's quick entry finds the worker.
    void presets()
    {
        ToneEditor<EditorPropertySmartBlur> e("SmartBlur", ToneEffectFixture::opaquePicture(60, 40, 1), false);
        EditorPropertySmartBlur *panel = e.openShown();
        QVERIFY(panel);
        QCOMPARE(ToneEffectFixture::lastSent(panel), (QVariantMap{{"radius", 9.0f}}));
        QMenu *menu = ToneEffectFixture::openPresets(panel);
        QVERIFY(menu);
        QList<int> radii;
        QList<int> ticked;
        QAction *fifteen = nullptr;
        for (QAction *action : menu->actions()) {
            const int r = FilterWorker::presetActionPropertyFromQAction(action).value("radius").toInt();
            radii << r;
            if (action->isChecked())
                ticked << r;
            if (r == 15)
                fifteen = action;
        }
        QCOMPARE(radii, (QList<int>{3, 6, 9, 12, 15, 18, 21}));
        QCOMPARE(ticked, QList<int>{9});
        fifteen->trigger();
        menu->close();
        QCOMPARE(panel->radiusBox()->value(), 15.0);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("radius") == 15.0f; }));
        QVERIFY(FilterWorkerRegistry::contains("FilterSmartBlurWorker"));
    }

    // Cancelling the first preview closes the panel; a later cancel puts the slider
    // back at the last finished preview and keeps that preview.
    void cancelledPreviews()
    {
        ToneEditor<EditorPropertySmartBlur> e("SmartBlur", ToneEffectFixture::opaquePicture(60, 40, 2), true);
        ToneEffectFixture::HeldWorker *stand = nullptr;
        {
            EditorPropertySmartBlur *panel = e.panel();
            QVERIFY(panel);
            stand = e.stand;
            stand->held = true;
            QVERIFY(e.open() == panel);
            QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 1; }));
            QVERIFY(e.clickOverlayCancel());
            stand->gate.release();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
            QVERIFY(panel->currentImage().isNull());
        }
        stand->held = false;
        EditorPropertySmartBlur *panel = e.openShown();
        QVERIFY(panel);
        const QImage shown = panel->currentImage();
        stand->held = true;
        const int runs = stand->runCount();
        ToneEffectFixture::clickGroove(panel->radiusBox(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == runs + 1; }));
        QVERIFY(panel->radiusBox()->value() > 20);
        QVERIFY(e.clickOverlayCancel());
        stand->gate.release();
        QVERIFY(LvTest::waitFor([&] { return panel->radiusBox()->value() == 9.0; }));
        QVERIFY(panel->isActive());
        QCOMPARE(panel->currentImage(), shown);
        // The apply run cannot be cancelled and keeps the last preview.
        stand->held = false;
        const int undo = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == undo + 1; }));
    }
};

LV_TEST_CLASS(TstSmartBlur)
#include "tst_smartblur.moc"
