/*
 * Checks the scaling worker by sending small generated images through a filter controller and
 * comparing the pixels with an independent calculation: the scale engine called directly, a
 * supersampling recursion, or a Lanczos sum in floating point. Most slots build a parameter map,
 * run it through the capturing worker and read the image that worker kept. Where the choice of
 * kernels, their parameters or progress matter, a spy is put into the kernel registry first and
 * the controller is created after it. The remaining slots cover size limits, failed allocation and
 * transparent sources.
 */
#include "LvTest.h"

#include "AddressSpaceLimit.h"

#include "../kernels/KernelHarness.h"
#include "FilterKernelRegistry.h"
#include "FilterScaleEngine.h"
#include "FilterScaleWorker.h"

#include <QFile>
#include <QMutex>
#include <QPainter>
#include <cmath>

using namespace KernelHarness;

namespace {

// One call of a spied kernel: its band map and the request's progress range.
struct Call
{
    // The kernel name as it stands in the request, which is also the key under which the spy finds
    // the function it replaced.
    QString kernel;
    QVariantMap band;
    int progressStart;
    int progressEnd;
};

// Replaces kernels by a spy that records each call and runs the original;
// controllers made while it lives see the spy.
class KernelSpy
{
public:
    // Kernels are plain functions without an object to carry state, so the log and the saved
    // entries are static and shared by all spies. Only one spy may live at a time: a second one on
    // the same name would save the spy itself as the original, and its calls would then recurse
    // without end.
    explicit KernelSpy(const QStringList &names)
    {
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        for (const QString &name : names) {
            originals().insert(name, table.value(name));
            // Only the function is exchanged; the OpenCL entry and the parameter spec are
            // registered again as they were.
            FilterKernelRegistry::add(name, &KernelSpy::spy, table.value(name).openCl, table.value(name).spec);
        }
        // The log is static and still holds the calls of the previous test.
        calls().clear();
    }
    // Puts the saved entries back. The tests declare the controller after the spy, so it is
    // destroyed first and the saved functions are cleared only when that controller is gone.
    ~KernelSpy()
    {
        for (auto it = originals().constBegin(); it != originals().constEnd(); ++it)
            FilterKernelRegistry::add(it.key(), it->function, it->openCl, it->spec);
        originals().clear();
    }
    // Returns a copy in the order the calls began, so a test can walk it without holding the lock.
    QList<Call> of(const QString &kernel) const
    {
        QMutexLocker lock(&mutex());
        QList<Call> out;
        for (const Call &c : calls()) {
            if (c.kernel == kernel)
                out << c;
        }
        return out;
    }

private:
    static void spy(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
    {
        {
            // Bands may run on several threads, so the append is locked. The inner block releases
            // the lock before the real kernel starts; otherwise the bands would run one after
            // another.
            QMutexLocker lock(&mutex());
            calls().append({req->name, band, req->progressStart, req->progressEnd});
        }
        // Read without the lock: the hash is filled before the controller exists and is not
        // changed while kernels run.
        originals().value(req->name).function(req, band, runner);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QList<Call> &calls()
    {
        static QList<Call> c;
        return c;
    }
    static QHash<QString, FilterThreadWorker::WorkerFunction> &originals()
    {
        static QHash<QString, FilterThreadWorker::WorkerFunction> o;
        return o;
    }
};

// The worker's result through a controller, parameters bounded as for any request.
class Capturing : public FilterScaleWorker
{
public:
    QImage result;
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        result = FilterScaleWorker::processImage(image, parameters, progressStart, progressEnd);
        return result;
    }
};

// Takes the image from the worker, not from the controller's return value. If the worker is never
// called, the 1 x 1 placeholder remains and fails both the null checks and the size checks of the
// tests.
QImage resize(FilterWorkerController &controller, const QImage &src, const QVariantMap &parameters, int from = 0,
              int to = 100)
{
    Capturing worker;
    worker.result = QImage(1, 1, QImage::Format_ARGB32); // not null: the call must replace it
    controller.processImage(nullptr, &worker, src, ActionProperty("resize", parameters), 0, from, to);
    return worker.result;
}

QVariantMap params(const QSize &size, const QString &interpolation, const QString &scaleMode = "stretch")
{
    return {{"size", size}, {"interpolation", interpolation}, {"scaleMode", scaleMode}};
}

// Raising alpha to 255 keeps the pixels valid as premultiplied values, because no colour can
// exceed the new alpha.
QImage opaqueScaleworker(int w, int h, quint32 seed)
{
    QImage img = randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] |= 0xff000000u;
    }
    return img;
}

// Reads the stored 32-bit value. QImage::pixel would convert a premultiplied pixel to plain
// colour, and the comparisons here need the bits as they are. The coordinates are not checked.
QRgb pxScaleworker(const QImage &img, int x, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// Mirrors an index that lies outside 0..n-1. The two ends differ: below zero the edge pixel is not
// repeated, at the upper end it is. With n = 24, -1 gives 1, while 24 gives 23 and 25 gives 22.
int fold(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - 1 - i % (2 * n)) % n;
    return i;
}

// The interpolation texts that the tests of all paths loop over. The empty text is the area path,
// "sharper" runs "ScaleQt" and then "Blur", and "fast" and "bicubic" go to "Scale".
const QStringList kPaths = {"", "sharper", "lanczos", "fast", "bicubic"};

// Adaptive supersampling of one destination pixel of the Lanczos path, written
// out as a recursion: positions in 10-bit fixed point, a region split in four
// (at most three times) while neighbouring corners lie more than one source pixel
// apart in x or y, one bilinear sample (indices folded) at the centre of each
// region that is not split; premultiplied pixels averaged as they are.
struct ReferenceSupersampler
{
    const QImage &src;
    // Channel sums in the byte order of QRgb: blue, green, red, alpha. Neither the sums nor the
    // count are ever reset, so each destination pixel needs a new instance.
    qint64 sum[4] = {0, 0, 0, 0};
    int count = 0;

    struct P
    {
        qint64 x, y;
    };
    static P mid(P a, P b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
    // 1024 is one source pixel in the 10-bit fixed point; a distance of exactly one pixel does not
    // split.
    static bool apart(qint64 a, qint64 b) { return qAbs(a - b) > 1024; }

    void sample(P q)
    {
        // The shift rounds down for negative positions too, and the mask gives the matching
        // fraction: -512 becomes pixel -1 with fraction 512. Positions left of or above the image
        // do occur, at the first columns and rows.
        const qint64 x0 = q.x >> 10, y0 = q.y >> 10;
        const int fx = int(q.x & 1023), fy = int(q.y & 1023);
        const int xa = fold(int(x0), src.width()), xb = fold(int(x0 + 1), src.width());
        const int ya = fold(int(y0), src.height()), yb = fold(int(y0 + 1), src.height());
        int c[4];
        for (int k = 0; k < 4; ++k) {
            const auto at = [&](int x, int y) { return int((pxScaleworker(src, x, y) >> (8 * k)) & 255); };
            // Interpolates vertically first, then horizontally, and cuts the fraction off after
            // each step. Halfway between 255 and 254 gives 254. Another order or one rounding at
            // the end could change the last bit, and the test compares exactly.
            const int left = (at(xa, ya) * (1024 - fy) + at(xa, yb) * fy) >> 10;
            const int right = (at(xb, ya) * (1024 - fy) + at(xb, yb) * fy) >> 10;
            c[k] = (left * (1024 - fx) + right * fx) >> 10;
        }
        // A sample with zero alpha adds no colour but still counts, so it lowers the average.
        for (int k = 0; k < 4; ++k)
            sum[k] += c[3] == 0 ? 0 : c[k];
        ++count;
    }

    // The region is a diamond: q is its centre and p1 to p4 are its left, top, right and bottom
    // corners. All four neighbouring pairs are tested on both axes, so a strong reduction on one
    // axis is enough to split.
    void region(P q, P p1, P p2, P p3, P p4, int level)
    {
        const bool split = apart(p1.x, p2.x) || apart(p2.x, p3.x) || apart(p3.x, p4.x) || apart(p4.x, p1.x)
                           || apart(p1.y, p2.y) || apart(p2.y, p3.y) || apart(p3.y, p4.y) || apart(p4.y, p1.y);
        if (level == 0 || !split) {
            sample(q);
            return;
        }
        // Each quarter has its centre halfway between q and one corner, and its own corners are
        // passed in the same left, top, right, bottom order. For a factor of 3 the corner distance
        // goes 3, 1.5, 0.75, so two splits give 16 samples; for a factor of 8 all three levels are
        // used, giving 64.
        const P m12 = mid(p1, p2), m23 = mid(p2, p3), m34 = mid(p3, p4), m14 = mid(p1, p4);
        region(mid(q, p1), p1, m12, q, m14, level - 1);
        region(mid(q, p2), m12, p2, m23, q, level - 1);
        region(mid(q, p3), q, m23, p3, m34, level - 1);
        region(mid(q, p4), m14, q, m34, p4, level - 1);
    }

    // Destination pixel (x, y) for source-over-target factors sx and sy.
    QRgb pixel(int x, int y, double sx, double sy)
    {
        // The conversion cuts towards zero, also for negative positions: -3.57 source pixels
        // become -3655 from -3655.68.
        const auto fixed = [](double v) { return qint64(v * 1024.0); };
        const qint64 u = fixed(sx * (x + 0.5)), v = fixed(sy * (y + 0.5));
        // The corners are the centres of the four neighbouring destination pixels, mapped into the
        // source.
        region({u, v}, {fixed(sx * (x - 0.5)), v}, {u, fixed(sy * (y - 0.5))}, {fixed(sx * (x + 1.5)), v},
               {u, fixed(sy * (y + 1.5))}, 3);
        const qint64 a = sum[3] / count;
        QRgb p = quint32(a) << 24;
        // Colour is limited to the averaged alpha so that the pixel stays valid as premultiplied.
        for (int k = 0; k < 3; ++k)
            p |= quint32(qMin(sum[k] / count, a)) << (8 * k);
        return p;
    }
};

} // namespace

class TstScaleWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeBelowOneIsNull()
    {
        FilterWorkerController controller(3);
        const QImage src = opaqueScaleworker(20, 10, 1);
        for (const QString &path : kPaths) {
            for (const QSize &size : {QSize(0, 100), QSize(-1, 50), QSize(30, 0)}) {
                QVERIFY2(resize(controller, src, params(size, path)).isNull(), qPrintable(path));
                // The direct call skips the controller's bounding of parameters, so the worker
                // itself has to refuse the size. It needs the controller set by hand here.
                FilterScaleWorker direct;
                direct.setController(&controller);
                QVERIFY(direct.processImage(src, params(size, path), 0, 100).isNull());
            }
        }
    }

    // "size" from presets and recipes: sides up to 65535, at most 2^28 pixels,
    // anything but a size reads as none.
    void sizeBounds()
    {
        const FilterParamSpec spec = FilterScaleWorker().parameterSpec();
        // Each side is limited on its own; 65535 x 10 is far below the pixel limit, so nothing
        // more is reduced.
        QCOMPARE(spec.bounded({{"size", QSize(70000, 10)}}).value("size").toSize(), QSize(65535, 10));
        const QSize square = spec.bounded({{"size", QSize(40000, 40000)}}).value("size").toSize();
        QVERIFY(qint64(square.width()) * square.height() <= (qint64(1) << 28));
        // The pixel limit is 16384 squared and the shape must be kept; 16383 leaves room for
        // rounding down.
        QVERIFY(square.width() >= 16383 && qAbs(square.width() - square.height()) <= 1);
        const QSize wide = spec.bounded({{"size", QSize(65535, 65535)}}).value("size").toSize();
        // The product is taken in 64 bits because 65535 x 65535 does not fit into an int.
        QVERIFY(qint64(wide.width()) * wide.height() <= (qint64(1) << 28));
        // Sides below one pass through unchanged. Raising them to 1 would turn the null result
        // that sizeBelowOneIsNull expects into a tiny image.
        QCOMPARE(spec.bounded({{"size", QSize(0, 100)}}).value("size").toSize(), QSize(0, 100));
        QCOMPARE(spec.bounded({{"size", QSize(-1, 50)}}).value("size").toSize(), QSize(-1, 50));
        QCOMPARE(spec.bounded({{"size", QSize(800, 600)}}).value("size").toSize(), QSize(800, 600));
        QVERIFY(!spec.bounded({{"size", "800x600"}}).value("size").toSize().isValid());
        QCOMPARE(spec.bounded({{"interpolation", QVariantList{1}}}).value("interpolation").toString(), QString());

        FilterWorkerController controller(2);
        const QImage src = opaqueScaleworker(2, 2, 2);
        // Shows that the controller applies the bounds before the worker sees the parameters.
        QCOMPARE(resize(controller, src, params(QSize(70000, 1), "")).size(), QSize(65535, 1));
        QVERIFY(resize(controller, src, {{"size", "800x600"}}).isNull());
    }

    // A target that cannot be allocated gives a null image and runs no kernel.
    void unallocatableTarget()
    {
        KernelSpy spy({"ScaleQt", "Scale", "Blur"});
        FilterWorkerController controller(2);
        const QImage src = opaqueScaleworker(8, 8, 3);
        for (const QString &path : kPaths) {
            FilterScaleWorker direct;
            direct.setController(&controller);
            // The target needs 20000 x 20000 x 4 bytes, 1.6 GB, against a limit of 256 MB. The
            // worker is called directly because the controller would first reduce the size to 2^28
            // pixels. The limit ends with each pass of the loop.
            const LvTest::AddressSpaceLimit limit(quint64(256) << 20);
            QVERIFY(limit.isSet());
            QVERIFY2(direct.processImage(src, params(QSize(20000, 20000), path), 0, 100).isNull(), qPrintable(path));
        }
        QVERIFY(spy.of("ScaleQt").isEmpty() && spy.of("Scale").isEmpty() && spy.of("Blur").isEmpty());
    }

    // "fill" on the area path crops the centre 3000 x 3000 of a 4000 x 3000
    // source (left 500) before scaling.
    void fillCropsTheCentre()
    {
        QImage src(4000, 3000, QImage::Format_ARGB32_Premultiplied);
        src.fill(0xffff0000u);
        {
            // The margins stay red while the gradient holds no red at all, so red in the first or
            // last output column means that the crop was misplaced. The block ends the painter
            // before the image is read.
            QPainter p(&src);
            QLinearGradient g(500, 0, 3500, 0);
            g.setColorAt(0, QColor(0, 255, 0));
            g.setColorAt(1, QColor(0, 0, 255));
            p.fillRect(QRect(500, 0, 3000, 3000), g);
        }
        FilterWorkerController controller(4);
        const QImage filled = resize(controller, src, params(QSize(1000, 1000), "", "fill"));
        QCOMPARE(filled.size(), QSize(1000, 1000));
        const QImage expected = resize(controller, src.copy(500, 0, 3000, 3000), params(QSize(1000, 1000), ""));
        QVERIFY2(firstDifference(filled, expected).isEmpty(), qPrintable(firstDifference(filled, expected)));
        // Steps of 111 visit ten rows, from 0 to 999, including the first and the last.
        for (int y = 0; y < 1000; y += 111) {
            QCOMPARE(qRed(pxScaleworker(filled, 0, y)), 0);
            QCOMPARE(qRed(pxScaleworker(filled, 999, y)), 0);
        }
    }

    // The area path's bands give what one call of the engine gives.
    void areaPathMatchesTheEngine()
    {
        const QImage src = randomPremultiplied(301, 203, 6);
        FilterWorkerController controller(5);
        const QImage out = resize(controller, src, params(QSize(97, 150), ""));
        FilterScaleEngine::ScaleInfo *info = FilterScaleEngine::calcScaleInfo(src, 301, 203, 97, 150, true);
        QImage expected(97, 150, QImage::Format_ARGB32_Premultiplied);
        // A row of 97 pixels at 4 bytes has no padding, so the width also serves as the distance
        // between output rows.
        FilterScaleEngine::scale(info, reinterpret_cast<unsigned *>(expected.bits()), 0, 0, 0, 0, 97, 150, 97, 301, 0,
                                 150, nullptr);
        // Freed before the comparison, because a failing QVERIFY2 leaves the function at once.
        FilterScaleEngine::freeScaleInfo(info);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // The sharpen strength follows the scale factor m; the scaling stage has the
    // first half of the progress range, sharpening the second.
    void sharper_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        // The column type must match the QFETCH type exactly, hence the f suffix on the radius
        // values below.
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("amount");
        // For reductions the expected amount fits 50 * (1 - m) without its fraction: 25 at m =
        // 0.5, and 37 from 37.5 at m = 0.25. Enlarging and equal size both expect 50.
        QTest::newRow("3000 x 4000 halved") << QSize(3000, 4000) << QSize(1500, 2000) << 1.0f << 25;
        QTest::newRow("a quarter") << QSize(400, 400) << QSize(100, 100) << 1.0f << 37;
        QTest::newRow("tripled") << QSize(100, 80) << QSize(300, 240) << 2.0f << 50;
        QTest::newRow("same size") << QSize(100, 80) << QSize(100, 80) << 0.0f << 50;
    }
    void sharper()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(float, radius);
        QFETCH(int, amount);
        KernelSpy spy({"ScaleQt", "Blur"});
        FilterWorkerController controller(4);
        const QImage out = resize(controller, opaqueScaleworker(source.width(), source.height(), 7), params(target, "sharper"));
        QCOMPARE(out.size(), target);
        const QList<Call> scale = spy.of("ScaleQt");
        const QList<Call> blur = spy.of("Blur");
        // Without this check an empty log would let the loops below pass without testing anything.
        QVERIFY(!scale.isEmpty() && !blur.isEmpty());
        for (const Call &c : scale)
            QCOMPARE(QPoint(c.progressStart, c.progressEnd), QPoint(0, 50));
        for (const Call &c : blur) {
            QVERIFY(c.progressStart >= 50 && c.progressEnd <= 100);
            QCOMPARE(c.band.value("radius").toFloat(), radius);
            QCOMPARE(c.band.value("threshold").toInt(), 0);
            QCOMPARE(c.band.value("amount").toInt(), amount);
        }
        QCOMPARE(blur.last().progressEnd, 100);
    }

    // A range that does not start at 0 is divided at its own middle: 10 + (90 - 10) / 2 = 50.
    void sharperProgressRange()
    {
        KernelSpy spy({"ScaleQt", "Blur"});
        FilterWorkerController controller(2);
        resize(controller, opaqueScaleworker(60, 40, 8), params(QSize(30, 20), "sharper"), 10, 90);
        QCOMPARE(QPoint(spy.of("ScaleQt").first().progressStart, spy.of("ScaleQt").first().progressEnd), QPoint(10, 50));
        QCOMPARE(spy.of("Blur").first().progressStart, 50);
        QCOMPARE(spy.of("Blur").last().progressEnd, 90);
    }

    // Other interpolation texts reach "Scale" with both strings.
    void otherTextsReachScale_data()
    {
        QTest::addColumn<QString>("interpolation");
        QTest::addColumn<QString>("scaleMode");
        QTest::newRow("fast") << QString("fast") << QString("stretch");
        QTest::newRow("bicubic fill") << QString("bicubic") << QString("fill");
        // The capital letter matters: "Sharper" is not taken for "sharper" and goes to "Scale"
        // like any unknown text.
        QTest::newRow("unknown") << QString("Sharper") << QString("");
    }
    void otherTextsReachScale()
    {
        QFETCH(QString, interpolation);
        QFETCH(QString, scaleMode);
        KernelSpy spy({"Scale", "ScaleQt"});
        FilterWorkerController controller(3);
        const QImage out = resize(controller, opaqueScaleworker(50, 40, 9), params(QSize(33, 21), interpolation, scaleMode));
        QCOMPARE(out.size(), QSize(33, 21));
        QVERIFY(spy.of("ScaleQt").isEmpty());
        const QList<Call> calls = spy.of("Scale");
        // One call for each of the three bands, matching the 3 given to the controller.
        QCOMPARE(calls.size(), 3);
        for (const Call &c : calls) {
            QCOMPARE(c.band.value("interpolation").toString(), interpolation);
            QCOMPARE(c.band.value("scaleMode").toString(), scaleMode);
        }
    }

    // Halving (2 > sqrt 2) supersamples: four bilinear samples that fall on the
    // source pixels left of, above, right of and below the centre.
    void lanczosSupersamplesAtHalf()
    {
        const QImage src = opaqueScaleworker(24, 16, 10);
        FilterWorkerController controller(1);
        const QImage out = resize(controller, src, params(QSize(12, 8), "lanczos"));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x) {
                // For pixel (0, 0) these are (0, 1), (1, 0), (2, 1) and (1, 2). Only the last
                // column and row reach past the image, where index 24 folds to 23 and 16 to 15.
                const QPoint taps[] = {{2 * x, 2 * y + 1}, {2 * x + 1, 2 * y}, {2 * x + 2, 2 * y + 1}, {2 * x + 1, 2 * y + 2}};
                int sum[4] = {0, 0, 0, 0};
                for (const QPoint &t : taps) {
                    const QRgb p = pxScaleworker(src, fold(t.x(), 24), fold(t.y(), 16));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += int((p >> (8 * c)) & 255);
                }
                QRgb expected = 0;
                for (int c = 0; c < 4; ++c)
                    expected |= quint32(sum[c] / 4) << (8 * c);
                // Compared as hexadecimal text so that a failure shows the channels.
                QCOMPARE(QString::number(pxScaleworker(out, x, y), 16), QString::number(expected, 16));
            }
        }
    }

    // Stronger reductions split the supersampled regions up to three times (at
    // most 64 samples), also where only one axis is reduced past sqrt 2; every
    // pixel equals the recursion written out.
    void lanczosSupersamplesAdaptively()
    {
        FilterWorkerController controller(1);
        // The third case passes sqrt 2 in x only (5 against 1.11). In the last one x shrinks by
        // about 22, so the regions are still wider than a pixel when the three levels are used up.
        const QList<QPair<QSize, QSize>> cases = {
            {{64, 48}, {8, 6}}, {{50, 40}, {7, 9}}, {{60, 20}, {12, 18}}, {{30, 30}, {10, 10}}, {{45, 31}, {20, 6}},
            {{200, 3}, {9, 2}},
        };
        quint32 seed = 70;
        for (const auto &c : cases) {
            const QImage src = randomPremultiplied(c.first.width(), c.first.height(), seed++);
            const QImage out = resize(controller, src, params(c.second, "lanczos"));
            QCOMPARE(out.size(), c.second);
            const double sx = double(c.first.width()) / c.second.width();
            const double sy = double(c.first.height()) / c.second.height();
            for (int y = 0; y < c.second.height(); ++y) {
                for (int x = 0; x < c.second.width(); ++x) {
                    // Built anew for every pixel because its sums accumulate.
                    ReferenceSupersampler reference{src};
                    const QRgb expected = reference.pixel(x, y, sx, sy);
                    QVERIFY2(pxScaleworker(out, x, y) == expected,
                             qPrintable(QString("%1x%2 to %3x%4 at (%5, %6): %7, expected %8")
                                            .arg(c.first.width()).arg(c.first.height()).arg(c.second.width())
                                            .arg(c.second.height()).arg(x).arg(y).arg(pxScaleworker(out, x, y), 0, 16)
                                            .arg(expected, 0, 16)));
                }
            }
        }
    }

    // Reducing by 1.4 (below sqrt 2) filters with 7 x 7 Lanczos-3 taps.
    void lanczosFiltersAt1_4()
    {
        const QImage src = opaqueScaleworker(28, 21, 11);
        FilterWorkerController controller(1);
        const QImage out = resize(controller, src, params(QSize(20, 15), "lanczos"));
        // The small-value branch avoids dividing zero by zero at the centre of the kernel.
        const auto sinc = [](double t) { return std::fabs(t) < 0.00025 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
        // Distances come in steps of 1/4000 source pixel and weights are rounded to float; from a
        // distance of 3 on the weight is zero.
        const auto weight = [&](int i) {
            const double d = i / 4000.0;
            return double(float(d < 3.0 ? sinc(d) * sinc(d / 3.0) : 0.0));
        };
        int largest = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 20; ++x) {
                const double u = 1.4 * (x + 0.5), v = 1.4 * (y + 0.5);
                const int ix = int(u), iy = int(v);
                const int fx = int((u - ix) * 4000), fy = int((v - iy) * 4000);
                double wx[7], wy[7], sx = 0, sy = 0;
                for (int k = 0; k < 7; ++k) {
                    // Tap k reads column ix - 3 + k, so its distance is the fraction plus 3 - k
                    // pixels. With a fraction of 2000, taps 3 and 4 are both half a pixel away and
                    // weigh the same.
                    sx += wx[k] = weight(std::abs(fx + 4000 * (3 - k)));
                    sy += wy[k] = weight(std::abs(fy + 4000 * (3 - k)));
                }
                double o = 0, colour[3] = {0, 0, 0};
                for (int j = 0; j < 7; ++j) {
                    for (int i = 0; i < 7; ++i) {
                        const QRgb p = pxScaleworker(src, fold(ix - 3 + i, 28), fold(iy - 3 + j, 21));
                        // Dividing by the sums makes the weights of all 49 taps add up to 1, so a
                        // flat area keeps its value.
                        const double w = wx[i] / sx * (wy[j] / sy);
                        o += 255.0 * w;
                        for (int c = 0; c < 3; ++c)
                            colour[c] += 255.0 * double((p >> (8 * c)) & 255) * w;
                    }
                }
                const QRgb got = pxScaleworker(out, x, y);
                QCOMPARE(qAlpha(got), 255);
                for (int c = 0; c < 3; ++c) {
                    // Lanczos weights can be negative, so a sum may leave 0..255 near strong
                    // contrasts and has to be limited.
                    const int expected = qBound(0, int(std::floor(colour[c] / o + 0.5)), 255);
                    largest = qMax(largest, qAbs(int((got >> (8 * c)) & 255) - expected));
                }
            }
        }
        // One step of difference is allowed for rounding, unlike the exact comparison in the
        // supersampling tests.
        QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
    }

    // Every path keeps a transparent source transparent.
    void transparentStaysTransparent()
    {
        QImage src(40, 30, QImage::Format_ARGB32_Premultiplied);
        src.fill(0);
        FilterWorkerController controller(3);
        for (const QString &path : kPaths) {
            // On the Lanczos path the first two sizes reduce by more than sqrt 2 (28 x 21 by about
            // 1.43), while the last enlarges.
            for (const QSize &size : {QSize(17, 11), QSize(28, 21), QSize(90, 70)}) {
                const QImage out = resize(controller, src, params(size, path));
                QCOMPARE(out.size(), size);
                for (const QRgb p : pixelsOf(out))
                    QVERIFY2(p == 0, qPrintable(path));
            }
        }
    }

    // The Lanczos path reads premultiplied pixels as they are: at the edge of an
    // opaque white shape over transparency the colours stay within the alpha (a
    // white that kept its full strength over a lower alpha would be brighter than
    // white).
    void lanczosKeepsPremultipliedEdges()
    {
        QImage src(40, 28, QImage::Format_ARGB32_Premultiplied);
        src.fill(0);
        // The temporary painter ends with this statement, so the image is complete before it is
        // scaled.
        QPainter(&src).fillRect(QRect(0, 0, 17, 28), Qt::white);
        FilterWorkerController controller(1);
        for (const QSize &size : {QSize(28, 20), QSize(20, 14), QSize(40, 28)}) {
            const QImage out = resize(controller, src, params(size, "lanczos"));
            int partial = 0;
            for (const QRgb p : pixelsOf(out)) {
                QVERIFY2(qRed(p) <= qAlpha(p) && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p),
                         qPrintable(QString::number(p, 16)));
                // Nearly clear and nearly opaque pixels are left out of the lower bound; between
                // them, white must follow its alpha to within 2.
                if (qAlpha(p) > 20 && qAlpha(p) < 235) {
                    ++partial;
                    QVERIFY2(qRed(p) >= qAlpha(p) - 2, qPrintable(QString::number(p, 16)));
                }
            }
            // Makes sure that the edge really produced partly transparent pixels, otherwise the
            // check above would never have run.
            QVERIFY(partial > 0);
        }
    }

    // To its own size the Lanczos path samples halfway between source pixels.
    void lanczosSameSizeFilters()
    {
        const QImage src = opaqueScaleworker(30, 20, 12);
        FilterWorkerController controller(1);
        const QImage out = resize(controller, src, params(src.size(), "lanczos"));
        QCOMPARE(out.size(), src.size());
        // At factor 1, destination pixel x maps to x + 0.5, so neighbours are blended and the
        // random source cannot come back unchanged. A shortcut returning the source for equal
        // sizes would fail here.
        QVERIFY(out != src);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the definition.
LV_TEST_CLASS(TstScaleWorker)
#include "tst_scaleworker.moc"
