// The magic colour worker (its passes as chains of the dehaze kernels, its three
// cached stages, the preset), the colour worker's use of it, and its panel in an
// editor tab.
#include "ColorFixtures.h"
#include "EditorTabDoubles.h"

#include "../kernels/KernelHarness.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyMagicColor.h"
#include "FilterColorWorker.h"
#include "FilterMagicColorWorker.h"
#include "FilterWorkerPreset.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

using namespace EditorTest;
using ColorFixtures::KernelRecorder;
using ColorFixtures::KernelRun;

namespace {

// A hazy scene: colours lifted toward a light grey that thickens upwards, with one
// black pixel (so the inverted photo's channel reaches 255 wherever it is padded).
QImage magicPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // Integer steps: the top row gets 30 + 110 = 140, and the last of 60 rows gets 30 + 110 /
        // 60 = 31, so haze is never below 30.
        const int haze = 30 + 110 * (h - y) / h;
        for (int x = 0; x < w; ++x) {
            // The moduli are coprime-looking strides cut off at 220, 190 and 150, so neighbouring
            // pixels differ sharply, and seed shifts the pattern to give another photo of the same
            // size.
            const int r = (x * 13 + seed * 29) % 220, g = (y * 7 + x * 3 + seed) % 190, b = (x * y + seed * 5) % 150;
            // Moves a channel toward 210 by haze / 255. At haze 140, 0 becomes 210 * 140 / 255 =
            // 115 and 219 drops to 215, so the result stays within a byte without clamping.
            auto lift = [haze](int c) { return c + (210 - c) * haze / 255; };
            KernelHarness::setAt(image, x, y, qRgb(lift(r), lift(g), lift(b)));
        }
    }
    // Lifted channels are at least 210 * 30 / 255 = 24, so this is the one pixel with zero
    // channels. oddWidthsReadNoPadding relies on it: the black it pads with must not bring in a
    // darker value than the photo already has.
    KernelHarness::setAt(image, w / 2, h / 2, qRgb(0, 0, 0));
    return image;
}

// Skin colours under a light haze.
QImage skinPhoto()
{
    // Red stays in 200 to 211, green in 150 to 165 and blue in 120 to 139, so every pixel keeps
    // the order red, green, blue.
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            KernelHarness::setAt(image, x, y, qRgb(200 + x / 4, 150 + y / 2, 120 + (x + y) / 4));
    return image;
}

// Passes a buffer to a kernel through its parameter map. The variant holds only the address, so
// the buffer has to outlive the run that uses it.
QVariant magicAddress(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// The kernels a magic colour run may use.
const QStringList kMagicKernels{"DehazeDarkest", "DehazeNogpu", "Dehaze"};

// "kernel" or "kernel inverse" for the recorded requests of one kernel.
QStringList magicRequests(const KernelRecorder &recorder, const QString &kernel)
{
    // Keeps the recorded order within one kernel, but says nothing of the order between kernels.
    // The name must match exactly, so asking for "Dehaze" does not list "DehazeNogpu" runs. Runs
    // with pass 2 are left out, and a band without an "inverse" key counts as not inverted.
    QStringList out;
    for (const KernelRun &run : recorder.runs())
        if (run.kernel == kernel && run.pass != 2)
            out << (run.band.value("inverse").toBool() ? kernel + " inverse" : kernel);
    return out;
}

// Tolerance and smooth are fixed, so two runs that use this map can differ only in the amounts and
// the skin tone switch.
QVariantMap magicMap(int dark, int bright, bool skintones = true)
{
    return {{"amountDrk", dark}, {"amountBrt", bright}, {"tolerance", 40}, {"skintones", skintones},
            {"smooth", false}};
}

} // namespace

// The worker tests mostly compare its output with the same result reached another way: a chain of
// kernels built by hand, a fresh worker, or a padded photo. The panel tests open the tool in a
// real editor window and wait for its runs, because results arrive asynchronously.
class TstMagicColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here stops Qt Test from running any of the tests below.
    void initTestCase() { QVERIFY(loadTexts()); }
    // Runs after each test, also one that left early on a failed check, so the global switch set
    // by panelTestingRows cannot show the testing rows in another test's panel.
    void cleanup() { CoSettings::setTesting(false); }

    // Level names and values are offset: index 0 is named "10%" and has the value 5, index 9 is
    // named "100%" and has the value 95.
    void presetLevels()
    {
        FilterMagicColorWorker worker;
        FilterWorkerPreset *preset = worker.preset();
        QVERIFY(preset);
        QCOMPARE(preset->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(preset->levelName(i, false), QStringLiteral("%1%").arg(10 * (i + 1)));
            QCOMPARE(preset->levelValue(i), 10 * i + 5);
        }
        worker.resetPreset();
        // 85 is the value of index 8, the level named "90%". One level sets the overall amount and
        // both separate amounts alike.
        QCOMPARE(worker.presetActionProperty().parameters(),
                 (QVariantMap{{"amount", 85}, {"amountDrk", 85}, {"amountBrt", 85}}));
    }

    // Brightening alone: the inverted photo's dark channel, its largest byte, and
    // one inverted dehaze pass of the photo itself.
    void brighteningAloneIsOneInvertedPass()
    {
        const QImage photo = magicPhoto(90, 60, 1);
        const int w = photo.width(), h = photo.height();
        // One byte per pixel with no row padding: 90 * 60 = 5400 bytes.
        std::vector<unsigned char> channel(size_t(w * h));
        QImage expected;
        {
            FilterWorkerController controller(3);
            KernelHarness::run(controller, "DehazeDarkest", FilterParamSpec::Bands::Rows, photo,
                               {{"inverse", true}, {"dst", magicAddress(channel.data())}});
            // Has to be read after the first kernel has filled the channel and before the second,
            // which takes it as a parameter.
            const int airlight = *std::max_element(channel.begin(), channel.end());
            // Amount, tolerance and skintones repeat what magicMap(0, 60) gives the worker below;
            // change them together or the images no longer match.
            expected = KernelHarness::run(controller, "DehazeNogpu", FilterParamSpec::Bands::Rows, photo,
                                          {{"type", 8}, {"dark", magicAddress(channel.data())},
                                           {"airlight", airlight}, {"amount", 60}, {"tolerance", 40},
                                           {"skintones", true}, {"inverse", true}},
                                          QImage(photo.size(), photo.format()));
        }
        // Without this, a worker that returned the photo untouched could pass the comparison
        // below.
        QVERIFY(expected != photo);

        // Created after the hand-built chain, so that only the worker's own requests are recorded.
        KernelRecorder recorder(kMagicKernels);
        FilterMagicColorWorker worker;
        const QImage out = KernelHarness::runWorker(worker, photo, magicMap(0, 60));
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
        QCOMPARE(magicRequests(recorder, "Dehaze"), QStringList{"Dehaze inverse"});
    }

    // Both amounts 0: the photo itself comes back.
    void nothingAskedReturnsThePhoto()
    {
        const QImage photo = magicPhoto(40, 30, 2);
        FilterMagicColorWorker worker;
        // Equal cache keys mean shared image data, which is stricter than equal pixels: a copy of
        // the photo would fail.
        QCOMPARE(KernelHarness::runWorker(worker, photo, magicMap(0, 0)).cacheKey(), photo.cacheKey());
    }

    // The bright amount alone reruns only the brightening kernel; the darkening
    // amount reruns the darkening pass and the bright channel made from it. Each
    // rerun gives what a fresh worker gives.
    void stagesRerunWhatChanged()
    {
        // The first run fills every stage: the photo's dark channel, the darkened photo, the
        // inverted channel of that, then the brightening.
        const QImage photo = magicPhoto(80, 50, 3);
        KernelRecorder recorder(kMagicKernels);
        FilterMagicColorWorker worker;
        KernelHarness::runWorker(worker, photo, magicMap(50, 50));
        QCOMPARE(magicRequests(recorder, "DehazeDarkest"), (QStringList{"DehazeDarkest", "DehazeDarkest inverse"}));
        QCOMPARE(magicRequests(recorder, "Dehaze"), (QStringList{"Dehaze", "Dehaze inverse"}));

        // The rows run in order on one worker, so each depends on what the row before left cached.
        // The plain "DehazeDarkest" is in no row, since the photo's own channel does not depend on
        // the amounts. With dark 0 the inverted channel is made anew, now from the photo itself.
        // The last row darkens again although 60 was used two rows earlier, as a stage holds only
        // its latest result.
        const struct
        {
            QVariantMap parameters;
            QStringList darkest;
            QStringList dehaze;
        } steps[] = {
            {magicMap(50, 70), {}, {"Dehaze inverse"}},
            {magicMap(60, 70), {"DehazeDarkest inverse"}, {"Dehaze", "Dehaze inverse"}},
            {magicMap(0, 70), {"DehazeDarkest inverse"}, {"Dehaze inverse"}},
            {magicMap(60, 0), {}, {"Dehaze"}},
        };
        for (const auto &step : steps) {
            // Drops the requests of the step before, including those of its fresh worker.
            recorder.clear();
            const QImage out = KernelHarness::runWorker(worker, photo, step.parameters);
            QCOMPARE(magicRequests(recorder, "DehazeDarkest"), step.darkest);
            QCOMPARE(magicRequests(recorder, "Dehaze"), step.dehaze);
            // Run only after the recorded lists are checked, because the recorder picks up this
            // worker's kernels too.
            FilterMagicColorWorker fresh;
            QCOMPARE(KernelHarness::firstDifference(out, KernelHarness::runWorker(fresh, photo, step.parameters)),
                     QString());
        }
    }

    void skinTonesProtectionChangesDarkening()
    {
        const QImage photo = skinPhoto();
        FilterMagicColorWorker worker;
        // Both runs use one worker and differ only in the switch, so the darkened stage must also
        // be redone when skintones changes; a cache that looked at the amounts alone would return
        // the first image twice.
        const QImage plain = KernelHarness::runWorker(worker, photo, magicMap(80, 0, false));
        const QImage kept = KernelHarness::runWorker(worker, photo, magicMap(80, 0, true));
        QVERIFY(plain != photo);
        QVERIFY(KernelHarness::firstDifference(plain, kept) != QString());
    }

    // The channels are width x height bytes: a photo 37 wide gives the columns of
    // the same photo padded with black to 40.
    void oddWidthsReadNoPadding()
    {
        // 37 is not a multiple of four. If rows of a channel were taken as 40 bytes long, row 1
        // would be read from byte 40 instead of 37, and each further row would be off by three
        // more.
        const QImage photo = magicPhoto(37, 5, 4);
        QImage padded(40, 5, QImage::Format_ARGB32_Premultiplied);
        padded.fill(qRgb(0, 0, 0));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x)
                KernelHarness::setAt(padded, x, y, KernelHarness::at(photo, x, y));
        FilterMagicColorWorker narrow, wide;
        const QImage a = KernelHarness::runWorker(narrow, photo, magicMap(70, 40));
        const QImage b = KernelHarness::runWorker(wide, padded, magicMap(70, 40));
        QVERIFY(a != photo);
        // Only the 37 columns of the photo are compared; the black ones on the right are cut away.
        QCOMPARE(KernelHarness::firstDifference(a, b.copy(0, 0, 37, 5)), QString());
    }

    // Two photos of one size, one after the other without a reset (as the history
    // replays them), each get their own result.
    void eachPhotoGetsItsOwnStages()
    {
        // Same size and same parameters, so only the pixels tell the two photos apart. A cache
        // keyed on size or amounts would give the second photo the stages of the first.
        const QImage a = magicPhoto(60, 40, 5);
        const QImage b = magicPhoto(60, 40, 11);
        FilterMagicColorWorker kept;
        const QImage onA = KernelHarness::runWorker(kept, a, magicMap(60, 40));
        const QImage onB = KernelHarness::runWorker(kept, b, magicMap(60, 40));
        FilterMagicColorWorker fresh;
        QCOMPARE(KernelHarness::firstDifference(onB, KernelHarness::runWorker(fresh, b, magicMap(60, 40))), QString());
        QVERIFY(onA != onB);
    }

    void colorWorkerRunsIt()
    {
        const QImage photo = magicPhoto(64, 48, 6);
        // The amounts are present in both maps and only the "magiccolor" key is added to the
        // second, so a difference shows that this key switches the pass on.
        const QVariantMap off{{"mode", "Color"}, {"magiccolor/amountDrk", 60}, {"magiccolor/amountBrt", 40}};
        QVariantMap on = off;
        on.insert("magiccolor", true);
        FilterColorWorker worker;
        const QImage without = KernelHarness::runWorker(worker, photo, off);
        const QImage with = KernelHarness::runWorker(worker, photo, on);
        QVERIFY(!with.isNull());
        QVERIFY(KernelHarness::firstDifference(with, without) != QString());
        QVERIFY(KernelHarness::firstDifference(with, photo) != QString());
    }

    // Opening runs once with the starting values, the testing rows hidden; both
    // amounts at 0 disable Apply.
    void panelAsAUserDrivesIt()
    {
        // Declared before the window and therefore destroyed after it.
        ModeSlots modes;
        Window window;
        window.open(magicPhoto(240, 160, 7));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("MagicColor"));
        auto *panel = qobject_cast<EditorPropertyMagicColor *>(box->currentWidget());
        QVERIFY(panel);
        // Returns the last parameters without the keys that start with an underscore, so that they
        // can be compared as a whole map. keys() gives a separate list, so removing entries does
        // not disturb the loop.
        auto sent = [&] {
            QVariantMap p = panel->lastActionProperty().parameters();
            for (const QString &key : p.keys())
                if (key.startsWith(QLatin1Char('_')))
                    p.remove(key);
            return p;
        };
        // The comparison is for the whole map, so it also requires that no "cutoff" is sent while
        // the testing rows are hidden.
        const QVariantMap start{{"amountDrk", 50.0}, {"amountBrt", 50.0}, {"tolerance", 40.0},
                                {"skintones", true}, {"smooth", false}, {"mode", QString()}};
        QVERIFY(LvTest::waitFor([&] { return sent() == start && !panel->currentImage().isNull(); }));
        QVERIFY(panel->currentImage() != window.area()->qImage());
        QVERIFY(panel->skinTonesBox()->isVisible());
        QVERIFY(!panel->smoothBox()->isVisible());
        QVERIFY(!panel->toleranceBox()->isVisible());
        QVERIFY(!panel->cutoffBox()->isVisible());
        QVERIFY(panel->applyButton()->isEnabled());

        // Clicks near the left edge, on the check indicator, because a check box ignores clicks in
        // the empty space beyond its label.
        QTest::mouseClick(panel->skinTonesBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, panel->skinTonesBox()->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return sent().value("skintones") == false; }));

        // Setting bright to 0 while dark is 50 makes the distance 50. Dark 0 then asks for a
        // bright value of -50, which is held at 0, so both end at 0.
        panel->brightBox()->setValue(0);
        panel->darkBox()->setValue(0);
        QVERIFY(LvTest::waitFor([&] {
            return sent().value("amountDrk").toInt() == 0 && sent().value("amountBrt").toInt() == 0;
        }));
        QVERIFY(!panel->applyButton()->isEnabled());
        QVERIFY(LvTest::waitFor([&] { return panel->currentImage() == panel->sourceImage(); }));
        box->hidePropertyWidget();
    }

    // The brightening row follows the darkening row at the distance last set on it.
    void linkedAmounts_data()
    {
        QTest::addColumn<int>("brightAt50"); // sets the distance
        QTest::addColumn<int>("dark");
        QTest::addColumn<int>("bright");
        // The distance is 50 minus the first column, and bright becomes dark minus that distance,
        // held to 0 to 100: 80 - 30 = 50, 20 - 30 = -10 gives 0, and 100 + 20 = 120 gives 100.
        QTest::newRow("offset 30, dark 80") << 20 << 80 << 50;
        QTest::newRow("offset 30, dark 20") << 20 << 20 << 0;
        QTest::newRow("offset -20, dark 100") << 70 << 100 << 100;
    }
    void linkedAmounts()
    {
        QFETCH(int, brightAt50);
        QFETCH(int, dark);
        QFETCH(int, bright);
        ModeSlots modes;
        Window window;
        window.open(magicPhoto(120, 80, 8));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("MagicColor"));
        auto *panel = qobject_cast<EditorPropertyMagicColor *>(box->currentWidget());
        QVERIFY(panel);
        // Lets the opening run finish first, so that it does not overlap the changes made next.
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }));
        panel->brightBox()->setValue(brightAt50);
        QCOMPARE(panel->linkOffset(), 50 - brightAt50);
        panel->darkBox()->setValue(dark);
        // Checked without waiting: the bright row must have moved by the time setValue on the dark
        // row returns.
        QCOMPARE(panel->brightBox()->value(), double(bright));
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("amountDrk").toInt() == dark &&
                   panel->lastActionProperty().value("amountBrt").toInt() == bright;
        }));
        box->hidePropertyWidget();
    }

    // While the darkening handle is dragged the brightening row already follows.
    void brightFollowsADrag()
    {
        ModeSlots modes;
        Window window;
        window.open(magicPhoto(120, 80, 9));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("MagicColor"));
        auto *panel = qobject_cast<EditorPropertyMagicColor *>(box->currentWidget());
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }));
        // Dark starts at 50, so this sets the distance to 10.
        panel->brightBox()->setValue(40);
        CoSlider *slider = panel->darkBox()->sliderWidget();
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
        const QPoint at(slider->width() * 9 / 10, y);
        // In a move event button() is NoButton, and the held button is found in buttons(); without
        // the left button there the slider would see a hover instead of a drag.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        const int dragged = slider->value();
        // Well above the starting 50, which proves that the handle moved before the link is
        // checked.
        QVERIFY(dragged > 60);
        // Compared before the release, since following during the drag is the point here. A handle
        // at 88, for example, needs bright at 78.
        QCOMPARE(int(panel->brightBox()->value()), qMin(dragged - 10, 100));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("amountDrk").toInt() == dragged; }));
        box->hidePropertyWidget();
    }

    void panelTestingRows()
    {
        // Set before the panel opens, so that its testing rows are shown; cleanup() switches it
        // off again.
        CoSettings::setTesting(true);
        ModeSlots modes;
        Window window;
        window.open(magicPhoto(120, 80, 10));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("MagicColor"));
        auto *panel = qobject_cast<EditorPropertyMagicColor *>(box->currentWidget());
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull(); }));
        QVERIFY(panel->smoothBox()->isVisible());
        QVERIFY(panel->toleranceBox()->isVisible());
        QVERIFY(panel->cutoffBox()->isVisible());
        // With the testing rows shown the cutoff is part of what is sent, starting at 100, and the
        // change to 70 below must reach the parameters too.
        QCOMPARE(panel->lastActionProperty().value("cutoff").toInt(), 100);
        panel->cutoffBox()->setValue(70);
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("cutoff").toInt() == 70; }));
        box->hidePropertyWidget();
    }
};

LV_TEST_CLASS(TstMagicColor)
#include "tst_magiccolor.moc"
