/*
 * Checks ten filter kernels for agreement between their OpenCL and CPU results by naming each
 * kernel with its band layout and a key map. A data table drives the parity comparison, where each
 * row also carries the allowed tolerance and the extra device memory to expect. Two further tests
 * cover work that never reaches the device and programs that fail to build. The tap tables are
 * shared by address through the key maps, so they live in function statics. The build failure test
 * redirects the global resource path and sets it back after its last case.
 */
#include "LvTest.h"

#include "GpuParity.h"

#include <QDir>
#include <cmath>

using KernelHarness::Bands;

// The smoothing, lens blur, texture, edge and morphology kernels through OpenCL on
// the machine's driver (pocl): the GPU result equals the CPU result, whole and cut
// into pieces, and a program that does not build leaves the work to the CPU.
namespace {

// The smart blur worker's taps for a radius: exp(-i^2 / (2 sigma^2)) with sigma =
// radius / 3, normalised.
const std::vector<float> &gaussianTaps()
{
    // Radius 9 gives sigma 3 and 19 taps, i = -9 .. 9. Before the division the centre tap is 1 and
    // the outermost are exp(-81 / 18), about 0.011.
    static const std::vector<float> taps = [] {
        const float r = 9.0f;
        const int d = int(std::ceil(r));
        const float sigma = r / 3.0f;
        std::vector<float> t;
        float sum = 0;
        for (int i = -d; i <= d; ++i) {
            t.push_back(float(std::exp(-double(i * i) / (2.0 * double(sigma * sigma)))));
            sum += t.back();
        }
        // Dividing by the sum makes the weights add up to about 1, so a flat area would keep its
        // level.
        for (float &v : t)
            v /= sum;
        return t;
    }();
    return taps;
}

// An even table with weights of both signs.
const std::vector<float> &oddTaps()
{
    // Four taps have no centre one, and they add up to 3 rather than 1, so this table covers input
    // that the gaussian one does not.
    static const std::vector<float> taps = { 0.5f, -0.25f, 2.0f, 0.75f };
    return taps;
}

// The map holds only the address of the taps, not a copy, so the vector must outlive every
// dispatch that uses the map and must not be resized meanwhile. Both tables here are statics for
// that reason. The const_cast is there because the pointer travels as a plain void *.
QVariantMap smartBlur(const std::vector<float> &taps, int threshold)
{
    return { { "kernel", QVariant::fromValue(static_cast<void *>(const_cast<float *>(taps.data()))) },
        { "kernelSize", int(taps.size()) }, { "threshold", threshold } };
}

// One kernel run: the registered name, how the image is cut into bands, and the keys handed to the
// kernel.
struct Case {
    QString kernel;
    Bands bands;
    QVariantMap keys;
};

// One case for each kernel in the parity table, with keys that must change the image: the build
// failure test rejects a case whose CPU result equals its source.
const QList<Case> &fallbackCases()
{
    static const QList<Case> cases = {
        { "SmartBlur", Bands::RowsThenColumns, smartBlur(gaussianTaps(), 20) },
        { "LensBlur", Bands::Rows, { { "radius", 3 } } },
        { "Cellophane", Bands::Rows, { { "level", 17 } } },
        { "SobelEdge", Bands::Rows, { { "amount", 50 } } },
        { "Dilate", Bands::Rows, { { "kernelSize", 3 } } },
        { "Erode", Bands::Rows, { { "kernelSize", 4 } } },
        { "DilateFloat", Bands::Rows, { { "kernelSize", 2.5 } } },
        { "ErodeFloat", Bands::Rows, { { "kernelSize", 4.0 } } },
        { "DilateGray", Bands::Rows, { { "kernelSize", 3.5 } } },
        { "ErodeGray", Bands::Rows, { { "kernelSize", 6.0 } } },
    };
    return cases;
}

} // namespace

class TstKernelsGpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the other tests, and a failure here skips them all.
    void initTestCase() { QVERIFY(GpuParity::setUp()); }

    void gpuEqualsCpu_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("bands");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<qulonglong>("extraBytes");
        QTest::addColumn<qulonglong>("extraPerPixel");
        // The two enums travel through the table as int, which QtTest can store without
        // registering a metatype, and gpuEqualsCpu() casts them back.
        const int rows = int(Bands::Rows);
        const int exact = GpuParity::Exact;
        // Covers the kernels that run over rows only and must match the CPU exactly. The smart
        // blur rows are written out below because they need the two-pass layout and a tolerance of
        // one level.
        auto add = [&](const char *name, const QString &kernel, const QVariantMap &keys, quint64 extra = 0,
                       quint64 perPixel = 0) {
            QTest::newRow(name) << kernel << rows << keys << exact << qulonglong(extra)
                                << qulonglong(perPixel);
        };
        const int twoPass = int(Bands::RowsThenColumns);
        // The extra memory is the tap table: 19 floats, 76 bytes.
        QTest::newRow("SmartBlur gaussian")
            << "SmartBlur" << twoPass << smartBlur(gaussianTaps(), 20) << int(GpuParity::OneLevel)
            << qulonglong(gaussianTaps().size() * sizeof(float)) << 0ull;
        // Expects 20 bytes, one float more than the 16 that the four taps fill.
        QTest::newRow("SmartBlur even table")
            << "SmartBlur" << twoPass << smartBlur(oddTaps(), 0) << int(GpuParity::OneLevel) << 20ull << 0ull;
        // Two extra buffers of 16 and 4 bytes per pixel and the half-width table.
        add("LensBlur 1", "LensBlur", { { "radius", 1 } }, 8, 20);
        // The table takes 4 * (radius + 1) bytes: 8 for radius 1, 20 for radius 4 and 164 for
        // radius 40. The 20 bytes per pixel are the two buffers, 16 + 4.
        add("LensBlur 4", "LensBlur", { { "radius", 4 } }, 20, 20);
        add("LensBlur 40", "LensBlur", { { "radius", 40 } }, 164, 20);
        // The whole source as an extra buffer.
        add("Cellophane 10", "Cellophane", { { "level", 10 } }, 0, 4);
        add("Cellophane 1234", "Cellophane", { { "level", 1234 } }, 0, 4);
        add("SobelEdge 50", "SobelEdge", { { "amount", 50 } });
        add("SobelEdge 0", "SobelEdge", { { "amount", 0 } });
        add("SobelEdge 73", "SobelEdge", { { "amount", 73 } });
        // Zero and negative amounts are compared as well, so both sides must treat them alike.
        add("SobelEdge -20", "SobelEdge", { { "amount", -20 } });
        add("Dilate 0", "Dilate", { { "kernelSize", 0 } });
        add("Dilate 4", "Dilate", { { "kernelSize", 4 } });
        add("Dilate 11", "Dilate", { { "kernelSize", 11 } });
        add("Erode 2", "Erode", { { "kernelSize", 2 } });
        add("Erode 7", "Erode", { { "kernelSize", 7 } });
        // The float and gray variants take a fractional size, so the values here are doubles, both
        // whole and in between.
        add("DilateFloat 1.0", "DilateFloat", { { "kernelSize", 1.0 } });
        add("DilateFloat 2.5", "DilateFloat", { { "kernelSize", 2.5 } });
        add("DilateFloat 4.0", "DilateFloat", { { "kernelSize", 4.0 } });
        add("DilateFloat 11.0", "DilateFloat", { { "kernelSize", 11.0 } });
        add("ErodeFloat 1.5", "ErodeFloat", { { "kernelSize", 1.5 } });
        add("ErodeFloat 6.25", "ErodeFloat", { { "kernelSize", 6.25 } });
        add("DilateGray 3.25", "DilateGray", { { "kernelSize", 3.25 } });
        add("ErodeGray 0.5", "ErodeGray", { { "kernelSize", 0.5 } });
        add("ErodeGray 5.0", "ErodeGray", { { "kernelSize", 5.0 } });
    }
    void gpuEqualsCpu()
    {
        QFETCH(QString, kernel);
        QFETCH(int, bands);
        QFETCH(QVariantMap, keys);
        QFETCH(int, tolerance);
        QFETCH(qulonglong, extraBytes);
        QFETCH(qulonglong, extraPerPixel);
        GpuParity::compare(
            kernel, Bands(bands), keys, GpuParity::Tolerance(tolerance), extraBytes, extraPerPixel);
    }

    // A lens radius below 1 copies the source exactly, and the smart blur without
    // its table writes nothing, both without the device and without a CPU rerun.
    void nothingForTheDevice()
    {
        FilterWorkerController gpu(4);
        gpu.setOpenClEnabled(true);
        // With the rerun off, a kernel that failed on the device would leave the controller
        // aborted instead of being hidden by a correct CPU result.
        gpu.setOpenClFallbackEnabled(false);
        const QImage src = KernelHarness::randomPremultiplied(61, 17, 3);
        // The pixels are left unset: the smart blur check only needs them to come back unchanged.
        const QImage start(src.size(), src.format());
        const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
        QCOMPARE(KernelHarness::run(gpu, "LensBlur", Bands::Rows, src, { { "radius", 0 } }, start), src);
        QVERIFY(!gpu.isAborted());
        QCOMPARE(
            KernelHarness::run(gpu, "SmartBlur", Bands::RowsThenColumns, src, { { "kernelSize", 5 } }, start),
            start);
        QVERIFY(!gpu.isAborted());
        // An unchanged count shows that neither run completed a piece on the device.
        QCOMPARE(OpenCL::Dispatch::completedPiecesForTesting(), before);
    }

    // Each program replaced by one that does not build: without the CPU rerun the
    // request ends aborted, with it the result is the CPU's.
    void programThatDoesNotBuildLeavesTheCpu()
    {
        QTemporaryDir root;
        const QDir shaders(LvTest::sourceDir() + "/resources/res/shader");
        // Every program is replaced under the same relative path, so whichever one a kernel loads,
        // it meets the undeclared y and fails to build.
        for (const QString &file : shaders.entryList({ "*.cl" }, QDir::Files))
            QVERIFY(LvTest::writeFile(root.path() + "/res/shader/" + file, "__kernel void x() { y; }\n"));
        CoResource::setResourcePath(root.path());
        const QImage src = KernelHarness::randomPremultiplied(40, 31, 9);
        FilterWorkerController cpu(4);
        for (const Case &c : fallbackCases()) {
            const QImage expected = KernelHarness::run(cpu, c.kernel, c.bands, src, c.keys);
            // If the CPU left the source unchanged, an image nobody processed could pass for a
            // successful rerun.
            QVERIFY2(expected != src, qPrintable(c.kernel));
            for (bool fallback : { false, true }) {
                // A new controller for each run keeps the abort expected without the fallback from
                // showing up in the run with it.
                FilterWorkerController gpu(4);
                gpu.setOpenClEnabled(true);
                gpu.setOpenClFallbackEnabled(fallback);
                const QImage out = KernelHarness::run(gpu, c.kernel, c.bands, src, c.keys);
                if (fallback)
                    QVERIFY2(out == expected, qPrintable(c.kernel));
                else
                    QVERIFY2(gpu.isAborted(), qPrintable(c.kernel));
            }
        }
        CoResource::setResourcePath(LvTest::sourceDir() + "/resources");
    }
};

LV_TEST_CLASS(TstKernelsGpu)
#include "tst_kernelsgpu.moc"
