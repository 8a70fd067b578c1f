/*
 * Runs SaveNameConfig through its life as a naming rule: filled from a settings map or from
 * CoConfig, applied to file names, saved and read back. Most tests build a rule with fromMap() or
 * restore it under a key from freshKey(), then compare fields or the name that apply() returns.
 * The time zone is state of the whole process: initTestCase() pins it before the data functions
 * read the two sample times, and the one test that changes it puts it back. Table driven tests
 * come in pairs, where the function ending in _data supplies the rows that its partner fetches by
 * column name.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "SaveNameConfig.h"

#include <ctime>

// QtTest keeps column values in variants, so the enumeration must be known to the meta type system
// before addColumn() and QFETCH or QTEST can carry it.
Q_DECLARE_METATYPE(SaveNameConfig::BasicType)

// The naming rule: what a stored setting restores to, the names it makes and
// whether it changes names. Dates are local time in a pinned zone of +05:30, so a
// rule that used UTC would show other hours.
class TstSaveName : public QObject
{
    Q_OBJECT

    int mKeyCount = 0;
    // Both times stay 0 until initTestCase() has run, and 0 counts as "no time" in the date tests
    // below.
    qint64 mCaptureTime = 0; // 5 March 2024, 14:07:09 local time
    qint64 mFileTime = 0;    // 28 December 2023, 23:59:58 local time

    // Each call gives a key not used before in this run, so a setting stored by one test is not
    // found by the next. The first call gives "Name1/Save".
    QString freshKey() { return QStringLiteral("Name%1/Save").arg(++mKeyCount); }

    // Follows local time, like the names it is compared with, so the pinned zone decides which day
    // it is.
    static QString today()
    {
        return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    }

    // Builds a rule from the stored form of a setting without going through CoConfig. Entries left
    // out of the map take their defaults, which is why the rows below list just what they test.
    static SaveNameConfig fromMap(const QVariantMap &map)
    {
        SaveNameConfig config;
        config.restoreConfig(map);
        return config;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // POSIX zone strings count the offset westwards, so the minus sign here means 05:30 east
        // of Greenwich.
        qputenv("TZ", "LVT-05:30");
        // Makes the C library take up the changed variable.
        tzset();
        // Given in UTC so that the expected local hour does not depend on the conversion under
        // test: 08:37:09 plus 5:30 is 14:07:09, and 18:29:58 plus 5:30 is 23:59:58 on the same
        // day.
        mCaptureTime = QDateTime(QDate(2024, 3, 5), QTime(8, 37, 9), Qt::UTC).toSecsSinceEpoch();
        mFileTime = QDateTime(QDate(2023, 12, 28), QTime(18, 29, 58), Qt::UTC).toSecsSinceEpoch();
        // Proves that the zone took effect. If this fails, QtTest runs none of the test functions,
        // instead of letting each fail on a shifted hour.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(mCaptureTime).time(), QTime(14, 7, 9));
    }

    // The default type depends on whether the original name is allowed, so a missing setting must
    // not bring back Original where it is forbidden.
    void missingSettingDefaults_data()
    {
        QTest::addColumn<bool>("originalAllowed");
        QTest::addColumn<SaveNameConfig::BasicType>("basicType");
        QTest::newRow("original allowed") << true << SaveNameConfig::Original;
        QTest::newRow("original forbidden") << false << SaveNameConfig::Prefix;
    }

    void missingSettingDefaults()
    {
        QFETCH(bool, originalAllowed);
        SaveNameConfig config;
        config.setBasicOriginalEnabled(originalAllowed);
        // Nothing is stored under a fresh key, so restore() finds no setting and has to fill in
        // the defaults.
        config.setConfigKey(freshKey());
        // The owner supplies these two texts. They must be set before restore(), which copies them
        // into basicPrefix and basicSuffix when nothing is stored.
        config.defaultBasicPrefix = "batch_";
        config.defaultBasicSuffix = "_batch";
        // Fields a missing key resets, set to something else first.
        config.mode = SaveNameConfig::Advanced;
        config.nameFormat = "SDT";
        config.separator = "_";
        config.dateType = SaveNameConfig::Exif;
        config.dateFormat = "YYYY-MM-DD";
        config.timeFormat = "HH.MM.SS";
        // The starting number and the running one are separate fields, and a reset has to bring
        // both back to 1.
        config.serialNumber = config.runningSerialNumber = 40;
        config.serialDigit = 3;
        config.restore();
        QCOMPARE(config.mode, SaveNameConfig::Basic);
        QTEST(config.basicType, "basicType");
        QCOMPARE(config.basicPrefix, QStringLiteral("batch_"));
        QCOMPARE(config.basicSuffix, QStringLiteral("_batch"));
        QCOMPARE(config.prefix, QString());
        QCOMPARE(config.nameFormat, QStringLiteral("N"));
        QCOMPARE(config.suffix, QString());
        QCOMPARE(config.separator, QStringLiteral("-"));
        QCOMPARE(config.dateType, SaveNameConfig::File);
        QCOMPARE(config.dateFormat, QStringLiteral("YYYYMMDD"));
        QCOMPARE(config.timeFormat, QStringLiteral("HHMMSS"));
        QCOMPARE(config.serialNumber, 1);
        QCOMPARE(config.runningSerialNumber, 1);
        QCOMPARE(config.serialDigit, 0);
    }

    // Numbers are stored as text, so the rows cover text that is no number as well as values out
    // of range. A bad starting number becomes 1; bad digits become 0, or 2 when they are too
    // large.
    void restoredNumbers_data()
    {
        QTest::addColumn<QString>("serialNumber");
        QTest::addColumn<QString>("serialDigit");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("digits");
        QTest::newRow("plain") << "12" << "3" << 12 << 3;
        // Too many digits fall back to 2 and are not cut to the maximum: 7 gives 2, while 4 in the
        // next row is the largest value kept.
        QTest::newRow("digits above 4") << "5" << "7" << 5 << 2;
        QTest::newRow("digits 4 kept") << "5" << "4" << 5 << 4;
        QTest::newRow("negative digits") << "5" << "-3" << 5 << 0;
        QTest::newRow("digits as text") << "5" << "three" << 5 << 0;
        QTest::newRow("number as text") << "seven" << "2" << 1 << 2;
        QTest::newRow("number 0") << "0" << "2" << 1 << 2;
        QTest::newRow("negative number") << "-40" << "2" << 1 << 2;
        // The largest 32-bit integer is limited to 999999999, unlike the low values above, which
        // go back to 1.
        QTest::newRow("number above the panel's range") << "2147483647" << "2" << 999999999 << 2;
    }

    void restoredNumbers()
    {
        QFETCH(QString, serialNumber);
        QFETCH(QString, serialDigit);
        const QString key = freshKey();
        // The suffix written out here is the one keySuffix() returns, so this entry lies where
        // restore() looks for it.
        CoConfig::setValue(key + ".SaveName", QVariantMap{{"serialNumber", serialNumber}, {"serialDigit", serialDigit}});
        SaveNameConfig config;
        config.setConfigKey(key);
        config.restore();
        QTEST(config.serialNumber, "number");
        // Restoring sets the running number to the corrected starting number, so "-40" leaves both
        // at 1.
        QTEST(config.runningSerialNumber, "number");
        QTEST(config.serialDigit, "digits");
    }

    // A stored empty separator is a choice of its own and must not be taken for a missing one,
    // which would give "-".
    void emptySeparatorIsKept()
    {
        const SaveNameConfig config =
            fromMap({{"mode", "advanced"}, {"nameFormat", "NS"}, {"separator", ""}, {"serialDigit", "2"}});
        QCOMPARE(config.separator, QString());
        // With nothing between the parts, the number 1 in two digits follows the name directly:
        // "IMG_0001" and "01" make "IMG_000101".
        QCOMPARE(config.apply("IMG_0001.JPG", QString(), 0, 0), QStringLiteral("IMG_000101.JPG"));
    }

    // The two replacement texts are stored only along with the type Replace. For another type they
    // are absent from the setting, although the rule still holds them when it is saved.
    void replaceTextsOnlyWithTypeReplace()
    {
        for (const QString type : {"replace", "prefix"}) {
            const QString key = freshKey();
            SaveNameConfig config;
            config.setConfigKey(key);
            config.basicType = type == "replace" ? SaveNameConfig::Replace : SaveNameConfig::Prefix;
            config.basicReplaceFrom = "img";
            config.basicReplaceTo = "photo";
            config.save();
            SaveNameConfig back;
            back.setConfigKey(key);
            // Shows what restore() does with an absent text: in the prefix round "kept" survives,
            // so the field is left alone, while in the replace round the stored "photo" overwrites
            // it.
            back.basicReplaceTo = "kept";
            back.restore();
            QCOMPARE(back.basicReplaceFrom, type == "replace" ? QStringLiteral("img") : QString());
            QCOMPARE(back.basicReplaceTo, type == "replace" ? QStringLiteral("photo") : QStringLiteral("kept"));
        }
    }

    // The values differ from the defaults, so a field that was not stored would come back with
    // another value and be noticed.
    void saveAndRestoreRoundTrip()
    {
        const QString key = freshKey();
        SaveNameConfig config;
        config.setConfigKey(key);
        config.mode = SaveNameConfig::Advanced;
        config.basicType = SaveNameConfig::Replace;
        config.basicPrefix = "pre ";
        config.basicSuffix = " suf";
        // The texts hold blanks, "&", "=", "%" and a letter outside ASCII, which would come back
        // changed if storing them split or escaped them wrongly.
        config.basicReplaceFrom = "a&b=c";
        config.basicReplaceTo = QString::fromUtf8("é%");
        config.prefix = "trip";
        config.nameFormat = "DTS";
        config.suffix = "_x";
        config.separator = " ";
        config.dateType = SaveNameConfig::Now;
        config.dateFormat = "YYYY.MM.DD";
        config.timeFormat = "HH,MM,SS";
        // Only the starting number is set. The running number of the restored rule is still
        // expected to be 12, because restoring derives it from this one.
        config.serialNumber = 12;
        config.serialDigit = 4;
        config.save();

        SaveNameConfig back;
        back.setConfigKey(key);
        back.restore();
        QCOMPARE(back.mode, config.mode);
        QCOMPARE(back.basicType, config.basicType);
        QCOMPARE(back.basicPrefix, config.basicPrefix);
        QCOMPARE(back.basicSuffix, config.basicSuffix);
        QCOMPARE(back.basicReplaceFrom, config.basicReplaceFrom);
        QCOMPARE(back.basicReplaceTo, config.basicReplaceTo);
        QCOMPARE(back.prefix, config.prefix);
        QCOMPARE(back.nameFormat, config.nameFormat);
        QCOMPARE(back.suffix, config.suffix);
        QCOMPARE(back.separator, config.separator);
        QCOMPARE(back.dateType, config.dateType);
        QCOMPARE(back.dateFormat, config.dateFormat);
        QCOMPARE(back.timeFormat, config.timeFormat);
        QCOMPARE(back.serialNumber, 12);
        QCOMPARE(back.runningSerialNumber, 12);
        QCOMPARE(back.serialDigit, 4);

        // The other enumeration values travel too.
        config.mode = SaveNameConfig::Basic;
        config.basicType = SaveNameConfig::Suffix;
        config.dateType = SaveNameConfig::Exif;
        config.save();
        // The same object is restored again, so values from the first round must give way to those
        // saved over them under the same key.
        back.restore();
        QCOMPARE(back.mode, SaveNameConfig::Basic);
        QCOMPARE(back.basicType, SaveNameConfig::Suffix);
        QCOMPARE(back.dateType, SaveNameConfig::Exif);
        config.dateType = SaveNameConfig::File;
        config.basicType = SaveNameConfig::Prefix;
        config.save();
        back.restore();
        QCOMPARE(back.dateType, SaveNameConfig::File);
        QCOMPARE(back.basicType, SaveNameConfig::Prefix);
    }

    // Rows give a rule in its stored form, a file name, an optional new extension and the
    // resulting name. An empty extension keeps the one the name has.
    void apply_data()
    {
        QTest::addColumn<QVariantMap>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        const QString img = "IMG_0001.JPG";
        const QVariantMap advanced{{"mode", "advanced"}};
        // Adds the row's entries to a copy of the advanced map; an entry with the same key would
        // replace the one already there.
        auto adv = [&](const QVariantMap &more) {
            QVariantMap map = advanced;
            for (auto it = more.begin(); it != more.end(); ++it)
                map.insert(it.key(), it.value());
            return map;
        };
        // An empty map is a complete rule: Basic mode with the original name.
        QTest::newRow("original") << QVariantMap() << img << "" << "IMG_0001.JPG";
        QTest::newRow("original, new extension") << QVariantMap() << img << "png" << "IMG_0001.png";
        QTest::newRow("prefix") << QVariantMap{{"basicType", "prefix"}, {"basicPrefix", "batch_"}} << img << ""
                                << "batch_IMG_0001.JPG";
        QTest::newRow("suffix") << QVariantMap{{"basicType", "suffix"}, {"basicSuffix", "_batch"}} << img << ""
                                << "IMG_0001_batch.JPG";
        QTest::newRow("replace ignores case")
            << QVariantMap{{"basicType", "replace"}, {"basicReplaceFrom", "img"}, {"basicReplaceTo", "photo"}} << img
            << "" << "photo_0001.JPG";
        // Only the part before the last dot is searched. The lower case "jpg" matches there, and
        // ".JPG" stays although the search ignores case.
        QTest::newRow("replace never touches the extension")
            << QVariantMap{{"basicType", "replace"}, {"basicReplaceFrom", "jpg"}, {"basicReplaceTo", "x"}}
            << "jpg_1.JPG" << "" << "x_1.JPG";
        QTest::newRow("replace every occurrence")
            << QVariantMap{{"basicType", "replace"}, {"basicReplaceFrom", "a"}, {"basicReplaceTo", "o"}}
            << "banana.png" << "" << "bonono.png";
        QTest::newRow("NS, number 7, 3 digits")
            << adv({{"nameFormat", "NS"}, {"serialNumber", "7"}, {"serialDigit", "3"}}) << img << ""
            << "IMG_0001-007.JPG";
        // The digits are a least width filled with zeros. 7 becomes "007", but 1234 is written in
        // full and not cut to three places.
        QTest::newRow("NS, number 1234, 3 digits")
            << adv({{"nameFormat", "NS"}, {"serialNumber", "1234"}, {"serialDigit", "3"}}) << img << ""
            << "IMG_0001-1234.JPG";
        // Each letter of nameFormat stands for one part, in the order written, with the separator
        // between parts: date, time and then name.
        QTest::newRow("DTN from the capture time")
            << adv({{"nameFormat", "DTN"}, {"separator", "_"}, {"dateFormat", "YYYY-MM-DD"}, {"timeFormat", "HHMMSS"},
                    {"dateType", "exif"}})
            << img << "jpg" << "2024-03-05_140709_IMG_0001.jpg";
        // The separator goes between the lettered parts only, so the prefix meets the number
        // directly: "trip" and "03".
        QTest::newRow("S after a prefix")
            << adv({{"nameFormat", "S"}, {"prefix", "trip"}, {"serialNumber", "3"}, {"serialDigit", "2"}}) << img << ""
            << "trip03.JPG";
        // No starting number is stored, so it is 1. The default separator then gives "1-IMG_0001",
        // which the prefix and suffix enclose before the new extension is added.
        QTest::newRow("prefix, letters, suffix")
            << adv({{"nameFormat", "SN"}, {"prefix", "p_"}, {"suffix", "_s"}, {"serialDigit", "1"}}) << img << "tif"
            << "p_1-IMG_0001_s.tif";
        // The name is split at its last dot, so the suffix lands after "archive.tar" and not after
        // "archive".
        QTest::newRow("several dots") << QVariantMap{{"basicType", "suffix"}, {"basicSuffix", "_x"}}
                                      << "archive.tar.gz" << "" << "archive.tar_x.gz";
        // A single dot at the start leaves an empty base name, and "hidden" counts as the
        // extension. The prefix therefore stands before the dot.
        QTest::newRow("leading dot") << QVariantMap{{"basicType", "prefix"}, {"basicPrefix", "p"}} << ".hidden" << ""
                                     << "p.hidden";
        // Without a dot the whole name is the base, and the new extension is added with a dot of
        // its own.
        QTest::newRow("no dot, new extension") << QVariantMap{{"basicType", "suffix"}, {"basicSuffix", "-1"}}
                                               << "README" << "jpg" << "README-1.jpg";
        // MM means the month in the date layout and the minutes in the time layout. Replacing both
        // in one pass over the finished text would mix up 12 and 59.
        QTest::newRow("M in both layouts")
            << adv({{"nameFormat", "DT"}, {"dateFormat", "YYYY-MM-DD"}, {"timeFormat", "HH.MM.SS"}, {"dateType", "file"}})
            << img << "" << "2023-12-28-23.59.58.JPG";
        // The result begins with the year even though the layout does not name it: "MM-DD" gives
        // "2023-12", not "12-28".
        QTest::newRow("date layout without YYYY")
            << adv({{"nameFormat", "D"}, {"dateFormat", "MM-DD"}, {"dateType", "file"}}) << img << "" << "2023-12.JPG";
        // X adds no text but still counts as a part, so the separator before it remains.
        QTest::newRow("unknown letter keeps its separator")
            << adv({{"nameFormat", "NX"}}) << img << "" << "IMG_0001-.JPG";
    }

    void apply()
    {
        QFETCH(QVariantMap, rule);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        // The file time comes before the capture time. The two differ in date and hour, so
        // swapping them would change the expected names.
        QCOMPARE(fromMap(rule).apply(name, extension, mFileTime, mCaptureTime), expected);
    }

    // A time of 0 or below counts as missing. Exif then falls back to the file time, and without a
    // usable file time the current date is taken.
    void dateTypes_data()
    {
        QTest::addColumn<QString>("dateType");
        QTest::addColumn<qint64>("fileTime");
        QTest::addColumn<qint64>("exifTime");
        QTest::addColumn<QString>("expected"); // empty: today
        QTest::newRow("now ignores both times") << "now" << mFileTime << mCaptureTime << "";
        QTest::newRow("file") << "file" << mFileTime << mCaptureTime << "20231228";
        QTest::newRow("exif") << "exif" << mFileTime << mCaptureTime << "20240305";
        QTest::newRow("exif without capture time") << "exif" << mFileTime << qint64(0) << "20231228";
        QTest::newRow("file, no times") << "file" << qint64(0) << qint64(0) << "";
        QTest::newRow("exif, no times") << "exif" << qint64(0) << qint64(0) << "";
        // A negative file time gives today's date and not the capture time: the fallback goes from
        // Exif to File, never the other way.
        QTest::newRow("file, negative time") << "file" << qint64(-5) << mCaptureTime << "";
    }

    void dateTypes()
    {
        QFETCH(QString, dateType);
        QFETCH(qint64, fileTime);
        QFETCH(qint64, exifTime);
        QFETCH(QString, expected);
        const SaveNameConfig config = fromMap({{"mode", "advanced"}, {"nameFormat", "D"}, {"dateType", dateType}});
        // The date is read before and after the call, and either is accepted, so a run that passes
        // midnight between the two does not fail.
        const QString before = today();
        const QString name = config.apply("a.jpg", QString(), fileTime, exifTime);
        const QString after = today();
        if (expected.isEmpty())
            QVERIFY2(name == before + ".jpg" || name == after + ".jpg", qPrintable(name));
        else
            QCOMPARE(name, expected + ".jpg");
    }

    // The answer depends on the rule alone, with no file name given. It tells whether the rule can
    // change a name, not whether it changes a particular one.
    void isNameChanged_data()
    {
        QTest::addColumn<QVariantMap>("rule");
        QTest::addColumn<bool>("changed");
        QTest::newRow("original") << QVariantMap() << false;
        // Choosing a type is not enough; without a text to add, the name stays as it is.
        QTest::newRow("empty prefix") << QVariantMap{{"basicType", "prefix"}} << false;
        QTest::newRow("prefix") << QVariantMap{{"basicType", "prefix"}, {"basicPrefix", "a"}} << true;
        QTest::newRow("empty suffix") << QVariantMap{{"basicType", "suffix"}} << false;
        QTest::newRow("suffix") << QVariantMap{{"basicType", "suffix"}, {"basicSuffix", "a"}} << true;
        // With nothing to search for, the replacement text has no effect. In the next row the
        // search text alone is enough, because finding "a" would remove it.
        QTest::newRow("replace nothing")
            << QVariantMap{{"basicType", "replace"}, {"basicReplaceTo", "a"}} << false;
        QTest::newRow("replace") << QVariantMap{{"basicType", "replace"}, {"basicReplaceFrom", "a"}} << true;
        QTest::newRow("advanced N") << QVariantMap{{"mode", "advanced"}} << false;
        QTest::newRow("advanced N, prefix") << QVariantMap{{"mode", "advanced"}, {"prefix", "p"}} << true;
        QTest::newRow("advanced N, suffix") << QVariantMap{{"mode", "advanced"}, {"suffix", "s"}} << true;
        QTest::newRow("advanced NS") << QVariantMap{{"mode", "advanced"}, {"nameFormat", "NS"}} << true;
        // Without a mode the rule is Basic, so texts and letters of the advanced page must not
        // count.
        QTest::newRow("advanced prefix unused in basic")
            << QVariantMap{{"prefix", "p"}, {"nameFormat", "NS"}} << false;
    }

    void isNameChanged()
    {
        QFETCH(QVariantMap, rule);
        QTEST(fromMap(rule).isNameChanged(), "changed");
    }

    // The number moves on by an explicit call after each name, not inside apply(), so apply() can
    // be called repeatedly for the same number.
    void serialNumbersAdvanceOnlyWhenShown()
    {
        SaveNameConfig config = fromMap({{"mode", "advanced"}, {"nameFormat", "NS"}, {"serialNumber", "9"},
                                         {"serialDigit", "2"}});
        QStringList names;
        for (const QString name : {"a.jpg", "b.jpg", "c.jpg"}) {
            names << config.apply(name, QString(), 0, 0);
            config.increaseSerialNumber();
        }
        QCOMPARE(names, (QStringList{"a-09.jpg", "b-10.jpg", "c-11.jpg"}));
        // Only the running number has moved, to 12 by now. The starting number is left alone, so
        // saving the rule would not store a number used up by a batch.
        QCOMPARE(config.serialNumber, 9);

        // Without S among the letters the number appears in no name, and the call leaves it at 12.
        config.nameFormat = "ND";
        config.increaseSerialNumber();
        QCOMPARE(config.runningSerialNumber, 12);
        // Basic mode ignores the number but counts it while the letters hold S.
        config.mode = SaveNameConfig::Basic;
        config.nameFormat = "S";
        config.increaseSerialNumber();
        QCOMPARE(config.runningSerialNumber, 13);
    }

    // Forbidding the original name moves a rule off Original but leaves another choice alone.
    // Allowing it again does not bring Original back.
    void forbiddingTheOriginalName()
    {
        SaveNameConfig config;
        config.setBasicOriginalEnabled(false);
        QCOMPARE(config.basicType, SaveNameConfig::Prefix);
        config.basicType = SaveNameConfig::Suffix;
        config.setBasicOriginalEnabled(false);
        QCOMPARE(config.basicType, SaveNameConfig::Suffix);
        config.setBasicOriginalEnabled(true);
        QCOMPARE(config.basicType, SaveNameConfig::Suffix);
    }

    // Settings written by another version never make a name that leaves its folder.
    void restoredHostileTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("rule");
        const QVariantMap advanced{{"mode", "advanced"}, {"nameFormat", "NDT"}};
        // Puts a text with path separators, wildcards and a null character into one field of a
        // copied map. Once these are removed, "..xyzwvut" remains.
        auto with = [](QVariantMap map, const QString &key) {
            map.insert(key, QString::fromUtf8("../x/y\\z:w?v*u") + QChar(0) + "t");
            return map;
        };
        // The format NDT has two separators, a date and a time, so each of these five fields shows
        // up in the finished name.
        for (const char *key : {"prefix", "suffix", "separator", "dateFormat", "timeFormat"})
            QTest::newRow(key) << key << with(advanced, key);
        QTest::newRow("basicPrefix") << "basicPrefix" << with({{"basicType", "prefix"}}, "basicPrefix");
        QTest::newRow("basicSuffix") << "basicSuffix" << with({{"basicType", "suffix"}}, "basicSuffix");
        // The search text has to occur in the sample name IMG_1, or the replacement would never
        // reach the result.
        QTest::newRow("basicReplaceTo")
            << "basicReplaceTo" << with({{"basicType", "replace"}, {"basicReplaceFrom", "IMG"}}, "basicReplaceTo");
    }

    void restoredHostileTexts()
    {
        QFETCH(QString, key);
        QFETCH(QVariantMap, rule);
        const SaveNameConfig config = fromMap(rule);
        const QString name = config.apply("IMG_1.jpg", "png", mFileTime, mCaptureTime);
        for (const char *bad : {"/", "\\", ":", "?", "*"})
            QVERIFY2(!name.contains(QLatin1String(bad)), qPrintable(name));
        // Checked apart from the list above, because a C string ends at the null character and
        // cannot hold it as something to find.
        QVERIFY(!name.contains(QChar(0)));
        // The harmless characters must survive, so a rule that dropped the whole text would fail
        // here even though the checks above pass.
        QVERIFY2(name.contains(QLatin1String("..xyzwvut")), qPrintable(key + ": " + name));
        QVERIFY(name.endsWith(QLatin1String(".png")));
    }

    // Texts are judged after the forbidden characters are gone: "/ /" leaves a single blank and
    // "//" leaves nothing, and both count as blank. The suffix gets its default too, although the
    // type is prefix.
    void blankStoredTextsFallBack()
    {
        SaveNameConfig config;
        config.defaultBasicPrefix = "batch_";
        config.defaultBasicSuffix = "_batch";
        config.restoreConfig({{"basicType", "prefix"}, {"basicPrefix", "/ /"}, {"basicSuffix", " "},
                              {"nameFormat", ""}, {"dateFormat", "//"}, {"timeFormat", ""}});
        QCOMPARE(config.basicPrefix, QStringLiteral("batch_"));
        QCOMPARE(config.basicSuffix, QStringLiteral("_batch"));
        QCOMPARE(config.nameFormat, QStringLiteral("N"));
        QCOMPARE(config.dateFormat, QStringLiteral("YYYYMMDD"));
        QCOMPARE(config.timeFormat, QStringLiteral("HHMMSS"));
    }

    // Local readings to seconds in zones with and without daylight saving, on both
    // sides of a change; readings the clock skips or shows twice, and those outside
    // 1970 to 2037, come out as the toolkit's local time gives them.
    void localSecondsOfReadings_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("reading");
        QTest::addColumn<QDateTime>("utc"); // invalid: the toolkit's answer
        // POSIX rules: summer time runs from the last Sunday of March to the last Sunday of
        // October here, and from the first Sunday of October to the first Sunday of April in the
        // next one.
        const QByteArray central = "CET-1CEST,M3.5.0,M10.5.0/3";
        const QByteArray sydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
        // Readings are built as UTC so that no zone alters their date and time; the test takes
        // just these two parts from them.
        auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("fixed offset") << QByteArray("LVT-05:30") << at(2024, 3, 5, 14, 7, 9) << at(2024, 3, 5, 8, 37, 9);
        // Adding five hours passes midnight and the end of the year, so the date has to carry over
        // as well.
        QTest::newRow("west of Greenwich") << QByteArray("EST5") << at(2021, 12, 31, 22, 0, 0) << at(2022, 1, 1, 3, 0, 0);
        QTest::newRow("winter") << central << at(2019, 1, 15, 12, 0, 0) << at(2019, 1, 15, 11, 0, 0);
        QTest::newRow("summer") << central << at(2019, 7, 1, 12, 0, 0) << at(2019, 7, 1, 10, 0, 0);
        QTest::newRow("the hour before the change") << central << at(2019, 3, 31, 1, 30, 0) << at(2019, 3, 31, 0, 30, 0);
        // The clock goes from 02:00 straight to 03:00, so this is the first summer reading, two
        // hours ahead of UTC. Half past one, in the row above, is still one hour ahead.
        QTest::newRow("just after the change") << central << at(2019, 3, 31, 3, 0, 0) << at(2019, 3, 31, 1, 0, 0);
        // The same hour that is skipped on the 31st is an ordinary one on the 30th.
        QTest::newRow("the day before the change") << central << at(2019, 3, 30, 2, 30, 0) << at(2019, 3, 30, 1, 30, 0);
        QTest::newRow("back in autumn, after") << central << at(2019, 10, 27, 3, 0, 0) << at(2019, 10, 27, 2, 0, 0);
        // January is summer in the south, 11 hours ahead of UTC, which puts the result on the day
        // before.
        QTest::newRow("southern summer") << sydney << at(2020, 1, 10, 9, 15, 30) << at(2020, 1, 9, 22, 15, 30);
        QTest::newRow("skipped by the clock") << central << at(2019, 3, 31, 2, 30, 0) << QDateTime();
        QTest::newRow("shown twice") << central << at(2019, 10, 27, 2, 30, 0) << QDateTime();
        QTest::newRow("before 1970") << central << at(1969, 12, 31, 23, 0, 0) << QDateTime();
        QTest::newRow("after 2037") << central << at(2040, 6, 1, 12, 0, 0) << QDateTime();
    }
    void localSecondsOfReadings()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, reading);
        QFETCH(QDateTime, utc);
        qputenv("TZ", zone);
        tzset();
        const qint64 seconds = SaveNameConfig::localSeconds(reading.date(), reading.time());
        // The toolkit's answer has to be worked out while the row's zone is still set, as it
        // depends on the zone too.
        const qint64 expected = utc.isValid() ? utc.toSecsSinceEpoch()
                                              : QDateTime(reading.date(), reading.time(), Qt::LocalTime).toSecsSinceEpoch();
        // The pinned zone comes back before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would run in the wrong zone.
        qputenv("TZ", "LVT-05:30");
        tzset();
        QCOMPARE(seconds, expected);
    }

    // A queued signal copies its arguments through the meta type system, so the type must be known
    // by name and a copy must keep its whole state.
    void copiesTravelThroughQueuedSignals()
    {
        SaveNameConfig config = fromMap({{"mode", "advanced"}, {"nameFormat", "NS"}});
        config.setConfigKey("Batch/Save");
        // Differs from the starting number 1, so the name below shows that the copy carries the
        // running number and did not start afresh.
        config.runningSerialNumber = 5;
        const QVariant variant = QVariant::fromValue(config);
        QVERIFY(QMetaType::type("SaveNameConfig") != QMetaType::UnknownType);
        const SaveNameConfig copy = variant.value<SaveNameConfig>();
        QCOMPARE(copy.configKey(), QStringLiteral("Batch/Save"));
        QCOMPARE(copy.keySuffix(), QStringLiteral(".SaveName"));
        QCOMPARE(copy.apply("a.jpg", QString(), 0, 0), QStringLiteral("a-5.jpg"));
    }
};

LV_TEST_CLASS(TstSaveName)
#include "tst_savename.moc"
