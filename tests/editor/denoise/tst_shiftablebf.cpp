#include "LvTest.h"

#include "FilterShiftableBF.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace ShiftableBF;

namespace {

std::vector<double> randomPlane(int rows, int cols, unsigned seed, double scale = 1.0)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, scale);
    std::vector<double> plane(size_t(rows) * cols);
    for (double &v : plane)
        v = u(random);
    return plane;
}

// The bilateral filter summed directly: Gaussian spatial weights over +-3 sigma
// with the border mirrored (border pixel repeated), Gaussian range weights.
std::vector<double> directBilateral(const std::vector<double> &in, int rows, int cols, int sigma, double sigmaR)
{
    auto mirror = [](int i, int n) {
        while (i < 0 || i >= n)
            i = i < 0 ? -1 - i : 2 * n - 1 - i;
        return i;
    };
    std::vector<double> out(in.size());
    const int P = 3 * sigma;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const double f = in[size_t(y) * cols + x];
            double num = 0, den = 0;
            for (int dy = -P; dy <= P; ++dy)
                for (int dx = -P; dx <= P; ++dx) {
                    const double g = in[size_t(mirror(y + dy, rows)) * cols + mirror(x + dx, cols)];
                    const double w = std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma)) *
                                     std::exp(-(g - f) * (g - f) / (2 * sigmaR * sigmaR));
                    num += w * g;
                    den += w;
                }
            out[size_t(y) * cols + x] = num / den;
        }
    return out;
}

double largestDifference(const std::vector<double> &a, const std::vector<double> &b)
{
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// The same double bit for bit, or NaN in both (whatever its sign and payload).
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The 2-D blur in its plain serial form: the margins padded, then every padded
// row and every interior column (copied out and back) filtered one at a time.
void serialBlur(bool deriche, int rows, int cols, int sigma, complex *buf, int stride)
{
    const int P = 3 * sigma, width = cols + 2 * P, height = rows + 2 * P;
    symmetric_padding(rows, cols, buf, P, stride);
    const DericheCoefficients d = dericheCoefficients(sigma);
    const YoungCoefficients c = youngCoefficients(sigma);
    std::vector<complex> tmp(2 * size_t(std::max(width, height))), column(height);
    auto line = [&](complex *data, int n) {
        if (deriche)
            convolve_deriche1D(data, tmp.data(), n, d, P);
        else
            convolve_young1D(data, tmp.data(), n, P, c);
    };
    for (int y = 0; y < height; ++y)
        line(buf + size_t(y) * stride, width);
    for (int x = P; x < P + cols; ++x) {
        for (int y = 0; y < height; ++y)
            column[y] = buf[size_t(y) * stride + x];
        line(column.data(), height);
        for (int y = 0; y < height; ++y)
            buf[size_t(y) * stride + x] = column[y];
    }
}

// shiftableBF in its plain serial form over serialBlur.
std::vector<double> serialShiftable(const std::vector<double> &in, int rows, int cols, int sigma, double sigmaR)
{
    const size_t count = in.size();
    const Series s = series(maxfilterfind(in.data(), 6 * sigma + 1, rows, cols), sigmaR, 0.001);
    const double w0 = 2 * M_PI / s.omega;
    const int P = 3 * sigma, stride = cols + 2 * P;
    std::vector<complex> phasor(count, complex(1, 0)), u(size_t(rows + 2 * P) * stride), t(u.size());
    std::vector<double> num(count), den(count), out(count);
    for (size_t m = 0; m < s.coefficients.size(); ++m) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const size_t i = size_t(y) * cols + x;
                if (m > 0)
                    phasor[i] *= complex(std::cos(w0 * in[i]), std::sin(w0 * in[i]));
                u[size_t(y + P) * stride + x + P] = in[i] * std::conj(phasor[i]);
                t[size_t(y + P) * stride + x + P] = std::conj(phasor[i]);
            }
        serialBlur(s.deriche, rows, cols, sigma, u.data(), stride);
        serialBlur(s.deriche, rows, cols, sigma, t.data(), stride);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const size_t i = size_t(y) * cols + x;
                const complex p = s.coefficients[m] * phasor[i];
                num[i] += (p * u[size_t(y + P) * stride + x + P]).real();
                den[i] += (p * t[size_t(y + P) * stride + x + P]).real();
            }
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = num[i] / den[i];
    return out;
}

} // namespace

class TstShiftableBF : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seriesOfTheWorkerSettings()
    {
        // Data in 0..1 with a range sigma of 40: the range interval is +-128
        // whatever the data, and Deriche's filter is chosen (128 / 40 = 3.2).
        for (double T : {0.0, 1.0}) {
            const Series s = series(T, 40, 0.001);
            QCOMPARE(s.L, 128.0);
            QCOMPARE(s.samples, 257);
            QCOMPARE(int(s.coefficients.size()), 11);
            QVERIFY(std::abs(s.coefficients[0] - 0.3896) < 1e-3);
            QVERIFY(std::abs(s.coefficients[1] - 0.4847) < 1e-3);
            QVERIFY(std::abs(s.coefficients[2] - 0.1144) < 1e-3);
            QVERIFY(std::abs(s.coefficients[3] - 0.0112) < 1e-3);
            QVERIFY(s.deriche);
        }
        // A local range of 140 at sigma 40: L / sigma exactly 3.5 chooses Young.
        QVERIFY(!series(140, 40, 0.001).deriche);
        QVERIFY(series(139.9, 40, 0.001).deriche);
    }

    void youngQFormulas()
    {
        QCOMPARE(youngQ(2), 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * 2));
        QCOMPARE(youngQ(3), 0.98711 * 3 - 0.9633);
        const YoungCoefficients c = youngCoefficients(3);
        QVERIFY(std::abs(c.B + c.b1 + c.b2 + c.b3 - 1) < 1e-12);
    }

    void impulseKeepsItsWeight_data()
    {
        QTest::addColumn<bool>("deriche");
        QTest::addColumn<int>("sigma");
        QTest::addColumn<double>("spreadTolerance");
        // Young and van Vliet's coefficients give a somewhat wider blur than asked.
        QTest::newRow("deriche 2") << true << 2 << 0.1;
        QTest::newRow("deriche 5") << true << 5 << 0.1;
        QTest::newRow("young 2") << false << 2 << 0.15;
        QTest::newRow("young 5") << false << 5 << 0.15;
    }
    void impulseKeepsItsWeight()
    {
        QFETCH(bool, deriche);
        QFETCH(int, sigma);
        QFETCH(double, spreadTolerance);
        const int rows = 81, cols = 81, P = 3 * sigma, stride = cols + 2 * P;
        std::vector<complex> buf(size_t(rows + 2 * P) * stride);
        buf[size_t(40 + P) * stride + 40 + P] = complex(1, 0.5);
        QVERIFY(deriche ? convolve_deriche2D(rows, cols, sigma, buf.data(), stride)
                        : convolve_young2D(rows, cols, sigma, buf.data(), stride));
        complex total = 0;
        double spread = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const complex v = buf[size_t(y + P) * stride + x + P];
                total += v;
                spread += v.real() * ((x - 40) * (x - 40));
            }
        QVERIFY2(std::abs(total.real() - 1) < 1e-3, qPrintable(QString::number(total.real())));
        QVERIFY(std::abs(total.imag() - 0.5) < 1e-3);
        // The blur has about the asked deviation along each axis.
        QVERIFY2(std::abs(std::sqrt(spread) - sigma) < spreadTolerance * sigma, qPrintable(QString::number(std::sqrt(spread))));
    }

    void maxFilterIsTheLocalRange_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("7") << 7;
    }
    void maxFilterIsTheLocalRange()
    {
        QFETCH(int, window);
        const int rows = 37, cols = 23, h = window / 2;
        const std::vector<double> f = randomPlane(rows, cols, 7);
        double expected = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                double m = 0;
                for (int yy = qMax(0, y - h); yy <= qMin(rows - 1, y + h); ++yy)
                    for (int xx = qMax(0, x - h); xx <= qMin(cols - 1, x + h); ++xx)
                        m = qMax(m, f[size_t(yy) * cols + xx]);
                expected = qMax(expected, m - f[size_t(y) * cols + x]);
            }
        QCOMPARE(maxfilterfind(f.data(), window, rows, cols), expected);
        if (window == 1)
            QCOMPARE(expected, 0.0);
    }

    void paddingDefinesEveryCell()
    {
        // A margin of 6 around a 3 x 2 picture: reflections repeat until inside.
        const int rows = 2, cols = 3, pad = 6, stride = cols + 2 * pad;
        const complex unset(-1, -1);
        std::vector<complex> buf(size_t(rows + 2 * pad) * stride, unset);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                buf[size_t(y + pad) * stride + x + pad] = complex(10 * y + x, 0);
        symmetric_padding(rows, cols, buf.data(), pad, stride);
        // Mirror with the border repeated: period 2n, index k and 2n - 1 - k agree.
        auto mirror = [](int i, int n) {
            i = ((i % (2 * n)) + 2 * n) % (2 * n);
            return i < n ? i : 2 * n - 1 - i;
        };
        for (int y = -pad; y < rows + pad; ++y)
            for (int x = -pad; x < cols + pad; ++x)
                QCOMPARE(buf[size_t(y + pad) * stride + x + pad], complex(10 * mirror(y, rows) + mirror(x, cols), 0));
    }

    void normIsTheLargestMagnitude()
    {
        const std::vector<double> v = {0.5, -3.25, 2, 3};
        QCOMPARE(norm(v.data(), 4), 3.25);
        QCOMPARE(norm(v.data(), 1), 0.5);
        QCOMPARE(norm(v.data(), 0), 0.0);
    }

    void constantPlaneUnchanged_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<double>("sigmaR");
        QTest::newRow("deriche") << 2 << 40.0;
        QTest::newRow("young") << 1 << 0.1;
    }
    void constantPlaneUnchanged()
    {
        QFETCH(int, sigma);
        QFETCH(double, sigmaR);
        const int rows = 9, cols = 14;
        std::vector<double> in(size_t(rows) * cols, 0.6), out(in.size(), -1);
        QCOMPARE(shiftableBF(rows, cols, sigma, sigmaR, in.data(), out.data(), 0.001), 0);
        for (double v : out)
            QVERIFY2(std::abs(v - 0.6) < 1e-9, qPrintable(QString::number(v, 'g', 17)));
    }

    void matchesTheDirectFilter_data()
    {
        QTest::addColumn<int>("sigma");
        QTest::addColumn<double>("sigmaR");
        QTest::addColumn<double>("tolerance");
        // Data 0..255: a true range effect, Young's filter (L = 255).
        QTest::newRow("young 2, 40") << 2 << 40.0 << 2.0;
        QTest::newRow("young 3, 60") << 3 << 60.0 << 2.0;
        // Range sigma 80: L = 256 chooses Deriche's filter.
        QTest::newRow("deriche 2, 80") << 2 << 80.0 << 2.0;
    }
    void matchesTheDirectFilter()
    {
        QFETCH(int, sigma);
        QFETCH(double, sigmaR);
        QFETCH(double, tolerance);
        const int rows = 24, cols = 31;
        std::vector<double> in = randomPlane(rows, cols, 11, 255);
        // A step edge through the noise, so the range weights matter.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                in[size_t(y) * cols + x] = (x < cols / 2 ? 20 : 220) + (in[size_t(y) * cols + x] - 127.5) * 0.2;
        std::vector<double> out(in.size());
        QCOMPARE(shiftableBF(rows, cols, sigma, sigmaR, in.data(), out.data(), 0.001), 0);
        const std::vector<double> direct = directBilateral(in, rows, cols, sigma, sigmaR);
        const double d = largestDifference(out, direct);
        QVERIFY2(d < tolerance, qPrintable(QString::number(d)));
        // The edge keeps its contrast where a plain Gaussian would halve it.
        const int mid = rows / 2;
        QVERIFY(out[size_t(mid) * cols + cols / 2] - out[size_t(mid) * cols + cols / 2 - 1] > 150);
    }

    void threadsGiveTheSerialResult_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("sigma");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("values");
        // Odd sizes, not a multiple of the four lines the passes run side by side;
        // data 0..1 chooses Deriche's filter (the worker's case), 0..255 Young's.
        QTest::newRow("deriche 23 x 37, 3 threads") << 23 << 37 << 2 << 1.0 << 3 << "random";
        QTest::newRow("deriche 9 x 5, 7 threads") << 9 << 5 << 1 << 1.0 << 7 << "random";
        QTest::newRow("young 17 x 21, 4 threads") << 17 << 21 << 3 << 255.0 << 4 << "random";
        QTest::newRow("young 1 x 30, 2 threads") << 1 << 30 << 1 << 255.0 << 2 << "random";
        QTest::newRow("deriche 31 x 45, 1 thread") << 31 << 45 << 2 << 1.0 << 1 << "random";
        QTest::newRow("deriche 41 x 19, sigma 3, 8 threads") << 41 << 19 << 3 << 1.0 << 8 << "random";
        // Columns in several strips of sixteen groups, the strips over two bands.
        QTest::newRow("deriche 7 x 530, 8 threads") << 7 << 530 << 1 << 1.0 << 8 << "random";
        // Odd sizes made and summed term by term in blocks of rows and strips of
        // columns, a narrower one last, at one, three and eight threads.
        QTest::newRow("deriche 45 x 83, 1 thread") << 45 << 83 << 2 << 1.0 << 1 << "random";
        QTest::newRow("deriche 45 x 83, 3 threads") << 45 << 83 << 2 << 1.0 << 3 << "random";
        QTest::newRow("deriche 61 x 37, sigma 1, 8 threads") << 61 << 37 << 1 << 1.0 << 8 << "random";
        QTest::newRow("deriche 29 x 101, sigma 3, 3 threads") << 29 << 101 << 3 << 1.0 << 3 << "random";
        // Values 0..135: a local range above the 128 of range sigma 40, found by
        // the max filter, still chooses Deriche's filter (135 / 40 < 3.5).
        QTest::newRow("deriche 33 x 47, range 135, 8 threads") << 33 << 47 << 2 << 135.0 << 8 << "random";
        // Every value one of the levels k / 255 of an 8-bit plane (the worker's
        // planes), whose units come from a table of the levels.
        QTest::newRow("deriche 45 x 83, levels, 3 threads") << 45 << 83 << 2 << 1.0 << 3 << "levels";
        QTest::newRow("deriche 61 x 37, levels, sigma 1, 8 threads") << 61 << 37 << 1 << 1.0 << 8 << "levels";
        QTest::newRow("deriche 23 x 37, levels, 1 thread") << 23 << 37 << 2 << 1.0 << 1 << "levels";
        // Levels with a few NaN among them, of either sign: such a plane takes each
        // pixel's own phasors, their vector products falling back to the scalar ones
        // wherever a NaN turns up, and the recursive blurs carry a NaN over the
        // whole plane, so every result is NaN.
        QTest::newRow("deriche 45 x 83, levels and NaN, 1 thread") << 45 << 83 << 2 << 1.0 << 1 << "NaN";
        QTest::newRow("deriche 23 x 37, levels and NaN, 3 threads") << 23 << 37 << 2 << 1.0 << 3 << "NaN";
        QTest::newRow("deriche 61 x 37, levels and NaN, sigma 1, 8 threads") << 61 << 37 << 1 << 1.0 << 8 << "NaN";
        // Levels with a few -0.0 among them, which is not bit for bit the level 0.
        QTest::newRow("deriche 45 x 83, levels and -0.0, 1 thread") << 45 << 83 << 2 << 1.0 << 1 << "-0.0";
        QTest::newRow("deriche 29 x 101, levels and -0.0, sigma 3, 3 threads") << 29 << 101 << 3 << 1.0 << 3 << "-0.0";
        QTest::newRow("deriche 61 x 37, levels and -0.0, sigma 1, 8 threads") << 61 << 37 << 1 << 1.0 << 8 << "-0.0";
        // Every fifth value one ulp above or below its level: not a level, so its
        // phasors are its own and not its level's (a few results differ in their
        // last bits between the two).
        QTest::newRow("deriche 45 x 83, levels one ulp off, 1 thread") << 45 << 83 << 2 << 1.0 << 1 << "ulp";
        QTest::newRow("deriche 29 x 101, levels one ulp off, sigma 3, 3 threads") << 29 << 101 << 3 << 1.0 << 3 << "ulp";
        QTest::newRow("deriche 61 x 37, levels one ulp off, sigma 1, 8 threads") << 61 << 37 << 1 << 1.0 << 8 << "ulp";
    }
    void threadsGiveTheSerialResult()
    {
        // Rows and columns blurred several at a time in bands over threads, and the
        // pixel steps in bands, give the serial form's doubles exactly (NaN where
        // it has NaN).
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(int, sigma);
        QFETCH(double, scale);
        QFETCH(int, threads);
        QFETCH(QString, values);
        std::vector<double> in = randomPlane(rows, cols, 23, scale);
        if (values != "random")
            for (double &v : in)
                v = std::round(v * 255) / 255;
        const size_t last = in.size() - 1;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        if (values == "NaN")
            for (size_t i : {size_t(0), size_t(cols) + 5, last / 2, last})
                in[i] = i % 2 ? -nan : nan;
        if (values == "-0.0")
            for (size_t i : {size_t(1), size_t(cols) + 6, last / 3, last / 2 + 1, last})
                in[i] = -0.0;
        if (values == "ulp")
            for (size_t i = 0; i <= last; i += 5)
                in[i] = std::nextafter(in[i], in[i] == 0 ? 1.0 : in[i] == 1 ? 0.0 : i % 2 ? 1.0 : 0.0);
        const double sigmaR = 40;
        const int P = 3 * sigma, stride = cols + 2 * P;
        QCOMPARE(maxfilterfind(in.data(), 6 * sigma + 1, rows, cols, threads),
                 maxfilterfind(in.data(), 6 * sigma + 1, rows, cols));
        // The blurs alone, from a padded image of the plane.
        for (bool deriche : {true, false}) {
            std::vector<complex> serial(size_t(rows + 2 * P) * stride), banded;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    serial[size_t(y + P) * stride + x + P] = complex(in[size_t(y) * cols + x], 1 - in[size_t(y) * cols + x]);
            banded = serial;
            serialBlur(deriche, rows, cols, sigma, serial.data(), stride);
            QVERIFY(deriche ? convolve_deriche2D(rows, cols, sigma, banded.data(), stride, threads)
                            : convolve_young2D(rows, cols, sigma, banded.data(), stride, threads));
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    const size_t i = size_t(y + P) * stride + x + P;
                    QVERIFY2(sameDouble(serial[i].real(), banded[i].real()) &&
                                 sameDouble(serial[i].imag(), banded[i].imag()),
                             qPrintable(QStringLiteral("%1 blur at %2, %3")
                                            .arg(deriche ? "Deriche" : "Young")
                                            .arg(x)
                                            .arg(y)));
                }
        }
        const std::vector<double> serial = serialShiftable(in, rows, cols, sigma, sigmaR);
        std::vector<double> out(in.size(), -1);
        QCOMPARE(shiftableBF(rows, cols, sigma, sigmaR, in.data(), out.data(), 0.001, threads), 0);
        for (size_t i = 0; i < out.size(); ++i)
            QVERIFY2(sameDouble(out[i], serial[i]), qPrintable(QStringLiteral("pixel %1: %2, serially %3")
                                                                   .arg(i)
                                                                   .arg(out[i], 0, 'g', 17)
                                                                   .arg(serial[i], 0, 'g', 17)));
    }

    void planesOneAfterTheOther()
    {
        // Three planes in one call, the middle one in 0..255 (Young's filter
        // between two of Deriche's) and the first in 8-bit levels (its units from a
        // table, the last plane's from an image), each as filtered alone, also in
        // place.
        const int rows = 27, cols = 35, sigma = 2, threads = 3;
        const size_t count = size_t(rows) * cols;
        std::vector<double> in;
        for (double scale : {1.0, 255.0, 1.0}) {
            const std::vector<double> plane = randomPlane(rows, cols, unsigned(in.size() + 5), scale);
            in.insert(in.end(), plane.begin(), plane.end());
        }
        for (size_t i = 0; i < count; ++i)
            in[i] = std::round(in[i] * 255) / 255;
        std::vector<double> together(in.size(), -1), alone(in.size(), -2);
        QCOMPARE(shiftableBF(rows, cols, sigma, 40, in.data(), together.data(), 0.001, threads, 3), 0);
        for (size_t at = 0; at < in.size(); at += count)
            QCOMPARE(shiftableBF(rows, cols, sigma, 40, in.data() + at, alone.data() + at, 0.001, threads), 0);
        // And in place, the result over the planes.
        std::vector<double> inPlace = in;
        QCOMPARE(shiftableBF(rows, cols, sigma, 40, inPlace.data(), inPlace.data(), 0.001, threads, 3), 0);
        for (size_t i = 0; i < in.size(); ++i) {
            QVERIFY2(together[i] == alone[i],
                     qPrintable(QStringLiteral("plane %1, pixel %2").arg(i / count).arg(i % count)));
            QVERIFY2(inPlace[i] == alone[i],
                     qPrintable(QStringLiteral("in place, plane %1, pixel %2").arg(i / count).arg(i % count)));
        }
        QCOMPARE(shiftableBF(rows, cols, sigma, 40, in.data(), together.data(), 0.001, threads, 0), -1);
    }

    void smallPlanesAndBadSigmas()
    {
        // Planes narrower than the margin, and one pixel.
        for (const auto &size : {std::pair<int, int>{1, 1}, {2, 3}, {5, 1}}) {
            std::vector<double> in = randomPlane(size.first, size.second, 3), out(in.size(), -1);
            QCOMPARE(shiftableBF(size.first, size.second, 2, 40, in.data(), out.data(), 0.001), 0);
            for (double v : out)
                QVERIFY(std::isfinite(v) && v >= -1e-6 && v <= 1 + 1e-6);
        }
        std::vector<double> in(4, 0.5), out(4, 7);
        QCOMPARE(shiftableBF(2, 2, 0, 40, in.data(), out.data(), 0.001), -1);
        QCOMPARE(shiftableBF(2, 2, -3, 40, in.data(), out.data(), 0.001), -1);
        QCOMPARE(shiftableBF(0, 2, 1, 40, in.data(), out.data(), 0.001), -1);
        QCOMPARE(out[0], 7.0);
    }
};

LV_TEST_CLASS(TstShiftableBF)
#include "tst_shiftablebf.moc"
