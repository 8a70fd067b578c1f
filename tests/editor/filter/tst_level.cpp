/*
 * Checks the Level adjustment from its channel setters down to the lookup tables it produces.
 * Channel values are clamped by the setters but taken as they are by fromVariant(), so the tests
 * cover both ways in and then the tables that result. Level::Channel::toLut() fills one 256-entry
 * table, and Level::toLut() combines the channels into a Lut with a table per colour. In that
 * combination channel 0 is the composite and channels 1 to 3 belong to the colours. The variant
 * and JSON tests check that a level survives being stored and read back.
 */
#include "LvTest.h"

#include "JsonConverter.h"
#include "Level.h"

#include <limits>

class TstLevel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultIsIdentity()
    {
        Level level;
        QCOMPARE(level.channelCount(), 4);
        QVERIFY(level.isIdentity());
        const QVariantMap form = level.toVariant().toMap();
        QCOMPARE(form.value("n"), QVariant(4));
        const QVariantList channels = form.value("c").toList();
        QCOMPARE(channels.size(), 4);
        const QVariantMap c = channels.at(3).toMap();
        // The stored type is pinned as float, not just the value, since toFloat() would convert a
        // double or an int as well.
        QCOMPARE(c.value("gamma").userType(), int(QMetaType::Float));
        QCOMPARE(c.value("gamma").toFloat(), 1.0f);
        QCOMPARE(c.value("inputHigh").toFloat(), 255.0f);
        QCOMPARE(c.value("outputLow").toFloat(), 0.0f);
    }

    void settersKeepTheRanges()
    {
        Level::Channel c;
        c.setInputLow(300);
        QCOMPARE(c.inputLow(), 255.0f);
        Level::Channel d;
        d.setInputLow(100);
        d.setInputHigh(-5);
        // The high point is limited by the current low point, not by 0: with low at 100, a request
        // for -5 ends at 100.
        QCOMPARE(d.inputHigh(), 100.0f);
        // The output points are clamped to 0..255 independently of each other, so low may lie
        // above high. That is how an inverted channel is expressed.
        d.setOutputLow(300);
        d.setOutputHigh(-1);
        QCOMPARE(d.outputLow(), 255.0f);
        QCOMPARE(d.outputHigh(), 0.0f);
        QVERIFY(!d.isIdentity());
        // reset() returns whether it changed anything, so the second call below, on a channel
        // already at its defaults, returns false.
        QVERIFY(d.reset());
        QVERIFY(d.isIdentity());
        QCOMPARE(d.gammaLinear(), 127.5f);
        QVERIFY(!d.reset());
    }

    // gammaLinear() expresses gamma as a position between the input points: the middle plus half
    // the width times log10(1/gamma). For 0..255, gamma 1 sits at 127.5, gamma 10 at 0 and gamma
    // 0.1 at 255.
    void gammaAndItsPosition()
    {
        Level::Channel c;
        QCOMPARE(c.gammaLinear(), 127.5f);
        c.setGamma(10.0f);
        // log10(1/10) = -1: the midtone sits at the input low point.
        QVERIFY(qAbs(c.gammaLinear() - 0.0f) < 1e-4f);
        c.setGammaLinear(255.0f);
        QCOMPARE(c.gamma(), 0.1f);
        // Positions outside the input range are clamped to it, here from 400 to 255.
        c.setGammaLinear(400.0f);
        QCOMPARE(c.gammaLinear(), 255.0f);

        // With both input points at 0 the range has no width and a position cannot be turned into
        // a gamma. The position stays at the shared point and the gamma set earlier is kept.
        Level::Channel flat;
        flat.setInputHigh(0.0f);
        flat.setGamma(2.0f);
        flat.setGammaLinear(10.0f);
        QCOMPARE(flat.gammaLinear(), 0.0f);
        QCOMPARE(flat.gamma(), 2.0f);
    }

    void variantForm()
    {
        Level level;
        level.channel(1)->setGamma(1.5f);
        level.channel(2)->setInputLow(20);
        Level back;
        back.fromVariant(level.toVariant());
        QCOMPARE(back, level);
        QCOMPARE(back.channel(1)->gammaLinear(), level.channel(1)->gammaLinear());

        // Values are read without clamping; missing keys take their defaults.
        Level one;
        one.fromVariant(QVariantMap{{"n", 1}, {"c", QVariantList{QVariantMap{{"inputLow", -40.0}, {"gamma", 2}}}}});
        QCOMPARE(one.channelCount(), 1);
        QCOMPARE(one.channel(0)->inputLow(), -40.0f);
        QCOMPARE(one.channel(0)->gamma(), 2.0f);
        QCOMPARE(one.channel(0)->outputHigh(), 255.0f);

        // Counts of 5 and -1 give four default channels. Starting from a modified level shows that
        // the old channel values are dropped too.
        for (int n : {5, -1}) {
            Level kept = level;
            kept.fromVariant(QVariantMap{{"n", n}});
            QCOMPARE(kept.channelCount(), 4);
            QVERIFY(kept.isIdentity());
        }
    }

    void channelTable()
    {
        unsigned char t[256];
        Level::Channel c;
        c.toLut(t);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), i);
        Level::Channel inverted;
        inverted.setOutputLow(255);
        inverted.setOutputHigh(0);
        inverted.toLut(t);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), 255 - i);
        Level::Channel range;
        range.setInputHigh(200);
        range.setInputLow(50);
        range.setOutputLow(10);
        // Inputs outside 50..200 take the nearest output point, hence 10 at entry 0 and 255 at
        // entry 255.
        range.toLut(t);
        // 125 is the middle of 50..200: 0.5 * 245 + 10 + 0.5 rounds to 133.
        QCOMPARE(QList<int>({t[0], t[50], t[125], t[200], t[255]}), QList<int>({10, 10, 133, 255, 255}));
        // The exponent is 1/gamma, so a gamma above 1 lifts the midtones: entry 125 goes from 133
        // to 183.
        range.setGamma(2.0f);
        range.toLut(t);
        // sqrt(0.5) * 245 + 10 = 183.2
        QCOMPARE(int(t[125]), 183);
        // Equal input points: no division, inputs above the point map to the top.
        Level::Channel step;
        step.setInputLow(100);
        step.setInputHigh(100);
        step.toLut(t);
        // The shared point itself still maps to the output low: 100 gives 0 and 101 gives 255.
        QCOMPARE(QList<int>({t[100], t[101], t[255]}), QList<int>({0, 255, 255}));
    }

    // Values from history and project files are read unclamped; the tables they
    // give are still defined.
    void hostileValuesGiveDefinedTables_data()
    {
        QTest::addColumn<QVariantMap>("channel");
        QTest::addColumn<QList<int>>("at0_1_128_255");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Entries that work out to NaN become 0. The top entry survives because 1 raised to any
        // power is 1, even when the power is NaN.
        QTest::newRow("NaN gamma") << QVariantMap{{"gamma", nan}} << QList<int>{0, 0, 0, 255};
        // The exponent is -1, so entry 0 becomes infinite and the others reach 255 or more; all
        // clamp to 255.
        QTest::newRow("negative gamma") << QVariantMap{{"gamma", -1.0}} << QList<int>{255, 255, 255, 255};
        QTest::newRow("NaN input low") << QVariantMap{{"inputLow", nan}} << QList<int>{0, 0, 0, 0};
        // Entry 0 multiplies zero by infinity, which is NaN and becomes 0; the remaining entries
        // are infinite and clamp to 255.
        QTest::newRow("infinite output high") << QVariantMap{{"outputHigh", inf}} << QList<int>{0, 255, 255, 255};
        // The line from 1e30 to -1e30 crosses zero just below the middle entry, so 1 is still far
        // above 255 while 128 is already negative.
        QTest::newRow("huge outputs") << QVariantMap{{"outputLow", 1e30}, {"outputHigh", -1e30}}
                                      << QList<int>{255, 255, 0, 0};
        // Clamping applies to the result, not to the output point: entry 1 is 600 / 255 = 2.35,
        // giving 2, while 128 would be 301.
        QTest::newRow("output beyond 255") << QVariantMap{{"outputHigh", 600.0}} << QList<int>{0, 2, 255, 255};
    }
    void hostileValuesGiveDefinedTables()
    {
        QFETCH(QVariantMap, channel);
        Level level;
        level.fromVariant(QVariantMap{{"n", 1}, {"c", QVariantList{channel}}});
        const Lut lut = level.toLut();
        const unsigned char *t = lut.table(0);
        QTEST(QList<int>({t[0], t[1], t[128], t[255]}), "at0_1_128_255");
    }

    void levelTable()
    {
        QVERIFY(Level().toLut().isIdentity());
        Level none;
        none.setChannelCount(0);
        QVERIFY(none.toLut().isIdentity());

        // One channel acts on all three colours.
        Level one;
        one.setChannelCount(1);
        one.channel(0)->setOutputHigh(127);
        Lut lut = one.toLut();
        for (int c = 0; c < 3; ++c)
            QCOMPARE(int(lut.table(c)[255]), 127);

        // Four: each colour, then the composite.
        Level four;
        four.channel(0)->setOutputHigh(127);
        four.channel(1)->setOutputLow(255);
        four.channel(1)->setOutputHigh(0);
        lut = four.toLut();
        // Channel 1 inverts red and channel 0 then halves the result: red 0 becomes 255, then 127.
        // Green and blue pass through the composite alone.
        QCOMPARE(QList<int>({lut.table(0)[0], lut.table(0)[255], lut.table(1)[255], lut.table(2)[0]}),
                 QList<int>({127, 0, 127, 0}));

        // Two: the missing colours stay the identity, without the composite.
        Level two;
        two.setChannelCount(2);
        two.channel(0)->setOutputHigh(127);
        two.channel(1)->setOutputHigh(200);
        lut = two.toLut();
        // Red goes through its own channel first, 255 to 200, then through the composite: 200 *
        // 127 / 255 = 99.6, rounded to 100.
        QCOMPARE(int(lut.table(0)[255]), 100);
        QCOMPARE(int(lut.table(1)[255]), 255);
        QCOMPARE(int(lut.table(2)[200]), 200);
    }

    void typedJson()
    {
        Level level;
        level.setChannelCount(2);
        level.channel(1)->setOutputHigh(200);
        const QString text = JsonConverter::mapToJsonString({{"l", QVariant::fromValue(level)}}, true, nullptr);
        QVERIFY(text.startsWith(QStringLiteral("{\"l\":{\"_t\":\"level\",\"_v\":{\"_t\":\"map\"")));
        // Floats are written as strings inside a typed wrapper, so their type survives the round
        // trip.
        QVERIFY(text.contains(QStringLiteral("\"outputHigh\":{\"_t\":\"float\",\"_v\":\"200\"}")));
        const QVariant back = JsonConverter::jsonStringToMap(text, nullptr).value("l");
        QCOMPARE(back.userType(), qMetaTypeId<Level>());
        QCOMPARE(back.value<Level>(), level);
        QString alias = text;
        // The reader accepts the capitalised type tag as well. The quotes in the pattern restrict
        // the replacement to a complete string.
        alias.replace(QStringLiteral("\"level\""), QStringLiteral("\"Level\""));
        QCOMPARE(JsonConverter::jsonStringToMap(alias, nullptr).value("l").value<Level>(), level);
    }
};

LV_TEST_CLASS(TstLevel)
#include "tst_level.moc"
