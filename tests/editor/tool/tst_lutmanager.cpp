/*
 * Exercises a filter chain in which a colour step can run on the photo itself, on a 512 pixel wide
 * Hald image that becomes a lookup table, or on both. Each manager test registers workers under
 * ids, builds a chain that refers to those ids, runs it on an opaque noise photo and compares
 * pixels, logged calls or recorded kernel runs. A logging step double shows which image a step
 * received, while real colour workers show that a baked result matches direct arithmetic. The last
 * test drives the table file worker without a manager.
 */
#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../kernels/KernelHarness.h"
#include "Filter3DlutWorker.h"
#include "FilterColorWorker.h"
#include "Lut3D.h"

#include <QTemporaryDir>

using namespace ColorFixtures;

namespace {

// A step that logs what it was given ("<name> <lut3dmode> <width>") and adds 1 to
// the red of every pixel of the image it gets (or answers a null image).
class StepDouble : public FilterWorker
{
public:
    StepDouble(const QString &name, QStringList *log, bool answersNull = false)
        : mName(name), mLog(log), mNull(answersNull)
    {
    }
    // A missing lut3dmode becomes an empty string, so the log line then has two spaces in a row,
    // as in "step  40". The row strings of roles_data rely on this exact spacing. The log is
    // borrowed and must outlive the step.
    QImage processImage(const QImage &image, const QVariantMap &p, int, int) override
    {
        *mLog << QStringLiteral("%1 %2 %3%4")
                     .arg(mName, p.value("lut3dmode").toString())
                     .arg(image.width())
                     .arg(p.contains("orgImage") ? " org" : "");
        if (mNull)
            return QImage();
        // The input may share its pixels with the caller's image, so only a deep copy is written
        // to. The loop below reads 32-bit pixels.
        QImage out = image.copy();
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            // Red is capped at alpha because a premultiplied channel may not exceed it: an opaque
            // 255 stays 255, and a fully transparent pixel stays 0.
            for (int x = 0; x < out.width(); ++x)
                line[x] = qRgba(qMin(qAlpha(line[x]), qRed(line[x]) + 1), qGreen(line[x]), qBlue(line[x]),
                                qAlpha(line[x]));
        }
        return out;
    }

private:
    QString mName;
    QStringList *mLog;
    bool mNull;
};

QVariantMap chainOf(const QList<QPair<QString, QVariantMap>> &steps)
{
    // A list keeps the steps in the order given; a map keyed by id would sort them and could not
    // hold the same id twice.
    QVariantList list;
    for (const auto &s : steps)
        list << QVariantMap{{"id", s.first}, {"parameters", s.second}};
    return {{"filterList", list}};
}

QImage opaqueNoise(int w, int h, quint32 seed)
{
    // The detour through a format without alpha leaves every pixel at alpha 255, where
    // premultiplied and plain colour values are equal. The tests can then compare channels
    // directly.
    return KernelHarness::randomPremultiplied(w, h, seed)
        .convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TstLutManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which step sees which image, and whether the table pass runs.
    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("tablePass");
        QTest::newRow("LutOnly: the Hald image alone") << 0 << QStringList{"step  512 org"} << true;
        QTest::newRow("RealOnly: the photo alone") << 1 << QStringList{"step  40"} << false;
        // With this role the step runs twice and is told which pass it is in; only the Hald pass
        // carries orgImage. The other two roles pass no lut3dmode.
        QTest::newRow("LutAndReal: hald, then real") << 2 << QStringList{"step hald 512 org", "step real 40"}
                                                     << true;
    }
    void roles()
    {
        QFETCH(int, role);
        QFETCH(QStringList, log);
        QFETCH(bool, tablePass);
        KernelRecorder recorder({"Lut3D"});
        QStringList seen;
        Filter3DlutManagerWorker manager;
        manager.addWorker("Step", new StepDouble("step", &seen), Filter3DLutWorkerItem::LutWorkerType(role));
        Host host(manager);
        const QImage photo = opaqueNoise(40, 30, 3);
        const QImage out = manager.processImage(photo, chainOf({{"Step", {{"x", 1}}}}), 0, 100);
        QCOMPARE(seen, log);
        QCOMPARE(recorder.kernels().contains("Lut3D"), tablePass);
        // Every role brightens red by about 1 (the table rounds).
        const QRgb before = pixelAt(photo, 5, 5), after = pixelAt(out, 5, 5);
        // Reds from 250 up are left out, as the cap at 255 could hide the increase. For a red of
        // 100, roles 0 and 1 accept 100 to 102, while role 2, whose step adds 1 in both passes,
        // accepts 101 to 103.
        if (qRed(before) < 250)
            QVERIFY2(qAbs(qRed(after) - qRed(before) - (role == 2 ? 2 : 1)) <= 1,
                     qPrintable(QStringLiteral("%1 -> %2").arg(qRed(before)).arg(qRed(after))));
    }

    // A colour step baked into the table gives the step's own result within the
    // table's rounding, without the step touching the photo.
    void bakedNegativeMatchesTheStep()
    {
        KernelRecorder recorder(colourKernels());
        Filter3DlutManagerWorker manager;
        manager.addWorker("Color", new FilterColorWorker, Filter3DLutWorkerItem::LutAndReal);
        manager.addWorker("Negative", new FilterColorWorker, Filter3DLutWorkerItem::LutOnly);
        Host host(manager);
        const QImage photo = opaqueNoise(33, 21, 5);
        // Saturation 0 has to be neutral here, otherwise the plain negative expected below would
        // not come out.
        const QImage out = manager.processImage(
            photo, chainOf({{"Negative", {{"mode", "Negative"}}}, {"Color", {{"mode", "Color"}, {"saturation", 0}}}}),
            0, 100);
        for (const KernelRun &r : recorder.runs()) {
            if (r.kernel != "Lut3D")
                QVERIFY2(r.band.value("endY").toInt() <= 512 && r.kernel != "Lut3D", qPrintable(r.kernel));
        }
        // Two steps are chained, yet the table is applied to the photo once.
        QCOMPARE(recorder.kernels().count("Lut3D"), 1);
        int worst = 0;
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x) {
                const QRgb a = pixelAt(photo, x, y), b = pixelAt(out, x, y);
                // A perfect negative makes the sum 0: red 200 should become 55, and 53 to 57 still
                // passes.
                worst = qMax(worst, qAbs(255 - qRed(a) - qRed(b)));
                worst = qMax(worst, qAbs(255 - qBlue(a) - qBlue(b)));
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // Elements without effect: an empty chain, empty parameters, an unknown id and
    // a step answering a null image (the colour worker without a mode) all leave the
    // photo as it was.
    void stepsWithoutEffect_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("no chain") << QVariantMap();
        QTest::newRow("empty parameters") << chainOf({{"Color", {}}});
        QTest::newRow("unknown id") << chainOf({{"Sharpen", {{"radius", 3}}}});
        QTest::newRow("colour step without a mode") << chainOf({{"Color", {{"id", "Color"}}}});
        QTest::newRow("a step answering null") << chainOf({{"Null", {{"x", 1}}}});
    }
    void stepsWithoutEffect()
    {
        QFETCH(QVariantMap, parameters);
        QStringList seen;
        Filter3DlutManagerWorker manager;
        manager.addWorker("Color", new FilterColorWorker, Filter3DLutWorkerItem::LutAndReal);
        manager.addWorker("Null", new StepDouble("null", &seen, true), Filter3DLutWorkerItem::LutAndReal);
        Host host(manager);
        const QImage photo = opaqueNoise(20, 10, 7);
        const QImage out = manager.processImage(photo, parameters, 0, 100);
        // A step's null answer must not become the result of the chain.
        QVERIFY(!out.isNull());
        QVERIFY(KernelHarness::firstDifference(out, photo).isEmpty());
        QCOMPARE(manager.getWorker("Null") != nullptr, true);
        QCOMPARE(manager.getWorker("Other"), nullptr);
    }

    // The file worker: a table file, the Hald source, and a file that cannot be read.
    void lutFileWorker()
    {
        // The directory is deleted with this object, so it has to live until the last file is
        // read.
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        Lut3D negative;
        // A negative is linear, so interpolating between 17 points per axis adds no error beyond
        // rounding.
        negative.reset(17);
        negative.negative();
        QVERIFY(negative.writeCube(dir + "/neg.CUBE", 17));
        QVERIFY(LvTest::writeFile(dir + "/bad.cube", "not a table"));
        Filter3DlutWorker worker;
        Host host(worker);
        const QImage photo = opaqueNoise(16, 8, 2);
        const QImage out = worker.processImage(photo, {{"lutpath", dir + "/neg.CUBE"}}, 0, 100);
        QVERIFY(!worker.lastLoadFailed());
        QVERIFY(qAbs(255 - qRed(pixelAt(photo, 3, 3)) - qRed(pixelAt(out, 3, 3))) <= 1);
        const QImage hald = worker.processImage(photo, {{"hald", true}}, 0, 100);
        // The Hald source ignores the size of the 16 x 8 photo.
        QCOMPARE(hald.size(), QSize(512, 512));
        QVERIFY(KernelHarness::firstDifference(hald, Lut3D::generateHaldImage()).isEmpty());
        const QImage bad = worker.processImage(photo, {{"lutpath", dir + "/bad.cube"}}, 0, 100);
        QVERIFY(worker.lastLoadFailed());
        // Equal cache keys mean the photo itself comes back, sharing its data, rather than an
        // equal copy.
        QCOMPARE(bad.cacheKey(), photo.cacheKey());
    }
};

LV_TEST_CLASS(TstLutManager)
#include "tst_lutmanager.moc"
