// The film grain worker (its tile, texture scale, overlay passes, preset levels and
// batch combo, the bounds on stored amounts, a missing grain) over a small grain
// in a resource folder of the test's own, and its panel in an editor tab.
#include "EditorTabDoubles.h"
#include "PresetMenuDriver.h"

#include "../kernels/KernelHarness.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFilmGrain.h"
#include "FilterBatchParameter.h"
#include "FilterFilmGrainWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerPreset.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

using namespace EditorTest;

namespace {

// A grain of random greys, 24 x 16, written where the worker reads it.
QImage grainPicture()
{
    // The values survive the JPEG file only approximately, so the tests compare with the picture
    // read back and not with this one.
    QImage grain(24, 16, QImage::Format_RGB32);
    quint32 state = 77;
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x) {
            // The unsigned product wraps modulo 2^32 by design. The shift keeps the top seven
            // bits, 0 .. 127, so the greys lie in 64 .. 191, away from black and white.
            state = state * 1664525u + 1013904223u;
            const int v = 64 + int(state >> 25);
            grain.setPixel(x, y, qRgb(v, v, v));
        }
    return grain;
}

// An opaque picture whose channels follow different gradients, so a shifted or misplaced grain
// changes the result visibly.
QImage grainPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, qRgb((x * 5) % 256, (y * 7) % 256, (x + y) % 200 + 30));
    return image;
}

// A new worker for each call keeps anything a worker remembers out of the comparison between two
// results.
QImage grained(const QImage &photo, const QVariantMap &parameters)
{
    FilterFilmGrainWorker worker;
    return worker.processImage(photo, parameters, 0, 100);
}

} // namespace

// The tests share one resource folder, set up once before them. A test that points the resource
// path elsewhere has to put it back, because the later ones load the grain through it.
class TstFilmGrain : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    // The grain as decoded from the saved file, which is what the expected pictures have to be
    // built from.
    QImage mGrain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        QVERIFY(mRoot.isValid());
        QVERIFY(QDir(mRoot.path()).mkpath(QStringLiteral("res/img")));
        QVERIFY(grainPicture().save(mRoot.filePath(QStringLiteral("res/img/filmgrain.jpg")), "JPG", 95));
        // Has to come before the lookup below, which resolves the ":/res/img" name inside this
        // folder.
        CoResource::setResourcePath(mRoot.path());
        mGrain = QImage(CoResource::path(QStringLiteral(":/res/img/filmgrain.jpg")));
        // A null image or some other grain would fail here, before the pixel tests give confusing
        // differences.
        QCOMPARE(mGrain.size(), QSize(24, 16));
    }
    // Drops the path to the temporary folder, which is deleted together with this object.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void presetLevels()
    {
        FilterFilmGrainWorker worker;
        FilterWorkerPreset *preset = worker.preset();
        QVERIFY(preset);
        const QStringList names{"50", "75", "100", "150", "200"};
        QCOMPARE(preset->count(), 10);
        // Levels 0 .. 4 are at full scale and 5 .. 9 repeat the amounts at half. Level 7, for
        // example, is names[2] with the suffix, "100 (0.5x)", and sets amount 100 and scale 0.5.
        for (int i = 0; i < 10; ++i) {
            const QString suffix = i < 5 ? QString() : QStringLiteral(" (0.5x)");
            QCOMPARE(preset->levelName(i, false), names[i % 5] + suffix);
            // The flag puts the percent sign after the number and before the suffix: "50% (0.5x)".
            QCOMPARE(preset->levelName(i, true), names[i % 5] + '%' + suffix);
            QCOMPARE(preset->hasSeparator(i), i == 5);
            preset->setLevel(i);
            QCOMPARE(worker.presetActionProperty().parameters(),
                     (QVariantMap{{"amount", names[i % 5].toInt()}, {"scale", i < 5 ? 1.0 : 0.5}}));
        }
        // The loop ended on 200 at half scale, so both parameters have to change to reach the
        // default.
        worker.resetPreset();
        QCOMPARE(worker.presetActionProperty().parameters(), (QVariantMap{{"amount", 100}, {"scale", 1.0}}));
    }

    // The combo's value is the preset level plus one, with 0 kept for no grain: 150 is level 3 and
    // value 4, 50 at half size is level 5 and value 6.
    void batchCombo_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("amount");
        QTest::addColumn<double>("scale");
        QTest::newRow("no grain") << 0 << 0 << 1.0;
        QTest::newRow("150") << 4 << 150 << 1.0;
        QTest::newRow("50 at half size") << 6 << 50 << 0.5;
    }
    void batchCombo()
    {
        QFETCH(int, value);
        QFETCH(int, amount);
        QFETCH(double, scale);
        FilterFilmGrainWorker worker;
        const QList<FilterBatchParameter *> list = worker.createBatchParameterList();
        QCOMPARE(list.size(), 1);
        auto *combo = dynamic_cast<FilterBatchComboParameter *>(list.first());
        QVERIFY(combo);
        QCOMPARE(combo->name(), QStringLiteral("amount"));
        const QList<FilterBatchComboParameter::Entry> entries = combo->valueList();
        // One entry for no grain, five levels, a separator and five more levels.
        QCOMPARE(entries.size(), 12);
        QCOMPARE(entries.first(), FilterBatchComboParameter::Entry(QString(), 0));
        // The separator takes up a place in the list but has no value, so from here on position
        // and value differ: entry 7 carries value 6.
        QVERIFY(!entries.at(6).second.isValid());
        QCOMPARE(entries.at(7), FilterBatchComboParameter::Entry(QStringLiteral("50% (0.5x)"), 6));
        combo->setValue(value);
        QCOMPARE(worker.actionPropertyFromBatchParameter(list).parameters(),
                 (QVariantMap{{"amount", amount}, {"scale", scale}}));
        // The caller owns the parameters. They are deleted last because the worker reads the
        // combo's value from them above.
        qDeleteAll(list);
    }

    void textureScale_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::newRow("shorter side 720") << QSize(1000, 720) << 1.0 << 1.0;
        // The shorter side counts, not the width or the longer side: 1440 / 720 = 2.
        QTest::newRow("1440 x 2000") << QSize(1440, 2000) << 1.0 << 2.0;
        QTest::newRow("1440 x 2000 at 0.5") << QSize(1440, 2000) << 0.5 << 1.0;
        // The upper limit is 10. In proportion to the side the factor would be 20 * 200 / 720,
        // about 5.6, so a photo below 720 does not shrink the grain that way.
        QTest::newRow("scale 20") << QSize(300, 200) << 20.0 << 10.0;
        // The lower limit is 0.5.
        QTest::newRow("scale 0.2") << QSize(300, 200) << 0.2 << 0.5;
    }
    void textureScale()
    {
        QFETCH(QSize, photo);
        QFETCH(double, scale);
        QFETCH(double, factor);
        QCOMPARE(FilterFilmGrainWorker::textureScale(scale, photo), factor);
    }

    // The lower half is the grain upside down, turned left by half its width.
    void tileOfTheGrain()
    {
        // Pixel i has a colour of its own, so any wrong row, column or mirroring shows up.
        QImage grain(4, 2, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 8; ++i)
            KernelHarness::setAt(grain, i % 4, i / 4, qRgb(10 * i, 5 * i, 200 - i));
        const QImage tile = FilterFilmGrainWorker::grainTile(grain);
        QCOMPARE(tile.size(), QSize(4, 4));
        QCOMPARE(tile.copy(0, 0, 4, 2), grain);
        // Indices into the grain, y * 4 + x. Tile row 2 comes from grain row 1, whose pixels 4 5 6
        // 7 turned left by two are 6 7 4 5; tile row 3 comes from grain row 0 in the same way.
        const int rows[2][4] = {{6, 7, 4, 5}, {2, 3, 0, 1}};
        for (int k = 0; k < 2; ++k)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(KernelHarness::at(tile, x, 2 + k), KernelHarness::at(grain, rows[k][x] % 4, rows[k][x] / 4));
    }

    // At its own size the tile repeats from the photo's top-left corner.
    void grainLaidAtItsOwnSize()
    {
        // The shorter side is below 720 and the scale is 1, so the texture is not resized and can
        // be laid by hand. The tile is 24 x 32: three columns and two rows cover the photo, the
        // last ones cut at its edges.
        const QImage photo = grainPhoto(60, 50);
        const QImage tile = FilterFilmGrainWorker::grainTile(mGrain);
        QImage expected = photo.copy();
        {
            // The block ends the painter before the picture is compared.
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_Overlay);
            for (int y = 0; y < photo.height(); y += tile.height())
                for (int x = 0; x < photo.width(); x += tile.width())
                    painter.drawImage(x, y, tile);
        }
        const QImage out = grained(photo, {{"amount", 100}, {"scale", 1.0}});
        // Without this check, a worker and a reference that both draw nothing would agree.
        QVERIFY(out != photo);
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }

    // Amount 0 is a copy; every 100 is a pass; stored amounts above 200 are 200.
    void passes()
    {
        const QImage photo = grainPhoto(50, 40);
        const QImage none = grained(photo, {{"amount", 0}, {"scale", 1.0}});
        QCOMPARE(KernelHarness::firstDifference(none, photo), QString());
        // Overlay depends on the pixel beneath it, so a second pass has to start from the result
        // of the first. Running the worker on its own output gives the reference for 200.
        const QImage full = grained(photo, {{"amount", 100}, {"scale", 1.0}});
        const QImage twice = grained(full, {{"amount", 100}, {"scale", 1.0}});
        QCOMPARE(KernelHarness::firstDifference(grained(photo, {{"amount", 200}, {"scale", 1.0}}), twice), QString());
        // 150 is one full pass followed by one at 50, not a single stronger one.
        QCOMPARE(KernelHarness::firstDifference(grained(photo, {{"amount", 150}, {"scale", 1.0}}),
                                                grained(full, {{"amount", 50}, {"scale", 1.0}})),
                 QString());
        QCOMPARE(KernelHarness::firstDifference(grained(photo, {{"amount", 1e9}, {"scale", 1.0}}), twice), QString());
    }

    // Without a readable grain the photo comes back unchanged, and the worker says
    // so once.
    void missingGrain()
    {
        // Holds no res/img folder, so the lookup finds no grain.
        QTemporaryDir empty;
        CoResource::setResourcePath(empty.path());
        const QImage photo = grainPhoto(30, 20);
        // Both calls use the same worker; with a new one for each, the single message could not be
        // checked.
        FilterFilmGrainWorker worker;
        // The log may already hold such messages, so the check compares the count before and
        // after.
        const int before = CoSettings::getLogs().count(QStringLiteral("no grain texture"));
        const QImage first = worker.processImage(photo, {{"amount", 150}, {"scale", 1.0}}, 0, 100);
        const QImage second = worker.processImage(photo, {{"amount", 100}, {"scale", 1.0}}, 0, 100);
        // Restored before the checks: a failing QCOMPARE leaves the function at once, and the
        // following tests would then run without a grain.
        CoResource::setResourcePath(mRoot.path());
        QCOMPARE(KernelHarness::firstDifference(first, photo), QString());
        QCOMPARE(KernelHarness::firstDifference(second, photo), QString());
        QCOMPARE(CoSettings::getLogs().count(QStringLiteral("no grain texture")), before + 1);
    }

    // Opening runs at the default level; the preset menu ticks the entry of the
    // sliders alone and sets both sliders.
    void panelAndPresets()
    {
        ModeSlots modes;
        Window window;
        window.open(grainPhoto(200, 150));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("FilmGrain"));
        auto *panel = qobject_cast<EditorPropertyFilmGrain *>(box->currentWidget());
        QVERIFY(panel);
        // The first result arrives asynchronously, so the panel's values are read after it has an
        // image and no task is running.
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }));
        QCOMPARE(panel->amountBox()->value(), 100.0);
        // The slider is in percent while the parameter is a factor: 100 here is 1.0 below.
        QCOMPARE(panel->scaleBox()->value(), 100.0);
        QCOMPARE(panel->lastActionProperty().value("scale").toDouble(), 1.0);
        QVERIFY(panel->currentImage() != panel->sourceImage());

        QStringList ticked;
        QList<QAction *> entries = PresetMenuDriver::open(panel, &ticked);
        QCOMPARE(entries.size(), 10);
        // "100 (0.5x)" has the same amount but must not be ticked, so the match takes in both
        // sliders.
        QCOMPARE(ticked, QStringList{"100"});
        QAction *halfOf150 = nullptr;
        for (QAction *a : entries)
            if (a->text() == QStringLiteral("150 (0.5x)"))
                halfOf150 = a;
        QVERIFY(halfOf150);
        halfOf150->trigger();
        PresetMenuDriver::close(panel);
        QCOMPARE(panel->amountBox()->value(), 150.0);
        QCOMPARE(panel->scaleBox()->value(), 50.0);
        // The sliders change at once, but the last action follows with the new run and has to be
        // waited for.
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("amount").toInt() == 150 &&
                   panel->lastActionProperty().value("scale").toDouble() == 0.5;
        }));
        // Emptied so that the comparison sees the ticks of the second opening alone.
        ticked.clear();
        PresetMenuDriver::open(panel, &ticked);
        PresetMenuDriver::close(panel);
        QCOMPARE(ticked, QStringList{"150 (0.5x)"});
        box->hidePropertyWidget();
    }

    // A stored step opens with its own values and runs once.
    void storedStep()
    {
        ModeSlots modes;
        Window window;
        window.open(grainPhoto(160, 120));
        EditorPropertyBox *box = window.area()->propertyBox();
        // Another panel is shown first, so the film grain panel can be fetched and its signal
        // connected before it opens. Otherwise its first run could be missed.
        box->showPropertyWidget(QStringLiteral("Sharpen"));
        auto *panel = qobject_cast<EditorPropertyFilmGrain *>(box->propertyWidget(QStringLiteral("FilmGrain")));
        QVERIFY(panel);
        int runs = 0;
        QObject::connect(panel->filterProcessor(), &FilterProcessor::processFinished,
                         [&](const QImage &, const ActionProperty &property, int) {
                             // Counts the results reported with an empty action name and leaves
                             // out the others.
                             if (property.action().isEmpty())
                                 ++runs;
                         });
        // Neither value is the default of 100 and 1.0, so a panel that ignored the stored step
        // would fail the slider checks.
        QVERIFY(box->showSubPropertyWidget(QStringLiteral("FilmGrain"), grainPhoto(90, 60),
                                           ActionProperty(QStringLiteral("FilmGrain"), {{"amount", 150}, {"scale", 0.5}}),
                                           QVariant()));
        QVERIFY(LvTest::waitFor([&] { return runs > 0 && !panel->isTaskRunning(); }));
        // A surplus run would come after the first one; the pause gives it time to be counted.
        QTest::qWait(200);
        QCOMPARE(runs, 1);
        QCOMPARE(panel->amountBox()->value(), 150.0);
        QCOMPARE(panel->scaleBox()->value(), 50.0);
    }
};

LV_TEST_CLASS(TstFilmGrain)
#include "tst_filmgrain.moc"
