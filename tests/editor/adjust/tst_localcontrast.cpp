// The local level enhancement and histogram equalization tools in an editor tab,
// opened by their ids through the property box and driven by typing into their
// boxes and clicking; their workers and the image blend worker.
#include "EditorTabDoubles.h"
#include "PresetMenuDriver.h"
#include "WorkerHarness.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyHistogramEqualization.h"
#include "EditorPropertyLocalLevelEnhancement.h"
#include "FilterBlendImageWorker.h"
#include "FilterHistogramEqualizationWorker.h"
#include "FilterLocalLevelEnhancementWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"
#include "../kernels/KernelFixtures.h"
#include "../kernels/KernelHarness.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSpinBox>

using namespace EditorTest;

namespace {

// A photo with some detail for the windows to stretch.
QImage detailedPhoto(const QSize &size = QSize(160, 120))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The channels stay within 60 to 149, 80 to 149 and 40 to 139. No value touches 0 or 255, so a
    // tool can stretch the contrast both ways.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(60 + (x * 7 + y) % 90, 80 + (x + y * 5) % 70, 40 + (x * y) % 100));
    return image;
}

// One editor window with one photo. open() does not wait for a run, so a test follows it with
// ranWith() before it reads the preview or the parameters sent.
struct ContrastEditor
{
    explicit ContrastEditor(const QImage &photo = detailedPhoto()) { window.open(photo); }
    template <class Panel>
    Panel *open(const QString &id)
    {
        // If the id shows a widget of another type, the cast below yields null.
        window.area()->propertyBox()->showPropertyWidget(id);
        return qobject_cast<Panel *>(window.area()->propertyBox()->currentWidget());
    }
    ModeSlots modes;
    Window window;
};

QVariant sent(EditorPropertyWidget *panel, const char *key)
{
    return panel->lastActionProperty().parameters().value(QLatin1String(key));
}

// A run with these values has reached the panel.
bool ranWith(EditorPropertyWidget *panel, const QVariantMap &values)
{
    // Compares the listed keys and ignores the others. It is satisfied at once if the last run
    // already had these values, so a test should wait for a value that differs from the one
    // before.
    return LvTest::waitFor([&] {
        if (panel->currentImage().isNull())
            return false;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (panel->lastActionProperty().parameters().value(it.key()) != it.value())
                return false;
        return true;
    });
}

// Types a value into a box's spin box as a user does; it is taken after a pause.
void typeInto(CoSliderBox *box, int value)
{
    // The cast is unchecked, so box must be one whose spin box is a QSpinBox.
    auto *spin = static_cast<QSpinBox *>(box->spinBoxWidget());
    spin->setFocus();
    // Selected text is replaced by the first key. Without this, typing 80 into a box showing 50
    // would add digits to the old number.
    spin->selectAll();
    // The digits arrive one by one, so 30 passes through 3. Tests therefore wait for the final
    // value with ranWith().
    QTest::keyClicks(spin, QString::number(value));
}

// The image comes in by value, so the caller's picture keeps its alpha.
QImage opaque(QImage image)
{
    // Setting the alpha bits to 255 leaves the colour bits alone. The pixel stays valid as a
    // premultiplied one, because its colours were no larger than the smaller alpha before.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            KernelHarness::setAt(image, x, y, KernelHarness::at(image, x, y) | 0xff000000u);
    return image;
}

} // namespace

class TstLocalContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Menu entries, action names and the toast are compared with catalogue texts, so these must be
    // loaded before the first test.
    void initTestCase() { QVERIFY(loadTexts()); }

    // The scale has two straight parts that meet at slider 50, threshold 0.1. Below it is (slider
    // - 10) / 40 * 0.1, so 30 gives 0.05. Above it is (slider - 50) / 50 * 0.4 + 0.1, so 75 gives
    // 0.3.
    void thresholdSlider_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<float>("threshold");
        QTest::newRow("10") << 10 << 0.0f;
        QTest::newRow("30") << 30 << 0.05f;
        // 49 and 51 stand on either side of the bend: 39 / 40 * 0.1 = 0.0975 and 1 / 50 * 0.4 +
        // 0.1 = 0.108. A mix-up of the two parts shows here.
        QTest::newRow("49") << 49 << float(39 / 40.0f * 0.1);
        QTest::newRow("51") << 51 << float(1 / 50.0f * 0.4 + 0.1);
        QTest::newRow("75") << 75 << 0.3f;
        QTest::newRow("100") << 100 << 0.5f;
    }
    // A typed threshold runs with its share; the radius goes as it stands.
    void thresholdSlider()
    {
        QFETCH(int, slider);
        QFETCH(float, threshold);
        ContrastEditor e;
        auto *panel = e.open<EditorPropertyLocalLevelEnhancement>(QStringLiteral("LocalLevelEnhancement"));
        QVERIFY(panel);
        // Waits for the opening run first. No row expects a threshold of 0.1, so the wait after
        // typing cannot be met by this run.
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), 0.1f}, {QStringLiteral("radius"), 10.0}}));
        typeInto(panel->thresholdBox(), slider);
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), threshold}}));
        QCOMPARE(sent(panel, "radius").toDouble(), 10.0);
        QCOMPARE(panel->lastActionProperty().actionName(), tr("filter/locallevelenhancement"));
    }

    // Opening shows 50 and 10; the levels move the threshold alone (high: 100,
    // low: 10) and the ticked entry follows the slider; reopening starts over; apply
    // adds one step.
    void localLevelsPanel()
    {
        ContrastEditor e;
        auto *panel = e.open<EditorPropertyLocalLevelEnhancement>(QStringLiteral("LocalLevelEnhancement"));
        QVERIFY(panel);
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), 0.1f}, {QStringLiteral("radius"), 10.0}}));
        QCOMPARE(panel->thresholdBox()->value(), 50.0);
        QCOMPARE(panel->radiusBox()->value(), 10.0);
        // Even the opening values change the picture, unlike a tool that opens with nothing to
        // apply.
        QVERIFY(panel->currentImage() != detailedPhoto());

        typeInto(panel->radiusBox(), 30);
        // The radius is moved off its default first. If a level set the radius too, the 30 checked
        // after the menu choice would be lost.
        QVERIFY(ranWith(panel, {{QStringLiteral("radius"), 30.0}}));
        QStringList ticked;
        QList<QAction *> entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(entries.size(), 3);
        // The middle entry is ticked because the threshold is still 50; the changed radius has no
        // say in it.
        QCOMPARE(ticked, QStringList{tr("filter/mid")});
        entries.at(2)->trigger();
        PresetMenuDriver::close(panel);
        QCOMPARE(panel->thresholdBox()->value(), 100.0);
        QCOMPARE(panel->radiusBox()->value(), 30.0);
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), 0.5f}, {QStringLiteral("radius"), 30.0}}));
        // The list is used for two menus, so the first tick is removed before the second menu is
        // read.
        ticked.clear();
        entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(ticked, QStringList{tr("filter/high")});
        entries.at(0)->trigger();
        PresetMenuDriver::close(panel);
        QCOMPARE(panel->thresholdBox()->value(), 10.0);
        // Slider 10 is the foot of the scale and gives threshold 0.
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), 0.0f}}));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(!panel->isActive());

        HistoryManager *history = e.window.area()->historyManager();
        const int steps = history->undoCount();
        panel = e.open<EditorPropertyLocalLevelEnhancement>(QStringLiteral("LocalLevelEnhancement"));
        // The last run before the cancel had threshold 0 and radius 30, so these values can come
        // just from a new run.
        QVERIFY(ranWith(panel, {{QStringLiteral("threshold"), 0.1f}, {QStringLiteral("radius"), 10.0}}));
        QCOMPARE(panel->radiusBox()->value(), 10.0);
        const QImage preview = panel->currentImage();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(history->undoCount(), steps + 1);
        // For this small photo the applied picture must equal the preview in every pixel. The
        // conversion brings both to one format.
        QCOMPARE(e.window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
    }

    // A radius from a damaged preset is held at 200 by the worker and the kernel.
    void localLevelsRadiusBounded()
    {
        FilterLocalLevelEnhancementWorker worker;
        // Both values lie far above their limits, 200 for the radius and 30 for the threshold.
        const QVariantMap huge{{QStringLiteral("radius"), 1e6}, {QStringLiteral("threshold"), 1000.0}};
        const QVariantMap bounded = worker.parameterSpec().bounded(huge);
        QCOMPARE(bounded.value(QStringLiteral("radius")).toInt(), 200);
        QCOMPARE(bounded.value(QStringLiteral("threshold")).toDouble(), 30.0);
        FilterWorkerControllerHolder holder(3);
        const QImage photo = detailedPhoto(QSize(40, 30));
        // Passes the unbounded map on purpose: the run must succeed, and must give the same image
        // as the limits themselves.
        const auto run = WorkerHarness::process(holder, &worker, photo, huge);
        QCOMPARE(run.result, 0);
        const QVariantMap at200{{QStringLiteral("radius"), 200}, {QStringLiteral("threshold"), 30.0}};
        QCOMPARE(run.image, WorkerHarness::process(holder, &worker, photo, at200).image);
        // The preset levels give the threshold alone.
        QCOMPARE(worker.presetActionProperty().parameters(), (QVariantMap{{QStringLiteral("threshold"), 0.1}}));
        worker.preset()->setLevel(2);
        // Level 2 gives 0.5, the threshold the panel sends for its third menu entry. The map has
        // no radius key, so a preset leaves the radius as it was.
        QCOMPARE(worker.presetActionProperty().parameters(), (QVariantMap{{QStringLiteral("threshold"), 0.5}}));
    }

    void equalizationSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("reduced");
        QTest::addColumn<int>("window"); // for radius 50
        // The shorter side is brought down to 960: 1920 * 960 / 1080 = 1706.7, rounded to 1707.
        // The window is the radius scaled by the shorter reduced side over 960, here 50 * 960 /
        // 960 = 50.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1707, 960) << 50;
        QTest::newRow("1080 x 1920") << QSize(1080, 1920) << QSize(960, 1707) << 50;
        // Already within the limit, so the size stays. The window is 50 * 480 / 960 = 25.
        QTest::newRow("480 x 640") << QSize(480, 640) << QSize(480, 640) << 25;
        // 50 * 10 / 960 is about 0.5, and the window comes out as 1, not 0.
        QTest::newRow("10 x 10") << QSize(10, 10) << QSize(10, 10) << 1;
    }
    void equalizationSizes()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, reduced);
        QFETCH(int, window);
        QCOMPARE(FilterHistogramEqualizationWorker::reducedSize(size), reduced);
        QCOMPARE(FilterHistogramEqualizationWorker::windowSize(size, 50), window);
        FilterHistogramEqualizationWorker worker;
        const QImage image = WorkerHarness::grey(size.width(), size.height(), 90);
        FilterWorkerController controller(2);
        worker.setController(&controller);
        const QImage copy = worker.scaleImage(image, {}, 0, 10);
        QCOMPARE(copy.size(), reduced);
        // Scaling an even grey must leave it at 90; the middle pixel is away from the edges.
        QCOMPARE(QColor(copy.pixel(copy.width() / 2, copy.height() / 2)), QColor(90, 90, 90));
        // The controller was declared after the worker and is destroyed before it, so the worker
        // lets go of the pointer first.
        worker.setController(nullptr);
    }

    void clipLevels()
    {
        QCOMPARE(FilterHistogramEqualizationWorker::clipLevel(0), 0.0);
        // Amounts 5 and 50 lie on one line through 0, at 0.00014 a step. At 100 that line would
        // give 0.014, but 0.04 is expected, so the curve is steeper in the upper half. The
        // tolerance allows for rounding of doubles.
        QVERIFY(qAbs(FilterHistogramEqualizationWorker::clipLevel(5) - 0.0007) < 1e-12);
        QVERIFY(qAbs(FilterHistogramEqualizationWorker::clipLevel(50) - 0.007) < 1e-12);
        QVERIFY(qAbs(FilterHistogramEqualizationWorker::clipLevel(100) - 0.04) < 1e-12);
    }

    // Amount 0 spreads every share: black is lifted to lightness 2; a picture
    // whose distributions would take more than 2 GiB fails without them.
    void equalizationRuns()
    {
        FilterHistogramEqualizationWorker worker;
        FilterWorkerControllerHolder holder(3);
        QImage photo = detailedPhoto(QSize(64, 48));
        // Ten black pixels in a photo whose own values start at 40 give the lift from black a
        // known place to be seen.
        for (int x = 0; x < 10; ++x)
            photo.setPixel(x, 5, qRgb(0, 0, 0));
        const QVariantMap none{{QStringLiteral("amount"), 0}, {QStringLiteral("radius"), 50}};
        const auto lifted = WorkerHarness::process(holder, &worker, photo, none);
        QCOMPARE(lifted.result, 0);
        for (int x = 0; x < 10; ++x)
            QCOMPARE(lifted.image.pixel(x, 5), qRgb(2, 2, 2));
        // A stronger amount and a smaller window give another picture.
        const QVariantMap some{{QStringLiteral("amount"), 50}, {QStringLiteral("radius"), 20}};
        const auto stronger = WorkerHarness::process(holder, &worker, photo, some);
        QCOMPARE(stronger.result, 0);
        QVERIFY(stronger.image != lifted.image);

        // The shorter side is 960, so this picture is not reduced. It has 8.64 million pixels, and
        // about 249 bytes for each are enough to pass 2 GiB.
        const QImage panorama = WorkerHarness::grey(960, 9000, 100);
        const auto failed = WorkerHarness::process(holder, &worker, panorama, some);
        // A failed run returns 1 and a null image, not the source picture.
        QCOMPARE(failed.result, 1);
        QVERIFY(failed.image.isNull());
    }

    // Always opens at 5, 50 and type 0 with the HDR filter's action name; a failed
    // full-size apply says so and changes nothing.
    void equalizationPanel()
    {
        ContrastEditor e;
        auto *panel = e.open<EditorPropertyHistogramEqualization>(QStringLiteral("HistEqualization"));
        QVERIFY(panel);
        const QVariantMap opening{
            {QStringLiteral("amount"), 5.0}, {QStringLiteral("radius"), 50.0}, {QStringLiteral("type"), 0}};
        QVERIFY(ranWith(panel, opening));
        QCOMPARE(panel->lastActionProperty().actionName(), tr("filter/hdr"));
        // The two type buttons exist in the group but are not shown, and the type sent stays 0.
        QVERIFY(!panel->typeGroup()->button(0)->isVisible());
        QVERIFY(!panel->typeGroup()->button(1)->isVisible());
        QVERIFY(panel->presetButton() == nullptr);
        typeInto(panel->amountBox(), 80);
        QVERIFY(ranWith(panel, {{QStringLiteral("amount"), 80.0}}));
        typeInto(panel->radiusBox(), 20);
        // Asks for both values, so a radius run that dropped the typed amount would not pass.
        QVERIFY(ranWith(panel, {{QStringLiteral("amount"), 80.0}, {QStringLiteral("radius"), 20.0}}));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(!panel->isActive());
        panel = e.open<EditorPropertyHistogramEqualization>(QStringLiteral("HistEqualization"));
        // The last run had 80 and 20, so the opening values must come from a new run.
        QVERIFY(ranWith(panel, opening));
        QCOMPARE(panel->amountBox()->value(), 5.0);
        QCOMPARE(panel->radiusBox()->value(), 50.0);

        ContrastEditor tall(WorkerHarness::grey(960, 9000, 100));
        HistoryManager *history = tall.window.area()->historyManager();
        const int steps = history->undoCount();
        panel = tall.open<EditorPropertyHistogramEqualization>(QStringLiteral("HistEqualization"));
        QVERIFY(panel);
        // The preview does succeed on this picture; the apply that follows is what fails, because
        // it works at full size.
        QVERIFY(ranWith(panel, opening));
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(toastShows(tr("editor/applyfailed")));
        // The panel stays open after the failure, so the user keeps the settings. The checks below
        // make sure that neither the history nor the picture changed.
        QVERIFY(panel->isActive());
        QCOMPARE(history->undoCount(), steps);
        QCOMPARE(tall.window.area()->imageSize(), QSize(960, 9000));
        // The toast is reached through a shared function, so it is put away and cannot be taken
        // for a later test's message.
        toast()->hide();
    }

    void blendWorker_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alpha");
        // Six ids with two opacities make twelve rows. The unknown id is there on purpose: the
        // worker and the expected value both have to end at the same mode for it.
        for (const char *mode : {"hardmix", "normal", "screen", "colordodge", "luminosity", "nosuchmode"})
            for (int alpha : {100, 60})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(mode)).arg(alpha)))
                    << QString::fromLatin1(mode) << alpha;
    }
    // Without a blur every pixel is blended with itself as a single pixel is.
    void blendWorker()
    {
        QFETCH(QString, mode);
        QFETCH(int, alpha);
        // The picture has translucent pixels, which the clamp to the alpha below is needed for.
        const QImage src = KernelHarness::randomPremultiplied(31, 7, 5);
        FilterBlendImageWorker worker;
        const QVariantMap parameters{
            {QStringLiteral("blur"), 0}, {QStringLiteral("blend"), mode}, {QStringLiteral("alpha"), alpha}};
        const QImage out = KernelHarness::runWorker(worker, src, parameters);
        const ColorUtil::BlendMode m = ColorUtil::blendModeFromId(mode);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = KernelHarness::at(src, x, y);
                // The pixel is both base and top layer, as the worker's copy equals the source
                // when blur is 0.
                const QRgb b = ColorUtil::blendPixel(p, p, m, alpha);
                const int a = qAlpha(b);
                // In a premultiplied image no colour may exceed the alpha. A blend that gives red
                // 120 at alpha 100 is stored as 100.
                QCOMPARE(KernelHarness::at(out, x, y),
                         qRgba(qMin(qRed(b), a), qMin(qGreen(b), a), qMin(qBlue(b), a), a));
            }
    }

    // Hard mix at 100 posterizes opaque pixels at 128; "normal" and opacity 0 give
    // the (blurred) copy; the blur radius follows the shorter side.
    void blendWorkerCases()
    {
        FilterBlendImageWorker worker;
        // 127 and 128 sit on either side of the limit: 127 becomes 0 and 128 becomes 255. The
        // second pixel adds the far values, 255 and 1.
        const QImage levels = KernelFixtures::rowOf({qRgb(127, 128, 0), qRgb(255, 1, 200)});
        const QImage posterized = KernelHarness::runWorker(
            worker, levels,
            {{QStringLiteral("blur"), 0}, {QStringLiteral("blend"), QStringLiteral("hardmix")}, {QStringLiteral("alpha"), 100}});
        QCOMPARE(KernelHarness::pixelsOf(posterized), (QList<QRgb>{qRgb(0, 255, 0), qRgb(255, 0, 255)}));

        // With alpha 255 the clamp to the alpha can never take effect, so the results below depend
        // on blur, mode and opacity alone.
        const QImage src = opaque(KernelHarness::randomPremultiplied(120, 80, 9));
        auto blended = [&](int blur, const char *mode, int alpha) {
            return KernelHarness::runWorker(worker, src,
                                            {{QStringLiteral("blur"), blur},
                                             {QStringLiteral("blend"), QString::fromLatin1(mode)},
                                             {QStringLiteral("alpha"), alpha}});
        };
        // Without a blur both layers are equal, and mixing equal pixels at 70 gives the same
        // pixel.
        QCOMPARE(blended(0, "normal", 70), src);
        // At opacity 0 the hard mix has no share in the result, so what is left is the blurred
        // copy. The next check makes sure that the blur did something.
        const QImage blurredCopy = blended(10, "hardmix", 0);
        QVERIFY(blurredCopy != src);
        QCOMPARE(blended(10, "normal", 100), blurredCopy);

        // The radius grows with the shorter side over 960: 2000 / 960 * 10 is about 20.8. The
        // longer side, 3000, plays no part.
        QCOMPARE(FilterBlendImageWorker::blurRadius(QSize(3000, 2000), 10), 2000 / 960.0 * 10);
        const QImage large = opaque(KernelHarness::randomPremultiplied(3000, 2000, 4));
        FilterWorkerController controller(3);
        // Runs the blur kernel directly with the scaled radius. A worker that used the plain 10
        // would give a different picture.
        const QImage byKernel = KernelHarness::run(controller, QStringLiteral("Blur"), KernelHarness::Bands::RowsThenColumns,
                                                   large, {{QStringLiteral("radius"), 2000 / 960.0 * 10}});
        const QImage byWorker = KernelHarness::runWorker(
            worker, large,
            {{QStringLiteral("blur"), 10}, {QStringLiteral("blend"), QStringLiteral("normal")}, {QStringLiteral("alpha"), 100}});
        QVERIFY(KernelHarness::firstDifference(byWorker, byKernel).isEmpty());
        // The worker is also looked up by name, since code that knows just the id must be able to
        // create it.
        QVERIFY(FilterWorkerRegistry::contains(QStringLiteral("FilterBlendImageWorker")));
    }
};

LV_TEST_CLASS(TstLocalContrast)
#include "tst_localcontrast.moc"
