/*
 * Checks tone curves, which are channels of input-to-output points, from editing through storage
 * to the lookup tables they produce. Most slots edit the points of a default curve, pass it
 * through a variant, ACV bytes or typed JSON and compare what comes back. Reads that must fail
 * start from an edited curve, so that leftover points would show. The spline is tested alone
 * first, then through curveToLut and toLut, where rounding, strength and the order of the channels
 * come in.
 */
#include "LvTest.h"

#include "Curve.h"
#include "JsonConverter.h"
#include "SplineInterpolator.h"

#include <QDir>
#include <QJsonDocument>

#include <cstring>
#include <limits>

class TstCurve : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultIsIdentity()
    {
        Curve curve;
        QCOMPARE(curve.channelCount(), 4);
        QVERIFY(curve.isIdentity());
        // An index outside the channels gives a null pointer, so callers with an unchecked index
        // have to test the result.
        QVERIFY(!curve.channel(4));
        QVERIFY(!curve.channel(-1));
        Curve::Channel *c = curve.channel(2);
        // The new point lies on the diagonal and leaves the shape alone, yet the curve no longer
        // counts as identity: the points are compared, not the line they draw.
        c->points.insert(128, 128);
        QVERIFY(!curve.isIdentity());
        // reset tells whether it changed anything, so a second call in a row returns false.
        QVERIFY(c->reset());
        QVERIFY(!c->reset());
        QVERIFY(curve.isIdentity());
    }

    void copiesAreIndependent()
    {
        Curve a;
        Curve b = a;
        // The edit goes through a pointer into b, so a must not share its channels with the copy.
        b.channel(0)->points.insert(10, 20);
        QVERIFY(a.isIdentity());
        QVERIFY(a != b);
    }

    // A point may move up to one step short of its neighbours: 128 between 64 and 200 has the
    // range 65 to 199. The outermost points are bounded by 0 and 255 instead.
    void movableRange_data()
    {
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("inner") << QList<int>{0, 64, 128, 200, 255} << 128 << true << 65 << 199;
        QTest::newRow("last") << QList<int>{0, 255} << 255 << true << 1 << 255;
        QTest::newRow("first") << QList<int>{0, 255} << 0 << true << 0 << 254;
        QTest::newRow("not a point") << QList<int>{0, 255} << 100 << false << 100 << 100;
    }
    void movableRange()
    {
        QFETCH(QList<int>, xs);
        QFETCH(int, x);
        Curve::Channel c;
        c.points.clear();
        for (int k : xs)
            c.points.insert(k, k);
        // No row expects -1, so a bound that is not written fails. For an x without a point both
        // bounds come back as x itself.
        int low = -1, high = -1;
        // The expected return value depends on the row's name, so the row "not a point" cannot be
        // renamed alone.
        QCOMPARE(c.findMovableRange(x, low, high), QTest::currentDataTag() != QByteArray("not a point"));
        QTEST(low, "low");
        QTEST(high, "high");
    }

    void channelText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::newRow("default") << "0,0,255,255" << "0,0,255,255";
        // Channel text lists input, output pairs. A pair with a number outside 0 to 255 is left
        // out and the others stay.
        QTest::newRow("out of range pair dropped") << "0,0,300,300,255,255" << "0,0,255,255";
        QTest::newRow("three parts") << "0,0,255" << "0,0,255,255";
        // An odd number of parts discards the whole text for the default channel; the sound pair
        // 10,10 is not kept.
        QTest::newRow("odd parts") << "0,0,10,10,255" << "0,0,255,255";
        // Here the text has whole pairs, both out of range, so the channel ends up without points
        // rather than with the default ones.
        QTest::newRow("all dropped") << "-1,0,256,3" << "";
        // Points are kept in a map by input, so they are written in ascending order whatever order
        // they were read in.
        QTest::newRow("sorted") << "255,200,0,30,100,90" << "0,30,100,90,255,200";
        QTest::newRow("not numbers") << "a,b,255,255" << "0,0,255,255";
    }
    void channelText()
    {
        QFETCH(QString, text);
        Curve::Channel c;
        c.fromVariant(text);
        QTEST(c.toVariant().toString(), "back");
    }

    void variantForm()
    {
        Curve curve;
        curve.channel(1)->points.insert(100, 140);
        const QVariantMap form = curve.toVariant().toMap();
        // The map holds the channel count under "n" and one text per channel under "c".
        QCOMPARE(form.value("n"), QVariant(4));
        QCOMPARE(form.value("c").toList().at(1), QVariant(QStringLiteral("0,0,100,140,255,255")));
        Curve back;
        back.fromVariant(form);
        QCOMPARE(back, curve);

        Curve two;
        two.fromVariant(QVariantMap{{"n", 2}, {"c", QVariantList{"0,10,255,255", "0,0,255,0"}}});
        QCOMPARE(two.channelCount(), 2);
        QCOMPARE(two.channel(1)->points.value(255), 0);

        // A map without "n" leaves no channels; a count above 4 leaves the channels reset.
        Curve none = curve;
        none.fromVariant(QVariantMap());
        QCOMPARE(none.channelCount(), 0);
        // With no channels at all there is nothing that departs from the identity.
        QVERIFY(none.isIdentity());
        Curve five = curve;
        five.fromVariant(QVariantMap{{"n", 5}, {"c", QVariantList{}}});
        QCOMPARE(five.channelCount(), 4);
        // five began as a copy of curve, with an extra point in channel 1, so identity here shows
        // that the channels really were reset.
        QVERIFY(five.isIdentity());
        // A channel list of the wrong length keeps default channels.
        Curve wrong = curve;
        wrong.fromVariant(QVariantMap{{"n", 3}, {"c", QVariantList{"0,5,255,255"}}});
        QCOMPARE(wrong.channelCount(), 3);
        QVERIFY(wrong.isIdentity());
    }

    void defaultAcvData()
    {
        // The words are big-endian 16-bit: version 4 and four curves, then for each curve a count
        // of 2 and the points 0, 0 and 255, 255. That makes 4 + 4 * 10 = 44 bytes.
        const QByteArray golden = QByteArray::fromHex("00040004" + QByteArray("0002000000000" "0ff00ff").repeated(4));
        QCOMPARE(golden.size(), 44);
        QCOMPARE(Curve().toAcvData(), golden);
        Curve read;
        read.channel(1)->points.insert(40, 50);
        QVERIFY(read.fromAcvData(golden));
        QCOMPARE(read, Curve());
        // Version 1 reads alike; version 2 is refused and leaves four default channels.
        QByteArray v1 = golden;
        // Byte 1 is the low byte of the version word; the high byte stays 0.
        v1[1] = 1;
        QVERIFY(read.fromAcvData(v1));
        QByteArray v2 = golden;
        v2[1] = 2;
        Curve two;
        // Starting from two channels shows that the refused read restores the channel count as
        // well as the points.
        two.setChannelCount(2);
        two.channel(1)->points.insert(40, 50);
        QVERIFY(!two.fromAcvData(v2));
        QCOMPARE(two, Curve());
    }

    void acvRoundTrip()
    {
        Curve curve;
        curve.channel(0)->points.insert(64, 90);
        curve.channel(2)->points = {{0, 30}, {100, 120}, {200, 180}, {255, 240}};
        // This channel has no point at input 0, and reading must not add one.
        curve.channel(3)->points = {{10, 0}, {255, 255}};
        const QByteArray data = curve.toAcvData();
        // A header of 4 bytes, then per curve 2 for the count and 4 for each point, with 3, 2, 4
        // and 2 points: 56 bytes.
        QCOMPARE(data.size(), 4 + (2 + 3 * 4) + (2 + 2 * 4) + (2 + 4 * 4) + (2 + 2 * 4));
        // Points as (output, input), ascending input.
        QCOMPARE(data.mid(4, 14), QByteArray::fromHex("0003" "00000000" "005a0040" "00ff00ff"));
        Curve back;
        QVERIFY(back.fromAcvData(data));
        QCOMPARE(back, curve);

        // A curve of fewer channels writes default curves for the missing ones.
        Curve one;
        one.setChannelCount(1);
        one.channel(0)->points.insert(64, 90);
        Curve expected;
        expected.channel(0)->points.insert(64, 90);
        QCOMPARE(one.toAcvData(), expected.toAcvData());
    }

    void acvReading()
    {
        // Writes each number as a big-endian 16-bit word. Masking the low byte lets counts above
        // 32767, such as 60000, pass unchanged.
        auto words = [](const QList<int> &w) {
            QByteArray out;
            for (int v : w) {
                out.append(char(v >> 8));
                out.append(char(v & 255));
            }
            return out;
        };
        // Each default curve is five words, so mid(5) drops the first curve and mid(0, 15) the
        // last, leaving room for a faulty one.
        const QList<int> fourDefault = {2, 0, 0, 255, 255, 2, 0, 0, 255, 255, 2, 0, 0, 255, 255, 2, 0, 0, 255, 255};

        // An out-of-range point (output 300, input 400) reads as 255 -> 255; a later
        // pair with the same input replaces the earlier one.
        Curve curve;
        // The first curve has four pairs, output first. The last three all end up at input 255,
        // with outputs 255, 77 and 99 in turn, so two points remain.
        QVERIFY(curve.fromAcvData(words(QList<int>{4, 4, 4, 0, 0, 300, 400, 77, 255, 99, 255} + fourDefault.mid(5))));
        QCOMPARE(curve.channel(0)->points, (QMap<int, int>{{0, 0}, {255, 99}}));

        // Five curves: the fifth is ignored.
        QVERIFY(curve.fromAcvData(words(QList<int>{4, 5} + fourDefault + QList<int>{2, 0, 255, 255, 0})));
        QCOMPARE(curve, Curve());

        // Refused: too few curves, a count below two, an odd size, a point list that
        // runs past the end.
        const QList<QByteArray> bad = {
            words(QList<int>{4, 3} + fourDefault),
            words(QList<int>{4, 4} + fourDefault.mid(0, 15) + QList<int>{1, 0, 0, 0, 0}),
            words(QList<int>{4, 4, 1, 0, 0} + fourDefault.mid(5) + QList<int>{0, 0}),
            words(QList<int>{4, 4} + fourDefault) + QByteArray(1, 0),
            words(QList<int>{4, 4, 9} + fourDefault.mid(1)),
            words(QList<int>{4, 4} + fourDefault.mid(0, 15) + QList<int>{60000, 0, 0, 255, 255}),
        };
        // Both curves with a count of 1 are padded to the 22 words of a default file, so their
        // size cannot be the reason for refusal. The count of 9 uses up 18 of the 19 words after
        // it, which leaves 255 as the next count with no points behind it.
        for (const QByteArray &data : bad) {
            Curve c;
            c.channel(0)->points.insert(5, 5);
            QVERIFY2(!c.fromAcvData(data), data.toHex().constData());
            QCOMPARE(c, Curve());
        }

        // Every truncation of a valid file is refused.
        Curve longer;
        longer.channel(3)->points.insert(128, 100);
        const QByteArray full = longer.toAcvData();
        QVERIFY(Curve().fromAcvData(full));
        // This covers the empty file and cuts inside the header, inside a point and between two
        // curves; the loop after it does the same for the 44 default bytes.
        for (int n = 0; n < full.size(); ++n)
            QVERIFY2(!Curve().fromAcvData(full.left(n)), qPrintable(QString::number(n)));
        for (int n = 0; n < 44; ++n)
            QVERIFY(!Curve().fromAcvData(Curve().toAcvData().left(n)));
    }

    void acvFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.acv");
        Curve curve;
        curve.channel(1)->points.insert(90, 140);
        QVERIFY(curve.toAcvFile(path));
        QCOMPARE(LvTest::readFile(path), curve.toAcvData());
        Curve read;
        QVERIFY(read.fromAcvFile(path));
        QCOMPARE(read, curve);

        // A file that cannot be opened resets the channels it has.
        Curve two;
        two.setChannelCount(2);
        two.channel(1)->points.insert(3, 4);
        QVERIFY(!two.fromAcvFile(dir.filePath("missing.acv")));
        // Unlike refused contents, which give back four default channels, a file that cannot be
        // opened keeps the count of two.
        QCOMPARE(two.channelCount(), 2);
        QVERIFY(two.isIdentity());

        // A file above 1 MiB is refused unread, even when it starts like a curve file.
        const QString big = dir.filePath("big.acv");
        // The zeros alone fill 1 MiB, so the curve data in front pushes the file over the limit.
        QVERIFY(LvTest::writeFile(big, curve.toAcvData() + QByteArray(1024 * 1024, '\0')));
        QVERIFY(!read.fromAcvFile(big));
        QCOMPARE(read, Curve());
        const QByteArray data = curve.toAcvData();
        // Padded to exactly 1 MiB the file is still read: the limit is inclusive, and bytes after
        // the last curve are ignored.
        QVERIFY(LvTest::writeFile(big, data + QByteArray(1024 * 1024 - data.size(), '\0')));
        QVERIFY(read.fromAcvFile(big));
        QCOMPARE(read, curve);

        // Nothing can be written there.
        QVERIFY(!curve.toAcvFile(dir.filePath("no/such/folder/tone.acv")));
    }

    // A save that fails part way leaves the old file as it was.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.acv");
        Curve old;
        old.channel(0)->points.insert(100, 60);
        QVERIFY(old.toAcvFile(path));
        const QByteArray before = LvTest::readFile(path);

        // All 256 inputs in each channel make 4 + 4 * (2 + 256 * 4) = 4108 bytes, well above the
        // limit of 1024 set below, so the save cannot complete.
        Curve dense;
        for (int c = 0; c < 4; ++c) {
            for (int x = 0; x < 256; ++x)
                dense.channel(c)->points.insert(x, 255 - x);
        }
        QVERIFY(dense.toAcvData().size() > 4000);
        {
            // The inner block ends the limit before the later save, which writes the same 4108
            // bytes and has to succeed.
            LvTest::FileSizeLimit limit(1024);
            QVERIFY(limit.isSet());
            QVERIFY(!dense.toAcvFile(path));
        }
        QCOMPARE(LvTest::readFile(path), before);
        // Hidden files are listed too, so a partly written temporary file left in the folder would
        // be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tone.acv"});
        QVERIFY(dense.toAcvFile(path));
        Curve back;
        QVERIFY(back.fromAcvFile(path));
        QCOMPARE(back, dense);
    }

    void spline()
    {
        SplineInterpolator s;
        // With no knot, or only one, there is no line to follow and the input is returned as it
        // is.
        QCOMPARE(s.interpolate(17.5), 17.5);
        s.add(100, 40);
        QCOMPARE(s.interpolate(3.0), 3.0);
        s.add(200, 90);
        // Two knots: a straight line, flat beyond the ends.
        QCOMPARE(s.interpolate(150), 65.0);
        QCOMPARE(s.interpolate(0), 40.0);
        QCOMPARE(s.interpolate(300), 90.0);
        s.clear();
        // The knots are added out of order; the spline has to sort them by x before it can work
        // out its segments.
        s.add(2, 0);
        s.add(0, 0);
        s.add(1, 5);
        s.add(1, 1); // replaces the knot at 1
        // The natural spline through (0, 0), (1, 1), (2, 0): y'' = -3 at 1.
        QCOMPARE(s.interpolate(1), 1.0);
        // The straight line gives 0.5 here, and the curvature of -3 at the middle knot adds 3 / 16
        // = 0.1875.
        QCOMPARE(s.interpolate(0.5), 0.6875);
        QCOMPARE(s.interpolate(1.5), 0.6875);
        QCOMPARE(s.interpolate(-1), 0.0);
        SplineInterpolator copy = s;
        copy.add(3, 3);
        // 2.5 lies beyond the last knot of s, so its end value of 0 holds; in the copy it lies
        // between two knots.
        QCOMPARE(s.interpolate(2.5), 0.0);
        QVERIFY(copy.interpolate(2.5) != 0.0);
    }

    void curveTables()
    {
        const Curve curve;
        unsigned char t[256];
        QVERIFY(curve.curveToLut({{0, 0}, {255, 255}}, t, 1.0));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), i);
        QVERIFY(curve.curveToLut({{0, 255}, {255, 0}}, t, 1.0));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), 255 - i);
        // Strength 0 is no change whatever the points; 0.5 halfway.
        QVERIFY(curve.curveToLut({{0, 255}, {90, 3}, {255, 0}}, t, 0.0));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), i);
        QVERIFY(curve.curveToLut({{0, 255}, {255, 0}}, t, 0.5));
        // Strength mixes input and curve: input 100 gives 100 + 0.5 * (155 - 100) = 127.5, and
        // both ends give 127.5 as well. Halves are rounded up to 128.
        QCOMPARE(QList<int>({t[0], t[100], t[255]}), QList<int>({128, 128, 128}));
        // Exaggerated beyond the ends is clamped.
        QVERIFY(curve.curveToLut({{0, 0}, {128, 200}, {255, 255}}, t, 1.5));
        // Strength above 1 goes past the curve: 128 + 1.5 * (200 - 128) = 236.
        QCOMPARE(QList<int>({t[0], t[128], t[255]}), QList<int>({0, 236, 255}));
        // Fewer than two points leave the table as it was.
        std::memset(t, 7, sizeof t);
        QVERIFY(!curve.curveToLut({{10, 10}}, t, 1.0));
        QCOMPARE(int(t[200]), 7);
        // A NaN strength gives a defined table.
        QVERIFY(curve.curveToLut({{0, 255}, {255, 0}}, t, std::numeric_limits<double>::quiet_NaN()));
        // Entry 9 is 0, neither the 9 of an unchanged table nor the 246 of the full curve.
        QCOMPARE(int(t[9]), 0);
    }

    void curveToLut()
    {
        QVERIFY(Curve().toLut().isIdentity());
        Curve none;
        none.fromVariant(QVariantMap());
        // A curve without channels, composite included, still has to give a usable table.
        QVERIFY(none.toLut().isIdentity());

        Curve composite;
        composite.channel(0)->points = {{0, 255}, {255, 0}};
        Lut lut = composite.toLut();
        // Channel 0 is the composite and acts on all three tables: 255 - 10 = 245.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(int(lut.table(c)[10]), 245);

        // Colour curves first, then the composite; a colour channel without two
        // points stays the identity.
        Curve both = composite;
        // Channels 1 to 3 feed tables 0 to 2. A constant 100 followed by the inverting composite
        // gives 155; in the reverse order it would stay 100.
        both.channel(1)->points = {{0, 100}, {255, 100}};
        both.channel(3)->points = {{9, 9}};
        lut = both.toLut();
        // Table 1 has 245 at entry 10 from the composite alone. Table 2 keeps 10, so with too few
        // points in channel 3 the composite is not applied there either.
        QCOMPARE(QList<int>({lut.table(0)[0], lut.table(0)[255], lut.table(1)[10], lut.table(2)[10]}),
                 QList<int>({155, 155, 245, 10}));
    }

    void typedJson()
    {
        Curve curve;
        curve.setChannelCount(1);
        curve.channel(0)->points.insert(64, 80);
        const QJsonObject o = JsonConverter::convertVariantToJson(QVariant::fromValue(curve), "c", nullptr);
        // Each level is wrapped as a type "_t" and a value "_v", and the count is written as a
        // string. The bytes can be compared because QJsonObject keeps its keys sorted.
        QCOMPARE(QJsonDocument(o).toJson(QJsonDocument::Compact),
                 QByteArray("{\"_t\":\"curve\",\"_v\":{\"_t\":\"map\",\"_v\":{\"c\":{\"_t\":\"list\",\"_v\":"
                            "[{\"_t\":\"string\",\"_v\":\"0,0,64,80,255,255\"}]},\"n\":{\"_t\":\"int\",\"_v\":\"1\"}}}}"));
        const QVariant back = JsonConverter::convertJsonToVariant(o, nullptr);
        // The type is checked first because value<Curve>() on some other type would quietly return
        // a default curve.
        QCOMPARE(back.userType(), qMetaTypeId<Curve>());
        QCOMPARE(back.value<Curve>(), curve);

        // Both spellings read alike; a "_v" that is not an object gives a default curve.
        QJsonObject alias = o;
        alias.insert("_t", "Curve");
        QCOMPARE(JsonConverter::convertJsonToVariant(alias, nullptr).value<Curve>(), curve);
        const QVariant bare = JsonConverter::convertJsonToVariant(QJsonObject{{"_t", "curve"}, {"_v", 1}}, nullptr);
        // A default curve is the expected result here, so this type check is what tells it from a
        // failed conversion.
        QCOMPARE(bare.userType(), qMetaTypeId<Curve>());
        QCOMPARE(bare.value<Curve>(), Curve());
    }
};

LV_TEST_CLASS(TstCurve)
#include "tst_curve.moc"
