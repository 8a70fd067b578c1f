#include "LvTest.h"

#include "GpuParity.h"

#include <QDir>

using KernelHarness::Bands;

// Highlights and shadows, the grey median, embossing and the motion blur through
// OpenCL on the machine's driver (pocl): the GPU result equals the CPU result,
// whole and cut into pieces, and a program that does not build leaves the work to
// the CPU.
namespace {

// The highlight-and-shadow keys with a mask of the source's size.
QVariantMap highlightShadowKeys(const QImage &mask, int shadow, int highlight, double shadowGamma,
    double highlightGamma)
{
    return { { "pattern", QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&mask))) },
        { "shadowAlpha", shadow }, { "highlightAlpha", highlight }, { "shadowGamma", shadowGamma },
        { "highlightGamma", highlightGamma } };
}

} // namespace

class TstEffectKernelsGpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(GpuParity::setUp()); }

    void highlightShadowGpuEqualsCpu_data()
    {
        QTest::addColumn<int>("shadow");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<double>("shadowGamma");
        QTest::addColumn<double>("highlightGamma");
        QTest::newRow("defaults") << 50 << 50 << 2.0 << 3.0;
        QTest::newRow("three shadow passes") << 250 << 0 << 1.0 << 1.0;
        QTest::newRow("strong highlights") << 0 << 180 << 1.5 << 0.7;
        QTest::newRow("off") << 0 << 0 << 2.0 << 3.0;
    }
    void highlightShadowGpuEqualsCpu()
    {
        QFETCH(int, shadow);
        QFETCH(int, highlight);
        QFETCH(double, shadowGamma);
        QFETCH(double, highlightGamma);
        FilterWorkerController gpu(4);
        gpu.setOpenClEnabled(true);
        gpu.setOpenClFallbackEnabled(false);
        FilterWorkerController cpu(4);
        // The mask rides piece by piece beside the source (4 bytes a pixel), the two
        // tables whole.
        GpuParity::compareRuns(
            "HighlightShadow", 512, 0,
            [&](bool onGpu, const QImage &src, bool *gpuFailed) {
                const QImage mask = KernelHarness::randomPremultiplied(src.width(), src.height(), 99);
                const QImage out = KernelHarness::run(onGpu ? gpu : cpu, "HighlightShadow", Bands::Rows, src,
                    highlightShadowKeys(mask, shadow, highlight, shadowGamma, highlightGamma));
                *gpuFailed = onGpu && gpu.isAborted();
                return out;
            },
            [&](const QImage &onGpu, const QImage &onCpu, const QString &what) {
                GpuParity::sameImage(onGpu, onCpu, GpuParity::Exact, what);
            },
            4);
    }

    void gpuEqualsCpu_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::newRow("MedianBlurGray3 3") << "MedianBlurGray3" << QVariantMap { { "radius", 3 } };
        QTest::newRow("MedianBlurGray3 4") << "MedianBlurGray3" << QVariantMap { { "radius", 4 } };
        QTest::newRow("MedianBlurGray3 7") << "MedianBlurGray3" << QVariantMap { { "radius", 7 } };
        QTest::newRow("Embossing default") << "Embossing" << QVariantMap { { "amount", 10.0 }, { "bias", 0.0 } };
        QTest::newRow("Embossing strong") << "Embossing" << QVariantMap { { "amount", 73.5 }, { "bias", -20.25 } };
        QTest::newRow("Embossing negative") << "Embossing" << QVariantMap { { "amount", -31.0 }, { "bias", 9.0 } };
        // Angles whose trails run up, down, level and steep, so that the rows above
        // and below each piece are both exercised.
        for (int angle : { 0, 37, 90, 180, 300 }) {
            for (int amount : { 10, 100 }) {
                QTest::newRow(qPrintable(QString("MotionBlur %1 at %2").arg(amount).arg(angle)))
                    << "MotionBlur" << QVariantMap { { "amount", amount }, { "angle", angle } };
            }
        }
    }
    void gpuEqualsCpu()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        GpuParity::compare(kernel, Bands::Rows, keys, GpuParity::Exact);
    }

    // Each program replaced by one that does not build: without the CPU rerun the
    // request ends aborted, with it the result is the CPU's.
    void programThatDoesNotBuildLeavesTheCpu()
    {
        QTemporaryDir root;
        const QDir shaders(LvTest::sourceDir() + "/resources/res/shader");
        for (const QString &file : shaders.entryList({ "*.cl" }, QDir::Files))
            QVERIFY(LvTest::writeFile(root.path() + "/res/shader/" + file, "__kernel void x() { y; }\n"));
        CoResource::setResourcePath(root.path());
        const QImage src = KernelHarness::randomPremultiplied(40, 31, 9);
        const QImage mask = KernelHarness::randomPremultiplied(40, 31, 10);
        const QList<QPair<QString, QVariantMap>> cases = {
            { "HighlightShadow", highlightShadowKeys(mask, 60, 40, 2.0, 3.0) },
            { "MedianBlurGray3", { { "radius", 3 } } },
            { "Embossing", { { "amount", 10.0 } } },
            { "MotionBlur", { { "amount", 40 }, { "angle", 30 } } },
        };
        FilterWorkerController cpu(4);
        for (const auto &c : cases) {
            const QImage expected = KernelHarness::run(cpu, c.first, Bands::Rows, src, c.second);
            QVERIFY2(expected != src, qPrintable(c.first));
            for (bool fallback : { false, true }) {
                FilterWorkerController gpu(4);
                gpu.setOpenClEnabled(true);
                gpu.setOpenClFallbackEnabled(fallback);
                const QImage out = KernelHarness::run(gpu, c.first, Bands::Rows, src, c.second);
                if (fallback)
                    QVERIFY2(out == expected, qPrintable(c.first));
                else
                    QVERIFY2(gpu.isAborted(), qPrintable(c.first));
            }
        }
        CoResource::setResourcePath(LvTest::sourceDir() + "/resources");
    }
};

LV_TEST_CLASS(TstEffectKernelsGpu)
#include "tst_effectkernelsgpu.moc"
