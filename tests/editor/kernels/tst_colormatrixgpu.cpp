/*
 * Compares the colour matrix kernel's OpenCL result with its CPU result, then checks how a failed
 * dispatch is handled. For the second part ThreeDispatchWorker runs the matrix, a kernel whose
 * program does not build, and the matrix again, while a FilterProcessor drives it and Client
 * records the signals. With fallback enabled the whole worker runs again on the CPU; without it
 * the run ends with an error result and a null image. The counters have to be cleared between the
 * CPU reference run and the processor's run.
 */
#include "LvTest.h"

#include "ColorMatrix.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"
#include "GpuParity.h"
#include "kernelColorMatrix.h"

#include <atomic>

// The colour matrix through OpenCL, and the controller's CPU rerun after a GPU
// failure, on the machine's OpenCL driver (pocl, admitted in testing mode).
namespace {

// Atomic because CPU bands can run on several worker threads at once.
std::atomic<int> gBrokenCpuBands{0};

// Its program does not build, so its GPU path always fails; its CPU path only counts.
void kernelTestBrokenProgram(FilterThreadWorkerReq *req, const QVariantMap &, FilterThreadWorker *runner)
{
    // The OpenCL branch returns before the counter, so gBrokenCpuBands counts CPU bands only, and
    // 0 means that this kernel had no CPU run.
    if (req->useOpenCL) {
        OpenCL::Dispatch dispatch;
        if (!dispatch.Open(QStringLiteral("broken.cl"), req->srcWidth, req->srcHeight, 4))
            runner->setOpenClError(1);
        return;
    }
    ++gBrokenCpuBands;
}
LV_FILTER_KERNEL("TestBrokenProgram", kernelTestBrokenProgram, true, FilterParamSpec());

// Negative, the broken program, then greyscale: three dispatches.
class ThreeDispatchWorker : public FilterWorker
{
public:
    std::atomic<int> calls{0};

    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        ++calls;
        // The last dispatch ends at progressEnd itself, so the remainder of the division is not
        // lost: 0 to 90 splits at 30 and 60, 0 to 100 at 33 and 66.
        const int third = (progressEnd - progressStart) / 3;
        ColorMatrix negative;
        negative.setNegative();
        ColorMatrix grey;
        grey.setGrayscale();
        QImage a(image.size(), QImage::Format_ARGB32_Premultiplied);
        QImage b(image.size(), QImage::Format_ARGB32_Premultiplied);
        run("ColorMatrix", image, a, {{"matrix", QVariant::fromValue(negative)}}, progressStart,
            progressStart + third);
        // Source and target are the same image and the kernel writes no pixels, so the third
        // dispatch still reads the negative.
        run("TestBrokenProgram", a, a, {}, progressStart + third, progressStart + 2 * third);
        run("ColorMatrix", a, b, {{"matrix", QVariant::fromValue(grey)}}, progressStart + 2 * third, progressEnd);
        return b;
    }

private:
    void run(const QString &kernel, const QImage &src, QImage &dst, const QVariantMap &common, int from, int to)
    {
        // The request holds bare pointers into both images, which must live until runThreadWorkerY
        // returns.
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.src = src.constBits();
        req.dst = dst.bits();
        req.srcWidth = req.dstWidth = src.width();
        req.srcHeight = req.dstHeight = src.height();
        req.srcBytesPerLine = req.dstBytesPerLine = src.bytesPerLine();
        runThreadWorkerY(&req, common, true, from, to);
    }
};

struct Client
{
    explicit Client(FilterProcessor *p)
    {
        // The lambdas hold this, so a Client must stay where it is while the processor can still
        // emit.
        QObject::connect(p, &FilterProcessor::progressChanged, [this](int v) { progress.append(v); });
        QObject::connect(p, &FilterProcessor::processFinished, [this](QImage i, ActionProperty, int r) {
            image = i;
            filterResult = r;
            // Raised last, because the test waits on it before reading image and filterResult.
            ++finished;
        });
    }
    QList<int> progress;
    QImage image;
    int filterResult = -1;
    int finished = 0;
};

class TstColorMatrixGpu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(GpuParity::setUp());
    }

    void gpuEqualsCpu_data()
    {
        QTest::addColumn<ColorMatrix>("matrix");
        QTest::addColumn<int>("mode");
        ColorMatrix m;
        m.setScale(0.7f, 1.3f, 0.9f, 0.8f);
        QTest::newRow("scale") << m << 0;
        m.setNegative();
        QTest::newRow("scale and offset") << m << 1;
        m.setGrayscale();
        QTest::newRow("grey") << m << 2;
        m.setHue(123);
        QTest::newRow("full") << m << 3;
    }
    void gpuEqualsCpu()
    {
        QFETCH(ColorMatrix, matrix);
        QFETCH(int, mode);
        // Confirms first that the matrix falls into the intended mode; otherwise two rows could
        // compare the same path.
        QCOMPARE(colorMatrixMode(matrix), mode);
        GpuParity::compare("ColorMatrix", FilterParamSpec::Bands::Rows, {{"matrix", QVariant::fromValue(matrix)}},
                           GpuParity::OneLevel, 20 * sizeof(float));
    }

    void programThatDoesNotBuildRerunsOnTheCpu_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("fallback") << true;
        QTest::newRow("no fallback") << false;
    }
    void programThatDoesNotBuildRerunsOnTheCpu()
    {
        QFETCH(bool, fallback);
        // The colour matrix from the source tree and a program that does not build.
        QTemporaryDir root;
        const QString shaders = root.path() + "/res/shader/";
        QVERIFY(LvTest::writeFile(shaders + "colormatrix.cl",
                                  LvTest::readFile(LvTest::sourceDir() + "/resources/res/shader/colormatrix.cl")));
        // q is not declared, so the OpenCL compiler rejects the program.
        QVERIFY(LvTest::writeFile(shaders + "broken.cl", "__kernel void broken(__global uint *p) { p[0] = q; }\n"));
        CoResource::setResourcePath(root.path());

        const QImage src = KernelHarness::randomPremultiplied(61, 23, 7);
        ThreeDispatchWorker worker;
        QImage expected;
        {
            FilterWorkerController cpu(4);
            worker.setController(&cpu);
            expected = worker.processImage(src, {}, 0, 90);
            // The CPU run counted too: calls is cleared here and gBrokenCpuBands below, so the
            // later figures belong to the processor's run alone.
            worker.calls = 0;
        }

        gBrokenCpuBands = 0;
        FilterWorkerControllerHolder holder(4);
        holder.setOpenClEnabled(true);
        holder.setOpenClFallbackEnabled(fallback);
        FilterProcessor processor(&holder);
        Client client(&processor);
        // The count carries over from earlier tests, so only the difference has a meaning.
        const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
        processor.processImage(&worker, src, ActionProperty("three", {}), 0, 0, 90);
        QVERIFY(LvTest::waitFor([&] { return client.finished == 1; }, 20000));
        QCOMPARE(client.filterResult, fallback ? 0 : 1);
        // Only the first dispatch ran on the device; the third was skipped.
        QCOMPARE(OpenCL::Dispatch::completedPiecesForTesting() - before, quint64(1));
        if (fallback) {
            // One attempt on the device and one full rerun. The rerun starts from src again, so
            // the image has to equal the CPU-only result.
            QCOMPARE(worker.calls.load(), 2);
            QVERIFY(gBrokenCpuBands > 0);
            QCOMPARE(client.image, expected);
            // The progress went up to the end of the first dispatch, then through the
            // whole range again on the CPU.
            QCOMPARE(client.progress.value(0), 30);
            QVERIFY(client.progress.value(1) < 30);
            QCOMPARE(client.progress.last(), 90);
        } else {
            QCOMPARE(worker.calls.load(), 1);
            QCOMPARE(gBrokenCpuBands.load(), 0);
            QVERIFY(client.image.isNull());
        }
        QVERIFY(CoSettings::getLogs().contains("program does not build"));
        // root is deleted at the end of this function, so the path goes back to the source tree.
        CoResource::setResourcePath(LvTest::sourceDir() + "/resources");
    }
};

} // namespace

LV_TEST_CLASS(TstColorMatrixGpu)
#include "tst_colormatrixgpu.moc"
