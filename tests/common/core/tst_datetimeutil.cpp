/*
 * Checks how DateTimeUtil chooses a date format and applies it: a stored "pattern@locale" setting
 * comes first, else the default row of the current language in a table of 15 rows. The chosen
 * format is cached, so a change of setting or language shows only after resetCache(). init()
 * clears the setting before each case, and useLanguage() loads one of the small language files
 * that initTestCase() writes to a temporary folder.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "DateTimeUtil.h"

#include <QLocale>

namespace {
const QString kKey = QStringLiteral("System/DateTimeFormat");
// Day, month, minute and second have one digit, which shows whether a pattern pads with zeros, and
// the afternoon hour tells 14 from 2 PM.
const QDateTime kMoment(QDate(2024, 3, 7), QTime(14, 5, 9));
} // namespace

class TstDateTimeUtil : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Loads a language, checks that it took, and drops the cached format, which would otherwise
    // still be the previous language's.
    static void useLanguage(const QString &code)
    {
        CoLanguage::load(code);
        QCOMPARE(CoLanguage::lang(), code);
        DateTimeUtil::resetCache();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString res = mDir.path() + "/res";
        QVERIFY(LvTest::writeFile(res + "/lang/en.ini", "[x]\na = A\n"));
        // A language used with useLanguage() needs a file here; its content does not matter to
        // these cases.
        for (const char *code : {"de", "fr", "es", "ja", "ko", "zh_tw", "pt_br", "ru"})
            QVERIFY(LvTest::writeFile(res + "/lang/" + code + ".ini", "[x]\na = A\n"));
        CoLanguage::setResourcePath(res);
    }

    void init()
    {
        // An empty setting means that no choice was made, so the language decides.
        CoConfig::setValue(kKey, QString());
        DateTimeUtil::resetCache();
    }

    void languageDefaults_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << "de" << 4 << "07.03.24 14:05:09";
        QTest::newRow("en") << "en" << 8 << "3/7/24 2:05:09 PM";
        QTest::newRow("es") << "es" << 2 << "7/3/24 14:05:09";
        QTest::newRow("fr") << "fr" << 7 << "07/03/2024 14:05:09";
        QTest::newRow("ja") << "ja" << 11 << "2024/03/07 14:05:09";
        // The day-period text comes from QLocale because it depends on Qt's locale data. Korean
        // puts a blank between it and the time, Chinese does not.
        QTest::newRow("ko") << "ko" << 12 << "2024. 3. 7. " + QLocale("ko").pmText() + " 2:05:09";
        QTest::newRow("zh_tw") << "zh_tw" << 13 << "2024/3/7 " + QLocale("zh").pmText() + "2:05:09";
        // Without a row for the exact code, row 0 is used; the code is not shortened to "pt",
        // which has row 6.
        QTest::newRow("pt_br") << "pt_br" << 0 << "2024-03-07 14:05:09";
        QTest::newRow("ru") << "ru" << 0 << "2024-03-07 14:05:09";
    }
    void languageDefaults()
    {
        QFETCH(QString, code);
        QFETCH(int, row);
        QFETCH(QString, text);
        useLanguage(code);
        QCOMPARE(DateTimeUtil::getFormatIndex(code), row);
        // Without an argument the row of the format in use is returned, which here is the
        // language's default.
        QCOMPARE(DateTimeUtil::getFormatIndex(), row);
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), text);
    }

    void rowOfALanguageCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("row");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("pt") << "pt" << 6;
        QTest::newRow("it") << "it" << 6;
        QTest::newRow("zh") << "zh" << 13;
        QTest::newRow("zh_cn") << "zh_cn" << 13;
        // The code is matched with its case: "DE" gets row 0 and not the 4 of "de".
        QTest::newRow("case") << "DE" << 0;
    }
    void rowOfALanguageCode()
    {
        QFETCH(QString, code);
        QFETCH(int, row);
        QCOMPARE(DateTimeUtil::getFormatIndex(code), row);
    }

    void malformedSettingFallsBackToTheLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        // A setting counts only with exactly one at sign and a pattern before it; otherwise it is
        // treated as if none were stored.
        QTest::newRow("two at signs") << "dd.MM.yyyy HH:mm:ss@en@x";
        QTest::newRow("no at sign") << "dd.MM.yyyy HH:mm:ss";
        QTest::newRow("empty pattern") << "@en";
    }
    void malformedSettingFallsBackToTheLanguage()
    {
        QFETCH(QString, stored);
        useLanguage("de");
        CoConfig::setValue(kKey, stored);
        DateTimeUtil::resetCache();
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("07.03.24 14:05:09"));
        QCOMPARE(DateTimeUtil::getFormatIndex(), 4);
    }

    void storedPairOutsideTheTableStaysInUse()
    {
        useLanguage("de");
        CoConfig::setValue(kKey, QStringLiteral("HH:mm yyyy@en"));
        DateTimeUtil::resetCache();
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("14:05 2024"));
        // Row 0 is also the answer when the format in use is in no row, so 0 does not prove that
        // the first row is active.
        QCOMPARE(DateTimeUtil::getFormatIndex(), 0);
    }

    void storingAChoice()
    {
        useLanguage("de");
        // The rows run from 0 to 14, so 15 and -1 lie just outside. A refused index leaves the
        // setting empty.
        QVERIFY(!DateTimeUtil::setConfigFormatIndex(15));
        QVERIFY(!DateTimeUtil::setConfigFormatIndex(-1));
        QVERIFY(CoConfig::stringValue(kKey, QString()).isEmpty());
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("07.03.24 14:05:09"));

        QVERIFY(DateTimeUtil::setConfigFormatIndex(5));
        QCOMPARE(CoConfig::stringValue(kKey, QString()), QStringLiteral("dd.MM.yyyy HH:mm:ss@en"));
        // Storing the row that is already set returns false, so false does not always mean a bad
        // index.
        QVERIFY(!DateTimeUtil::setConfigFormatIndex(5));
        // The cache keeps the old format until it is reset.
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("07.03.24 14:05:09"));
        DateTimeUtil::resetCache();
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("07.03.2024 14:05:09"));
        QCOMPARE(DateTimeUtil::getFormatIndex(), 5);

        QVERIFY(DateTimeUtil::setConfigFormatIndex(10));
        DateTimeUtil::resetCache();
        QCOMPARE(DateTimeUtil::toDateTimeString(kMoment), QStringLiteral("Mar 7, 2024 2:05:09 PM"));
    }

    void samplesFollowTheTable()
    {
        // The samples show 5 January of the current year at 07:08:09, so the expected texts are
        // built from today's year: in 2024 row 8 reads "1/5/24 7:08:09 AM".
        const QStringList samples = DateTimeUtil::formatSampleList();
        const QList<DateTimeUtil::FormatEntry> rows = DateTimeUtil::formatList();
        QCOMPARE(samples.size(), 15);
        QCOMPARE(rows.size(), 15);
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(samples.at(0), year + "-01-05 07:08:09");
        QCOMPARE(samples.at(8), "1/5/" + year.right(2) + " 7:08:09 AM");
        QCOMPARE(samples.at(12), year + ". 1. 5. " + QLocale("ko").amText() + " 7:08:09");
        QCOMPARE(samples.at(13), year + "/1/5 " + QLocale("zh").amText() + "7:08:09");
        // Rows 13 and 14 differ in the order of the date: year first against day first.
        QCOMPARE(samples.at(14), "5/1/" + year + " " + QLocale("zh").amText() + "7:08:09");
        QCOMPARE(DateTimeUtil::dateTimeFormatForEditing(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
};

LV_TEST_CLASS(TstDateTimeUtil)
#include "tst_datetimeutil.moc"
