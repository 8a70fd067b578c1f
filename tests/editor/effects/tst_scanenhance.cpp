// Scan enhancement: the paper estimate and the dodge on a uniform page, the
// strength and shadow mixes, the text path's white page with coloured letters, the
// greyscale and pass-through types; the prepared-image cache (reused for strength,
// shadow and the document types, recomputed for the radius, never filled with an
// estimate that a clear retired); the panel's defaults, its text type and what the
// history records of it.
#include "ToneEffectFixture.h"

#include "EditorPropertyEnhanceScans.h"
#include "EffectKernelRun.h"
#include "FilterColorWorker.h"
#include "FilterEnhanceScansWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>

using ToneEffectFixture::ToneEditor;

namespace {

using Prepared = FilterEnhanceScansWorker::PreparedImage;

QVariant scanAddress(void *p)
{
    return QVariant::fromValue(p);
}

QVariantMap scanParameters(int type, int radius, int strength, int shadow)
{
    return {{"type", type}, {"amount", double(radius)}, {"strength", double(strength)}, {"shadow", double(shadow)}};
}

// A light page (grey 230) with thin dark-red strokes, two pixels wide.
QImage scanLetterPage(int w, int h)
{
    QImage page = WorkerHarness::grey(w, h, 230);
    for (int y = 8; y < h - 8; ++y)
        for (int x : {10, 11, 30, 31, 50, 51})
            if (x < w)
                page.setPixel(x, y, qRgba(150, 20, 20, 255));
    for (int x = 10; x < qMin(52, w); ++x)
        for (int y : {20, 21})
            page.setPixel(x, y, qRgba(150, 20, 20, 255));
    return page;
}

bool scanIsLetter(int x, int y, int h)
{
    const bool stroke = (x == 10 || x == 11 || x == 30 || x == 31 || x == 50 || x == 51) && y >= 8 && y < h - 8;
    return stroke || ((y == 20 || y == 21) && x >= 10 && x < 52);
}

// Every pixel of image within tolerance of grey g (opaque).
bool scanAllGrey(const QImage &image, int g, int tolerance)
{
    for (QRgb p : KernelHarness::pixelsOf(image))
        if (qAlpha(p) != 255 || std::abs(qRed(p) - g) > tolerance || std::abs(qGreen(p) - g) > tolerance
            || std::abs(qBlue(p) - g) > tolerance)
            return false;
    return true;
}

int scanMin(const QList<int> &values)
{
    return values.isEmpty() ? 1000 : *std::min_element(values.cbegin(), values.cend());
}

// A photographed page: noisy paper (180..239) with dark strokes (20..89) every few
// columns and rows, and a translucent right third (alpha 100..255, colours within it).
QImage scanNoisyPage(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage page(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(page.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool stroke = x % 9 < 2 || y % 13 == 4;
            const int a = x * 3 >= w * 2 ? 100 + int(rng.bounded(156u)) : 255;
            auto channel = [&] {
                return (stroke ? 20 + int(rng.bounded(70u)) : 180 + int(rng.bounded(60u))) * a / 255;
            };
            const int r = channel(), g = channel(), b = channel();
            line[x] = quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
        }
    }
    return page;
}

// Opaque grey stripes a column wide whose inverted greys (255 - the colour
// worker's grey) differ by exactly 14: inside the page each window of 12 x 12
// averages to 7 below the darker stripes' inverted grey, the text type's offset.
QImage scanThresholdStripes(int w, int h)
{
    FilterColorWorker colour;
    QImage levels(256, 1, QImage::Format_ARGB32_Premultiplied);
    for (int v = 0; v < 256; ++v)
        levels.setPixel(v, 0, qRgb(v, v, v));
    const QImage grey = KernelHarness::runWorker(colour, levels, {{"mode", "GrayScale"}});
    for (int light = 255; light > 0; --light) {
        for (int dark = light - 1; dark >= 0; --dark) {
            if (qRed(grey.pixel(light, 0)) - qRed(grey.pixel(dark, 0)) != 14)
                continue;
            QImage page(w, h, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    page.setPixel(x, y, x % 2 ? qRgb(dark, dark, dark) : qRgb(light, light, light));
            return page;
        }
    }
    return QImage();
}

// The document types step by step, each step into a new image: the estimate, its
// dodge, its vivid light below shadow 100, "EnhanceScans" over the dodge, then for
// type 1 the colour worker's greyscale.
QImage scanDocumentBySteps(FilterEnhanceScansWorker &worker, const QImage &page, const QVariantMap &parameters)
{
    const QImage prepared = worker.prepareImage(page, parameters, 0, 100);
    QImage result = worker.enhanceDarkenImage(page, prepared, parameters, 0, 100);
    QImage bright;
    QVariantMap band{{"strength", parameters.value("strength")}, {"shadow", parameters.value("shadow")}};
    if (parameters.value("shadow").toInt() < 100) {
        bright = worker.enhanceBrightenImage(page, prepared, parameters, 0, 100);
        band.insert("brighten", QVariant::fromValue(static_cast<void *>(bright.bits())));
    }
    EffectKernelRun::rows(worker, "EnhanceScans", page, result, band, 0, 100);
    if (parameters.value("type").toInt() != 1)
        return result;
    FilterColorWorker colour;
    colour.setController(worker.controller());
    return colour.processImage(result, {{"mode", "GrayScale"}}, 0, 100);
}

} // namespace

class TstScanEnhance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // A uniform grey-200 page: the estimate is its negative (55) unchanged by the
    // erosion, so the dodge reaches 200 * 255 / 200 = 255.
    void uniformPage_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("shadow");
        QTest::addColumn<int>("grey");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("full strength") << 100 << 100 << 255 << 0;
        QTest::newRow("half strength") << 50 << 100 << 227 << 0;
        QTest::newRow("no strength") << 0 << 100 << 200 << 1;
        QTest::newRow("no strength, vivid light mixed in") << 0 << 40 << 200 << 1;
    }
    void uniformPage()
    {
        QFETCH(int, strength);
        QFETCH(int, shadow);
        QFETCH(int, grey);
        QFETCH(int, tolerance);
        FilterEnhanceScansWorker worker;
        FilterWorkerController controller(3);
        worker.setController(&controller);
        const QImage page = WorkerHarness::grey(40, 30, 200);
        const QVariantMap parameters = scanParameters(0, 50, strength, shadow);
        const QImage prepared = worker.prepareImage(page, parameters, 0, 100);
        QVERIFY(scanAllGrey(prepared, 55, 0));
        QVERIFY(scanAllGrey(worker.enhanceDarkenImage(page, prepared, parameters, 0, 100), 255, 0));
        const QImage out = worker.processImage(page, parameters, 0, 100);
        worker.setController(nullptr);
        QCOMPARE(out.size(), page.size());
        QVERIFY2(scanAllGrey(out, grey, tolerance), qPrintable(QString::number(out.pixel(3, 3), 16)));
        // The black-and-white document is the same page through the greyscale step.
        FilterColorWorker colour;
        const QImage bw = KernelHarness::runWorker(worker, page, scanParameters(1, 50, strength, shadow));
        QCOMPARE(bw, KernelHarness::runWorker(colour, out, {{"mode", "GrayScale"}}));
    }

    // The document types in one pass from the one-byte estimate give, pixel for
    // pixel, the chain of their steps: random pixels (translucent and transparent
    // among them) and a noisy page with strokes, widths off the eight-pixel groups,
    // pages smaller than the window; radius 0 (no erosion), the smallest and the
    // largest windows, shadows below and at 100.
    void documentIsTheChainOfItsSteps_data()
    {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<QVariantMap>("parameters");
        const QImage noise = KernelHarness::randomPremultiplied(71, 45, 11);
        const QImage page = scanNoisyPage(130, 37, 5);
        QTest::newRow("noise, bw 50/50/100") << noise << scanParameters(1, 50, 50, 100);
        QTest::newRow("noise, colour 0/70/30") << noise << scanParameters(0, 0, 70, 30);
        QTest::newRow("noise, bw 100/37/63") << noise << scanParameters(1, 100, 37, 63);
        QTest::newRow("page, colour 50/50/100") << page << scanParameters(0, 50, 50, 100);
        QTest::newRow("page, bw 5/100/0") << page << scanParameters(1, 5, 100, 0);
        QTest::newRow("page, colour 73/25/50") << page << scanParameters(0, 73, 25, 50);
        QTest::newRow("page, bw 14/80/99") << page << scanParameters(1, 14, 80, 99);
        QTest::newRow("one column") << scanNoisyPage(1, 9, 3) << scanParameters(1, 50, 60, 20);
        QTest::newRow("one row") << scanNoisyPage(9, 1, 4) << scanParameters(0, 50, 60, 20);
        QTest::newRow("smaller than the window") << KernelHarness::randomPremultiplied(3, 2, 8)
                                                 << scanParameters(1, 100, 90, 10);
    }
    void documentIsTheChainOfItsSteps()
    {
        QFETCH(QImage, page);
        QFETCH(QVariantMap, parameters);
        FilterWorkerController controller(3);
        FilterEnhanceScansWorker worker;
        worker.setController(&controller);
        const QImage expected = scanDocumentBySteps(worker, page, parameters);
        const QImage out = worker.processImage(page, parameters, 0, 100);
        worker.setController(nullptr);
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }

    // Text: white wherever the page is, the letters in their own colours; radius,
    // strength and shadow change nothing.
    void textPage()
    {
        const QImage page = scanLetterPage(64, 48);
        FilterEnhanceScansWorker worker;
        const QImage out = KernelHarness::runWorker(worker, page, scanParameters(2, 50, 50, 100));
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb want = scanIsLetter(x, y, page.height()) ? page.pixel(x, y) : qRgba(255, 255, 255, 255);
                QVERIFY2(out.pixel(x, y) == want, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        QCOMPARE(KernelHarness::runWorker(worker, page, scanParameters(2, 0, 100, 0)), out);
    }

    // The text type from its one-byte inverted grey gives the chain of its steps into
    // new images (the colour worker's grey, negateImage, "AdaptiveThresholdGray",
    // negateImage, the lighten blend): random pixels, translucent ones among them,
    // a noisy page with strokes, pages narrower and lower than the window.
    void textIsTheChainOfItsSteps_data()
    {
        QTest::addColumn<QImage>("page");
        QTest::newRow("random") << KernelHarness::randomPremultiplied(71, 45, 37);
        QTest::newRow("noisy page") << scanNoisyPage(130, 37, 6);
        QTest::newRow("stripes at the threshold") << scanThresholdStripes(40, 30);
        QTest::newRow("smaller than the window") << scanNoisyPage(5, 3, 7);
        QTest::newRow("one column") << scanNoisyPage(1, 20, 8);
        QTest::newRow("one row") << scanNoisyPage(20, 1, 9);
    }
    void textIsTheChainOfItsSteps()
    {
        QFETCH(QImage, page);
        QVERIFY(!page.isNull());
        FilterWorkerController controller(3);
        FilterEnhanceScansWorker worker;
        FilterColorWorker colour;
        worker.setController(&controller);
        colour.setController(&controller);
        const QImage grey = colour.processImage(page, {{"mode", "GrayScale"}}, 0, 100);
        const QImage inverted = worker.negateImage(grey, {}, 0, 100);
        const QImage letters = KernelHarness::run(controller, "AdaptiveThresholdGray", KernelHarness::Bands::Rows,
                                                  inverted, {{"radius", 12}, {"offset", 7}});
        const QImage mask = worker.negateImage(letters, {}, 0, 100);
        const QImage expected = worker.blendImage(page, mask, {}, 0, 100, ColorUtil::BlendLighten);
        const QImage out = worker.processImage(page, scanParameters(2, 50, 50, 100), 0, 100);
        worker.setController(nullptr);
        colour.setController(nullptr);
        QVERIFY(expected != page);
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }

    // Type 3 is the colour worker's greyscale; other types pass the source.
    void greyAndOtherTypes()
    {
        const QImage photo = ToneEffectFixture::opaquePicture(30, 20, 5);
        FilterEnhanceScansWorker worker;
        FilterColorWorker colour;
        const QImage grey = KernelHarness::runWorker(colour, photo, {{"mode", "GrayScale"}});
        QCOMPARE(KernelHarness::runWorker(worker, photo, scanParameters(3, 50, 50, 100)), grey);
        QVERIFY(grey != photo);
        QCOMPARE(KernelHarness::runWorker(worker, photo, scanParameters(7, 50, 50, 100)), photo);
        QCOMPARE(KernelHarness::runWorker(worker, photo, scanParameters(-1, 50, 50, 100)), photo);
    }

    // The declaration drops a "preimage" that is not an address and keeps types
    // outside 0 .. 3 (they pass the source).
    void parameterSpec()
    {
        FilterEnhanceScansWorker worker;
        Prepared cache;
        const QVariantMap forged{{"preimage", qulonglong(quintptr(&cache))}, {"type", 7}};
        const QVariantMap bounded = worker.parameterSpec().bounded(forged);
        QVERIFY(!bounded.contains("preimage"));
        QCOMPARE(bounded.value("type").toInt(), 7);
        const QVariantMap kept = worker.parameterSpec().bounded({{"preimage", scanAddress(&cache)}});
        QCOMPARE(kept.value("preimage").userType(), int(QMetaType::VoidStar));
    }

    // A document run fills an empty cache and the next one skips the estimate (no
    // progress below 60 of 0..100) with the same result; a cache of another size
    // is not used. Text and greyscale runs leave it alone.
    void cacheAcrossRuns()
    {
        FilterWorkerControllerHolder holder(3);
        FilterEnhanceScansWorker worker;
        const QImage page = scanLetterPage(64, 48);
        Prepared cache;
        QVariantMap parameters = scanParameters(1, 30, 60, 80);
        parameters.insert("preimage", scanAddress(&cache));
        const WorkerHarness::Finished first = WorkerHarness::process(holder, &worker, page, parameters);
        QVERIFY(!cache.isNull());
        QCOMPARE(cache.image().size(), page.size());
        QVERIFY(scanMin(first.progress) < 60);
        const qint64 key = cache.image().cacheKey();

        for (const QVariantMap &change : {QVariantMap{{"strength", 20.0}}, QVariantMap{{"shadow", 10.0}},
                                          QVariantMap{{"type", 0}}}) {
            QVariantMap next = parameters;
            for (auto it = change.cbegin(); it != change.cend(); ++it)
                next.insert(it.key(), it.value());
            const WorkerHarness::Finished again = WorkerHarness::process(holder, &worker, page, next);
            QVERIFY(scanMin(again.progress) >= 60);
            QCOMPARE(cache.image().cacheKey(), key);
            QVariantMap uncached = next;
            uncached.remove("preimage");
            QCOMPARE(again.image, WorkerHarness::process(holder, &worker, page, uncached).image);
        }
        QVariantMap text = parameters;
        text.insert("type", 2);
        WorkerHarness::process(holder, &worker, page, text);
        QCOMPARE(cache.image().cacheKey(), key);

        // An estimate of another photo's size is made anew.
        const QImage other = scanLetterPage(50, 40);
        const WorkerHarness::Finished resized = WorkerHarness::process(holder, &worker, other, parameters);
        QVERIFY(scanMin(resized.progress) < 60);
        QVariantMap uncached = parameters;
        uncached.remove("preimage");
        QCOMPARE(resized.image, WorkerHarness::process(holder, &worker, other, uncached).image);
    }

    // A clear retires the estimate a run is making: its fill is refused, so an
    // estimate for an earlier radius never lands after a radius change.
    void clearRetiresFill()
    {
        Prepared cache;
        quint64 generation = 0;
        QVERIFY(cache.image(&generation).isNull());
        cache.clear();
        QVERIFY(!cache.fill(WorkerHarness::grey(4, 4, 9), generation));
        QVERIFY(cache.isNull());
        cache.image(&generation);
        QVERIFY(cache.fill(WorkerHarness::grey(4, 4, 9), generation));
        QCOMPARE(cache.image().size(), QSize(4, 4));
        cache.clear();
        QVERIFY(cache.isNull());
    }

    // A new panel: black and white, radius 50, strength 50, shadow 100, one
    // preview. Text hides the three sliders.
    void panelDefaultsAndText()
    {
        ToneEditor<EditorPropertyEnhanceScans> e("EnhanceScans", scanLetterPage(64, 48), true);
        EditorPropertyEnhanceScans *panel = e.openShown();
        QVERIFY(panel);
        QCOMPARE(panel->typeGroup()->checkedId(), 1);
        QCOMPARE(panel->radiusBox()->value(), 50.0);
        QCOMPARE(panel->strengthBox()->value(), 50.0);
        QCOMPARE(panel->shadowBox()->value(), 100.0);
        QCOMPARE(e.stand->runCount(), 1);
        const QVariantMap first = e.stand->runs().first();
        QCOMPARE(first.value("type").toInt(), 1);
        QCOMPARE(first.value("amount").toInt(), 50);
        QCOMPARE(first.value("shadow").toInt(), 100);
        QCOMPARE(first.value("preimage").userType(), int(QMetaType::VoidStar));
        for (CoSliderBox *box : {panel->radiusBox(), panel->strengthBox(), panel->shadowBox()})
            QVERIFY(box->isVisible());

        auto *text = qobject_cast<QRadioButton *>(panel->typeGroup()->button(2));
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(6, text->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return e.stand->runCount() == 2; }));
        QCOMPARE(e.stand->runs().last().value("type").toInt(), 2);
        for (CoSliderBox *box : {panel->radiusBox(), panel->strengthBox(), panel->shadowBox()})
            QVERIFY(box->isHidden());
        auto *colour = qobject_cast<QRadioButton *>(panel->typeGroup()->button(0));
        QTest::mouseClick(colour, Qt::LeftButton, Qt::NoModifier, QPoint(6, colour->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return e.stand->runCount() == 3; }));
        QVERIFY(panel->shadowBox()->isVisible());
    }

    // With the real worker: strength and the document types keep the panel's
    // estimate, the radius replaces it, leaving drops it; the kept and the recorded
    // action hold no "preimage", and that action on another photo gives that
    // photo's own result.
    void panelCacheAndHistory()
    {
        const QImage page = scanLetterPage(64, 48);
        ToneEditor<EditorPropertyEnhanceScans> e("EnhanceScans", page, false);
        EditorPropertyEnhanceScans *panel = e.openShown();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->preparedImage().isNull(); }));
        const qint64 key = panel->preparedImage().image().cacheKey();
        QVERIFY(!panel->lastActionProperty().contains("preimage"));

        panel->strengthBox()->setValue(80);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("strength") == 80.0; }));
        auto *colour = qobject_cast<QRadioButton *>(panel->typeGroup()->button(0));
        QTest::mouseClick(colour, Qt::LeftButton, Qt::NoModifier, QPoint(6, colour->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("type") == 0; }));
        QCOMPARE(panel->preparedImage().image().cacheKey(), key);

        panel->radiusBox()->setValue(10);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("amount") == 10.0; }));
        QVERIFY(LvTest::waitFor([&] { return !panel->preparedImage().isNull(); }));
        QVERIFY(panel->preparedImage().image().cacheKey() != key);

        const int undo = e.undoCount();
        const QImage shown = panel->currentImage();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == undo + 1; }));
        QVERIFY(panel->preparedImage().isNull());
        HistoryManager *history = e.area()->historyManager();
        const QVariantMap recorded = history->entry(history->entryCount() - 1).property.parameters();
        QVERIFY(!recorded.contains("preimage"));
        QCOMPARE(recorded.value("type").toInt(), 0);

        FilterEnhanceScansWorker worker;
        QCOMPARE(KernelHarness::runWorker(worker, page, recorded), shown);
        const QImage other = scanLetterPage(64, 48).mirrored(true, false);
        QCOMPARE(KernelHarness::runWorker(worker, other, recorded),
                 KernelHarness::runWorker(worker, other, scanParameters(0, 10, 80, 100)));
    }
};

LV_TEST_CLASS(TstScanEnhance)
#include "tst_scanenhance.moc"
