/*
 * Runs small OpenCL kernels through OpenCL::Dispatch and compares what comes back with the same
 * arithmetic done on the host. The kernels are written to a temporary resource directory once, and
 * the tests open them by file name. Each run follows one order: open the program, create a kernel,
 * define the buffers, add the arguments in the order of the kernel's parameters, let
 * ExecCommandParam work out the pieces, then execute them by index. A memory cap held in a local
 * object forces the split into pieces where a test needs one.
 */
#include "LvTest.h"

#include "CoResource.h"
#include "CoSettings.h"
#include "OpenCL.h"
#include "OpenCLDispatch.h"

#include <QRandomGenerator>

// The dispatch on the machine's OpenCL driver (pocl, admitted in testing mode):
// uploads with margins, pieces, rotated read-back, extra buffers read back and
// buffers shared between two kernels of one program.
namespace {

// Each kernel returns early for work items beyond its width, row or item count, so a global size
// larger than the piece writes nothing extra. vsum indexes both buffers by the image row y +
// offset, while transpose and invertRows count rows from the start of their piece.
const char kProgram[] = R"(#pragma OPENCL FP_CONTRACT OFF

// Sum of the rows above, at and below each pixel, clamped to the image.
__kernel void vsum(__global const uint *src, __global uint *dst, int width, int rows, int offset,
                   int offsettotal)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int r = y + offset;
    const int up = max(r - 1, 0);
    const int down = min(r + 1, offsettotal - 1);
    dst[r * width + x] = src[up * width + x] + src[r * width + x] + src[down * width + x];
}

// The piece written transposed: width rows of the piece's row count.
__kernel void transpose(__global const uint *src, __global uint *dst, int width, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    dst[x * rows + y] = src[y * width + x];
}

// One work item per row.
__kernel void invertRows(__global const uint *src, __global uint *out, int width, int rows)
{
    const int y = get_global_id(0);
    if (y >= rows)
        return;
    for (int x = 0; x < width; ++x)
        out[y * width + x] = ~src[y * width + x];
}

__kernel void keep(__global const uint *src, __global uint *kept, int count)
{
    const int i = get_global_id(0);
    if (i < count && get_global_id(1) == 0)
        kept[i] = src[i] * 3u;
}

__kernel void addOne(__global const uint *kept, __global uint *dst, int count)
{
    const int i = get_global_id(0);
    if (i < count && get_global_id(1) == 0)
        dst[i] = kept[i] + 1u;
}
)";

// The same seed gives the same pixels, so a failure can be repeated. Clearing the top byte keeps
// the kernels' arithmetic within 32 bits: three pixels add up to at most 0x02fffffd.
QVector<quint32> randomPixels(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QVector<quint32> pixels(count);
    for (quint32 &p : pixels)
        p = rng.generate() & 0x00ffffffu;
    return pixels;
}

} // namespace

class TstOpenCLDispatch : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        // Testing mode has to be on before existOpenCL is asked, because pocl is admitted only in
        // that mode.
        CoSettings::setTesting(true);
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/dispatchtest.cl", kProgram));
        CoResource::setResourcePath(mRoot.path());
        QVERIFY2(OpenCL::existOpenCL(), "no OpenCL device: install pocl (scripts/deps)");
    }
    void cleanupTestCase()
    {
        OpenCL::releaseCache();
        CoSettings::setTesting(false);
    }

    void marginRowsArriveWithEveryPiece_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pieces");
        QTest::newRow("whole") << 53 << 41 << 1;
        QTest::newRow("3 pieces") << 53 << 41 << 3;
        // One row per piece: the image is 7 * 6 * 4 = 168 bytes, so the cap becomes 2 * 168 / 6 +
        // 1 = 57 bytes, just above the 56 that one row of source and destination takes. Every
        // piece then depends on its margins for the neighbouring rows.
        QTest::newRow("a row per piece") << 7 << 6 << 6;
    }
    void marginRowsArriveWithEveryPiece()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, pieces);
        const QVector<quint32> src = randomPixels(width * height, 5);
        // The fill value is larger than any sum of three pixels, so a row that is never written
        // back cannot pass for a correct one.
        QVector<quint32> dst(width * height, 0xdeadbeef);
        // Source and destination together are two images: the cap gives the count.
        const quint64 image = quint64(width) * height * 4;
        OpenCL::Dispatch::MemoryCapForTesting cap(pieces == 1 ? 0 : 2 * image / quint64(pieces) + 1);
        OpenCL::Dispatch d;
        QVERIFY(d.Open("dispatchtest.cl", width, height, 4));
        QVERIFY(d.CreateKernel("vsum", 1));
        // vsum reads one row above and one below, so a piece needs one extra row on either side.
        // Without them the first and last rows of an inner piece would add up rows that were not
        // uploaded.
        d.SetDefMargin(1, 1);
        d.SetDef(src.constData(), dst.data(), width, height);
        d.AddArgSource();
        d.AddArgDest();
        d.AddArg(width);
        d.AddArgPiece(1);
        d.AddArgOffset();
        d.AddArgOffsetTotal();
        const int n = d.ExecCommandParam(2, width, height, 0, 0);
        // The count may exceed the one asked for, since margins and whole rows also have to fit
        // under the cap; fewer pieces would mean the split was not exercised.
        QVERIFY(n >= pieces);
        for (int i = 0; i < n; ++i)
            QVERIFY(d.ExecCommand(i));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The clamping here is to the whole image, not to a piece, so a wrong margin at a
                // seam between pieces shows up as a wrong sum.
                const quint32 expected = src[qMax(y - 1, 0) * width + x] + src[y * width + x]
                                         + src[qMin(y + 1, height - 1) * width + x];
                QVERIFY2(dst[y * width + x] == expected, qPrintable(QString("(%1, %2)").arg(x).arg(y)));
            }
        }
    }

    void rotatedReadBackTransposes()
    {
        const int width = 19;
        const int height = 11;
        const QVector<quint32> src = randomPixels(width * height, 9);
        QVector<quint32> dst(width * height, 0);
        OpenCL::Dispatch::MemoryCapForTesting cap(quint64(width) * height * 4); // two or three pieces
        OpenCL::Dispatch d;
        QVERIFY(d.Open("dispatchtest.cl", width, height, 4));
        QVERIFY(d.CreateKernel("transpose", 1));
        d.SetDef(src.constData(), dst.data(), width, height);
        // The kernel packs its output with the piece's row count as stride, while the host image
        // has a stride of height. For a piece of 5 rows starting at row 6, device element x * 5 +
        // y belongs at host element x * 11 + 6 + y, so a straight copy would scramble the image.
        d.SetDefDestRotate(true);
        d.AddArgSource();
        d.AddArgDest();
        d.AddArg(width);
        d.AddArgPiece(1);
        const int n = d.ExecCommandParam(2, width, height, 0, 0);
        QVERIFY(n >= 2);
        for (int i = 0; i < n; ++i)
            QVERIFY(d.ExecCommand(i));
        // The host holds the transposed image: height pixels wide, width rows high.
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                QCOMPARE(dst[x * height + y], src[y * width + x]);
        }
    }

    void readOnlyExtraIsReadBackPerPiece()
    {
        const int width = 23;
        const int height = 17;
        const QVector<quint32> src = randomPixels(width * height, 13);
        const quint64 bytes = quint64(width) * height * 4;
        OpenCL::Dispatch::MemoryCapForTesting cap(bytes);
        OpenCL::Dispatch d;
        QVERIFY(d.Open("dispatchtest.cl", width, height, 4));
        // In these tests the second argument is 0 for kernels that take no destination and 1 for
        // those that do.
        QVERIFY(d.CreateKernel("invertRows", 0));
        d.SetDefSource(src.constData(), width, height);
        // No host pointer is given for this slot; its contents are fetched with GetExtraData once
        // all pieces have run. The size covers the whole image, not one piece.
        d.SetDefExtra(1, bytes, OpenCL::Dispatch::ExtraAlloc | OpenCL::Dispatch::ExtraReadOnly);
        d.AddArgSource();
        d.AddArgExtra(1, true, 4, 0, 0);
        d.AddArg(width);
        d.AddArgPiece(1);
        const int n = d.ExecCommandParam(1, height, 0, 0, 0);
        // At least two pieces are needed here: invertRows writes from row 0 of its buffer every
        // time, so only a split shows that each piece lands at its own rows.
        QVERIFY(n >= 2);
        for (int i = 0; i < n; ++i)
            QVERIFY(d.ExecCommand(i));
        QVector<quint32> out(width * height, 0);
        d.GetExtraData(1, out.data());
        for (int i = 0; i < out.size(); ++i)
            QCOMPARE(out[i], ~src[i]);
    }

    void secondKernelSeesTheFirstKernelsBuffer()
    {
        const int count = 300;
        const QVector<quint32> src = randomPixels(count, 17);
        QVector<quint32> dst(count, 0);
        OpenCL::Dispatch d;
        QVERIFY(d.Open("dispatchtest.cl", count, 1, 4));
        d.SetDef(src.constData(), dst.data(), count, 1);
        d.SetDefExtra(2, quint64(count) * 4, OpenCL::Dispatch::ExtraReadOnly);
        // The slot has no host data: "keep" fills its device buffer (read back into
        // nothing), "addOne" uploads nothing into it and reads what "keep" left.
        QVERIFY(d.CreateKernel("keep", 0));
        d.AddArgSource();
        d.AddArgExtra(2, true, 0, 0, 0);
        d.AddArg(count);
        QCOMPARE(d.ExecCommandParam(2, count, 1, 0, 0), 1);
        QVERIFY(d.CreateKernel("addOne", 1));
        // Arguments go to the kernel created last, so these belong to addOne. The flag is true
        // where the kernel's output is read back and false here, where the slot is only input.
        d.AddArgExtra(2, false, 0, 0, 0);
        d.AddArgDest();
        d.AddArg(count);
        QCOMPARE(d.ExecCommandParam(2, count, 1, 0, 0), 1);
        // Passing -1 counts the commands of both kernels together, 1 + 1.
        QCOMPARE(d.Count(-1), 2);
        // keep has to run before addOne, which reads the buffer keep fills. The expected src * 3 +
        // 1 needs both steps.
        for (int k = 0; k < d.KernelCount(); ++k) {
            d.SetCurrentKernel(k);
            QVERIFY(d.ExecCommand(0));
        }
        for (int i = 0; i < count; ++i)
            QCOMPARE(dst[i], src[i] * 3u + 1u);
    }

    void programThatDoesNotBuildFailsOpenAndIsLogged()
    {
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/broken.cl",
                                  "__kernel void broken(__global uint *p) { p[0] = no_such_name; }\n"));
        // The second round uses a new Dispatch on the same text: it must fail as well, yet add no
        // second build message to the log.
        for (int i = 0; i < 2; ++i) {
            OpenCL::Dispatch d;
            QVERIFY(!d.Open("broken.cl", 4, 4, 4));
        }
        const QString logs = CoSettings::getLogs();
        QVERIFY2(logs.contains("no_such_name"), qPrintable(logs));
        // A text that failed to build is not built again.
        QCOMPARE(logs.count("program does not build"), 1);
    }
};

LV_TEST_CLASS(TstOpenCLDispatch)
#include "tst_opencldispatch.moc"
