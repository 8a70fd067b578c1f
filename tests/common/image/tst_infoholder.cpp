/*
 * Checks the info holder built in two ways: from a path, where it looks the file up on disk, and
 * from ready values, where no file is needed. The number given to summary is a set of bits that
 * ask for extra parts: 1 for the thumbnail, 2 for the colour profile lines, 4 for raw maker-note
 * values. Line labels come from the loaded language and dates from a format shared by the whole
 * process, so initTestCase has to set both before the tests compare texts.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoStringUtil.h"
#include "DateTimeUtil.h"
#include "ExifFixture.h"
#include "FS.h"
#include "IMGInfoHolder.h"
#include "ImageFixture.h"

#include <lcms2.h>

using IMG::Exif;
using IMG::InfoHolder;
using IMG::InfoLines;
namespace F = ExifFixture;

namespace {

// Keeps the order and any repeats of the lines, so the tests can compare positions as well as
// presence.
QStringList labels(const InfoLines &lines)
{
    QStringList list;
    for (const auto &line : lines)
        list << line.first;
    return list;
}

// Returns the first match. The marker for an absent label differs from an empty text, so a line
// that is missing is not mistaken for a line without a value.
QString valueOf(const InfoLines &lines, const QString &label)
{
    for (const auto &line : lines) {
        if (line.first == label)
            return line.second;
    }
    return QStringLiteral("<none>");
}

// A photo taken 2024-03-07 14:05:09, changed later, with a position, a thumbnail
// and a maker note that carries the raw focal length.
Exif photo()
{
    Exif exif;
    exif.readMem(F::jpeg([](Exiv2::Image &image) {
        auto &data = image.exifData();
        data["Exif.Image.Make"] = "Canon";
        data["Exif.Image.Model"] = "Canon EOS 5D";
        data["Exif.Image.DateTime"] = "2024:05:01 10:00:00";
        data["Exif.Photo.DateTimeOriginal"] = "2024:03:07 14:05:09";
        // Values of several components are built with their Exiv2 type and then added; add copies
        // the value, so these locals may end with the callback.
        Exiv2::UShortValue focal;
        focal.read("1 50 0 0");
        data.add(Exiv2::ExifKey("Exif.Canon.FocalLength"), &focal);
        data["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::URationalValue lat;
        // Degrees, minutes and seconds as fractions: 37 + 30 / 60 is 37.5 degrees, north by the
        // reference set above.
        lat.read("37/1 30/1 0/1");
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &lat);
        data["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        Exiv2::URationalValue lon;
        lon.read("12/1 0/1 0/1");
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &lon);
        // The 32 x 24 chosen here is the thumbnail size that thumbnailOnRequest expects.
        const QByteArray thumb = F::encoded("JPEG", 32, 24);
        Exiv2::ExifThumb(data).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
    }));
    return exif;
}

} // namespace

class TstInfoHolder : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void initTestCase()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        // Index 0 gives dates such as 2024-03-07 14:05:09, the form most expected texts here are
        // written in.
        QVERIFY(DateTimeUtil::setConfigFormatIndex(0));
        DateTimeUtil::resetCache();
    }

    void defaultHolderHasSixEmptyFileLines()
    {
        const InfoHolder holder;
        QVERIFY(!holder.exist());
        QCOMPARE(holder.imageSize(), QSize(0, 0));
        QVERIFY(!holder.hasDpi());
        // 7 = 1 + 2 + 4 asks for every extra part, so the empty results below come from missing
        // data and not from a part left unasked.
        const IMG::InfoSummary s = holder.summary(7);
        QCOMPARE(labels(s.fileLines), (QStringList{tr("file/name"), tr("file/location"), tr("file/dimensions"),
                                                   tr("file/filesize"), tr("file/ctime"), tr("file/mtime")}));
        for (const auto &line : s.fileLines)
            QVERIFY2(line.second.isEmpty(), qPrintable(line.first));
        QVERIFY(s.metadataLines.isEmpty());
        QVERIFY(s.iccLines.isEmpty());
        QVERIFY(s.thumbnail.isNull());
        // An absent thumbnail has the invalid size (-1, -1), while the absent image above has (0,
        // 0).
        QCOMPARE(s.thumbnailSize, QSize(-1, -1));
    }

    void fileIsLookedUpOnce()
    {
        const QString path = mDir.path() + "/sub/a.jpg";
        // 1536 bytes are one and a half KB: the short text drops the fraction and shows 1KB, the
        // long one adds the exact count.
        QVERIFY(LvTest::writeFile(path, QByteArray(1536, 'x')));
        // Built from local time, so the expected text holds in whatever time zone the test runs.
        const qint64 stamp = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)).toSecsSinceEpoch();
        QVERIFY(FS::setFileTime(path, 0, stamp));

        const InfoHolder holder(path, QSize(4000, 3000), QPoint(72, 72), 0, Exif());
        QVERIFY(holder.exist());
        QCOMPARE(holder.fileName(), QStringLiteral("a.jpg"));
        QCOMPARE(holder.filePath(), QDir::cleanPath(mDir.path() + "/sub"));
        QCOMPARE(holder.fileSize(), qint64(1536));
        QCOMPARE(holder.modifiedTime(), stamp);
        QCOMPARE(holder.fileSizeString(false), QStringLiteral("1KB"));
        QCOMPARE(holder.fileSizeString(true), QStringLiteral("1KB (1,536)"));
        QCOMPARE(holder.modifiedTimeString(), QStringLiteral("2024-03-07 14:05:09"));
        QCOMPARE(holder.imageSizeString(), QStringLiteral("4000 x 3000"));
        const InfoLines lines = holder.summary(3).fileLines;
        QCOMPARE(lines.size(), 6);
        QCOMPARE(valueOf(lines, tr("file/name")), QStringLiteral("a.jpg"));
        QCOMPARE(valueOf(lines, tr("file/filesize")), QStringLiteral("1KB (1,536)"));
        QCOMPARE(valueOf(lines, tr("file/mtime")), QStringLiteral("2024-03-07 14:05:09"));
        // Later changes to the file are not seen.
        QVERIFY(LvTest::writeFile(path, "y"));
        // The file now has one byte. As the size was already asked for above, this shows that the
        // answer is kept, not whether the lookup happens in the constructor or at the first
        // question.
        QCOMPARE(holder.fileSize(), qint64(1536));
    }

    void missingFileHasNoSizeOrTimes()
    {
        const InfoHolder holder(mDir.path() + "/missing.jpg", QSize(), QPoint(), 0, Exif());
        QVERIFY(!holder.exist());
        QCOMPARE(holder.fileSize(), qint64(0));
        QCOMPARE(holder.createdTime(), qint64(0));
        QCOMPARE(holder.modifiedTime(), qint64(0));
        // Size 0 and time 0 stand for unknown here: the texts stay empty instead of showing a zero
        // size or the date of the epoch.
        QVERIFY(holder.fileSizeString(true).isEmpty());
        QVERIFY(holder.createdTimeString().isEmpty());
        QVERIFY(holder.modifiedTimeString().isEmpty());
    }

    void durationLine_data()
    {
        // Durations are in milliseconds and cut to whole seconds: 59999 gives 00:59. Hours appear
        // from 3600000 on and do not roll over into days: 90061 s = 25 * 3600 + 61 s, so 25:01:01.
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("still") << qint64(0) << QString();
        QTest::newRow("2:05") << qint64(125000) << "02:05";
        QTest::newRow("under a minute") << qint64(59999) << "00:59";
        QTest::newRow("under an hour") << qint64(3599999) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "01:00:00";
        QTest::newRow("a day and more") << qint64(90061000) << "25:01:01";
    }
    void durationLine()
    {
        QFETCH(qint64, duration);
        QFETCH(QString, text);
        const InfoHolder holder("/d", "v.mp4", 10, 0, 0, QSize(640, 480), duration, Exif());
        QCOMPARE(holder.durationString(), text);
        const QStringList order = labels(holder.summary(0).fileLines);
        // Without a duration the line is left out altogether, unlike the other file lines, which
        // stay with an empty text. With one it stands right between dimensions and file size.
        if (text.isEmpty()) {
            QVERIFY(!order.contains(tr("av/duration")));
        } else {
            QCOMPARE(order.indexOf(tr("av/duration")), order.indexOf(tr("file/dimensions")) + 1);
            QCOMPARE(order.indexOf(tr("file/filesize")), order.indexOf(tr("av/duration")) + 1);
            QCOMPARE(valueOf(holder.summary(0).fileLines, tr("av/duration")), text);
        }
    }

    void shortTexts_data()
    {
        QTest::addColumn<QPoint>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dpiText");
        QTest::addColumn<QString>("sizeText");
        // Equal values shrink to one number, different ones are both shown. A zero horizontal dpi
        // counts as no dpi, and a zero width as no size, even if the other value is set.
        QTest::newRow("same dpi") << QPoint(72, 72) << QSize(4000, 3000) << "72" << "4000 x 3000";
        QTest::newRow("two dpi") << QPoint(300, 150) << QSize(1, 1) << "300, 150" << "1 x 1";
        QTest::newRow("no dpi") << QPoint(0, 72) << QSize(0, 5) << "" << "";
    }
    void shortTexts()
    {
        QFETCH(QPoint, dpi);
        QFETCH(QSize, size);
        QFETCH(QString, dpiText);
        QFETCH(QString, sizeText);
        const InfoHolder holder(mDir.path() + "/none", size, dpi, 0, Exif());
        QCOMPARE(holder.dpiString(), dpiText);
        QCOMPARE(holder.hasDpi(), !dpiText.isEmpty());
        QCOMPARE(holder.imageSizeString(), sizeText);
    }

    void metadataLinesOfAPhoto()
    {
        const Exif exif = photo();
        // Makes sure the photo has both tags, so that their absence from the lines below is the
        // summary's choice and not a gap in the photo.
        QVERIFY(exif.hasTag(Exif::TagDateTimeModified));
        QVERIFY(exif.hasTag(Exif::TagGps));
        const InfoHolder holder("/d", "p.jpg", 100, 0, 0, QSize(8, 6), 0, exif);

        const IMG::InfoSummary s = holder.summary(0);
        QCOMPARE(valueOf(s.metadataLines, Exif::nameOfKey(Exif::TagMake)), QStringLiteral("Canon"));
        QCOMPARE(valueOf(s.metadataLines, Exif::nameOfKey(Exif::TagDateTimeOriginal)),
                 QStringLiteral("2024-03-07 14:05:09"));
        const QStringList names = labels(s.metadataLines);
        QVERIFY(!names.contains(Exif::nameOfKey(Exif::TagDateTimeModified)));
        QVERIFY(!names.contains(Exif::nameOfKey(Exif::TagGps)));
        QVERIFY(names.contains(Exif::nameOfKey(Exif::TagGpsLatitude)));
        // In table order, as the metadata value lists them.
        QVERIFY(names.indexOf(Exif::nameOfKey(Exif::TagMake)) < names.indexOf(Exif::nameOfKey(Exif::TagModel)));
        // Raw maker-note values only on request.
        QVERIFY(exif.hasTag(Exif::TagFocalLengthRaw));
        QVERIFY(!names.contains(Exif::nameOfKey(Exif::TagFocalLengthRaw)));
        QVERIFY(labels(holder.summary(4).metadataLines).contains(Exif::nameOfKey(Exif::TagFocalLengthRaw)));
        QVERIFY(s.thumbnail.isNull());
        QCOMPARE(s.thumbnailSize, QSize(-1, -1));
        QVERIFY(s.iccLines.isEmpty());

        // The language's format follows the user's choice.
        QVERIFY(DateTimeUtil::setConfigFormatIndex(7));
        DateTimeUtil::resetCache();
        // The same holder now gives the new form, so the date text is made at each summary and not
        // stored.
        QCOMPARE(valueOf(holder.summary(0).metadataLines, Exif::nameOfKey(Exif::TagDateTimeOriginal)),
                 QStringLiteral("07/03/2024 14:05:09"));
        // The format outlives this test, so it goes back to what initTestCase set.
        QVERIFY(DateTimeUtil::setConfigFormatIndex(0));
        DateTimeUtil::resetCache();
    }

    void thumbnailOnRequest()
    {
        const InfoHolder holder("/d", "p.jpg", 100, 0, 0, QSize(8, 6), 0, photo());
        const IMG::InfoSummary s = holder.summary(1);
        QVERIFY(!s.thumbnail.isNull());
        QCOMPARE(s.thumbnailSize, QSize(32, 24));
        QVERIFY(s.iccLines.isEmpty());
    }

    void colourProfileLines()
    {
        Exif exif = photo();
        const QByteArray icc = ImageFixture::profileBytes(cmsCreate_sRGBProfile());
        exif.setIccProfile(icc);
        const InfoHolder holder("/d", "p.jpg", 100, 0, 0, QSize(8, 6), 0, exif);
        // The profile is there but bit 2 was not asked for.
        QVERIFY(holder.summary(1).iccLines.isEmpty());
        const InfoLines lines = holder.summary(2).iccLines;
        // An ICC colour space signature has four characters, hence the space after RGB.
        QCOMPARE(lines.first(), qMakePair(tr("metadata/colorspace"), QStringLiteral("RGB ")));
        QVERIFY(!valueOf(lines, tr("iccprofile/description")).isEmpty());
        QCOMPARE(lines.last(), qMakePair(tr("file/size"), CoStringUtil::sizeToString(icc.size())));

        exif.setIccProfile(QByteArray("not a profile at all"));
        const InfoHolder broken("/d", "p.jpg", 100, 0, 0, QSize(8, 6), 0, exif);
        // Bytes that cannot be read as a profile give no lines at all, not even the size that ends
        // the list above.
        QVERIFY(broken.summary(7).iccLines.isEmpty());
    }

    void photoWithoutMetadataHasOnlyFileLines()
    {
        const QString path = mDir.path() + "/plain.png";
        QVERIFY(LvTest::writeFile(path, F::encoded("PNG")));
        const Exif exif(path);
        QVERIFY(exif.empty());
        // Again every part is asked for. Six lines, not seven: this constructor takes no duration.
        const IMG::InfoSummary s = InfoHolder(path, QSize(8, 6), QPoint(), 0, exif).summary(7);
        QCOMPARE(s.fileLines.size(), 6);
        QVERIFY(s.metadataLines.isEmpty());
        QVERIFY(s.iccLines.isEmpty());
        QVERIFY(s.thumbnail.isNull());
    }
};

LV_TEST_CLASS(TstInfoHolder)
#include "tst_infoholder.moc"
