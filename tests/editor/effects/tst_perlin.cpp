// Perlin noise: the octaves of the turbulence, zeros on the lattice, tables that
// follow the generator's seed, and the offset that wraps negative coordinates.
#include "LvTest.h"

#include "FilterPerlinNoiseEngine.h"
#include "KernelRandom.h"

#include <cmath>
#include <cstring>

namespace {

bool perlinSameTables(const FilterPerlinNoiseEngine &a, const FilterPerlinNoiseEngine &b)
{
    const int n = FilterPerlinNoiseEngine::kTableLength;
    return std::memcmp(a.permutation(), b.permutation(), sizeof(int) * n) == 0
           && std::memcmp(a.gradients1(), b.gradients1(), sizeof(float) * n) == 0
           && std::memcmp(a.gradients3(), b.gradients3(), sizeof(float) * n * 3) == 0;
}

} // namespace

class TstPerlin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turbulenceOctaves()
    {
        KernelRandom::seed(345);
        FilterPerlinNoiseEngine engine;
        engine.init();
        const float points[][3] = {{0.37f, 0.81f, 12.5f}, {1.3f, 0.2f, 50.25f}, {-3.7f, 2.9f, 0.6f}};
        for (const auto &p : points) {
            QCOMPARE(engine.turbulence3(p[0], p[1], p[2], 0.5f), 0.0f);
            QCOMPARE(engine.turbulence2(p[0], p[1], 0.99f), 0.0f);
            float four = 0;
            for (float f : {1.0f, 2.0f, 4.0f, 8.0f})
                four += std::fabs(engine.noise3(f * p[0], f * p[1], f * p[2])) / f;
            QCOMPARE(engine.turbulence3(p[0], p[1], p[2], 8.0f), four);
            QCOMPARE(engine.turbulence3(p[0], p[1], p[2], 9.0f), four);
            QCOMPARE(engine.turbulence3(p[0], p[1], p[2], 15.9f), four);
            QVERIFY(engine.turbulence3(p[0], p[1], p[2], 16.0f) != four);
            QCOMPARE(engine.turbulence3(p[0], p[1], p[2], 1.0f), std::fabs(engine.noise3(p[0], p[1], p[2])));
        }
        // An unbounded maximum still ends.
        QVERIFY(std::isfinite(engine.turbulence3(0.3f, 0.4f, 0.5f, INFINITY)));
    }

    void zeroOnTheLattice()
    {
        KernelRandom::seed(7);
        FilterPerlinNoiseEngine engine;
        for (int i : {-300, -1, 0, 1, 17, 255, 256, 4000}) {
            QCOMPARE(engine.noise1(float(i)), 0.0f);
            QCOMPARE(engine.noise2(float(i), float(3 - i)), 0.0f);
            QCOMPARE(engine.noise3(float(i), float(2 * i), float(5)), 0.0f);
        }
        // Between lattice points the noise is not flat, and stays within its scale.
        int nonZero = 0;
        for (int i = 0; i < 200; ++i) {
            const float v = engine.noise3(i * 0.137f, i * 0.071f + 0.5f, 0.3f);
            nonZero += v != 0.0f;
            QVERIFY(std::fabs(v) <= 1.5f * 1.8f);
        }
        QVERIFY(nonZero > 190);
    }

    void tablesFollowTheSeed()
    {
        KernelRandom::seed(345);
        FilterPerlinNoiseEngine a;
        a.init();
        KernelRandom::seed(345);
        FilterPerlinNoiseEngine b;
        b.init();
        QVERIFY(perlinSameTables(a, b));
        QCOMPARE(a.noise3(0.3f, 0.7f, 2.2f), b.noise3(0.3f, 0.7f, 2.2f));

        // A lazy build on first use takes the same draws as init().
        KernelRandom::seed(345);
        FilterPerlinNoiseEngine lazy;
        QVERIFY(!lazy.isInitialized());
        QCOMPARE(lazy.noise2(0.3f, 0.7f), a.noise2(0.3f, 0.7f));
        QVERIFY(perlinSameTables(a, lazy));

        // A second init() takes the next draws.
        b.init();
        QVERIFY(!perlinSameTables(a, b));

        // The permutation holds every entry once and repeats its start; gradients
        // are of unit length.
        QList<int> entries;
        for (int i = 0; i < FilterPerlinNoiseEngine::kEntries; ++i)
            entries << a.permutation()[i];
        std::sort(entries.begin(), entries.end());
        for (int i = 0; i < FilterPerlinNoiseEngine::kEntries; ++i)
            QCOMPARE(entries[i], i);
        for (int i = 0; i < FilterPerlinNoiseEngine::kEntries + 2; ++i) {
            QCOMPARE(a.permutation()[256 + i], a.permutation()[i]);
            const float *g = a.gradients3() + 3 * i;
            QVERIFY(std::fabs(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] - 1.0f) < 1e-5f);
            QVERIFY(std::fabs(a.gradients1()[i]) <= 1.0f);
        }
    }

    void negativeCoordinatesWrap()
    {
        KernelRandom::seed(11);
        FilterPerlinNoiseEngine engine;
        engine.init();
        // -100.25 + 4096 and 3995.75 + 4096 lie 4096 (16 x 256) apart.
        QCOMPARE(engine.noise1(-100.25f), engine.noise1(3995.75f));
        QCOMPARE(engine.noise2(-100.25f, 7.5f), engine.noise2(3995.75f, 7.5f));
        QCOMPARE(engine.noise3(2.25f, -100.25f, 0.5f), engine.noise3(2.25f, 3995.75f, 0.5f));
        QCOMPARE(engine.noise3(-0.75f, 1.5f, 0.5f), engine.noise3(255.25f, 1.5f, 0.5f));
        // Far outside the lattice the noise is still a number.
        QVERIFY(std::isfinite(engine.noise3(3.0e10f, NAN, -1.0e12f)));
    }
};

LV_TEST_CLASS(TstPerlin)
#include "tst_perlin.moc"
