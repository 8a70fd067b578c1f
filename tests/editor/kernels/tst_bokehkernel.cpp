// The "BokehBlur" kernel: highlight counts over mirrored windows, tiles that put a
// point mask's picture back in place (or one pixel over), the highlight boost of
// isolated highlights only, and the requests it leaves alone.
#include "LvTest.h"

#include "FilterBokehblurEngine.h"
#include "FilterWorkerController.h"
#include "KernelHarness.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace KernelHarness;

namespace {

// Mode 0 over items tiles from src into a copy of start.
QImage bokehTiles(const QImage &src, const QImage &start, const QVariantMap &common, int items)
{
    FilterWorkerController controller(3);
    Worker worker;
    worker.kernel = QStringLiteral("BokehBlur");
    worker.bands = FilterParamSpec::Bands::Items;
    worker.items = items;
    worker.common = common;
    worker.dst = start.copy();
    controller.processImage(nullptr, &worker, src, ActionProperty(worker.kernel, {}), 0, 0, 100);
    return worker.dst;
}

// The spectrum of a mask of one 1 at (W / 2 + dx, H / 2 + dy).
std::vector<float> bokehPointSpectrum(const FilterBokehblurEngine::FFT &fft, int w, int h, int dx, int dy)
{
    std::vector<float> mask(2 * size_t(w) * size_t(h), 0.0f);
    mask[size_t(h / 2 + dy) * size_t(w) + size_t(w / 2 + dx)] = 1.0f;
    fft.transform2D(mask.data(), mask.data() + size_t(w) * h, w, h, true);
    return mask;
}

QVariant bokehAddress(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// The largest channel difference between two pixels.
int bokehDistance(QRgb a, QRgb b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

QImage bokehOpaque(int w, int h, quint32 seed)
{
    QImage image = randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, KernelHarness::at(image, x, y) | 0xff000000u);
    return image;
}

} // namespace

class TstBokehKernel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counts of pixels with a colour above the threshold in 2r + 1 columns and 2r
    // rows (y - r .. y + r - 1) around each pixel, positions mirrored at the edges.
    void lightCounts()
    {
        const int w = 9, h = 7, r = 2;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(10, 10, 10, 255));
        const QList<QPoint> bright = {QPoint(0, 0), QPoint(4, 3), QPoint(8, 6), QPoint(5, 3)};
        for (const QPoint &p : bright)
            image.setPixel(p, qRgba(0, 0, 201, 255));
        // Mirroring: -1 reads 1, n reads n - 1, n + 1 reads n - 2.
        const auto mirrored = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 1 - i : i); };
        std::vector<quint32> lights(size_t(w) * h, 77);
        FilterWorkerController controller(2);
        run(controller, QStringLiteral("BokehBlur"), FilterParamSpec::Bands::Rows, image,
            {{"mode", 1}, {"radius", r}, {"bloomThreshold", 200.0f}, {"lights", bokehAddress(lights.data())}});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int expected = 0;
                for (int yy = y - r; yy < y + r; ++yy)
                    for (int xx = x - r; xx <= x + r; ++xx)
                        expected += bright.contains(QPoint(mirrored(xx, w), mirrored(yy, h)));
                QVERIFY2(lights[size_t(y) * w + x] == quint32(expected),
                         qPrintable(QStringLiteral("%1, %2: %3 for %4").arg(x).arg(y).arg(lights[size_t(y) * w + x]).arg(expected)));
            }

        // One pixel wide: every mirrored column is the pixel itself.
        QImage column(1, 6, QImage::Format_ARGB32_Premultiplied);
        column.fill(qRgba(255, 255, 255, 255));
        std::vector<quint32> counts(6, 0);
        run(controller, QStringLiteral("BokehBlur"), FilterParamSpec::Bands::Rows, column,
            {{"mode", 1}, {"radius", 2}, {"bloomThreshold", 127.0f}, {"lights", bokehAddress(counts.data())}});
        QCOMPARE(counts, std::vector<quint32>(6, 20));
    }

    // A point mask at the centre gives the picture back, one right of it moves the
    // picture one pixel right (the left edge repeated), over many tiles of any layout.
    void pointMask_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("dx");
        QTest::newRow("64, r 5, centre") << 64 << 5 << 0;
        QTest::newRow("128, r 31, centre") << 128 << 31 << 0;
        QTest::newRow("32, r 3, one right") << 32 << 3 << 1;
    }
    void pointMask()
    {
        QFETCH(int, tile);
        QFETCH(int, r);
        QFETCH(int, dx);
        const QImage src = bokehOpaque(150, 97, 5);
        const FilterBokehblurEngine::FFT fft(FilterBokehblurEngine::FFT::log2(tile));
        QVERIFY(fft.prepare(tile, tile));
        const std::vector<float> mask = bokehPointSpectrum(fft, tile, tile, dx, 0);
        const int xcount = (src.width() + r - 1) / (tile - 2 * r) + 1;
        const int ycount = (src.height() + r - 1) / (tile - 2 * r) + 1;
        const FilterFourier::SplitTransform *transform = &fft;
        QImage start(src.size(), QImage::Format_ARGB32_Premultiplied);
        start.fill(0);
        const QImage out = bokehTiles(src, start,
                                      {{"mode", 0}, {"radius", r}, {"bloom", 0.0f}, {"xcount", xcount},
                                       {"ycount", ycount}, {"tileWidth", tile}, {"tileHeight", tile},
                                       {"fft", bokehAddress(transform)}, {"mask", bokehAddress(mask.data())}},
                                      xcount * ycount);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                QVERIFY2(bokehDistance(KernelHarness::at(out, x, y), KernelHarness::at(src, std::max(0, x - dx), y)) <= 1,
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }

    // Only an isolated highlight raised above the original pixels is boosted, by
    // min(r / 10, 1) × (bloom − 1) + 1 times its rise; a crowded one stays.
    void highlightBoost_data()
    {
        QTest::addColumn<quint32>("neighbours");
        QTest::addColumn<float>("bloom");
        QTest::addColumn<int>("red");
        QTest::newRow("isolated") << 1u << 2.0f << 195;
        QTest::newRow("crowded") << 60u << 2.0f << 180;
        QTest::newRow("off") << 1u << 0.0f << 180;
    }
    void highlightBoost()
    {
        QFETCH(quint32, neighbours);
        QFETCH(float, bloom);
        QFETCH(int, red);
        const int tile = 32, r = 5;
        QImage src(8, 8, QImage::Format_ARGB32_Premultiplied);
        src.fill(qRgba(20, 20, 20, 255));
        src.setPixel(3, 4, qRgba(180, 100, 20, 255));
        QImage original = src.copy();
        original.setPixel(3, 4, qRgba(170, 100, 30, 255));
        std::vector<quint32> lights(64, 0);
        lights[size_t(4 * 8 + 3)] = neighbours;
        const FilterBokehblurEngine::FFT fft(5);
        const std::vector<float> mask = bokehPointSpectrum(fft, tile, tile, 0, 0);
        const FilterFourier::SplitTransform *transform = &fft;
        QVariantMap common{{"mode", 0}, {"radius", r}, {"bloom", bloom}, {"bloomThreshold", 175.0f},
                           {"xcount", 1}, {"ycount", 1}, {"tileWidth", tile}, {"tileHeight", tile},
                           {"fft", bokehAddress(transform)}, {"mask", bokehAddress(mask.data())},
                           {"orgImage", bokehAddress(original.constBits())}};
        // Without the boost the counters and the original are never read.
        if (bloom != 0)
            common.insert("lights", bokehAddress(lights.data()));
        else
            common.insert("orgImage", bokehAddress(nullptr));
        const QImage out = bokehTiles(src, src, common, 1);
        const QRgb p = KernelHarness::at(out, 3, 4);
        QVERIFY2(std::abs(qRed(p) - red) <= 1, qPrintable(QString::number(qRed(p))));
        // Green did not rise, blue fell: neither is boosted.
        QVERIFY(std::abs(qGreen(p) - 100) <= 1);
        QVERIFY(std::abs(qBlue(p) - 20) <= 1);
        QVERIFY(std::abs(qRed(KernelHarness::at(out, 0, 0)) - 20) <= 1);
    }

    // Another mode, a tile that cannot hold the margin, no tile row or no mask:
    // nothing is written.
    void leftAlone_data()
    {
        QTest::addColumn<QVariantMap>("change");
        QTest::newRow("mode 2") << QVariantMap{{"mode", 2}};
        QTest::newRow("mode -1") << QVariantMap{{"mode", -1}};
        QTest::newRow("tile 48") << QVariantMap{{"tileWidth", 48}};
        QTest::newRow("tile 2r") << QVariantMap{{"radius", 16}};
        QTest::newRow("xcount 0") << QVariantMap{{"xcount", 0}};
        QTest::newRow("no mask") << QVariantMap{{"mask", bokehAddress(nullptr)}};
        QTest::newRow("bloom without lights") << QVariantMap{{"bloom", 2.0f}};
    }
    void leftAlone()
    {
        QFETCH(QVariantMap, change);
        const QImage src = bokehOpaque(20, 20, 3);
        QImage start(src.size(), QImage::Format_ARGB32_Premultiplied);
        start.fill(qRgba(1, 2, 3, 4));
        const FilterBokehblurEngine::FFT fft(5);
        const std::vector<float> mask = bokehPointSpectrum(fft, 32, 32, 0, 0);
        const FilterFourier::SplitTransform *transform = &fft;
        QVariantMap common{{"mode", 0}, {"radius", 5}, {"bloom", 0.0f}, {"xcount", 1}, {"ycount", 1},
                           {"tileWidth", 32}, {"tileHeight", 32}, {"fft", bokehAddress(transform)},
                           {"mask", bokehAddress(mask.data())}};
        QVERIFY(bokehTiles(src, start, common, 1) != start);
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            common.insert(it.key(), it.value());
        QCOMPARE(bokehTiles(src, start, common, 1), start);
    }
};

LV_TEST_CLASS(TstBokehKernel)
#include "tst_bokehkernel.moc"
