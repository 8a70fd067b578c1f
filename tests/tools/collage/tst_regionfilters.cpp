// The region filters: which steps a region's parameters ask for and with what,
// the share of each step in the progress, the film panel's photo, chains without
// steps, a second chain while one runs, results that no longer belong to the
// region, failed steps, and the placement a same-size result keeps. Steps are
// seen as the requests the processor queues; the colour worker is the real one,
// the film worker the real one or a stand-in that holds its run.
#include "CollageTabFixture.h"
#include "RegionFilterFixture.h"

#include "CollageTemplateImageFilter.h"
#include "FilterProcessor.h"

#include <QAction>
#include <QSignalSpy>

using namespace CollageTabFixture;
using namespace RegionFilterFixture;

namespace {

// Each test builds its own rig: one item on a four-square template, a filter installed on that
// template, and a log of the requests the processor emits. Tests set parameters on a region's
// holder, call filter.apply(), then read both the log and the resulting photo. The connection made
// in the constructor captures this, so a rig has to stay where it was built.
struct FilterRig
{
    CollageGraphicsItem item;
    std::unique_ptr<CollageTemplate> four = fourSquares();
    CollageTemplateImageFilter filter;
    QList<ActionProperty> requests;

    FilterRig()
    {
        item.setTemplate(four.get(), false);
        item.collageTemplate()->setImageFilter(&filter);
        // Every region starts with its own solid colour, so a photo that ends up in the wrong
        // region can be told apart by one pixel.
        for (int i = 0; i < 4; ++i)
            item.loadRegionImage(i, solidPhoto(photoColor(i)));
        // The processor is reached as a child object of the filter. It also serves as the context
        // of the connection below, which therefore ends with it.
        auto *processor = filter.findChild<FilterProcessor *>();
        QObject::connect(processor, &FilterProcessor::processRequested, processor,
                         [this](FilterProcessor *, FilterWorker *, QImage, ActionProperty action) {
                             // Requests are appended in the order they are emitted, so the index
                             // in the list is the position of the step in the chain.
                             requests.append(action);
                         });
    }
    CollageTemplateImageHolder *holder(int i) { return item.collageTemplate()->regionAt(i)->imageHolder(); }
    // Finds the colour action whose stored property carries this mode, and gives nullptr when none
    // does. A misspelt mode therefore shows up later as a missing step, not as an error here.
    QAction *preset(const QString &mode)
    {
        for (QAction *action : filter.colorActionList())
            if (action->data().value<ActionProperty>().value(QStringLiteral("mode")).toString() == mode)
                return action;
        return nullptr;
    }
    void setPreset(int region, const QString &mode)
    {
        // The template argument makes the variant hold a QObject pointer. Without it the variant
        // would have the type of a QAction pointer instead.
        holder(region)->setParameter(QStringLiteral("Color"), QVariant::fromValue<QObject *>(preset(mode)));
    }
    void setFilm(int region, const QVariantMap &parameters)
    {
        holder(region)->setParameter(QStringLiteral("Film"),
                                     QVariant::fromValue(ActionProperty(QStringLiteral("Film"), parameters)));
    }
};

// The photos are solid colours, so one pixel stands for the whole image, and the middle one stays
// clear of the edges.
QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TstRegionFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test skips all the test functions that follow.
    void initTestCase() { QVERIFY(loadCollageBundle()); }

    void temperatureBecomesKelvin_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<int>("kelvin");
        QTest::addColumn<int>("stored");
        // The two sides of neutral have different slopes. Below zero a unit is worth 35 kelvin:
        // 6500 - 100 * 35 = 3000. Above zero it is worth 85: 6500 + 100 * 85 = 15000. The rows at
        // -1 and 1 catch a mix-up of the two slopes, which the end points alone might hide.
        QTest::newRow("coolest") << -100 << 3000 << -100;
        QTest::newRow("one below neutral") << -1 << 6465 << -1;
        QTest::newRow("neutral with a deepen") << 0 << 6500 << 0;
        QTest::newRow("one above neutral") << 1 << 6585 << 1;
        QTest::newRow("warmest") << 100 << 15000 << 100;
        // Values outside -100 to 100 are clamped, both in the request and in what the holder gives
        // back: 250 reads back as 100 and still yields 15000.
        QTest::newRow("beyond the top") << 250 << 15000 << 100;
        QTest::newRow("beyond the bottom") << -400 << 3000 << -100;
    }

    void temperatureBecomesKelvin()
    {
        QFETCH(int, temperature);
        QFETCH(int, kelvin);
        QFETCH(int, stored);
        FilterRig rig;
        rig.holder(0)->setParameter(QStringLiteral("Temperature"), temperature);
        // The deepen makes sure there is an adjustment step to inspect when the temperature itself
        // changes nothing.
        if (temperature == 0)
            rig.holder(0)->setParameter(QStringLiteral("Deepen"), 10);
        // The spy has to exist before apply(), because a chain without steps reports its end
        // inside that call.
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.filter.apply(0, false);
        QVERIFY(waitSignals(finished));
        // A failed QCOMPARE leaves the test function, so this size check also protects the at(0)
        // below.
        QCOMPARE(rig.requests.size(), 1);
        QCOMPARE(rig.requests.at(0).value(QStringLiteral("temperature")).toInt(), kelvin);
        QCOMPARE(rig.holder(0)->parameter(QStringLiteral("Temperature")).toInt(), stored);
    }

    void amountsStayInTheirRanges()
    {
        FilterRig rig;
        // One value far above the range, one below it and one just past the top. They come out as
        // 100, 0 and 100.
        rig.holder(0)->setParameter(QStringLiteral("Deepen"), 300);
        rig.holder(0)->setParameter(QStringLiteral("Brighten"), -20);
        rig.holder(0)->setParameter(QStringLiteral("Darken"), 101);
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.filter.apply(0, false);
        QVERIFY(waitSignals(finished));
        // Three amounts still make a single request: they travel together as overlay, screen and
        // multiply of one adjustment.
        QCOMPARE(rig.requests.size(), 1);
        const ActionProperty step = rig.requests.at(0);
        QCOMPARE(step.value(QStringLiteral("overlay")).toInt(), 100);
        QCOMPARE(step.value(QStringLiteral("screen")).toInt(), 0);
        QCOMPARE(step.value(QStringLiteral("multiply")).toInt(), 100);
        QCOMPARE(rig.holder(0)->parameter(QStringLiteral("Deepen")).toInt(), 100);
    }

    void stepsFollowTheParameters()
    {
        FilterRig rig;
        // One spy serves all three chains, so the expected counts below add up: 1, 2, then 3. Each
        // chain uses another region, so no parameter carries over from the one before.
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);

        // Film alone: one film step, with the film's own keys.
        rig.setFilm(0, {{QStringLiteral("mode"), QStringLiteral("Film")},
                        {QStringLiteral("path"), QStringLiteral(":/res/curves/none.acv")}});
        rig.filter.apply(0, false);
        QVERIFY(waitSignals(finished, 1));
        QCOMPARE(rig.requests.size(), 1);
        QCOMPARE(rig.requests.at(0).action(), QStringLiteral("Film"));
        QCOMPARE(rig.requests.at(0).value(QStringLiteral("mode")).toString(), QStringLiteral("Film"));

        // Sepia with deepen 30: the preset, then one adjustment.
        rig.requests.clear();
        rig.setPreset(1, QStringLiteral("Sepia"));
        rig.holder(1)->setParameter(QStringLiteral("Deepen"), 30);
        rig.filter.apply(1, false);
        QVERIFY(waitSignals(finished, 2));
        QCOMPARE(rig.requests.size(), 2);
        QCOMPARE(rig.requests.at(0).action(), QStringLiteral("Color"));
        QCOMPARE(rig.requests.at(0).value(QStringLiteral("mode")).toString(), QStringLiteral("Sepia"));
        const ActionProperty adjust = rig.requests.at(1);
        QCOMPARE(adjust.action(), QStringLiteral("Color"));
        QCOMPARE(adjust.value(QStringLiteral("mode")).toString(), QStringLiteral("Color"));
        QCOMPARE(adjust.value(QStringLiteral("overlay")).toInt(), 30);
        // Amounts that were not set are still sent, with their neutral values: 0 for screen and
        // multiply, 6500 for the temperature.
        QCOMPARE(adjust.value(QStringLiteral("screen")).toInt(), 0);
        QCOMPARE(adjust.value(QStringLiteral("multiply")).toInt(), 0);
        QCOMPARE(adjust.value(QStringLiteral("temperature")).toInt(), 6500);
        // The real colour worker toned the blue photo: sepia puts red over blue.
        const QColor toned = centre(rig.item.regionImage(1));
        // Only the order of the channels is checked, so the test does not depend on the exact
        // sepia formula. The message shows the colour found.
        QVERIFY2(toned.red() > toned.blue(), qPrintable(toned.name()));
        QCOMPARE(rig.holder(1)->parameter(QStringLiteral("Deepen")).toInt(), 30);

        // An object that is not one of the presets adds no step.
        rig.requests.clear();
        QObject stranger;
        // The variant has the same type as with a real preset, so what sets this object apart is
        // that the filter does not offer it.
        rig.holder(2)->setParameter(QStringLiteral("Color"), QVariant::fromValue<QObject *>(&stranger));
        rig.filter.apply(2, false);
        // There is no wait here: with nothing to process, the chain has to end before apply()
        // returns.
        QCOMPARE(finished.count(), 3);
        QVERIFY(rig.requests.isEmpty());
    }

    void eachStepHasItsShareOfTheProgress()
    {
        HeldFilmWorkerScope held;
        FilterRig rig;
        rig.setPreset(0, QStringLiteral("GrayScale"));
        rig.setFilm(0, heldFilm(QStringLiteral("#102030")));
        QSignalSpy progress(&rig.filter, &CollageTemplateImageFilter::filterProgressChanged);
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        auto *processor = rig.filter.findChild<FilterProcessor *>();
        rig.filter.apply(0, false);
        // The signal is emitted by hand to get exact numbers. The event loop has not run since
        // apply(), so the chain is still at its first of two steps, and half of that step is 50 /
        // 2 = 25.
        Q_EMIT processor->progressChanged(50);
        QCOMPARE(progress.last().at(0).toInt(), 25);
        // Once the film run is held, the second step is the current one and cannot end before the
        // release. Its half gives 50 + 25 = 75.
        QVERIFY(waitHeld(1));
        Q_EMIT processor->progressChanged(50);
        QCOMPARE(progress.last().at(0).toInt(), 75);
        Q_EMIT processor->progressChanged(100);
        QCOMPARE(progress.last().at(0).toInt(), 100);
        heldRuns().release.release();
        QVERIFY(waitSignals(finished));
        QCOMPARE(centre(rig.item.regionImage(0)), QColor(0x10, 0x20, 0x30));
    }

    void theFilmPanelGetsThePhotoWithoutTheFilm()
    {
        FilterRig rig;
        rig.setPreset(2, QStringLiteral("Sepia"));
        rig.setFilm(2, {{QStringLiteral("mode"), QStringLiteral("Film")}});
        // This copy shares its data with the region's photo, so the cache keys compared at the end
        // match only if the region still holds that very image.
        const QImage before = rig.item.regionImage(2);
        const QVariantMap parameters = rig.holder(2)->parameters();
        QSignalSpy prepared(&rig.filter, &CollageTemplateImageFilter::filmImagePrepared);
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.filter.apply(2, true);
        QVERIFY(waitSignals(finished));
        // The film is set on the region, yet only the preset is requested: the flag passed to
        // apply() leaves the film step out.
        QCOMPARE(rig.requests.size(), 1);
        QCOMPARE(rig.requests.at(0).value(QStringLiteral("mode")).toString(), QStringLiteral("Sepia"));
        QCOMPARE(prepared.count(), 1);
        const QImage film = prepared.at(0).at(0).value<QImage>();
        QCOMPARE(film.size(), before.size());
        // A different colour shows that the panel gets the photo with the preset applied, not the
        // untouched one.
        QVERIFY(centre(film) != centre(before));
        QCOMPARE(rig.item.regionImage(2).cacheKey(), before.cacheKey());
        QCOMPARE(rig.holder(2)->parameters().keys(), parameters.keys());
    }

    void aChainWithoutStepsRestoresThePhotoAtOnce()
    {
        FilterRig rig;
        const QImage original = rig.holder(3)->originalImage();
        // The shown photo is replaced while the original stays, so a restore becomes visible.
        rig.holder(3)->setImage(solidPhoto(Qt::black));
        QSignalSpy started(&rig.filter, &CollageTemplateImageFilter::filterStarted);
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.filter.apply(3, false);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 3);
        QCOMPARE(rig.item.regionImage(3).cacheKey(), original.cacheKey());

        // With the film panel's flag the photo as loaded is handed out instead.
        QSignalSpy prepared(&rig.filter, &CollageTemplateImageFilter::filmImagePrepared);
        rig.filter.apply(3, true);
        QCOMPARE(prepared.count(), 1);
        QCOMPARE(prepared.at(0).at(0).value<QImage>().cacheKey(), original.cacheKey());

        // No region, no signal.
        rig.filter.apply(4, false);
        // The template has regions 0 to 3, so 4 is the first index past the end. The counts of 2
        // come from the two calls on region 3 above.
        rig.filter.apply(-1, false);
        QCOMPARE(started.count(), 2);
        QCOMPARE(finished.count(), 2);
        QVERIFY(rig.requests.isEmpty());
    }

    void aNewChainCancelsTheRunningStep()
    {
        HeldFilmWorkerScope held;
        FilterRig rig;
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.setFilm(0, heldFilm(QStringLiteral("#ff0000")));
        rig.filter.apply(0, false);
        // The first run must really be under way before the second chain starts, otherwise there
        // would be no running step to cancel.
        QVERIFY(waitHeld(1));
        rig.setFilm(0, heldFilm(QStringLiteral("#0000ff")));
        rig.filter.apply(0, false);
        // The abandoned chain ended at once, so the busy overlay's count stays even.
        QCOMPARE(finished.count(), 1);
        QVERIFY(waitHeld(2));
        // The cast gives both sides of QCOMPARE the same type, which it requires.
        QCOMPARE(int(heldRuns().aborted), 1);
        // The first answer came back meanwhile and was not taken.
        QCOMPARE(centre(rig.item.regionImage(0)), photoColor(0));
        // One release is enough, since the first run already ended through its abort.
        heldRuns().release.release();
        QVERIFY(waitSignals(finished, 2));
        // Gives a late extra signal time to arrive. Without this pause the count of 2 could be
        // checked too early to notice a third.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(centre(rig.item.regionImage(0)), QColor(Qt::blue));
    }

    void aResultGoesOnlyToThePhotoItCameFrom_data()
    {
        QTest::addColumn<QString>("change");
        // Tells whether the result may still land in region 0 after the change. That holds only
        // where the photo itself moved on to the new template.
        QTest::addColumn<bool>("stored");
        QTest::newRow("another template") << "template" << false;
        QTest::newRow("the same layout with the photos handed over") << "keep" << true;
        QTest::newRow("a swap") << "swap" << false;
        QTest::newRow("a new photo") << "drop" << false;
        QTest::newRow("a removal") << "remove" << false;
    }

    void aResultGoesOnlyToThePhotoItCameFrom()
    {
        QFETCH(QString, change);
        QFETCH(bool, stored);
        HeldFilmWorkerScope held;
        FilterRig rig;
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.setFilm(0, heldFilm(QStringLiteral("#00ff00")));
        rig.filter.apply(0, false);
        // Holding the run here puts each change in the middle of a step, after the photo was
        // handed out and before its result returns.
        QVERIFY(waitHeld(1));
        auto other = fourSquares();
        if (change == QLatin1String("template")) {
            rig.item.setTemplate(other.get(), false);
        } else if (change == QLatin1String("keep")) {
            rig.item.setTemplate(other.get(), true);
        } else if (change == QLatin1String("swap")) {
            rig.item.prepareSwapRegionImage(0);
            rig.item.startSwapRegionImage(1);
            // Ends the swap animation right away, so the photos are not still on the move when
            // they are listed below.
            rig.item.stopAllAnimations();
        } else if (change == QLatin1String("drop")) {
            rig.item.loadRegionImage(0, solidPhoto(photoColor(5)));
        } else {
            rig.item.removeRegionImage(0);
        }
        // Taken after the change but before the release: this is the state a rejected result must
        // leave untouched.
        const QList<int> photos = photoIndexes(rig.item);
        heldRuns().release.release();
        // The chain has to report its end in every row, also when its result is dropped.
        QVERIFY(waitSignals(finished));
        if (stored) {
            QCOMPARE(centre(rig.item.regionImage(0)), QColor(Qt::green));
            // Region 0 is left out of the comparison because it has just turned green. The other
            // three must be as they were.
            QCOMPARE(photoIndexes(rig.item).mid(1), photos.mid(1));
        } else {
            QCOMPARE(photoIndexes(rig.item), photos);
        }
    }

    void aFailedStepKeepsThePhoto()
    {
        HeldFilmWorkerScope held;
        FilterRig rig;
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.setPreset(1, QStringLiteral("Negative"));
        QVariantMap failing = heldFilm(QStringLiteral("#ffffff"));
        failing.insert(QStringLiteral("null"), true);
        rig.setFilm(1, failing);
        // Released ahead of the chain, so the film run does not have to be waited for and can end
        // as soon as it starts.
        heldRuns().release.release();
        rig.filter.apply(1, false);
        QVERIFY(waitSignals(finished));
        QVERIFY(rig.holder(1)->hasImage());
        // The negative of the green photo, as the step before the film left it.
        const QColor g = photoColor(1);
        // Each channel is turned round, so 0 becomes 255. Finding the negative rather than the
        // loaded colour shows that a failed film step does not undo the preset before it.
        QCOMPARE(centre(rig.item.regionImage(1)), QColor(255 - g.red(), 255 - g.green(), 255 - g.blue()));
    }

    void aSameSizeResultKeepsThePlacement()
    {
        FilterRig rig;
        rig.item.setRegionZoom(2, 150);
        rig.item.setRegionAngle(2, 30);
        rig.item.scrollRegion(2, 6, 4);
        // Read after zoom, angle and scroll are all set, so it covers their combined effect on the
        // visible part of the photo.
        const QRectF source = rig.holder(2)->sourceRect();
        rig.setPreset(2, QStringLiteral("GrayScale"));
        QSignalSpy finished(&rig.filter, &CollageTemplateImageFilter::filterFinished);
        rig.filter.apply(2, false);
        QVERIFY(waitSignals(finished));
        const QColor grey = centre(rig.item.regionImage(2));
        // Checks that the grey result has arrived, so the placement compared below is that of the
        // new image.
        QCOMPARE(grey.red(), grey.green());
        QCOMPARE(rig.item.regionZoom(2), 150);
        QCOMPARE(rig.item.regionAngle(2), 30);
        QCOMPARE(rig.holder(2)->sourceRect(), source);
    }
};

LV_TEST_CLASS(TstRegionFilters)
#include "tst_regionfilters.moc"
