/*
 * Checks what IMG::Image writes to memory and to files: refused formats, transparency,
 * orientation, metadata, colour profiles, large pictures and the replacing of an existing file.
 * Several tests take Qt as the reference: the same picture goes through QImage::save and through
 * the Image writer, and either the bytes or the decoded pixels must agree. Metadata enters by way
 * of a small JPEG that is tagged on disk, read as an Image and then given to, or kept by, the
 * image under test. The background colour for formats without transparency is class-wide state, so
 * tests that depend on it set it through a scope object before they write.
 */
#include "LvTest.h"

#include "IMGExif.h"
#include "IMGImage.h"
#include "ImageFixture.h"
#include "MediaFixture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QPainter>


using IMG::Image;
using ImageFixture::near;
using ImageFixture::rgbaText;

namespace {

// The default format has an alpha channel even when the colour is fully opaque. Tests that need a
// picture without one pass Format_RGB32.
QImage filled(int w, int h, QRgb argb, QImage::Format format = QImage::Format_ARGB32)
{
    QImage img(w, h, format);
    // The QColor overload converts the colour to the image's format, whereas the integer overload
    // would store the number as a raw pixel value.
    img.fill(QColor::fromRgba(argb));
    return img;
}

// Keeps the class-wide background colour as it was.
struct BackgroundScope
{
    // The old colour is saved in the initialiser, before the body replaces it; the other way round
    // the destructor would restore the new colour.
    explicit BackgroundScope(const QColor &color) : old(Image::backgroundColorForNTF())
    {
        Image::setBackgroundColorForNTF(color);
    }
    // A failing QVERIFY or QCOMPARE returns from the test function at once. Restoring in the
    // destructor covers that path too, so later tests do not inherit the colour.
    ~BackgroundScope() { Image::setBackgroundColorForNTF(old); }
    QColor old;
};

// Metadata as read from a photo, whose maker is "Band Writer".
IMG::Exif bandWriterExif(const QString &folder)
{
    // The file name is fixed, so calls with the same folder share one file. It has to exist before
    // setExif can tag it, and be tagged before Image reads it.
    const QString tagged = ImageFixture::writeFile(folder, "tagged.jpg", ImageFixture::encode(MediaFixture::halves(8, 8)));
    MediaFixture::setExif(tagged, {{"Exif.Image.Make", "Band Writer"}});
    return Image(tagged).exif();
}

// The image written at the writer's default quality and read back by Qt; null when
// either fails.
QImage writtenAndRead(const Image &image, const QString &path, const char *format)
{
    // After a failed write this stays null. Its format is then Format_Invalid, so the callers'
    // comparison with the expected format fails and reports the problem.
    QImage read;
    if (image.writeFile(path, QString::fromLatin1(format), -1))
        read.load(path, format);
    return read;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which runs once per
// row. The temporary folder lives as long as the test object and is shared, so a file name used by
// two tests or rows is written again by each of them before it is read.
class TstImageWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;

private Q_SLOTS:
    void unwritableFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("psd") << "psd";
        QTest::newRow("svg") << "svg";
        QTest::newRow("raw") << "raw.nikon";
        QTest::newRow("unknown") << "webp";
        QTest::newRow("empty") << "";
    }

    // A refused format must return false without touching the target: neither the caller's byte
    // array nor a file already at the path may be emptied first.
    void unwritableFormats()
    {
        QFETCH(QString, format);
        const Image image(filled(4, 4, 0xFF102030));
        // Starting with content makes a cleared or partly filled buffer visible; an empty one
        // would look the same before and after.
        QByteArray data("kept");
        QVERIFY(!image.writeMem(data, format, -1));
        QCOMPARE(data, QByteArray("kept"));
        const QString path = mTmp.path() + "/out.bin";
        QVERIFY(LvTest::writeFile(path, "old"));
        QVERIFY(!image.writeFile(path, format, -1));
        QCOMPARE(LvTest::readFile(path), QByteArray("old"));
    }

    void transparency_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::addColumn<QRgb>("pixel"); // of the prepared image at (0, 0)

        // Red with one fully clear pixel at (0, 0): transparency that is either on or off, which
        // GIF can store.
        QImage onOff = filled(4, 4, 0xFFFF0000);
        onOff.setPixel(0, 0, 0x00000000);
        QImage oneHalf = onOff;
        // QImage shares its data until it is changed, so this pixel is set in oneHalf alone and
        // onOff keeps its on-off alpha.
        oneHalf.setPixel(1, 1, 0x80FF0000);
        const QImage half = filled(4, 4, 0x80FF0000);
        const QImage clear = filled(4, 4, 0x00000000);
        // Has an alpha channel but no pixel that uses it, unlike the RGB32 picture below, which
        // has no channel at all. The GIF rows tell the two apart: this one must lose its channel,
        // the other must come back unchanged.
        const QImage opaqueAlpha = filled(4, 4, 0xFF00FF00);
        const QImage opaque = filled(4, 4, 0xFF0000FF, QImage::Format_RGB32);

        // Alpha 0x80 is 128 of 255, so red over white keeps 255 in red and lets 255 * 127 / 255 =
        // 127 of the white through in green and blue.
        QTest::newRow("jpeg, half-transparent over white")
            << "jpeg" << half << QColor(Qt::white) << false << qRgb(255, 127, 127);
        QTest::newRow("JPEG in capitals over the set colour")
            << "JPEG" << clear << QColor(0, 128, 255) << false << qRgb(0, 128, 255);
        QTest::newRow("bmp flattened") << "bmp" << half << QColor(Qt::black) << false << qRgb(128, 0, 0);
        QTest::newRow("gif on-off keeps alpha") << "gif" << onOff << QColor(Qt::white) << true << qRgba(0, 0, 0, 0);
        // One partly transparent pixel at (1, 1) is enough to flatten the whole picture. The pixel
        // checked is the clear one at (0, 0), which therefore shows the plain background.
        QTest::newRow("gif one half pixel flattened")
            << "gif" << oneHalf << QColor(Qt::green) << false << qRgb(0, 255, 0);
        QTest::newRow("gif without a clear pixel flattened")
            << "gif" << opaqueAlpha << QColor(Qt::white) << false << qRgb(0, 255, 0);
        QTest::newRow("png keeps alpha") << "png" << half << QColor(Qt::white) << true << qRgba(255, 0, 0, 128);
        QTest::newRow("tiff keeps alpha") << "tiff" << clear << QColor(Qt::white) << true << qRgba(0, 0, 0, 0);
        // The red background would show at once if an opaque picture were filled or blended
        // without need.
        QTest::newRow("opaque jpeg untouched") << "jpeg" << opaque << QColor(Qt::red) << false << qRgb(0, 0, 255);
        QTest::newRow("opaque gif untouched") << "gif" << opaque << QColor(Qt::red) << false << qRgb(0, 0, 255);
    }

    // Looks at the picture as prepared for the encoder, before any encoding, so that lossy
    // compression or a palette cannot blur the expected values.
    void transparency()
    {
        QFETCH(QString, format);
        QFETCH(QImage, source);
        QFETCH(QColor, background);
        QFETCH(bool, keepsAlpha);
        QFETCH(QRgb, pixel);
        BackgroundScope scope(background);
        QImage withDpi = source;
        // The two densities differ, about 300 and 150 dpi, so that a swap of the axes or a copy of
        // one into both is noticed. Flattening may make a new image, which would not have them by
        // itself.
        withDpi.setDotsPerMeterX(11811);
        withDpi.setDotsPerMeterY(5905);
        const Image image(withDpi);
        IMG::Exif metadata;
        const QImage prepared = image._imageForWrite(format, metadata);
        QCOMPARE(prepared.size(), source.size());
        QCOMPARE(prepared.hasAlphaChannel(), keepsAlpha);
        const QRgb got = prepared.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        // Colours may be off by one from rounding in the blend, but alpha must match exactly.
        QVERIFY2(near(got, pixel, 1) && qAlpha(got) == qAlpha(pixel), qPrintable(rgbaText(got)));
        QCOMPARE(prepared.dotsPerMeterX(), 11811);
        QCOMPARE(prepared.dotsPerMeterY(), 5905);
        if (!source.hasAlphaChannel())
            QCOMPARE(prepared, source);
    }

    // Still GIF files through the GIF writer: on-off transparency survives, partial
    // transparency is laid over the background colour, no metadata is written.
    void gifFiles_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<QRgb>("middle");
        QImage onOff = filled(6, 6, 0xFFFF0000);
        onOff.setPixel(0, 0, 0x00000000);
        QImage partial = onOff;
        partial.setPixel(3, 3, 0x80FF0000);
        QTest::newRow("on-off") << onOff << qRgba(0, 0, 0, 0) << qRgb(255, 0, 0);
        // Over the blue set in the test, the clear corner becomes pure blue. The middle, red at
        // alpha 128, becomes 128 red and 255 * 127 / 255 = 127 blue.
        QTest::newRow("partial") << partial << qRgb(0, 0, 255) << qRgb(128, 0, 127);
    }

    void gifFiles()
    {
        QFETCH(QImage, source);
        QFETCH(QRgb, corner);
        QFETCH(QRgb, middle);
        BackgroundScope scope(QColor(Qt::blue));
        // The JPEG only serves to bring metadata into the image. Its pixels, which have lost their
        // transparency, are replaced by setQImage below.
        const QString jpeg = ImageFixture::writeFile(mTmp.path(), "tagged.jpg", ImageFixture::encode(source));
        QVERIFY(MediaFixture::setExif(jpeg, {{"Exif.Image.Make", "FixtureCam"}}));
        Image image(jpeg);
        // Without this check the later search for the maker's name would also pass if no metadata
        // had been read in the first place.
        QVERIFY(!image.exif().empty());
        image.setQImage(source);

        QByteArray data;
        QVERIFY(image.writeMem(data, "GIF", -1));
        QVERIFY(data.startsWith("GIF89a"));
        QVERIFY(!data.contains("FixtureCam"));
        // Converted to 32 bits so that pixel() gives alpha and colour in one known layout,
        // whatever format the GIF reader returns.
        const QImage read = QImage::fromData(data, "gif").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(read.size(), source.size());
        const QRgb gotCorner = read.pixel(0, 0);
        QCOMPARE(qAlpha(gotCorner), qAlpha(corner));
        // A fully clear pixel has no visible colour, so only its alpha is compared.
        if (qAlpha(corner))
            QVERIFY2(near(gotCorner, corner, 8), qPrintable(rgbaText(gotCorner)));
        const QRgb gotMiddle = read.pixel(3, 3);
        QVERIFY2(near(gotMiddle, middle, 8) && qAlpha(gotMiddle) == 255, qPrintable(rgbaText(gotMiddle)));
    }

    // A JPEG whose orientation tag turns it to portrait is read upright; written
    // again, it carries the upright pixels, its new size and no orientation tag.
    void writtenFilesCarryNoOrientation()
    {
        // Stored as 40 by 30. Orientation 6 asks for a quarter turn clockwise on display, so the
        // upright picture is 30 by 40 and the stored left side becomes the top.
        const QString source = ImageFixture::writeFile(mTmp.path(), "turned.jpg", ImageFixture::encode(MediaFixture::halves(40, 30)));
        QVERIFY(MediaFixture::setExif(source, {{"Exif.Image.Orientation", "6"},
                                               {"Exif.Image.Make", "Lumivandra"},
                                               {"Exif.Photo.PixelXDimension", "40"}}));
        const Image image(source);
        QCOMPARE(image.size(), QSize(30, 40));
        // The tag keeps its value in memory although the pixels are already turned. If it were
        // written out as it is, the next reader would turn the picture a second time.
        QCOMPARE(image.exif().value(IMG::Exif::TagOrientation).toInt(), 6);

        const QString written = mTmp.path() + "/written.jpg";
        QVERIFY(image.writeFile(written, "JPEG", 90));
        QCOMPARE(MediaFixture::exifValue(written, "Exif.Image.Orientation"), QString());
        QCOMPARE(MediaFixture::exifValue(written, "Exif.Image.Make"), QString("Lumivandra"));
        // The width tag said 40 for the stored pixels; it has to follow the upright ones, which
        // are 30 wide.
        QCOMPARE(MediaFixture::exifValue(written, "Exif.Photo.PixelXDimension"), QString("30"));
        const Image again(written);
        QCOMPARE(again.size(), QSize(30, 40));
        // A point near the top, red as the left half was before the turn. The wide tolerance
        // allows for two rounds of JPEG loss.
        QVERIFY(near(again.qImage().pixel(15, 5), qRgb(255, 0, 0), 40));
    }

    // Without metadata the bytes are the encoder's own.
    void metadataFreeBytesAreTheEncoders()
    {
        // No metadata or profile is set on this image, so nothing needs to be inserted into the
        // encoded stream.
        const QImage pixels = MediaFixture::halves(16, 8);
        QByteArray ours;
        QVERIFY(Image(pixels).writeMem(ours, "png", -1));
        QByteArray qts;
        QBuffer buffer(&qts);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(pixels.save(&buffer, "png"));
        QCOMPARE(ours, qts);
    }

    // A picture large enough for the band encoder: what a reader decodes is what Qt's
    // writer gives (pixels, channels, density), with the metadata written in, in a
    // file no larger than Qt's writer makes at its default quality.
    void largePngsDecodeAsQtsWriterGives_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("translucent");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << false;
        QTest::newRow("opaque ARGB32 keeps its alpha channel") << int(QImage::Format_ARGB32) << false;
        // Premultiplied pixels have to be turned back into straight alpha for PNG, so this row
        // also compares the rounding of that step with Qt's.
        QTest::newRow("translucent premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << true;
    }
    void largePngsDecodeAsQtsWriterGives()
    {
        QFETCH(int, format);
        QFETCH(bool, translucent);
        // Photo-like rows: smooth ramps with a little noise, so that the filters differ.
        QImage pixels(1400, 900, QImage::Format_ARGB32);
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same picture
        // on every run.
        quint32 noise = 1;
        for (int y = 0; y < pixels.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                noise = noise * 1103515245u + 12345u;
                // The top four bits, so the noise runs from 0 to 15.
                const int n = int(noise >> 28);
                // The ramps never wrap at this size: at x = 1399 red is at most 233 + 15 = 248, at
                // y = 899 green is at most 224 + 15 = 239, and blue ends at 2298 / 9 = 255.
                // Translucent alpha runs from 64 to 255, so no pixel is fully clear and loses its
                // colour when premultiplied.
                row[x] = qRgba((x / 6 + n) & 255, (y / 4 + n) & 255, (x + y) / 9 & 255,
                               translucent ? 64 + (x + y) % 192 : 255);
            }
        }
        pixels = pixels.convertToFormat(QImage::Format(format));
        pixels.setDotsPerMeterX(11811);
        pixels.setDotsPerMeterY(11811);

        QByteArray qts;
        {
            QBuffer buffer(&qts);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(pixels.save(&buffer, "png"));
        }
        // The reference is decoded as well, since the reader may choose another format than the
        // one the picture was saved from.
        QImage expected;
        QVERIFY(expected.loadFromData(qts, "PNG"));

        Image image(pixels);
        image.setExif(bandWriterExif(mTmp.path()));
        const QString path = mTmp.path() + "/large.png";
        const QImage read = writtenAndRead(image, path, "png");
        QCOMPARE(read.format(), expected.format());
        QCOMPARE(read, expected);
        // Comparing two QImages does not cover their density, so it is checked on its own.
        QCOMPARE(read.dotsPerMeterX(), 11811);
        QCOMPARE(MediaFixture::exifValue(path, "Exif.Image.Make"), QString("Band Writer"));
        // The file also holds the metadata, which Qt's output lacks, so one per cent on top is
        // accepted: against 500000 bytes, up to 505000 pass.
        QVERIFY2(QFileInfo(path).size() <= qts.size() + qts.size() / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(QFileInfo(path).size()).arg(qts.size())));
    }

    // Large opaque pictures as TIFF: what a reader decodes (pixels, channels,
    // density, metadata) is what it decodes from Qt's writer, in one strip or many,
    // with an odd count of pixel bytes, the density in either unit.
    void largeTiffsDecodeAsQtsWriterGives_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dotsPerMeter");
        QTest::newRow("one strip, 72 dpi") << QSize(1024, 1024) << 2835;
        // At three bytes a pixel this makes 1201 * 901 * 3 = 3246303 bytes, an odd number. TIFF
        // wants its directories at even offsets, so whatever follows the pixels may need a padding
        // byte.
        QTest::newRow("odd bytes, 300 dpi") << QSize(1201, 901) << 11811;
        // 10000 dots per metre are exactly 100 per centimetre, while 2835 and 11811 are 72 and 300
        // dpi rounded to whole dots per metre.
        QTest::newRow("three strips, whole pixels per cm") << QSize(2000, 1500) << 10000;
    }
    void largeTiffsDecodeAsQtsWriterGives()
    {
        QFETCH(QSize, size);
        QFETCH(int, dotsPerMeter);
        QImage pixels(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(pixels.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 255, (y * 3 + x / 5) & 255, (x ^ y) & 255);
        }
        pixels.setDotsPerMeterX(dotsPerMeter);
        pixels.setDotsPerMeterY(dotsPerMeter);
        const QString qtsPath = mTmp.path() + "/qts.tiff";
        QVERIFY(pixels.save(qtsPath, "tiff"));
        QImage expected;
        QVERIFY(expected.load(qtsPath, "TIFF"));

        // Both passes write to the same path, so the second also replaces the file of the first.
        // The reference was written outside the loop and serves both.
        for (const bool withMetadata : {false, true}) {
            Image image(pixels);
            if (withMetadata)
                image.setExif(bandWriterExif(mTmp.path()));
            const QString path = mTmp.path() + "/large.tiff";
            const QImage read = writtenAndRead(image, path, "tiff");
            QCOMPARE(read.format(), expected.format());
            QCOMPARE(read, expected);
            // Compared with the density read from Qt's file, not with the number set above,
            // because storing it in the file's unit may round it.
            QCOMPARE(read.dotsPerMeterX(), expected.dotsPerMeterX());
            QCOMPARE(read.dotsPerMeterY(), expected.dotsPerMeterY());
            QCOMPARE(Image(path).dpi(), Image(qtsPath).dpi());
            // Metadata written in replaces the writer's orientation tag (written files
            // are upright); without it the tags are the writer's.
            if (withMetadata)
                QCOMPARE(MediaFixture::exifValue(path, "Exif.Image.Make"), QString("Band Writer"));
            else
                QCOMPARE(MediaFixture::exifValue(path, "Exif.Image.Orientation"), QString("1"));
        }
    }

    // A JPEG of a 32-bit picture, flattened or not, resolution in either unit, has
    // the bytes Qt's writer gives for the picture laid over the background.
    void jpegBytesAreQtsForTheFlattenedPicture_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dotsPerMeter");
        QTest::addColumn<int>("quality");
        QTest::newRow("premultiplied, odd sides, 72 dpi") << QImage::Format_ARGB32_Premultiplied << 37 << 45 << 2835 << 90;
        QTest::newRow("straight alpha, dots per cm") << QImage::Format_ARGB32 << 301 << 17 << 4000 << 100;
        QTest::newRow("opaque, default quality") << QImage::Format_RGB32 << 64 << 33 << 11811 << -1;
        // The only pixel, at (0, 0), comes out with alpha 0, so the JPEG shows nothing but the
        // background colour.
        QTest::newRow("one pixel, quality 1") << QImage::Format_ARGB32_Premultiplied << 1 << 1 << 0 << 1;
    }
    void jpegBytesAreQtsForTheFlattenedPicture()
    {
        QFETCH(QImage::Format, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dotsPerMeter);
        QFETCH(int, quality);
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement and
        // put the old colour back before anything is written.
        const BackgroundScope background(QColor(0x30, 0x80, 0xd0));
        // Every alpha from clear to opaque, with colours that change in both directions.
        QImage pixels(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.setPixel(x, y, qRgba((x * 7 + y) % 256, (y * 13) % 256, (x * y) % 256, (x * 29 + y * 3) % 256));
        // Going to RGB32 drops the alpha without blending, so the opaque row has solid pixels that
        // hide the background entirely.
        pixels = pixels.convertToFormat(format);
        pixels.setDotsPerMeterX(dotsPerMeter);
        // Seven more than across, so that swapped axes would change the bytes of the JPEG header.
        pixels.setDotsPerMeterY(dotsPerMeter + 7);

        // The reference: the picture drawn over the background colour, written by Qt.
        QImage flat(pixels.size(), QImage::Format_RGB32);
        // Must be the same colour as the one given to BackgroundScope above, or the two pictures
        // differ wherever alpha is below 255.
        flat.fill(QColor(0x30, 0x80, 0xd0));
        {
            QPainter painter(&flat);
            painter.drawImage(0, 0, pixels);
        }
        // Taken from the picture and not from the data row, so that both images carry exactly what
        // QImage stored. A new QImage starts with a default density of its own.
        flat.setDotsPerMeterX(pixels.dotsPerMeterX());
        flat.setDotsPerMeterY(pixels.dotsPerMeterY());
        QByteArray qts;
        QBuffer buffer(&qts);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(flat.save(&buffer, "jpeg", quality));

        QByteArray ours;
        QVERIFY(Image(pixels).writeMem(ours, "jpeg", quality));
        // Compared first because a mismatch here reports both lengths; the check of the bytes only
        // tells that they differ.
        QCOMPARE(ours.size(), qts.size());
        QVERIFY(ours == qts);
    }

    // An image with a colour profile is converted into it and carries it, where the
    // format takes one; reading it back brings it into sRGB again.
    void profileConvertedAndEmbedded_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("embeds");
        QTest::newRow("png") << "png" << true;
        QTest::newRow("jpeg") << "jpeg" << true;
        QTest::newRow("tiff") << "tiff" << true;
        QTest::newRow("bmp") << "bmp" << false;
    }

    void profileConvertedAndEmbedded()
    {
        QFETCH(QString, format);
        QFETCH(bool, embeds);
        const QByteArray linear = ImageFixture::linearRgbProfile();
        // Grey 0x7C is 124 in sRGB. In linear light that is about 0.20 of full scale, so after
        // conversion into the profile roughly 51 is stored, inside the range of 41 to 59 tested
        // below.
        Image image(filled(8, 8, 0xFF7C7C7C, QImage::Format_RGB32));
        image.setIccProfile(linear);
        const QString path = mTmp.path() + "/profiled." + format;
        QVERIFY(image.writeFile(path, format, 100));

        // The stored values, without any conversion on reading.
        QImage stored(path);
        const int storedGrey = qGreen(stored.pixel(4, 4));
        if (embeds)
            QVERIFY2(storedGrey > 40 && storedGrey < 60, qPrintable(QString::number(storedGrey)));
        else
            QCOMPARE(storedGrey, 0x7C);
        // For a format that takes the profile the bytes must come back identical; for BMP they
        // must not be found.
        QCOMPARE(IMG::Exif(path).iccProfile() == linear, embeds);

        // Reading through Image undoes the conversion: a stored 51 with the linear profile gives
        // about 124 again. The BMP holds 124 unconverted and has no profile to apply. The margin
        // of 3 is for rounding and JPEG loss.
        const int readGrey = qGreen(Image(path).qImage().pixel(4, 4));
        QVERIFY2(qAbs(readGrey - 0x7C) <= 3, qPrintable(QString::number(readGrey)));
    }

    // Replacing a file keeps its permissions; a write that fails leaves it as it was,
    // with nothing left behind.
    void replacingTheFile()
    {
        // A folder of its own, so that the listings below can demand that the photo is the only
        // file.
        QTemporaryDir dir;
        const QString path = dir.path() + "/photo.png";
        QVERIFY(LvTest::writeFile(path, QByteArray(100000, 'o')));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Read back from the file system instead of repeating the flags above, since Qt may report
        // further flags for the same mode.
        const QFileDevice::Permissions permissions = QFile::permissions(path);

        // An irregular pattern that compresses badly, so that the PNG is well over the 4096 bytes
        // allowed below. A plain picture could fit and the write would succeed.
        QImage noise(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, (x * y) & 255, (x ^ y) & 255));
        const Image image(noise);

        // Writing more than a few kilobytes fails while this limit holds.
        bool written = true;
        {
            // The limit is held by an object in its own block, so it is gone before the second
            // write, which must succeed.
            LvTest::FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            written = image.writeFile(path, "png", -1);
        }
        QVERIFY(!written);
        QCOMPARE(LvTest::readFile(path), QByteArray(100000, 'o'));
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would also be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"photo.png"}));

        // The same image and path now succeed, so the failure above came from the limit. The new
        // file must still have the permissions of the one it replaced.
        QVERIFY(image.writeFile(path, "png", -1));
        QCOMPARE(QImage(path).size(), QSize(300, 300));
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"photo.png"}));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the code moc generates for it has to be
// included here, after the class definition.
LV_TEST_CLASS(TstImageWrite)
#include "tst_imagewrite.moc"
