/*
 * Round-trips preset files through ProjectManager and reads untyped JSON through
 * JsonParser::readJsonFile. A preset holds a type name, a version and tagged data; load is given
 * the type it expects, answers with a bool and fills the version and the map by reference, so
 * several tests seed both to see whether a failure touches them. The files go into one temporary
 * folder shared by the tests, so names such as none.json and missing.json must stay unused for the
 * checks on absent files.
 */
#include "LvTest.h"

#include "ProjectManager.h"

class TstPresetFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void roundTrip()
    {
        ProjectManager manager(nullptr);
        const QString path = mDir.path() + "/p.json";
        // QRect has no JSON form of its own, so an equal map after loading shows that the type
        // tags bring it back.
        const QVariantMap data{{"radius", 2.5}, {"rect", QRect(1, 2, 3, 4)}};
        QVERIFY(manager.save(path, "PRESET", 3, data));
        const QByteArray text = LvTest::readFile(path);
        QVERIFY(text.indexOf("\"data\"") < text.indexOf("\"type\""));
        QVERIFY(text.indexOf("\"type\"") < text.indexOf("\"version\""));
        QVERIFY(text.contains('\n'));

        int version = -1;
        QVariantMap back;
        QVERIFY(manager.load(path, "PRESET", version, back));
        QCOMPARE(version, 3);
        QCOMPARE(back, data);

        int other = 99;
        QVariantMap untouched{{"x", 1}};
        QVERIFY(!manager.load(path, "FILTER", other, untouched));
        QCOMPARE(other, 99);
        QCOMPARE(untouched, (QVariantMap{{"x", 1}}));
    }

    void emptyDataAndMissingVersion()
    {
        ProjectManager manager(nullptr);
        const QString path = mDir.path() + "/empty.json";
        QVERIFY(manager.save(path, "PRESET", 3, {}));
        int version = -1;
        // A successful load replaces what the map held; a merge would leave x behind.
        QVariantMap data{{"x", 1}};
        QVERIFY(manager.load(path, "PRESET", version, data));
        QCOMPARE(version, 3);
        QVERIFY(data.isEmpty());

        // With only the type present the load still succeeds, and the missing version overwrites
        // the earlier 3 with 0.
        QVERIFY(LvTest::writeFile(path, "{\"type\":{\"_t\":\"string\",\"_v\":\"PRESET\"}}"));
        QVERIFY(manager.load(path, "PRESET", version, data));
        QCOMPARE(version, 0);
    }

    void imagesAreLeftOut()
    {
        ProjectManager manager(nullptr);
        const QString path = mDir.path() + "/img.json";
        // Must be set before the save: QtTest then swallows the matching warning, and fails the
        // test if none comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unknown type: key:"));
        QVERIFY(manager.save(path, "PRESET", 1, {{"image", QImage(2, 2, QImage::Format_RGB32)}, {"n", 1}}));
        int version = 0;
        QVariantMap data;
        QVERIFY(manager.load(path, "PRESET", version, data));
        QCOMPARE(data.keys(), QStringList{"n"});
    }

    void failedSaveKeepsTheOldFile()
    {
        ProjectManager manager(nullptr);
        const QString path = mDir.path() + "/keep.json";
        QVERIFY(manager.save(path, "PRESET", 1, {{"n", 1}}));
        const QByteArray before = LvTest::readFile(path);
        // The folder of a missing path cannot take the temporary file.
        QVERIFY(!manager.save(mDir.path() + "/missing/keep.json", "PRESET", 2, {}));
        // A folder in the target's place cannot be replaced either.
        QVERIFY(QDir().mkpath(mDir.path() + "/dir.json"));
        QVERIFY(!manager.save(mDir.path() + "/dir.json", "PRESET", 2, {}));
        QCOMPARE(LvTest::readFile(path), before);
    }

    void unreadablePresets_data()
    {
        // The rows fail at different points: cut-off JSON, an object without a type, and a root
        // that is no object.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not json") << QByteArray("{\"type\":");
        QTest::newRow("no type") << QByteArray("{\"version\":{\"_t\":\"int\",\"_v\":\"1\"}}");
        QTest::newRow("array") << QByteArray("[1]");
    }
    void unreadablePresets()
    {
        QFETCH(QByteArray, text);
        const QString path = mDir.path() + "/bad.json";
        QVERIFY(LvTest::writeFile(path, text));
        ProjectManager manager(nullptr);
        int version = 7;
        QVariantMap data{{"x", 1}};
        QVERIFY(!manager.load(path, "PRESET", version, data));
        QCOMPARE(version, 7);
        QVERIFY(!manager.load(mDir.path() + "/none.json", "PRESET", version, data));
    }

    void plainJson()
    {
        const QString path = mDir.path() + "/plain.json";
        QVERIFY(LvTest::writeFile(path, "{\"a\": 1, \"b\": [true, \"x\", {\"c\": null}], \"c\": null}"));
        const QVariantMap map = JsonParser::readJsonFile(path);
        // JSON has one number type, so even the integer 1 arrives as a double.
        QCOMPARE(map.value("a").userType(), int(QMetaType::Double));
        QCOMPARE(map.value("a"), QVariant(1.0));
        const QVariantList b = map.value("b").toList();
        QCOMPARE(b.size(), 3);
        QCOMPARE(b.at(0), QVariant(true));
        QCOMPARE(b.at(1), QVariant("x"));
        // A null keeps its key but yields an invalid value, so contains() and isValid() differ for
        // it.
        QVERIFY(b.at(2).toMap().contains("c"));
        QVERIFY(map.contains("c"));
        QVERIFY(!map.value("c").isValid());
    }

    // The returned map tells of bad input only by being empty: a root array, broken text and an
    // absent file look the same to the caller.
    void plainJsonFailures()
    {
        const QString path = mDir.path() + "/array.json";
        QVERIFY(LvTest::writeFile(path, "[1, 2]"));
        QVERIFY(JsonParser::readJsonFile(path).isEmpty());
        QVERIFY(LvTest::writeFile(path, "{ broken"));
        QVERIFY(JsonParser::readJsonFile(path).isEmpty());
        QVERIFY(JsonParser::readJsonFile(mDir.path() + "/missing.json").isEmpty());
    }
};

LV_TEST_CLASS(TstPresetFiles)
#include "tst_presetfiles.moc"
