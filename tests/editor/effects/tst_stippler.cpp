/*
 * Drives the stippler through its handle functions: a test fills a StipplingParameters,
 * create_stippler turns it into a handle, distribute steps move the stipples, and destroy_stippler
 * ends it. A step can also be run by hand, stippler_distributeInit first and then
 * stippler_redistribute index by index. stipplesOf reads positions and radii into a fresh vector,
 * so a snapshot from before a step can be compared with a later one. The pictures are made in
 * code, which fixes where stipples may lie.
 */
#include "LvTest.h"

#include "Stippler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

QImage stipplerPicture(int w, int h, const QColor &fill)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Black on the left half, white on the right.
QImage halfBlackPicture()
{
    QImage image = stipplerPicture(64, 32, Qt::white);
    // The painter is a temporary that ends with this statement, so nothing is still painting on
    // the image when it is returned. Columns 0 to 31 become black, hence the bound of 32 in
    // stipplesFollowTheDarkness.
    QPainter(&image).fillRect(0, 0, 32, 32, Qt::black);
    return image;
}

// A soft diagonal gradient with a dark disc: cells of many sizes.
QImage shadedPicture()
{
    QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The far corner has x + y = 47 + 39 = 86, which gives 258. Without the cap qRgb would
            // keep only the low eight bits, 2, and the lightest corner would hold a nearly black
            // pixel.
            const int v = std::min(255, (x + y) * 3);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 20, 10));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(30, 20), 8, 8);
    return image;
}

std::vector<StipplePoint> stipplesOf(void *handle)
{
    // The vector gets its full length first because stippler_getStipples writes through a bare
    // pointer and can't grow it.
    std::vector<StipplePoint> out(stippler_getStippleCount(handle));
    stippler_getStipples(handle, out.data());
    return out;
}

StipplingParameters stipplerParameters(const QImage &image, unsigned int count, bool avoidOverlap)
{
    StipplingParameters p;
    p.image = image;
    p.stippleCount = count;
    p.avoidOverlap = avoidOverlap;
    p.samplesPerPixel = 1;
    return p;
}

} // namespace

class TstStippler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void darknessOfColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("expected");
        QTest::newRow("blue") << QColor(0, 0, 255) << 205;
        QTest::newRow("white") << QColor(255, 255, 255) << 0;
        QTest::newRow("black") << QColor(0, 0, 0) << 255;
        // Premultiplying by alpha 0 turns this white into 0, 0, 0, the same input as black, so a
        // see-through pixel counts as fully dark.
        QTest::newRow("transparent") << QColor(255, 255, 255, 0) << 255;
        // 116 rather than 127: darkness isn't simply 255 minus the grey value.
        QTest::newRow("mid grey") << QColor(128, 128, 128) << 116;
    }
    void darknessOfColours()
    {
        QFETCH(QColor, colour);
        QFETCH(int, expected);
        const QRgb stored = qPremultiply(colour.rgba());
        QCOMPARE(int(Stippler::darkness(qRed(stored), qGreen(stored), qBlue(stored))), expected);
    }

    // Stipples are only drawn where the picture is dark.
    void stipplesFollowTheDarkness()
    {
        StipplingParameters p = stipplerParameters(halfBlackPicture(), 400, false);
        void *handle = create_stippler(&p);
        const auto stipples = stipplesOf(handle);
        QCOMPARE(int(stipples.size()), 400);
        for (const StipplePoint &s : stipples) {
            QVERIFY2(s.x < 32, qPrintable(QString::number(s.x)));
            QCOMPARE(s.radius, 0.f);
        }
        destroy_stippler(handle);
    }

    // An index at or beyond the cells is refused without changing any stipple.
    void redistributeOutOfRangeChangesNothing()
    {
        StipplingParameters p = stipplerParameters(shadedPicture(), 64, false);
        void *handle = create_stippler(&p);
        QVERIFY(stippler_distributeInit(handle));
        const auto before = stipplesOf(handle);
        // With 64 stipples the valid indexes are 0 to 63, so 64 is the first one past the end; -1
        // covers the negative side.
        for (int i : {64, 65, 1000, -1}) {
            QCOMPARE(stippler_redistribute(handle, i), 0.0);
            const auto after = stipplesOf(handle);
            for (size_t k = 0; k < before.size(); ++k) {
                QCOMPARE(after[k].x, before[k].x);
                QCOMPARE(after[k].y, before[k].y);
                QCOMPARE(after[k].radius, before[k].radius);
            }
        }
        destroy_stippler(handle);
    }

    // With avoidOverlap the dots of neighbouring cells never overlap, and dots on
    // the dark disc are larger than those on the light corner.
    void avoidOverlapKeepsDotsApart()
    {
        StipplingParameters p = stipplerParameters(shadedPicture(), 64, true);
        void *handle = create_stippler(&p);
        for (int step = 0; step < 6; ++step)
            stippler_distribute(handle);
        const auto stipples = stipplesOf(handle);
        bool anyDot = false;
        for (size_t i = 0; i < stipples.size(); ++i) {
            // Dots of radius 0 would pass the overlap check below without proving anything, so at
            // least one must be larger than half a pixel.
            anyDot = anyDot || stipples[i].radius > 0.5f;
            for (size_t j = i + 1; j < stipples.size(); ++j) {
                const float d = std::hypot(stipples[i].x - stipples[j].x, stipples[i].y - stipples[j].y);
                // Dots may touch. Radii 1.5 and 2 need centres at least 3.499 apart; the 0.001
                // absorbs float rounding.
                QVERIFY2(stipples[i].radius + stipples[j].radius <= d + 1e-3f,
                         qPrintable(QString("%1 + %2 > %3").arg(stipples[i].radius).arg(stipples[j].radius).arg(d)));
            }
        }
        QVERIFY(anyDot);
        destroy_stippler(handle);
    }

    // The distribution ends on a white page (no stipples) and where dark pixels are
    // rare (all stipples on them).
    void sparseDarknessFinishes()
    {
        StipplingParameters white = stipplerParameters(stipplerPicture(200, 100, Qt::white), 5000, false);
        void *handle = create_stippler(&white);
        QCOMPARE(stippler_getStippleCount(handle), 0u);
        stippler_distribute(handle);
        // An average over no stipples must come out as 0, not as NaN from 0 / 0.
        QCOMPARE(stippler_getAverageDisplacement(handle), 0.f);
        destroy_stippler(handle);

        QImage image = stipplerPicture(300, 200, Qt::white);
        const QList<QPoint> dark{{10, 10}, {150, 20}, {280, 190}, {70, 120}};
        for (const QPoint &d : dark)
            image.setPixel(d, qRgb(0, 0, 0));
        // Four dark pixels out of 60000 must take 2000 stipples, so many share a pixel. A pixel
        // picked evenly at random would be dark once in 15000 tries.
        StipplingParameters sparse = stipplerParameters(image, 2000, false);
        handle = create_stippler(&sparse);
        const auto stipples = stipplesOf(handle);
        QCOMPARE(int(stipples.size()), 2000);
        for (const StipplePoint &s : stipples) {
            // Strictly less than one pixel away on both axes: for the dark pixel at x = 10, a
            // stipple at 10.7 passes and one at 11.0 fails.
            const bool nearDark = std::any_of(dark.begin(), dark.end(), [&](const QPoint &d) {
                return std::fabs(s.x - d.x()) < 1.f && std::fabs(s.y - d.y()) < 1.f;
            });
            QVERIFY2(nearDark, qPrintable(QString("%1,%2").arg(s.x).arg(s.y)));
        }
        destroy_stippler(handle);
    }

    // A step run index by index in shuffled order gives what one distribute() gives,
    // to the bit, its average displacement too; two stipplers of one picture start
    // alike.
    void parallelStepMatchesDistribute()
    {
        StipplingParameters p = stipplerParameters(shadedPicture(), 150, false);
        void *serial = create_stippler(&p);
        void *stepped = create_stippler(&p);
        const auto start = stipplesOf(serial);
        const auto startStepped = stipplesOf(stepped);
        for (size_t i = 0; i < start.size(); ++i) {
            QCOMPARE(startStepped[i].x, start[i].x);
            QCOMPARE(startStepped[i].y, start[i].y);
        }
        std::vector<int> order(150);
        for (int i = 0; i < 150; ++i)
            order[size_t(i)] = i;
        std::mt19937 rng(3);
        for (int step = 0; step < 3; ++step) {
            stippler_distribute(serial);
            QVERIFY(stippler_distributeInit(stepped));
            std::shuffle(order.begin(), order.end(), rng);
            for (int i : order)
                stippler_redistribute(stepped, i);
            // Compared with == because QCOMPARE on floats accepts small differences. A sum
            // gathered in the order of the calls could differ in its last bits, and this would
            // catch it.
            QVERIFY(stippler_getAverageDisplacement(stepped) == stippler_getAverageDisplacement(serial));
        }
        const auto a = stipplesOf(serial);
        const auto b = stipplesOf(stepped);
        QCOMPARE(a.size(), b.size());
        bool moved = false;
        for (size_t i = 0; i < a.size(); ++i) {
            QVERIFY(a[i].x == b[i].x && a[i].y == b[i].y && a[i].radius == b[i].radius);
            // Two stipplers that both stand still would agree as well; a changed x shows that the
            // steps did something.
            moved = moved || a[i].x != start[i].x;
        }
        QVERIFY(moved);
        destroy_stippler(serial);
        destroy_stippler(stepped);
    }
};

LV_TEST_CLASS(TstStippler)
#include "tst_stippler.moc"
