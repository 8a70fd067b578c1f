// The film worker: its dispatch on "mode", curves read only below the resource
// root, the strength bounds, the cinema look's tables, grey for duotone, the
// histograms it fills and the progress share of its look-up pass.
#include "FilmFixture.h"
#include "WorkerHarness.h"

#include "CoResource.h"
#include "FilterFilmWorker.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "Histogram.h"
#include "Lut.h"

#include <QMutex>

namespace FilmWorkerTest {

QVariant pointerTo(void *object)
{
    return QVariant::fromValue(object);
}

} // namespace FilmWorkerTest

using namespace FilmWorkerTest;

class TstFilmWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QTemporaryDir mOutside;
    std::unique_ptr<FilterWorkerControllerHolder> mHolder;

    QImage run(const QImage &source, const QVariantMap &parameters)
    {
        FilterFilmWorker worker;
        return WorkerHarness::process(*mHolder, &worker, source, parameters).image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid() && mOutside.isValid());
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/curves/test/lift.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(mOutside.path() + "/lift.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(mRoot.path() + "/beside/lift.acv", FilmFixture::liftCurve()));
        CoResource::setResourcePath(mRoot.path());
        mHolder = std::make_unique<FilterWorkerControllerHolder>(3);
    }

    void cleanupTestCase()
    {
        mHolder.reset();
        CoResource::setResourcePath(QString());
    }

    // Grey 128 through the lift curve at various strengths and paths.
    void curveOnGrey_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("strength");
        QTest::addColumn<int>("expected");
        const QString lift = ":/res/curves/test/lift.acv";
        QTest::newRow("full") << "Film" << lift << QVariant(1.0) << 192;
        QTest::newRow("half") << "Film" << lift << QVariant(0.5) << 160;
        QTest::newRow("below the least") << "Film" << lift << QVariant(0.2) << 160;
        QTest::newRow("no strength") << "Film" << lift << QVariant() << 160;
        QTest::newRow("most") << "Film" << lift << QVariant(1.5) << 224;
        QTest::newRow("above the most") << "Film" << lift << QVariant(2.0) << 224;
        QTest::newRow("resolved path") << "Film" << CoResource::path(lift) << QVariant(1.0) << 192;
        QTest::newRow("duotone") << "Duotone" << lift << QVariant(1.0) << 192;
        // A readable curve outside the resource root counts as unreadable.
        QTest::newRow("outside the root") << "Film" << mOutside.path() + "/lift.acv" << QVariant(1.0) << 128;
        QTest::newRow("climbing out") << "Film" << ":/res/../beside/lift.acv" << QVariant(1.0) << 128;
        QTest::newRow("missing file") << "Film" << ":/res/curves/test/none.acv" << QVariant(1.0) << 128;
        QTest::newRow("mode in lower case") << "film" << lift << QVariant(1.0) << 128;
        QTest::newRow("no mode") << QString() << lift << QVariant(1.0) << 128;
    }

    void curveOnGrey()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(QVariant, strength);
        QFETCH(int, expected);
        QVariantMap parameters{{"mode", mode}, {"path", path}};
        if (strength.isValid())
            parameters.insert("strength", strength);
        const QImage out = run(FilmFixture::filled(6, 5, qRgb(128, 128, 128)), parameters);
        QCOMPARE(out.size(), QSize(6, 5));
        QCOMPARE(out.pixel(3, 2), qRgb(expected, expected, expected));
        QCOMPARE(out.pixel(0, 4), out.pixel(5, 0));
    }

    // Duotone greys the photo when it has a curve, readable or not, and leaves it
    // alone without one; film without a curve is a copy.
    void duotoneAndEmptyPaths_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QRgb>("expected");
        // 0.114 * 50 + 0.587 * 100 + 0.299 * 200 = 124.2
        QTest::newRow("duotone, unreadable curve") << "Duotone" << ":/res/curves/test/none.acv" << qRgb(124, 124, 124);
        QTest::newRow("duotone, no curve") << "Duotone" << QString() << qRgb(200, 100, 50);
        QTest::newRow("film, no curve") << "Film" << QString() << qRgb(200, 100, 50);
        QTest::newRow("film, unreadable curve") << "Film" << ":/res/curves/test/none.acv" << qRgb(200, 100, 50);
    }

    void duotoneAndEmptyPaths()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(QRgb, expected);
        const QImage out = run(FilmFixture::filled(4, 3, qRgb(200, 100, 50)), {{"mode", mode}, {"path", path}});
        QCOMPARE(out.pixel(1, 1), expected);
    }

    // Without a curve the result is the source pixel for pixel (transparent ones
    // too) and "histogram" counts the source.
    void filmWithoutCurveCopiesAndCounts()
    {
        QImage source(5, 4, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                source.setPixel(x, y, qRgba(x * 40, y * 50, 7, x == 4 ? 0 : 255) & (x == 4 ? 0u : ~0u));
        Histogram histogram;
        histogram.bins(1)[9] = 1000; // stale counts are dropped
        const QImage out =
            run(source, {{"mode", "Film"}, {"path", QString()}, {"histogram", pointerTo(&histogram)}});
        QCOMPARE(out, source);
        QCOMPARE(histogram.count(0), 20u);
        QCOMPARE(histogram.bins(0)[40], 4u);
        QCOMPARE(histogram.bins(1)[50], 4u);
        QCOMPARE(histogram.bins(2)[0], 4u);
        QCOMPARE(histogram.bins(1)[9], 0u);
    }

    // Both histograms are filled from a void pointer: the source's counts and the
    // result's.
    void histogramsOfSourceAndResult()
    {
        Histogram result;
        Histogram original;
        run(FilmFixture::filled(4, 4, qRgb(128, 128, 128)),
            {{"mode", "Film"},
             {"path", ":/res/curves/test/lift.acv"},
             {"strength", 1.0},
             {"histogram", pointerTo(&result)},
             {"histogramOriginal", pointerTo(&original)}});
        QCOMPARE(original.bins(2)[128], 16u);
        QCOMPARE(result.bins(2)[192], 16u);
        QCOMPARE(result.bins(2)[128], 0u);
    }

    // A number or a text under the histogram keys (a map read from a file) is never
    // taken for an address: nothing is written and the run still succeeds.
    void histogramKeysOnlyFromPointers_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::newRow("number") << false;
        QTest::newRow("text") << true;
    }

    void histogramKeysOnlyFromPointers()
    {
        QFETCH(bool, asText);
        Histogram target;
        const quintptr address = reinterpret_cast<quintptr>(&target);
        const QVariant forged = asText ? QVariant(QString::number(address)) : QVariant(qulonglong(address));
        const QVariantMap parameters{{"mode", "Film"},
                                     {"path", ":/res/curves/test/lift.acv"},
                                     {"histogram", forged},
                                     {"histogramOriginal", forged}};
        QCOMPARE(run(FilmFixture::filled(3, 3, qRgb(128, 128, 128)), parameters).pixel(1, 1), qRgb(160, 160, 160));
        // The same straight into the worker, past the bounds the controller applies.
        FilterWorkerController controller(2);
        FilterFilmWorker worker;
        worker.setController(&controller);
        const QImage direct =
            worker.processFilm(FilmFixture::filled(3, 3, qRgb(128, 128, 128)), parameters, false, 0, 100);
        worker.setController(nullptr);
        QCOMPARE(direct.pixel(1, 1), qRgb(160, 160, 160));
        QCOMPARE(target.count(0), 0u);
    }

    // "@Cinema": contrast 30 on red and green, blue untouched, saturation cut to 175/255.
    void cinemaTables()
    {
        Lut rgb;
        Lut hsl;
        QVERIFY(FilterFilmWorker::prepareLut({{"path", "@Cinema"}, {"strength", 1.0}}, rgb, hsl));
        for (int channel : {0, 1}) {
            QCOMPARE(int(rgb.table(channel)[0]), 0);
            QCOMPARE(int(rgb.table(channel)[100]), 92);
            QCOMPARE(int(rgb.table(channel)[128]), 128);
            QCOMPARE(int(rgb.table(channel)[255]), 255);
        }
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(rgb.table(2)[i]), i);
        QCOMPARE(int(hsl.table(1)[255]), 175);
        QCOMPARE(int(hsl.table(1)[100]), 69);
        for (int i : {0, 77, 255}) {
            QCOMPARE(int(hsl.table(0)[i]), i);
            QCOMPARE(int(hsl.table(2)[i]), i);
        }
        Lut none;
        Lut noneHsl;
        QVERIFY(!FilterFilmWorker::prepareLut({{"path", QString()}, {"strength", 1.0}}, none, noneHsl));
        QVERIFY(none.isIdentity() && noneHsl.isIdentity());
    }

    // With a result histogram the look-up pass reports within 10 to 90 of 0 to 100,
    // without one over the whole range.
    void lookupPassProgressShare_data()
    {
        QTest::addColumn<bool>("withHistogram");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("with histogram") << true << 10 << 90;
        QTest::newRow("without") << false << 0 << 100;
    }

    void lookupPassProgressShare()
    {
        QFETCH(bool, withHistogram);
        QFETCH(int, start);
        QFETCH(int, end);
        static QMutex mutex;
        static QList<QPair<int, int>> ranges;
        {
            QMutexLocker lock(&mutex);
            ranges.clear();
        }
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("Lut");
        FilterKernelRegistry::add(
            "Lut",
            [](FilterThreadWorkerReq *req, const QVariantMap &, FilterThreadWorker *) {
                QMutexLocker lock(&mutex);
                ranges.append({req->progressStart, req->progressEnd});
            },
            false, real.spec);
        Histogram histogram;
        QVariantMap parameters{{"mode", "Film"}, {"path", ":/res/curves/test/lift.acv"}};
        if (withHistogram)
            parameters.insert("histogram", pointerTo(&histogram));
        {
            // Runners copy the kernel table when they are made.
            FilterWorkerControllerHolder holder(2);
            FilterFilmWorker worker;
            WorkerHarness::process(holder, &worker, FilmFixture::filled(8, 8, qRgb(9, 9, 9)), parameters);
        }
        FilterKernelRegistry::add("Lut", real.function, real.openCl, real.spec);
        QMutexLocker lock(&mutex);
        QVERIFY(!ranges.isEmpty());
        for (const auto &range : qAsConst(ranges))
            QCOMPARE(range, qMakePair(start, end));
    }
};

LV_TEST_CLASS(TstFilmWorker)
#include "tst_filmworker.moc"
