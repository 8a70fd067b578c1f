// The bokeh blur: its working copy, tile layout, dilation, shapes and presets, the
// radius bound of outside parameters, what it keeps of flat areas and edges; the
// panel driven from the tool catalogue with its cancellable runs.
#include "ToneEffectFixture.h"

#include "CoSettings.h"
#include "EditorPropertyBokeh.h"
#include "FilterBokehblurWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "../adjust/WorkerHarness.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>

using ToneEffectFixture::ToneEditor;

namespace {

// The smallest map for testing the aperture by itself: with "bloom" and "dilate" at 0 nothing
// changes the photo before the blur. Tests that need another setting insert it over these keys,
// and "angle" and "viewmask" are left to the worker's own defaults.
QVariantMap bokehPlain(int radius, const QString &type = QStringLiteral("pentagon"))
{
    return {{"radius", radius}, {"bokehtype", type}, {"bloom", 0}, {"dilate", 0}, {"usescale", true}};
}

// Opaque, so a premultiplied pixel holds the plain grey value and the tests can compare channels
// directly, without dividing by alpha.
QImage bokehFlat(int w, int h, int grey)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(grey, grey, grey, 255));
    return image;
}

// Sum of the red channel.
qint64 bokehRedSum(const QImage &image)
{
    // Red stands for all three channels here, since the pictures summed are blurs of a white light
    // on black.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qRed(image.pixel(x, y));
    return sum;
}

} // namespace

class TstBokeh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots; when a check fails here, Qt Test skips the rest.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Photos above 960 pixels on the shorter side are blurred at 960 and returned
    // at their own size; at 960, or without "usescale", at their own size.
    void workingCopy_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<bool>("usescale");
        QTest::addColumn<QSize>("working");
        // 960 / 3000 = 0.32, so the longer side becomes 4000 * 0.32 = 1280. The next row does the
        // same upright, with 960 / 1500 = 0.64 and 2000 * 0.64 = 1280.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << true << QSize(1280, 960);
        QTest::newRow("1500 x 2000") << QSize(1500, 2000) << true << QSize(960, 1280);
        QTest::newRow("1000 x 960") << QSize(1000, 960) << true << QSize(1000, 960);
        // With "usescale" on this photo would be worked on at 1152 x 960, so the row fails if the
        // switch is ignored.
        QTest::newRow("1200 x 1000 unscaled") << QSize(1200, 1000) << false << QSize(1200, 1000);
    }
    void workingCopy()
    {
        QFETCH(QSize, photo);
        QFETCH(bool, usescale);
        QFETCH(QSize, working);
        FilterBokehblurWorker worker;
        QVariantMap parameters = bokehPlain(3);
        parameters.insert("usescale", usescale);
        const QImage out = KernelHarness::runWorker(worker, bokehFlat(photo.width(), photo.height(), 90), parameters);
        QCOMPARE(out.size(), photo);
        // lastLayout() tells what the run really used. The size of the result can't, because a
        // photo blurred small is scaled back up to its own size.
        QCOMPARE(worker.lastLayout().working, working);
        // One level of tolerance covers the rounding of the scaling and of the float transform;
        // the flat 90 must otherwise survive both.
        QVERIFY(std::abs(qRed(out.pixel(photo.width() / 2, photo.height() / 3)) - 90) <= 1);
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("working");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<int>("xcount");
        QTest::addColumn<int>("ycount");
        // The counts agree with tiles that overlap by 2r and start r before the picture. Here a
        // tile advances 128 - 20 = 108 pixels: 100 + 10 needs two of them, 80 + 10 only one.
        QTest::newRow("100 x 80, r 10") << QSize(100, 80) << 10 << QSize(128, 128) << 2 << 1;
        // The sides of a tile are chosen separately, each a power of two: 20 + 4 = 24 fits in 32
        // and 3 + 4 = 7 fits in 8. Downwards a tile advances only 8 - 4 = 4 pixels, so even three
        // rows take two tiles.
        QTest::newRow("20 x 3, r 2") << QSize(20, 3) << 2 << QSize(32, 8) << 1 << 2;
        // The step is 256 - 64 = 192: (1280 + 32) / 192 = 6.8 gives 7 tiles across and (960 + 32)
        // / 192 = 5.2 gives 6 down.
        QTest::newRow("1280 x 960, r 32") << QSize(1280, 960) << 32 << QSize(256, 256) << 7 << 6;
    }
    void layout()
    {
        QFETCH(QSize, working);
        QFETCH(int, radius);
        QFETCH(QSize, tile);
        QFETCH(int, xcount);
        QFETCH(int, ycount);
        // The layout is computed from the size and the map alone, so no photo has to be blurred. A
        // "dilate" of 0 keeps widening out of the numbers.
        const FilterBokehblurWorker::Layout l = FilterBokehblurWorker::layoutFor(working, bokehPlain(radius));
        QCOMPARE(QSize(l.tileWidth, l.tileHeight), tile);
        QCOMPARE(l.xcount, xcount);
        QCOMPARE(l.ycount, ycount);
    }

    // "dilate" 50 at r 15 widens by 22 ("DilateFloat" at 3.2), 1 at r 1 not at all;
    // the widened photo comes out brighter around a single light.
    void dilation()
    {
        FilterBokehblurWorker::Layout l =
            FilterBokehblurWorker::layoutFor(QSize(500, 500), {{"radius", 15}, {"dilate", 50}});
        QCOMPARE(l.dilation, 22);
        // QCOMPARE compares floats with a small relative tolerance, so the computed value need not
        // match 3.2f to the last bit.
        QCOMPARE(l.kernelSize, 3.2f);
        l = FilterBokehblurWorker::layoutFor(QSize(500, 500), {{"radius", 1}, {"dilate", 1}});
        QCOMPARE(l.dilation, 0);

        // On black the light is the only source of red, so bokehRedSum() measures just what became
        // of it. It sits 25 pixels or more from the top and left edges, so the plain blur of
        // radius 10 isn't cut off.
        QImage dot = bokehFlat(60, 50, 0);
        dot.setPixel(30, 25, qRgba(255, 255, 255, 255));
        FilterBokehblurWorker worker;
        QVariantMap parameters = bokehPlain(10);
        const QImage plain = KernelHarness::runWorker(worker, dot, parameters);
        parameters.insert("dilate", 50);
        const QImage widened = KernelHarness::runWorker(worker, dot, parameters);
        // A blur only spreads the light and can't add to the sum; widening makes more pixels
        // bright before the blur, so the sum grows. The strict comparison also demands a visible
        // result should the plain blur fall to 0 everywhere.
        QVERIFY(bokehRedSum(widened) > 2 * bokehRedSum(plain));
        // Without widening, bloom has nothing to boost.
        parameters.insert("dilate", 0);
        parameters.insert("bloom", 100);
        QCOMPARE(KernelHarness::runWorker(worker, dot, parameters), plain);
    }

    // An unknown shape is the pentagon; "normal" is the hard-edged one.
    void shapes()
    {
        QImage dot = bokehFlat(64, 64, 0);
        dot.setPixel(32, 32, qRgba(255, 255, 255, 255));
        // The second light is 10 pixels from the left edge, less than the radius of 12, so the
        // shapes are also compared where the aperture runs over the border.
        dot.setPixel(10, 50, qRgba(255, 255, 255, 255));
        FilterBokehblurWorker worker;
        const QImage pentagon = KernelHarness::runWorker(worker, dot, bokehPlain(12));
        QCOMPARE(KernelHarness::runWorker(worker, dot, bokehPlain(12, "hexagon")), pentagon);
        // The capital makes no difference to the result. The check can't tell whether the name was
        // matched regardless of case or fell back to the pentagon as unknown; either is accepted.
        QCOMPARE(KernelHarness::runWorker(worker, dot, bokehPlain(12, "Pentagon")), pentagon);
        // A name that is no longer recognised would fall back to the pentagon and fail here.
        for (const char *other : {"normal", "octagon", "circle", "star", "heart"})
            QVERIFY2(KernelHarness::runWorker(worker, dot, bokehPlain(12, other)) != pentagon, other);
    }

    void preset_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 10;
        QTest::newRow("500 x 400") << QSize(500, 400) << 5;
        // One pixel gets the same 5 as 500 x 400, so the suggested radius doesn't shrink towards 0
        // with the photo.
        QTest::newRow("1 x 1") << QSize(1, 1) << 5;
    }
    void preset()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        FilterBokehblurWorker worker;
        // The size has to be set before the preset is asked for, as the suggested radius follows
        // from it. No photo is involved.
        worker.setPresetImageSize(size);
        QCOMPARE(worker.presetActionProperty().parameters().value("radius").toInt(), radius);
    }

    // The aperture as a grey picture of the tile's size.
    void viewMask()
    {
        FilterBokehblurWorker worker;
        QVariantMap parameters = bokehPlain(15, "circle");
        parameters.insert("viewmask", true);
        const QImage view = KernelHarness::runWorker(worker, bokehFlat(2400, 1800, 40), parameters);
        // The picture has the size of one tile, not that of the photo or of its 1280 x 960 working
        // copy.
        QCOMPARE(view.size(), QSize(128, 128));
        QSet<int> greys;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const QRgb p = view.pixel(x, y);
                QVERIFY(qAlpha(p) == 255 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                greys.insert(qRed(p));
            }
        // The corner is some 90 pixels from the centre, far outside a radius of 15.
        QCOMPARE(qRed(view.pixel(0, 0)), 0);
        // The circle is only about half bright in its middle, the same 128 / 255 that the engine's
        // circle mask is tested for.
        QVERIFY(std::abs(qRed(view.pixel(64, 64)) - 128) <= 3);
        // A hard-edged mask would hold just two greys; more than 20 show that the soft shading
        // reaches the picture.
        QVERIFY(greys.size() > 20);
    }

    // Outside parameters are bounded: the radius to 1 .. 127.
    void radiusBound_data()
    {
        // The column is a QVariant so that whole numbers and fractions arrive in the map with
        // their own type, as they might from outside.
        QTest::addColumn<QVariant>("radius");
        QTest::addColumn<int>("used");
        QTest::newRow("500") << QVariant(500) << 127;
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("-7.5") << QVariant(-7.5) << 1;
        // Rounded to the nearest whole number; cutting the fraction off would give 12.
        QTest::newRow("12.6") << QVariant(12.6) << 13;
    }
    void radiusBound()
    {
        QFETCH(QVariant, radius);
        QFETCH(int, used);
        FilterBokehblurWorker worker;
        FilterWorkerControllerHolder holder(2);
        QVariantMap parameters = bokehPlain(1);
        parameters.insert("radius", radius);
        parameters.insert("viewmask", true);
        // The photo of 30 x 20 is far smaller than the largest radius, so the row with 500 also
        // shows that a radius of 127 beyond both sides still ends with an image.
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, bokehFlat(30, 20, 9), parameters);
        QCOMPARE(f.result, 0);
        QVERIFY(!f.image.isNull());
        QCOMPARE(worker.lastLayout().radius, used);
    }

    // Without bloom or widening a flat grey stays that grey, and across a step the
    // far sides keep black and white while the pixels between never fall (beyond
    // the truncation of a value a hair under a whole one).
    void flatAndStep_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("pentagon") << "pentagon";
        QTest::newRow("circle") << "circle";
        QTest::newRow("star") << "star";
        QTest::newRow("heart") << "heart";
    }
    void flatAndStep()
    {
        QFETCH(QString, type);
        FilterBokehblurWorker worker;
        const int r = 10;
        // At radius 10 the layout test has tiles of 128 pixels, so 300 x 170 spans several. The
        // check of each pixel would catch a visible seam between tiles as well as a border
        // darkened by blending with black from outside the picture.
        const QImage flat = KernelHarness::runWorker(worker, bokehFlat(300, 170, 90), bokehPlain(r, type));
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x)
                QVERIFY2(std::abs(qRed(flat.pixel(x, y)) - 90) <= 1 && std::abs(qBlue(flat.pixel(x, y)) - 90) <= 1,
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));

        // Column 100 is the first white one. With r = 10 the columns up to 88 must stay black and
        // those from 111 on white; 89 to 110 may hold anything that doesn't fall from left to
        // right.
        const int edge = 100;
        QImage step = bokehFlat(200, 40, 0);
        for (int y = 0; y < step.height(); ++y)
            for (int x = edge; x < step.width(); ++x)
                step.setPixel(x, y, qRgba(255, 255, 255, 255));
        const QImage out = KernelHarness::runWorker(worker, step, bokehPlain(r, type));
        for (int y = 0; y < out.height(); ++y) {
            // Starts again at 0 in each row, so the first pixel passes and rows aren't compared
            // with each other.
            int previous = 0;
            for (int x = 0; x < out.width(); ++x) {
                const int v = qGreen(out.pixel(x, y));
                if (x < edge - r - 1)
                    QVERIFY2(v <= 1, qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(v)));
                else if (x > edge + r)
                    QVERIFY2(v >= 254, qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(v)));
                // The allowance of one level counts between neighbours, since "previous" follows
                // each pixel.
                QVERIFY2(v + 1 >= previous, qPrintable(QStringLiteral("%1, %2: %3 after %4").arg(x).arg(y).arg(v).arg(previous)));
                previous = v;
            }
        }
    }

    // Entering blurs once with the shape, radius and hidden values of a fresh panel,
    // also after it was left with others; the shape shown again starts nothing,
    // another one a run; outside testing only shape, radius and highlights show.
    void entering()
    {
        ToneEditor<EditorPropertyBokeh> e("Bokeh", ToneEffectFixture::opaquePicture(90, 60, 4), true);
        EditorPropertyBokeh *panel = e.panel();
        QVERIFY(panel);
        ToneEffectFixture::HeldWorker *stand = e.stand;
        QVERIFY(e.openShown() == panel);
        // Filling the controls with their starting values must not start runs of its own; entering
        // accounts for exactly one.
        QCOMPARE(stand->runCount(), 1);
        const QVariantMap first = stand->runs().first();
        // The nine keys are the ones checked below. A key added to the panel's map fails here
        // until it is given its expected value.
        QCOMPARE(first.size(), 9);
        QCOMPARE(first.value("bokehtype").toString(), QStringLiteral("pentagon"));
        QCOMPARE(first.value("radius").toDouble(), 15.0);
        QCOMPARE(first.value("amount").toDouble(), 15.0);
        QCOMPARE(first.value("dilate").toDouble(), 50.0);
        QCOMPARE(first.value("bloom").toDouble(), 50.0);
        QCOMPARE(first.value("bloomThreshold").toDouble(), 100.0);
        QCOMPARE(first.value("angle").toDouble(), 0.0);
        QCOMPARE(first.value("usescale").toBool(), true);
        QCOMPARE(first.value("viewmask").toBool(), false);

        // isHidden() tells whether a widget was hidden explicitly, so unlike isVisible() it
        // doesn't depend on the windows around it being shown.
        for (QWidget *shown : {static_cast<QWidget *>(panel->shapeBox()), static_cast<QWidget *>(panel->radiusBox()),
                               static_cast<QWidget *>(panel->highlightsBox())})
            QVERIFY(!shown->isHidden());
        for (QWidget *hidden : {static_cast<QWidget *>(panel->angleBox()), static_cast<QWidget *>(panel->thresholdBox()),
                                static_cast<QWidget *>(panel->bloomBox()), static_cast<QWidget *>(panel->scaleBox()),
                                static_cast<QWidget *>(panel->viewBox())})
            QVERIFY(hidden->isHidden());

        // The pentagon again: no run. The octagon: one.
        QTest::keyClick(panel->shapeBox(), Qt::Key_Up);
        // That no run starts can't be waited for as an event, so the test gives a wrong one 100 ms
        // to appear.
        QTest::qWait(100);
        QCOMPARE(stand->runCount(), 1);
        QTest::keyClick(panel->shapeBox(), Qt::Key_Down);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 2; }));
        QCOMPARE(stand->runs().last().value("bokehtype").toString(), QStringLiteral("octagon"));
        // The run has only started when the count reaches 2. Waiting until the panel has sent the
        // octagon on keeps the radius click below from falling into a run still under way.
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("bokehtype") == "octagon"; }));
        ToneEffectFixture::clickGroove(panel->radiusBox(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 3; }));
        QVERIFY(stand->runs().last().value("radius").toDouble() > 30);

        // Left and entered again: the fresh values.
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("radius").toDouble() > 30; }));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(e.openShown() == panel);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 4; }));
        QCOMPARE(stand->runs().last().value("bokehtype").toString(), QStringLiteral("pentagon"));
        QCOMPARE(stand->runs().last().value("radius").toDouble(), 15.0);
        // The box itself must show the pentagon again, not only the map sent to the worker.
        QCOMPARE(panel->shapeBox()->currentIndex(), 0);
    }

    void testingControls()
    {
        CoSettings::setTesting(true);
        ToneEditor<EditorPropertyBokeh> e("Bokeh", ToneEffectFixture::opaquePicture(90, 60, 5), true);
        EditorPropertyBokeh *panel = e.panel();
        // Put back before the first check, because a failing QVERIFY leaves the function at once
        // and would carry the testing mode into later tests. The checks below therefore run with
        // it off: the visible controls were settled while the panel was made.
        CoSettings::setTesting(false);
        QVERIFY(panel);
        QVERIFY(!panel->bloomBox()->isHidden());
        QVERIFY(!panel->viewBox()->isHidden());
        QVERIFY(panel->angleBox()->isHidden());
        QVERIFY(panel->thresholdBox()->isHidden());
        QVERIFY(panel->scaleBox()->isHidden());
        QVERIFY(e.openShown() == panel);
        // Clicks near the left end at half height, where the box's indicator is, since the widget
        // may be wider than what reacts to the mouse.
        QTest::mouseClick(panel->viewBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, panel->viewBox()->height() / 2));
        // The first run came from entering, the second from the click.
        QVERIFY(LvTest::waitFor([&] { return e.stand->runCount() == 2; }));
        QCOMPARE(e.stand->runs().last().value("viewmask").toBool(), true);
    }

    // Cancelling the first run closes the panel; a later cancel puts the slider back
    // without a run and keeps the preview; apply is one undo step named in words.
    void cancelledRuns()
    {
        ToneEditor<EditorPropertyBokeh> e("Bokeh", ToneEffectFixture::opaquePicture(90, 60, 6), true);
        EditorPropertyBokeh *panel = e.panel();
        QVERIFY(panel);
        ToneEffectFixture::HeldWorker *stand = e.stand;
        // Set before the panel is opened, so that the very first run is still waiting when the
        // cancel is clicked.
        stand->held = true;
        QVERIFY(e.open() == panel);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 1; }));
        QVERIFY(e.clickOverlayCancel());
        // Released only after the cancel; the other way round the run could finish normally and
        // the panel would stay open.
        stand->gate.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        stand->held = false;
        QVERIFY(e.openShown() == panel);
        // The finished preview of the second entry, kept to compare with after the cancel.
        const QImage shown = panel->currentImage();
        stand->held = true;
        const int runs = stand->runCount();
        ToneEffectFixture::clickGroove(panel->highlightsBox(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == runs + 1; }));
        // Proves that the slider had moved, so that the 50 awaited below is a value put back and
        // not one never changed.
        QVERIFY(panel->highlightsBox()->value() > 80);
        QVERIFY(e.clickOverlayCancel());
        stand->gate.release();
        QVERIFY(LvTest::waitFor([&] { return panel->highlightsBox()->value() == 50.0; }));
        // Putting the slider back changes its value and could start a run like a user's move; 200
        // ms are left for such a run to show in the count.
        QTest::qWait(200);
        QCOMPARE(stand->runCount(), runs + 1);
        QVERIFY(panel->isActive());
        QCOMPARE(panel->currentImage(), shown);

        stand->held = false;
        const int undo = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == undo + 1; }));
        QCOMPARE(panel->lastActionProperty().actionName(), QStringLiteral("Bokeh Blur"));
    }
};

LV_TEST_CLASS(TstBokeh)
#include "tst_bokeh.moc"
