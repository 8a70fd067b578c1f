/*
 * Exercises the typed getters, the deletes and the map encoding of CoConfig against CoConfigStore
 * behind it. A case writes a key, then reads it back either while the value still waits in the
 * store or after flush() has moved it to the database, because the two paths yield different
 * variant types. The store is shared by the whole process and nothing here resets it, so the slots
 * keep to key names of their own.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoConfigStore.h"

class TstConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedGetters_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("flush");
        QTest::addColumn<int>("intResult");
        QTest::addColumn<QString>("stringResult");
        QTest::newRow("text 42") << QVariant("42") << true << 42 << "42";
        // Text that is no number makes intValue() return the caller's default, -1, while
        // stringValue() still gives the text.
        QTest::newRow("text abc") << QVariant("abc") << true << -1 << "abc";
        // Empty text counts as stored: stringValue() returns "" and not "default", though
        // intValue() falls back to -1.
        QTest::newRow("empty text") << QVariant("") << true << -1 << "";
        // Unflushed, the 7 is still an int; flushed, it comes back as text. Both rows must read
        // the same.
        QTest::newRow("int cached") << QVariant(7) << false << 7 << "7";
        QTest::newRow("int stored") << QVariant(7) << true << 7 << "7";
    }

    void typedGetters()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, flush);
        QFETCH(int, intResult);
        QFETCH(QString, stringResult);
        QVERIFY(CoConfig::setValue("Typed/Key", stored));
        if (flush)
            CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::intValue("Typed/Key", -1), intResult);
        QCOMPARE(CoConfig::stringValue("Typed/Key", "default"), stringResult);
        // The next row writes the same key, so this row's value must not survive.
        CoConfig::deleteCategory("Typed");
    }

    void absentKeysGiveDefaults()
    {
        QCOMPARE(CoConfig::intValue("Never/Written", 5), 5);
        QCOMPARE(CoConfig::uintValue("Never/Written", 6u), 6u);
        QCOMPARE(CoConfig::doubleValue("Never/Written", 1.5), 1.5);
        QCOMPARE(CoConfig::stringValue("Never/Written", "d"), QStringLiteral("d"));
        QCOMPARE(CoConfig::value("Never/Written", 3), QVariant(3));
        const QVariantMap def{{"x", 1}};
        QCOMPARE(CoConfig::mapValue("Never/Written", def), def);
        // The default is never stored.
        QVERIFY(!CoConfigStore::instance()->readValue("Never/Written", *new QVariant));
    }

    void deleteValueRemovesOneKey()
    {
        CoConfig::setValue("Gone/Waiting", 1);
        CoConfig::setValue("Gone/Kept", 2);
        QVERIFY(CoConfig::deleteValue("Gone/Waiting"));
        // A value still waiting to be written is gone too, and the other stays.
        QVariant value;
        QVERIFY(!CoConfigStore::instance()->readValue("Gone/Waiting", value));
        QCOMPARE(CoConfig::intValue("Gone/Kept", 0), 2);
        // From here the value is a database row and no longer a waiting one, so the second delete
        // takes the other path.
        CoConfigStore::instance()->flush();
        QVERIFY(CoConfig::deleteValue("Gone/Kept"));
        QVERIFY(!CoConfigStore::instance()->readValue("Gone/Kept", value));
        QCOMPARE(CoConfig::intValue("Gone/Kept", 7), 7);
    }

    void mapRoundTrip_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QVariantMap>("expected");
        // A map is stored as text, so its values lose their types.
        QTest::newRow("types become text") << QVariantMap{{"k", true}, {"n", 3}}
                                           << QVariantMap{{"k", "true"}, {"n", "3"}};
        QTest::newRow("separators and unicode")
            << QVariantMap{{"a&b=c", "x%y+z/ w"}, {QString::fromUtf8("clé"), QString::fromUtf8("été ✓")}}
            << QVariantMap{{"a&b=c", "x%y+z/ w"}, {QString::fromUtf8("clé"), QString::fromUtf8("été ✓")}};
        // A stored empty map is a value of its own and must not turn into the default.
        QTest::newRow("empty") << QVariantMap() << QVariantMap();
    }

    void mapRoundTrip()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QVariantMap, expected);
        QVERIFY(CoConfig::setValue("Map/Key", map));
        CoConfigStore::instance()->flush();
        QCOMPARE(CoConfig::mapValue("Map/Key", QVariantMap{{"default", 1}}), expected);
    }

    void mapEncoding()
    {
        // QVariantMap is sorted by key, so the order of the pairs is fixed. Separators inside a
        // key or value are escaped, which keeps "p&q=r" one value.
        QCOMPARE(CoConfig::encodeMap(QVariantMap{{"a b", 1}, {"x", "p&q=r"}}),
                 QStringLiteral("a%20b=1&x=p%26q%3Dr"));
    }

    void mapDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("empty parts") << "a=1&&b=2&" << QVariantMap{{"a", "1"}, {"b", "2"}};
        // Neither part is a single key=value pair; the result is an empty map, not the default
        // passed in.
        QTest::newRow("two equals") << "a=1=2&b" << QVariantMap();
        QTest::newRow("empty key") << "=x" << QVariantMap{{"", "x"}};
        QTest::newRow("empty value") << "k=" << QVariantMap{{"k", ""}};
        QTest::newRow("later wins") << "k=1&k=2" << QVariantMap{{"k", "2"}};
    }

    void mapDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, expected);
        // Writing plain text goes round encodeMap(), so the decoder can be given text the encoder
        // would not produce.
        CoConfig::setValue("Map/Raw", text);
        QCOMPARE(CoConfig::mapValue("Map/Raw", QVariantMap{{"default", 1}}), expected);
    }
};

LV_TEST_CLASS(TstConfig)
#include "tst_config.moc"
