/*
 * Runs three kernels, LutY, HistogramYuv and Lut, once through OpenCL and once on the CPU, and
 * compares the results. LutY goes through the ready-made comparison, while the other two hand
 * compareRuns one callback that does a run on the chosen side and one that compares the two
 * results. Tables and histograms travel to the kernels as pointers inside the key map, so they
 * must outlive the run that reads them.
 */
#include "LvTest.h"

#include "FilterThreadWorker.h"
#include "GpuParity.h"
#include "Histogram.h"
#include "KernelFixtures.h"
#include "Lut.h"
#include "kernelLut.h"

using KernelFixtures::pointer;

// The lookup-table and histogram kernels through OpenCL on the machine's driver
// (pocl, admitted in testing mode) against their CPU paths.
class TstLutGpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // working OpenCL setup.
        QVERIFY(GpuParity::setUp());
    }

    void lutYOnTheGpu()
    {
        Lut curve;
        // Only table 0 is filled, as LutY maps luma alone through it.
        Lut::makeLight(-40, 60, curve.table(0));
        GpuParity::compare("LutY", FilterParamSpec::Bands::Rows, {{"lutYuv", pointer(&curve)}}, GpuParity::Exact, 256);
    }

    void histogramYuvCountsOnTheGpu()
    {
        FilterWorkerController gpu(4);
        gpu.setOpenClEnabled(true);
        // With the fallback off, a failed OpenCL run leaves the controller aborted, which the run
        // callback reports through gpuFailed.
        gpu.setOpenClFallbackEnabled(false);
        FilterWorkerController cpu(4);
        GpuParity::compareRuns(
            "HistogramYuv", 3 * 1024, 1536,
            [&](bool onGpu, const QImage &src, bool *gpuFailed) {
                // A new histogram for each run keeps counts from adding up across runs.
                Histogram h;
                KernelHarness::run(onGpu ? gpu : cpu, "HistogramYuv", FilterParamSpec::Bands::Rows, src,
                                   {{"histogram", pointer(&h)}});
                *gpuFailed = onGpu && gpu.isAborted();
                return h;
            },
            [](const Histogram &onGpu, const Histogram &onCpu, const QString &what) {
                for (int c = 0; c < 3; ++c) {
                    for (int i = 0; i < 256; ++i)
                        QVERIFY2(onGpu.bins(c)[i] == onCpu.bins(c)[i],
                                 qPrintable(what + QStringLiteral(": channel %1 bin %2: %3 vs %4")
                                                       .arg(c)
                                                       .arg(i)
                                                       .arg(onGpu.bins(c)[i])
                                                       .arg(onCpu.bins(c)[i])));
                }
                // Equal bins on both sides would not show a channel that missed pixels on both, so
                // the CPU totals of two channels are compared as well.
                QCOMPARE(onCpu.count(0), onCpu.count(2));
            });
    }

    // "Blend" calls kernelLut directly with its own request; with useOpenCL set the
    // whole image goes through the program "lut".
    void lutCalledDirectlyOnTheGpu_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("rgb");
        QTest::addColumn<bool>("hsl");
        QTest::newRow("clamp only") << false << false << false;
        QTest::newRow("rgb") << false << true << false;
        QTest::newRow("grey and rgb") << true << true << false;
        QTest::newRow("hsl") << false << false << true;
        QTest::newRow("grey, rgb and hsl") << true << true << true;
    }
    void lutCalledDirectlyOnTheGpu()
    {
        QFETCH(bool, grey);
        QFETCH(bool, rgb);
        QFETCH(bool, hsl);
        Lut rgbTable;
        rgbTable.setLight(-20, 35);
        // Blue gets a curve of its own, so that exchanged channels would show.
        Lut::makeLight(30, 0, rgbTable.table(2));
        Lut hslTable;
        hslTable.setShiftHsl(40, 20, -15, 30, 10);
        QVariantMap keys{{"grayscale", grey}};
        // A table's key is left out when unused, so "clamp only" passes no table at all.
        if (rgb)
            keys.insert("lutRgb", pointer(&rgbTable));
        if (hsl)
            keys.insert("lutHsl", pointer(&hslTable));
        GpuParity::compareRuns(
            "Lut", 2 * 768, 0,
            [&](bool onGpu, const QImage &src, bool *) {
                QImage dst = src.copy();
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("Lut");
                req.setImages(src, dst);
                req.useOpenCL = onGpu;
                // The keys are shared by both runs, so the row range goes into a copy; 0 to the
                // height makes one band of the whole image.
                QVariantMap band = keys;
                band.insert("startY", 0);
                band.insert("endY", src.height());
                FilterThreadWorker runner(nullptr);
                kernelLut(&req, band, &runner);
                return dst;
            },
            [](const QImage &onGpu, const QImage &onCpu, const QString &what) {
                // Divisions in OpenCL programs need not be correctly rounded.
                GpuParity::sameImage(onGpu, onCpu, GpuParity::OneLevel, what);
            });
    }
};

LV_TEST_CLASS(TstLutGpu)
#include "tst_lutgpu.moc"
