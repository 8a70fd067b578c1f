// Reading metadata from files and memory, and the tags derived from it.
#include "LvTest.h"

#include "CameraExif.h"
#include "CoLanguage.h"
#include "ExifFixture.h"
#include "HeifFixture.h"
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGImage.h"
#include "IMGSys.h"
#include "MediaFixture.h"

#include <thread>

using IMG::Exif;
using IMG::ExifPrivate;
namespace F = ExifFixture;

namespace {

// Asking for a tag derives and stores it, so the loop itself fills the hash that the size check
// then reads: an absent tag has an entry too, with its key and its row set. A failing check here
// returns from this helper alone. The calling test is marked as failed but carries on with its
// next line.
void expectAllAbsent(const Exif &exif)
{
    // Each tag is derived when first asked for: afterwards all 49 are.
    for (int key = 0; key < Exif::TagCount; ++key) {
        const IMG::ExifTag t = exif.tag(key);
        // The tag's id is the failure message, since the loop would otherwise not tell which key
        // was present.
        QVERIFY2(!t.present, qPrintable(Exif::idOfKey(key)));
        QCOMPARE(t.key, key);
        QCOMPARE(t.row, ExifPrivate::rowOfKey(key));
    }
    QCOMPARE(ExifPrivate::get(exif)->tags.size(), 49);
    // The list is taken after the loop, when the hash holds 49 entries, so its emptiness shows
    // that absent tags are left out of it.
    QVERIFY(exif.tagList().isEmpty());
}

// A photo with a little of everything, for the damage tests.
QByteArray richJpeg()
{
    // Several tests compare literally with what is put in here: the model, orientation 6, the time
    // 2010:01:01 12:00:00, the latitude, rating 4 and the keyword "sea". A value changed here has
    // to be changed in heic, damagedExifSegment, clipsNeverReachTheLibrary and concurrentReads
    // where they name it.
    return F::jpeg([](Exiv2::Image &image) {
        auto &exif = image.exifData();
        exif["Exif.Image.Make"] = "Canon";
        exif["Exif.Image.Model"] = "Canon EOS 5D";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(49, 10);
        exif["Exif.Photo.DateTimeOriginal"] = "2010:01:01 12:00:00";
        exif["Exif.Photo.UserComment"] = "charset=Ascii a comment";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::URationalValue lat;
        // Degrees, minutes and seconds as three fractions: 37 + 30/60 + 0/3600 = 37.5, the number
        // heic expects. The value goes in by add() with its type already made, so the three parts
        // stay one rational value.
        lat.read("37/1 30/1 0/1");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &lat);
        const QByteArray thumb = F::encoded("JPEG", 32, 24);
        // The thumbnail makes the Exif segment longer and gives the damage tests image data inside
        // the segment, so that a cut or a flipped byte can also fall into an embedded JPEG.
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        image.iptcData()["Iptc.Application2.Keywords"] = "sea";
        image.xmpData()["Xmp.xmp.Rating"] = "4";
        image.setComment("file comment");
    });
}

// A TIFF structure of blockBytes whose chained directories hold 256 entries each,
// every one stating the same value, the rest of the block: a block of a few hundred
// kilobytes that claims gigabytes once each entry's value is copied.
QByteArray sharedValues(int blockBytes, int directories)
{
    using CameraExif::number;
    // A directory is a 2-byte entry count, 256 entries of 12 bytes and the 4-byte position of the
    // next directory: 2 + 3072 + 4 = 3078 bytes.
    const quint32 directoryBytes = 2 + 256 * 12 + 4;
    // The shared value starts right behind the last directory. For two directories that is 8 + 2 *
    // 3078 = 6164. blockBytes has to be larger than this, because the count below is an unsigned
    // difference and would wrap round.
    const quint32 valueAt = 8 + quint32(directories) * directoryBytes;
    // "II" marks the block as little-endian, which is why the numbers are written with false
    // throughout. The 8 is the position of the first directory, directly behind this 8-byte
    // header.
    QByteArray block = QByteArray("II\x2A\0", 4) + number(8, 4, false);
    for (int d = 0; d < directories; ++d) {
        block += number(256, 2, false);
        // An entry is tag, type, count and position. Type 7 is a plain byte, so the count is a
        // length in bytes, and the tags rise from 0xC100 as a TIFF directory requires. For 512 KiB
        // and two directories, each of the 512 entries states 524288 - 6164 = 518124 bytes: about
        // 265 MB in total out of half a mebibyte.
        for (quint32 i = 0; i < 256; ++i)
            block += number(0xC100 + i, 2, false) + number(7, 2, false) + number(blockBytes - valueAt, 4, false)
                     + number(valueAt, 4, false);
        // The position of the following directory, or 0 for the last one, which ends the chain.
        // With two directories the first one points to 8 + 3078 = 3086.
        block += number(d + 1 < directories ? 8 + quint32(d + 1) * directoryBytes : 0, 4, false);
    }
    // The rest is filled with a changing pattern up to exactly blockBytes, so every entry's stated
    // range really lies inside the block. What is excessive is the sum of the entries, not any
    // single one of them.
    while (block.size() < blockBytes)
        block += char(block.size() * 7);
    return block;
}

// A camera's maker note whose settings array fills the block: the library makes a
// datum of each of its values.
QByteArray splitArray(int blockBytes)
{
    using CameraExif::Field;
    using CameraExif::directory;
    using CameraExif::number;
    // The length 6 takes in the terminating null, which a TIFF text counts. Being longer than 4
    // bytes, the text is stored behind the directory and not inside the entry, and the position 44
    // below depends on that.
    const QByteArray make("Canon", 6);
    // The first directory takes 2 + 2 * 12 + 4 = 30 bytes from position 8, and the make's 6 bytes
    // follow at 38, so the Exif directory that tag 0x8769 points to starts at 44. Another entry or
    // a make of another length moves that position. The make is needed because the library chooses
    // the maker note's format by it.
    const QByteArray first = directory(8, {{0x010F, 2, 6, make}, {0x8769, 4, 1, number(44, 4, false)}}, 0, false);
    // The Exif directory at 44 has one entry, 2 + 12 + 4 = 18 bytes, so its value, the maker note,
    // begins at 62. The note's own directory is built for that place, since its positions count
    // from the start of the block.
    const quint32 noteAt = 44 + 18;
    // What is left behind the note's 18-byte directory, in 2-byte numbers. For 512 KiB: (524288 -
    // 62 - 18) / 2 = 262104 values. blockBytes has to be above 80, or the difference is negative
    // before it becomes unsigned.
    const quint32 values = quint32(blockBytes - int(noteAt) - 18) / 2;
    const QByteArray note = directory(noteAt, {{0x0001, 3, values, QByteArray(int(values) * 2, '\x01')}}, 0, false);
    const QByteArray exif = directory(44, {{0x927C, 7, quint32(note.size()), note}}, 0, false);
    return QByteArray("II\x2A\0", 4) + number(8, 4, false) + first + exif;
}

// A sound block with a large value, as a layered picture carries its layers: a make,
// a description and 6 MiB of the layers' data.
QByteArray largeSoundValue()
{
    using CameraExif::directory;
    using CameraExif::number;
    // The counts of the two texts include their terminating null: 15 letters and blanks plus one
    // make 16, and 7 plus one make 8. The entries stand in rising tag order, and the large value
    // comes last so that both texts have to be read beside it.
    return QByteArray("II\x2A\0", 4) + number(8, 4, false)
           + directory(8,
                       {{0x010E, 2, 16, QByteArray("Harbour at dawn", 16)},
                        {0x010F, 2, 8, QByteArray("LVMAKER", 8)},
                        {0x935C, 7, 6 << 20, QByteArray(6 << 20, '\x55')}},
                       0, false);
}

// A JPEG whose Exif segment holds the block.
QByteArray jpegHolding(const QByteArray &block)
{
    // The new segment goes directly behind the 2-byte start marker and the rest of the plain
    // picture follows unchanged, so the file still decodes. A JPEG segment states its length in 16
    // bits, counting those two bytes: with the 6-byte "Exif" header the block can be at most 65527
    // bytes long.
    const QByteArray plain = F::encoded("JPEG", 16, 12);
    return plain.left(2) + CameraExif::segment(0xE1, QByteArray("Exif\0\0", 6) + block) + plain.mid(2);
}

} // namespace

// The tests share no Exif object. What they do share is process-wide: the language strings loaded
// at the start, and the count of files the metadata library has opened. That count keeps rising
// from test to test, so a test compares it with a value it took itself and not with zero.
class TstExifRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Tag names are looked up in the loaded language, and tagsByKind
    // compares one with its English wording, so the language is fixed here and not left to the
    // machine's setting.
    void initTestCase()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
    }

    void unreadableSourcesGiveAbsentTags_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not an image at all");
        QTest::newRow("jpeg without metadata") << F::encoded("JPEG");
        QTest::newRow("png without metadata") << F::encoded("PNG");
        // A start marker and an Exif marker whose length says 65535 with nothing behind it: the
        // reader has to stop at the end of the data, not at the end it was promised.
        QTest::newRow("jpeg header only") << QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6);
    }
    // The same bytes are read from memory and from a file. The file is named photo.jpg in every
    // row, so for the PNG row the name and the content disagree as well.
    void unreadableSourcesGiveAbsentTags()
    {
        QFETCH(QByteArray, bytes);
        expectAllAbsent(F::fromBytes(bytes));
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(path, bytes));
        expectAllAbsent(Exif(path));
    }

    void missingFile()
    {
        // No tag has been asked for yet when empty() is checked: the answer has to come from the
        // data that was read and not from derived tags.
        Exif exif(QStringLiteral("/nonexistent/folder/photo.jpg"));
        QVERIFY(exif.empty());
        expectAllAbsent(exif);
        // A project file that has no metadata entry leaves the hash empty.
        Exif project(QStringLiteral("/nonexistent/edit.LVQPRJ"));
        QVERIFY(project.empty());
        // No tag of the project is asked for, as asking would itself put an entry into the hash.
        QVERIFY(ExifPrivate::get(project)->tags.isEmpty());
    }

    // Exposure times as cameras state them, whatever fraction a camera stored:
    // below a second the reciprocal, whole from 100 on, one decimal below it.
    void exposureTimes_data()
    {
        QTest::addColumn<quint32>("numerator");
        QTest::addColumn<quint32>("denominator");
        QTest::addColumn<QString>("shown");
        // The stored value is 10/1479, whose reciprocal is 147.9. That is above 100, so it is
        // shown as a whole number, 148.
        QTest::newRow("1/148 stored in tenths") << 10u << 1479u << "1/148 s";
        QTest::newRow("1/64.8 stored in tenths") << 10u << 648u << "1/64.8 s";
        QTest::newRow("1/64.8 reduced") << 5u << 324u << "1/64.8 s";
        QTest::newRow("1/75") << 1u << 75u << "1/75 s";
        QTest::newRow("1/75 stored in tenths") << 10u << 750u << "1/75 s";
        QTest::newRow("1/8000") << 1u << 8000u << "1/8000 s";
        // The reciprocal is 99.96, which is below 100 and so gets one decimal. That rounds to
        // 100.0, and the text must then look like the whole numbers above 100: "1/100" and not
        // "1/100.0".
        QTest::newRow("just under 1/100") << 1000u << 99960u << "1/100 s";
        QTest::newRow("0.4 s") << 4u << 10u << "1/2.5 s";
        // The reciprocal is 1.04, which one decimal turns into 1.0. The text must not become "1/1
        // s".
        QTest::newRow("0.96 s, a second as cameras round it") << 96u << 100u << "1 s";
        QTest::newRow("one second") << 10u << 10u << "1 s";
        QTest::newRow("1.3 s") << 13u << 10u << "1.3 s";
        QTest::newRow("4/3 s") << 4u << 3u << "1.3 s";
        QTest::newRow("30 s") << 30u << 1u << "30 s";
    }
    void exposureTimes()
    {
        QFETCH(quint32, numerator);
        QFETCH(quint32, denominator);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            image.exifData()["Exif.Photo.ExposureTime"] = Exiv2::URational(numerator, denominator);
        });
        const Exif exif = F::fromBytes(bytes);
        // Only the shown text is rounded. QTEST compares it with the row's "shown" column.
        QTEST(exif.displayValue(Exif::TagExposureTime), "shown");
        // The stored fraction stays as it was.
        QCOMPARE(exif.value(Exif::TagExposureTime).toString(), QStringLiteral("%1/%2").arg(numerator).arg(denominator));
    }

    // One tag of each kind of value: text, fraction, whole number, resolution and date. The loop
    // reads the same bytes by path and from memory, and both have to agree in every check.
    void tagsByKind()
    {
        const QByteArray bytes = F::jpeg([](Exiv2::Image &image) {
            auto &exif = image.exifData();
            exif["Exif.Image.Make"] = "NIKON CORPORATION";
            exif["Exif.Image.Model"] = "NIKON D750";
            exif["Exif.Photo.FNumber"] = Exiv2::URational(49, 10);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 500);
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(800);
            exif["Exif.Image.Orientation"] = uint16_t(8);
            exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
            exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
            exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
            exif["Exif.Photo.DateTimeDigitized"] = "2012:03:04 05:06:07";
            // A camera whose clock was never set writes zeros. With no capture time in the file
            // either, dateTime() has to pass over this one and give the digitised time, as the
            // check below expects.
            exif["Exif.Image.DateTime"] = "0000:00:00 00:00:00";
            exif["Exif.Photo.Flash"] = uint16_t(1);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QVERIFY(LvTest::writeFile(path, bytes));
        for (const Exif &exif : {Exif(path), F::fromBytes(bytes)}) {
            QCOMPARE(exif.value(Exif::TagMake), QVariant(QString("NIKON CORPORATION")));
            QCOMPARE(exif.model(), QString("NIKON D750"));
            QCOMPARE(exif.value(Exif::TagFStop).toString(), QString("49/10"));
            QCOMPARE(exif.displayValue(Exif::TagFStop), QString("F4.9"));
            QCOMPARE(exif.displayValue(Exif::TagExposureTime), QString("1/500 s"));
            QCOMPARE(exif.value(Exif::TagIso).toString(), QString("800"));
            // Integer tags hold numbers; a rational resolution is truncated.
            QCOMPARE(exif.value(Exif::TagOrientation).type(), QVariant::LongLong);
            QCOMPARE(exif.value(Exif::TagOrientation).toInt(), 8);
            QCOMPARE(exif.dpi(), QPoint(300, 300));
            QVERIFY(!exif.displayValue(Exif::TagFlash).isEmpty());
            QCOMPARE(exif.dateTime(), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7)));
            QVERIFY(!exif.hasTag(Exif::TagLensModel));
            QVERIFY(!exif.hasTag(Exif::TagFocalLengthRaw));
            QCOMPARE(exif.tag(Exif::TagMake).name, QString("Camera Maker"));
            // The checks above derived a few tags, and the dates and resolutions they draw on.
            // Listing the tags derives whatever is left, so the hash is complete with 49
            // afterwards, absent tags included.
            exif.tagList();
            QCOMPARE(ExifPrivate::get(exif)->tags.size(), 49);
        }
    }

    // A user comment is its text alone: the character set it is stored with is not
    // shown, and a comment with no text is no comment.
    void userCommentIsItsText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty, ascii") << "charset=Ascii " << "";
        // The prefix may end the stored string without the blank that normally separates it from
        // the text. It must not be taken for a comment then.
        QTest::newRow("empty, ascii, no blank") << "charset=Ascii" << "";
        QTest::newRow("empty, undefined") << "charset=Undefined " << "";
        QTest::newRow("ascii") << "charset=Ascii a comment" << "a comment";
        QTest::newRow("unicode") << "charset=Unicode Grüße" << "Grüße";
        // Blanks at both ends go, the one inside "roll 2" stays.
        QTest::newRow("blanks around") << "charset=Ascii   roll 2  " << "roll 2";
    }
    void userCommentIsItsText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            // The make keeps the Exif block from holding nothing but the comment, so in the empty
            // rows it is the comment alone that is judged absent.
            image.exifData()["Exif.Image.Make"] = "Canon";
            image.exifData()["Exif.Photo.UserComment"] = stored.toStdString();
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("c.jpg");
        QVERIFY(LvTest::writeFile(path, bytes));
        for (const Exif &exif : {Exif(path), F::fromBytes(bytes)}) {
            // Presence follows the text: a comment that is stored but empty counts as absent, with
            // an empty display value.
            QCOMPARE(exif.hasTag(Exif::TagUserComment), !text.isEmpty());
            QCOMPARE(exif.displayValue(Exif::TagUserComment), text);
            if (!text.isEmpty())
                QCOMPARE(exif.value(Exif::TagUserComment).toString(), text);
        }
    }

    // The file's Exif block first, then IPTC, then XMP; the winner is merged into
    // the Exif data.
    void precedence_data()
    {
        QTest::addColumn<bool>("exif");
        QTest::addColumn<bool>("iptc");
        QTest::addColumn<bool>("xmp");
        QTest::addColumn<QString>("artist");
        QTest::newRow("all three") << true << true << true << "Exif Name";
        QTest::newRow("iptc and xmp") << false << true << true << "Iptc Name";
        QTest::newRow("xmp only") << false << false << true << "Xmp Name";
        QTest::newRow("none") << false << false << false << "";
    }
    void precedence()
    {
        QFETCH(bool, exif);
        QFETCH(bool, iptc);
        QFETCH(bool, xmp);
        QFETCH(QString, artist);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            // The make is written in every row, so the rows without an Exif artist still have an
            // Exif block for the IPTC or XMP name to be merged into.
            image.exifData()["Exif.Image.Make"] = "Make";
            if (exif)
                image.exifData()["Exif.Image.Artist"] = "Exif Name";
            if (iptc)
                image.iptcData()["Iptc.Application2.Byline"] = "Iptc Name";
            if (xmp) {
                Exiv2::XmpTextValue creator("Xmp Name");
                image.xmpData()["Xmp.dc.creator"] = "Xmp Name";
            }
        });
        const Exif read = F::fromBytes(bytes);
        QCOMPARE(read.hasTag(Exif::TagArtist), !artist.isEmpty());
        QCOMPARE(read.value(Exif::TagArtist).toString(), artist);
        // Checked after the tag has been asked for, because a read merges the winning name into
        // the Exif data at that moment and not earlier. In the row without a name nothing may have
        // been added.
        QCOMPARE(F::exifText(ExifPrivate::get(read)->exifData, "Exif.Image.Artist"), artist);
    }

    void rating_data()
    {
        QTest::addColumn<QString>("xmp");
        QTest::addColumn<int>("exif"); // 0: none
        QTest::addColumn<bool>("exifLong"); // stored as a 32-bit number rather than a 16-bit one
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("display");
        // The Exif number 5 stands beside the XMP 3 so that the wrong source would show. In this
        // table an expected rating of 0 means that the tag is absent.
        QTest::newRow("xmp beats exif") << "3" << 5 << false << 3 << QString::fromUtf8("★★★");
        QTest::newRow("exif alone") << "" << 4 << false << 4 << QString::fromUtf8("★★★★");
        QTest::newRow("exif alone, 32 bits") << "" << 4 << true << 4 << QString::fromUtf8("★★★★");
        // -1 is the XMP mark for a rejected picture. It counts as present and is shown as a
        // number, having no stars.
        QTest::newRow("rejected") << "-1" << 0 << false << -1 << "-1";
        // An XMP rating out of range is not replaced by the valid Exif 5: once XMP states a
        // rating, it alone decides, even when the outcome is no rating. The rows "three", "3.5"
        // and "3." follow the same rule.
        QTest::newRow("above five") << "6" << 5 << false << 0 << "";
        QTest::newRow("below minus one") << "-2" << 0 << false << 0 << "";
        QTest::newRow("unparsable xmp hides exif") << "three" << 5 << false << 0 << "";
        QTest::newRow("padded") << " 2 " << 0 << false << 2 << QString::fromUtf8("★★");
        // A decimal counts when its fraction is all zeros and has at least one digit: "3.0" and
        // "2.00" pass, "3.5" and "3." do not.
        QTest::newRow("xmp decimal, zero fraction") << "3.0" << 5 << false << 3 << QString::fromUtf8("★★★");
        QTest::newRow("xmp decimal, two zeros") << "2.00" << 0 << false << 2 << QString::fromUtf8("★★");
        QTest::newRow("xmp decimal with a fraction") << "3.5" << 5 << false << 0 << "";
        QTest::newRow("xmp decimal, nothing after the point") << "3." << 5 << false << 0 << "";
        QTest::newRow("exif out of range") << "" << 9 << false << 0 << "";
    }
    void rating()
    {
        QFETCH(QString, xmp);
        QFETCH(int, exif);
        QFETCH(bool, exifLong);
        QFETCH(int, rating);
        QFETCH(QString, display);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            if (!xmp.isEmpty())
                image.xmpData()["Xmp.xmp.Rating"] = xmp.toStdString();
            // The type written is the type assigned, so the two casts make a 32-bit and a 16-bit
            // entry of the same number.
            if (exif && exifLong)
                image.exifData()["Exif.Image.Rating"] = uint32_t(exif);
            else if (exif)
                image.exifData()["Exif.Image.Rating"] = uint16_t(exif);
        });
        // Reads the file back through the library to make sure that the entry really has the
        // intended width. Otherwise the 32-bit row could pass without testing anything.
        if (exif)
            QCOMPARE(int(F::read(bytes).exif.findKey(Exiv2::ExifKey("Exif.Image.Rating"))->typeId()),
                     int(exifLong ? Exiv2::unsignedLong : Exiv2::unsignedShort));
        const Exif read = F::fromBytes(bytes);
        // A rejected picture, -1, has the tag. A value out of range or unreadable leaves it
        // absent, and toInt() of the absent value is 0.
        QCOMPARE(read.hasTag(Exif::TagRating), rating != 0);
        QCOMPARE(read.value(Exif::TagRating).toInt(), rating);
        QCOMPARE(read.displayValue(Exif::TagRating), display);
    }

    void keywords_data()
    {
        QTest::addColumn<QStringList>("iptc");
        QTest::addColumn<int>("xmpKind"); // 0 none, 1 bag, 2 language alternative, 3 text
        QTest::addColumn<QStringList>("expected");
        // The ends are trimmed and the comma inside becomes an underscore. The display text joins
        // keywords with ", ", so a comma within one would look like two keywords.
        QTest::newRow("iptc comma") << QStringList{" sea, sky "} << 0 << QStringList{"sea_ sky"};
        QTest::newRow("iptc beats xmp") << QStringList{"a", "b"} << 1 << QStringList{"a", "b"};
        // The blank entry is dropped and "c" remains. One usable IPTC keyword is enough to keep
        // the XMP bag out.
        QTest::newRow("blank iptc skipped") << QStringList{"  ", "c"} << 1 << QStringList{"c"};
        QTest::newRow("xmp bag") << QStringList{} << 1 << QStringList{"x,1", "y"}.replaceInStrings(",", "_");
        // The text is tagged de-DE and there is no default language beside it. It still has to be
        // found.
        QTest::newRow("xmp other language") << QStringList{} << 2 << QStringList{"Meer"};
        QTest::newRow("xmp text") << QStringList{} << 3 << QStringList{"one_ two"};
        QTest::newRow("none") << QStringList{} << 0 << QStringList{};
    }
    void keywords()
    {
        QFETCH(QStringList, iptc);
        QFETCH(int, xmpKind);
        QFETCH(QStringList, expected);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            for (const QString &k : iptc) {
                Exiv2::StringValue v(k.toStdString());
                // add() appends a data set each time. Assigning through the key would overwrite
                // the first keyword, and the file would hold only the last one.
                image.iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &v);
            }
            const Exiv2::XmpKey subject("Xmp.dc.subject");
            if (xmpKind == 1) {
                Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
                // Each read() of an XMP array value appends one item, so the bag holds "x,1" and
                // "y". The comma is part of the first item and separates nothing.
                bag.read("x,1");
                bag.read("y");
                image.xmpData().add(subject, &bag);
            }
        });
        Exif read = F::fromBytes(bytes);
        // Other value types of the subject do not survive a file round trip (the
        // schema makes it a bag), so they are put in directly, into the data as read.
        ExifPrivate *d = ExifPrivate::settled(read);
        if (xmpKind == 2) {
            Exiv2::LangAltValue alt;
            alt.read("lang=\"de-DE\" Meer");
            d->xmpData.add(Exiv2::XmpKey("Xmp.dc.subject"), &alt);
        } else if (xmpKind == 3) {
            Exiv2::XmpTextValue text(" one, two ");
            d->xmpData.add(Exiv2::XmpKey("Xmp.dc.subject"), &text);
        }
        // The tags were already derived when the data was settled, so they are derived again from
        // the changed XMP data. Without this the keywords would still be those of the file, which
        // had none.
        if (xmpKind >= 2)
            d->deriveTags();
        QCOMPARE(read.value(Exif::TagKeywords).toStringList(), expected);
        QCOMPARE(read.hasTag(Exif::TagKeywords), !expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(read.displayValue(Exif::TagKeywords), expected.join(", "));
    }

    // A JPEG with two standard XMP packets: only the last is read, from memory and
    // from a file, so a keyword or rating of the earlier one does not show.
    void lastOfTwoXmpPackets()
    {
        // Builds a whole APP1 segment, marker and length included, ready to be placed between two
        // others. The two packets below differ in both rating and keywords, so a mixture of them
        // would show too.
        auto packet = [](int rating, const QStringList &keywords) {
            QByteArray items;
            for (const QString &k : keywords)
                items += "<rdf:li>" + k.toUtf8() + "</rdf:li>";
            const QByteArray xml = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\""
                                   + QByteArray::number(rating) + "\"><dc:subject><rdf:Bag>" + items
                                   + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
            // The length 29 is the 28 characters of the namespace and the null that ends it. That
            // null belongs to the header by which a reader recognises a standard XMP segment.
            const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xml;
            // A segment's length counts its own two bytes but not the marker, and is stored with
            // the high byte first. The packets are short enough for its 16 bits.
            const int length = payload.size() + 2;
            return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
        };
        const QByteArray plain = F::encoded("jpeg");
        // Both packets go right behind the 2-byte start marker, the stale one first, and the rest
        // of the picture follows them unchanged.
        const QByteArray bytes = plain.left(2) + packet(5, {"stale", "mispelt"}) + packet(2, {"fresh"}) + plain.mid(2);
        const Exif fromMemory = F::fromBytes(bytes);
        QCOMPARE(fromMemory.value(Exif::TagKeywords).toStringList(), QStringList({"fresh"}));
        QCOMPARE(fromMemory.value(Exif::TagRating).toInt(), 2);
        QTemporaryDir dir;
        const QString path = dir.path() + "/two-xmp.jpg";
        QVERIFY(LvTest::writeFile(path, bytes));
        // An empty Exif filled by readFile(), where other tests pass the path to the constructor.
        Exif fromFile;
        fromFile.readFile(path);
        QCOMPARE(fromFile.value(Exif::TagKeywords).toStringList(), QStringList({"fresh"}));
        QCOMPARE(fromFile.value(Exif::TagRating).toInt(), 2);
        // Fill bytes before the segments: the library reads the stream whole, with
        // the same outcome.
        const Exif filled = F::fromBytes(plain.left(2) + QByteArray("\xFF\xFF", 2) + bytes.mid(2));
        QCOMPARE(filled.value(Exif::TagKeywords).toStringList(), QStringList({"fresh"}));
        QCOMPARE(filled.value(Exif::TagRating).toInt(), 2);
        // One packet is read as it stands.
        const Exif single = F::fromBytes(plain.left(2) + packet(4, {"only"}) + plain.mid(2));
        QCOMPARE(single.value(Exif::TagKeywords).toStringList(), QStringList({"only"}));
    }

    void gps_data()
    {
        QTest::addColumn<QString>("latRef");
        QTest::addColumn<QString>("lonRef");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<float>("latitude");
        QTest::addColumn<float>("longitude");
        QTest::newRow("north east") << "N" << "E" << true << 37.5f << 127.25f;
        // Either letter case of a reference is accepted, and south or west turns the sign.
        QTest::newRow("lower-case south") << "s" << "E" << true << -37.5f << 127.25f;
        QTest::newRow("west") << "N" << "W" << true << 37.5f << -127.25f;
        QTest::newRow("lower-case west") << "N" << "w" << true << 37.5f << -127.25f;
        // Both references are needed. If one is missing or unknown, there is no position at all,
        // not a half-valid one: both numbers are then 0.
        QTest::newRow("no longitude reference") << "N" << "" << false << 0.0f << 0.0f;
        QTest::newRow("unknown reference") << "X" << "E" << false << 0.0f << 0.0f;
    }
    void gps()
    {
        QFETCH(QString, latRef);
        QFETCH(QString, lonRef);
        QFETCH(bool, valid);
        QFETCH(float, latitude);
        QFETCH(float, longitude);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            auto &exif = image.exifData();
            exif["Exif.GPSInfo.GPSLatitudeRef"] = latRef.toStdString();
            // The row without a reference leaves the entry out of the file and does not write an
            // empty text.
            if (!lonRef.isEmpty())
                exif["Exif.GPSInfo.GPSLongitudeRef"] = lonRef.toStdString();
            Exiv2::URationalValue lat;
            lat.read("37/1 30/1 0/1");
            exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &lat);
            Exiv2::URationalValue lon;
            // The seconds are 600000/10000 = 60, a full minute, so the longitude is 127 + 14/60 +
            // 60/3600 = 127.25. Dropping the denominator or the seconds would miss it.
            lon.read("127/1 14/1 600000/10000");
            exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &lon);
        });
        const Exif read = F::fromBytes(bytes);
        const IMG::ExifGpsTag g = read.gpsTag();
        QCOMPARE(g.valid, valid);
        QCOMPARE(read.hasTag(Exif::TagGps), valid);
        QCOMPARE(g.latitude, latitude);
        QCOMPARE(g.longitude, longitude);
        // The coordinate tags themselves are unsigned degrees.
        QCOMPARE(read.value(Exif::TagGpsLatitude).toFloat(), 37.5f);
        if (valid)
            QCOMPARE(read.displayValue(Exif::TagGps), g.toString());
    }

    // No file is involved. The makers' entries are put straight into the Exif data and
    // deriveTags() is run by hand, which fills the whole hash in one go.
    void makerData()
    {
        Exif exif;
        ExifPrivate *d = ExifPrivate::get(exif);
        // Two makers state a focal length. The raw focal length tag takes the text "2 50 0 0", and
        // the plain number 5000 appears in the display text of the lens tag.
        d->exifData["Exif.Pentax.FocalLength"] = uint32_t(5000);
        d->exifData["Exif.Canon.FocalLength"] = "2 50 0 0";
        d->exifData["Exif.CanonSi.SubjectDistance"] = int16_t(120);
        d->exifData["Exif.PentaxDng.LensType"] = "3 4";
        d->exifData["Exif.Pentax.LensType"] = "5 6";
        d->exifData["Exif.Canon.LensModel"] = "EF50mm f/1.8";
        d->deriveTags();
        QCOMPARE(d->tags.size(), 49);
        QCOMPARE(exif.value(Exif::TagFocalLengthRaw), QVariant(QString("2 50 0 0")));
        QCOMPARE(exif.displayValue(Exif::TagSubjectDistanceRaw), QString("120"));
        // Two makers' groups share one lens key in this map. Looking the key up gives "5 6", while
        // the display text has a line for each, "3 4" before "5 6".
        const QVariantMap lens = exif.value(Exif::TagLensModelRaw).toMap();
        QCOMPARE(lens.value("Pentax.LensType").toString(), QString("5 6"));
        QCOMPARE(lens.value("Canon.LensType").toString(), QString("EF50mm f/1.8"));
        QCOMPARE(exif.displayValue(Exif::TagLensModelRaw),
                 QString("Canon.LensType=EF50mm f/1.8\nPentax.LensType=3 4\nPentax.LensType=5 6\nPentax.FocalLength=5000"));
        // Only a full read consults the makers' data.
        d->updateTagByKey(Exif::TagFocalLengthRaw);
        QVERIFY(!exif.hasTag(Exif::TagFocalLengthRaw));
        // The library's key class throws for a group it does not know and for a key of another
        // family. Here both come back as an empty text and no exception leaves the call.
        QCOMPARE(d->valueOfKey("Exif.NoSuchGroup.Thing"), QString());
        QCOMPARE(d->valueOfKey("Iptc.Application2.Keywords"), QString());
    }

    void commentAndBlankText()
    {
        const QByteArray bytes = F::jpeg([](Exiv2::Image &image) {
            // The length 14 is given because the text has a null inside: 5 letters, the null, 6
            // letters and 2 blanks. The null is read as a blank and the blanks at the end are
            // trimmed.
            image.setComment(std::string("first\0second  ", 14));
            image.exifData()["Exif.Image.ImageDescription"] = "   ";
            // Some cameras fill an unused text field with nulls. Such a field counts as blank,
            // just like the three blanks of the description above.
            image.exifData()["Exif.Image.Artist"] = std::string("\0\0\0", 3);
            image.exifData()["Exif.Image.Copyright"] = " (c) me ";
        });
        const Exif read = F::fromBytes(bytes);
        QCOMPARE(read.value(Exif::TagComment), QVariant(QString("first second")));
        QVERIFY(!read.hasTag(Exif::TagImageDescription));
        QVERIFY(!read.hasTag(Exif::TagArtist));
        QVERIFY(read.hasTag(Exif::TagCopyright));
        QVERIFY(!read.empty());
    }

    void thumbnail()
    {
        const QByteArray thumb = F::encoded("JPEG", 64, 48);
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            Exiv2::ExifThumb(image.exifData())
                .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()), long(thumb.size()));
        });
        const Exif read = F::fromBytes(bytes);
        // Starts with a size that no call would give, so it is visible that the call writes to it
        // even when the answer is 0 by 0.
        QSize full(-1, -1);
        QImage whole = read.thumbnail(QSize(0, 0), &full);
        QCOMPARE(whole.size(), QSize(64, 48));
        // A requested size of 0 by 0 gives the thumbnail as stored. The full size is then reported
        // as 0 by 0, so it is of use only after a call that scaled.
        QCOMPARE(full, QSize(0, 0));
        // The 64 by 48 picture is fitted into the square with its proportions kept: 16 wide gives
        // 12 high. The full size now reports the stored picture.
        QImage small = read.thumbnail(QSize(16, 16), &full);
        QCOMPARE(small.size(), QSize(16, 12));
        QCOMPARE(full, QSize(64, 48));
        // A larger request does not enlarge: the result stays 64 by 48.
        QCOMPARE(read.thumbnail(QSize(100, 100), &full).size(), QSize(64, 48));

        // Set back, as the calls above have left their own sizes in it. A picture without a
        // thumbnail has to reset it to 0 by 0 too.
        full = QSize(-1, -1);
        QVERIFY(F::fromBytes(F::encoded("JPEG")).thumbnail(QSize(10, 10), &full).isNull());
        QCOMPARE(full, QSize(0, 0));
    }

    void iccProfileAndRawBlocks()
    {
        QByteArray profile(200, 'p');
        // An ICC profile starts with its own length, high byte first, and has the signature "acsp"
        // at byte 36. These two fields make 200 filler bytes recognisable as a profile, and the
        // replacement keeps the length unchanged.
        qToBigEndian<quint32>(quint32(profile.size()), profile.data());
        profile.replace(36, 4, "acsp");
        const QByteArray bytes = F::jpeg([&](Exiv2::Image &image) {
            Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte *>(profile.constData()), long(profile.size()));
            // The false turns off the library's own check of the profile.
            image.setIccProfile(buf, false);
            image.xmpData()["Xmp.dc.title"] = "Title";
        });
        const Exif read = F::fromBytes(bytes);
        QCOMPARE(read.iccProfile(), profile);
        // settled() and not get(): a read decodes the XMP packet only when something needs it, and
        // up to then the XMP data would be empty.
        const ExifPrivate *d = ExifPrivate::settled(read);
        QVERIFY(!d->xmpData.empty());
        QVERIFY(!d->xmpData.xmpPacket().empty());
        QVERIFY(!read.empty());
    }

    // The loader, the size helper and the image reader turn pixels by this tag.
    void orientationMakesSizesUpright()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("turned.jpg");
        QVERIFY(LvTest::writeFile(path, F::withMetadata(F::encoded("JPEG", 40, 20), [](Exiv2::Image &image) {
                            image.exifData()["Exif.Image.Orientation"] = uint16_t(6);
                        })));
        QCOMPARE(Exif(path).value(Exif::TagOrientation).toInt(), 6);
        // Orientation 6 is a quarter turn, so the stored 40 by 20 becomes 20 by 40. The size
        // helper has to swap the sides just as the loader does, or a layout made from it would not
        // fit the picture.
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(20, 40));

        // Read by path and from memory, the picture comes back upright with its
        // metadata attached.
        const IMG::Image byPath(path);
        QCOMPARE(byPath.qImage().size(), QSize(20, 40));
        // The attached metadata still says 6 although the pixels have been turned already. Whoever
        // holds such an image must not turn it by this tag once more.
        QCOMPARE(byPath.exif().value(Exif::TagOrientation).toInt(), 6);
        const IMG::Image fromMemory(LvTest::readFile(path));
        QCOMPARE(fromMemory.qImage().size(), QSize(20, 40));
    }

    // HEIF files never reach the metadata library as files: their Exif block and
    // XMP packet are taken out by libheif and decoded from memory, by path or from
    // bytes, whatever the name (cameras write ".hif"). A damaged one has no metadata.
    void heic()
    {
        const QByteArray tiff = F::tiffOfJpeg(richJpeg());
        QVERIFY(!tiff.isEmpty());
        HeifFixture::Options options;
        options.exifTiff = tiff;
        // The Exif block carries no rating, so the 4 expected below can come only from this
        // packet. It is written as "4.0", which the XMP rule for decimals allows.
        options.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4.0\"/></rdf:RDF></x:xmpmeta>";
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.heic");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!HeifFixture::writeHeic(path, picture, options))
            QSKIP("no HEVC encoder in libheif");
        const QString hif = dir.filePath("PHOTO.HIF");
        QVERIFY(QFile::copy(path, hif));
        const QByteArray heic = LvTest::readFile(path);

        // Taken after the fixtures have been built, since making them uses the library as well.
        // From here to the comparison nothing may open it.
        const quint64 before = IMG::Exiv2Io::openCount();
        for (const Exif &read : {Exif(path), Exif(hif), F::fromBytes(heic)}) {
            QCOMPARE(read.value(Exif::TagMake).toString(), QString("Canon"));
            QCOMPARE(read.value(Exif::TagModel).toString(), QString("Canon EOS 5D"));
            QCOMPARE(read.value(Exif::TagOrientation).toInt(), 6);
            QCOMPARE(read.dateTime(), QDateTime(QDate(2010, 1, 1), QTime(12, 0, 0), Qt::UTC));
            QCOMPARE(read.value(Exif::TagGpsLatitude).toFloat(), 37.5f);
            QCOMPARE(read.value(Exif::TagRating).toInt(), 4);
        }
        QCOMPARE(IMG::Image(hif).exif().value(Exif::TagMake).toString(), QString("Canon"));
        QCOMPARE(IMG::Image(hif).format(), QString("raw.heif"));
        // Writing is refused and has to leave the file as it was: its bytes are compared below.
        QVERIFY(!Exif(path).writeFile(path));
        QCOMPARE(IMG::Exiv2Io::openCount(), before);
        QCOMPARE(LvTest::readFile(path), heic);

        const QString jpegPath = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(jpegPath, richJpeg()));
        ExifPrivate general;
        // For a JPEG this reader answers false and leaves the data untouched, which leaves the
        // file to the general way of reading.
        QVERIFY(!general.readFileSys(jpegPath));
        QVERIFY(general.exifData.empty());

        const QString broken = dir.filePath("broken.heic");
        QVERIFY(LvTest::writeFile(broken, heic.left(heic.size() / 2)));
        ExifPrivate damaged;
        // True although nothing could be read: the file was recognised and dealt with. A false
        // here would pass a damaged HEIF file on to the metadata library.
        QVERIFY(damaged.readFileSys(broken));
        expectAllAbsent(Exif(broken));
    }

    // Any ISO media file, whatever its brands claim, is kept from the metadata
    // library: its own parsers of these containers crash or never end on damaged
    // boxes. Garbage behind a file-type box listing a still-image brand reads as
    // no metadata.
    void isoMediaNeverReachesTheLibrary_data()
    {
        QTest::addColumn<QByteArray>("ftyp");
        QTest::addColumn<QString>("name");
        QTest::newRow("heic compatible brand of a clip") << QByteArray("mp42\0\0\0\0isomheic") << "clip.mp4";
        QTest::newRow("heic major brand") << QByteArray("heic\0\0\0\0mif1heic") << "photo.heic";
        QTest::newRow("hif name") << QByteArray("heix\0\0\0\0mif1") << "photo.hif";
        QTest::newRow("avif") << QByteArray("avif\0\0\0\0mif1miaf") << "photo.avif";
        QTest::newRow("canon raw") << QByteArray("crx \0\0\0\1crx isom") << "shot.cr3";
        QTest::newRow("quicktime") << QByteArray("qt  \0\0\0\0qt  ") << "clip.mov";
        QTest::newRow("3gp under a jpg name") << QByteArray("3gp4\0\0\0\0heic3gp4") << "photo.jpg";
    }
    void isoMediaNeverReachesTheLibrary()
    {
        QFETCH(QByteArray, ftyp);
        QFETCH(QString, name);
        QByteArray bytes(4, 0);
        // A box states its length first, high byte first, and the length includes the 8 bytes of
        // the length and the type.
        qToBigEndian<quint32>(quint32(8 + ftyp.size()), bytes.data());
        bytes += "ftyp" + ftyp;
        // A movie box that claims more than there is, around boxes of random sizes.
        bytes += QByteArray("\x7F\xFF\xFF\xF0moov\0\0\0\x10udta\xFF\xFF\xFF\xFFmeta", 24);
        // A fixed start value and a simple generator that wraps at 32 bits give the same 2000
        // bytes on every run, so a failure can be repeated.
        quint32 state = 7;
        for (int i = 0; i < 2000; ++i) {
            state = state * 1103515245u + 12345u;
            bytes += char(state >> 16);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(LvTest::writeFile(path, bytes));

        const quint64 before = IMG::Exiv2Io::openCount();
        expectAllAbsent(Exif(path));
        expectAllAbsent(F::fromBytes(bytes));
        // The size itself does not matter for garbage. The call is made because it is one more way
        // on which the library could be opened, which the count below would show.
        IMG::Image::imageSizeFromPath(path);
        IMG::Image image;
        image.readFile(path, QSize(32, 32), 0);
        QCOMPARE(IMG::Exiv2Io::openCount(), before);
    }

    // A damaged Exif segment never takes the reader down: cut short with the rest
    // of the file gone, or cut short while the segment length still claims more.
    void damagedExifSegment()
    {
        const QByteArray good = richJpeg();
        const int app1 = good.indexOf(QByteArray("\xFF\xE1", 2));
        QVERIFY(app1 > 0);
        // The length is stored high byte first and counts its own two bytes but not the marker, so
        // the segment ends at app1 + 2 + length. For a marker at 20 and a length of 1000 that is
        // 1022.
        const int length = (uchar(good.at(app1 + 2)) << 8) | uchar(good.at(app1 + 3));
        const int end = app1 + 2 + length;
        QVERIFY(end < good.size());
        QCOMPARE(F::fromBytes(good).value(Exif::TagMake).toString(), QString("Canon"));
        int cases = 0;
        // Walks through the segment in about 150 steps, from the second byte of the marker to the
        // last byte. For a segment of 1500 bytes the step is 10. The step is at least 1, so a
        // short segment does not stop the loop from advancing.
        for (int at = app1 + 1; at < end; at += qMax(1, (end - app1) / 150)) {
            const QByteArray cut = good.left(at);
            // Here the picture goes on behind the cut while the length still counts the removed
            // bytes, so a reader that trusts it takes picture data for metadata.
            QByteArray spliced = good.left(at) + good.mid(end);
            QByteArray flipped = good;
            // Turns over all eight bits of one byte, so the byte is sure to differ. Depending on
            // the place this hits the marker, the length, a count, a position or a value.
            flipped[at] = char(~uchar(flipped.at(at)));
            // The damaged thumbnails make the image decoders complain.
            const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
            for (const QByteArray &bytes : {cut, spliced, flipped}) {
                const Exif read = F::fromBytes(bytes);
                read.tagList();
                // What the tags say is left open, since a damaged block may still give some of
                // them. What has to hold is that the derivation runs to its end for all 49.
                QCOMPARE(ExifPrivate::get(read)->tags.size(), 49);
                read.thumbnail(QSize(8, 8));
            }
            qInstallMessageHandler(previous);
            ++cases;
        }
        QVERIFY(cases > 100);
    }

    // Video and audio containers never reach the metadata library, whose parsers of
    // them are not safe on malformed clips: reading, sizing, writing and stripping
    // them ends at the content check, whatever the name.
    // The narrowed derivation (Exif index, XMP converted only where it can fill a
    // missing tag) gives the same tags and the same Exif data as converting whole
    // packets, on files whose XMP and IPTC hold what the Exif block lacks.
    void narrowedDerivationMatchesWide_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("fromXmp"); // a tag the Exif block lacks and XMP fills
        // The camera's Exif as XMP, by the library: struct flash, GPS with its
        // references, rationals, the lens of the exifEX and aux schemas.
        auto cameraXmp = [](Exiv2::XmpData &xmp) {
            Exiv2::ExifData camera;
            camera["Exif.Image.Make"] = "Nikon";
            camera["Exif.Image.Model"] = "D850";
            camera["Exif.Photo.FNumber"] = "28/10";
            camera["Exif.Photo.ExposureTime"] = "1/250";
            camera["Exif.Photo.FocalLength"] = "500/10";
            camera["Exif.Photo.Flash"] = uint16_t(0x19);
            camera["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
            camera["Exif.Photo.WhiteBalance"] = uint16_t(1);
            camera["Exif.Photo.ExposureBiasValue"] = "-1/3";
            camera["Exif.Image.Orientation"] = uint16_t(6);
            camera["Exif.GPSInfo.GPSLatitudeRef"] = "S";
            camera["Exif.GPSInfo.GPSLatitude"] = "33/1 52/1 1234/100";
            camera["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            camera["Exif.GPSInfo.GPSLongitude"] = "151/1 12/1 3000/100";
            Exiv2::copyExifToXmp(camera, xmp);
            xmp["Xmp.exifEX.LensModel"] = "24-70mm f/2.8";
            xmp["Xmp.exifEX.LensMake"] = "Nikon";
            xmp["Xmp.aux.Lens"] = "24-70mm";
            xmp["Xmp.dc.creator"] = "Xmp Creator";
            xmp["Xmp.xmp.Rating"] = "3";
        };
        QTest::newRow("xmp only") << F::jpeg([&](Exiv2::Image &image) { cameraXmp(image.xmpData()); })
                                  << int(Exif::TagFlash);
        // The sources contradict each other on purpose: the block has a make, an aperture and a
        // latitude reference "N" while XMP says "S" and has the degrees. The position has to be
        // put together from parts of both, in the same way by either derivation.
        QTest::newRow("exif beside xmp") << F::jpeg([&](Exiv2::Image &image) {
            cameraXmp(image.xmpData());
            image.exifData()["Exif.Image.Make"] = "Canon";
            image.exifData()["Exif.Photo.FNumber"] = "40/10";
            image.exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            image.exifData()["Exif.Photo.DateTimeOriginal"] = "2021:03:04 05:06:07";
        }) << int(Exif::TagGpsLongitude);
        QTest::newRow("iptc and xmp") << F::jpeg([&](Exiv2::Image &image) {
            cameraXmp(image.xmpData());
            image.iptcData()["Iptc.Application2.Byline"] = "Iptc Byline";
            image.iptcData()["Iptc.Application2.Copyright"] = "Iptc Copyright";
            image.iptcData()["Iptc.Application2.Caption"] = "Iptc Caption";
            image.iptcData()["Iptc.Application2.DateCreated"] = "2020-01-02";
            image.exifData()["Exif.Image.Model"] = "Exif Model";
        }) << int(Exif::TagArtist);
        QTest::newRow("iptc only") << F::jpeg([](Exiv2::Image &image) {
            image.iptcData()["Iptc.Application2.Byline"] = "Iptc Byline";
            image.iptcData()["Iptc.Application2.Caption"] = "Iptc Caption";
        }) << int(Exif::TagImageDescription);
    }

    void narrowedDerivationMatchesWide()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, fromXmp);
        // Reads with the library directly and hands the three sets over whole, so the derivation
        // starts from decoded XMP and the two results can differ only by the narrowed argument.
        auto derived = [&bytes](bool narrowed) {
            Exiv2::Image::AutoPtr image =
                Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
            image->readMetadata();
            Exif exif;
            ExifPrivate *d = ExifPrivate::get(exif);
            d->exifData = image->exifData();
            d->iptcData = image->iptcData();
            d->xmpData = image->xmpData();
            d->deriveTags(narrowed);
            return exif;
        };
        const Exif narrowed = derived(true);
        const Exif wide = derived(false);
        // Makes sure that the row really tests a filled tag. If both derivations missed it, the
        // comparisons below would still agree.
        QVERIFY(wide.hasTag(fromXmp));
        for (int key = 0; key < Exif::TagCount; ++key) {
            const IMG::ExifTag a = narrowed.tag(key);
            const IMG::ExifTag b = wide.tag(key);
            const QByteArray id = Exif::idOfKey(key).toUtf8();
            QVERIFY2(a.present == b.present, id.constData());
            QVERIFY2(a.value == b.value, id.constData());
            QVERIFY2(a.displayValue == b.displayValue, id.constData());
        }
        auto listed = [](const Exif &exif) {
            QStringList lines;
            for (const Exiv2::Exifdatum &datum : ExifPrivate::get(exif)->exifData)
                lines << QString::fromStdString(datum.key() + "=" + datum.toString());
            return lines;
        };
        // Compared in order and not only as sets: the narrowed derivation has to fill the same
        // entries in the same sequence.
        QCOMPARE(listed(narrowed), listed(wide));

        // A read derives each tag when it is first asked for, the XMP packet decoded
        // and the Exif data filled only then: asked in another order (the position
        // before its parts, the filled tags before the dates), the tags and, once
        // nothing is left to derive, the data are those of the whole derivation.
        const Exif onDemand = F::fromBytes(bytes);
        QVERIFY(ExifPrivate::get(onDemand)->tags.isEmpty());
        for (int key = Exif::TagCount - 1; key >= 0; --key) {
            const IMG::ExifTag a = onDemand.tag(key);
            const IMG::ExifTag b = wide.tag(key);
            const QByteArray id = Exif::idOfKey(key).toUtf8();
            QVERIFY2(a.present == b.present && a.key == b.key && a.row == b.row, id.constData());
            QVERIFY2(a.value == b.value, id.constData());
            QVERIFY2(a.displayValue == b.displayValue, id.constData());
        }
        // Some Exif entries belong to no tag asked for so far. settled() fills in the rest, and
        // only then can the data be compared with that of the whole derivation.
        ExifPrivate::settled(onDemand);
        QStringList filled = listed(onDemand);
        QStringList whole = listed(wide);
        // Sorted because the tags were asked for in reverse, so the filled entries were appended
        // in another order.
        filled.sort();
        whole.sort();
        QCOMPARE(filled, whole);
        auto xmpListed = [](const Exiv2::XmpData &xmp) {
            QStringList lines;
            for (const Exiv2::Xmpdatum &datum : xmp)
                lines << QString::fromStdString(datum.key() + "=" + datum.toString());
            return lines;
        };
        QCOMPARE(xmpListed(ExifPrivate::get(onDemand)->xmpData), xmpListed(ExifPrivate::get(wide)->xmpData));

        // One tag asked for alone derives that tag only and, when the Exif block
        // holds it, decodes no XMP; the rating decodes it. A copy derives on its own.
        const Exif single = F::fromBytes(bytes);
        // Looks into the Exif data without deriving anything. Asking through hasTag() would
        // already change the state that the next lines measure.
        const bool inExif = ExifPrivate::get(single)->exifDatum("Exif.Image.Model") != nullptr;
        QCOMPARE(single.tag(Exif::TagModel).displayValue, wide.tag(Exif::TagModel).displayValue);
        QCOMPARE(ExifPrivate::get(single)->tags.size(), 1);
        if (inExif)
            QVERIFY(ExifPrivate::get(single)->xmpData.empty());
        const Exif copy(single);
        QCOMPARE(copy.value(fromXmp), wide.value(fromXmp));
        // The copy has derived its own tag, and the original still has just the one. This stands
        // before the rating is asked for, as that adds a second entry.
        QCOMPARE(ExifPrivate::get(single)->tags.size(), 1);
        QCOMPARE(single.value(Exif::TagRating), wide.value(Exif::TagRating));
        QCOMPARE(xmpListed(ExifPrivate::get(single)->xmpData), xmpListed(ExifPrivate::get(wide)->xmpData));
    }

    void clipsNeverReachTheLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container"); // the ffmpeg muxer
        QTest::addColumn<bool>("damageUdta");
        QTest::newRow("mp4") << "clip.mp4" << "mp4" << false;
        QTest::newRow("mp4 under a jpg name") << "clip.jpg" << "mp4" << false;
        QTest::newRow("mp4 with a damaged udta box") << "damaged.mp4" << "mp4" << true;
        QTest::newRow("mov") << "clip.mov" << "mov" << false;
        QTest::newRow("matroska under a heic name") << "clip.heic" << "matroska" << false;
        QTest::newRow("avi") << "clip.avi" << "avi" << false;
        QTest::newRow("wav under a tif name") << "sound.tif" << "wav" << false;
    }
    void clipsNeverReachTheLibrary()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(bool, damageUdta);
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        QTemporaryDir dir;
        const QString made = dir.filePath("made." + container);
        // A wav file can hold no picture, so it is made from a short tone. The others get two
        // frames of plain colour.
        const QStringList input = container == "wav"
                                      ? QStringList{"-f", "lavfi", "-i", "sine=d=0.2"}
                                      : QStringList{"-f", "lavfi", "-i", "color=c=red:s=32x24:d=0.4:r=5", "-c:v", "mpeg4"};
        QVERIFY(MediaFixture::ffmpeg(input + QStringList{"-metadata", "title=clip", "-f", container, made}));
        QByteArray bytes = LvTest::readFile(made);
        if (damageUdta) {
            // Finds the type of the user-data box. The content follows its four letters, so the
            // length of the first box inside is at udta + 4, and that is the number overwritten.
            const int udta = bytes.indexOf("udta");
            QVERIFY(udta > 4);
            // The first box inside claims far more than there is.
            qToBigEndian<quint32>(0x7FFFFFF0, bytes.data() + udta + 4);
        }
        const QString path = dir.filePath(name);
        QVERIFY(LvTest::writeFile(path, bytes));
        // Made before the count is taken, because reading this photo opens the library.
        Exif metadata = F::fromBytes(richJpeg());

        const quint64 before = IMG::Exiv2Io::openCount();
        expectAllAbsent(Exif(path));
        expectAllAbsent(F::fromBytes(bytes));
        IMG::Image::imageSizeFromPath(path);
        QVERIFY(!metadata.writeFile(path));
        QVERIFY(!Exif::eraseAll(path, false));
        QVERIFY(!Exif::eraseGps(path, false));
        // The two calls below work on the bytes in place, so they get a copy and the original
        // stays for the comparison with the file.
        QByteArray copy = bytes;
        QVERIFY(!ExifPrivate::eraseAllMem(copy));
        QVERIFY(!metadata.writeMem(copy));
        QCOMPARE(IMG::Exiv2Io::openCount(), before);
        QCOMPARE(LvTest::readFile(path), bytes);

        // A photo beside it does reach the library.
        const QString photo = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(photo, richJpeg()));
        QCOMPARE(Exif(photo).value(Exif::TagMake).toString(), QString("Canon"));
        // Shows that the counter moves at all. Without this, a counter that never rises would let
        // every comparison above pass.
        QVERIFY(IMG::Exiv2Io::openCount() > before);
    }

    // Capture, digitised and modified times: the Exif block first (its capture time
    // also where a writer put it in the first directory), then IPTC, then XMP in
    // either date form; a date without a time never beats a full time. Fixtures are
    // written by the exiv2 tool.
    void dateTimePrecedence_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("digitized");
        QTest::addColumn<QString>("capture");
        QTest::newRow("exif time, date-only xmp")
            << QStringList{"set Exif.Photo.DateTimeOriginal 2020:01:02 03:04:05", "set Xmp.photoshop.DateCreated 2019-05-06"}
            << "2020:01:02 03:04:05" << "" << "2020-01-02 03:04:05";
        QTest::newRow("exif time in the first directory")
            << QStringList{"set Exif.Image.DateTimeOriginal 2020:01:02 03:04:05", "set Xmp.photoshop.DateCreated 2019-05-06"}
            << "2020:01:02 03:04:05" << "" << "2020-01-02 03:04:05";
        QTest::newRow("xmp exif:DateTimeOriginal only")
            << QStringList{"set Xmp.exif.DateTimeOriginal 2018-07-08T09:10:11"} << "2018:07:08 09:10:11" << ""
            << "2018-07-08 09:10:11";
        // The fraction of a second and the zone are dropped, and the clock time stays as written:
        // 09:10:11 is not converted to another zone.
        QTest::newRow("xmp time with a zone")
            << QStringList{"set Xmp.exif.DateTimeOriginal 2018-07-08T09:10:11.25+02:00"} << "2018:07:08 09:10:11"
            << "" << "2018-07-08 09:10:11";
        // Fills the digitised time and not the original one. The capture time then falls back to
        // it.
        QTest::newRow("xmp:CreateDate only") << QStringList{"set Xmp.xmp.CreateDate 2017-03-04T05:06:07"} << ""
                                             << "2017:03:04 05:06:07" << "2017-03-04 05:06:07";
        // IPTC keeps date and time apart. Only together are they a full time, and then they win
        // over XMP.
        QTest::newRow("iptc before xmp")
            << QStringList{"set Iptc.Application2.DateCreated 2016-02-03",
                           "set Iptc.Application2.TimeCreated 04:05:06+00:00",
                           "set Xmp.exif.DateTimeOriginal 2018-07-08T09:10:11"}
            << "2016:02:03 04:05:06" << "" << "2016-02-03 04:05:06";
        // The same IPTC date without its time gives way to the full XMP time, although IPTC
        // normally comes first.
        QTest::newRow("full xmp time before a date-only iptc")
            << QStringList{"set Iptc.Application2.DateCreated 2016-02-03", "set Xmp.exif.DateTimeOriginal 2018-07-08T09:10:11"}
            << "2018:07:08 09:10:11" << "" << "2018-07-08 09:10:11";
        // With nothing better to be had, the date counts and its time is midnight.
        QTest::newRow("a date alone, when nothing else")
            << QStringList{"set Xmp.photoshop.DateCreated 2019-05-06"} << "2019:05:06 00:00:00" << ""
            << "2019-05-06 00:00:00";
    }
    void dateTimePrecedence()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, original);
        QFETCH(QString, digitized);
        QFETCH(QString, capture);
        if (QStandardPaths::findExecutable("exiv2").isEmpty())
            QSKIP("the exiv2 tool is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("dated.jpg");
        QVERIFY(LvTest::writeFile(path, F::encoded("JPEG")));
        QStringList args;
        // Each command is one argument behind its own -M, so the blanks inside it do not split it.
        // The path has to come last.
        for (const QString &command : commands)
            args << "-M" << command;
        F::exiv2Tool(args << path);

        const Exif read(path);
        QCOMPARE(read.value(Exif::TagDateTimeOriginal).toString(), original);
        QCOMPARE(read.value(Exif::TagDateTimeDigitized).toString(), digitized);
        const QDateTime expected = QDateTime::fromString(capture, "yyyy-MM-dd HH:mm:ss");
        QCOMPARE(read.dateTime(), expected);
        // The system reader's capture time agrees.
        qint64 when = 0;
        QVERIFY(!IMG::Sys::readThumbnail(path, 64, nullptr, nullptr, &when, nullptr).isNull());
        // The reader reports milliseconds as if the camera's clock showed UTC. The expected time
        // was parsed as local time, so its date and time are taken over unchanged into a UTC
        // value, not converted.
        QCOMPARE(when, QDateTime(expected.date(), expected.time(), Qt::UTC).toMSecsSinceEpoch());
    }

    // A block whose entries state far more than it holds never reaches the
    // library, which would copy each entry's value (or make a datum of each of an
    // array's values) into gigabytes: read from memory, from a TIFF file and from
    // a JPEG's Exif segment, it gives no metadata within a bound of memory, while a
    // sound block with a large value is read whole.
    void statedValuesAreBoundedBeforeTheLibrary_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("through");
        QTest::addColumn<bool>("sound");
        for (const QString &through : {QStringLiteral("bytes"), QStringLiteral("tif")}) {
            QTest::addRow("shared values, %s", qPrintable(through)) << sharedValues(512 * 1024, 2) << through << false;
            QTest::addRow("split array, %s", qPrintable(through)) << splitArray(512 * 1024) << through << false;
            QTest::addRow("large sound value, %s", qPrintable(through)) << largeSoundValue() << through << true;
        }
        // 65000 bytes, as the block has to fit into one JPEG segment with its 16-bit length. Four
        // directories make up for the smaller value: 1024 entries of 52680 bytes each.
        QTest::newRow("shared values, jpeg") << sharedValues(65000, 4) << "jpg" << false;
        QTest::newRow("shared values, jpeg bytes") << sharedValues(65000, 4) << "jpg bytes" << false;
    }
    void statedValuesAreBoundedBeforeTheLibrary()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, through);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QByteArray bytes = through.startsWith("jpg") ? jpegHolding(block) : block;
        const QString path = dir.filePath(through.startsWith("jpg") ? "photo.jpg" : "photo.tif");
        QVERIFY(LvTest::writeFile(path, bytes));
        // Started after the block and the file have been made, so that their buffers do not count
        // towards the growth measured over the read.
        const LvTest::PeakMemory peak;
        Exif exif;
        // Takes in "bytes" and "jpg bytes". The other rows go through the file.
        if (through.endsWith("bytes"))
            exif.readMem(bytes);
        else
            exif.readFile(path);
        // Checked only where the platform can measure the peak. The bound leaves room for the
        // sound block, whose 6 MiB value may be copied several times.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
        if (sound) {
            QCOMPARE(exif.value(Exif::TagMake).toString(), QString("LVMAKER"));
            QCOMPARE(exif.value(Exif::TagImageDescription).toString(), QString("Harbour at dawn"));
        } else {
            expectAllAbsent(exif);
        }
    }

    // The library is used by one thread at a time; reads from many threads agree.
    void concurrentReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shared.jpg");
        QVERIFY(LvTest::writeFile(path, richJpeg()));
        // One element for each thread, sized before the first one starts. Each thread writes only
        // to its own element, so the vector needs no lock.
        QVector<QString> results(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < results.size(); ++i) {
            // i is captured by value, since the loop changes it while the threads run. The threads
            // only store their text: QCOMPARE leaves the function it stands in when it fails, so
            // the comparing is done by the test itself.
            threads.emplace_back([&path, &results, i] {
                for (int n = 0; n < 20; ++n) {
                    const Exif exif(path);
                    results[i] = exif.model() + exif.displayValue(Exif::TagRating) + exif.displayValue(Exif::TagKeywords);
                }
            });
        }
        // All threads have to be joined before the results are read, and before the vector, the
        // path and the folder go out of scope.
        for (auto &t : threads)
            t.join();
        for (const QString &result : results)
            QCOMPARE(result, QString::fromUtf8("Canon EOS 5D★★★★sea"));
    }
};

LV_TEST_CLASS(TstExifRead)
#include "tst_exifread.moc"
