#include "LvTest.h"

#include "KernelHarness.h"

#include <cmath>
#include <memory>

using namespace KernelHarness;

// The motion, zoom and radial blurs.
namespace {

// Columns (or rows, when vertical) below split of colour a, the others of colour b.
QImage split(int w, int h, int at, bool vertical, QRgb a, QRgb b)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            setAt(image, x, y, (vertical ? y : x) < at ? a : b);
    }
    return image;
}

QVariantMap centre(double x, double y)
{
    return { { "centerpos", QPointF(x, y) } };
}

// The blurs' loops as they were before their eight-pixel forms, pixel by pixel,
// kept to hold every later form to the same bytes.
int mirrorReference(int v, int size)
{
    if (v >= 0 && v < size)
        return v;
    const int period = 2 * size - 1;
    if (period <= 1)
        return 0;
    int u = v % period;
    if (u < 0)
        u += period;
    return u < size ? u : period - u;
}

QPoint centreReference(const QPointF &p, int w, int h)
{
    auto whole = [](double v, int size) { return int(size * (std::isfinite(v) ? qBound(-1.0, v, 2.0) : 0.0)); };
    return QPoint(whole(p.x(), w), whole(p.y(), h));
}

QImage zoomBlurReference(const QImage &src, int amount, const QPointF &centrePos)
{
    const int W = src.width(), H = src.height();
    const QPoint c = centreReference(centrePos, W, H);
    const int F = qMax(1, qBound(0, amount, 100) / 2);
    const int cxf = c.x() * 256, cyf = c.y() * 256;
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        const int stepY = ((cyf - y * 256) * F) >> 13;
        for (int x = 0; x < W; ++x) {
            const int stepX = ((cxf - x * 256) * F) >> 13;
            uint32_t sA = 0, sR = 0, sG = 0, sB = 0;
            for (int k = 0; k < 32; ++k) {
                const QRgb p = at(src, mirrorReference((x * 256 + k * stepX) >> 8, W),
                                  mirrorReference((y * 256 + k * stepY) >> 8, H));
                const uint32_t a = p >> 24;
                sA += a;
                sR += a * ((p >> 16) & 255);
                sG += a * ((p >> 8) & 255);
                sB += a * (p & 255);
            }
            const uint32_t a = sA >> 5;
            setAt(out, x, y, a << 24 | qMin(sR >> 13, a) << 16 | qMin(sG >> 13, a) << 8 | qMin(sB >> 13, a));
        }
    }
    return out;
}

QImage radialBlurReference(const QImage &src, int angle, const QPointF &centrePos)
{
    const int W = src.width(), H = src.height();
    const QPoint c = centreReference(centrePos, W, H);
    const int cx = c.x(), cy = c.y();
    const double w = angle / 180.0 * 3.141592653589793 / 31;
    double cosT[32], sinT[32];
    for (int k = 0; k < 32; ++k) {
        const double theta = k * w - 31 * w * 0.5;
        cosT[k] = std::cos(theta);
        sinT[k] = std::sin(theta);
    }
    const double hd = std::sqrt(double(qint64(W) * W / 4 + qint64(H) * H / 4));
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        const int dy = y - cy;
        for (int x = 0; x < W; ++x) {
            const int dx = x - cx;
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            int J = 1;
            if (d != 0) {
                const double K = hd / (d * 4);
                J = K < 1.0 ? 1 : K >= 32.0 ? 31 : int(K);
            }
            const double dxf = double(float(dx));
            uint32_t n = 0, sA = 0, sR = 0, sG = 0, sB = 0;
            for (int k = 0; k < 32; k += J) {
                const int P = mirrorReference(int((cosT[k] * dxf + cx) - sinT[k] * dy), W);
                const int Q = mirrorReference(int(cosT[k] * dy + (sinT[k] * dxf + cy)), H);
                const QRgb p = at(src, P, Q);
                const uint32_t a = p >> 24;
                ++n;
                sA += a;
                sR += a * ((p >> 16) & 255);
                sG += a * ((p >> 8) & 255);
                sB += a * (p & 255);
            }
            const uint32_t alpha = sA / n;
            setAt(out, x, y,
                  alpha == 0 ? 0u
                             : alpha << 24 | qMin(sR / sA, alpha) << 16 | qMin(sG / sA, alpha) << 8
                                   | qMin(sB / sA, alpha));
        }
    }
    return out;
}

} // namespace

class TstDirectionalBlurKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys)
    {
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys);
    }

private Q_SLOTS:
    // The zoom and radial blurs give the bytes of their loops kept above, with the
    // AVX2 shortcuts and without, on 1, 3 and 8 threads and twice each: on odd
    // sizes (eight-pixel groups and the pixels after them), centres inside, on the
    // edge and outside (samples mirrored, and beyond the mirrored image), thin and
    // full arcs (near the centre the radial blur thins its samples).
    void directionalBlursKeepTheirBytes_data()
    {
        QTest::addColumn<bool>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("value");
        QTest::addColumn<QPointF>("centrePos");
        const struct
        {
            const char *name;
            bool zoom;
            int width, height, value;
            QPointF centre;
        } cases[] = {
            {"zoom, centred", true, 131, 67, 50, {0.5, 0.5}},
            {"zoom, strongest, corner", true, 77, 45, 100, {0.0, 0.0}},
            {"zoom, weakest, off centre", true, 93, 31, 1, {0.83, 0.21}},
            {"zoom, centre outside", true, 61, 37, 100, {-0.9, 1.8}},
            {"zoom, far corner outside", true, 45, 29, 100, {2.0, 2.0}},
            {"zoom, narrow", true, 9, 40, 70, {0.5, 0.5}},
            {"radial, centred", false, 131, 67, 5, {0.5, 0.5}},
            {"radial, widest arc", false, 97, 53, 20, {0.5, 0.5}},
            {"radial, corner", false, 77, 45, 12, {1.0, 1.0}},
            {"radial, centre outside", false, 61, 37, 20, {-0.9, 1.8}},
            {"radial, full turn", false, 45, 29, 360, {0.3, 0.6}},
            {"radial, full turn about a far centre", false, 45, 29, 360, {2.0, 2.0}},
            {"radial, narrow", false, 9, 40, 20, {0.5, 0.5}},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.zoom << c.width << c.height << c.value << c.centre;
    }
    void directionalBlursKeepTheirBytes()
    {
        QFETCH(bool, zoom);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, value);
        QFETCH(QPointF, centrePos);
        const QImage src = randomPremultiplied(width, height, quint32(width * 7 + height));
        const QImage expected = zoom ? zoomBlurReference(src, value, centrePos) : radialBlurReference(src, value, centrePos);
        const QVariantMap keys{{zoom ? "amount" : "angle", value}, {"pointparameters", centre(centrePos.x(), centrePos.y())}};
        const QString difference = firstDifferentRun(
            zoom ? "ZoomBlur" : "RadialBlur", Bands::Rows, src, keys, [&] { return QImage(src.size(), src.format()); },
            expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // On 100 x 100 with amount 10 the trail is 0.28 pixels long: 16 samples, the
    // pixel's own twice. Every sample after the first lies within one pixel of it,
    // against the direction of the angle, so across an edge the result is
    // (2 b + 15 a) / 17.
    void motionBlurShortTrail_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPoint>("edge");
        QTest::addColumn<QPoint>("inside");
        QTest::newRow("0: from the left") << 0 << false << QPoint(50, 7) << QPoint(51, 7);
        QTest::newRow("90: from above") << 90 << true << QPoint(7, 50) << QPoint(7, 51);
    }
    void motionBlurShortTrail()
    {
        QFETCH(int, angle);
        QFETCH(bool, vertical);
        QFETCH(QPoint, edge);
        QFETCH(QPoint, inside);
        const QRgb a = qRgba(0, 200, 9, 255);
        const QRgb b = qRgba(255, 0, 9, 255);
        const QImage src = split(100, 100, 50, vertical, a, b);
        const QImage out = run("MotionBlur", src, { { "amount", 10 }, { "angle", angle } });
        // 510 / 17 = 30; 3000 / 17 = 176.5, rounded half up.
        QCOMPARE(at(out, edge.x(), edge.y()), qRgba(30, 176, 9, 255));
        QCOMPARE(at(out, inside.x(), inside.y()), b);
        QCOMPARE(at(out, 0, 0), a);
    }

    // Samples weigh by their alpha: transparent ones add nothing to the colour, but
    // count toward the mean alpha; a fully transparent trail gives transparent black.
    void motionBlurTransparentArea()
    {
        const QImage src = split(100, 100, 50, false, qRgba(90, 90, 90, 0), qRgba(200, 100, 40, 255));
        const QImage out = run("MotionBlur", src, { { "amount", 10 }, { "angle", 0 } });
        QCOMPARE(at(out, 20, 20), 0u);
        // Alpha 2 * 255 / 17 = 30, the colours those of the opaque sample, clamped.
        QCOMPARE(at(out, 50, 20), qRgba(30, 30, 30, 30));
    }

    // A trail past the left edge mirrors without repeating the edge pixel: on a
    // 40 x 1 image with amount 100 the samples of x = 0 step 0.15 pixels, and
    // read columns 0 (eight times with the double first), 1 (seven) and 2 (two).
    void motionBlurMirrorsAtTheEdge()
    {
        QImage src(40, 1, QImage::Format_ARGB32_Premultiplied);
        src.fill(qRgba(255, 255, 255, 255));
        setAt(src, 0, 0, qRgba(0, 0, 0, 255));
        setAt(src, 1, 0, qRgba(170, 0, 0, 255));
        setAt(src, 2, 0, qRgba(255, 0, 0, 255));
        const QImage out = run("MotionBlur", src, { { "amount", 100 }, { "angle", 0 } });
        QCOMPARE(at(out, 0, 0), qRgba(100, 0, 0, 255));
    }

    // At the centre both steps are 0: 32 samples of the pixel itself keep its
    // alpha a and give each colour (a * c) >> 8.
    void zoomBlurCentre()
    {
        const QImage src = randomPremultiplied(21, 15, 3);
        const QImage out = run("ZoomBlur", src, {{"amount", 60}, {"pointparameters", centre(0.5, 0.5)}});
        const QRgb p = at(src, 10, 7);
        const int a = qAlpha(p);
        QCOMPARE(at(out, 10, 7), qRgba((a * qRed(p)) >> 8, (a * qGreen(p)) >> 8, (a * qBlue(p)) >> 8, a));
    }

    // Toward the centre in steps of 50/256 pixel (amount 100 on a distance of 32):
    // columns 0..6 of a row whose red is ten times the column, taken 6, 5, 5, 5, 5,
    // 5 and 1 times: 255 * 810 >> 13 = 25.
    void zoomBlurSamplesTowardTheCentre()
    {
        QImage src(64, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 64; ++x)
            setAt(src, x, 0, qRgba(qMin(255, 10 * x), 0, 0, 255));
        const QImage out = run("ZoomBlur", src, {{"amount", 100}, {"pointparameters", centre(0.5, 0.0)}});
        QCOMPARE(at(out, 0, 0), qRgba(25, 0, 0, 255));
        // Without a centre the top-left corner is the centre.
        QCOMPARE(at(run("ZoomBlur", src, {{"amount", 100}}), 0, 0), qRgba(0, 0, 0, 255));
    }

    // At the centre all 32 samples are the centre pixel itself.
    void radialBlurCentre()
    {
        const QImage src = randomPremultiplied(30, 20, 8);
        const QImage out = run("RadialBlur", src, {{"angle", 20}, {"pointparameters", centre(0.5, 0.5)}});
        const QRgb p = at(src, 15, 10);
        QCOMPARE(at(out, 15, 10), qAlpha(p) ? p : 0u);
    }

    // Far from the centre (K = 0) all 32 samples count: on an arc of 20 degrees at
    // distance 300 the ten samples from k = 22 on fall in the opaque lower part,
    // so the alpha is 10 * 255 / 32.
    void radialBlurFarUsesAllSamples()
    {
        QImage src = split(2000, 600, 320, true, 0u, qRgba(200, 0, 0, 255));
        const QImage out = run("RadialBlur", src, {{"angle", 20}, {"pointparameters", centre(0.5, 0.5)}});
        QCOMPARE(at(out, 1300, 300), qRgba(79, 0, 0, 79));
    }

    // Near the centre (K >= 32) only the two ends of the arc count: at distance 7
    // of an arc of 20 degrees they lie at (cx + 6, cy - 2) and (cx + 6, cy + 1).
    void radialBlurNearUsesTheEnds()
    {
        QImage src(2000, 30, QImage::Format_ARGB32_Premultiplied);
        src.fill(qRgba(0, 0, 0, 255));
        setAt(src, 1006, 13, qRgba(200, 0, 0, 255));
        setAt(src, 1006, 16, qRgba(100, 0, 0, 255));
        const QImage out = run("RadialBlur", src, {{"angle", 20}, {"pointparameters", centre(0.5, 0.5)}});
        QCOMPARE(at(out, 1007, 15), qRgba(150, 0, 0, 255));
    }
};

LV_TEST_CLASS(TstDirectionalBlurKernels)
#include "tst_directionalblurkernels.moc"
