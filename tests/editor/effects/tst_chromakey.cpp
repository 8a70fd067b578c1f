// The chroma key tool: keying by hue range and by L*a*b* distance, the kept table
// and its progress, and the panel in an editor tab driven by picks, swatches,
// types, the mask and reset.
#include "../adjust/ColorFixtures.h"
#include "../adjust/ColorPickDriver.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"

#include "CoHueSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyChromakey.h"
#include "FilterChromakeyWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>

#include <atomic>
#include <thread>

using ColorPickDriver::PickEditor;
using KernelHarness::at;

namespace {

// Builds the worker's parameter map. The four hr values bound a hue range that wraps through 0:
// pixels from 345 through 0 to 15 go fully, and the stretches 315 to 345 and 15 to 45 are the
// ramps to untouched. They are sent with the distance types too, which are steered by tolerance
// and feathering instead.
QVariantMap chromaKeying(QRgb key, int type, int tolerance = 50, int feathering = 50)
{
    return {{QStringLiteral("color"), uint(key)},     {QStringLiteral("type"), type},
            {QStringLiteral("tolerance"), tolerance}, {QStringLiteral("feathering"), feathering},
            {QStringLiteral("hr0"), 315},             {QStringLiteral("hr1"), 345},
            {QStringLiteral("hr2"), 15},              {QStringLiteral("hr3"), 45}};
}

// One row with a pixel per colour, so x in the result is the index in the list. The colours passed
// are opaque, which makes their plain and premultiplied values the same.
QImage chromaRow(const QList<QRgb> &pixels)
{
    QImage image(pixels.size(), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < pixels.size(); ++x)
        KernelHarness::setAt(image, x, 0, pixels.at(x));
    return image;
}

// A new worker for each call has no kept table, so its result can serve as the reference for a
// worker that is reused.
QImage chromaKeyed(const QImage &image, const QVariantMap &parameters)
{
    FilterChromakeyWorker fresh;
    return KernelHarness::runWorker(fresh, image, parameters);
}

// A grey photo with a red, a green and a dark red pixel.
const QPoint kChromaRed(3, 2), kChromaGreen(10, 5), kChromaDark(20, 12);
// The three marked pixels are the only coloured ones; the grey 128 around them shows whether a key
// spares what it should.
QImage chromaPhoto()
{
    QImage photo = WorkerHarness::grey(30, 20, 128);
    KernelHarness::setAt(photo, kChromaRed.x(), kChromaRed.y(), qRgb(255, 0, 0));
    KernelHarness::setAt(photo, kChromaGreen.x(), kChromaGreen.y(), qRgb(0, 255, 0));
    KernelHarness::setAt(photo, kChromaDark.x(), kChromaDark.y(), qRgb(40, 10, 10));
    return photo;
}

// getHue fills four ints by reference; as a list they compare in one step and a failure prints
// them together.
QList<int> chromaHandles(CoHueSlider *slider)
{
    int a, b, c, d;
    slider->getHue(a, b, c, d);
    return {a, b, c, d};
}

} // namespace

// The first four tests run the worker directly on small images; the last three open the panel in
// an editor and count finished runs. Each editor test builds its own editor, so no picked key or
// undo step carries over.
class TstChromakey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The default red range wraps through 0: reds on both sides go, orange on the
    // falling edge goes half, greys stay.
    void hueRange()
    {
        // The hues are about 350, 10 and 30, then a grey without a hue, then 240.
        const QImage src = chromaRow({qRgb(255, 0, 42), qRgb(255, 42, 0), qRgb(255, 128, 0), qRgb(128, 128, 128),
                                      qRgb(0, 0, 255)});
        const QImage out = chromaKeyed(src, chromaKeying(qRgb(255, 0, 0), 0));
        // 0u means colour and alpha are all zero, which is how a fully keyed pixel looks in
        // premultiplied form.
        QCOMPARE(at(out, 0, 0), 0u);
        QCOMPARE(at(out, 1, 0), 0u);
        // Hue 30 is midway between 15 and 45, so about half the alpha is left. The colour shrinks
        // with it: red 255 becomes 127 and green 128 becomes 128 * 127 / 255, about 64.
        QCOMPARE(at(out, 2, 0), qRgba(127, 64, 0, 127));
        QCOMPARE(at(out, 3, 0), at(src, 3, 0));
        QCOMPARE(at(out, 4, 0), at(src, 4, 0));
    }

    // Distance keying of a green key: the key goes, red stays; without feathering
    // every pixel is the source or transparent; tolerance 1 still keys the key.
    void distance_data()
    {
        // Type 0 is the hue range and has its own test, so the rows begin at 1.
        QTest::addColumn<int>("type");
        QTest::newRow("CIE76") << 1;
        QTest::newRow("CIE94") << 2;
        QTest::newRow("CIEDE2000") << 3;
        QTest::newRow("CMC") << 4;
    }
    void distance()
    {
        QFETCH(int, type);
        const QRgb green = qRgb(0, 255, 0);
        const QImage field = KernelHarness::randomPremultiplied(24, 16, 7);
        QImage src = field;
        KernelHarness::setAt(src, 0, 0, green);
        KernelHarness::setAt(src, 1, 0, qRgb(255, 0, 0));
        // The bottom row runs from the key itself at x 0 to (230, 255, 115) at x 23, giving
        // colours at growing distances from the key.
        for (int x = 0; x < 24; ++x)
            KernelHarness::setAt(src, x, 15, qRgb(10 * x, 255, 5 * x));
        const QImage soft = chromaKeyed(src, chromaKeying(green, type));
        QCOMPARE(at(soft, 0, 0), 0u);
        QCOMPARE(at(soft, 1, 0), at(src, 1, 0));

        // With feathering 0 there is no ramp, so a pixel with partly reduced alpha would fail the
        // check below.
        const QImage hard = chromaKeyed(src, chromaKeying(green, type, 50, 0));
        int keyed = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(hard, x, y);
                QVERIFY2(p == at(src, x, y) || p == 0u, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                keyed += p == 0u;
            }
        // The key colour stands at (0, 0) and at (0, 15), so at least two pixels are counted.
        QVERIFY(keyed > 1);

        const QImage narrow = chromaKeyed(src, chromaKeying(green, type, 1, 50));
        QCOMPARE(at(narrow, 0, 0), 0u);
        QCOMPARE(at(narrow, 1, 0), at(src, 1, 0));
    }

    // The first distance run makes the table; a tolerance or type change only keys
    // (its progress starts at the bottom); another picture of the same size and a
    // reset make it again.
    void keptTable()
    {
        const QImage a = KernelHarness::randomPremultiplied(20, 12, 3);
        // The mirrored picture has the same size and the same colours in other places, so a table
        // kept from the first picture would key the wrong pixels.
        const QImage b = a.mirrored(true, false);
        const QRgb key = at(a, 4, 4);
        // The references are made before the recorder exists, so their kernel runs are not among
        // those it lists.
        const QImage aFirst = chromaKeyed(a, chromaKeying(key, 1)), bFirst = chromaKeyed(b, chromaKeying(key, 1));
        QList<QImage> aLater;
        // The order of types must match the loop further down, which takes these results by a
        // running index.
        for (int type : {2, 3, 4, 1})
            aLater << chromaKeyed(a, chromaKeying(key, type, 70, 20));
        ColorFixtures::KernelRecorder recorder({QStringLiteral("Rgb2LAB"), QStringLiteral("ChromakeyDistance")});
        FilterChromakeyWorker worker;
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, a, chromaKeying(key, 1)), aFirst),
                 QString());
        QList<ColorFixtures::KernelRun> runs = recorder.runs();
        QCOMPARE(recorder.kernels(), QStringList({"Rgb2LAB", "ChromakeyDistance"}));
        // When the table has to be made, the conversion takes most of the progress and the
        // distance kernel starts at 90 or later.
        QVERIFY2(runs[1].from >= 90, qPrintable(QString::number(runs[1].from)));

        int later = 0;
        for (int type : {2, 3, 4, 1}) {
            // The recorder collects runs until it is cleared, so each pass starts with an empty
            // list and sees only its own kernels.
            recorder.clear();
            const QVariantMap p = chromaKeying(key, type, 70, 20);
            QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, a, p), aLater.at(later++)),
                     QString());
            runs = recorder.runs();
            QCOMPARE(recorder.kernels(), QStringList({"ChromakeyDistance"}));
            // Without the conversion the same kernel covers the progress from a lower start.
            QVERIFY2(runs[0].from < 90, qPrintable(QString::number(runs[0].from)));
        }

        recorder.clear();
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, b, chromaKeying(key, 1)), bFirst),
                 QString());
        QCOMPARE(recorder.kernels(), QStringList({"Rgb2LAB", "ChromakeyDistance"}));
        // The picture and parameters stay the same here, so the reset alone accounts for the
        // conversion running again.
        worker.reset(QVariant());
        recorder.clear();
        KernelHarness::runWorker(worker, b, chromaKeying(key, 1));
        QCOMPARE(recorder.kernels(), QStringList({"Rgb2LAB", "ChromakeyDistance"}));
    }

    // Resets from another thread while runs on two pictures alternate: every result
    // is the one of its own picture.
    void resetDuringRuns()
    {
        const QImage a = KernelHarness::randomPremultiplied(64, 48, 11);
        const QImage b = a.mirrored(true, true);
        const QVariantMap p = chromaKeying(at(a, 10, 10), 1, 80, 50);
        // Both references are finished before the resetting thread starts.
        const QImage expectA = chromaKeyed(a, p), expectB = chromaKeyed(b, p);
        FilterChromakeyWorker worker;
        std::atomic<bool> done{false};
        // The thread resets without pause, so resets can land at any point of a run. It holds
        // references to the worker and the flag, and must be joined before they go out of scope.
        std::thread resetter([&] {
            while (!done)
                worker.reset(QVariant());
        });
        for (int i = 0; i < 12; ++i) {
            // Alternating the pictures means each run follows one on the other picture, so a table
            // left over would show as a difference.
            const bool useA = i % 2 == 0;
            const QImage out = KernelHarness::runWorker(worker, useA ? a : b, p);
            if (KernelHarness::firstDifference(out, useA ? expectA : expectB) != QString()) {
                // QFAIL returns from the function, and destroying a thread that is still joinable
                // ends the program, so the thread is stopped and joined first.
                done = true;
                resetter.join();
                QFAIL(qPrintable(QStringLiteral("run %1").arg(i)));
            }
        }
        done = true;
        resetter.join();
    }

    // The panel: nothing runs before a key colour, a press outside the photo does
    // nothing, a pick runs once in mode 0 and centres the range on the key.
    void pickAndRange()
    {
        const QImage photo = chromaPhoto();
        PickEditor e(photo);
        auto *panel = e.open<EditorPropertyChromakey>("Chromakey");
        QVERIFY(panel);
        QVERIFY(!(panel->flags() & EditorPropertyWidget::ViewCompareFlag));
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel->sliderFrame()->isEnabled());
        QVERIFY(panel->typeGroup()->button(1)->isChecked());
        QVERIFY(panel->toleranceBox()->isVisibleTo(panel) && panel->hueSlider()->isHidden());

        // The type may be changed before a key exists. It starts no run, but the first pick below
        // sends this type 2.
        panel->typeGroup()->button(2)->click();
        // That nothing ran can only be seen after giving a run time to finish.
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 0);
        e.press(e.viewPoint(QPoint(-3, -3)));
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 0);

        e.pick(kChromaRed);
        QVERIFY(e.runsFinished(1));
        // The extra wait would reveal a second run started by the same pick.
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 1);
        QCOMPARE(panel->mode(), 0);
        QVERIFY(panel->isPicked());
        const QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("color").toUInt(), uint(qRgb(255, 0, 0)));
        QCOMPARE(sent.value("type").toInt(), 2);
        QCOMPARE(at(panel->currentImage(), kChromaRed.x(), kChromaRed.y()), 0u);
        QCOMPARE(at(panel->currentImage(), 0, 0), at(photo, 0, 0));
        // The handles lie 45 and 15 degrees either side of the key's hue. For red at 0 the lower
        // two wrap to 315 and 345.
        QCOMPARE(chromaHandles(panel->hueSlider()), QList<int>({315, 345, 15, 45}));
        QVERIFY(panel->applyButton()->isEnabled() && panel->sliderFrame()->isEnabled());

        // Green swatch: hue 120.
        panel->modeGroup()->button(5)->click();
        QVERIFY(e.runsFinished(2));
        QCOMPARE(panel->hueSlider()->mode(), CoHueSliderMode::Hue);
        // 120 - 45, 120 - 15, 120 + 15 and 120 + 45.
        QCOMPARE(chromaHandles(panel->hueSlider()), QList<int>({75, 105, 135, 165}));
        QCOMPARE(at(panel->currentImage(), kChromaGreen.x(), kChromaGreen.y()), 0u);

        panel->modeGroup()->button(EditorPropertyChromakey::WhiteMode)->click();
        QVERIFY(e.runsFinished(3));
        QCOMPARE(panel->hueSlider()->mode(), CoHueSliderMode::Brightness);
        // In brightness mode the upper handles are not wrapped at 360, so they read 375 and 405
        // where the hue range has 15 and 45.
        QCOMPARE(chromaHandles(panel->hueSlider()), QList<int>({315, 345, 375, 405}));

        // A dark pick keys by brightness with type 0.
        e.pick(kChromaDark);
        QVERIFY(e.runsFinished(4));
        QCOMPARE(panel->hueSlider()->mode(), CoHueSliderMode::Brightness);
        panel->typeGroup()->button(0)->click();
        QVERIFY(e.runsFinished(5));
        QVERIFY(panel->hueSlider()->isVisibleTo(panel) && panel->toleranceBox()->isHidden());
        // The brightness range keys the dark pixel fully; the hue range would spare
        // it as dark.
        QCOMPARE(at(panel->currentImage(), kChromaDark.x(), kChromaDark.y()), 0u);
        QCOMPARE(at(panel->currentImage(), 0, 0), at(photo, 0, 0));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // The mask starts from the keyed pixels and locks the key; reset shows the
    // source again and keeps type and sliders.
    void maskAndReset()
    {
        const QImage photo = chromaPhoto();
        PickEditor e(photo);
        auto *panel = e.open<EditorPropertyChromakey>("Chromakey");
        QVERIFY(panel);
        panel->typeGroup()->button(3)->click();
        e.pick(kChromaGreen);
        QVERIFY(e.runsFinished(1));
        // A deep copy keeps the keyed picture for the comparison below, whatever the panel does
        // with its own image afterwards.
        const QImage out = panel->currentImage().copy();

        EditorMaskControlFrame *mask = e.maskFrame(panel);
        mask->enableTextButton()->click();
        QVERIFY(e.runsFinished(2));
        QVERIFY(!panel->topFrame()->isEnabled() && !panel->resetButton()->isEnabled());
        // The request to make the mask must not stay in the parameters of the last action.
        QVERIFY(!panel->lastActionProperty().parameters().contains("makeMaskBitmapImage"));
        const QImage bitmap = panel->maskSource()->bitmapImage();
        QCOMPARE(bitmap.size(), photo.size());
        // The mask is one byte per pixel and is 255 exactly where keying changed the photo, so a
        // partly keyed pixel counts as well.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                QVERIFY2((bitmap.constScanLine(y)[x] == 255) == (at(out, x, y) != at(photo, x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Without a changed pixel the loop above would also pass on an empty mask.
        QVERIFY(at(out, kChromaGreen.x(), kChromaGreen.y()) != at(photo, kChromaGreen.x(), kChromaGreen.y()));

        mask->enableButton()->click();
        QVERIFY(!panel->isMaskActivated());
        QTest::qWait(200);
        // The count is still 2, so switching the mask off did not run the worker again.
        QCOMPARE(e.finishedRuns(), 2);
        QVERIFY(panel->topFrame()->isEnabled() && panel->resetButton()->isEnabled());

        panel->resetButton()->click();
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), photo), QString());
        QCOMPARE(panel->mode(), 0);
        QVERIFY(!panel->isPicked());
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(panel->typeGroup()->button(3)->isChecked());
        QCOMPARE(panel->type(), 3);
        // The range is the one around hue 0 again, not one around the picked green at 120.
        QCOMPARE(chromaHandles(panel->hueSlider()), QList<int>({315, 345, 15, 45}));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // A pick and apply leave one undo step.
    void applyIsOneStep()
    {
        PickEditor e(chromaPhoto());
        auto *panel = e.open<EditorPropertyChromakey>("Chromakey");
        QVERIFY(panel);
        // Counted after the panel is open, so only what the pick and Apply add is measured.
        const int before = e.undoCount();
        e.pick(kChromaGreen);
        QVERIFY(e.runsFinished(1));
        panel->applyButton()->click();
        // Both conditions are polled together, since the step and the closing of the panel need
        // not be complete when click returns.
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1 && !panel->isActive(); }));
    }
};

LV_TEST_CLASS(TstChromakey)
#include "tst_chromakey.moc"
