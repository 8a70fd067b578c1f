#include "LvTest.h"

#include "KernelHarness.h"

#include <vector>

using namespace KernelHarness;

namespace {

// Runs "HistogramRGB" or "StretchRGB" over the rows of a raw buffer, the way the
// colour worker and the HDR filter do: item bands, no images on the request.
class RawWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap common;
    int rows = 0;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        runThreadWorkerN(&req, common, rows, progressStart, progressEnd);
        return image;
    }
};

void runRaw(int threads, const QString &kernel, std::vector<uchar> &buffer, int width, int bytes, int rows,
            const QVariantMap &extra)
{
    FilterWorkerController controller(threads);
    RawWorker worker;
    worker.kernel = kernel;
    worker.rows = rows;
    worker.common = extra;
    worker.common.insert("src", QVariant::fromValue(static_cast<void *>(buffer.data())));
    worker.common.insert("width", width);
    worker.common.insert("srcbytes", bytes);
    controller.processImage(nullptr, &worker, QImage(1, 1, QImage::Format_ARGB32_Premultiplied),
                            ActionProperty(kernel, {}), 0, 0, 100);
}

QVariant ptr(void *p)
{
    return QVariant::fromValue(p);
}

} // namespace

class TstStretchKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first three bytes of every pixel count into one array; alpha never does.
    void histogramCountsThreeBytesOfEveryPixel()
    {
        std::vector<uchar> buffer{10, 20, 30, 255, 10, 10, 40, 0};
        std::vector<quint32> counts(256, 0);
        runRaw(2, "HistogramRGB", buffer, 2, 4, 1, {{"histogram", ptr(counts.data())}});
        std::vector<quint32> expected(256, 0);
        expected[10] = 3;
        expected[20] = expected[30] = expected[40] = 1;
        QCOMPARE(counts, expected);
    }

    // Bands on many threads add their counts into the same array: per value, as a
    // single-threaded count by hand gives, over packed 24-bit and 32-bit pixels.
    void histogramMergesBands_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("threads");
        QTest::newRow("32-bit on 7 threads") << 4 << 7;
        QTest::newRow("24-bit on 3 threads") << 3 << 3;
        QTest::newRow("32-bit on 1 thread") << 4 << 1;
    }
    void histogramMergesBands()
    {
        QFETCH(int, bytes);
        QFETCH(int, threads);
        const int width = 13, rows = 29;
        const QImage noise = randomBytes(width * bytes, rows, 7);
        std::vector<uchar> buffer;
        for (int y = 0; y < rows; ++y)
            buffer.insert(buffer.end(), noise.constScanLine(y), noise.constScanLine(y) + width * bytes);
        std::vector<quint32> expected(256, 0);
        for (int i = 0; i < width * rows; ++i) {
            for (int c = 0; c < 3; ++c)
                ++expected[buffer[size_t(i) * bytes + c]];
        }
        std::vector<quint32> counts(256, 0);
        runRaw(threads, "HistogramRGB", buffer, width, bytes, rows, {{"histogram", ptr(counts.data())}});
        QCOMPARE(counts, expected);
        quint64 total = 0;
        for (quint32 c : counts)
            total += c;
        QCOMPARE(total, quint64(3) * width * rows);
    }

    // The table replaces the three colour bytes and keeps the fourth, in place or
    // into a destination buffer, which leaves the source as it was.
    void stretchMapsColourBytesOnly_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("identity");
        QTest::addColumn<bool>("into");
        QTest::newRow("32-bit through a reversing table") << 4 << false << false;
        QTest::newRow("24-bit through a reversing table") << 3 << false << false;
        QTest::newRow("32-bit through the identity") << 4 << true << false;
        QTest::newRow("32-bit into a destination") << 4 << false << true;
        QTest::newRow("24-bit into a destination") << 3 << false << true;
    }
    void stretchMapsColourBytesOnly()
    {
        QFETCH(int, bytes);
        QFETCH(bool, identity);
        QFETCH(bool, into);
        const int width = 11, rows = 9;
        const QImage noise = randomBytes(width * bytes, rows, 3);
        std::vector<uchar> buffer;
        for (int y = 0; y < rows; ++y)
            buffer.insert(buffer.end(), noise.constScanLine(y), noise.constScanLine(y) + width * bytes);
        uchar table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = uchar(identity ? i : 255 - i);
        std::vector<uchar> expected = buffer;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (int(i % size_t(bytes)) < 3)
                expected[i] = table[expected[i]];
        }
        if (into) {
            const std::vector<uchar> source = buffer;
            std::vector<uchar> out(buffer.size(), 0xa5);
            runRaw(4, "StretchRGB", buffer, width, bytes, rows, {{"table", ptr(table)}, {"dst", ptr(out.data())}});
            QCOMPARE(out, expected);
            QCOMPARE(buffer, source);
            return;
        }
        runRaw(4, "StretchRGB", buffer, width, bytes, rows, {{"table", ptr(table)}});
        QCOMPARE(buffer, expected);
    }

    // A band with no rows counts nothing.
    void emptyRunCountsNothing()
    {
        std::vector<uchar> buffer{1, 2, 3, 4};
        std::vector<quint32> counts(256, 0);
        runRaw(2, "HistogramRGB", buffer, 1, 4, 0, {{"histogram", ptr(counts.data())}});
        QCOMPARE(counts, std::vector<quint32>(256, 0));
    }
};

LV_TEST_CLASS(TstStretchKernels)
#include "tst_stretchkernels.moc"
