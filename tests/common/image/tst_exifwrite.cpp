// Changing metadata and writing it back into files and encoded images.
#include "LvTest.h"

#include "CameraExif.h"
#include "ExifFixture.h"
#include "FS.h"
#include "IMGExifPrivate.h"
#include "IMGLVQ.h"
#include "ProjectWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using IMG::Exif;
using IMG::ExifGpsTag;
using IMG::ExifPrivate;
namespace F = ExifFixture;

namespace {

// The reference points into the private object of e, so it must not outlive e. The tests call this
// again after each change instead of keeping the result. The same holds for the XMP and IPTC
// helpers below.
const Exiv2::ExifData &exifOf(const Exif &e)
{
    return ExifPrivate::get(e)->exifData;
}

const Exiv2::XmpData &xmpOf(const Exif &e)
{
    return ExifPrivate::get(e)->xmpData;
}

const Exiv2::IptcData &iptcOf(const Exif &e)
{
    return ExifPrivate::get(e)->iptcData;
}

// The image with every kind of metadata: Exif with a position and a thumbnail, IPTC,
// XMP, a comment and a colour profile.
QByteArray withFullMetadata(const QByteArray &jpeg)
{
    // The callback fills the image that F::withMetadata hands it. Other tests lean on these exact
    // values: the position, the rating 2, the keyword, the 16x12 thumbnail and the 128-byte
    // profile, so a change here has to be followed through them.
    return F::withMetadata(jpeg, [](Exiv2::Image &image) {
        auto &exif = image.exifData();
        exif["Exif.Image.Make"] = "Canon";
        exif["Exif.Image.Artist"] = "Ann";
        // The C++ type picks the Exif type: a uint16_t makes Exiv2 store an unsigned short, while
        // a plain int would be stored as a signed long.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.WhitePoint"] = "313/1000 329/1000";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        // Degrees, minutes and seconds as three rationals: 37 + 30/60 is 37.5 degrees north, and
        // 127 + 15/60 below is 127.25 degrees east. The XMP latitude further down says the same in
        // its own form, degrees, a comma, then minutes.
        exif["Exif.GPSInfo.GPSLatitude"] = "37/1 30/1 0/1";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "127/1 15/1 0/1";
        const QByteArray thumb = F::encoded("JPEG", 16, 12);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        image.iptcData()["Iptc.Application2.Byline"] = "Ann";
        image.iptcData()["Iptc.Application2.Keywords"] = "sea";
        image.xmpData()["Xmp.dc.creator"] = "Ann";
        image.xmpData()["Xmp.xmp.Rating"] = "2";
        image.xmpData()["Xmp.exif.GPSLatitude"] = "37,30.0N";
        image.setComment("note");
        // Just enough of a colour profile to be kept as one: 128 bytes is the length of an ICC
        // header, which starts with the profile's size as a big-endian number and has the
        // signature "acsp" at offset 36. All other bytes are the letter p, so the four at offset
        // 52 do not read "sRGB", which prepareWrite() below relies on. The false passed to
        // setIccProfile skips Exiv2's own check of the profile.
        QByteArray profile(128, 'p');
        qToBigEndian<quint32>(quint32(profile.size()), profile.data());
        profile.replace(36, 4, "acsp");
        Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte *>(profile.constData()), long(profile.size()));
        image.setIccProfile(buf, false);
    });
}

QByteArray fullJpeg()
{
    return withFullMetadata(F::encoded("JPEG"));
}

// A JPEG of noise, a little larger than the given size.
QByteArray noiseJpeg(int bytes)
{
    // A fixed seed gives the same pixels, and so the same sizes, on every run. It is not reset
    // between rounds, so each larger image goes on with the sequence.
    quint32 seed = 12345;
    // The side grows by an eighth each round (16, 18, 20, 22, 24, 27), so the pixel count grows by
    // at most about 27 percent. That keeps the first JPEG that is large enough close to the size
    // asked for; writeFailsAtTheFileSizeLimit() checks that it stays under one and a half times
    // that size.
    for (int side = 16;; side += side / 8) {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The unsigned product wraps around modulo 2^32, which is well defined and is what
                // makes the sequence run on.
                seed = seed * 1664525u + 1013904223u;
                // The upper 24 bits become red, green and blue. The low bits of such a generator
                // repeat after short periods and would leave patterns that compress well.
                image.setPixel(x, y, seed >> 8);
            }
        const QByteArray jpeg = ImageFixture::encode(image);
        if (jpeg.size() >= bytes)
            return jpeg;
    }
}

bool hasGps(const F::Read &r)
{
    // Calling rfind with position 0 can only match at the start of the key, so this is a test for
    // a prefix. Position tags may sit in the Exif data, in the XMP data or in both, and one left
    // in either counts.
    for (const auto &d : r.exif)
        if (d.key().rfind("Exif.GPSInfo.", 0) == 0)
            return true;
    for (const auto &d : r.xmp)
        if (d.key().rfind("Xmp.exif.GPS", 0) == 0)
            return true;
    return false;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data first fills
// a table for the slot of the same name, which then runs once per row. QFETCH finds a column by
// the name and type given to addColumn, so the two must be changed together.
class TstExifWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals()
    {
        // A value that has read nothing has no metadata to change, so each setter reports failure.
        Exif never;
        QVERIFY(!never.setValue(Exif::TagArtist, "x"));
        QVERIFY(!never.eraseValue(Exif::TagArtist));
        QVERIFY(!never.setDpi(300, 300));

        Exif read = F::fromBytes(fullJpeg());
        // The parts of a position can be read one by one but not set one by one; a position is set
        // as a whole through TagGps, as gps() does. The loop counts through the enumeration, so it
        // relies on the position parts standing next to each other there.
        for (int key = Exif::TagGpsLatitudeRef; key <= Exif::TagGpsLongitude; ++key)
            QVERIFY(!read.setValue(key, "S"));
        QCOMPARE(read.value(Exif::TagGpsLatitudeRef).toString(), QString("N"));
        QVERIFY(!read.setValue(99, "x"));
        // A copy is changed alone.
        Exif copy(read);
        QVERIFY(copy.setValue(Exif::TagArtist, "Bob"));
        QCOMPARE(read.value(Exif::TagArtist).toString(), QString("Ann"));
    }

    void setAndEraseTags()
    {
        // The width tag is present and the length tag is not, so the pixel size set further down
        // meets both cases: 640 must reach ImageWidth, and 480 must not bring an ImageLength into
        // being.
        Exif e = F::fromBytes(F::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Image.Make"] = "Canon";
            image.exifData()["Exif.Image.ImageWidth"] = uint32_t(8);
        }));
        QVERIFY(e.setValue(Exif::TagModel, "EOS R"));
        QCOMPARE(e.displayValue(Exif::TagModel), QString("EOS R"));
        // The aperture is stored as a rational and shown as its quotient: 28/10 becomes F2.8.
        QVERIFY(e.setValue(Exif::TagFStop, "28/10"));
        QCOMPARE(e.displayValue(Exif::TagFStop), QString("F2.8"));
        QVERIFY(e.setValue(Exif::TagComment, QString::fromUtf8("Grüße")));
        // The comment is held as UTF-8, two bytes each for the two letters beyond ASCII. The
        // literal is split before the last letter because "e" is a hexadecimal digit and would
        // otherwise be read as part of the escape before it.
        QCOMPARE(ExifPrivate::get(e)->comment, std::string("Gr\xC3\xBC\xC3\x9F" "e"));
        // Setting an empty text works as erasing: the tag leaves the value's own list as well as
        // the Exif data beneath it.
        QVERIFY(e.setValue(Exif::TagMake, ""));
        QVERIFY(!e.hasTag(Exif::TagMake));
        QVERIFY(F::exifText(exifOf(e), "Exif.Image.Make").isEmpty());
        QVERIFY(e.eraseValue(Exif::TagModel));
        QVERIFY(!e.hasTag(Exif::TagModel));
        // The pixel size also updates the image size tags, but only those present.
        QVERIFY(e.setValue(Exif::TagPixelXDimension, 640));
        QVERIFY(e.setValue(Exif::TagPixelYDimension, 480));
        QCOMPARE(e.value(Exif::TagPixelXDimension).toInt(), 640);
        QCOMPARE(F::exifText(exifOf(e), "Exif.Image.ImageWidth"), QString("640"));
        QVERIFY(F::exifText(exifOf(e), "Exif.Image.ImageLength").isEmpty());
        // Two different numbers, so that swapped axes would show.
        QVERIFY(e.setDpi(300, 200));
        QCOMPARE(e.dpi(), QPoint(300, 200));
        // Tags without an Exif datum of their own change nothing there.
        QVERIFY(e.setValue(Exif::TagFocalLengthRaw, "50"));
        QVERIFY(!e.hasTag(Exif::TagFocalLengthRaw));
    }

    // A text the image's metadata cannot hold is not reported written: the Exif block
    // the library writes into a JPEG or a PNG holds 64 KB, past which it would leave
    // the long tag out, and the old value with it. The write fails, names the tag
    // and leaves the file as it was.
    void textTheImageCannotHold_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("beside"); // the bytes of a user comment already there
        QTest::addColumn<bool>("written");
        // The limit holds for the block as a whole, not for one tag. 61440 bytes alone would fit
        // into a JPEG segment of at most 65535, but with the 8000 of the user comment they make
        // 69440. In the last row 50000 + 8000 = 58000 still fits.
        QTest::newRow("jpeg, 60 KB beside 8 KB") << QByteArray("JPEG") << 61440 << 8000 << false;
        QTest::newRow("jpeg, 70 KB") << QByteArray("JPEG") << 70000 << 0 << false;
        QTest::newRow("jpeg, 50 KB") << QByteArray("JPEG") << 50000 << 0 << true;
        QTest::newRow("png, 70 KB") << QByteArray("PNG") << 70000 << 0 << false;
        QTest::newRow("png, 50 KB beside 8 KB") << QByteArray("PNG") << 50000 << 8000 << true;
    }
    void textTheImageCannotHold()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, length);
        QFETCH(int, beside);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo." + format.toLower());
        const QByteArray before = F::withMetadata(F::encoded(format.constData(), 16, 16), [&](Exiv2::Image &image) {
            image.exifData()["Exif.Image.ImageDescription"] = "old";
            image.exifData()["Exif.Image.Artist"] = "Ann";
            if (beside > 0)
                image.exifData()["Exif.Photo.UserComment"] = std::string(size_t(beside), 'u');
        });
        QVERIFY(LvTest::writeFile(path, before));
        QString text;
        // Plain ASCII letters, so the number of characters is also the number of bytes that the
        // text takes in the block.
        for (int i = 0; i < length; ++i)
            text += QChar('a' + i % 26);
        Exif e(path);
        QVERIFY(e.setValue(Exif::TagImageDescription, text));
        // A short change goes along with the long one. When the write fails, this one must not
        // reach the file either, and it must not be listed among the unwritten tags, because it
        // would have fitted.
        QVERIFY(e.setValue(Exif::TagArtist, "Bob"));
        QCOMPARE(e.writeFile(path), written);
        const Exif back(path);
        if (written) {
            QVERIFY(e.unwrittenTags().isEmpty());
            QCOMPARE(back.value(Exif::TagImageDescription).toString(), text);
            QCOMPARE(back.value(Exif::TagArtist).toString(), QString("Bob"));
            return;
        }
        // Only the tag that did not fit is named, and the comparison of whole files below shows
        // that the artist was not written on its own.
        QCOMPARE(e.unwrittenTags(), QList<int>{Exif::TagImageDescription});
        QCOMPARE(LvTest::readFile(path), before);
        QCOMPARE(back.value(Exif::TagImageDescription).toString(), QString("old"));
        // In memory too: the bytes stay as they were.
        QByteArray bytes = before;
        QVERIFY(!e.writeMem(bytes));
        QCOMPARE(bytes, before);
        // Once the tag is erased again, the rest is written.
        QVERIFY(e.eraseValue(Exif::TagImageDescription));
        QVERIFY(e.writeFile(path));
        QVERIFY(e.unwrittenTags().isEmpty());
        QCOMPARE(Exif(path).value(Exif::TagArtist).toString(), QString("Bob"));
    }

    // What is left of bytes that were decoded as text and were none (a replacement
    // character, a lone surrogate) is refused: the tag keeps its value. Other
    // characters beyond ASCII are text and are taken.
    void textsThatAreNoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        // The three bytes EF BF BD are the UTF-8 form of U+FFFD, the character a decoder puts
        // where it could not read the input. A file whose own text held it cannot be told from a
        // failed decoding, so both are refused.
        QTest::newRow("replacement character") << QString::fromUtf8("Bo\xEF\xBF\xBD") << false;
        // 0xD83D is the first half of a surrogate pair. Followed by "B" instead of a second half,
        // it stands for no character and has no valid UTF-8 form.
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + "Bob" << false;
        // The bytes FF and FE never occur in UTF-8, so fromUtf8 replaces them with U+FFFD and the
        // text is refused on the same grounds as in the first row.
        QTest::newRow("invalid UTF-8 decoded") << QString::fromUtf8("B\xFF\xFEob") << false;
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Bj\xC3\xB6rk \xE2\x9C\x93") << true;
    }
    void textsThatAreNoText()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        Exif e = F::fromBytes(fullJpeg());
        // Of these three only the artist is present in the full JPEG. A refusal is thus checked
        // both for a tag that must keep its text and for tags that must remain absent.
        for (const int key : {int(Exif::TagArtist), int(Exif::TagImageDescription), int(Exif::TagUserComment)}) {
            const QString old = e.value(key).toString();
            QCOMPARE(e.setValue(key, text), taken);
            QCOMPARE(e.value(key).toString(), taken ? text : old);
        }
    }

    void rating_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("exifBefore");
        QTest::addColumn<QString>("xmp");
        QTest::addColumn<QString>("exif");
        // Minus one is a rating in its own right and is stored, unlike zero and anything below
        // minus one, which remove the field. An empty expected text stands for a field that is not
        // there.
        QTest::newRow("rejected") << -1 << false << "-1" << "";
        QTest::newRow("three, exif kept in step") << 3 << true << "3" << "3";
        QTest::newRow("no upper bound") << 9 << false << "9" << "";
        QTest::newRow("zero erases") << 0 << true << "" << "";
        QTest::newRow("below minus one erases") << -5 << true << "" << "";
    }
    void rating()
    {
        QFETCH(int, rating);
        QFETCH(bool, exifBefore);
        QFETCH(QString, xmp);
        QFETCH(QString, exif);
        Exif e = F::fromBytes(F::jpeg([&](Exiv2::Image &image) {
            image.xmpData()["Xmp.xmp.Rating"] = "1";
            if (exifBefore)
                image.exifData()["Exif.Image.Rating"] = uint16_t(1);
        }));
        QVERIFY(e.setValue(Exif::TagRating, rating));
        QCOMPARE(F::xmpText(xmpOf(e), "Xmp.xmp.Rating"), xmp);
        // The Exif rating is only ever updated, never created.
        QCOMPARE(F::exifText(exifOf(e), "Exif.Image.Rating"), exif);

        // A fresh JPEG without metadata, so whatever is read back from it can only have come from
        // e.
        QByteArray bytes = F::encoded("JPEG");
        QVERIFY(e.writeMem(bytes));
        const F::Read back = F::read(bytes);
        QCOMPARE(F::xmpText(back.xmp, "Xmp.xmp.Rating"), xmp);
        // Writing and reading have different ranges. A 9 is stored in the XMP data as it is, but
        // reading takes only -1 to 5 and gives 0 for the rest, so that row ends with "9" in the
        // file and 0 from value().
        QCOMPARE(F::fromBytes(bytes).value(Exif::TagRating).toInt(), rating >= -1 && rating <= 5 ? rating : 0);
    }

    // A photo rated before by other programs holds the rating in five fields; a
    // rating written to the file on disk sets each of them to agree (stars in the
    // star fields, 1, 25, 50, 75 or 99 in the percent fields), and writes the
    // MicrosoftPhoto namespace as its programs spell it.
    void ratingSetsEveryHeldField_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("stars");
        QTest::addColumn<QString>("percent");
        QTest::newRow("one star") << 1 << "1" << "1";
        QTest::newRow("two stars") << 2 << "2" << "25";
        QTest::newRow("three stars") << 3 << "3" << "50";
        QTest::newRow("four stars") << 4 << "4" << "75";
        QTest::newRow("five stars") << 5 << "5" << "99";
        QTest::newRow("unrated erases") << 0 << "" << "";
    }
    void ratingSetsEveryHeldField()
    {
        QFETCH(int, rating);
        QFETCH(QString, stars);
        QFETCH(QString, percent);
        QTemporaryDir dir;
        const QString path = dir.filePath("DSC_0042.JPG");
        // Each field has to exist beforehand, since the Exif rating is updated but not created.
        // All of them start at 0, so a field that the write passed over would differ from the
        // expected stars or percentage.
        QVERIFY(LvTest::writeFile(path, F::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Image.Make"] = std::string("NIKON CORPORATION");
            image.exifData()["Exif.Image.Rating"] = uint16_t(0);
            image.exifData()["Exif.Image.RatingPercent"] = uint16_t(0);
            image.xmpData()["Xmp.xmp.Rating"] = "0";
            image.xmpData()["Xmp.MicrosoftPhoto.Rating"] = "0";
        })));
        Exif e(path);
        QVERIFY(e.setValue(Exif::TagRating, rating));
        QVERIFY(e.writeFile(path));

        bool ok = false;
        // The raw bytes are needed besides the parsed data, because the spelling of a namespace
        // can be seen only in the XMP packet itself.
        const QByteArray bytes = FS::readWholeFile(path, 1 << 24, &ok);
        QVERIFY(ok);
        const F::Read back = F::read(bytes);
        QVERIFY(back.ok);
        QCOMPARE(F::exifText(back.exif, "Exif.Image.Rating"), stars);
        QCOMPARE(F::exifText(back.exif, "Exif.Image.RatingPercent"), percent);
        QCOMPARE(F::xmpText(back.xmp, "Xmp.xmp.Rating"), stars);
        QCOMPARE(F::xmpText(back.xmp, "Xmp.MicrosoftPhoto.Rating"), percent);
        QCOMPARE(Exif(path).value(Exif::TagRating).toInt(), rating);
        if (rating > 0) {
            // XMP compares namespace addresses letter by letter, so one with a slash at its end
            // names another namespace. The first check includes the closing quote and so fixes the
            // exact end; the second makes sure that the form with the slash appears nowhere. With
            // the rating 0 the field is gone, and there is nothing to declare.
            QVERIFY(bytes.contains("xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0\""));
            QVERIFY(!bytes.contains("http://ns.microsoft.com/photo/1.0/"));
        }
    }

    void keywords_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        // Text is split at the commas, each part is trimmed and empty parts are dropped, so the
        // four parts here leave three keywords. Lists are cleaned in the same way, and the order
        // stays as given, as "b" before "a" shows in the next row.
        QTest::newRow("text") << QVariant(" sea , ,  sky,sun ") << QStringList{"sea", "sky", "sun"};
        QTest::newRow("list") << QVariant(QStringList{"b ", "", "a"}) << QStringList{"b", "a"};
        // The type of the variant decides, not what it could be converted to: QVariant would turn
        // 42 into the text "42", yet no keyword of that name appears.
        QTest::newRow("other erases") << QVariant(42) << QStringList{};
    }
    void keywords()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        // IPTC and XMP start with different words, so a keyword left over in either of them shows
        // up and tells which one was missed.
        Exif e = F::fromBytes(F::jpeg([](Exiv2::Image &image) {
            image.iptcData()["Iptc.Application2.Keywords"] = "old";
            image.xmpData()["Xmp.dc.subject"] = "older";
        }));
        QVERIFY(e.setValue(Exif::TagKeywords, value));
        QCOMPARE(e.value(Exif::TagKeywords).toStringList(), expected);
        QCOMPARE(F::iptcAll(iptcOf(e), "Iptc.Application2.Keywords"), expected);
        QStringList xmp;
        // In XMP the keywords are one entry with several items, whereas IPTC repeats the entry for
        // each word. When no keyword is left, the XMP entry itself is gone, and the list collected
        // here stays empty.
        const auto subject = xmpOf(e).findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        if (subject != xmpOf(e).end())
            for (long n = 0; n < subject->count(); ++n)
                xmp << QString::fromStdString(subject->toString(n));
        QCOMPARE(xmp, expected);
        QVERIFY(e.eraseValue(Exif::TagKeywords));
        QVERIFY(!e.hasTag(Exif::TagKeywords));
        QVERIFY(F::iptcAll(iptcOf(e), "Iptc.Application2.Keywords").isEmpty());
        QVERIFY(xmpOf(e).findKey(Exiv2::XmpKey("Xmp.dc.subject")) == xmpOf(e).end());
    }

    void gpsRationals_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half degree") << 37.5f << "37/1 30/1 0/1";
        // The sign is dropped, as the hemisphere goes into a reference tag of its own. The rest is
        // 122 degrees and 0.25 * 60 = 15 minutes.
        QTest::newRow("west quarter") << -122.25f << "122/1 15/1 0/1";
        // 0.5582 * 60 gives 33.492 minutes, and 0.492 * 60 gives 29.52 seconds, kept to four
        // decimals as 295200/10000. Whole seconds, as in the other rows, are written over 1.
        QTest::newRow("fractional seconds") << 37.5582f << "37/1 33/1 295200/10000";
        QTest::newRow("zero") << 0.0f << "0/1 0/1 0/1";
    }
    void gpsRationals()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        const QString got = ExifPrivate::toGpsRationalString(value);
        if (text.endsWith("/10000")) {
            // Single precision leaves the last digit to the rounding of the machine.
            QCOMPARE(got.section(' ', 0, 1), text.section(' ', 0, 1));
            const int seconds = got.section(' ', 2).section('/', 0, 0).toInt();
            // The float nearest to 37.5582 lies about 0.003 seconds above it, which is 30 in this
            // unit. The other rows hold numbers that a float stores exactly, so they are compared
            // as they stand.
            QVERIFY2(qAbs(seconds - text.section(' ', 2).section('/', 0, 0).toInt()) <= 30, qPrintable(got));
            QVERIFY(got.endsWith("/10000"));
        } else {
            QCOMPARE(got, text);
        }
    }

    void gps()
    {
        Exif e = F::fromBytes(fullJpeg());
        ExifGpsTag g;
        g.valid = true;
        // The old position is north and east, the new one south and east. Both the change of a
        // reference letter and one that stays are covered: -33.5 becomes "S" with 33 degrees and
        // 30 minutes.
        g.latitude = -33.5f;
        g.longitude = 151.0f;
        QVERIFY(e.setValue(Exif::TagGps, QVariant::fromValue(g)));
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSLatitudeRef"), QString("S"));
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSLatitude"), QString("33/1 30/1 0/1"));
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSLongitudeRef"), QString("E"));
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSLongitude"), QString("151/1 0/1 0/1"));
        // The source has no version tag for the position, so setting one also adds it.
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSVersionID"), QString("2 0 0 0"));
        QCOMPARE(e.gpsTag().latitude, -33.5f);
        QCOMPARE(e.value(Exif::TagGpsLatitudeRef).toString(), QString("S"));
        // The value had other XMP, so the XMP position follows.
        const QString xmpLatitude = F::xmpText(xmpOf(e), "Xmp.exif.GPSLatitude");
        // Only the start and the hemisphere are compared, which leaves the number of decimals in
        // the minutes open.
        QVERIFY2(xmpLatitude.startsWith("33,30.0") && xmpLatitude.endsWith('S'), qPrintable(xmpLatitude));

        QTemporaryDir dir;
        const QString path = dir.filePath("moved.jpg");
        QVERIFY(LvTest::writeFile(path, F::encoded("JPEG")));
        QVERIFY(e.writeFile(path));
        const QString tool = F::exiv2Tool({"-PEkv", "-K", "Exif.GPSInfo.GPSLatitude", "-K",
                                           "Exif.GPSInfo.GPSLatitudeRef", path});
        // The command line tool reads the file independently of the code under test. When it gives
        // no output these two checks are skipped, and the reading below still covers the
        // longitude.
        if (!tool.isEmpty()) {
            QVERIFY2(tool.contains(QRegularExpression("GPSLatitude\\s+33/1 30/1 0/1")), qPrintable(tool));
            QVERIFY2(tool.contains(QRegularExpression("GPSLatitudeRef\\s+S")), qPrintable(tool));
        }
        QCOMPARE(Exif(path).gpsTag().longitude, 151.0f);

        // An invalid position erases it.
        QVERIFY(e.setValue(Exif::TagGps, QVariant::fromValue(ExifGpsTag())));
        QVERIFY(!e.hasTag(Exif::TagGps));
        QVERIFY(!e.hasTag(Exif::TagGpsLatitude));
        // hasGps() takes what F::read() gives, so the data in memory are put into such a structure
        // to search Exif and XMP in one go.
        F::Read r;
        r.exif = exifOf(e);
        r.xmp = xmpOf(e);
        QVERIFY(!hasGps(r));
    }

    void gpsWithoutOtherXmp()
    {
        Exif e = F::fromBytes(F::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Image.Make"] = "Canon";
            image.xmpData()["Xmp.exif.GPSLatitude"] = "10,0.0N";
        }));
        // The position was the only XMP content. With it replaced, nothing else is left to keep in
        // step, so the XMP data end up empty instead of holding a position alone. In gps() above
        // there is other XMP, and the position is written there too.
        ExifPrivate::get(e)->setGps(1.5f, -2.0f);
        QVERIFY(xmpOf(e).empty());
        QCOMPARE(F::exifText(exifOf(e), "Exif.GPSInfo.GPSLongitudeRef"), QString("W"));
    }

    // Before a write, the IPTC and XMP counterparts of the synchronised tags follow
    // the Exif data, and go when the Exif tag has gone.
    void reconciliation()
    {
        Exif e = F::fromBytes(fullJpeg());
        QVERIFY(e.eraseValue(Exif::TagArtist));
        QVERIFY(e.setValue(Exif::TagCopyright, "(c) Ann"));
        QByteArray bytes = F::encoded("JPEG");
        QVERIFY(e.writeMem(bytes));
        const F::Read back = F::read(bytes);
        QVERIFY(back.ok);
        QVERIFY(F::exifText(back.exif, "Exif.Image.Artist").isEmpty());
        QVERIFY(F::xmpText(back.xmp, "Xmp.dc.creator").isEmpty());
        QVERIFY(F::iptcAll(back.iptc, "Iptc.Application2.Byline").isEmpty());
        // The rights are a text with languages in XMP, and Exiv2 puts the language before the text
        // when it prints them, so the text is searched for instead of compared.
        QVERIFY(F::xmpText(back.xmp, "Xmp.dc.rights").contains("(c) Ann"));
        QCOMPARE(F::iptcAll(back.iptc, "Iptc.Application2.Copyright"), QStringList{"(c) Ann"});
        // Untouched neighbours stay.
        QCOMPARE(F::iptcAll(back.iptc, "Iptc.Application2.Keywords"), QStringList{"sea"});
        QCOMPARE(Exif(QString()).empty(), true);
        const Exif reread = F::fromBytes(bytes);
        QVERIFY(!reread.hasTag(Exif::TagArtist));
        QCOMPARE(reread.value(Exif::TagCopyright).toString(), QString("(c) Ann"));
    }

    void reconciliationWithoutXmpOrIptc()
    {
        Exif e = F::fromBytes(F::jpeg([](Exiv2::Image &image) { image.exifData()["Exif.Image.Artist"] = "Ann"; }));
        const long exifCount = exifOf(e).count();
        // Called directly, without a write. The counterparts are kept only where the value already
        // has XMP or IPTC data; a value with Exif alone gains neither, and the Exif data do not
        // grow.
        ExifPrivate::get(e)->syncMetadata();
        QVERIFY(xmpOf(e).empty());
        QVERIFY(iptcOf(e).empty());
        QCOMPARE(exifOf(e).count(), exifCount);
    }

    void prepareWrite()
    {
        Exif e = F::fromBytes(fullJpeg());
        // Makes sure there is a thumbnail to begin with, otherwise its absence after the call
        // would prove nothing.
        QVERIFY(e.thumbnail(QSize()).width() > 0);
        QVERIFY(e.prepareWrite(320, 200, true));
        // The source said 6, a picture to be turned for display. Were the tag kept for a picture
        // saved upright, viewers would turn it once more.
        QVERIFY(!e.hasTag(Exif::TagOrientation));
        QCOMPARE(e.value(Exif::TagPixelXDimension).toInt(), 320);
        QCOMPARE(e.value(Exif::TagPixelYDimension).toInt(), 200);
        QCOMPARE(e.value(Exif::TagSoftware).toString(), QString("Lumivandra"));
        QCOMPARE(e.value(Exif::TagColorSpace).toInt(), 65535); // the profile is not sRGB
        QVERIFY(e.thumbnail(QSize()).isNull());
        QVERIFY(F::exifText(exifOf(e), "Exif.Image.WhitePoint").isEmpty());

        // The colour space tag follows the profile: 1 stands for sRGB and 65535 for uncalibrated.
        // The name at offset 52 is what counts here; this profile has neither a size nor the
        // "acsp" signature.
        QByteArray srgb(128, 0);
        srgb.replace(52, 4, "sRGB");
        e.setIccProfile(srgb);
        e.prepareWrite(1, 1, false);
        QCOMPARE(e.value(Exif::TagColorSpace).toInt(), 1);
        // Twenty bytes end before offset 52, so the name cannot be there and the profile counts as
        // not sRGB. With no profile at all, as in the last step, the picture is taken as sRGB.
        e.setIccProfile(QByteArray(20, 'x'));
        e.prepareWrite(1, 1, false);
        QCOMPARE(e.value(Exif::TagColorSpace).toInt(), 65535);
        e.setIccProfile(QByteArray());
        e.prepareWrite(1, 1, false);
        QCOMPARE(e.value(Exif::TagColorSpace).toInt(), 1);
    }

    // What the image writer does with every saved JPEG, PNG and TIFF.
    void writeIntoEncodedImages_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << QByteArray("JPEG");
        QTest::newRow("png") << QByteArray("PNG");
        QTest::newRow("tiff") << QByteArray("TIFF");
    }
    void writeIntoEncodedImages()
    {
        QFETCH(QByteArray, format);
        Exif e = F::fromBytes(fullJpeg());
        QByteArray bytes = F::encoded(format.constData(), 10, 7);
        // This form of the call also prepares the metadata for the new picture: the width must
        // come back as 10 and the orientation must be gone, while the make and the XMP rating are
        // carried over into each format.
        QVERIFY(e.writeMem(bytes, 10, 7, true));
        const Exif back = F::fromBytes(bytes);
        QCOMPARE(back.value(Exif::TagMake).toString(), QString("Canon"));
        QCOMPARE(back.value(Exif::TagPixelXDimension).toInt(), 10);
        QVERIFY(!back.hasTag(Exif::TagOrientation));
        QCOMPARE(back.value(Exif::TagRating).toInt(), 2);
        QVERIFY(!QImage::fromData(bytes).isNull());
    }

    void writeMemRefusesNonImages()
    {
        Exif e = F::fromBytes(fullJpeg());
        QByteArray bytes("plain text, not an image");
        const QByteArray before = bytes;
        // On failure the caller's buffer has to remain byte for byte as it was, since it may be
        // the only copy of the picture.
        QVERIFY(!e.writeMem(bytes));
        QCOMPARE(bytes, before);
        QByteArray empty;
        QVERIFY(!e.writeMem(empty));
    }

    // A file is replaced in one step: a failed write leaves it as it was, a good
    // one keeps its permissions and writes through a link to its target.
    void writeFileSafely()
    {
        QTemporaryDir dir;
        Exif e = F::fromBytes(fullJpeg());

        const QString gif = dir.filePath("anim.gif");
        QVERIFY(LvTest::writeFile(gif, F::gif()));
        // Shows that the file is a proper image, so the refusal below comes from its format and
        // not from damage.
        QVERIFY(!QImage(gif).isNull());
        const QByteArray gifBefore = LvTest::readFile(gif);
        QVERIFY(!e.writeFile(gif));
        QCOMPARE(LvTest::readFile(gif), gifBefore);
        QVERIFY(!e.writeFile(dir.filePath("missing.jpg")));
        QVERIFY(!QFileInfo::exists(dir.filePath("missing.jpg")));

        const QString path = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(path, F::encoded("JPEG")));
        // 0640 differs from the permissions a new file usually gets, so a replacement that did not
        // carry them over would be noticed.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        const QString link = dir.filePath("link.jpg");
        QVERIFY(QFile::link(path, link));
        QVERIFY(e.writeFile(link));
        // Renaming a finished file over the name of the link would have turned the link into an
        // ordinary file and left the photo itself unchanged. The artist is therefore read through
        // the real path.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Exif(path).value(Exif::TagArtist).toString(), QString("Ann"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
        // The three are the GIF, the photo and the link, which QDir counts as a file because it
        // leads to one. Hidden names are included, as a temporary file may start with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
    }

    // A write that the disk or the file-size limit cuts short fails and leaves the
    // photo as it was: a small file whose bytes all sit in the write buffer until
    // the end, and one larger than the buffer.
    void writeFailsAtTheFileSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("2 KiB, within the buffer") << 2048;
        QTest::newRow("200 KiB, beyond the buffer") << 200 * 1024;
    }

    void writeFailsAtTheFileSizeLimit()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QByteArray original = noiseJpeg(size);
        // Keeps the rows true to their names: the small photo must stay below 3072 bytes.
        QVERIFY2(original.size() < size * 3 / 2, qPrintable(QString::number(original.size())));
        const QString path = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(path, original));
        Exif e = F::fromBytes(fullJpeg());
        {
            // Half the size of the photo cannot hold the new file, which has the same picture data
            // and more metadata. The inner block confines the limit to this one write, so that the
            // checks after it and the second write run without it.
            LvTest::FileSizeLimit limit(quint64(original.size() / 2));
            QVERIFY(limit.isSet());
            QVERIFY(!e.writeFile(path));
        }
        QCOMPARE(LvTest::readFile(path), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
        // Without the limit the same write goes through.
        QVERIFY(e.writeFile(path));
        QCOMPARE(Exif(path).value(Exif::TagArtist).toString(), QString("Ann"));
    }

    void dataImage()
    {
        // A value without metadata still gives a picture, one white pixel, so a caller gets
        // something that can be decoded.
        const QImage blank = QImage::fromData(Exif().dataImage());
        QCOMPARE(blank.size(), QSize(1, 1));
        QCOMPARE(QColor(blank.pixel(0, 0)).lightness(), 255);
        QVERIFY(F::read(Exif().dataImage()).exif.empty());

        const Exif e = F::fromBytes(fullJpeg());
        const QByteArray bytes = e.dataImage();
        const Exif carried = F::fromBytes(bytes);
        QCOMPARE(carried.value(Exif::TagMake).toString(), QString("Canon"));
        // The picture carries the metadata without the thumbnail and the white point. They are
        // removed from what is written out and not from e, which the last check of this test
        // confirms.
        QVERIFY(carried.thumbnail(QSize()).isNull());
        QVERIFY(F::exifText(exifOf(carried), "Exif.Image.WhitePoint").isEmpty());
        // The value itself keeps its thumbnail.
        QVERIFY(!e.thumbnail(QSize()).isNull());
    }

    void strip_data()
    {
        QTest::addColumn<bool>("gpsOnly");
        QTest::newRow("everything") << false;
        QTest::newRow("position") << true;
    }
    void strip()
    {
        QFETCH(bool, gpsOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        QVERIFY(LvTest::writeFile(path, fullJpeg()));
        // A date long past and in whole seconds: any time set by a write is clearly later, and a
        // file system with coarse time stamps can still keep it exactly.
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        {
            // The time can be set only through an open file. The block closes it again before the
            // strip, so that nothing but the strip can change the time afterwards.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(gpsOnly ? Exif::eraseGps(path, true) : Exif::eraseAll(path, true));
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
        const F::Read r = F::read(LvTest::readFile(path));
        QVERIFY(r.ok);
        QVERIFY(!hasGps(r));
        if (gpsOnly) {
            QCOMPARE(F::exifText(r.exif, "Exif.Image.Make"), QString("Canon"));
            QCOMPARE(F::xmpText(r.xmp, "Xmp.xmp.Rating"), QString("2"));
            QCOMPARE(r.comment, std::string("note"));
        } else {
            QVERIFY(r.exif.empty());
            QVERIFY(r.iptc.empty());
            QVERIFY(r.xmp.empty());
            QVERIFY(r.comment.empty());
            QCOMPARE(Exif(path).iccProfile().size(), 128); // the colours stay
        }
        const QString tool = F::exiv2Tool({"-pa", path});
        // An empty output passes as well; the search with hasGps() above does not depend on the
        // tool.
        QVERIFY(!tool.contains("GPSInfo"));

        // Without keepFileTime the time is that of the write.
        QVERIFY(LvTest::writeFile(path, fullJpeg()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QVERIFY(gpsOnly ? Exif::eraseGps(path, false) : Exif::eraseAll(path, false));
        QVERIFY(QFileInfo(path).lastModified().toUTC() > old);
    }

    void stripLeavesGifAndBmp_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("gif") << QByteArray("GIF");
        QTest::newRow("bmp") << QByteArray("BMP");
    }
    void stripLeavesGifAndBmp()
    {
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("image." + QString::fromLatin1(format).toLower());
        // Qt reads GIF but has no writer for it, so the GIF comes from the fixture.
        const QByteArray image = format == "GIF" ? F::gif() : F::encoded(format.constData());
        QVERIFY(!QImage::fromData(image).isNull());
        // The extra bytes after the image would be lost if the file were decoded and saved again,
        // so comparing whole files also rules out a rewrite that looks the same on screen.
        QVERIFY(LvTest::writeFile(path, image + QByteArray("trailing data")));
        const QByteArray before = LvTest::readFile(path);
        QVERIFY(Exif::eraseAll(path, false));
        QVERIFY(Exif::eraseGps(path, true));
        QCOMPARE(LvTest::readFile(path), before);
    }

    void stripFailures()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath("notes.jpg");
        QVERIFY(LvTest::writeFile(text, "not an image"));
        // The content decides, not the name: the file is called .jpg but holds plain text, so both
        // calls fail and leave it alone.
        QVERIFY(!Exif::eraseAll(text, true));
        QVERIFY(!Exif::eraseGps(text, false));
        QCOMPARE(LvTest::readFile(text), QByteArray("not an image"));
        QVERIFY(!Exif::eraseAll(dir.filePath("missing.jpg"), false));
        // A project file without a metadata picture has nothing to strip.
        QVERIFY(Exif::eraseAll(dir.filePath("missing.lvqprj"), true));
        QVERIFY(!QFileInfo::exists(dir.filePath("missing.lvqprj")));
    }

    void stripMemory()
    {
        QByteArray all = fullJpeg();
        // The variants for memory change the given bytes in place and return false, leaving them
        // untouched, when they are no image.
        QVERIFY(ExifPrivate::eraseAllMem(all));
        const F::Read r = F::read(all);
        QVERIFY(r.ok && r.exif.empty() && r.xmp.empty() && r.iptc.empty());

        QByteArray gps = fullJpeg();
        QVERIFY(ExifPrivate::eraseGpsMem(gps));
        const F::Read g = F::read(gps);
        QVERIFY(!hasGps(g));
        QCOMPARE(F::exifText(g.exif, "Exif.Image.Artist"), QString("Ann"));

        QByteArray junk("junk");
        QVERIFY(!ExifPrivate::eraseAllMem(junk));
        QCOMPARE(junk, QByteArray("junk"));
    }

    // A file's new metadata is, byte for byte, what the library writes into the whole
    // stream in memory: for JPEGs whose scan is long, that carry bytes after their end
    // or fill bytes before a marker, that hold no metadata yet, and for a PNG. Nothing
    // is left beside the file.
    void fileWritesMatchTheWholeStream_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("operation");
        const QByteArray large = withFullMetadata(noiseJpeg(300 * 1024));
        QByteArray filled = large;
        // Offset 2 is just behind the two bytes that start a JPEG. The format allows any number of
        // 0xFF bytes before a marker, so code that expects the next marker right there would
        // misread this file.
        filled.insert(2, "\xFF\xFF", 2);
        const QByteArray png = F::withMetadata(F::encoded("PNG", 40, 30), [](Exiv2::Image &image) {
            image.exifData()["Exif.Image.Make"] = "Canon";
            image.exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            image.exifData()["Exif.GPSInfo.GPSLatitude"] = "37/1 30/1 0/1";
            image.xmpData()["Xmp.dc.creator"] = "Ann";
        });
        const struct
        {
            const char *row;
            QByteArray bytes;
            const char *name;
        } files[] = {{"long scan", large, "photo.jpg"},
                     {"bytes after the end", large + QByteArray(70000, 'z'), "photo.jpg"},
                     {"fill bytes", filled, "photo.jpeg"},
                     {"no metadata", noiseJpeg(40 * 1024), "bare.JPG"},
                     {"png", png, "picture.png"}};
        const char *operations[] = {"capture time", "rating", "artist and keywords", "erase position", "erase all"};
        for (const auto &file : files)
            for (int op = 0; op < 5; ++op)
                QTest::addRow("%s, %s", file.row, operations[op]) << file.bytes << QString(file.name) << op;
    }
    void fileWritesMatchTheWholeStream()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, name);
        QFETCH(int, operation);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(LvTest::writeFile(path, original));
        // One change is made twice from the same starting bytes, once to this buffer and once to
        // the file. The buffer then serves as the measure for the file.
        QByteArray expected = original;
        if (operation < 3) {
            Exif e(path);
            if (operation == 0) {
                QVERIFY(e.setValue(Exif::TagDateTimeOriginal, "2017:11:20 15:05:09"));
                QVERIFY(e.setValue(Exif::TagDateTimeDigitized, "2017:11:20 15:05:09"));
            } else if (operation == 1) {
                QVERIFY(e.setValue(Exif::TagRating, 4));
            } else {
                QVERIFY(e.setValue(Exif::TagArtist, "Bo"));
                QVERIFY(e.setValue(Exif::TagKeywords, QStringList{"sea", "sand"}));
            }
            // Each write gets a value of its own in the same state, so whatever the write into
            // memory does to its value cannot reach the one written to the file.
            Exif copy(e);
            QVERIFY(copy.writeMem(expected));
            QVERIFY(e.writeFile(path));
        } else if (operation == 3) {
            QVERIFY(ExifPrivate::eraseGpsMem(expected));
            QVERIFY(Exif::eraseGps(path, false));
        } else {
            QVERIFY(ExifPrivate::eraseAllMem(expected));
            QVERIFY(Exif::eraseAll(path, false));
        }
        QCOMPARE(LvTest::readFile(path), expected);
        // Hidden entries and directories are listed too, so anything left beside the photo fails
        // the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{name});
    }

    // A project file keeps its metadata in a small JPEG of its own.
    void projectFiles()
    {
        QTemporaryDir dir;
        // Returns the path of the project, or an empty string when saving failed, which the
        // callers check. An empty metaName leaves the "meta" entry of the description empty and
        // adds no metadata picture.
        auto makeProject = [&](const QString &name, const QString &metaName) {
            const QVariantMap info{{"version", 1}, {"format", "lvqproject"}, {"width", 8}, {"height", 6},
                                   {"image", "image.png"}, {"meta", metaName}};
            ProjectWriter writer;
            writer.add("lvqinfo.json", IMG::LVQ::encodeInfo(info));
            writer.add("image.png", QImage::fromData(F::encoded("PNG")));
            if (!metaName.isEmpty())
                writer.add(metaName, fullJpeg());
            const QString path = dir.filePath(name);
            QString error;
            return writer.saveSync(path, error) ? path : QString();
        };
        const QString path = makeProject("edit.lvqprj", "meta.jpg");
        QVERIFY(!path.isEmpty());
        Exif e(path);
        QCOMPARE(e.value(Exif::TagArtist).toString(), QString("Ann"));
        QVERIFY(e.setValue(Exif::TagArtist, "Bob"));
        QVERIFY(e.writeFile(path));
        QCOMPARE(Exif(path).value(Exif::TagArtist).toString(), QString("Bob"));

        // After each strip the project is read afresh from disk: removing the position must keep
        // the artist just written, and removing everything must leave a value without any tags.
        QVERIFY(Exif::eraseGps(path, true));
        QVERIFY(!Exif(path).hasTag(Exif::TagGps));
        QCOMPARE(Exif(path).value(Exif::TagArtist).toString(), QString("Bob"));
        QVERIFY(Exif::eraseAll(path, false));
        const Exif stripped(path);
        QVERIFY(stripped.empty());
        QVERIFY(stripped.tagList().isEmpty());

        // A project that names no metadata picture cannot take one.
        const QString bare = makeProject("bare.lvqprj", QString());
        QVERIFY(!bare.isEmpty());
        QVERIFY(ExifPrivate::get(Exif(bare))->tags.isEmpty());
        // A write has nowhere to put the metadata and must say so, whereas a strip of the same
        // project succeeds, as there is nothing to remove.
        QVERIFY(!e.writeFile(bare));
        QVERIFY(Exif::eraseAll(bare, false));
    }

    void eraseIfd23()
    {
        Exif e = F::fromBytes(fullJpeg());
        ExifPrivate *d = ExifPrivate::get(e);
        // The tags are put into the Exiv2 data directly. They belong to further image directories,
        // and only those two groups may go; the make, in the first directory, has to stay.
        d->exifData["Exif.Image2.ImageWidth"] = uint32_t(10);
        d->exifData["Exif.Image3.ImageWidth"] = uint32_t(10);
        QVERIFY(e.eraseIfd23());
        for (const auto &datum : d->exifData) {
            QVERIFY(datum.key().rfind("Exif.Image2.", 0) != 0);
            QVERIFY(datum.key().rfind("Exif.Image3.", 0) != 0);
        }
        QCOMPARE(F::exifText(d->exifData, "Exif.Image.Make"), QString("Canon"));
    }

    // The orientation set in a JPEG's own bytes, in the forms that files hold it:
    // where it can be, the file differs in the tag's value (and an XMP digit) alone,
    // or takes the tag with every other tag, the thumbnail and the picture data kept,
    // and both readers read the new value; where it cannot be, nothing changes.
    void orientationInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("done");
        QTest::newRow("XMP orientation as an element") << "xmp element" << true;
        QTest::newRow("XMP orientation in single quotes") << "xmp quotes" << true;
        // The value is overwritten in place, so one digit can take the place of one digit. "01"
        // does not fit that pattern, and the whole change is refused instead of leaving the XMP
        // and the Exif orientation in disagreement.
        QTest::newRow("XMP orientation of two digits") << "xmp two digits" << false;
        QTest::newRow("orientation stored as a long") << "long" << true;
        QTest::newRow("tag missing, block of an odd size") << "odd" << true;
        QTest::newRow("tag missing, no room in the segment") << "full" << false;
        QTest::newRow("stream cut before the picture") << "cut" << false;
        QTest::newRow("JFIF header and no Exif block") << "jfif" << true;
    }
    void orientationInPlace()
    {
        QFETCH(QString, kind);
        QFETCH(bool, done);
        const QImage picture = ImageFixture::photo(101, 67);
        const QByteArray description("rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"");
        QByteArray xmp;
        if (kind == "xmp element")
            xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><"
                  + description + "><tiff:Orientation>1</tiff:Orientation></rdf:Description></rdf:RDF></x:xmpmeta>";
        else if (kind == "xmp quotes" || kind == "xmp two digits")
            xmp = CameraExif::xmpPacket(1).replace("tiff:Orientation=\"1\"", kind == "xmp quotes"
                                                                                  ? "tiff:Orientation='1'"
                                                                                  : "tiff:Orientation=\"01\"");
        QByteArray source;
        int valueAt = -1;
        if (kind == "jfif") {
            source = ImageFixture::encode(picture);
        } else if (kind == "odd" || kind == "full") {
            // The block without the tag, made longer by a byte or filled up to 65530
            // bytes of segment, as writers leave room after it.
            QByteArray tiff = CameraExif::tiffBlock(false, 0, picture.size(), CameraExif::thumbnailOf(picture));
            // For "odd" a byte is added only when the size is even, so the result is odd either
            // way. For "full" the block grows to 65522 bytes; with 6 for the Exif mark and 2 for
            // the length that makes 65530. The 5 bytes left up to 65535 are too few for a
            // directory entry, which takes 12.
            tiff += QByteArray(kind == "odd" ? 1 - tiff.size() % 2 : 65530 - 2 - 6 - tiff.size(), '\0');
            const QByteArray plain = ImageFixture::encode(picture);
            source = plain.left(2) + CameraExif::segment(0xE1, QByteArray("Exif\0\0", 6) + tiff) + plain.mid(2);
        } else {
            source = CameraExif::jpeg(picture, true, 1, xmp);
            valueAt = CameraExif::orientationValueAt(source);
            QVERIFY(valueAt > 0);
            if (kind == "long") {
                // A directory entry is a tag (2 bytes), a type (2), a count (4) and the value (4),
                // so the type stands 6 bytes before the value. Type 4 is a long, which fills all
                // four value bytes, where a short uses the first two.
                source.replace(valueAt - 6, 2, CameraExif::number(4, 2, true));
                source.replace(valueAt, 4, CameraExif::number(1, 4, true));
            } else if (kind == "cut") {
                // The stream ends 100 bytes after the value, so the tag could be reached but the
                // picture is not there.
                source.truncate(valueAt + 100);
            }
        }
        QByteArray bytes = source;
        QCOMPARE(Exif::setJpegOrientation(bytes, 6), done);
        if (!done) {
            QVERIFY(bytes == source);
            return;
        }
        QCOMPARE(CameraExif::orientationOf(bytes), 6);
        const F::Read read = F::read(bytes);
        QVERIFY(read.ok);
        QCOMPARE(F::exifText(read.exif, "Exif.Image.Orientation"), QString("6"));
        QVERIFY(ImageFixture::pictureData(bytes) == ImageFixture::pictureData(source));
        if (kind == "jfif") {
            QVERIFY(CameraExif::withoutExifSegment(bytes) == source);
            // After the JFIF header, which must come first.
            QCOMPARE(bytes.mid(2, 2), QByteArray("\xFF\xE0"));
            // Two bytes start the file, two are the marker of the JFIF segment, and its length is
            // read at offset 4. The 10 are the marker and length of the new segment and its
            // six-byte Exif mark. With the usual JFIF length of 16 the block starts at 30.
            QCOMPARE(CameraExif::firstExifBlock(bytes).at, 2 + 2 + int(CameraExif::readNumber(bytes, 4, 2, true)) + 10);
            return;
        }
        QCOMPARE(CameraExif::tags(bytes), CameraExif::tags(source));
        if (!xmp.isEmpty()) {
            QCOMPARE(F::xmpText(read.xmp, "Xmp.tiff.Orientation"), QString("6"));
            QCOMPARE(bytes.size(), source.size());
            const int digitAt = bytes.indexOf("6", bytes.indexOf("tiff:Orientation"));
            // Allowed to differ are the two bytes of the short value and the one XMP digit; the
            // equal sizes checked before make the comparison byte by byte meaningful.
            for (const int at : CameraExif::differences(source, bytes))
                QVERIFY2(at == valueAt || at == valueAt + 1 || at == digitAt, qPrintable(QString("byte %1").arg(at)));
        }
        if (kind == "odd") {
            const CameraExif::Block block = CameraExif::firstExifBlock(bytes);
            // TIFF wants directories at even offsets. A directory placed right at the end of a
            // block of odd size would break that, so a filling byte has to come first.
            QCOMPARE(CameraExif::readNumber(block.tiff, 4, 4, block.bigEndian) % 2, 0u);
        }
    }

    // The tags of a new save set in a JPEG's own bytes where the block cannot take
    // them all so: nothing changes, which leaves them to the metadata writer. Where
    // something of the camera's follows the thumbnail at the block's end (here the
    // serial number that the maker note points at), the thumbnail leaves the
    // directories but its bytes stay, so that what follows still reads where its
    // offsets say.
    void newSaveInTheBytes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("done");
        QTest::newRow("serial number after the thumbnail") << "serial last" << true;
        QTest::newRow("no Exif block") << "jfif" << false;
        QTest::newRow("Exif directory outside the block") << "exif outside" << false;
        QTest::newRow("first directory outside the block") << "first outside" << false;
        QTest::newRow("no room in the segment for the software") << "full" << false;
    }
    void newSaveInTheBytes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, done);
        const QImage picture = ImageFixture::photo(101, 67);
        CameraExif::Layout layout;
        layout.bigEndian = false;
        layout.pixels = picture.size();
        layout.thumbnail = CameraExif::thumbnailOf(picture);
        layout.serialLast = kind == "serial last";
        QByteArray tiff = CameraExif::tiffBlock(layout);
        // The same 65522 bytes as in orientationInPlace(), but of letters. Zeros at the end could
        // be taken for room left free; these cannot, so the software text has nowhere to go.
        if (kind == "full")
            tiff += QByteArray(65530 - 2 - 6 - tiff.size(), 'x'); // a camera's own data, not zeros
        const QByteArray plain = ImageFixture::encode(picture);
        QByteArray source = kind == "jfif" ? plain
                                           : plain.left(2) + CameraExif::segment(0xE1, QByteArray("Exif\0\0", 6) + tiff)
                                                 + plain.mid(2);
        const CameraExif::Block block = CameraExif::firstExifBlock(source);
        if (kind == "exif outside") {
            // The number at offset 4 of the block leads to the first directory, and its entry
            // 0x8769 points to the Exif directory. The value stands 8 bytes into the entry, which
            // is where the offset is replaced by one far beyond the block.
            const CameraExif::Entry pointer =
                CameraExif::find(CameraExif::entries(block, CameraExif::readNumber(block.tiff, 4, 4, false)), 0x8769);
            QVERIFY(pointer.at > 0);
            source.replace(block.at + pointer.at + 8, 4, CameraExif::number(0xFFFFFF00u, 4, false));
        } else if (kind == "first outside") {
            source.replace(block.at + 4, 4, CameraExif::number(0xFFFF0000u, 4, false));
        }

        QByteArray bytes = source;
        // The picture is 101x67 and the call gets 67 and 101, so the old size tags left in place
        // would not pass. The value is an empty one: what the file keeps comes from its own bytes.
        QCOMPARE(Exif().prepareJpeg(bytes, 67, 101), done);
        if (!done) {
            QVERIFY(bytes == source);
            return;
        }
        QMap<QString, QByteArray> tags = CameraExif::tags(source);
        // Confirms that the serial number can be read through its offset before the change. The
        // first 6 bytes of each entry in this map are the type and the count, so the data start
        // after them.
        QCOMPARE(tags.value("MakerNote.0001").mid(6), CameraExif::kSerial);
        // keys() returns a list of its own, so entries can be removed from the map inside the
        // loop. What goes is the thumbnail and the directory that describes it.
        for (const QString &key : tags.keys())
            if (key.startsWith("IFD1.") || key == "Thumbnail")
                tags.remove(key);
        // Type 2 is text, and its count includes the closing zero: ten letters and one zero make
        // 11. Taking 11 bytes of the literal brings that zero along. The two sizes below are of
        // type 4, a long, with the count 1.
        tags["IFD0.0131"] = CameraExif::number(2, 2, false) + CameraExif::number(11, 4, false)
                            + QByteArray("Lumivandra", 11);
        tags["Exif.a002"] = CameraExif::number(4, 2, false) + CameraExif::number(1, 4, false)
                            + CameraExif::number(67, 4, false);
        tags["Exif.a003"] = CameraExif::number(4, 2, false) + CameraExif::number(1, 4, false)
                            + CameraExif::number(101, 4, false);
        QCOMPARE(CameraExif::tags(bytes), tags);
        // The thumbnail can no longer be reached through the directories, but its bytes are still
        // in the block. Cutting them out would move the serial number behind them, and the maker
        // note's offset would point at the wrong place.
        QVERIFY(CameraExif::firstExifBlock(bytes).tiff.contains(layout.thumbnail));
        QVERIFY(ImageFixture::pictureData(bytes) == ImageFixture::pictureData(source));
    }
};

LV_TEST_CLASS(TstExifWrite)
#include "tst_exifwrite.moc"
