#include "LvTest.h"

#include "ColorUtil.h"
#include "KernelHarness.h"

using namespace KernelHarness;

// Glass tiles, the glow ball and halos.
namespace {

// Opaque pixels that name their position: red x, green y.
QImage positions(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(x, y, 0, 255);
    }
    return image;
}

QRgb clampedGlassglowkernels(QRgb p)
{
    const int a = qAlpha(p);
    return qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
}

// The source screened with a grey of alpha a and value v (premultiplied: v <= a).
QRgb screened(QRgb source, int a, int v, int opacity)
{
    const QRgb top = quint32(a) << 24 | quint32(v) * 0x010101u;
    return clampedGlassglowkernels(ColorUtil::blendPixel(source, top, ColorUtil::BlendScreen, opacity));
}

} // namespace

class TstGlassGlowKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys)
    {
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys);
    }

private Q_SLOTS:
    // Tiles of 10 centred at 0, 10, 20: rows 0..4 read 0, 2, 4, 6, 8, row 5 reads
    // 0, row 10 reads 10 and row 14 reads 18; near the far edge rows mirror (row 24
    // would read 28 of 27 rows: 25) while columns keep their own place (24).
    void glassTileMaps_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("columns");
        const QList<int> mapped = {0, 2, 4, 6, 8, 0, 10, 18, 25};
        const QList<int> mappedColumns = {0, 2, 4, 6, 8, 0, 10, 18, 24};
        const QList<int> same = {0, 1, 2, 3, 4, 5, 10, 14, 24};
        QTest::newRow("both") << 0 << mapped << mappedColumns;
        QTest::newRow("1: columns only") << 1 << same << mappedColumns;
        QTest::newRow("2: rows only") << 2 << mapped << same;
        QTest::newRow("7 as 0") << 7 << mapped << mappedColumns;
    }
    void glassTileMaps()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, columns);
        const QList<int> at_ = {0, 1, 2, 3, 4, 5, 10, 14, 24};
        const QImage out = run("GlassTile", positions(27, 27), {{"width", 10}, {"height", 10}, {"mode", mode}});
        for (int i = 0; i < at_.size(); ++i) {
            QCOMPARE(qGreen(at(out, 0, at_[i])), rows[i]);
            QCOMPARE(qRed(at(out, at_[i], 0)), columns[i]);
        }
    }

    // Tiles below 2 pixels leave one tile, centred at 0: every position doubles.
    void glassTileOfOnePixel()
    {
        const QImage out = run("GlassTile", positions(8, 8), {{"width", 1}, {"height", 0}});
        QCOMPARE(at(out, 3, 2), qRgba(6, 4, 0, 255));
        // Rows mirror (6 -> 12 -> 3); columns past the edge keep their place.
        QCOMPARE(at(out, 6, 6), qRgba(6, 3, 0, 255));
    }

    void glowBall()
    {
        QImage src(41, 41, QImage::Format_ARGB32_Premultiplied);
        src.fill(qRgba(100, 60, 20, 255));
        const QImage out = run("GlowBall", src,
            {{"center_x", 20}, {"center_y", 20}, {"size", 10}, {"opacity", 100}});
        // An opaque grey: white at the centre, a quarter (63) at L = 0.5, nothing at
        // the rim and beyond.
        QCOMPARE(at(out, 20, 20), screened(at(src, 20, 20), 255, 255, 100));
        QCOMPARE(at(out, 25, 20), screened(at(src, 25, 20), 255, 63, 100));
        QCOMPARE(at(out, 30, 20), at(src, 30, 20));
        QCOMPARE(at(out, 28, 28), at(src, 28, 28));
        QCOMPARE(at(out, 0, 0), at(src, 0, 0));
        QVERIFY(at(out, 20, 20) != at(src, 20, 20));
    }

    // At distance d of the radius: type 0 gives alpha d, type 1 d^12, type 2 a ring
    // whose peak lies at the single-precision 0.9 (at 9 of 10 it reaches 254).
    void halos_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("alpha");
        QTest::newRow("0 at the centre") << 0 << 0 << 0;
        QTest::newRow("0 at half") << 0 << 5 << 127;
        QTest::newRow("0 at the rim") << 0 << 10 << 255;
        QTest::newRow("1 at 0.9") << 1 << 9 << 72;
        QTest::newRow("2 at 0.8") << 2 << 8 << 0;
        QTest::newRow("2 at 0.9") << 2 << 9 << 254;
        QTest::newRow("2 at the rim") << 2 << 10 << 0;
    }
    void halos()
    {
        QFETCH(int, type);
        QFETCH(int, distance);
        QFETCH(int, alpha);
        const QImage src = randomPremultiplied(31, 31, 4);
        const QImage out = run("Halos", src,
            {{"center_x", 15}, {"center_y", 15}, {"size", 10}, {"opacity", 80}, {"type", type}});
        QCOMPARE(at(out, 15 + distance, 15), screened(at(src, 15 + distance, 15), alpha, alpha, 80));
        // Outside the circle the source stays.
        QCOMPARE(at(out, 26, 15), at(src, 26, 15));
    }

    // A size of 0 or less, or an unknown halo type, copies the source.
    void nothingToDrawCopies()
    {
        const QImage src = randomPremultiplied(23, 9, 6);
        QCOMPARE(run("GlowBall", src, {{"center_x", 5}, {"center_y", 5}, {"size", 0}, {"opacity", 100}}), src);
        QCOMPARE(run("Halos", src, {{"center_x", 5}, {"center_y", 5}, {"size", -4}, {"opacity", 100}}), src);
        QCOMPARE(run("Halos", src, {{"center_x", 5}, {"center_y", 5}, {"size", 6}, {"opacity", 100}, {"type", 3}}),
                 src);
    }
};

LV_TEST_CLASS(TstGlassGlowKernels)
#include "tst_glassglowkernels.moc"
