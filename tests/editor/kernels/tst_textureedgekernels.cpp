#include "LvTest.h"

#include "KernelHarness.h"

#include <QRandomGenerator>
#include <cmath>

using namespace KernelHarness;

namespace {

quint32 pixelTextureedgekernels(const QImage &image, int x, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
}

void setPixelTextureedgekernels(QImage &image, int x, int y, quint32 p)
{
    reinterpret_cast<quint32 *>(image.scanLine(y))[x] = p;
}

int ch(quint32 p, int shift)
{
    return int((p >> shift) & 255);
}

QImage filledTextureedgekernels(int w, int h, quint32 colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Opaque pixels that name their position: red x, green y.
QImage positionsTextureedgekernels(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            setPixelTextureedgekernels(image, x, y, 0xff000000u | quint32(x) << 16 | quint32(y) << 8 | 0x80u);
    }
    return image;
}

struct Seed {
    int x;
    int y;
};

// Colour edges straight from their definition.
QImage sobelReference(const QImage &src, int amount)
{
    const float f = float(amount) / 50.0f;
    QImage out(src.size(), src.format());
    auto value = [&](int x, int y, int shift) {
        const quint32 p = pixelTextureedgekernels(src, qBound(0, x, src.width() - 1), qBound(0, y, src.height() - 1));
        const qint64 a = p >> 24;
        return a == 255 ? qint64(ch(p, shift)) : qint64(ch(p, shift)) * a / 255;
    };
    const int first[3][3] = { { -1, -2, -1 }, { 0, 0, 0 }, { 1, 2, 1 } };
    const int second[3][3] = { { 1, 0, -1 }, { 2, 0, -2 }, { 1, 0, -1 } };
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            quint32 result = 0xff000000u;
            for (int shift : { 0, 8, 16 }) {
                qint64 s1 = 0, s2 = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        s1 += first[dy + 1][dx + 1] * value(x + dx, y + dy, shift);
                        s2 += second[dy + 1][dx + 1] * value(x + dx, y + dy, shift);
                    }
                }
                double m = std::sqrt(double(s1 * s1 + s2 * s2));
                if (f != 0)
                    m *= f;
                const int e = qBound(0.0, std::trunc(m), 255.0);
                result |= quint32(255 - e) << shift;
            }
            setPixelTextureedgekernels(out, x, y, result);
        }
    }
    return out;
}

// The seeded jitter as it was before its strips and eight-pixel form: pixel x of
// row y takes draws 2x and 2x + 1 of the row's splitmix64 sequence, kept to hold
// every later form to the same bytes.
QImage seededJitterReference(const QImage &src, int radius, quint32 seed)
{
    auto draw = [](quint64 state, quint64 index) {
        quint64 z = state + (index + 1) * 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return int(z >> 33);
    };
    auto offset = [radius](int d) {
        const float unit = float(d) * (1.0f / 2147483648.0f);
        return int((double(unit) - 0.5) * (2.0 * radius));
    };
    const int W = src.width(), H = src.height();
    QImage out = filledTextureedgekernels(W, H, 0);
    for (int y = 0; y < H; ++y) {
        const quint64 state = (quint64(seed) << 32) ^ (quint64(quint32(y)) * 0xd1b54a32d192ed03ull);
        for (int x = 0; x < W; ++x) {
            const int sx = qMax(qMin(x + offset(draw(state, 2 * quint64(x))), W - 1), 0);
            const int sy = qMax(qMin(y + offset(draw(state, 2 * quint64(x) + 1)), H - 1), 0);
            setPixelTextureedgekernels(out, x, y, pixelTextureedgekernels(src, sx, sy));
        }
    }
    return out;
}

class TstTextureEdgeKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    QImage run(
        const QString &kernel, const QImage &src, const QVariantMap &keys, const QImage &start = QImage())
    {
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys, start);
    }

private Q_SLOTS:
    void jitterRadiusZeroCopies()
    {
        const QImage src = randomPremultiplied(31, 17, 1);
        QCOMPARE(run("Jitter", src, { { "radius", 0 } }, filledTextureedgekernels(31, 17, 0)), src);
    }

    // A seeded jitter gives the bytes of the loop kept above, with the AVX2
    // shortcuts and without, on 1, 3 and 8 threads and twice each: radii whose
    // strips of columns are the whole row or a few, the last pixels of a row after
    // the groups of eight, radii past the image, bands of a row or two.
    void seededJitterKeepsItsBytes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("seed");
        QTest::newRow("radius 1") << 37 << 23 << 1 << 7;
        QTest::newRow("radius 7, two strips") << 5003 << 7 << 7 << 12345;
        QTest::newRow("radius 100, strips") << 613 << 41 << 100 << 99;
        QTest::newRow("radius 0") << 29 << 11 << 0 << 3;
        QTest::newRow("radius past the image") << 45 << 19 << 100000 << 2147483647;
        QTest::newRow("narrower than a group") << 5 << 13 << 3 << 1;
    }
    void seededJitterKeepsItsBytes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, radius);
        QFETCH(int, seed);
        const QImage src = randomPremultiplied(width, height, quint32(radius + 1));
        const QImage expected = seededJitterReference(src, radius, quint32(seed));
        const QVariantMap keys{{"radius", radius}, {"seed", seed}};
        const QString difference = firstDifferentRun(
            "Jitter", Bands::Rows, src, keys, [&] { return filledTextureedgekernels(width, height, 0); }, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Every pixel comes from within the radius, clamped to the image; away from the
    // edges the truncated offsets cover -(r - 1)..r - 1 on both axes.
    void jitterStaysInRangeAndInside()
    {
        const int r = 3;
        const QImage src = positionsTextureedgekernels(40, 30);
        const QImage out = run("Jitter", src, { { "radius", r } });
        int moved = 0;
        QSet<int> dxs, dys;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const quint32 p = pixelTextureedgekernels(out, x, y);
                const int sx = ch(p, 16), sy = ch(p, 8);
                QVERIFY(sx < 40 && sy < 30);
                QVERIFY2(std::abs(sx - x) <= r && std::abs(sy - y) <= r,
                    qPrintable(QString("%1,%2").arg(x).arg(y)));
                moved += sx != x || sy != y;
                if (x >= r && x < 40 - r && y >= r && y < 30 - r) {
                    dxs.insert(sx - x);
                    dys.insert(sy - y);
                }
            }
        }
        QVERIFY(moved > 600);
        const QSet<int> inner = { -2, -1, 0, 1, 2 };
        QVERIFY(dxs.contains(inner) && dys.contains(inner));
        // A huge radius clamps nearly every draw to an edge of the image.
        const QImage edges = run("Jitter", src, { { "radius", 100000 } });
        int onEdge = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const quint32 p = pixelTextureedgekernels(edges, x, y);
                onEdge += ch(p, 16) == 0 || ch(p, 16) == 39 || ch(p, 8) == 0 || ch(p, 8) == 29;
            }
        }
        QVERIFY(onEdge > 1150);
    }

    // Each pixel takes the source colour under its nearest seed; on a 3 x 3 grid the
    // 5 x 5 cells around every pixel hold every seed, so the nearest of all seeds
    // (ties to the first) is the answer.
    void crystallizeNearestSeed()
    {
        const int s = 6;
        const QImage src = randomPremultiplied(17, 15, 2);
        QRandomGenerator rng(3);
        std::vector<Seed> seeds;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                seeds.push_back({ c * s + int(rng.bounded(s)), r * s + int(rng.bounded(s)) });
        }
        const QImage out = run("Crystallize", src,
            { { "cellSize", s }, { "rows", 3 }, { "cols", 3 },
                { "pts", QVariant::fromValue(static_cast<void *>(seeds.data())) } });
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                auto distance = [&](int i) {
                    const Seed &q = seeds[size_t(i)];
                    return std::sqrt(double((x - q.x) * (x - q.x) + (y - q.y) * (y - q.y)));
                };
                const int own = (y / s) * 3 + x / s;
                int best = own;
                double bestD = distance(own);
                for (int i = 0; i < 9; ++i) {
                    const double d = distance(i);
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                const Seed &b = seeds[size_t(best)];
                QCOMPARE(pixelTextureedgekernels(out, x, y), pixelTextureedgekernels(src, qBound(0, b.x, 16), qBound(0, b.y, 14)));
            }
        }
    }

    // A seed beyond the image (last grid column) reads the nearest edge pixel;
    // without a seed table nothing is written.
    void crystallizeSeedOutsideAndNoTable()
    {
        const QImage src = positionsTextureedgekernels(10, 8);
        std::vector<Seed> seeds = { { 2, 2 }, { 13, 6 } };
        const QImage out = run("Crystallize", src,
            { { "cellSize", 8 }, { "rows", 1 }, { "cols", 2 },
                { "pts", QVariant::fromValue(static_cast<void *>(seeds.data())) } });
        QCOMPARE(pixelTextureedgekernels(out, 9, 7), pixelTextureedgekernels(src, 9, 6));
        QCOMPARE(pixelTextureedgekernels(out, 0, 0), pixelTextureedgekernels(src, 2, 2));
        const QImage start = filledTextureedgekernels(10, 8, 0x12345678);
        QCOMPARE(run("Crystallize", src, { { "cellSize", 8 }, { "rows", 1 }, { "cols", 2 } }, start), start);
    }

    // Larger grids in row bands, at odd sizes with a last cell cut short, against
    // the search pixel by pixel over the 5 x 5 cells (64-bit distances, ties to the
    // own cell, then to the first in row order): seeds of the worker's kind, seeds
    // on a coarse lattice that makes ties, and far seeds whose distances leave 32 bits.
    void crystallizeSpansMatchPixelSearch_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("kind");
        QTest::newRow("cells of 5") << 61 << 47 << 5 << 0;
        QTest::newRow("cells of 7, ties") << 53 << 39 << 7 << 1;
        QTest::newRow("cells of 1") << 13 << 11 << 1 << 0;
        QTest::newRow("one wide cell") << 9 << 29 << 16 << 0;
        QTest::newRow("far seeds") << 37 << 23 << 4 << 2;
    }
    void crystallizeSpansMatchPixelSearch()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cell);
        QFETCH(int, kind);
        const int s = cell;
        const int rows = (height + s - 1) / s;
        const int cols = (width + s - 1) / s;
        const QImage src = randomPremultiplied(width, height, 7);
        QRandomGenerator rng(11);
        std::vector<Seed> seeds;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (kind == 1)
                    seeds.push_back({ c * s + 2 * int(rng.bounded(2)), r * s + 2 * int(rng.bounded(2)) });
                else if (kind == 2 && rng.bounded(3) == 0)
                    seeds.push_back({ int(rng.bounded(200000)) - 100000, int(rng.bounded(200000)) - 100000 });
                else
                    seeds.push_back({ c * s + int(rng.bounded(s)), r * s + int(rng.bounded(s)) });
            }
        }
        const QImage out = run("Crystallize", src,
            { { "cellSize", s }, { "rows", rows }, { "cols", cols },
                { "pts", QVariant::fromValue(static_cast<void *>(seeds.data())) } });
        auto distance = [](int x, int y, const Seed &q) {
            const qint64 dx = qint64(x) - q.x;
            const qint64 dy = qint64(y) - q.y;
            return quint64(dx * dx) + quint64(dy * dy);
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int cy = y / s;
                const int cx = x / s;
                const Seed *best = &seeds[size_t(cy * cols + cx)];
                quint64 bestD = distance(x, y, *best);
                for (int r = qMax(cy - 2, 0); r <= qMin(cy + 2, rows - 1); ++r) {
                    for (int c = qMax(cx - 2, 0); c <= qMin(cx + 2, cols - 1); ++c) {
                        const quint64 d = distance(x, y, seeds[size_t(r * cols + c)]);
                        if (d < bestD) {
                            bestD = d;
                            best = &seeds[size_t(r * cols + c)];
                        }
                    }
                }
                const quint32 expected = pixelTextureedgekernels(src, qBound(0, best->x, width - 1), qBound(0, best->y, height - 1));
                if (pixelTextureedgekernels(out, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Level 10 on 100 x 100: green from (x + 10, y + 10), blue from (x + 6, y + 15),
    // mirrored past the edges, so the green of (95, 0) comes from column 94.
    void cellophaneOffsets()
    {
        QImage src = randomPremultiplied(100, 100, 4);
        const QImage out = run("Cellophane", src, { { "level", 10 } });
        auto m = [](int v) { return v < 100 ? v : (199 - v) % 100; };
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const quint32 p = pixelTextureedgekernels(src, x, y);
                const int a = int(p >> 24);
                const quint32 want = (p & 0xffff0000u)
                    | quint32(qMin(ch(pixelTextureedgekernels(src, m(x + 10), m(y + 10)), 8), a)) << 8
                    | quint32(qMin(ch(pixelTextureedgekernels(src, m(x + 6), m(y + 15)), 0), a));
                QCOMPARE(pixelTextureedgekernels(out, x, y), want);
            }
        }
        QCOMPARE(ch(pixelTextureedgekernels(out, 95, 0), 8), qMin(ch(pixelTextureedgekernels(src, 94, 10), 8), int(pixelTextureedgekernels(src, 95, 0) >> 24)));
        QCOMPARE(run("Cellophane", src, { { "level", 0 } }), src);
    }

    void sobelEdgeMatchesItsDefinition()
    {
        const QImage src = randomPremultiplied(33, 21, 5);
        for (int amount : { 50, 0, 17, 120 }) {
            const QImage got = run("SobelEdge", src, { { "amount", amount } });
            QVERIFY2(got == sobelReference(src, amount),
                qPrintable(firstDifference(got, sobelReference(src, amount))));
        }
    }

    // A uniform image is white; a vertical black-to-white step draws a dark line two
    // pixels wide; amount 0 draws unscaled, as 50 does.
    void sobelEdgeShapes()
    {
        QCOMPARE(run("SobelEdge", filledTextureedgekernels(9, 7, 0xff7f3f1f), { { "amount", 50 } }), filledTextureedgekernels(9, 7, 0xffffffff));
        QImage step = filledTextureedgekernels(10, 6, 0xff000000);
        for (int y = 0; y < 6; ++y) {
            for (int x = 5; x < 10; ++x)
                setPixelTextureedgekernels(step, x, y, 0xffffffff);
        }
        const QImage out = run("SobelEdge", step, { { "amount", 50 } });
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x)
                QCOMPARE(pixelTextureedgekernels(out, x, y), x == 4 || x == 5 ? 0xff000000u : 0xffffffffu);
        }
        const QImage soft = randomPremultiplied(15, 9, 6);
        QCOMPARE(run("SobelEdge", soft, { { "amount", 0 } }), run("SobelEdge", soft, { { "amount", 50 } }));
    }

    // The direction map: 90 degrees at a vertical edge, 0 at a horizontal one, 0
    // where there is none; "reverse" draws bright edges on black.
    void sobelEdgeGrayAngles()
    {
        QImage vertical = filledTextureedgekernels(8, 5, 0xff000000);
        QImage horizontal = filledTextureedgekernels(8, 5, 0xff000000);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (x >= 4)
                    setPixelTextureedgekernels(vertical, x, y, 0xff404040);
                if (y >= 3)
                    setPixelTextureedgekernels(horizontal, x, y, 0xff404040);
            }
        }
        std::vector<float> angles(8 * 5, -1.0f);
        const QVariant map = QVariant::fromValue(static_cast<void *>(angles.data()));
        const QImage v = run("SobelEdgeGray", vertical, { { "amount", 50 }, { "anglemap", map } });
        QCOMPARE(angles[2 * 8 + 3], 90.0f);
        QCOMPARE(angles[2 * 8 + 0], 0.0f);
        QCOMPARE(pixelTextureedgekernels(v, 3, 2), 0xff000000u); // X = 4 * 64, magnitude 256
        QCOMPARE(pixelTextureedgekernels(v, 0, 2), 0xffffffffu);
        const QImage h = run(
            "SobelEdgeGray", horizontal, { { "amount", 25 }, { "anglemap", map }, { "reverse", true } });
        QCOMPARE(angles[2 * 8 + 3], 0.0f);
        QCOMPARE(pixelTextureedgekernels(h, 3, 2), 0xff808080u); // 256 * 0.5
        QCOMPARE(pixelTextureedgekernels(h, 3, 0), 0xff000000u);
    }

    // Diagonal gradients: the truncated quotient X / Y before the arc tangent.
    void sobelEdgeGrayQuantisedAngle()
    {
        QImage diagonal(6, 6, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const int g = 10 * (6 - x) + 30 * y; // X = 8 * 10, Y = 8 * 30
                setPixelTextureedgekernels(diagonal, x, y, 0xff000000u | quint32(g) << 16 | quint32(g) << 8 | quint32(g));
            }
        }
        std::vector<float> angles(36, -1.0f);
        run("SobelEdgeGray", diagonal,
            { { "anglemap", QVariant::fromValue(static_cast<void *>(angles.data())) } });
        QCOMPARE(angles[2 * 6 + 2], 0.0f); // 80 / 240 truncates to 0
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x)
                setPixelTextureedgekernels(diagonal, x, y, 0xff000000u | quint32(30 * (6 - x) + 10 * (5 - y)) * 0x010101u);
        }
        run("SobelEdgeGray", diagonal,
            { { "anglemap", QVariant::fromValue(static_cast<void *>(angles.data())) } });
        // X = 240, Y = -80: q = -3, 180 - atan(-3) in degrees.
        QCOMPARE(angles[2 * 6 + 2], float(180.0 - std::atan(-3.0) * 180.0 / M_PI));
    }

    // Random greys (and some edges at full strength) in row bands of 1, 3 and 8
    // threads at an odd width, against the definition: the magnitude sqrt(X^2 + Y^2) in double precision
    // times amount / 50, cut to 0 .. 256, and the direction from the quotient X / Y
    // truncated by integer division; borders repeat.
    void sobelEdgeGrayMatchesDefinition_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("50") << 50 << false;
        QTest::newRow("17, reversed") << 17 << true;
        QTest::newRow("173") << 173 << false;
        QTest::newRow("-30") << -30 << false;
        QTest::newRow("0, reversed") << 0 << true;
    }
    void sobelEdgeGrayMatchesDefinition()
    {
        QFETCH(int, amount);
        QFETCH(bool, reverse);
        const int w = 37;
        const int h = 23;
        QImage src = randomPremultiplied(w, h, 9);
        for (int x = 0; x < w; ++x) {
            if (x % 3 == 0)
                setPixelTextureedgekernels(src, x, 5, 0xffffffffu);
            setPixelTextureedgekernels(src, x, 6, 0xff000000u);
        }
        for (int threads : { 1, 3, 8 }) {
            std::vector<float> angles(size_t(w * h), -1.0f);
            FilterWorkerController controller(threads);
            const QImage out = KernelHarness::run(controller, "SobelEdgeGray", Bands::Rows, src,
                { { "amount", amount }, { "reverse", reverse },
                    { "anglemap", QVariant::fromValue(static_cast<void *>(angles.data())) } });
            auto grey = [&](int x, int y) {
                const quint32 p = pixelTextureedgekernels(src, qBound(0, x, w - 1), qBound(0, y, h - 1));
                return int(((p >> 16) & 255) * (p >> 24) / 255);
            };
            const float f = float(amount) / 50.0f;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int X = (grey(x - 1, y - 1) + 2 * grey(x - 1, y) + grey(x - 1, y + 1))
                        - (grey(x + 1, y - 1) + 2 * grey(x + 1, y) + grey(x + 1, y + 1));
                    const int Y = (grey(x - 1, y + 1) + 2 * grey(x, y + 1) + grey(x + 1, y + 1))
                        - (grey(x - 1, y - 1) + 2 * grey(x, y - 1) + grey(x + 1, y - 1));
                    double magnitude = std::sqrt(double(X * X + Y * Y));
                    if (f != 0.0f)
                        magnitude *= double(f);
                    const int e = magnitude >= 256.0 ? 256 : magnitude > 0.0 ? int(magnitude) : 0;
                    int v = qMax(0, 255 - e);
                    if (reverse)
                        v = 255 - v;
                    double angle = 0.0;
                    if (X != 0 && Y == 0) {
                        angle = 90.0;
                    } else if (X != 0) {
                        const int q = X / Y;
                        const double alpha = std::atan(double(q)) * 180.0 / M_PI;
                        angle = (X < 0) != (Y < 0) ? 180.0 - alpha : alpha;
                    }
                    if (pixelTextureedgekernels(out, x, y) != (0xff000000u | quint32(v) * 0x010101u)
                        || angles[size_t(y * w + x)] != float(angle))
                        QFAIL(qPrintable(QStringLiteral("%1 threads: pixel %2,%3").arg(threads).arg(x).arg(y)));
                }
            }
        }
    }
};

} // namespace

LV_TEST_CLASS(TstTextureEdgeKernels)
#include "tst_textureedgekernels.moc"
