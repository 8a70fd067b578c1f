/*
 * Runs each blend once through OpenCL and once on the CPU and compares the images, so the CPU
 * result serves as the reference. The data functions supply mode, opacity and, for patterns, a
 * size; the test functions turn these into filter parameters. The two "Blend" tests leave both
 * runs to GpuParity::compare, while the bloom test drives its own pair of controllers because that
 * filter also needs a destination image. Setup has to succeed first, since Qt Test runs no test
 * function after a failed initTestCase.
 */
#include "LvTest.h"

#include "GpuParity.h"
#include "KernelFixtures.h"

using KernelFixtures::pointer;

// "Blend" (with a pattern through the program "blend", without one through
// "lut") and "BlendBloom" through OpenCL on the machine's driver (pocl, admitted
// in testing mode) against their CPU paths.
namespace {

// The layer "BlendBloom" finds in its destination: the source turned around.
QImage layerOf(const QImage &src)
{
    // Mirroring on both axes keeps the size and moves pixel (x, y) to (w-1-x, h-1-y), so the layer
    // matches the source in extent but generally differs from it in content.
    return src.mirrored(true, true);
}

} // namespace

class TstBlendGpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(GpuParity::setUp());
    }

    void blendWithAPatternOnTheGpu_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QSize>("pattern");
        const char *separable[] = {"normal",     "darken",    "multiply",  "colorburn", "linearburn", "lighten",
                                   "screen",     "colordodge", "add",      "overlay",   "softlight",  "hardlight",
                                   "vividlight", "pinlight",  "hardmix",   "difference", "exclusion", "xor"};
        for (const char *mode : separable)
            QTest::newRow(mode) << QString::fromLatin1(mode) << 100 << QSize(13, 7);
        // These four names are repeated in the hsl condition of the test function; a mode added
        // here without being added there is compared exactly.
        for (const char *mode : {"hue", "saturation", "color", "luminosity"})
            QTest::newRow(mode) << QString::fromLatin1(mode) << 100 << QSize(13, 7);
        QTest::newRow("overlay at 35 %") << QStringLiteral("overlay") << 35 << QSize(13, 7);
        QTest::newRow("one pixel") << QStringLiteral("multiply") << 80 << QSize(1, 1);
        QTest::newRow("wider than the image") << QStringLiteral("screen") << 100 << QSize(1200, 3);
    }
    void blendWithAPatternOnTheGpu()
    {
        QFETCH(QString, mode);
        QFETCH(int, alpha);
        QFETCH(QSize, pattern);
        // The parameters carry only the address of this image, so it has to outlive the comparison
        // below.
        const QImage p = KernelHarness::randomPremultiplied(pattern.width(), pattern.height(), 77);
        // The HSL modes divide in single precision, which OpenCL need not round
        // correctly; the others are integer arithmetic.
        const bool hsl = mode == "hue" || mode == "saturation" || mode == "color" || mode == "luminosity";
        GpuParity::compare("Blend", FilterParamSpec::Bands::Rows,
                           {{"pattern", pointer(&p)}, {"blendMode", mode}, {"alpha", alpha}},
                           hsl ? GpuParity::OneLevel : GpuParity::Exact, quint64(p.sizeInBytes()));
    }

    void blendWithItselfOnTheGpu_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alpha");
        QTest::newRow("normal") << QStringLiteral("normal") << 100;
        QTest::newRow("screen at 60 %") << QStringLiteral("screen") << 60;
        QTest::newRow("overlay") << QStringLiteral("overlay") << 100;
    }
    void blendWithItselfOnTheGpu()
    {
        QFETCH(QString, mode);
        QFETCH(int, alpha);
        // Leaving out the "pattern" key selects the path without a pattern. No row uses an HSL
        // mode, so exact equality holds for the whole table.
        GpuParity::compare("Blend", FilterParamSpec::Bands::Rows, {{"blendMode", mode}, {"alpha", alpha}},
                           GpuParity::Exact, 2 * 768);
    }

    void bloomOnTheGpu_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alpha");
        QTest::newRow("screen") << QStringLiteral("screen") << 100;
        QTest::newRow("screen at 50 %") << QStringLiteral("screen") << 50;
        QTest::newRow("softlight at 70 %") << QStringLiteral("softlight") << 70;
        QTest::newRow("color") << QStringLiteral("color") << 100;
    }
    void bloomOnTheGpu()
    {
        QFETCH(QString, mode);
        QFETCH(int, alpha);
        FilterWorkerController gpu(4);
        gpu.setOpenClEnabled(true);
        // With the fallback off, a failed OpenCL run can't be replaced by a CPU result, which
        // would then be compared with itself and pass.
        gpu.setOpenClFallbackEnabled(false);
        FilterWorkerController cpu(4);
        const QVariantMap keys{{"blendMode", mode}, {"alpha", alpha}};
        GpuParity::compareRuns(
            "BlendBloom", 0, 0,
            [&](bool onGpu, const QImage &src, bool *gpuFailed) {
                // The abort state is read after the run it describes, and a CPU run always reports
                // false.
                const QImage out = KernelHarness::run(onGpu ? gpu : cpu, "BlendBloom", FilterParamSpec::Bands::Rows,
                                                      src, keys, layerOf(src));
                *gpuFailed = onGpu && gpu.isAborted();
                return out;
            },
            [&](const QImage &onGpu, const QImage &onCpu, const QString &what) {
                // "color" is the only HSL mode in this table; a row for another one needs the
                // one-level tolerance too.
                GpuParity::sameImage(onGpu, onCpu, mode == "color" ? GpuParity::OneLevel : GpuParity::Exact, what);
            },
            // The uploaded destination is a second image of the same size.
            4);
    }
};

LV_TEST_CLASS(TstBlendGpu)
#include "tst_blendgpu.moc"
