// The low-poly worker: the working size, the edge image, the painted triangles
// reaching every edge, fixed points per run, the vertex counts of the details, the
// triangle cache (filled, repainted with and without outlines, too short), thin
// photos, parameters from outside, and a cancelled run.
#include "LvTest.h"

#include "../adjust/WorkerHarness.h"
#include "FilterCannyEdgeWorker.h"
#include "FilterProcessor.h"
#include "FilterTrianglesWorker.h"

#include <QPainter>
#include <QSet>
#include <QTest>

namespace {

// Shapes on a gradient: outlines and corners for the weights.
QImage trianglesPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + 150 * x / w, 60 + 120 * y / h, 120));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 200, 40));
    p.drawRect(w / 8, h / 6, w / 4, h / 3);
    p.setBrush(QColor(20, 30, 160));
    p.drawEllipse(QPoint(w * 2 / 3, h / 2), w / 6, h / 4);
    p.setBrush(QColor(200, 40, 40));
    p.drawPolygon(QPolygon({QPoint(w / 10, h * 9 / 10), QPoint(w / 2, h * 6 / 10), QPoint(w * 6 / 10, h * 19 / 20)}));
    p.end();
    return image;
}

QVariant cacheAddress(QVector<double> *cache)
{
    return QVariant::fromValue(static_cast<void *>(cache));
}

WorkerHarness::Finished trianglesRun(const QImage &image, QVariantMap parameters, QVector<double> *cache = nullptr)
{
    static FilterWorkerControllerHolder holder(3);
    FilterTrianglesWorker worker;
    if (cache)
        parameters.insert(QStringLiteral("trixels"), cacheAddress(cache));
    return WorkerHarness::process(holder, &worker, image, parameters);
}

int distinctCorners(const QVector<double> &cache)
{
    QSet<QPair<double, double>> points;
    for (int i = 0; i + 1 < cache.size(); i += 2)
        points.insert(qMakePair(cache[i], cache[i + 1]));
    return points.size();
}

QVariantMap trianglesParameters(int detail, bool border = false, bool uniform = false)
{
    return {{QStringLiteral("detail"), detail}, {QStringLiteral("border"), border},
            {QStringLiteral("uniform"), uniform}};
}

} // namespace

class TstTrianglesWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workingSize_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("working");
        QTest::newRow("800x600") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("3000x2000") << QSize(3000, 2000) << QSize(1000, 666);
        QTest::newRow("2000x3000") << QSize(2000, 3000) << QSize(666, 1000);
        QTest::newRow("1001x1001") << QSize(1001, 1001) << QSize(1000, 1000);
    }

    // "edge" gives the grey edge image at the working size.
    void workingSize()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, working);
        const WorkerHarness::Finished f =
            trianglesRun(trianglesPhoto(input.width(), input.height()), {{QStringLiteral("edge"), true}});
        QCOMPARE(f.result, 0);
        QCOMPARE(f.image.size(), working);
        for (int y = 0; y < f.image.height(); y += 7) {
            for (int x = 0; x < f.image.width(); x += 5) {
                const QRgb p = f.image.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qAlpha(p) == 255);
            }
        }
    }

    // Unscaled, the edge image is the edge worker's bright-on-black map of the photo.
    void edgeImageIsTheEdgeWorkers()
    {
        const QImage photo = trianglesPhoto(320, 240);
        const WorkerHarness::Finished ours = trianglesRun(photo, {{QStringLiteral("edge"), true}});
        static FilterWorkerControllerHolder holder(3);
        FilterCannyEdgeWorker canny;
        const WorkerHarness::Finished edges =
            WorkerHarness::process(holder, &canny, photo, {{QStringLiteral("reverse"), true}});
        QCOMPARE(ours.image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 edges.image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Bright outlines on black.
        QCOMPARE(qRed(ours.image.pixel(2, 120)), 0);
    }

    // The same photo and settings give the same triangles; the mesh's corners are
    // the working image's; the cache holds 6 numbers per triangle.
    void fixedPointsAndCache()
    {
        const QImage photo = trianglesPhoto(360, 240);
        QVector<double> first;
        QVector<double> second;
        const WorkerHarness::Finished a = trianglesRun(photo, trianglesParameters(0), &first);
        const WorkerHarness::Finished b = trianglesRun(photo, trianglesParameters(0), &second);
        QCOMPARE(a.result, 0);
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.size() % 6, 0);
        QCOMPARE(first, second);
        QCOMPARE(a.image, b.image);
        QCOMPARE(a.image.size(), photo.size());
        QVERIFY(a.image != photo);
        QCOMPARE(a.progress.last(), 100);
        QSet<QPair<double, double>> points;
        for (int i = 0; i < first.size(); i += 2) {
            QVERIFY(first[i] >= 0 && first[i] <= 359 && first[i + 1] >= 0 && first[i + 1] <= 239);
            points.insert(qMakePair(first[i], first[i + 1]));
        }
        for (const auto &corner : {qMakePair(0.0, 0.0), qMakePair(0.0, 239.0), qMakePair(359.0, 0.0),
                                   qMakePair(359.0, 239.0)})
            QVERIFY(points.contains(corner));

        // Repainting the cache gives the same picture, with outlines the same
        // triangles edged in white.
        const WorkerHarness::Finished again = trianglesRun(photo, trianglesParameters(0), &first);
        QCOMPARE(again.image, a.image);
        const WorkerHarness::Finished outlined = trianglesRun(photo, trianglesParameters(0, true), &first);
        QImage expected = photo.copy();
        FilterTrianglesWorker::paintTriangles(expected, photo, first, true);
        QCOMPARE(outlined.image, expected);
        QVERIFY(outlined.image != a.image);
        QCOMPARE(first, second);

        // Fewer than 6 numbers (but at least 2) repaint nothing.
        for (int n = 2; n <= 5; ++n) {
            QVector<double> tooShort(n, 10.0);
            const WorkerHarness::Finished none = trianglesRun(photo, trianglesParameters(0), &tooShort);
            QCOMPARE(none.image, photo);
            QCOMPARE(tooShort.size(), n);
        }
    }

    // Two runs at once on two controllers draw their points from generators of
    // their own: both give the triangles of a run alone.
    void concurrentRuns()
    {
        const QImage photo = trianglesPhoto(300, 200);
        QVector<double> alone;
        QCOMPARE(trianglesRun(photo, trianglesParameters(0), &alone).result, 0);
        FilterWorkerControllerHolder first(2);
        FilterWorkerControllerHolder second(2);
        FilterProcessor a(&first);
        FilterProcessor b(&second);
        FilterTrianglesWorker workerA;
        FilterTrianglesWorker workerB;
        QVector<double> cacheA;
        QVector<double> cacheB;
        int done = 0;
        for (FilterProcessor *p : {&a, &b})
            QObject::connect(p, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { ++done; });
        QVariantMap pa = trianglesParameters(0);
        pa.insert(QStringLiteral("trixels"), cacheAddress(&cacheA));
        QVariantMap pb = trianglesParameters(0);
        pb.insert(QStringLiteral("trixels"), cacheAddress(&cacheB));
        a.processImage(&workerA, photo, ActionProperty(QString(), pa), 0, 0, 100);
        b.processImage(&workerB, photo, ActionProperty(QString(), pb), 0, 0, 100);
        QVERIFY(LvTest::waitFor([&] { return done == 2; }, 30000));
        QCOMPARE(cacheA, alone);
        QCOMPARE(cacheB, alone);
    }

    // Uniform detail 1 starts from 2004 points and never splits; the weighted
    // details stay within their vertex budgets.
    void vertexCounts()
    {
        const QImage photo = trianglesPhoto(400, 300);
        QVector<double> uniform;
        QCOMPARE(trianglesRun(photo, trianglesParameters(1, false, true), &uniform).result, 0);
        QCOMPARE(distinctCorners(uniform), 2004);
        QVector<double> low;
        QVector<double> high;
        QCOMPARE(trianglesRun(photo, trianglesParameters(0), &low).result, 0);
        QCOMPARE(trianglesRun(photo, trianglesParameters(2), &high).result, 0);
        QVERIFY(distinctCorners(low) > 304 && distinctCorners(low) <= 3000);
        QVERIFY(distinctCorners(high) > distinctCorners(low) && distinctCorners(high) <= 15000);
        // A detail from outside beyond 2 is the high detail.
        QVector<double> beyond;
        QCOMPARE(trianglesRun(photo, trianglesParameters(7), &beyond).result, 0);
        QCOMPARE(beyond, high);
    }

    // The working image's far corner lands on the output's far corner.
    void paintingReachesTheEdges()
    {
        QImage working(50, 40, QImage::Format_ARGB32_Premultiplied);
        working.fill(Qt::white);
        QImage output(200, 120, QImage::Format_ARGB32_Premultiplied);
        output.fill(Qt::black);
        FilterTrianglesWorker::paintTriangles(output, working, {0, 0, 49, 0, 49, 39, 0, 0, 49, 39, 0, 39}, false);
        for (const QPoint &p : {QPoint(0, 0), QPoint(199, 0), QPoint(199, 119), QPoint(0, 119), QPoint(100, 60)})
            QVERIFY2(qRed(output.pixel(p)) >= 230 && qBlue(output.pixel(p)) >= 230,
                     qPrintable(QStringLiteral("%1,%2: %3").arg(p.x()).arg(p.y()).arg(output.pixel(p), 0, 16)));

        // With outlines: p0-p1 and p1-p2 stroked white, p2-p0 not.
        working.fill(Qt::black);
        output.fill(QColor(0, 0, 255));
        FilterTrianglesWorker::paintTriangles(output, working, {10, 10, 40, 10, 40, 30}, true);
        const double sx = 200 / 49.0;
        const double sy = 120 / 39.0;
        // The reddest pixel of the 3 x 3 block around a point: white strokes are red.
        auto reddest = [&](double x, double y) {
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    most = qMax(most, qRed(output.pixel(int(x * sx) + dx, int(y * sy) + dy)));
            return most;
        };
        QVERIFY(reddest(25, 10) >= 180);
        QVERIFY(reddest(40, 20) >= 180);
        QVERIFY(reddest(25, 20) < 30);
        QVERIFY(reddest(20, 25) < 30);
    }

    // A photo too thin for a triangulation comes back as it is.
    void thinPhotos()
    {
        for (const QSize &size : {QSize(2000, 1), QSize(1, 1), QSize(1, 700), QSize(3000, 2)}) {
            const QImage photo = trianglesPhoto(size.width(), size.height());
            QVector<double> cache;
            const WorkerHarness::Finished f = trianglesRun(photo, trianglesParameters(2), &cache);
            QCOMPARE(f.result, 0);
            QCOMPARE(f.image, photo);
            QVERIFY(cache.isEmpty());
        }
    }

    // A pointer value that did not come as an address is no cache.
    void cacheFromOutsideIsDropped()
    {
        const QImage photo = trianglesPhoto(200, 150);
        QVariantMap parameters = trianglesParameters(0);
        parameters.insert(QStringLiteral("trixels"), qulonglong(0x1234));
        QVariantMap bounded = FilterTrianglesWorker().parameterSpec().bounded(parameters);
        QVERIFY(!bounded.contains(QStringLiteral("trixels")));
        parameters.insert(QStringLiteral("detail"), -4);
        QCOMPARE(FilterTrianglesWorker().parameterSpec().bounded(parameters).value("detail").toInt(), 0);
        QCOMPARE(trianglesRun(photo, parameters).result, 0);
    }

    // Cancelled during the relaxation, the run ends after the iteration under way.
    void cancelledRun()
    {
        static FilterWorkerControllerHolder holder(3);
        FilterTrianglesWorker worker;
        QVector<double> cache;
        QVariantMap parameters = trianglesParameters(2);
        parameters.insert(QStringLiteral("trixels"), cacheAddress(&cache));
        FilterProcessor *running = nullptr;
        bool cancelled = false;
        const WorkerHarness::Finished f = WorkerHarness::process(
            holder, &worker, trianglesPhoto(600, 400), parameters, 1, 0, 100, [&](FilterProcessor &processor) {
                running = &processor;
                QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int value) {
                    if (value >= 30 && !cancelled) {
                        cancelled = true;
                        running->cancel();
                    }
                });
            });
        QCOMPARE(f.result, 1);
        QVERIFY(f.image.isNull());
        QCOMPARE(f.progress.last(), 100);
        // The weighted passes after the splitting one never started.
        for (int value : f.progress.mid(0, f.progress.size() - 1))
            QVERIFY2(value < 70, qPrintable(QString::number(value)));
        QVERIFY(cache.isEmpty());
    }
};

LV_TEST_CLASS(TstTrianglesWorker)
#include "tst_trianglesworker.moc"
