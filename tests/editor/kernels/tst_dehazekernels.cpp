// The dehaze kernels: the haze removal of single pixels, the smoothing of the dark
// channel with its mirrored edges, the airlight over bands, and the GPU program
// against the CPU loops on pocl.
#include "LvTest.h"

#include "../adjust/WorkerHarness.h"
#include "ColorUtil.h"
#include "GpuParity.h"
#include "KernelFixtures.h"

#include <algorithm>
#include <vector>

using KernelFixtures::pointer;
using KernelHarness::Bands;

namespace {

// The result of "DehazeNogpu" type 8 on one pixel over one dark value.
QRgb dehazedPixel(QRgb pixel, int dark, const QVariantMap &keys)
{
    const QImage src = KernelFixtures::filledImage(1, 1, pixel);
    // The map carries just the address of this one-byte plane, so the array has to stay alive
    // until the run has returned.
    const unsigned char plane[1] = {static_cast<unsigned char>(dark)};
    QVariantMap map = keys;
    map.insert("type", 8);
    map.insert("dark", pointer(plane));
    FilterWorkerController controller(2);
    return KernelHarness::at(KernelHarness::run(controller, "DehazeNogpu", Bands::Rows, src, map), 0, 0);
}

// A plane of w x h bytes as the request's source size: the kernels address their
// planes by the request's width and height.
struct DehazePlaneRun
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> src, dst, buf;

    // values must hold width * height bytes. The other two buffers take their size from it, and a
    // caller that replaces dst before run() has to keep that size.
    DehazePlaneRun(int width, int height, const std::vector<unsigned char> &values)
        : w(width), h(height), src(values), dst(values.size(), 0), buf(values.size(), 0)
    {
    }

    void run(FilterWorkerController &controller, const QString &kernel, int type, const QVariantMap &extra)
    {
        QVariantMap map = extra;
        map.insert("type", type);
        // The addresses are taken anew on each run, so assigning to a vector between construction
        // and run() is fine; resizing one during a run would leave the kernel with a dangling
        // pointer.
        map.insert("src", pointer(src.data()));
        map.insert("dst", pointer(dst.data()));
        map.insert("buf", pointer(buf.data()));
        // The image only supplies the width and height of the request; the data travels through
        // the three pointers. Type 3 needs rows and then columns because its second pass reads
        // what the first left in buf.
        const QImage geometry = KernelFixtures::filledImage(w, h, 0);
        KernelHarness::run(controller, kernel, type == 3 ? Bands::RowsThenColumns : Bands::Rows, geometry, map);
    }
};

std::vector<unsigned char> dehazeBytes(int n, quint32 seed)
{
    // A single row has no padding between lines, so its first n bytes can be copied in one piece.
    // The same seed gives the same bytes, which keeps failures repeatable.
    const QImage image = KernelHarness::randomBytes(n, 1, seed);
    return std::vector<unsigned char>(image.constBits(), image.constBits() + n);
}

int dehazeAirlightOf(FilterWorkerController &controller, const QString &kernel, const std::vector<unsigned char> &plane,
               int w, int h)
{
    // The kernel delivers its answer through this address and the returned image is ignored. The
    // variable has to outlive the run.
    int airlight = 0;
    const QImage geometry = KernelFixtures::filledImage(w, h, 0);
    KernelHarness::run(controller, kernel, Bands::Rows, geometry,
                       {{"type", 6}, {"src", pointer(plane.data())}, {"airlight", pointer(&airlight)}});
    return airlight;
}

// The smoothing written out: rows mirrored (-1 reads 1, H reads H - 1), column
// sums truncated, then the row sum, scaled and held under the source.
std::vector<unsigned char> dehazeSmoothedByHand(const std::vector<unsigned char> &s, int w, int h, float f)
{
    // The two ends differ: -1 maps to 1, but n maps to n - 1. For n = 1 the inner qMin turns both
    // into 0, so a plane one pixel wide or high reads itself.
    auto m = [](int i, int n) { return i < 0 ? qMin(-i, n - 1) : qMin(i, n - 1); };
    std::vector<int> b(s.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[size_t(y * w + x)] = (s[size_t(m(y - 1, h) * w + x)] + 2 * s[size_t(y * w + x)] + s[size_t(m(y + 1, h) * w + x)]) / 4;
    std::vector<unsigned char> out(s.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = float(b[size_t(y * w + m(x - 1, w))] + 2 * b[size_t(y * w + x)] + b[size_t(y * w + m(x + 1, w))]) / 4.0f * f;
            // The cast cuts the fraction off and the minimum keeps a result from rising above its
            // source: the 50, 50, 25 from the column 0, 100, 0 end as 0, 50, 0.
            out[size_t(y * w + x)] = static_cast<unsigned char>(qMin(v, float(s[size_t(y * w + x)])));
        }
    return out;
}

const std::vector<unsigned char> &dehazeDarkPlane()
{
    // Built on first use and kept until the program ends, so an address stored in a parameter map
    // stays valid.
    static const std::vector<unsigned char> plane = dehazeBytes(1001 * 257, 41);
    return plane;
}

} // namespace

class TstDehazeKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this first and runs no test function if it fails, so the CPU tests of the class
    // depend on the GPU setup as well.
    void initTestCase() { QVERIFY(GpuParity::setUp()); }

    void hazeRemoval_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("dark");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QRgb>("expected");
        const QVariantMap strong{{"airlight", 200}, {"amount", 100}, {"tolerance", 40}};
        // Each channel c becomes (c - airlight) / t + airlight, cut to a whole number. With t =
        // 0.61, 180 gives -20 / 0.61 + 200 = 167.2, 150 gives 118.0 and 120 gives 68.9, hence 167,
        // 118 and 68.
        QTest::newRow("amount 100: t 0.61") << qRgb(180, 150, 120) << 120 << strong << qRgb(167, 118, 68);
        QTest::newRow("amount 50: factor 0.4, t 0.8")
            << qRgb(180, 150, 120) << 100 << QVariantMap{{"airlight", 200}, {"amount", 50}, {"tolerance", 40}}
            << qRgb(175, 137, 100);
        // The factor 0.65 behind the first row's 0.61 would give t = 1 - 0.65 * 200 / 200 = 0.35
        // here; tolerance 40 holds it at 0.4. The blue channel then reaches -80 / 0.4 + 200 = 0.
        QTest::newRow("dark at the airlight: t 0.4")
            << qRgb(180, 150, 120) << 200 << strong << qRgb(150, 75, 0);
        QTest::newRow("tolerance 0 floors at 0.4")
            << qRgb(101, 100, 99) << 255 << QVariantMap{{"airlight", 100}, {"amount", 100}, {"tolerance", 0}}
            << qRgb(102, 100, 97);
        // The low floor magnifies a distance of one level from the airlight a hundredfold: 101
        // goes to 200 and 99 to 0, while 100 equals the airlight and stays.
        QTest::newRow("tolerance 1 floors at 0.01")
            << qRgb(101, 100, 99) << 255 << QVariantMap{{"airlight", 100}, {"amount", 100}, {"tolerance", 1}}
            << qRgb(200, 100, 0);
        // The map has no "amount" key at all, so this also fixes that a missing amount counts as
        // 0.
        QTest::newRow("amount 0 leaves the colours")
            << qRgb(180, 150, 120) << 120 << QVariantMap{{"airlight", 200}, {"tolerance", 40}}
            << qRgb(180, 150, 120);
        QTest::newRow("airlight 0 leaves the colours")
            << qRgb(180, 0, 120) << 0 << QVariantMap{{"airlight", 0}, {"amount", 100}} << qRgb(180, 0, 120);
        // With t = 1 - 0.65 * 50 / 60 = 0.46 the channels at 100 would reach about 147, and the
        // alpha of 100 stops them. The channel at 60 equals the airlight and does not move.
        QTest::newRow("translucent: held under alpha")
            << qRgba(100, 60, 100, 100) << 50 << QVariantMap{{"airlight", 60}, {"amount", 100}, {"tolerance", 1}}
            << qRgba(100, 60, 100, 100);
        // The numbers fit an inverted pixel that is dehazed and inverted back: 30 becomes 225,
        // then -25 / 0.48 + 250 = 197, then 255 - 197 = 58.
        QTest::newRow("inverse lifts a dark pixel")
            << qRgb(30, 40, 50) << 200 << QVariantMap{{"airlight", 250}, {"amount", 100}, {"inverse", true}}
            << qRgb(58, 78, 99);
    }
    void hazeRemoval()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, dark);
        QFETCH(QVariantMap, keys);
        QFETCH(QRgb, expected);
        QCOMPARE(QString::number(dehazedPixel(pixel, dark, keys), 16), QString::number(expected, 16));
    }

    void skinTonesKeepTheirColours()
    {
        const QRgb skin = qRgb(230, 110, 50);
        int h, s, l;
        ColorUtil::RgbToHsl(qRed(skin), qGreen(skin), qBlue(skin), h, s, l);
        // These two checks pin the premise that the sample has a skin tone's hue and saturation.
        // Hue is 60 * (110 - 50) / 180 = 20 degrees; saturation is 180 / 230 on a scale of 255,
        // which rounds to 200.
        QCOMPARE(h, 20);
        QCOMPARE(s, 200);
        const QVariantMap keys{{"airlight", 200}, {"amount", 100}};
        // The colour has to change without protection, or the equality below would prove nothing.
        QVERIFY(dehazedPixel(skin, 60, keys) != skin);
        QVariantMap protect = keys;
        protect.insert("skintones", true);
        QCOMPARE(dehazedPixel(skin, 60, protect), skin);
        // A grey has no saturation and is never protected.
        const QRgb grey = qRgb(150, 150, 150);
        QVERIFY(dehazedPixel(grey, 60, keys) != grey);
        QCOMPARE(dehazedPixel(grey, 60, protect), dehazedPixel(grey, 60, keys));
    }

    // Types other than 3, 5, 6 and 8 write nothing and report no progress; type 8
    // writes and reports.
    void otherTypesDoNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("works");
        QTest::newRow("2") << 2 << false;
        QTest::newRow("4") << 4 << false;
        QTest::newRow("7") << 7 << false;
        QTest::newRow("8") << 8 << true;
    }
    void otherTypesDoNothing()
    {
        QFETCH(int, type);
        QFETCH(bool, works);
        const QImage src = KernelHarness::randomPremultiplied(40, 30, 3);
        std::vector<unsigned char> dark(40 * 30, 90);
        // One plane serves as src, dst and buf, filled with a known 7, so a write through any of
        // the three pointers shows in the final check. Type 8 has to leave it alone too, as its
        // output goes to the image.
        std::vector<unsigned char> plane(40 * 30, 7);
        for (const char *kernel : {"DehazeNogpu", "Dehaze"}) {
            KernelHarness::Worker worker;
            worker.kernel = kernel;
            worker.common = {{"type", type},       {"amount", 100},         {"airlight", 200},
                             {"dark", pointer(dark.data())}, {"src", pointer(plane.data())},
                             {"dst", pointer(plane.data())}, {"buf", pointer(plane.data())}};
            worker.dst = QImage(src.size(), src.format());
            worker.dst.fill(0x12345678);
            FilterWorkerControllerHolder holder(3);
            const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, {});
            // An ignored type still finishes with result 0; it is not treated as an error.
            QCOMPARE(f.result, 0);
            QCOMPARE(worker.dst != KernelFixtures::filledImage(40, 30, 0x12345678), works);
            QCOMPARE(!f.progress.isEmpty(), works);
            QVERIFY(std::all_of(plane.begin(), plane.end(), [](unsigned char v) { return v == 7; }));
        }
    }

    void smoothingOfAColumn()
    {
        FilterWorkerController controller(3);
        // The middle byte is (0 + 2 * 100 + 0) / 4 = 50. The ends smooth to 50 and 25 but are held
        // at their source value of 0. The second pass changes nothing, as the plane is one column
        // wide.
        DehazePlaneRun column(1, 3, {0, 100, 0});
        column.run(controller, "DehazeNogpu", 3, {});
        QVERIFY(column.dst == (std::vector<unsigned char>{0, 50, 0}));
    }

    // Row 0 reads rows 1, 0, 1 and the last row H - 2, H - 1, H - 1 (pass 1 into
    // "buf"); column 0 reads columns 1, 0, 1.
    void mirroredEdges()
    {
        FilterWorkerController controller(2);
        DehazePlaneRun rows(1, 4, {8, 40, 100, 200});
        rows.run(controller, "DehazeNogpu", 3, {});
        // The check reads buf because dst would hide the value: the 24 computed for row 0 lies
        // above its source of 8 and would be cut back to it.
        QCOMPARE(int(rows.buf[0]), (40 + 16 + 40) / 4);
        // The sum tells the two kinds of edge apart: repeating the last row gives 700 / 4 = 175,
        // while mirroring as at the top would give 600 / 4 = 150.
        QCOMPARE(int(rows.buf[3]), (100 + 400 + 200) / 4);
        DehazePlaneRun columns(4, 1, {200, 40, 100, 8});
        columns.run(controller, "DehazeNogpu", 3, {});
        // With a single row the first pass copies the source into buf. The expected 120 lies below
        // the source's 200, so the limit does not disturb it.
        QCOMPARE(int(columns.dst[0]), (40 + 400 + 40) / 4);
    }

    void smoothingOfAPlane()
    {
        const int w = 37, h = 23;
        const std::vector<unsigned char> values = dehazeBytes(w * h, 12);
        std::vector<unsigned char> at[3];
        const int cutoffs[] = {0, 100, 80};
        for (int i = 0; i < 3; ++i) {
            FilterWorkerController controller(i + 2);
            DehazePlaneRun run(w, h, values);
            run.run(controller, "DehazeNogpu", 3, {{"cutoff", cutoffs[i]}});
            at[i] = run.dst;
        }
        // Cutoff 0 has to act like 100, meaning no scaling, and not as a factor of 0 that would
        // blacken the plane.
        QVERIFY(at[0] == at[1]);
        QVERIFY(at[1] == dehazeSmoothedByHand(values, w, h, 1.0f));
        QVERIFY(at[2] == dehazeSmoothedByHand(values, w, h, 0.8f));
        QVERIFY(at[2] != at[1]);
    }

    void airlightIsTheLargestByte()
    {
        const int w = 61, h = 45;
        FilterWorkerController one(1), four(4), eight(8);
        QCOMPARE(dehazeAirlightOf(four, "DehazeNogpu", std::vector<unsigned char>(w * h, 0), w, h), 0);
        std::vector<unsigned char> plane = dehazeBytes(w * h, 8);
        // Halving leaves no byte above 127, so the 201 planted in row 40 of 45 is the single
        // largest. It has to be found whichever controller does the work.
        for (unsigned char &v : plane)
            v = static_cast<unsigned char>(v / 2);
        plane[size_t(w * 40 + 3)] = 201;
        QCOMPARE(dehazeAirlightOf(one, "DehazeNogpu", plane, w, h), 201);
        QCOMPARE(dehazeAirlightOf(eight, "DehazeNogpu", plane, w, h), 201);
    }

    // ------------------------------------------------------------ GPU

    void dehazeOnTheGpu_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::newRow("plain") << QVariantMap{{"amount", 80}, {"tolerance", 20}, {"airlight", 230}};
        QTest::newRow("inverse") << QVariantMap{{"amount", 100}, {"airlight", 250}, {"inverse", true}};
        QTest::newRow("skin tones") << QVariantMap{{"amount", 60}, {"tolerance", 5}, {"airlight", 180}, {"skintones", true}};
    }
    void dehazeOnTheGpu()
    {
        QFETCH(QVariantMap, keys);
        keys.insert("type", 8);
        keys.insert("dark", pointer(dehazeDarkPlane().data()));
        GpuParity::compare("Dehaze", Bands::Rows, keys, GpuParity::OneLevel, 0, 1);
    }

    // Without haze both paths give every pixel back, limited to alpha, byte for byte.
    void noHazeOnTheGpu()
    {
        const QVariantMap keys{{"type", 8}, {"amount", 100}, {"airlight", 0}, {"dark", pointer(dehazeDarkPlane().data())}};
        GpuParity::compare("Dehaze", Bands::Rows, keys, GpuParity::Exact, 0, 1);
        // A failed check inside compare() returns only from that helper, so the test has to look
        // for the failure itself before going on.
        if (QTest::currentTestFailed())
            return;
        FilterWorkerController gpu(2);
        gpu.setOpenClEnabled(true);
        gpu.setOpenClFallbackEnabled(false);
        // The source already has its channels within alpha, so the limit changes nothing and the
        // output must equal it. The dark plane is larger than the 57 x 31 bytes this request
        // addresses.
        const QImage src = KernelHarness::randomPremultiplied(57, 31, 4);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::run(gpu, "Dehaze", Bands::Rows, src, keys), src),
                 QString());
    }

    // The plane passes: smoothing (one GPU pass for both CPU passes), scaling under
    // a limit and the airlight, whole and cut into pieces.
    void planesOnTheGpu_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cutoff");
        QTest::newRow("smoothing") << 3 << 100;
        QTest::newRow("smoothing, cutoff 70") << 3 << 70;
        QTest::newRow("scaling, cutoff 85") << 5 << 85;
        QTest::newRow("airlight") << 6 << 0;
    }
    void planesOnTheGpu()
    {
        QFETCH(int, type);
        QFETCH(int, cutoff);
        FilterWorkerController gpu(4);
        gpu.setOpenClEnabled(true);
        // With the fallback off, a failure on the GPU shows as an aborted controller instead of
        // being covered by a result from the CPU loops.
        gpu.setOpenClFallbackEnabled(false);
        FilterWorkerController cpu(4);
        const QSize sizes[] = {{1, 1}, {37, 5}, {1001, 257}, {600, 1}};
        quint32 seed = 20;
        for (const QSize &size : sizes) {
            const int w = size.width(), h = size.height();
            const std::vector<unsigned char> values = dehazeBytes(w * h, seed++);
            // Both destinations start from the same random bytes, so bytes that neither path
            // writes still agree, while a byte written by one path alone is likely to show.
            const std::vector<unsigned char> start = dehazeBytes(w * h, seed++);
            for (bool cut : {false, true}) {
                // Of the four sizes, 37 x 5 and 1001 x 257 have enough rows to be cut. The
                // airlight is compared on whole planes only.
                if (cut && (h < 3 || type == 6))
                    continue;
                const QString what = QStringLiteral("type %1 on %2x%3%4").arg(type).arg(w).arg(h).arg(cut ? ", cut" : "");
                // Room for a little more than one plane: the dispatch cuts the rows.
                OpenCL::Dispatch::MemoryCapForTesting cap(cut ? quint64(w) * h : 0);
                // The counter keeps growing across runs, so it is read right before and right
                // after the GPU run and the difference is used. Needing two pieces proves that the
                // memory cap really divided the work.
                const quint64 before = OpenCL::Dispatch::completedPiecesForTesting();
                DehazePlaneRun onGpu(w, h, values), onCpu(w, h, values);
                onGpu.dst = start;
                onCpu.dst = start;
                onGpu.run(gpu, "Dehaze", type, {{"cutoff", cutoff}});
                const quint64 pieces = OpenCL::Dispatch::completedPiecesForTesting() - before;
                QVERIFY2(!gpu.isAborted(), qPrintable(what + ": the GPU path failed"));
                if (type != 6)
                    QVERIFY2(pieces >= (cut ? 2u : 1u), qPrintable(what + QStringLiteral(": %1 pieces").arg(pieces)));
                onCpu.run(cpu, "DehazeNogpu", type, {{"cutoff", cutoff}});
                QVERIFY2(onGpu.dst == onCpu.dst, qPrintable(what));
                // run() passes no "airlight" address, so the value itself is compared through
                // dehazeAirlightOf. The comparison of dst above shows for this type that both
                // paths treated the destination alike.
                if (type == 6)
                    QCOMPARE(dehazeAirlightOf(gpu, "Dehaze", values, w, h), dehazeAirlightOf(cpu, "DehazeNogpu", values, w, h));
            }
        }
    }
};

LV_TEST_CLASS(TstDehazeKernels)
#include "tst_dehazekernels.moc"
