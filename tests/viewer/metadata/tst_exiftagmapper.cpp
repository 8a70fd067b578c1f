// The text of every metadata tag for a photo: photos written with the metadata
// library, read back as the editor reads them.
#include "LvTest.h"

#include "CoLanguage.h"
#include "ExifFixture.h"
#include "ExifTagMapper.h"
#include "TagNames.h"

#include <QLocale>

namespace {

using Fill = std::function<void(Exiv2::ExifData &)>;

// Runs fill on the Exif data of an image under construction, then parses the resulting bytes.
// Values thus pass through a real write and read before a test sees them.
IMG::Exif photo(const Fill &fill)
{
    return ExifFixture::fromBytes(ExifFixture::jpeg([&fill](Exiv2::Image &image) { fill(image.exifData()); }));
}

// Takes the Exif form with colons in the date, "2017:11:20 15:05:09". Only the pointer is
// captured, so the text must live until the call returns.
IMG::Exif takenAt(const char *exifTime)
{
    return photo([exifTime](Exiv2::ExifData &exif) { exif["Exif.Photo.DateTimeOriginal"] = exifTime; });
}

// QMap::keys() comes in ascending order, so an expected list has to be sorted before it is
// compared.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Feeds ExifTagMapper::mapping with one source at a time (Exif data, file name or fallback time)
// and looks up tags in the returned map. The language setup is shared by all tests here, so a test
// that switches language must switch back.
class TstExifTagMapper : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void initTestCase()
    {
        // English and a second language whose texts and locale differ.
        QVERIFY(TagNames::useLanguages(mDir.path(), "[savename]\ndate = Datum\n"));
    }
    // The temporary directory goes away with this object, so the resource path must not keep
    // pointing into it.
    void cleanupTestCase() { CoLanguage::setResourcePath(QStringLiteral(":/res")); }

    void emptyInputsGiveEveryKeyEmpty()
    {
        const QMap<QString, QString> map = ExifTagMapper::mapping(IMG::Exif(), QString(), QDateTime());
        // Empty input must still yield the full set of keys. Map keys are unique, so a tag listed
        // twice among the menu tags and aliases would fail here too.
        QCOMPARE(map.keys(), sorted(TagNames::menuTags() + TagNames::aliases()));
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QVERIFY2(it.value().isEmpty(), qPrintable(it.key() + " = " + it.value()));
    }

    void fallbackOnlyWithoutCaptureTime()
    {
        const QDateTime moment(QDate(2017, 11, 20), QTime(15, 5, 9));
        // Differs from moment in every date and time part, so a fallback that wrongly won over the
        // capture time would show.
        const QDateTime other(QDate(2021, 2, 3), QTime(4, 5, 6));
        const IMG::Exif taken = takenAt("2017:11:20 15:05:09");
        // Makes sure the capture time was really read back; the comparisons below rest on it.
        QVERIFY(taken.dateTime().isValid());

        // Without a capture time the fallback fills every date and time tag, as a
        // capture time at that moment does.
        const auto fromFallback = ExifTagMapper::mapping(IMG::Exif(), "a.jpg", moment);
        // Whole maps are compared. The file name is the same on both sides, so only the source of
        // the date differs.
        QCOMPARE(fromFallback, ExifTagMapper::mapping(taken, "a.jpg", QDateTime()));
        // The equality above would also hold if both maps left their dates empty; this loop rules
        // that out.
        for (const QString &tag : TagNames::dateTags())
            QVERIFY2(!fromFallback.value(tag).isEmpty(), qPrintable(tag));
        // With one, the fallback is ignored.
        QCOMPARE(ExifTagMapper::mapping(taken, "a.jpg", other), fromFallback);
        // A photo without one and an invalid fallback: no date at all.
        const auto undated = ExifTagMapper::mapping(photo([](Exiv2::ExifData &e) { e["Exif.Image.Make"] = "Acme"; }),
                                                    "a.jpg", QDateTime(QDate(2017, 13, 1), QTime()));
        // Month 13 makes the fallback date invalid. The make gives the photo some Exif data, so
        // this case differs from the default Exif used above.
        for (const QString &tag : TagNames::dateTags())
            QVERIFY2(undated.value(tag).isEmpty(), qPrintable(tag));
    }

    void dateAndTimeTexts_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        const QString afternoon = "2017:11:20 15:05:09";
        // The tag serves as row name and as lookup key. Day 20 cannot be a month, so swapped
        // fields would show: DATE-S3 puts the month first, 11/20/17, and DATE-S4 the day,
        // 20/11/2017.
        const struct
        {
            const char *tag;
            const char *text;
        } rows[] = {{"TIME-HM", "15:05"},
                    {"TIME-HMS", "15:05:09"},
                    {"TIME-HMA", "03:05 PM"},
                    {"TIME-HMSA", "03:05:09 PM"},
                    {"TIME-HMA-CN", "下午03:05"},
                    {"DATE", "2017-11-20"},
                    {"DATE-H", "2017-11-20"},
                    {"DATE-P", "2017.11.20"},
                    {"DATE-P2", "20.11.2017"},
                    {"DATE-S3", "11/20/17"},
                    {"DATE-S4", "20/11/2017"},
                    {"DATE-EN1", "Nov 20, 2017"},
                    {"DATE-EN4", "20 November 2017"},
                    {"DATE-CN", "2017年11月20日"},
                    {"DATE-KO", "2017년 11월 20일"},
                    {"YYYY", "2017"},
                    {"YY", "17"},
                    {"M", "11"},
                    {"MMM", "Nov"},
                    {"D", "20"},
                    {"DDD", "Mon"},
                    {"DDDD", "Monday"},
                    {"MMMM-ES", "noviembre"},
                    {"DDDD-DE", "Montag"},
                    {"DDDD-FR", "lundi"}};
        // The expected texts include Chinese, Korean and accented characters, so they are decoded
        // as UTF-8.
        for (const auto &row : rows)
            QTest::newRow(row.tag) << afternoon << row.tag << QString::fromUtf8(row.text);
        // Half past midnight on the 12-hour clock.
        QTest::newRow("midnight TIME-HMA") << "2017:11:20 00:30:00" << "TIME-HMA" << "12:30 AM";
        // The 24-hour form keeps hour 00, where the 12-hour form above turns it into 12.
        QTest::newRow("midnight TIME-HM") << "2017:11:20 00:30:00" << "TIME-HM" << "00:30";
        // Noon stays 12 and takes PM; subtracting 12 from it would give 00.
        QTest::newRow("noon TIME-HMA") << "2017:03:05 12:10:00" << "TIME-HMA" << "12:10 PM";
        // Month 3 and day 5 lose their leading zeros, month first.
        QTest::newRow("single digits DATE-S2") << "2017:03:05 12:10:00" << "DATE-S2" << "3/5/2017";
    }
    void dateAndTimeTexts()
    {
        QFETCH(QString, taken);
        QFETCH(QString, tag);
        QFETCH(QString, text);
        // The buffer behind qPrintable lives until the end of this statement, long enough for
        // takenAt to write the photo. The invalid fallback leaves the photo as the only source of
        // a date.
        const auto map = ExifTagMapper::mapping(takenAt(qPrintable(taken)), "a.jpg", QDateTime());
        QCOMPARE(map.value(tag), text);
    }

    void textsIgnoreTheUserLanguage()
    {
        const IMG::Exif taken = takenAt("2017:11:20 15:05:09");
        const auto english = ExifTagMapper::mapping(taken, "Photo.jpg", QDateTime());
        // A default-constructed QLocale copies the current default, which is put back below.
        const QLocale saved;
        CoLanguage::load("de");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto german = ExifTagMapper::mapping(taken, "Photo.jpg", QDateTime());
        // Locale and language are restored before the comparison, because a failing QCOMPARE
        // returns at once and would leave German on for the tests that follow.
        QLocale::setDefault(saved);
        CoLanguage::load("en");
        QCOMPARE(german, english);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        // The name is cut at the last dot only, so the inner dot of IMG.0012 survives.
        QTest::newRow("name") << "IMG.0012.jpg" << "NAME" << "IMG.0012";
        QTest::newRow("name lower") << "IMG.0012.jpg" << "NAME-LO" << "img.0012";
        QTest::newRow("name upper") << "Img.0012.jpg" << "NAME-UP" << "IMG.0012";
        QTest::newRow("name ext") << "IMG.0012.jpg" << "NAMEEXT" << "IMG.0012.jpg";
        // The upper-case variant covers the extension as well as the name.
        QTest::newRow("name ext upper") << "IMG.0012.jpg" << "NAMEEXT-UP" << "IMG.0012.JPG";
        QTest::newRow("file name") << "IMG.0012.jpg" << "FILENAME" << "IMG.0012.jpg";
        QTest::newRow("no dot") << "README" << "NAME" << "README";
        // The only dot is at the start, so nothing remains in front of it and NAME is empty, while
        // NAMEEXT still gives the whole name.
        QTest::newRow("leading dot") << ".hidden" << "NAME" << "";
        QTest::newRow("leading dot ext") << ".hidden" << "NAMEEXT" << ".hidden";
        QTest::newRow("trailing dot") << "photo." << "NAME" << "photo";
        // Case conversion must work beyond ASCII: Ä becomes ä.
        QTest::newRow("non-ASCII") << "Ärger.JPG" << "NAME-LO" << "ärger";
    }
    void fileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, tag);
        QFETCH(QString, text);
        // Default Exif and an invalid time leave the file name as the only input.
        QCOMPARE(ExifTagMapper::mapping(IMG::Exif(), fileName, QDateTime()).value(tag), text);
    }

    void placeholderName()
    {
        // The stand-in a text object lays its text out with.
        const auto map = ExifTagMapper::mapping(IMG::Exif(), "FILENAME", QDateTime());
        // Tags outside the name family must stay empty. Case variants such as NAME-LO meet neither
        // condition and are passed over, since they hold the name in another case. FILENAME does
        // not start with NAME, so the first condition has to catch it.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key() == "FILENAME" || it.key() == "NAME" || it.key() == "NAMEEXT")
                QCOMPARE(it.value(), QStringLiteral("FILENAME"));
            else if (!it.key().startsWith("NAME"))
                QVERIFY2(it.value().isEmpty(), qPrintable(it.key()));
        }
    }

    // Each row writes one Exif field and lists the tags it feeds. tags and texts run in parallel:
    // the text at position i belongs to the tag at position i.
    void exposureAndCamera_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("texts");
        const QString fnum = "Exif.Photo.FNumber";
        // 28/10 is shown as 2.8. F and f are separate tags with different texts, so lookup must
        // respect case.
        QTest::newRow("aperture") << fnum << "28/10" << QStringList{"F", "f", QString::fromUtf8("ƒ")}
                                  << QStringList{"F2.8", "f/2.8", QString::fromUtf8("ƒ/2.8")};
        QTest::newRow("shutter") << "Exif.Photo.ExposureTime" << "1/60" << QStringList{"S", "S1", "S2"}
                                 << QStringList{"1/60 s", "1/60 s", "1/60"};
        // 10/1479 s is 1/147.9 s, and the denominator is rounded to the whole number 148.
        QTest::newRow("shutter stored in tenths") << "Exif.Photo.ExposureTime" << "10/1479"
                                                  << QStringList{"S", "S2"} << QStringList{"1/148 s", "1/148"};
        QTest::newRow("iso") << "Exif.Photo.ISOSpeedRatings" << "400" << QStringList{"ISO", "ISO1", "ISO2"}
                             << QStringList{"ISO 400", "ISO 400", "400"};
        // 360/10 is shown as 36.0: the decimal stays even when it is zero.
        QTest::newRow("focal length") << "Exif.Photo.FocalLength" << "360/10" << QStringList{"FL", "FL1", "FL2"}
                                      << QStringList{"36.0 mm", "36.0 mm", "36.0"};
        // The bias keeps its sign and its fraction instead of turning into a decimal.
        QTest::newRow("bias") << "Exif.Photo.ExposureBiasValue" << "-1/3" << QStringList{"EV", "EV1", "EV2"}
                              << QStringList{"-1/3 EV", "-1/3 EV", "-1/3"};
        QTest::newRow("make") << "Exif.Image.Make" << "Acme" << QStringList{"MAKE", "MAKE-UP", "MAKE-LO"}
                              << QStringList{"Acme", "ACME", "acme"};
        QTest::newRow("model") << "Exif.Image.Model" << "Zeta Ü2" << QStringList{"MODEL", "MODEL-UP", "MODEL-LO"}
                               << QStringList{"Zeta Ü2", "ZETA Ü2", "zeta ü2"};
        QTest::newRow("lens") << "Exif.Photo.LensModel" << "Wide 24mm"
                              << QStringList{"LENSMODEL", "LENSMODEL-UP", "LENSMODEL-LO"}
                              << QStringList{"Wide 24mm", "WIDE 24MM", "wide 24mm"};
    }
    void exposureAndCamera()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, texts);
        // Exiv2 parses the string by the type of the field, so "28/10" is stored as a rational and
        // "400" as an integer.
        const IMG::Exif exif = photo([&](Exiv2::ExifData &e) { e[field.toStdString()].setValue(value.toStdString()); });
        const auto map = ExifTagMapper::mapping(exif, "a.jpg", QDateTime());
        for (int i = 0; i < tags.size(); ++i)
            QCOMPARE(map.value(tags.at(i)), texts.at(i));
    }

    void flash_data()
    {
        // The flash tags read the field's display text, whatever wrote it.
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("fired");
        QTest::newRow("fired") << 1 << "Fired" << true;
        QTest::newRow("return detected") << 7 << "Fired, return light detected" << true;
        QTest::newRow("yes, auto") << 25 << "Yes, auto" << true;
        // This text starts with "Yes" like the row above, yet the flash did not fire, so the first
        // word alone cannot decide.
        QTest::newRow("did not fire") << 8 << "Yes, did not fire" << false;
        QTest::newRow("no flash") << 0 << "No flash" << false;
    }
    void flash()
    {
        QFETCH(int, value);
        QFETCH(QString, display);
        QFETCH(bool, fired);
        // The cast selects Exiv2's assignment for unsigned 16-bit values, the type of the flash
        // field; a plain int would be stored as another type.
        const IMG::Exif exif = photo([&](Exiv2::ExifData &e) { e["Exif.Photo.Flash"] = uint16_t(value); });
        // Pins the wording the metadata library gives for this number. Should it differ, the test
        // stops here and not at the tags derived from it.
        QCOMPARE(exif.displayValue(IMG::Exif::TagFlash), display);
        const auto map = ExifTagMapper::mapping(exif, "a.jpg", QDateTime());
        // A flash that did not fire leaves all three case variants empty, not a text saying so.
        const QStringList texts = fired ? QStringList{"Flash", "FLASH", "flash"} : QStringList{"", "", ""};
        QCOMPARE((QStringList{map.value("FLASH"), map.value("FLASH-UP"), map.value("FLASH-LO")}), texts);
    }
};

LV_TEST_CLASS(TstExifTagMapper)
#include "tst_exiftagmapper.moc"
