/*
 * Checks the TonemapBilateral kernel by running it over a small synthetic plane and comparing the
 * output with cv2.bilateralFilter, which a Python child process runs on the same data. The tests
 * share one path: bilateralFixture makes the source, prepareBilateral fills a BilateralPrepared
 * with tables and a padded source, and bilateralKeys hands the address of its body to the kernel
 * runner. Edits to the prepared data therefore have to come after prepareBilateral and before the
 * run. Output planes start at negative marker values, so untouched elements can be told from
 * written ones.
 */
#include "LvTest.h"

#include "TonemapRuns.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

using namespace TonemapRuns;

namespace {

const int kBilateralWidth = 64;
const int kBilateralHeight = 48;

// A 64 x 48 plane (or three interleaved ones) of noise over a ramp with a step
// across the middle, so that both weights matter.
Plane bilateralFixture(int channels)
{
    // The ramp adds at most 63/128, about 0.49, while the step at x = 32 adds 1.0. That step is
    // several times a sigmaColor of 0.15 to 0.4, so the colour weight nearly cuts off taps across
    // it; at 3.0 the two sides blend.
    Plane p = randomPlane(size_t(kBilateralWidth) * kBilateralHeight * channels, 77, 0.0f, 0.3f);
    for (int y = 0; y < kBilateralHeight; ++y)
        for (int x = 0; x < kBilateralWidth; ++x)
            for (int c = 0; c < channels; ++c)
                p[(size_t(y) * kBilateralWidth + x) * channels + c] +=
                    float(x) / 128.0f + (x >= 32 ? 1.0f : 0.0f) + 0.1f * float(c);
    return p;
}

// cv2.bilateralFilter(src, d, sigmaColor, sigmaSpace) with the mirrored border
// (BORDER_REFLECT_101) on the plane, from OpenCV's Python binding
// (python3-opencv, scripts/packages/bench-peers.txt).
bool bilateralByOpenCv(const Plane &src, int channels, int d, double sigmaColor, double sigmaSpace, Plane &out,
                       QString &error)
{
    // The directory and both files in it are removed when this function returns, so the result has
    // to be read into out before that.
    QTemporaryDir dir;
    QFile in(dir.filePath("in.f32"));
    if (!in.open(QIODevice::WriteOnly)
        || in.write(reinterpret_cast<const char *>(src.data()), qint64(src.size() * sizeof(float)))
               != qint64(src.size() * sizeof(float))) {
        error = "cannot write the plane";
        return false;
    }
    // Closing flushes QFile's buffer; without it the child process could read a truncated plane.
    in.close();
    // With -c, sys.argv[0] is "-c" itself, so the arguments after the script count from 1: input,
    // output, width, height, channels, d and the two sigmas. A single channel is reshaped without
    // a third axis.
    const QString script = QStringLiteral(
        "import sys, numpy as np, cv2\n"
        "w, h, cn, d = (int(v) for v in sys.argv[3:7])\n"
        "src = np.fromfile(sys.argv[1], dtype=np.float32).reshape((h, w, cn) if cn > 1 else (h, w))\n"
        "out = cv2.bilateralFilter(src, d, float(sys.argv[7]), float(sys.argv[8]), borderType=cv2.BORDER_REFLECT_101)\n"
        "np.ascontiguousarray(out, dtype=np.float32).tofile(sys.argv[2])\n");
    QProcess python;
    // Seventeen significant digits carry a double through text unchanged, so both filters work
    // from the same sigmas.
    python.start("/usr/bin/python3",
                 {"-c", script, in.fileName(), dir.filePath("out.f32"), QString::number(kBilateralWidth),
                  QString::number(kBilateralHeight), QString::number(channels), QString::number(d),
                  QString::number(sigmaColor, 'g', 17), QString::number(sigmaSpace, 'g', 17)});
    // waitForFinished is also false when Python could not be started or needs more than 60
    // seconds. The error joins stderr with errorString because a process that never started has
    // written no stderr.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        error = QString::fromLocal8Bit(python.readAllStandardError()) + python.errorString();
        return false;
    }
    QFile result(dir.filePath("out.f32"));
    // The size is checked first because the read below fills exactly src.size() floats.
    if (!result.open(QIODevice::ReadOnly) || result.size() != qint64(src.size() * sizeof(float))) {
        error = "no result of the size of the plane";
        return false;
    }
    out.resize(src.size());
    result.read(reinterpret_cast<char *>(out.data()), result.size());
    return true;
}

// The map holds the address of p.body, not its contents, so p has to stay alive and in place until
// the run is over.
QVariantMap bilateralKeys(const BilateralPrepared &p)
{
    return {{"invoker", tmPtr(&p.body)}};
}

} // namespace

// The bilateral row body against OpenCV's float filter, and its band kernel.
class TstTonemapBilateral : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesOpenCv_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("sigmaColor");
        QTest::addColumn<double>("sigmaSpace");
        QTest::newRow("radius 1") << 1 << 1 << 0.2 << 1.0;
        QTest::newRow("radius 3") << 1 << 3 << 0.4 << 2.0;
        QTest::newRow("radius 8") << 1 << 8 << 0.15 << 5.0;
        QTest::newRow("radius 8, wide colour") << 1 << 8 << 3.0 << 3.0;
        QTest::newRow("three channels, radius 3") << 3 << 3 << 0.4 << 2.0;
    }
    void matchesOpenCv()
    {
        QFETCH(int, channels);
        QFETCH(int, radius);
        QFETCH(double, sigmaColor);
        QFETCH(double, sigmaSpace);
        const Plane src = bilateralFixture(channels);
        Plane want;
        QString error;
        QVERIFY2(bilateralByOpenCv(src, channels, 2 * radius + 1, sigmaColor, sigmaSpace, want, error),
                 qPrintable(error));
        // An element that no band writes keeps -1 and shows up as a large difference from OpenCV's
        // value.
        Plane out(src.size(), -1.0f);
        BilateralPrepared p;
        prepareBilateral(p, src.data(), out.data(), kBilateralWidth, kBilateralHeight, channels, 2 * radius + 1,
                         sigmaColor, sigmaSpace);
        // The diameter passed in is 2 * radius + 1, so 17 has to come back as radius 8.
        QCOMPARE(p.body.radius, radius);
        runPlanes("TonemapBilateral", kBilateralWidth, kBilateralHeight, kBilateralHeight, bilateralKeys(p), 4);
        float worst = 0.0f;
        for (size_t i = 0; i < src.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - want[i]));
        QVERIFY2(worst <= 1e-4f, qPrintable(QString::number(worst)));
        // The filter did something: the noise is smoothed.
        float change = 0.0f;
        for (size_t i = 0; i < src.size(); ++i)
            change = std::max(change, std::fabs(out[i] - src[i]));
        QVERIFY(change > 0.01f);
    }

    // A constant plane comes back as it was (a power of two: every weighted sum
    // is exact).
    void constantPlaneUnchanged()
    {
        // The fixture supplies the colour range for the weight tables, which a constant source
        // does not have.
        const Plane reference = bilateralFixture(1);
        for (float level : {0.5f, 4.0f}) {
            Plane flat(reference.size(), level), out(reference.size(), -1.0f);
            BilateralPrepared p;
            // The fill below must follow this call, which builds the padded source from the
            // reference. It overwrites the mirrored border too, so taps outside the image also
            // read the level.
            prepareBilateral(p, reference.data(), out.data(), kBilateralWidth, kBilateralHeight, 1, 7, 0.3, 2.0);
            // The tables of the fixture, run over the constant plane.
            std::fill(p.padded.begin(), p.padded.end(), level);
            runPlanes("TonemapBilateral", kBilateralWidth, kBilateralHeight, kBilateralHeight, bilateralKeys(p), 3);
            QVERIFY(out == flat);
        }
    }

    void bandsGiveTheSamePlane()
    {
        const Plane src = bilateralFixture(1);
        // The two planes start with different markers, so an element skipped by both runs still
        // makes them unequal.
        Plane one(src.size(), -1.0f), many(src.size(), -2.0f);
        BilateralPrepared p;
        prepareBilateral(p, src.data(), one.data(), kBilateralWidth, kBilateralHeight, 1, 9, 0.25, 3.0);
        runPlanes("TonemapBilateral", kBilateralWidth, kBilateralHeight, kBilateralHeight, bilateralKeys(p), 1);
        // Only the destination changes between the runs; tables and padded source stay the same,
        // which leaves the number of bands as the one difference.
        p.body.destination = many.data();
        runPlanes("TonemapBilateral", kBilateralWidth, kBilateralHeight, kBilateralHeight, bilateralKeys(p), 16);
        QVERIFY(one == many);
        QVERIFY(std::find(one.begin(), one.end(), -1.0f) == one.end());
    }

    // A cancelled band writes the row it was in and stops.
    void cancelStopsAfterTheRow()
    {
        const Plane src = bilateralFixture(1);
        Plane out(src.size(), -1.0f);
        BilateralPrepared p;
        prepareBilateral(p, src.data(), out.data(), kBilateralWidth, kBilateralHeight, 1, 5, 0.25, 3.0);
        QVariantMap band = bilateralKeys(p);
        band.insert("startN", 10);
        band.insert("endN", 20);
        runOneBand("TonemapBilateral", kBilateralWidth, kBilateralHeight, band, true);
        // The band covers rows 10 to 19 and is cancelled from the start, so row 10 alone may lose
        // its marker. The first element of a row stands for the whole row.
        for (int y = 0; y < kBilateralHeight; ++y) {
            const bool written = out[size_t(y) * kBilateralWidth] != -1.0f;
            QCOMPARE(written, y == 10);
        }
    }

    // A body that does not hold together (or reaches past its padded source),
    // and rows past its height, write nothing.
    void unusableBodiesWriteNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("no colour weights") << 0;
        QTest::newRow("one colour weight") << 1;
        QTest::newRow("tap past the padding") << 2;
        QTest::newRow("stride below the padded row") << 3;
        QTest::newRow("negative lookup scale") << 4;
        QTest::newRow("rows past the height") << 5;
    }
    void unusableBodiesWriteNothing()
    {
        QFETCH(int, fault);
        const Plane src = bilateralFixture(1);
        Plane out(src.size(), -1.0f);
        BilateralPrepared p;
        prepareBilateral(p, src.data(), out.data(), kBilateralWidth, kBilateralHeight, 1, 5, 0.25, 3.0);
        int rows = kBilateralHeight;
        switch (fault) {
        case 0: p.body.colourWeights = nullptr; break;
        case 1: p.body.colourEntries = 1; break;
        // Moving the last tap down by one padded row takes it outside the padded source for the
        // bottom image rows.
        case 2: p.offsets.back() += int(p.body.paddedStride); break;
        // Diameter 5 means radius 2, so a padded row needs 64 + 2 + 2 = 68 elements and a stride
        // of 64 is too short.
        case 3: p.body.paddedStride = kBilateralWidth; break;
        case 4: p.body.lookupScale = -1.0f; break;
        case 5: rows = kBilateralHeight + 1; break;
        }
        runPlanes("TonemapBilateral", kBilateralWidth, kBilateralHeight, rows, bilateralKeys(p), 1);
        // Even with 49 rows asked of a body 48 high, the valid rows stay unwritten as well: the
        // request is refused as a whole.
        QVERIFY(out == Plane(src.size(), -1.0f));
    }
};

LV_TEST_CLASS(TstTonemapBilateral)
#include "tst_tonemapbilateral.moc"
