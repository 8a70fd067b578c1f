// The one-slider effect tools in an editor tab with the basic mode: where the user
// finds them, the parameters they send, the runs they start, apply and cancel,
// failed runs, replays of recorded random effects, and the two small workers.
#include "EditorTabDoubles.h"

#include "../kernels/KernelHarness.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertySliderEffect.h"
#include "EditorSideFrame.h"
#include "FilterCrystallizeWorker.h"
#include "FilterLeveltestWorker.h"
#include "FilterOpacityWorker.h"
#include "FilterProcessor.h"
#include "FilterSimpleWorker.h"
#include "GraphicsImageCompareItem.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QSemaphore>

#include <cmath>

using namespace EditorTest;

namespace {

// Opaque random pixels, so that applied pictures compare pixel for pixel.
QImage sliderPhoto(int w, int h, quint32 seed)
{
    QImage photo = KernelHarness::randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(photo, x, y, KernelHarness::at(photo, x, y) | 0xff000000u);
    return photo;
}

QImage sliderPremultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The basic mode in an editor tab with a photo.
struct SliderEditor
{
    explicit SliderEditor(const QImage &picture)
        : photo(picture)
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~SliderEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }
    QImage shown() const { return sliderPremultiplied(area()->qImage()); }

    // The tool's panel, made but not opened; its runs are counted from here on.
    EditorPropertySliderEffect *panel(const char *id)
    {
        auto *p = qobject_cast<EditorPropertySliderEffect *>(box()->propertyWidget(QString::fromLatin1(id)));
        if (p && !counted.contains(p)) {
            counted.insert(p, 0);
            QObject::connect(p->filterProcessor(), &FilterProcessor::processFinished, p, [this, p] { ++counted[p]; });
        }
        return p;
    }
    int runs(EditorPropertySliderEffect *p) const { return counted.value(p); }
    // Opens the tool as the user does: from the catalogue when it has a row there,
    // else by id (as history and project entries open it). Does not wait for a run.
    EditorPropertySliderEffect *open(const char *id)
    {
        EditorPropertySliderEffect *p = panel(id);
        if (CoIconButton *button = area()->sideFrame()->toolButton(QString::fromLatin1(id)))
            button->click();
        else
            box()->showPropertyWidget(QString::fromLatin1(id));
        return p && box()->currentWidget() == p && p->isActive() ? p : nullptr;
    }

    std::unique_ptr<Window> window;
    QImage photo;
    QHash<EditorPropertySliderEffect *, int> counted;
};

// The parameters of the panel's last finished run, without the base's own keys.
QVariantMap sliderSent(EditorPropertyWidget *panel)
{
    QVariantMap p = panel->lastActionProperty().parameters();
    for (const QString &key : p.keys())
        if (key.startsWith(QLatin1Char('_')))
            p.remove(key);
    return p;
}

bool sliderSentNear(EditorPropertyWidget *panel, const char *key, double value)
{
    const QVariant v = sliderSent(panel).value(QString::fromLatin1(key));
    return v.isValid() && std::abs(v.toDouble() - value) < 5e-4;
}

bool sliderFinishedWith(EditorPropertyWidget *panel, const char *key, double value, int timeoutMs = 30000)
{
    return LvTest::waitFor([&] { return sliderSentNear(panel, key, value) && !panel->currentImage().isNull(); },
                           timeoutMs);
}

QImage sliderKernelResult(const char *kernel, const QImage &image, const QVariantMap &parameters, int threads = 3)
{
    FilterSimpleWorker worker(QString::fromLatin1(kernel));
    return KernelHarness::runWorker(worker, image, parameters, threads);
}

// A stand-in worker: the negative of the picture, or no picture at all for an
// "amount" above 60.
class SliderFlakyWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        if (parameters.value(QStringLiteral("amount")).toDouble() > 60)
            return QImage();
        QImage out = image.copy();
        out.invertPixels(QImage::InvertRgb);
        return out;
    }
};

FilterWorker *makeSliderFlakyWorker()
{
    return new SliderFlakyWorker;
}

// A one-slider row over the stand-in, starting at defaultValue.
EditorPropertySliderEffect::Row sliderFlakyRow(double defaultValue)
{
    EditorPropertySliderEffect::Row row{};
    row.actionNameKey = "filter/opacity";
    row.prefixKey = "amount";
    row.maximum = 100;
    row.defaultValue = defaultValue;
    row.parameterKey = "amount";
    row.formula = EditorPropertySliderEffect::Formula::Real;
    row.makeWorker = &makeSliderFlakyWorker;
    return row;
}

// Holds the filter queue: its run starts, then waits until released.
class SliderHoldingWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        started.release();
        released.acquire();
        return image;
    }
    QSemaphore started;
    QSemaphore released;
};

// Starts where its runs succeed.
class SliderFlakyPanel : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit SliderFlakyPanel(EditorArea *area)
        : EditorPropertySliderEffect(area, sliderFlakyRow(50))
    {
    }
};

// Starts where its runs fail.
class SliderFailingPanel : public EditorPropertySliderEffect
{
    Q_OBJECT
public:
    explicit SliderFailingPanel(EditorArea *area)
        : EditorPropertySliderEffect(area, sliderFlakyRow(80))
    {
    }
};

class TstSliderPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    // Ten tools have a row in the catalogue; crayon and level test have none and
    // open by id. Each opens its own panel with the slider's prefix and range.
    void catalogueAndIds()
    {
        SliderEditor e(sliderPhoto(60, 40, 1));
        const struct
        {
            const char *id;
            const char *className;
            bool inCatalogue;
            double minimum;
            double maximum;
        } tools[] = {
            {"Jitter", "EditorPropertyJitter", true, 0, 100},
            {"Crystallize", "EditorPropertyCrystallize", true, 0, 100},
            {"Cellophane", "EditorPropertyCellophane", true, 0, 100},
            {"WatercolorPencil", "EditorPropertyWatercolorPencil", true, 0, 100},
            {"Newsprint", "EditorPropertyNewsprint", true, 0, 100},
            {"ColorPencil", "EditorPropertyColorPencil", true, 10, 100},
            {"Illusion", "EditorPropertyIllusion", true, 0, 12},
            {"Dilate", "EditorPropertyDilate", true, 0, 100},
            {"Erode", "EditorPropertyErode", true, 0, 100},
            {"Opacity", "EditorPropertyOpacity", true, 0, 100},
            {"Crayon", "EditorPropertyCrayon", false, 0, 100},
            {"Leveltest", "EditorPropertyLeveltest", false, -200, 200},
        };
        for (const auto &t : tools) {
            CoIconButton *button = e.area()->sideFrame()->toolButton(QString::fromLatin1(t.id));
            QCOMPARE(bool(button), t.inCatalogue);
            if (button)
                QVERIFY2(!button->isHidden(), t.id);
            EditorPropertySliderEffect *panel = e.open(t.id);
            QVERIFY2(panel, t.id);
            QCOMPARE(QString::fromLatin1(panel->metaObject()->className()), QString::fromLatin1(t.className));
            QCOMPARE(panel->sliderBox()->minimum(), t.minimum);
            QCOMPARE(panel->sliderBox()->maximum(), t.maximum);
            QVERIFY(!panel->sliderBox()->hasTracking());
            QVERIFY(!panel->sliderBox()->prefix().isEmpty());
            QVERIFY(panel->helpId().isEmpty());
            QVERIFY(!panel->currentImage().isNull()
                    || LvTest::waitFor([&] { return !panel->currentImage().isNull(); }));
            panel->cancelButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        }
        QCOMPARE(e.undoCount(), 0);
    }

    // What each tool sends for a slider value: sizes scale with the photo's shorter
    // side, kernel sizes run from 1 to 11, the rest is the slider's value; the
    // random effects add their seed, nothing else is sent.
    void parametersFollowTheSlider()
    {
        const struct
        {
            const char *id;
            int width;
            int height;
            double slider;
            const char *key;
            double value;
            bool whole;
            int kernelReads; // the value as the kernel or worker rounds it; -1: unrounded
        } cases[] = {
            {"Jitter", 3000, 2000, 50, "radius", 33.333, false, 33},
            {"Crystallize", 3000, 2000, 50, "cellSize", 41.667, false, 42},
            {"Newsprint", 3000, 2000, 80, "cellWidth", 27.778, false, 28},
            {"Cellophane", 3000, 2000, 50, "level", 33.333, false, 33},
            {"Dilate", 3000, 2000, 0, "kernelSize", 1.0, false, -1},
            {"Dilate", 3000, 2000, 50, "kernelSize", 6.0, false, -1},
            {"Erode", 3000, 2000, 100, "kernelSize", 11.0, false, -1},
            {"Erode", 3000, 2000, 0, "kernelSize", 1.0, false, -1},
            {"Opacity", 3000, 2000, 50, "opacity", 50.0, false, -1},
            {"Leveltest", 3000, 2000, -200, "amount", -200.0, false, -1},
            {"Illusion", 3000, 2000, 3, "amount", 3, true, -1},
            {"ColorPencil", 3000, 2000, 30, "amount", 30, true, -1},
            {"Crayon", 3000, 2000, 50, "amount", 50, true, -1},
            {"WatercolorPencil", 3000, 2000, 100, "amount", 100, true, -1},
            {"Jitter", 100, 50, 100, "radius", 1.667, false, 2},
            {"Newsprint", 100, 50, 0, "cellWidth", 0.139, false, 0},
        };
        std::unique_ptr<SliderEditor> e;
        QSize size;
        for (const auto &c : cases) {
            const QString name
                = QStringLiteral("%1 at %2 on %3 x %4").arg(c.id).arg(c.slider).arg(c.width).arg(c.height);
            if (size != QSize(c.width, c.height)) {
                e.reset();
                size = QSize(c.width, c.height);
                e = std::make_unique<SliderEditor>(sliderPhoto(c.width, c.height, 7));
            }
            EditorPropertySliderEffect *panel = e->open(c.id);
            QVERIFY2(panel, qPrintable(name));
            QVERIFY2(LvTest::waitFor([&] { return !panel->currentImage().isNull(); }, 30000), qPrintable(name));
            panel->sliderBox()->setValue(c.slider);
            QVERIFY2(sliderFinishedWith(panel, c.key, c.value), qPrintable(name));
            const QVariantMap sent = sliderSent(panel);
            const QVariant v = sent.value(QString::fromLatin1(c.key));
            QCOMPARE(int(v.type()), int(c.whole ? QVariant::Int : QVariant::Double));
            if (c.kernelReads >= 0)
                QCOMPARE(v.toInt(), c.kernelReads);
            const bool seeded = !qstrcmp(c.id, "Jitter") || !qstrcmp(c.id, "Crystallize");
            QStringList keys {QString::fromLatin1(c.key)};
            if (seeded)
                keys << QStringLiteral("seed");
            keys.sort();
            QCOMPARE(sent.keys(), keys);
            // The action is named by the tool's action-name text, which for opacity
            // differs from its title; its internal name stays empty.
            const QString actionKey = !qstrcmp(c.id, "Opacity")
                ? QStringLiteral("filter/opacity")
                : EditorPropertyFactory::titleKey(QString::fromLatin1(c.id));
            QCOMPARE(panel->lastActionProperty().actionName(), QObject::tr(qPrintable(actionKey)));
            QVERIFY(panel->lastActionProperty().actionName() != actionKey);
            QVERIFY(panel->lastActionProperty().action().isEmpty());
            panel->cancelButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        }
    }

    // Entering starts from the default with exactly one run, whatever the panel was
    // left at; the same value again starts nothing; opacity gathers quick changes.
    void runsStartedByTheSlider()
    {
        SliderEditor e(sliderPhoto(120, 80, 3));
        EditorPropertySliderEffect *dilate = e.panel("Dilate");
        QVERIFY(e.open("Dilate"));
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 6.0));
        QCOMPARE(e.runs(dilate), 1);
        dilate->sliderBox()->setValue(80);
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 9.0));
        // Runs finish in order: a run for the repeated 80 would come before the 20.
        dilate->sliderBox()->setValue(80);
        dilate->sliderBox()->setValue(20);
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 3.0));
        QCOMPARE(e.runs(dilate), 3);
        dilate->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !dilate->isActive(); }));

        QVERIFY(e.open("Dilate"));
        QCOMPARE(dilate->sliderBox()->value(), 50.0);
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 6.0));
        dilate->sliderBox()->setValue(30);
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 4.0));
        QCOMPARE(e.runs(dilate), 5);
        dilate->cancelButton()->click();

        EditorPropertySliderEffect *opacity = e.panel("Opacity");
        QVERIFY(e.open("Opacity"));
        QVERIFY(sliderFinishedWith(opacity, "opacity", 50.0));
        QCOMPARE(e.runs(opacity), 1);
        // Three changes at once: one run, with the last value.
        opacity->sliderBox()->setValue(10);
        opacity->sliderBox()->setValue(20);
        opacity->sliderBox()->setValue(30);
        QVERIFY(sliderFinishedWith(opacity, "opacity", 30.0));
        opacity->sliderBox()->setValue(40);
        QVERIFY(sliderFinishedWith(opacity, "opacity", 40.0));
        QCOMPARE(e.runs(opacity), 3);
        QCOMPARE(KernelHarness::firstDifference(opacity->currentImage(),
                                                sliderKernelResult("Opacity", e.photo, {{"opacity", 40}})),
                 QString());
        opacity->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !opacity->isActive(); }));
        QCOMPARE(e.undoCount(), 0);
    }

    // The slider moved several times while the filter queue is busy: only the
    // last value is computed once it frees, and the preview shown is that value's,
    // pixel for pixel. Each replaced preview is reported as dropped, and the busy
    // overlay each of them raised goes with it.
    void quickMovesShowTheLastValue()
    {
        SliderEditor e(sliderPhoto(300, 200, 4));
        EditorPropertySliderEffect *dilate = e.panel("Dilate");
        QList<double> finished;
        QObject::connect(dilate->filterProcessor(), &FilterProcessor::processFinished, dilate,
                         [&finished](const QImage &, const ActionProperty &property, int) {
                             finished.append(property.value(QStringLiteral("kernelSize")).toDouble());
                         });
        int dropped = 0;
        QObject::connect(dilate->filterProcessor(), &FilterProcessor::processDropped, dilate, [&dropped] { ++dropped; });
        QVERIFY(e.open("Dilate"));
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 6.0));
        finished.clear();

        // Another client's long run is in progress while the user drags.
        SliderHoldingWorker holding;
        FilterProcessor other;
        bool otherFinished = false;
        QObject::connect(&other, &FilterProcessor::processFinished, &other, [&] { otherFinished = true; });
        other.processImage(&holding, e.photo, ActionProperty(QStringLiteral("hold"), {}));
        QVERIFY(holding.started.tryAcquire(1, 10000));
        for (double slider : {10.0, 20.0, 30.0, 90.0, 40.0})
            dilate->sliderBox()->setValue(slider);
        holding.released.release();
        QVERIFY(sliderFinishedWith(dilate, "kernelSize", 5.0));
        QVERIFY(LvTest::waitFor([&] { return otherFinished; }));
        QCOMPARE(finished, QList<double>{5.0});
        QCOMPARE(dropped, 4);
        QVERIFY(!e.area()->isWaiting());
        const QImage last = sliderKernelResult("DilateFloat", dilate->sourceImage(), {{"kernelSize", 5.0}});
        QCOMPARE(KernelHarness::firstDifference(dilate->currentImage(), last), QString());
        QCOMPARE(KernelHarness::firstDifference(sliderPremultiplied(e.area()->previewItem()->resultImage()), last),
                 QString());
        dilate->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !dilate->isActive(); }));
        QCOMPARE(e.undoCount(), 0);
    }

    // Apply before the first result still applies the filtered photo; cancel
    // leaves the photo; a result that arrives after the panel closed is neither
    // shown nor kept.
    void applyCancelAndLateResults()
    {
        SliderEditor e(sliderPhoto(90, 60, 5));
        EditorPropertySliderEffect *dilate = e.open("Dilate");
        QVERIFY(dilate);
        QVERIFY(dilate->currentImage().isNull());
        dilate->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !dilate->isActive(); }, 20000));
        QCOMPARE(e.undoCount(), 1);
        const QImage dilated = sliderKernelResult("DilateFloat", e.photo, {{"kernelSize", 6.0}});
        QCOMPARE(KernelHarness::firstDifference(e.shown(), dilated), QString());

        EditorPropertySliderEffect *erode = e.open("Erode");
        QVERIFY(erode);
        QVERIFY(sliderFinishedWith(erode, "kernelSize", 6.0));
        QVERIFY(erode->currentImage() != dilated);
        erode->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !erode->isActive(); }));
        QCOMPARE(e.undoCount(), 1);
        QCOMPARE(KernelHarness::firstDifference(e.shown(), dilated), QString());

        // Closed before its first result arrives.
        const int before = e.runs(erode);
        QVERIFY(e.open("Erode"));
        QVERIFY(erode->currentImage().isNull());
        erode->cancelButton()->click();
        QVERIFY(!erode->isActive());
        QVERIFY(LvTest::waitFor([&] { return e.runs(erode) > before; }));
        QVERIFY(erode->currentImage().isNull());
        QCOMPARE(KernelHarness::firstDifference(e.shown(), dilated), QString());
    }

    // A run that answers no picture keeps the last preview, which apply then
    // applies; when no run has succeeded yet, apply runs again on the photo and,
    // failing, leaves the photo and the panel as they were.
    void failedRunsKeepThePreview()
    {
        SliderEditor e(sliderPhoto(80, 50, 9));
        QVERIFY(EditorPropertyFactory::add<SliderFlakyPanel>(QStringLiteral("TstSliderFlaky"), QString()));
        QVERIFY(EditorPropertyFactory::add<SliderFailingPanel>(QStringLiteral("TstSliderFailing"), QString()));
        QImage negative = e.photo;
        negative.invertPixels(QImage::InvertRgb);

        EditorPropertySliderEffect *flaky = e.open("TstSliderFlaky");
        QVERIFY(flaky);
        QVERIFY(sliderFinishedWith(flaky, "amount", 50));
        QCOMPARE(KernelHarness::firstDifference(flaky->currentImage(), negative), QString());
        flaky->sliderBox()->setValue(80);
        QVERIFY(LvTest::waitFor([&] { return sliderSentNear(flaky, "amount", 80) && e.runs(flaky) == 2; }));
        QCOMPARE(KernelHarness::firstDifference(flaky->currentImage(), negative), QString());
        QCOMPARE(KernelHarness::firstDifference(sliderPremultiplied(e.area()->previewItem()->resultImage()), negative),
                 QString());
        flaky->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !flaky->isActive(); }));
        QCOMPARE(e.undoCount(), 1);
        QCOMPARE(KernelHarness::firstDifference(e.shown(), negative), QString());

        EditorPropertySliderEffect *failing = e.open("TstSliderFailing");
        QVERIFY(failing);
        QVERIFY(LvTest::waitFor([&] { return e.runs(failing) == 1; }));
        QVERIFY(failing->currentImage().isNull());
        failing->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.runs(failing) == 2 && !failing->isFinalRun(); }));
        QVERIFY(failing->isActive());
        QCOMPARE(e.undoCount(), 1);
        QCOMPARE(KernelHarness::firstDifference(e.shown(), negative), QString());
        failing->cancelButton()->click();

        EditorPropertyFactory::remove(QStringLiteral("TstSliderFlaky"));
        EditorPropertyFactory::remove(QStringLiteral("TstSliderFailing"));
    }

    // An applied jitter or crystallize replayed from its history entry gives the
    // applied pixels again; every new preview draws a new seed.
    void replaysDrawTheAppliedPixels()
    {
        for (const char *id : {"Jitter", "Crystallize"}) {
            SliderEditor e(sliderPhoto(160, 120, 11));
            EditorPropertySliderEffect *panel = e.open(id);
            QVERIFY2(panel, id);
            QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull(); }));
            const QImage preview = panel->currentImage();
            QVERIFY(preview != e.photo);
            panel->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
            const QImage applied = e.shown();
            QCOMPARE(KernelHarness::firstDifference(applied, preview), QString());

            HistoryManager *history = e.area()->historyManager();
            const int index = history->currentIndex();
            const HistoryManager::HistoryEntry entry = history->entry(index);
            QVERIFY(entry.property.contains(QStringLiteral("seed")));
            history->startReplay(entry.action, entry.property, e.photo, index, index, index);
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }, 20000));
            QCOMPARE(KernelHarness::firstDifference(sliderPremultiplied(history->entry(index).image), applied),
                     QString());

            QVERIFY(e.open(id));
            QVERIFY(LvTest::waitFor([&] { return e.runs(panel) == 3; }));
            QVERIFY(panel->lastActionProperty().value(QStringLiteral("seed"))
                    != entry.property.value(QStringLiteral("seed")));
            panel->cancelButton()->click();
        }
    }

    // The seeded kernels draw the same picture on any thread count; a new seed, or
    // none, draws another.
    void seedsRepeatTheirDraws()
    {
        const QImage photo = sliderPhoto(64, 48, 13);
        const QVariantMap seeded{{"radius", 5.0}, {"seed", 77}};
        const QImage a = sliderKernelResult("Jitter", photo, seeded, 3);
        QCOMPARE(KernelHarness::firstDifference(sliderKernelResult("Jitter", photo, seeded, 1), a), QString());
        QVERIFY(a != photo);
        QVERIFY(sliderKernelResult("Jitter", photo, {{"radius", 5.0}, {"seed", 78}}) != a);
        // Without a seed the filter threads' own generators go on from run to run.
        {
            FilterWorkerController controller(3);
            FilterSimpleWorker jitter(QStringLiteral("Jitter"));
            jitter.setController(&controller);
            const QImage first = jitter.processImage(photo, {{"radius", 5.0}}, 0, 100);
            QVERIFY(jitter.processImage(photo, {{"radius", 5.0}}, 0, 100) != first);
            jitter.setController(nullptr);
        }

        FilterCrystallizeWorker crystallize;
        const QVariantMap cells{{"cellSize", 8.0}, {"seed", 77}};
        const QImage c = KernelHarness::runWorker(crystallize, photo, cells, 3);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(crystallize, photo, cells, 1), c), QString());
        QVERIFY(KernelHarness::runWorker(crystallize, photo, {{"cellSize", 8.0}, {"seed", 78}}) != c);
    }

    // Level test moves every colour by its amount within 0 .. alpha; opacity scales
    // all four channels of the premultiplied pixel. Outside values are bounded.
    void levelTestAndOpacityWorkers()
    {
        QImage opaque(5, 3, QImage::Format_ARGB32_Premultiplied);
        opaque.fill(qRgba(200, 100, 50, 255));
        QImage half(5, 3, QImage::Format_ARGB32_Premultiplied);
        half.fill(qRgba(100, 60, 20, 128));
        FilterLeveltestWorker level;
        const struct
        {
            const QImage *image;
            double amount;
            QRgb expected;
        } levels[] = {
            {&opaque, -200.0, qRgba(0, 0, 0, 255)},
            {&opaque, 100.0, qRgba(255, 200, 150, 255)},
            {&opaque, 0.0, qRgba(200, 100, 50, 255)},
            {&half, 100.0, qRgba(128, 128, 120, 128)},
        };
        for (const auto &l : levels) {
            const QImage out = KernelHarness::runWorker(level, *l.image, {{"amount", l.amount}});
            QCOMPARE(out.size(), l.image->size());
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    QCOMPARE(KernelHarness::at(out, x, y), l.expected);
        }
        FilterOpacityWorker opacity;
        const QImage scaled = KernelHarness::runWorker(opacity, opaque, {{"opacity", 50.0}});
        QCOMPARE(KernelHarness::at(scaled, 4, 2), qRgba(100, 50, 25, 127));

        QCOMPARE(opacity.parameterSpec().bounded({{"opacity", 1e9}}).value("opacity").toDouble(), 100.0);
        QCOMPARE(level.parameterSpec().bounded({{"amount", -1e9}}).value("amount").toDouble(), -255.0);
    }
};

} // namespace

LV_TEST_CLASS(TstSliderPanels)
#include "tst_sliderpanels.moc"
