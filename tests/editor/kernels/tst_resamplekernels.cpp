/*
 * Checks ScaleDownSupersample and ScaleUpLanczos through the two lookup tables they are given:
 * togamma turns a byte into a float working value, and fromgamma turns a working value, scaled to
 * an index, back into a byte. Most tests fill these tables with marker bytes, so an output byte
 * tells which entry was read. The others use the image scaler's own tables and compare whole
 * results. Every run goes through resampled, which builds a new controller for the call.
 */
#include "LvTest.h"

#include "FilterScaleEngine.h"
#include "KernelFixtures.h"

#include <cmath>
#include <limits>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

// Index of the last fromgamma entry, which a working value of 1.0 reaches; the table therefore has
// 200001 entries.
constexpr int kLast = 200000;

struct GammaTables
{
    std::vector<float> to = std::vector<float>(256);
    std::vector<uchar> from = std::vector<uchar>(kLast + 1);

    // The map carries addresses into the two vectors, so this object must outlive the run and the
    // vectors must not be resized in between.
    QVariantMap keys() const { return {{"togamma", pointer(to.data())}, {"fromgamma", pointer(from.data())}}; }
};

// The image scaler's gamma 2.2 tables.
QVariantMap scalerTables()
{
    // The map outlives t, so the two table addresses have to stay valid after this function
    // returns.
    const FilterScaleEngine::GammaTables t = FilterScaleEngine::gammaTables();
    return {{"togamma", pointer(t.toLinear)}, {"fromgamma", pointer(t.fromLinear)}};
}

QImage resampled(const QString &kernel, const QImage &src, const QSize &size, const QVariantMap &keys, int threads = 3)
{
    FilterWorkerController controller(threads);
    // The requested output size reaches the kernel only as the size of this start image.
    QImage start(size, QImage::Format_ARGB32_Premultiplied);
    start.fill(0);
    return run(controller, kernel, Bands::Rows, src, keys, start, false);
}

QList<int> bytesOf(const QImage &image)
{
    // Gives the bytes in memory order with alpha among them, so a check on the list covers all
    // four channels. It assumes 4 bytes per pixel.
    QList<int> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int i = 0; i < image.width() * 4; ++i)
            out << image.constScanLine(y)[i];
    }
    return out;
}

} // namespace

class TstResampleKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At equal sizes every byte goes through the two tables and nothing else.
    void equalSizesOnlyConvert()
    {
        const FilterScaleEngine::GammaTables t = FilterScaleEngine::gammaTables();
        const QImage src = randomPremultiplied(13, 9, 4);
        const QImage out = resampled("ScaleDownSupersample", src, src.size(), scalerTables());
        for (int y = 0; y < src.height(); ++y) {
            for (int i = 0; i < src.width() * 4; ++i) {
                const int v = src.constScanLine(y)[i];
                // The index is truncated, not rounded: a working value of 0.5 reads entry 100000.
                // Alpha is converted the same way as the colours.
                QCOMPARE(int(out.constScanLine(y)[i]), int(t.fromLinear[int(kLast * t.toLinear[v])]));
            }
        }
    }

    // A uniform image stays uniform, and working values at or past the table's
    // ends read its first and last entries.
    void workingValuesOutsideTheTable_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("entry");
        QTest::newRow("down, above 1") << "ScaleDownSupersample" << 1.5f << kLast;
        QTest::newRow("down, below 0") << "ScaleDownSupersample" << -0.5f << 0;
        QTest::newRow("up, above 1") << "ScaleUpLanczos" << 1.5f << kLast;
        QTest::newRow("up, below 0") << "ScaleUpLanczos" << -0.5f << 0;
    }
    void workingValuesOutsideTheTable()
    {
        QFETCH(QString, kernel);
        QFETCH(float, value);
        QFETCH(int, entry);
        GammaTables t;
        // With all 256 entries equal, the random source pixels no longer matter: any weighted mean
        // is value itself. 1.5 would index 300000 and -0.5 would index -100000, both outside the
        // table.
        std::fill(t.to.begin(), t.to.end(), value);
        for (int i = 0; i <= kLast; ++i)
            t.from[size_t(i)] = uchar(i % 200);
        // The filler bytes are 0 to 199, so 201 and 202 occur only at the two ends, and a single
        // byte read from elsewhere makes the count fall short.
        t.from[0] = 201;
        t.from[kLast] = 202;
        const QImage src = randomPremultiplied(21, 14, 7);
        const QSize size = kernel == "ScaleUpLanczos" ? QSize(50, 31) : QSize(8, 5);
        const QList<int> bytes = bytesOf(resampled(kernel, src, size, t.keys()));
        QCOMPARE(bytes.count(int(t.from[size_t(entry)])), bytes.size());
    }

    // A sharp edge rings: below 0 reads entry 0, above 1 the last entry. The
    // alpha, 254 everywhere, stays below 1 and reads 255 here.
    void lanczosRinging()
    {
        GammaTables t;
        for (int v = 0; v < 256; ++v)
            t.to[size_t(v)] = v / 255.0f;
        // Alpha 254 gives 254 / 255 * 200000, about entry 199215, which lies in the block of 255s
        // from 199000 on. Below that block the bytes run from 10 to 208, so 3 and 252 can come
        // only from the first and last entries.
        for (int i = 0; i <= kLast; ++i)
            t.from[size_t(i)] = i >= kLast - 1000 ? 255 : uchar(10 + i * 200 / kLast);
        t.from[0] = 3;
        t.from[kLast] = 252;
        QImage src(12, 6, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 12; ++x) {
            for (int y = 0; y < 6; ++y)
                setAt(src, x, y, x < 6 ? qRgba(0, 0, 0, 254) : qRgba(254, 254, 254, 254));
        }
        const QImage out = resampled("ScaleUpLanczos", src, QSize(31, 15), t.keys());
        QSet<int> blues;
        for (QRgb p : pixelsOf(out)) {
            QCOMPARE(qAlpha(p), 255);
            blues.insert(qBlue(p));
        }
        QVERIFY(blues.contains(3));
        QVERIFY(blues.contains(252));
    }

    // The window stops before the last column and row.
    void lanczosLeavesTheLastColumnAndRow()
    {
        QImage src = randomPremultiplied(9, 7, 12);
        const QImage before = resampled("ScaleUpLanczos", src, QSize(23, 16), scalerTables());
        for (int y = 0; y < 7; ++y)
            setAt(src, 8, y, qRgb(255, 255, 255));
        // Runs after the column loop, so the shared corner pixel ends up transparent rather than
        // white.
        for (int x = 0; x < 9; ++x)
            setAt(src, x, 6, qRgba(0, 0, 0, 0));
        // Five threads instead of the default three, so the comparison also fails if the result
        // depends on how the rows are divided.
        const QImage after = resampled("ScaleUpLanczos", src, QSize(23, 16), scalerTables(), 5);
        QVERIFY2(firstDifference(before, after).isEmpty(), qPrintable(firstDifference(before, after)));
    }

    // 7 x 7 to 2 x 3: the last row's window would reach row 8; a row after the
    // image whose bytes turn the sums into NaN (which reads entry 0) shows any read.
    void supersampleStaysInTheImage()
    {
        GammaTables t;
        for (int v = 0; v < 256; ++v)
            t.to[size_t(v)] = v == 255 ? std::numeric_limits<float>::quiet_NaN() : v / 255.0f;
        // The entries from 1 on hold 1 to 251, so an output byte of 0 means entry 0 was read.
        // Image bytes cannot lead there: the smallest, 1, gives 1 / 255 * 200000, about entry 784.
        for (int i = 0; i <= kLast; ++i)
            t.from[size_t(i)] = uchar(1 + i * 250 / kLast);
        t.from[0] = 0;
        // Eight rows of seven pixels: the loop below overwrites the first 49, and the last seven
        // keep bytes of 255, which the table maps to NaN.
        std::vector<quint32> pixels(7 * 8, 0xffffffffu);
        const QImage random = randomPremultiplied(7, 7, 21);
        // Image bytes 1 .. 254.
        for (int i = 0; i < 49; ++i) {
            const quint32 p = KernelHarness::at(random, i % 7, i / 7);
            quint32 q = 0;
            for (int k = 0; k < 4; ++k)
                q |= (((p >> (8 * k)) & 255u) % 254u + 1u) << (8 * k);
            // The remainder plus 1 keeps 255 out of the image: 0 becomes 1, 253 becomes 254, 254
            // becomes 1 and 255 becomes 2.
            pixels[size_t(i)] = q;
        }
        // This constructor wraps the buffer without copying it, so the eighth row lies directly
        // behind the image in memory, and pixels must outlive src.
        const QImage src(reinterpret_cast<const uchar *>(pixels.data()), 7, 7, 28, QImage::Format_ARGB32_Premultiplied);
        const QList<int> bytes = bytesOf(resampled("ScaleDownSupersample", src, QSize(2, 3), t.keys()));
        QVERIFY(!bytes.contains(0));
    }
};

LV_TEST_CLASS(TstResampleKernels)
#include "tst_resamplekernels.moc"
