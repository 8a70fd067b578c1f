// The texture-synthesis fill and its target order: the inward keys of a filled
// square, the local shuffle, fills of hand-made pictures whatever the clock's seed,
// and the memory of a fill in a large picture.
#include "BrushInpaintEngine.h"
#include "LvTest.h"

#include <functional>

namespace {

QImage synthImage(int w, int h, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

std::vector<uchar> synthMask(int w, int h, const QRect &hole)
{
    std::vector<uchar> mask(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (hole.contains(x, y))
                mask[size_t(y) * size_t(w) + size_t(x)] = 1;
    return mask;
}

QVector<Coordinates> squarePoints(int side, int x0, int y0)
{
    QVector<Coordinates> points;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            points.append(Coordinates{x0 + x, y0 + y});
    return points;
}

} // namespace

inline bool operator==(const Coordinates &a, const Coordinates &b)
{
    return a.x == b.x && a.y == b.y;
}

class TstTextureSynthesis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unknownMethod()
    {
        QVector<Coordinates> points = squarePoints(4, 2, 3);
        const QVector<Coordinates> before = points;
        QCOMPARE(orderTargetPoints(3, &points), -1);
        QCOMPARE(orderTargetPoints(-1, &points), -1);
        QVERIFY(points == before);
    }

    void shuffleKeepsThePoints()
    {
        QVector<Coordinates> points = squarePoints(9, 0, 0);
        QCOMPARE(orderTargetPoints(0, &points), 0);
        QCOMPARE(points.size(), 81);
        QSet<int> seen;
        for (const Coordinates &p : points)
            seen.insert(p.y * 9 + p.x);
        QCOMPARE(seen.size(), 81);
    }

    // A filled 21 x 21 square at (30, 40): the centre (40, 50) has key 0, the
    // corners (the farthest points of their directions) key 1, and keys never
    // increase along the sorted list.
    void inwardKeysOfASquare()
    {
        const QVector<SortElementStruct> order = inwardOrder(squarePoints(21, 30, 40));
        QCOMPARE(order.size(), 441);
        float last = 2.0f;
        for (const SortElementStruct &e : order) {
            QVERIFY(e.key <= last);
            QVERIFY(e.key >= 0.0f && e.key <= 1.0f);
            last = e.key;
            const bool corner = (e.point.x == 30 || e.point.x == 50) && (e.point.y == 40 || e.point.y == 60);
            if (corner)
                QCOMPARE(e.key, 1.0f);
            if (e.point.x == 40 && e.point.y == 50)
                QCOMPARE(e.key, 0.0f);
            // Points on the square's outline are the farthest in their directions.
            if (e.point.x == 30 || e.point.x == 50 || e.point.y == 40 || e.point.y == 60)
                QVERIFY2(e.key > 0.9f, qPrintable(QStringLiteral("(%1, %2): %3").arg(e.point.x).arg(e.point.y).arg(e.key)));
        }
        QCOMPARE(order.first().key, 1.0f);
        QCOMPARE(order.last().key, 0.0f);
        QCOMPARE(order.last().point.x, 40);
        QCOMPARE(order.last().point.y, 50);
    }

    // Fewer than 10 points: no local shuffle, the order is the sorted one.
    void fewPointsKeepTheSortedOrder()
    {
        QVector<Coordinates> points = {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}};
        const QVector<SortElementStruct> sorted = inwardOrder(points);
        QCOMPARE(orderTargetPoints(2, &points), 0);
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(points[i] == sorted[i].point);
        QVERIFY(points.last() == (Coordinates{6, 6}));
    }

    // With ten points or more the local shuffle swaps each place with one less than a
    // tenth of the list away. A point moves toward the front at most once (after that
    // every later swap is behind it), so whatever the draws none is filled more than a
    // tenth of the list sooner than its place in the inward order; later swaps may
    // carry it any distance toward the back.
    void localShuffleStaysLocal()
    {
        for (int side : {15, 16}) {
            const QVector<Coordinates> points = squarePoints(side, 0, 0);
            const int n = points.size();
            QHash<int, int> place;
            const QVector<SortElementStruct> sorted = inwardOrder(points);
            for (int i = 0; i < n; ++i)
                place.insert(sorted[i].point.y * side + sorted[i].point.x, i);
            bool moved = false;
            for (int run = 0; run < 20; ++run) {
                QVector<Coordinates> shuffled = points;
                QCOMPARE(orderTargetPoints(2, &shuffled), 0);
                QSet<int> seen;
                for (int i = 0; i < n; ++i) {
                    const int key = shuffled[i].y * side + shuffled[i].x;
                    seen.insert(key);
                    QVERIFY2(i >= place.value(key) - n / 10,
                             qPrintable(QStringLiteral("place %1 filled at %2").arg(place.value(key)).arg(i)));
                    moved = moved || i != place.value(key);
                }
                QCOMPARE(seen.size(), n);
            }
            QVERIFY(moved);
        }
    }

    // A single masked pixel in a uniform area takes that area's colour (alpha too).
    void singlePixelInAUniformArea()
    {
        const QImage src = synthImage(24, 18, [](int, int) { return qRgba(90, 140, 30, 200); });
        QImage withHole = src.copy();
        withHole.setPixel(11, 9, qRgba(255, 0, 0, 255));
        std::vector<uchar> mask = synthMask(24, 18, QRect(11, 9, 1, 1));
        QImage result;
        BrushInpaintEngine().run(withHole, result, mask.data(), QRect(), 0);
        QCOMPARE(result, src);
    }

    // Without a usable source pixel (every unmasked pixel transparent) the result is
    // the source; an empty mask too.
    void nothingToFillFrom()
    {
        const QImage src = synthImage(20, 20, [](int x, int y) {
            return QRect(5, 5, 6, 6).contains(x, y) ? qRgba(200, 10, 10, 255) : qRgba(0, 0, 0, 0);
        });
        std::vector<uchar> mask = synthMask(20, 20, QRect(5, 5, 6, 6));
        QImage result;
        BrushInpaintEngine().run(src, result, mask.data(), QRect(), 0);
        QCOMPARE(result, src);
        std::vector<uchar> none(400, 0);
        const QImage opaque = synthImage(20, 20, [](int x, int y) { return qRgb(x * 10, y * 10, 0); });
        BrushInpaintEngine().run(opaque, result, none.data(), QRect(), 0);
        QCOMPARE(result, opaque);
    }

    // Vertical stripes four pixels wide: the filled pixels continue the stripes (the
    // coherence candidates carry each neighbour's match on); nothing outside changes.
    void stripesCarryOn()
    {
        auto stripe = [](int x, int) { return (x / 4) % 2 ? qRgb(230, 220, 40) : qRgb(20, 60, 160); };
        const QImage src = synthImage(64, 48, stripe);
        const QRect hole(24, 16, 14, 12);
        QImage withHole = src.copy();
        for (int y = hole.top(); y <= hole.bottom(); ++y)
            for (int x = hole.left(); x <= hole.right(); ++x)
                withHole.setPixel(x, y, qRgb(255, 0, 255));
        std::vector<uchar> mask = synthMask(64, 48, hole);
        QImage result;
        BrushInpaintEngine().run(withHole, result, mask.data(), QRect(), 0);
        int right = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!hole.contains(x, y)) {
                    QCOMPARE(result.pixel(x, y), withHole.pixel(x, y));
                    continue;
                }
                const QRgb got = result.pixel(x, y);
                QVERIFY(got == qRgb(230, 220, 40) || got == qRgb(20, 60, 160));
                right += got == stripe(x, y);
            }
        const int all = hole.width() * hole.height();
        QVERIFY2(right >= all * 9 / 10, qPrintable(QStringLiteral("%1 of %2 on their stripe").arg(right).arg(all)));
    }

    // A 30 x 30 hole in a 1000 x 800 picture: the neighbour search makes its offsets
    // only as far out as it reads, so the run stays far below the 25 MB (and the
    // sort's second copy) of an offset list over the whole picture.
    void memoryOfALargePicture()
    {
        const QImage src = synthImage(1000, 800, [](int x, int y) { return qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255); });
        std::vector<uchar> mask = synthMask(1000, 800, QRect(480, 380, 30, 30));
        QImage result(src.size(), src.format());
        result.fill(0);
        const LvTest::PeakMemory peak;
        if (!peak.ok())
            QSKIP("the peak resident size cannot be reset here");
        BrushInpaintEngine().run(src, result, mask.data(), QRect(), 0);
        const double aboveMb = peak.aboveMb();
        QVERIFY2(aboveMb < 50.0, qPrintable(QStringLiteral("%1 MB above the images").arg(aboveMb)));
        QVERIFY(result.pixel(495, 395) != 0);
    }
};

LV_TEST_CLASS(TstTextureSynthesis)
#include "tst_texturesynthesis.moc"
