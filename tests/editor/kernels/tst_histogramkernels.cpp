/*
 * Checks the three histogram kernels against a slow count made one pixel at a time, and against
 * figures worked out by hand for small or uniform images. The source goes through count, which
 * hands the kernel a pointer to the test's own Histogram, and binsOf flattens the result so that a
 * whole histogram compares in one step. Counts pile up in the histogram passed in, so a check that
 * needs fresh figures needs a fresh Histogram.
 */
#include "LvTest.h"

#include "ColorUtil.h"
#include "Histogram.h"
#include "KernelHarness.h"

using namespace KernelHarness;

namespace {

// Counts the kernel into histogram on a controller of the given thread count.
void count(const QString &kernel, const QImage &src, Histogram &histogram, int threads)
{
    // A failed QCOMPARE in here returns from this helper alone: the failure is recorded, but the
    // calling test still goes on to its own checks.
    FilterWorkerController controller(threads);
    const QImage out = run(controller, kernel, FilterParamSpec::Bands::Rows, src,
                           {{"histogram", QVariant::fromValue(static_cast<void *>(&histogram))}});
    // No pixel is written.
    QCOMPARE(out, src);
}

QList<unsigned> binsOf(const Histogram &h)
{
    // Channel c, bin i lands at index 256 * c + i, so a mismatch reported at index 300 is channel
    // 1, bin 44.
    QList<unsigned> out;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            out << h.bins(c)[i];
    }
    return out;
}

// What each kernel counts, pixel by pixel.
Histogram expectedCounts(const QString &kernel, const QImage &src)
{
    Histogram h;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(src.constScanLine(y))[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (kernel == "Histogram") {
                ++h.bins(0)[r];
                ++h.bins(1)[g];
                ++h.bins(2)[b];
            } else if (kernel == "HistogramGray") {
                // The weights add up to 32, which the shift divides out: white gives 255 * 32 >> 5
                // = 255, so the index stays within the 256 bins.
                ++h.bins(0)[(r * 11 + g * 16 + b * 5) >> 5];
            } else {
                int Y, U, V;
                ColorUtil::RgbToYuv(r, g, b, Y, U, V);
                ++h.bins(0)[Y];
                ++h.bins(1)[U];
                ++h.bins(2)[V];
            }
        }
    }
    return h;
}

} // namespace

class TstHistogramKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsWhateverTheBands_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::newRow("rgb") << "Histogram";
        QTest::newRow("grey") << "HistogramGray";
        QTest::newRow("yuv") << "HistogramYuv";
    }
    void countsWhateverTheBands()
    {
        QFETCH(QString, kernel);
        // Odd widths leave a tail after the groups of pixels; runs of equal values
        // count like any others.
        for (const QSize &size : {QSize(1, 1), QSize(3, 7), QSize(101, 37)}) {
            QImage src = randomPremultiplied(size.width(), size.height(), quint32(size.width()));
            for (int x = 0; x < size.width() / 2; ++x)
                reinterpret_cast<QRgb *>(src.scanLine(0))[x] = qRgba(7, 7, 7, 255);
            const QList<unsigned> expected = binsOf(expectedCounts(kernel, src));
            // The 1 x 1 image has a single row to share among up to seven threads; a pixel counted
            // by two bands, or by none, would show here.
            for (int threads : {1, 2, 7}) {
                Histogram h;
                count(kernel, src, h, threads);
                QCOMPARE(binsOf(h), expected);
                // Counts add to what the histogram holds.
                count(kernel, src, h, threads);
                QList<unsigned> doubled;
                for (unsigned v : expected)
                    doubled << 2 * v;
                QCOMPARE(binsOf(h), doubled);
            }
        }
    }

    void uniformImage()
    {
        QImage src(40, 30, QImage::Format_ARGB32_Premultiplied);
        src.fill(qRgba(10, 20, 30, 255));
        Histogram h;
        count("Histogram", src, h, 7);
        QCOMPARE(h.bins(0)[10], 1200u);
        QCOMPARE(h.bins(1)[20], 1200u);
        QCOMPARE(h.bins(2)[30], 1200u);
        // Each channel's 1200 pixels already sit in one bin, so a total of 3600 leaves nothing for
        // the other bins.
        QCOMPARE(h.count(0) + h.count(1) + h.count(2), 3600u);

        // Premultiplied values count as stored: half-transparent white in bin 128.
        src.fill(qRgba(128, 128, 128, 128));
        Histogram half;
        count("Histogram", src, half, 3);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(half.bins(c)[128], 1200u);
    }

    void greyBins()
    {
        const QImage src = [] {
            QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(0));
            line[0] = qRgba(255, 255, 255, 255);
            line[1] = qRgba(255, 0, 0, 255);
            line[2] = qRgba(0, 255, 0, 255);
            line[3] = qRgba(0, 0, 255, 255);
            return image;
        }();
        Histogram h;
        count("HistogramGray", src, h, 2);
        // 255 times each weight, divided by 32 and rounded down: red 2805 / 32 gives 87, green
        // 4080 / 32 gives 127, blue 1275 / 32 gives 39.
        for (int bin : {255, 87, 127, 39})
            QCOMPARE(h.bins(0)[bin], 1u);
        QCOMPARE(h.count(0), 4u);
        QCOMPARE(h.count(1) + h.count(2), 0u);
    }
};

LV_TEST_CLASS(TstHistogramKernels)
#include "tst_histogramkernels.moc"
