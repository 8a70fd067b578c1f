/*
 * Checks that filter kernels can be looked up by name and run over an image in row bands.
 * Registrations made at namespace scope add test entries to the table that
 * FilterKernelRegistry::table() returns, and the first tests inspect that table directly. The
 * later ones go through runRows(), which hands a RowWorker to a FilterProcessor, waits for the
 * finished signal and returns the progress values together with the resulting image. Qt Test runs
 * the private slots as tests and takes the rows for a test from the slot with the same name plus
 * _data.
 */
#include "LvTest.h"

#include "ColorMatrix.h"
#include "CoSettings.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerControllerHolder.h"

namespace {

// Both bodies are empty because no test runs them. Their addresses serve as markers that tell
// which registration filled a table entry.
void kernelTestSingle(FilterThreadWorkerReq *, const QVariantMap &, FilterThreadWorker *) {}
void kernelTestFromBatch(FilterThreadWorkerReq *, const QVariantMap &, FilterThreadWorker *) {}

// Inserts one name that is also registered singly and one that exists nowhere else, so the test
// sees a batch both replace an entry and add one.
void addTestBatch(FilterThreadWorker::Table &table)
{
    table.insert("TestOverride", {kernelTestFromBatch, false, FilterParamSpec()});
    table.insert("TestBatchOnly", {kernelTestFromBatch, false, FilterParamSpec()});
}

// The single entry differs from the batch entry in function and in OpenCL flag, so either field
// shows which of the two ended up in the table.
LV_FILTER_KERNEL("TestOverride", kernelTestSingle, true, FilterParamSpec());
LV_FILTER_KERNEL_BATCH(addTestBatch);

// Runs one kernel over row bands of a copy of the image.
class RowWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap common;
    // The settings passed per call are ignored; the kernel gets its parameters from common, which
    // must be filled before processing starts.
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        // The copy gives the kernel its own pixels to write. When no kernel runs, the result
        // therefore still equals the source, which the unregistered kernel test relies on.
        QImage dst = image.copy();
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        // The request and the destination are locals here, so the band work has to be over when
        // this call returns.
        runThreadWorkerY(&req, common, true, progressStart, progressEnd);
        return dst;
    }
};

struct Run
{
    QList<int> progress;
    QImage image;
};

// Runs a kernel once and collects what the processor emits. The holder comes from the caller, so
// several runs can share one. The negative matrix is passed whatever the kernel is; ColorMatrix is
// the one whose output is checked against it.
Run runRows(FilterWorkerControllerHolder &holder, const QString &kernel, const QImage &src, int from, int to)
{
    FilterProcessor processor(&holder);
    Run r;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&r](int v) { r.progress.append(v); });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage image, ActionProperty, int) {
        // The image is stored before the flag is set, because the flag ends the wait below.
        r.image = image;
        done = true;
    });
    RowWorker worker;
    worker.kernel = kernel;
    ColorMatrix negative;
    negative.setNegative();
    worker.common = {{"matrix", QVariant::fromValue(negative)}};
    processor.processImage(&worker, src, ActionProperty(kernel, {}), 0, from, to);
    // The worker and the variables captured by reference live on this stack frame, so the function
    // waits for the finished signal before it returns.
    LvTest::waitFor([&] { return done; });
    return r;
}

// One pixel per row makes the height equal to the number of progress steps. The colour is opaque,
// so premultiplication leaves its channels unchanged.
QImage column(int height)
{
    QImage image(1, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff102030);
    return image;
}

} // namespace

class TstKernelRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchFunctionsRunAfterSingleEntries()
    {
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        QVERIFY(table.value("TestOverride").function == &kernelTestFromBatch);
        QVERIFY(!table.value("TestOverride").openCl);
        QVERIFY(table.contains("TestBatchOnly"));
        FilterThreadWorker runner(nullptr);
        const QHash<QString, bool> flags = runner.openClSupportMap();
        // One flag per table entry. The size check matters because value() also gives false for a
        // name that is missing, which would let the Blur check pass by accident.
        QCOMPARE(flags.size(), table.size());
        QCOMPARE(flags.value("ColorMatrix"), true);
        QCOMPARE(flags.value("Blur"), false);
    }

    // The basic kernels by name with their OpenCL flag; a flagged kernel's program
    // ships in the bundle with its kernel function.
    void basicKernelsByName_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("function");
        const QList<QStringList> flagged = {
            {"ColorMatrix", "colormatrix.cl", "colormatrix"}, {"SmartBlur", "smartblur.cl", "blurxy"},
            {"LensBlur", "lensblur.cl", "lensblur"}, {"LutY", "luty.cl", "luty"},
            {"HistogramYuv", "histogramyuv.cl", "histogramyuv"}, {"Blend", "blend.cl", "blend"},
            {"BlendBloom", "blend.cl", "blendbloom"}, {"Cellophane", "cellophane.cl", "cellophane"},
            {"SobelEdge", "sobeledge.cl", "sobel"}, {"Dilate", "dilate.cl", "dilate"},
            {"DilateFloat", "dilatef.cl", "dilatef"}, {"DilateGray", "dilatef.cl", "dilategray"},
            {"Erode", "erode.cl", "erode"}, {"ErodeFloat", "erodef.cl", "erodef"},
            {"ErodeGray", "erodef.cl", "erodegray"}, {"HighlightShadow", "highshadow.cl", "highshadow"},
            {"MedianBlurGray3", "median.cl", "median3"}, {"Embossing", "embossing.cl", "emboss"},
            {"MotionBlur", "motionblur.cl", "motionblur"}, {"Dehaze", "dehaze.cl", "dehaze"},
        };
        for (const QStringList &k : flagged)
            QTest::newRow(qPrintable(k[0])) << k[0] << k[1] << k[2];
        // These rows leave program and function empty, which the test reads as "the OpenCL flag
        // must be off".
        const QStringList plain = {"Blur", "BlurGray", "BlurAlpha8", "GaussianBlur", "SurfaceBlur", "AdaptiveSmooth",
                                   "BoxBlur", "Lut", "Lut3D", "Vibrance", "Histogram", "HistogramGray", "Vignette",
                                   "ChannelMixer", "Jitter", "Crystallize", "SobelEdgeGray", "WhiteBlack",
                                   "HighlightShadowMask", "Threshold", "ThresholdOtsu", "AdaptiveThreshold",
                                   "AdaptiveThresholdGray", "MedianBlur", "Scale", "ScaleQt", "Flip", "Rotate",
                                   "Rotate90x", "Illusion", "Circle", "Transform", "WhiteBalance", "ColorBalanceLut", "ColorBalance", "ColorEmphasis", "HueReplacement", "HueReplacementBlack",
                                   "HueReplacementSat", "ColorReplacement", "Colorize", "Chromakey", "ChromakeyBW",
                                   "ChromakeyDistance", "ChromakeyDistanceCut", "LabDistance", "Swirl", "Wave",
                                   "ZoomBlur", "RadialBlur", "GlassTile", "GlowBall", "Halos", "TinyPlanet",
                                   "DehazeNogpu", "DehazeDarkest"};
        for (const QString &k : plain)
            QTest::newRow(qPrintable(k)) << k << QString() << QString();
    }
    void basicKernelsByName()
    {
        QFETCH(QString, kernel);
        QFETCH(QString, program);
        QFETCH(QString, function);
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        QVERIFY(table.contains(kernel));
        QVERIFY(table.value(kernel).function);
        // An empty program name stands for an unflagged kernel, so this one comparison covers both
        // lists.
        QCOMPARE(table.value(kernel).openCl, !program.isEmpty());
        if (program.isEmpty())
            return;
        QFile file(LvTest::sourceDir() + "/resources/res/shader/" + program);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(program));
        const QByteArray text = file.readAll();
        // The opening parenthesis ends the name, so looking for blend is not satisfied by
        // blendbloom in the same file.
        QVERIFY2(text.contains("__kernel void " + function.toLatin1() + "("), qPrintable(function));
    }

    void bandProgressStepsPerRow()
    {
        FilterWorkerControllerHolder holder(1);
        // 200 rows over 0..100: half a unit per row, reported when the rounded value changes.
        const Run r = runRows(holder, "ColorMatrix", column(200), 0, 100);
        QList<int> expected;
        // The start value 0 is not expected in the list. Two rows share each unit, so 200 rows
        // give 100 reports and no repeats.
        for (int i = 1; i <= 100; ++i)
            expected.append(i);
        QCOMPARE(r.progress, expected);
        // Last row, to show that the bands reach the end of the image: 0x10, 0x20 and 0x30
        // subtracted from 0xff give 0xef, 0xdf and 0xcf, with alpha kept.
        QCOMPARE(r.image.pixel(0, 199), 0xffefdfcfu);
        // A reversed range reports nothing; so does a single step that rounds to the start.
        QVERIFY(runRows(holder, "ColorMatrix", column(10), 50, 40).progress.isEmpty());
        // A single row carries the whole range, so the one report jumps straight from 0 to 100.
        QCOMPARE(runRows(holder, "ColorMatrix", column(1), 0, 100).progress, QList<int>{100});
    }

    void unregisteredKernelRunsNothingAndIsLoggedOnce()
    {
        FilterWorkerControllerHolder holder(4);
        const QImage src = column(9);
        // Earlier output may already hold the name, so the test compares against a baseline count
        // instead of expecting exactly one.
        const int before = CoSettings::getLogs().count("NoSuchKernel");
        // The second pass shows that a repeated miss adds no further log entry.
        for (int i = 0; i < 2; ++i) {
            const Run r = runRows(holder, "NoSuchKernel", src, 0, 100);
            QVERIFY(r.progress.isEmpty());
            QCOMPARE(r.image, src);
        }
        QCOMPARE(CoSettings::getLogs().count("NoSuchKernel"), before + 1);
        QVERIFY(runRows(holder, "", src, 0, 100).progress.isEmpty());
    }
};

LV_TEST_CLASS(TstKernelRegistry)
#include "tst_kernelregistry.moc"
