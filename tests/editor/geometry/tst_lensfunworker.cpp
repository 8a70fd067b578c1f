// The lens-profile correction worker over our own profiles: which passes it runs
// (seen by a recording kernel entered under "Lensfun" that passes each band on to
// the real one), their progress shares, the scale rule and focal clamp of the
// modifier it prepares, and the copies it returns for what it cannot correct.
#include "LensfunFixture.h"

#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"
#include "FilterKernelRegistry.h"
#include "FilterLensfunEngine.h"
#include "FilterLensfunWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerControllerHolder.h"

#include <QMutex>
#include <QMutexLocker>
#include <lensfun.h>

#include <cmath>
#include <vector>

namespace {

struct LensPass
{
    QString func;
    int progressStart = 0;
    int progressEnd = 0;
    // Where the modifier maps the first pixels of the row through the centre.
    std::vector<float> mapping;
};

QMutex gLensPassMutex;
QList<LensPass> gLensPasses;
FilterThreadWorker::WorkerFunction gRealLensfun;

const int kLensMapped = 6;

void recordingLensfun(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (band.value("startY").toInt() == 0) {
        LensPass pass;
        pass.func = band.value("func").toString();
        pass.progressStart = req->progressStart;
        pass.progressEnd = req->progressEnd;
        const auto *modifier = static_cast<const lfModifier *>(band.value("modifier").value<void *>());
        pass.mapping.resize(2 * kLensMapped);
        if (modifier)
            modifier->ApplyGeometryDistortion(0.0f, float(req->srcHeight / 2), kLensMapped, 1, pass.mapping.data());
        QMutexLocker lock(&gLensPassMutex);
        gLensPasses << pass;
    }
    gRealLensfun.function(req, band, runner);
}

QVariantMap lensRun(const QString &lens, double focal, bool vignetting, bool chromatic, bool distortion,
                    bool scale, const QString &model = "Zeta Z5")
{
    return {{"lensinfo", QVariantMap{{"make", "Zeta"},
                                     {"model", model},
                                     {"lensmodel", lens},
                                     {"focallength", focal},
                                     {"aperture", 2.8},
                                     {"distance", 1.0}}},
            {"vignetting", vignetting},
            {"chromatic", chromatic},
            {"distortion", distortion},
            {"scale", scale}};
}

const QString kZoom = QStringLiteral("Zeta Zoom 18-55mm f/2.8-22");

// The mapping of the row through the centre by a modifier made as the worker makes
// it, with the scale and focal length given.
std::vector<float> lensReference(const QString &lensModel, const QSize &size, float focal, float scale, int flags)
{
    const QByteArray n = lensModel.toUtf8();
    const lfLens **lenses =
        FilterLensfunEngine::getDatabases()->FindLenses(static_cast<const lfCamera *>(nullptr), nullptr, n.constData(), 0);
    std::vector<float> mapping(2 * kLensMapped);
    if (lenses && lenses[0]) {
        lfModifier modifier(lenses[0], 1.5f, size.width(), size.height());
        modifier.Initialize(lenses[0], LF_PF_U8, focal, 2.8f, 1.0f, scale, LF_RECTILINEAR, flags, false);
        modifier.ApplyGeometryDistortion(0.0f, float(size.height() / 2), kLensMapped, 1, mapping.data());
    }
    lf_free(lenses);
    return mapping;
}

bool lensSameMapping(const std::vector<float> &a, const std::vector<float> &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-3f)
            return false;
    return a.size() == b.size();
}

// The brightness-weighted centre of the pixels brighter than 100.
QPointF lensMarker(const QImage &image)
{
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGreen(image.pixel(x, y));
            if (v > 100) {
                sx += x * v;
                sy += y * v;
                sw += v;
            }
        }
    return sw > 0 ? QPointF(sx / sw, sy / sw) : QPointF(-1, -1);
}

} // namespace

class TstLensfunWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        LensfunFixture::useFixtureDatabase();
        QVERIFY(!FilterLensfunEngine::getCameraMakers().isEmpty());
        gRealLensfun = FilterKernelRegistry::table().value("Lensfun");
        QVERIFY(gRealLensfun.function);
        FilterKernelRegistry::add("Lensfun", recordingLensfun, false, gRealLensfun.spec);
    }

    void cleanupTestCase() { FilterKernelRegistry::add("Lensfun", gRealLensfun.function, false, gRealLensfun.spec); }

    void init()
    {
        QMutexLocker lock(&gLensPassMutex);
        gLensPasses.clear();
    }

    // Which passes run, with which function and progress range.
    void passes_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("funcs");
        QTest::addColumn<QList<int>>("ranges");
        QTest::newRow("all off: no pass") << lensRun(kZoom, 18, false, false, false, false) << QStringList()
                                          << QList<int>();
        QTest::newRow("vignetting alone: the whole range")
            << lensRun(kZoom, 18, true, false, false, false) << QStringList{"vignetting"} << QList<int>{20, 80};
        QTest::newRow("vignetting and distortion: a tenth, then the rest")
            << lensRun(kZoom, 18, true, false, true, false) << QStringList{"vignetting", "geometry"}
            << QList<int>{20, 26, 26, 80};
        QTest::newRow("chromatic: per-channel geometry without distortion")
            << lensRun(kZoom, 18, false, true, false, false) << QStringList{"distortion"} << QList<int>{20, 80};
        QTest::newRow("scale alone: geometry") << lensRun(kZoom, 18, false, false, false, true)
                                               << QStringList{"geometry"} << QList<int>{20, 80};
    }

    void passes()
    {
        QFETCH(QVariantMap, parameters);
        const QImage photo = KernelHarness::randomPremultiplied(60, 40, 3);
        FilterWorkerControllerHolder holder(3);
        FilterLensfunWorker worker;
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, photo, parameters, 0, 20, 80);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.image.size(), photo.size());
        QStringList funcs;
        QList<int> ranges;
        {
            QMutexLocker lock(&gLensPassMutex);
            for (const LensPass &pass : qAsConst(gLensPasses)) {
                funcs << pass.func;
                ranges << pass.progressStart << pass.progressEnd;
            }
        }
        QTEST(funcs, "funcs");
        QTEST(ranges, "ranges");
        // The photo has semi-transparent pixels: every result stays premultiplied.
        for (const QRgb p : KernelHarness::pixelsOf(f.image))
            QVERIFY2(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p),
                     qPrintable(QString::number(p, 16)));
        if (funcs.isEmpty())
            QCOMPARE(f.image, photo);
        if (funcs == QStringList{"vignetting"}) {
            // Vignetting brightens towards the corners and leaves the geometry: the
            // centre pixel stays (up to rounding) while the corner does not.
            QVERIFY(qAbs(qGreen(f.image.pixel(30, 20)) - qGreen(photo.pixel(30, 20))) <= 2);
            QVERIFY(f.image != photo);
        }
    }

    // Only "scale" on a rectilinear lens: the picture is enlarged by 1.024 about
    // its centre.
    void fixedScale()
    {
        const int W = 401, H = 301;
        QImage photo(W, H, QImage::Format_ARGB32_Premultiplied);
        photo.fill(qRgb(0, 0, 0));
        const double d = 150;
        const QPointF centre((W - 1) / 2.0, (H - 1) / 2.0);
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                photo.setPixel(int(centre.x() + d) + x, int(centre.y()) + y, qRgb(255, 255, 255));
        const QImage out = KernelHarness::runWorker(*std::make_unique<FilterLensfunWorker>(), photo,
                                                    lensRun(kZoom, 18, false, false, false, true));
        const QPointF marker = lensMarker(out);
        QVERIFY2(qAbs(marker.x() - (centre.x() + 1.024 * d)) < 0.3, qPrintable(QString::number(marker.x())));
        QVERIFY2(qAbs(marker.y() - centre.y()) < 0.3, qPrintable(QString::number(marker.y())));
    }

    // The modifier's focal length is held to the lens's range, and a fisheye
    // converted to rectilinear is enlarged by 1.01 rather than automatically. The
    // fisheye's conversion follows the focal length itself (lensfun holds a
    // calibration's focal length to the calibrated ones), so it shows the clamp.
    void modifierSetUp_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("lens");
        QTest::addColumn<float>("focal");
        QTest::addColumn<float>("other"); // a focal length whose mapping differs
        QTest::addColumn<float>("scale");
        const QString fisheye = QStringLiteral("Zeta Circle 8-15mm f/3.5");
        QTest::newRow("above the range: its maximum")
            << lensRun(fisheye, 40, false, false, true, false) << fisheye << 15.0f << 40.0f << 1.01f;
        QTest::newRow("below the range: its minimum")
            << lensRun(fisheye, 3, false, false, true, false) << fisheye << 8.0f << 3.0f << 1.01f;
        QTest::newRow("inside the range")
            << lensRun(fisheye, 11, false, false, true, false) << fisheye << 11.0f << 13.0f << 1.01f;
        QTest::newRow("rectilinear: lensfun's own scale")
            << lensRun(kZoom, 30, false, false, true, false) << kZoom << 30.0f << 40.0f << 0.0f;
    }

    void modifierSetUp()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, lens);
        QFETCH(float, focal);
        QFETCH(float, other);
        QFETCH(float, scale);
        const int flags = LF_MODIFY_GEOMETRY | LF_MODIFY_SCALE | LF_MODIFY_DISTORTION;
        const QImage photo = KernelHarness::randomPremultiplied(90, 60, 4);
        KernelHarness::runWorker(*std::make_unique<FilterLensfunWorker>(), photo, parameters);
        std::vector<float> mapping;
        {
            QMutexLocker lock(&gLensPassMutex);
            QCOMPARE(gLensPasses.size(), 1);
            mapping = gLensPasses.first().mapping;
        }
        QVERIFY(lensSameMapping(mapping, lensReference(lens, photo.size(), focal, scale, flags)));
        // The reference tells set-ups apart.
        QVERIFY(!lensSameMapping(mapping, lensReference(lens, photo.size(), other, scale, flags)));
        if (scale != 0.0f)
            QVERIFY(!lensSameMapping(mapping, lensReference(lens, photo.size(), focal, 0.0f, flags)));
    }

    // What the worker cannot correct comes back as a copy.
    void copies_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("unknown lens") << lensRun("Nothing Like It 300mm", 18, true, true, true, true);
        QTest::newRow("unknown camera") << lensRun(kZoom, 18, true, true, true, true, "Zeta Q77");
        QTest::newRow("no lens information") << QVariantMap{{"vignetting", true}, {"distortion", true}};
    }

    void copies()
    {
        QFETCH(QVariantMap, parameters);
        const QImage photo = KernelHarness::randomPremultiplied(30, 20, 8);
        FilterWorkerControllerHolder holder(2);
        FilterLensfunWorker worker;
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, photo, parameters);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.image, photo);
        QMutexLocker lock(&gLensPassMutex);
        QVERIFY(gLensPasses.isEmpty());
    }
};

LV_TEST_CLASS(TstLensfunWorker)
#include "tst_lensfunworker.moc"
