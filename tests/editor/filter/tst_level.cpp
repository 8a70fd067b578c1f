#include "LvTest.h"

#include "JsonConverter.h"
#include "Level.h"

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
        QCOMPARE(d.inputHigh(), 100.0f);
        d.setOutputLow(300);
        d.setOutputHigh(-1);
        QCOMPARE(d.outputLow(), 255.0f);
        QCOMPARE(d.outputHigh(), 0.0f);
        QVERIFY(!d.isIdentity());
        QVERIFY(d.reset());
        QVERIFY(d.isIdentity());
        QCOMPARE(d.gammaLinear(), 127.5f);
        QVERIFY(!d.reset());
    }

    void gammaAndItsPosition()
    {
        Level::Channel c;
        QCOMPARE(c.gammaLinear(), 127.5f);
        c.setGamma(10.0f);
        // log10(1/10) = -1: the midtone sits at the input low point.
        QVERIFY(qAbs(c.gammaLinear() - 0.0f) < 1e-4f);
        c.setGammaLinear(255.0f);
        QCOMPARE(c.gamma(), 0.1f);
        c.setGammaLinear(400.0f);
        QCOMPARE(c.gammaLinear(), 255.0f);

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

        for (int n : {5, -1}) {
            Level kept = level;
            kept.fromVariant(QVariantMap{{"n", n}});
            QCOMPARE(kept.channelCount(), 4);
            QVERIFY(kept.isIdentity());
        }
    }

    void typedJson()
    {
        Level level;
        level.setChannelCount(2);
        level.channel(1)->setOutputHigh(200);
        const QString text = JsonConverter::mapToJsonString({{"l", QVariant::fromValue(level)}}, true, nullptr);
        QVERIFY(text.startsWith(QStringLiteral("{\"l\":{\"_t\":\"level\",\"_v\":{\"_t\":\"map\"")));
        QVERIFY(text.contains(QStringLiteral("\"outputHigh\":{\"_t\":\"float\",\"_v\":\"200\"}")));
        const QVariant back = JsonConverter::jsonStringToMap(text, nullptr).value("l");
        QCOMPARE(back.userType(), qMetaTypeId<Level>());
        QCOMPARE(back.value<Level>(), level);
        QString alias = text;
        alias.replace(QStringLiteral("\"level\""), QStringLiteral("\"Level\""));
        QCOMPARE(JsonConverter::jsonStringToMap(alias, nullptr).value("l").value<Level>(), level);
    }
};

LV_TEST_CLASS(TstLevel)
#include "tst_level.moc"
