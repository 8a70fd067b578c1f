/*
 * Checks Lut, a set of three 256-entry byte tables, through each way of filling it: raw tables,
 * light and contrast, level points, and a hue, saturation and lightness shift. Tables can be
 * chained with concat(), where the object's own table is applied before the argument's. The
 * expected entries fix the arithmetic exactly, including where results are truncated, clamped or
 * wrapped, so a change in rounding shows up here. The helper entries() picks the few positions of
 * a table that a test compares.
 */
#include "LvTest.h"

#include "Lut.h"

#include <cmath>
#include <limits>

namespace {

QList<int> entries(const unsigned char *table, const QList<int> &at)
{
    QList<int> out;
    for (int i : at)
        out << table[i];
    return out;
}

bool isIdentityTable(const unsigned char *t)
{
    for (int i = 0; i < 256; ++i) {
        if (t[i] != i)
            return false;
    }
    return true;
}

} // namespace

class TstLut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructionAndConcat()
    {
        unsigned char half[256];
        for (int i = 0; i < 256; ++i)
            half[i] = static_cast<unsigned char>(i / 2);
        // A null pointer stands for an identity table, so one channel can be changed alone.
        const Lut lut(nullptr, half, nullptr);
        QVERIFY(isIdentityTable(lut.table(0)));
        QCOMPARE(entries(lut.table(1), {0, 3, 255}), QList<int>({0, 1, 127}));
        QVERIFY(isIdentityTable(lut.table(2)));
        QVERIFY(!lut.isIdentity());
        QVERIFY(Lut().isIdentity());

        // Identity on either side changes nothing.
        Lut a = lut;
        a.concat(Lut());
        QCOMPARE(a, lut);
        Lut b;
        b.concat(lut);
        QCOMPARE(b, lut);

        // This table first, then next.
        Lut light;
        light.setLight(50, 0);
        Lut negative;
        negative.setNegative();
        QCOMPARE(entries(negative.table(2), {0, 100, 255}), QList<int>({255, 155, 0}));
        Lut chain = light;
        chain.concat(negative);
        // The order is visible in the ends: 0 is lifted to 50 and then inverted to 205. Inverting
        // first would give 255 for entry 0.
        QCOMPARE(entries(chain.table(0), {0, 255}), QList<int>({205, 0}));
        // The argument is the object itself, so concat() must not read entries it has already
        // overwritten. Done in place, entry 0 would become 0 and entry 255 would then read that 0
        // instead of 255.
        negative.concat(negative);
        QVERIFY(negative.isIdentity());

        const QVariant v = QVariant::fromValue(lut);
        // The type must be known under its plain name. The fromValue() call above has registered
        // it by this point.
        QCOMPARE(QMetaType::type("Lut"), qMetaTypeId<Lut>());
        QCOMPARE(v.value<Lut>(), lut);
    }

    void makeLight_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QList<int>>("at0_128_255");
        QTest::newRow("none") << 0 << 0 << QList<int>{0, 128, 255};
        // A positive level squeezes the range into level..255: 128 becomes 50 + 128 * 205 / 255 =
        // 152.9, rounded to 153.
        QTest::newRow("lift 50") << 50 << 0 << QList<int>{50, 153, 255};
        // A negative level squeezes it into 0..255+level instead, so 128 becomes 128 * 205 / 255 =
        // 102.9, rounded to 103.
        QTest::newRow("lower 50") << -50 << 0 << QList<int>{0, 103, 205};
        QTest::newRow("lift to the limit") << 255 << 0 << QList<int>{255, 255, 255};
        // Levels past 255 in either direction act like the limit itself.
        QTest::newRow("beyond the limit") << 900 << 0 << QList<int>{255, 255, 255};
        QTest::newRow("lower to the limit") << -255 << 0 << QList<int>{0, 0, 0};
        QTest::newRow("below the limit") << -900 << 0 << QList<int>{0, 0, 0};
        // Contrast turns the line around 128, and at -100 its slope is 0.
        QTest::newRow("contrast -100 is flat") << 0 << -100 << QList<int>{128, 128, 128};
        QTest::newRow("contrast beyond -100") << 0 << -400 << QList<int>{128, 128, 128};
        // The three sampled entries equal the identity here, since the ends saturate and 128 is
        // the pivot. The slope itself is checked in contrastSlope().
        QTest::newRow("contrast 100 doubles the slope") << 0 << 100 << QList<int>{0, 128, 255};
        QTest::newRow("contrast 50") << 0 << 50 << QList<int>{0, 128, 255};
    }
    void makeLight()
    {
        QFETCH(int, level);
        QFETCH(int, contrast);
        unsigned char table[256];
        Lut::makeLight(level, contrast, table);
        QTEST(entries(table, {0, 128, 255}), "at0_128_255");
        Lut lut;
        lut.setLight(level, contrast);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(lut.table(c)), 256),
                     QByteArray(reinterpret_cast<const char *>(table), 256));
    }

    void contrastSlope()
    {
        unsigned char table[256];
        Lut::makeLight(0, 100, table);
        // Slope 2 around 128: 100 becomes 128 - 56 = 72, 64 reaches exactly 0, and 192 would be
        // 256 and is clamped.
        QCOMPARE(entries(table, {64, 100, 192, 200}), QList<int>({0, 72, 255, 255}));
        Lut::makeLight(0, 50, table);
        // Slope 1.5: 100 becomes 128 - 42 = 86, while 28 and 228 fall outside the range and are
        // clamped.
        QCOMPARE(entries(table, {28, 100, 228}), QList<int>({0, 86, 255}));
    }

    void setLevel()
    {
        Lut lut;
        const unsigned black = qRgb(10, 10, 10), white = qRgb(200, 200, 200);
        QVERIFY(lut.setLevel(black, white, qRgb(0, 0, 0), qRgb(255, 255, 255), 1.0, 2.0, 0.5));
        // Results are truncated, not rounded: 105 lies halfway between 10 and 200 and gives 127.5,
        // stored as 127. In the same way 199 gives 253.66, stored as 253.
        QCOMPARE(entries(lut.table(0), {0, 10, 105, 199, 200, 255}), QList<int>({0, 0, 127, 253, 255, 255}));
        // The builder raises t to the gamma itself: t = 0.5 -> 0.25 and 0.707.
        QCOMPARE(entries(lut.table(1), {105}), QList<int>({63}));
        QCOMPARE(entries(lut.table(2), {105}), QList<int>({180}));
        // Output points per channel, alpha ignored.
        QVERIFY(lut.setLevel(qRgba(0, 0, 0, 99), qRgb(255, 255, 255), qRgb(20, 0, 0), qRgb(220, 255, 100), 1,
                             1, 1));
        QCOMPARE(entries(lut.table(0), {0, 255}), QList<int>({20, 220}));
        QCOMPARE(entries(lut.table(2), {0, 255}), QList<int>({0, 100}));
    }

    // Each row breaks one rule on a single channel and leaves the other channels valid, so one bad
    // channel is enough for a refusal. Unlike Level::Channel, this builder does not accept an
    // output low above the output high.
    void setLevelRefusals_data()
    {
        QTest::addColumn<uint>("inLow");
        QTest::addColumn<uint>("inHigh");
        QTest::addColumn<uint>("outLow");
        QTest::addColumn<uint>("outHigh");
        QTest::addColumn<double>("gammaBlue");
        QTest::newRow("equal input points on green")
            << uint(qRgb(0, 50, 0)) << uint(qRgb(255, 50, 255)) << uint(qRgb(0, 0, 0))
            << uint(qRgb(255, 255, 255)) << 1.0;
        QTest::newRow("input low above high") << uint(qRgb(0, 0, 90)) << uint(qRgb(255, 255, 80))
                                              << uint(qRgb(0, 0, 0)) << uint(qRgb(255, 255, 255)) << 1.0;
        QTest::newRow("output low above high on red")
            << uint(qRgb(0, 0, 0)) << uint(qRgb(255, 255, 255)) << uint(qRgb(200, 0, 0))
            << uint(qRgb(100, 255, 255)) << 1.0;
        QTest::newRow("negative gamma") << uint(qRgb(0, 0, 0)) << uint(qRgb(255, 255, 255))
                                        << uint(qRgb(0, 0, 0)) << uint(qRgb(255, 255, 255)) << -0.5;
    }
    void setLevelRefusals()
    {
        QFETCH(uint, inLow);
        QFETCH(uint, inHigh);
        QFETCH(uint, outLow);
        QFETCH(uint, outHigh);
        QFETCH(double, gammaBlue);
        Lut lut;
        // Starts from a table that is not the identity, so the last check proves that a refused
        // call resets the whole object instead of leaving it untouched.
        lut.setNegative();
        QVERIFY(!lut.setLevel(inLow, inHigh, outLow, outHigh, 1.0, 1.0, gammaBlue));
        QVERIFY(lut.isIdentity());
    }

    // A NaN gamma passes the checks; its entries are defined instead of whatever
    // converting NaN to an integer gives.
    void setLevelNanGamma()
    {
        Lut lut;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(lut.setLevel(qRgb(10, 10, 10), qRgb(200, 200, 200), qRgb(5, 5, 5), qRgb(250, 250, 250), nan,
                             1.0, std::numeric_limits<double>::infinity()));
        // Gamma matters only from the low point up to just below the high point. Entries 0 and 9
        // take the output low and 200 the output high, while those between are NaN and become 0,
        // even though that is below the output low of 5.
        QCOMPARE(entries(lut.table(0), {0, 9, 10, 100, 199, 200, 255}),
                 QList<int>({5, 5, 0, 0, 0, 250, 250}));
        QCOMPARE(entries(lut.table(1), {100}), QList<int>({121}));
        // An infinite gamma is not NaN: a fraction below 1 raised to infinity is 0, so the entries
        // stay at the output low until the high point is reached.
        QCOMPARE(entries(lut.table(2), {10, 100, 199, 200}), QList<int>({5, 5, 5, 250}));
    }

    void shiftHsl()
    {
        Lut lut;
        lut.setShiftHsl(10, 0, 0, 0, 0);
        // The hue table wraps around instead of clamping: 250 + 10 = 260 becomes 4.
        QCOMPARE(entries(lut.table(0), {0, 245, 250}), QList<int>({10, 255, 4}));
        QVERIFY(isIdentityTable(lut.table(1)));
        QVERIFY(isIdentityTable(lut.table(2)));
        // The call replaces the earlier tables. Added to the previous shift, -10 would have
        // cancelled it and left 5 at 5 instead of 251.
        lut.setShiftHsl(-10, 50, -50, 0, -100);
        QCOMPARE(entries(lut.table(0), {5, 10}), QList<int>({251, 0}));
        QCOMPARE(entries(lut.table(1), {0, 255}), QList<int>({50, 255}));
        // Level -50 and contrast -100 together give a flat 128, so contrast is applied after the
        // level; the other way round, 128 would be lowered to 103.
        QCOMPARE(entries(lut.table(2), {0, 255}), QList<int>({128, 128}));
        // Whole turns of 256 drop out, so 769 acts as a shift by 1 and 255 wraps to 0.
        lut.setShiftHsl(256 * 3 + 1, 0, 0, 0, 0);
        QCOMPARE(entries(lut.table(0), {0, 255}), QList<int>({1, 0}));
    }
};

LV_TEST_CLASS(TstLut)
#include "tst_lut.moc"
