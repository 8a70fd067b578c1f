// The single-kernel worker: a named kernel over row bands of the whole image, the
// caller's parameters handed to every band, and a kernel nobody registered.
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "FilterKernelRegistry.h"
#include "FilterSimpleWorker.h"

#include <QMutex>

namespace {

// What the test kernel saw: one band map per band.
QMutex simpleBandsMutex;
QList<QVariantMap> simpleBands;

void kernelRecordBands(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    QMutexLocker lock(&simpleBandsMutex);
    simpleBands << band;
}

QImage opaque(int w, int h, QRgb rgb)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(rgb);
    return image;
}

} // namespace

class TstSimpleWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorizeKeepsLightness_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QRgb>("expected");
        // HSL lightness of (200, 100, 50) is (200 + 50 + 1) / 2 = 125.
        QTest::newRow("grey at full amount") << QVariantMap{{"hue", 0}, {"saturation", 0}, {"amount", 100}}
                                             << qRgb(125, 125, 125);
        QTest::newRow("half mixed") << QVariantMap{{"hue", 0}, {"saturation", 0}, {"amount", 50}}
                                    << qRgb(162, 112, 87);
        QTest::newRow("amount as a double") << QVariantMap{{"hue", 0}, {"saturation", 0.0}, {"amount", 49.6}}
                                            << qRgb(162, 112, 87);
    }
    void colorizeKeepsLightness()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QRgb, expected);
        FilterWorkerControllerHolder holder(3);
        FilterSimpleWorker worker(QStringLiteral("Colorize"));
        const WorkerHarness::Finished f =
            WorkerHarness::process(holder, &worker, opaque(7, 5, qRgb(200, 100, 50)), parameters);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.image.size(), QSize(7, 5));
        QCOMPARE(f.image.format(), QImage::Format_ARGB32_Premultiplied);
        for (QRgb p : KernelHarness::pixelsOf(f.image))
            QCOMPARE(p, expected);
    }

    // Every band gets the caller's keys as they are plus its own three, and the
    // bands cover the rows in order, the last one ending at the height.
    void bandsCarryTheCallersKeys_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("more rows than threads") << 11;
        QTest::newRow("fewer rows than threads") << 2;
    }
    void bandsCarryTheCallersKeys()
    {
        QFETCH(int, height);
        const QString name = QStringLiteral("TstRecordBands");
        FilterKernelRegistry::add(name, kernelRecordBands, false,
                                  FilterParamSpec().setBands(FilterParamSpec::Bands::Rows));
        simpleBands.clear();
        const QVariantMap caller{{"alpha", 7}, {"label", "x"}, {"ratio", 0.25}};
        FilterWorkerControllerHolder holder(3);
        FilterSimpleWorker worker(name);
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, opaque(4, height, 0xff000000), caller);
        FilterKernelRegistry::remove(name);
        QCOMPARE(f.result, 0);
        QVERIFY(!simpleBands.isEmpty());
        std::sort(simpleBands.begin(), simpleBands.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value("threadIndex").toInt() < b.value("threadIndex").toInt();
        });
        int next = 0;
        for (int i = 0; i < simpleBands.size(); ++i) {
            QVariantMap band = simpleBands.at(i);
            QCOMPARE(band.take("threadIndex").toInt(), i);
            QCOMPARE(band.take("startY").toInt(), next);
            next = band.take("endY").toInt();
            QCOMPARE(band, caller);
        }
        QCOMPARE(next, height);
    }

    // A kernel nobody registered fails the run instead of handing back pixels
    // that no kernel wrote.
    void unknownKernelFails()
    {
        FilterWorkerControllerHolder holder(2);
        FilterSimpleWorker worker(QStringLiteral("NoSuchKernel"));
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, opaque(8, 8, 0xff102030), {});
        QCOMPARE(f.result, 1);
        QVERIFY(f.image.isNull());
        QVERIFY(KernelHarness::runWorker(worker, opaque(8, 8, 0xff102030), {}).isNull());
    }
};

LV_TEST_CLASS(TstSimpleWorker)
#include "tst_simpleworker.moc"
