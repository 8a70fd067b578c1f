#include "LvTest.h"

#include "Curve.h"
#include "JsonConverter.h"

#include <QJsonDocument>

class TstCurve : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultIsIdentity()
    {
        Curve curve;
        QCOMPARE(curve.channelCount(), 4);
        QVERIFY(curve.isIdentity());
        QVERIFY(!curve.channel(4));
        QVERIFY(!curve.channel(-1));
        Curve::Channel *c = curve.channel(2);
        c->points.insert(128, 128);
        QVERIFY(!curve.isIdentity());
        QVERIFY(c->reset());
        QVERIFY(!c->reset());
        QVERIFY(curve.isIdentity());
    }

    void copiesAreIndependent()
    {
        Curve a;
        Curve b = a;
        b.channel(0)->points.insert(10, 20);
        QVERIFY(a.isIdentity());
        QVERIFY(a != b);
    }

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
        int low = -1, high = -1;
        QCOMPARE(c.findMovableRange(x, low, high), QTest::currentDataTag() != QByteArray("not a point"));
        QTEST(low, "low");
        QTEST(high, "high");
    }

    void channelText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::newRow("default") << "0,0,255,255" << "0,0,255,255";
        QTest::newRow("out of range pair dropped") << "0,0,300,300,255,255" << "0,0,255,255";
        QTest::newRow("three parts") << "0,0,255" << "0,0,255,255";
        QTest::newRow("odd parts") << "0,0,10,10,255" << "0,0,255,255";
        QTest::newRow("all dropped") << "-1,0,256,3" << "";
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
        QVERIFY(none.isIdentity());
        Curve five = curve;
        five.fromVariant(QVariantMap{{"n", 5}, {"c", QVariantList{}}});
        QCOMPARE(five.channelCount(), 4);
        QVERIFY(five.isIdentity());
        // A channel list of the wrong length keeps default channels.
        Curve wrong = curve;
        wrong.fromVariant(QVariantMap{{"n", 3}, {"c", QVariantList{"0,5,255,255"}}});
        QCOMPARE(wrong.channelCount(), 3);
        QVERIFY(wrong.isIdentity());
    }

    void typedJson()
    {
        Curve curve;
        curve.setChannelCount(1);
        curve.channel(0)->points.insert(64, 80);
        const QJsonObject o = JsonConverter::convertVariantToJson(QVariant::fromValue(curve), "c", nullptr);
        QCOMPARE(QJsonDocument(o).toJson(QJsonDocument::Compact),
                 QByteArray("{\"_t\":\"curve\",\"_v\":{\"_t\":\"map\",\"_v\":{\"c\":{\"_t\":\"list\",\"_v\":"
                            "[{\"_t\":\"string\",\"_v\":\"0,0,64,80,255,255\"}]},\"n\":{\"_t\":\"int\",\"_v\":\"1\"}}}}"));
        const QVariant back = JsonConverter::convertJsonToVariant(o, nullptr);
        QCOMPARE(back.userType(), qMetaTypeId<Curve>());
        QCOMPARE(back.value<Curve>(), curve);

        // Both spellings read alike; a "_v" that is not an object gives a default curve.
        QJsonObject alias = o;
        alias.insert("_t", "Curve");
        QCOMPARE(JsonConverter::convertJsonToVariant(alias, nullptr).value<Curve>(), curve);
        const QVariant bare = JsonConverter::convertJsonToVariant(QJsonObject{{"_t", "curve"}, {"_v", 1}}, nullptr);
        QCOMPARE(bare.userType(), qMetaTypeId<Curve>());
        QCOMPARE(bare.value<Curve>(), Curve());
    }
};

LV_TEST_CLASS(TstCurve)
#include "tst_curve.moc"
