// Rotate and flip of image files in place: JPEG on its coefficients with the stored
// orientation folded in where its edge blocks allow it and otherwise in its
// orientation tag alone; GIF frame by frame; other formats re-encoded.
#include "LvTest.h"

#include "CameraExif.h"
#include "ExifFixture.h"
#include "FS.h"
#include "HostileProject.h"
#include "IMGExif.h"
#include "IMGGif.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGTransform.h"
#include "ImageFixture.h"
#include "MediaFixture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <tiffio.h>
#include <turbojpeg.h>
#include <vector>


namespace {

const QRgb kTopLeft = qRgb(230, 30, 30);
const QRgb kTopRight = qRgb(30, 200, 30);
const QRgb kBottomLeft = qRgb(30, 30, 230);
const QRgb kBottomRight = qRgb(230, 230, 30);

// Four solid areas meeting at (32, 16), a block-group boundary of a 4:2:0 JPEG,
// so that each corner sample lies inside one colour.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           y < 16 ? (x < 32 ? kTopLeft : kTopRight) : (x < 32 ? kBottomLeft : kBottomRight));
    return image;
}

// The pixels 3 in from each corner: top left, top right, bottom left, bottom right.
QList<QRgb> corners(const QImage &image)
{
    const int r = image.width() - 4;
    const int b = image.height() - 4;
    return {image.pixel(3, 3), image.pixel(r, 3), image.pixel(3, b), image.pixel(r, b)};
}

bool near(QRgb a, QRgb b)
{
    const int tolerance = 40;
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The stored pixels as a viewer shows them under an Exif orientation.
QImage upright(const QImage &stored, int orientation)
{
    using ImageFixture::turned;
    switch (orientation) {
    case 2:
        return turned(stored, 2);
    case 3:
        return turned(stored, 5);
    case 4:
        return turned(stored, 3);
    case 5: // transpose
        return turned(turned(stored, 4), 2);
    case 6:
        return turned(stored, 4);
    case 7: // transverse
        return turned(turned(stored, 6), 2);
    case 8:
        return turned(stored, 6);
    default:
        return stored;
    }
}

// turned() extended by 7, the transpose, and 8, the transverse.
QImage turnedBy(const QImage &image, int code)
{
    using ImageFixture::turned;
    if (code == 7)
        return turned(turned(image, 4), 2);
    if (code == 8)
        return turned(turned(image, 6), 2);
    return turned(image, code);
}

// IMG::Jpeg::losslessTransform from bytes to bytes.
bool transformStream(int code, const QByteArray &source, QByteArray *result, int *width = nullptr, int *height = nullptr)
{
    QBuffer in;
    in.setData(source);
    in.open(QIODevice::ReadOnly);
    QBuffer out(result);
    out.open(QIODevice::WriteOnly);
    return IMG::Jpeg::losslessTransform(code, &in, &out, width, height);
}

using ImageFixture::decodeStored;

// The comment and application markers before a JPEG's first scan, each as its
// marker byte followed by its data, but the JFIF header (which an encoder writes of
// its own); empty for a stream that breaks off.
QList<QByteArray> metadataMarkers(const QByteArray &jpeg)
{
    QList<QByteArray> markers;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xDA)
            return markers;
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const QByteArray data = jpeg.mid(at + 4, length - 2);
        const bool jfif = marker == 0xE0 && data.startsWith(QByteArray("JFIF\0", 5));
        if ((marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF)) && !jfif)
            markers << char(marker) + data;
        at += 2 + length;
    }
    return {};
}

// The orientation tag of an encoded image as the metadata library reads it; 1
// without one.
int orientationOf(const QByteArray &bytes)
{
    const QString tag = ExifFixture::exifText(ExifFixture::read(bytes).exif, "Exif.Image.Orientation");
    return tag.isEmpty() ? 1 : tag.toInt();
}

// The picture as a viewer shows it: the stored pixels under the orientation tag.
QImage shownPicture(const QByteArray &bytes)
{
    return upright(decodeStored(bytes), orientationOf(bytes));
}

QByteArray jpegWith(const QImage &image, const std::function<void(Exiv2::Image &)> &fill)
{
    return ExifFixture::withMetadata(ImageFixture::encode(image), fill);
}

void setOrientation(Exiv2::Image &image, int orientation)
{
    image.exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
}

// The pixel size that the Exif data states.
QSize pixelDimensions(const ExifFixture::Read &metadata)
{
    return QSize(ExifFixture::exifText(metadata.exif, "Exif.Photo.PixelXDimension").toInt(),
                 ExifFixture::exifText(metadata.exif, "Exif.Photo.PixelYDimension").toInt());
}

// An 8-bit RGB PSD without compression, as Photoshop stores a flat image.
QByteArray psd(const QImage &image)
{
    auto be = [](quint32 v, int bytes) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b.right(bytes);
    };
    QByteArray out = QByteArray("8BPS") + be(1, 2) + QByteArray(6, 0) + be(3, 2);
    out += be(quint32(image.height()), 4) + be(quint32(image.width()), 4) + be(8, 2) + be(3, 2);
    out += be(0, 4) + be(0, 4) + be(0, 4) + be(0, 2);
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                out += char(channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c));
            }
    return out;
}

// Small image with a distinct colour in each pixel, for exact checks of lossless formats.
QImage distinctPixels(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 20, 200 - 30 * x));
    return image;
}

// A TIFF of 6 x 4 pixels per page written by libtiff: samples of the given bits,
// RGB or (photometric 5) CMYK.
QByteArray tiffFile(const QString &file, int pages, int bits, int photometric)
{
    TIFF *out = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!out)
        return QByteArray();
    const int samples = photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
    const int width = 6;
    const int height = 4;
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
        if (pages > 1)
            TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        std::vector<uchar> row(size_t(width * samples * bits / 8));
        for (int y = 0; y < height; ++y) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uchar(i * 13 + y * 40 + page * 7);
            TIFFWriteScanline(out, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(out);
    }
    TIFFClose(out);
    return LvTest::readFile(file);
}

} // namespace

class TstLosslessTransform : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mCount = 0;

    // A fresh file name in the test folder.
    QString path(const QString &name) { return mDir + QString("/%1-%2").arg(++mCount).arg(name); }

    QString tempPath() { return path(QStringLiteral("turning.tmp")); }

    static QRgb toRgb(QRgb c) { return qRgb(qRed(c), qGreen(c), qBlue(c)); }

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    // Every stored orientation with every request: the file afterwards shows what
    // the original showed with the change applied, with no orientation tag where the
    // blocks moved, and with the tag at 1 where the request brought the stored
    // pixels upright as they stand (the tag is set where it is, nothing moves).
    void orientationTable_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("code");
        for (int orientation = 1; orientation <= 8; ++orientation)
            for (int code = 1; code <= 6; ++code)
                QTest::newRow(qPrintable(QString("orientation %1, code %2").arg(orientation).arg(code)))
                    << orientation << code;
    }
    void orientationTable()
    {
        QFETCH(int, orientation);
        QFETCH(int, code);
        const QImage stored = quadrants(64, 32);
        const QString file = path("photo.jpg");
        const QByteArray source = jpegWith(stored, [&](Exiv2::Image &i) { setOrientation(i, orientation); });
        QVERIFY(LvTest::writeFile(file, source));
        const QString temp = tempPath();

        QCOMPARE(IMG::Transform::lossless(code, file, temp, false), 1);
        QVERIFY(!QFile::exists(temp));

        const QByteArray result = LvTest::readFile(file);
        const ExifFixture::Read metadata = ExifFixture::read(result);
        QVERIFY(metadata.ok);
        const QImage expected = ImageFixture::turned(upright(stored, orientation), code);
        const bool keptUpright = code != 1 && expected == stored;
        QCOMPARE(ExifFixture::exifText(metadata.exif, "Exif.Image.Orientation"),
                 keptUpright ? QString("1") : QString());

        if (keptUpright) {
            // The value's two bytes alone.
            const int valueAt = CameraExif::orientationValueAt(source);
            QVERIFY(valueAt > 0);
            QCOMPARE(result.size(), source.size());
            for (const int at : CameraExif::differences(source, result))
                QVERIFY2(at == valueAt || at == valueAt + 1, qPrintable(QString("byte %1 differs").arg(at)));
            return;
        }
        const QImage got = decodeStored(result);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(pixelDimensions(metadata), expected.size());
        const QList<QRgb> want = corners(expected);
        const QList<QRgb> have = corners(got);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(have.at(i), want.at(i)), qPrintable(QString("corner %1: %2 instead of %3")
                                                                  .arg(i)
                                                                  .arg(have.at(i), 8, 16)
                                                                  .arg(want.at(i), 8, 16)));
    }

    // A camera's photo whose turn moves the coefficients (whole block groups, or a
    // transpose, which moves none of its partial ones) changes in its Exif block the
    // tags of a new save alone: no orientation, the new pixel size (as longs, and as
    // the image width and length where the block states them), this program as the
    // software, no thumbnail (its bytes gone with its directory, which end the
    // block). Every other tag stays byte for byte, the maker note and the serial
    // number that its own offsets point at outside it among them, in both byte
    // orders, where a tag the block lacks or a longer value goes after its end; an
    // XMP orientation reads 1, and both metadata tools read the file without a
    // complaint of its own, the serial number too.
    void coefficientTurnsKeepTheCameraTags_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("lumaSampling");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<int>("orientation"); // 0 for none
        QTest::addColumn<int>("pixelType");   // 3 short, 4 long, 0 none
        QTest::addColumn<QByteArray>("software");
        QTest::addColumn<bool>("imageSize");
        QTest::addColumn<bool>("xmp");
        QTest::addColumn<QList<int>>("codes"); // the last moves the coefficients
        QTest::addColumn<QSize>("stored");
        const QSize s420(2, 2), s444(1, 1);
        const QSize wide(1008, 672), tall(672, 1008);
        QTest::newRow("1008 x 672, big-endian, Rotate Right")
            << wide << s420 << true << 1 << 4 << QByteArray() << false << false << QList<int>{4} << tall;
        QTest::newRow("1008 x 672, little-endian, Rotate Right, pixel size as shorts, XMP besides")
            << wide << s420 << false << 1 << 3 << QByteArray() << false << true << QList<int>{4} << tall;
        QTest::newRow("1008 x 672, little-endian, orientation 6, Rotate Right, a shorter software name")
            << wide << s420 << false << 6 << 4 << QByteArray("V1.0", 5) << false << false << QList<int>{4} << wide;
        QTest::newRow("1008 x 672, big-endian, flip, a longer software name")
            << wide << s420 << true << 1 << 4 << QByteArray("Camera Firmware 2.10", 21) << false << false
            << QList<int>{2} << wide;
        QTest::newRow("1008 x 672, big-endian, no orientation, no pixel size")
            << wide << s420 << true << 0 << 0 << QByteArray() << false << false << QList<int>{4} << tall;
        QTest::newRow("1008 x 672, little-endian, Rotate Left, image size in the first directory")
            << wide << s420 << false << 1 << 4 << QByteArray() << true << false << QList<int>{6} << tall;
        QTest::newRow("450 x 600, 4:4:4, little-endian, orientation 6, the fourth Rotate Right")
            << QSize(450, 600) << s444 << false << 6 << 4 << QByteArray() << false << true << QList<int>{4, 4, 4, 4}
            << QSize(600, 450);
        QTest::newRow("450 x 600, 4:2:0, big-endian, orientation 4, Rotate Right transposes")
            << QSize(450, 600) << s420 << true << 4 << 4 << QByteArray() << false << false << QList<int>{4}
            << QSize(600, 450);
    }
    void coefficientTurnsKeepTheCameraTags()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, lumaSampling);
        QFETCH(bool, bigEndian);
        QFETCH(int, orientation);
        QFETCH(int, pixelType);
        QFETCH(QByteArray, software);
        QFETCH(bool, imageSize);
        QFETCH(bool, xmp);
        QFETCH(QList<int>, codes);
        QFETCH(QSize, stored);
        CameraExif::Layout layout;
        layout.bigEndian = bigEndian;
        layout.orientation = orientation;
        layout.pixelType = quint16(pixelType);
        layout.software = software;
        layout.imageSize = imageSize;
        ImageFixture::Options options;
        options.lumaSampling = lumaSampling;
        const QImage picture = ImageFixture::photo(size.width(), size.height());
        const QByteArray packet = xmp ? CameraExif::xmpPacket(qMax(orientation, 1)) : QByteArray();
        const QByteArray source = CameraExif::jpeg(picture, layout, packet, options);
        const QString file = path("DSCN0042.jpg");
        QVERIFY(LvTest::writeFile(file, source));

        QImage expected = shownPicture(source);
        for (const int code : codes) {
            QCOMPARE(IMG::Transform::lossless(code, file, tempPath(), false), 1);
            expected = ImageFixture::turned(expected, code);
        }
        const QByteArray result = LvTest::readFile(file);
        QCOMPARE(decodeStored(result).size(), stored);
        QVERIFY(ImageFixture::pictureData(result) != ImageFixture::pictureData(source));
        const double psnr = ImageFixture::psnr(shownPicture(result), expected);
        QVERIFY2(psnr >= 45, qPrintable(QString("%1 dB").arg(psnr)));

        QMap<QString, QByteArray> tags = CameraExif::tags(source);
        QCOMPARE(tags.value("MakerNote.0001").mid(6), CameraExif::kSerial);
        QVERIFY(tags.contains("Thumbnail"));
        for (const QString &key : tags.keys())
            if (key.startsWith("IFD1.") || key == "Thumbnail")
                tags.remove(key);
        const auto n = [bigEndian](quint32 v, int bytes) { return CameraExif::number(v, bytes, bigEndian); };
        const auto longOf = [&](int v) { return n(4, 2) + n(1, 4) + n(quint32(v), 4); };
        tags["IFD0.0131"] = n(2, 2) + n(11, 4) + QByteArray("Lumivandra", 11);
        tags["Exif.a002"] = longOf(stored.width());
        tags["Exif.a003"] = longOf(stored.height());
        if (imageSize) {
            tags["IFD0.0100"] = n(3, 2) + n(1, 4) + n(quint32(stored.width()), 2);
            tags["IFD0.0101"] = n(3, 2) + n(1, 4) + n(quint32(stored.height()), 2);
        }
        QCOMPARE(CameraExif::tags(result), tags);
        QCOMPARE(CameraExif::orientationValueAt(result), -1);
        QVERIFY(!CameraExif::firstExifBlock(result).tiff.contains(CameraExif::thumbnailOf(picture)));
        if (xmp)
            QCOMPARE(result.at(CameraExif::xmpOrientationAt(result)), '1');

        // An image size in the first directory is a complaint of the source's own.
        const QString complaints = CameraExif::readersComplaints(file);
        const QString copy = path("DSCN0042-source.jpg");
        if (imageSize && LvTest::writeFile(copy, source))
            QCOMPARE(complaints, CameraExif::readersComplaints(copy));
        else
            QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
        QCOMPARE(CameraExif::exiftoolTags(file).value("MakerUnknown:Unknown_0x0001").toString(),
                 QString("LV-SERIAL-004217"));
    }

    // 53 x 37 in 4:2:0 (16-pixel block groups): no code moves the partial groups
    // at the right and bottom edges to the left or top, where the format has no room
    // for them, nor encodes the picture again. The picture data stays byte for byte,
    // the turn goes into the orientation tag, and the photo shows turned, to the
    // program's reader as to a plain decoder that applies the tag. Every marker stays;
    // a photo without metadata gets a tag of its own, and an XMP orientation agrees.
    void partialGroupsStayInPlace_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("metadata"); // "full", "none", "xmp"
        QTest::newRow("none") << 1 << "full";
        QTest::newRow("flip horizontally") << 2 << "full";
        QTest::newRow("flip vertically") << 3 << "full";
        QTest::newRow("rotate 90") << 4 << "full";
        QTest::newRow("rotate 180") << 5 << "full";
        QTest::newRow("rotate 270") << 6 << "full";
        QTest::newRow("rotate 90, no metadata") << 4 << "none";
        QTest::newRow("flip horizontally, no metadata") << 2 << "none";
        QTest::newRow("rotate 270, XMP orientation") << 6 << "xmp";
    }
    void partialGroupsStayInPlace()
    {
        QFETCH(int, code);
        QFETCH(QString, metadata);
        const QImage stored = ImageFixture::photo(53, 37);
        ImageFixture::Options options;
        options.icc = ImageFixture::linearRgbProfile();
        QByteArray source = ImageFixture::encode(stored, options);
        if (metadata != "none")
            source = ExifFixture::withMetadata(source, [&](Exiv2::Image &i) {
                i.exifData()["Exif.Image.Artist"] = std::string("Someone");
                i.setComment("a comment");
                if (metadata == "xmp") {
                    setOrientation(i, 1);
                    i.xmpData()["Xmp.tiff.Orientation"] = std::string("1");
                }
            });
        const QString file = path("odd.jpg");
        QVERIFY(LvTest::writeFile(file, source));
        const QImage before = IMG::Image(file).qImage();

        QCOMPARE(IMG::Transform::lossless(code, file, tempPath(), false), 1);

        const QByteArray result = LvTest::readFile(file);
        QVERIFY(!ImageFixture::pictureData(source).isEmpty());
        QVERIFY(ImageFixture::pictureData(source) == ImageFixture::pictureData(result));
        QCOMPARE(shownPicture(result), ImageFixture::turned(decodeStored(source), code));
        QCOMPARE(IMG::Image(file).qImage(), ImageFixture::turned(before, code));
        const ExifFixture::Read read = ExifFixture::read(result);
        if (metadata == "xmp") {
            const auto xmpOrientation = read.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
            QVERIFY(xmpOrientation != read.xmp.end());
            QCOMPARE(QString::fromStdString(xmpOrientation->toString()), QString::number(orientationOf(result)));
        }
        bool iccKept = false;
        QCOMPARE(ImageFixture::readIcc(result, &iccKept), options.icc);
        QVERIFY(iccKept);
        if (metadata == "none")
            return;
        QCOMPARE(ExifFixture::exifText(read.exif, "Exif.Image.Artist"), QString("Someone"));
        QCOMPARE(QString::fromStdString(read.comment), QString("a comment"));
    }

    // Photos turned again and again through the file path, at the qualities and
    // samplings cameras and editors write, of sizes whose block groups are partial
    // (on both sides or one) and whole: shown with its orientation applied, the photo
    // is the source turned every time (at least 50 dB after the first turn, 45 after
    // the last), and after a full round it is the source. A photo whose partial
    // groups would have to move keeps the source's picture data byte for byte.
    void turnsShowThePhotoTurned_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("lumaSampling");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("dataKept");
        const QSize s420(2, 2), s422(2, 1), s444(1, 1);
        QTest::newRow("1001 x 667, 4:2:2, q73, quarter turns") << QSize(1001, 667) << s422 << 73 << 1 << 4 << true;
        QTest::newRow("1001 x 667, 4:2:0, q93, quarter turns back") << QSize(1001, 667) << s420 << 93 << 1 << 6 << true;
        QTest::newRow("1001 x 667, 4:4:4, q73, half turns") << QSize(1001, 667) << s444 << 73 << 1 << 5 << true;
        QTest::newRow("1001 x 667, 4:2:0, q73, flips across") << QSize(1001, 667) << s420 << 73 << 1 << 2 << true;
        QTest::newRow("1001 x 667, 4:2:2, q93, flips down") << QSize(1001, 667) << s422 << 93 << 1 << 3 << true;
        QTest::newRow("450 x 600, 4:2:0, q93, orientation 6, quarter turns")
            << QSize(450, 600) << s420 << 93 << 6 << 4 << true;
        QTest::newRow("1001 x 667, 4:4:4, q93, orientation 5, flips down")
            << QSize(1001, 667) << s444 << 93 << 5 << 3 << false;
        QTest::newRow("1001 x 672, 4:2:0, q73, one side partial, quarter turns")
            << QSize(1001, 672) << s420 << 73 << 1 << 4 << false;
        QTest::newRow("1024 x 672, 4:2:0, q93, quarter turns") << QSize(1024, 672) << s420 << 93 << 1 << 4 << false;
        QTest::newRow("1024 x 672, 4:2:2, q73, orientation 8, quarter turns back")
            << QSize(1024, 672) << s422 << 73 << 8 << 6 << false;
        QTest::newRow("1000 x 664, 4:4:4, q73, orientation 3, flips across")
            << QSize(1000, 664) << s444 << 73 << 3 << 2 << false;
        QTest::newRow("1000 x 664, 4:4:4, q93, half turns") << QSize(1000, 664) << s444 << 93 << 1 << 5 << false;
    }
    void turnsShowThePhotoTurned()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, lumaSampling);
        QFETCH(int, quality);
        QFETCH(int, orientation);
        QFETCH(int, code);
        QFETCH(bool, dataKept);
        ImageFixture::Options options;
        options.quality = quality;
        options.lumaSampling = lumaSampling;
        const QByteArray source = ExifFixture::withMetadata(
            ImageFixture::encode(ImageFixture::photo(size.width(), size.height()), options),
            [&](Exiv2::Image &i) { setOrientation(i, orientation); });
        const QString file = path("photo.jpg");
        QVERIFY(LvTest::writeFile(file, source));
        const QImage shown = shownPicture(source);

        QImage expected = shown;
        const int turns = 4;
        for (int turn = 1; turn <= turns; ++turn) {
            QCOMPARE(IMG::Transform::lossless(code, file, tempPath(), false), 1);
            expected = ImageFixture::turned(expected, code);
            const QImage got = shownPicture(LvTest::readFile(file));
            QCOMPARE(got.size(), expected.size());
            const double psnr = ImageFixture::psnr(got, expected);
            QVERIFY2(psnr >= (turn == 1 ? 50 : 45), qPrintable(QString("turn %1: %2 dB").arg(turn).arg(psnr)));
        }
        QCOMPARE(expected, shown);
        if (dataKept)
            QVERIFY(ImageFixture::pictureData(LvTest::readFile(file)) == ImageFixture::pictureData(source));
    }

    // A 24-megapixel photo whose sides are whole block groups turns on its
    // coefficients: each block of the result is the source block that the quarter
    // turn brings there, with the frequencies across and down swapped and the odd
    // horizontal ones of the result negated, as the cosine transform of a turned
    // block is; nothing is encoded again.
    void wholeGroupsTurnOnTheirCoefficients()
    {
        const QByteArray source = ImageFixture::encode(ImageFixture::photo(6000, 4000));
        const QString file = path("big.jpg");
        QVERIFY(LvTest::writeFile(file, source));
        QCOMPARE(IMG::Transform::lossless(4, file, tempPath(), false), 1);

        const ImageFixture::Coefficients before = ImageFixture::readCoefficients(source);
        const ImageFixture::Coefficients after = ImageFixture::readCoefficients(LvTest::readFile(file));
        QCOMPARE(int(before.components.size()), 3);
        QCOMPARE(int(after.components.size()), 3);
        for (int c = 0; c < 3; ++c) {
            const ImageFixture::Coefficients::Component &from = before.components[size_t(c)];
            const ImageFixture::Coefficients::Component &to = after.components[size_t(c)];
            QCOMPARE(QSize(to.width, to.height), QSize(from.height, from.width));
            int differing = 0;
            for (int y = 0; y < to.height; ++y)
                for (int x = 0; x < to.width; ++x) {
                    // Turned clockwise: the result's column x is the source's row
                    // counted from the bottom, its row y the source's column.
                    const short *a = from.block(y, from.height - 1 - x);
                    const short *b = to.block(x, y);
                    for (int row = 0; row < 8; ++row)
                        for (int column = 0; column < 8; ++column)
                            if (b[row * 8 + column] != (column % 2 ? -1 : 1) * a[column * 8 + row])
                                ++differing;
                }
            QVERIFY2(differing == 0, qPrintable(QString("component %1: %2 coefficients differ").arg(c).arg(differing)));
        }
    }

    // libjpeg-turbo's own transformer (tjTransform) in its perfect mode, which
    // refuses to move a partial block, for every code, sampling and edge: what it
    // transforms, ours writes with the same bytes (the blocks, the tables, the markers
    // kept, the Exif pixel size and the JFIF header alike) and calls whole; what it
    // refuses, ours refuses too, writing nothing, and does not call whole.
    void againstTheReferenceTransformer_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<bool>("exif");
        QTest::addColumn<int>("quality");
        QTest::newRow("4:2:0, partial groups, Exif") << QSize(53, 37) << int(TJSAMP_420) << true << 85;
        QTest::newRow("4:2:2, JFIF") << QSize(61, 45) << int(TJSAMP_422) << false << 85;
        QTest::newRow("4:4:0, Exif") << QSize(50, 47) << int(TJSAMP_440) << true << 85;
        QTest::newRow("4:4:4, Exif") << QSize(40, 24) << int(TJSAMP_444) << true << 85;
        QTest::newRow("4:4:4, partial blocks") << QSize(43, 29) << int(TJSAMP_444) << false << 85;
        QTest::newRow("grey, Exif") << QSize(45, 33) << int(TJSAMP_GRAY) << true << 85;
        QTest::newRow("smaller than a block group") << QSize(10, 7) << int(TJSAMP_420) << true << 85;
        QTest::newRow("one row of groups") << QSize(100, 16) << int(TJSAMP_420) << false << 85;
        QTest::newRow("quality 100") << QSize(37, 21) << int(TJSAMP_420) << false << 100;
        QTest::newRow("4:4:4 quality 100") << QSize(37, 21) << int(TJSAMP_444) << false << 100;
        QTest::newRow("quality 20") << QSize(37, 21) << int(TJSAMP_420) << false << 20;
    }
    void againstTheReferenceTransformer()
    {
        QFETCH(QSize, size);
        QFETCH(int, sampling);
        QFETCH(bool, exif);
        QFETCH(int, quality);
        const QImage picture = ImageFixture::photo(size.width(), size.height()).convertToFormat(QImage::Format_RGB888);
        tjhandle compressor = tjInitCompress();
        unsigned char *encoded = nullptr;
        unsigned long encodedSize = 0;
        QCOMPARE(tjCompress2(compressor, picture.constBits(), size.width(), picture.bytesPerLine(), size.height(),
                             TJPF_RGB, &encoded, &encodedSize, sampling, quality, 0),
                 0);
        QByteArray source(reinterpret_cast<const char *>(encoded), int(encodedSize));
        tjFree(encoded);
        tjDestroy(compressor);
        if (exif)
            source = ExifFixture::withMetadata(source, [&size](Exiv2::Image &i) {
                i.exifData()["Exif.Image.Artist"] = std::string("Someone");
                i.exifData()["Exif.Photo.PixelXDimension"] = uint16_t(size.width());
                i.exifData()["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
                i.setComment("a comment");
            });
        const QImage decoded = decodeStored(source);

        tjhandle transformer = tjInitTransform();
        const int operations[] = {TJXOP_NONE,   TJXOP_HFLIP,  TJXOP_VFLIP,     TJXOP_ROT90,
                                  TJXOP_ROT180, TJXOP_ROT270, TJXOP_TRANSPOSE, TJXOP_TRANSVERSE};
        for (int code = 1; code <= 8; ++code) {
            const QString what = QString("code %1").arg(code);
            tjtransform transform{};
            transform.op = operations[code - 1];
            transform.options = TJXOPT_PERFECT;
            unsigned char *reference = nullptr;
            unsigned long referenceSize = 0;
            const bool perfect = tjTransform(transformer, reinterpret_cast<const unsigned char *>(source.constData()),
                                             static_cast<unsigned long>(source.size()), 1, &reference, &referenceSize,
                                             &transform, TJFLAG_STOPONWARNING)
                                 == 0;
            const QByteArray expected = perfect ? QByteArray(reinterpret_cast<const char *>(reference), int(referenceSize))
                                                : QByteArray();
            if (!perfect)
                QVERIFY2(QByteArray(tjGetErrorStr2(transformer)).contains("not perfect"), tjGetErrorStr2(transformer));
            tjFree(reference);

            QCOMPARE(IMG::Jpeg::movesWholeBlocks(code, source), perfect);
            QByteArray ours;
            int width = -1;
            int height = -1;
            QCOMPARE(transformStream(code, source, &ours, &width, &height), perfect);
            if (!perfect) {
                QCOMPARE(QSize(width, height), QSize(0, 0));
                QVERIFY(ours.isEmpty());
                continue;
            }
            QCOMPARE(QSize(width, height), turnedBy(decoded, code).size());
            QVERIFY2(ours == expected, qPrintable(QString("%1: %2 bytes against %3").arg(what).arg(ours.size()).arg(expected.size())));
        }
        tjDestroy(transformer);
    }

    // A quantisation step of 0, which decoders take (the coefficient reads as 0) but
    // an encoder cannot divide by, needs no division here: the coefficients move as
    // they are, under the table as it stands.
    void zeroQuantisationStep()
    {
        QByteArray source = ImageFixture::encode(ImageFixture::photo(64, 32));
        const int table = source.indexOf(QByteArray("\xFF\xDB", 2));
        QVERIFY(table > 0);
        source[table + 4 + 1 + 63] = 0; // the last step of the first table, after length and table number
        QCOMPARE(ImageFixture::quantTables(source).value(0).value(63), 0);
        QByteArray bytes;
        QVERIFY(transformStream(2, source, &bytes));
        QCOMPARE(ImageFixture::quantTables(bytes), ImageFixture::quantTables(source));
        const double psnr = ImageFixture::psnr(decodeStored(bytes), ImageFixture::turned(decodeStored(source), 2));
        QVERIFY2(psnr >= 50, qPrintable(QString("%1 dB").arg(psnr)));
    }

    // The stream form reports the written size and copies every marker; a code that
    // would move a partial block group writes nothing.
    void jpegStream()
    {
        ImageFixture::Options options;
        options.icc = ImageFixture::linearRgbProfile();
        const QByteArray source = ImageFixture::encode(quadrants(64, 48), options);
        QByteArray bytes;
        int width = -1;
        int height = -1;
        QVERIFY(transformStream(4, source, &bytes, &width, &height));
        QCOMPARE(QSize(width, height), QSize(48, 64));
        bool ok = false;
        QCOMPARE(ImageFixture::readIcc(bytes, &ok), options.icc);
        QVERIFY(ok);

        // Not a JPEG, or a quarter turn that brings 37 % 16 rows to the left: sizes
        // reset, nothing written.
        const QByteArray refused[] = {QByteArray(100, 'x'), ImageFixture::encode(quadrants(53, 37))};
        for (const QByteArray &in : refused) {
            QByteArray none;
            QVERIFY(!transformStream(4, in, &none, &width, &height));
            QCOMPARE(QSize(width, height), QSize(0, 0));
            QVERIFY(none.isEmpty());
        }
    }

    // The colour space of the picture data, which the Adobe header tells, is kept:
    // a turned CMYK, YCCK or RGB-stored JPEG shows the source's colours turned.
    void colourSpacesStay_data()
    {
        QTest::addColumn<bool>("cmyk");
        QTest::addColumn<bool>("ycck");
        QTest::addColumn<bool>("rgbStored");
        QTest::newRow("YCbCr") << false << false << false;
        QTest::newRow("RGB stored") << false << false << true;
        QTest::newRow("CMYK") << true << false << false;
        QTest::newRow("YCCK") << true << true << false;
    }
    void colourSpacesStay()
    {
        QFETCH(bool, cmyk);
        QFETCH(bool, ycck);
        QFETCH(bool, rgbStored);
        ImageFixture::Options options;
        options.cmyk = cmyk;
        options.ycck = ycck;
        options.rgbStored = rgbStored;
        options.lumaSampling = QSize(1, 1);
        const QByteArray source = ImageFixture::encode(quadrants(64, 48), options);
        QByteArray turned;
        QVERIFY(transformStream(4, source, &turned));
        const QImage expected = ImageFixture::turned(decodeStored(source), 4);
        const double psnr = ImageFixture::psnr(decodeStored(turned), expected);
        QVERIFY2(psnr >= 50, qPrintable(QString("%1 dB").arg(psnr)));
    }

    // A JFIF header of a version the codec does not know is refused, as the check
    // before a turn refuses it.
    void unknownJfifVersionIsRefused()
    {
        QByteArray source = ImageFixture::encode(quadrants(64, 48));
        const int jfif = source.indexOf(QByteArray("JFIF\0", 5));
        QVERIFY(jfif > 0);
        source[jfif + 5] = 5;
        QVERIFY(!IMG::Jpeg::movesWholeBlocks(4, source));
        QByteArray turned;
        QVERIFY(!transformStream(4, source, &turned));
    }

    // Every comment and application marker is copied in its place, however many a
    // file has; a file behind 300,000 empty ones, far more than any photo carries, is
    // refused and stays as it was.
    void manyMarkers()
    {
        const QByteArray plain = ImageFixture::encode(quadrants(64, 48));
        QByteArray marked = plain.left(2);
        const char kinds[] = {'\xE2', '\xFE', '\xE5', '\xED'};
        for (int i = 0; i < 5000; ++i) {
            const QByteArray data = i % 3 == 0 ? QByteArray() : QByteArray::number(i).repeated(i % 7);
            const int length = data.size() + 2;
            marked += QByteArray("\xFF", 1) + kinds[i % 4] + char(length >> 8) + char(length) + data;
        }
        marked += plain.mid(2);
        const QList<QByteArray> before = metadataMarkers(marked);
        QCOMPARE(before.size(), 5000);
        QByteArray turned;
        QVERIFY(transformStream(4, marked, &turned));
        QCOMPARE(metadataMarkers(turned), before);
        QCOMPARE(decodeStored(turned).size(), QSize(48, 64));

        const QByteArray crowded = LvTest::withEmptyApp2Markers(plain, 300000);
        QByteArray none;
        QVERIFY(!transformStream(4, crowded, &none));
        const QString file = path("crowded.jpg");
        QVERIFY(LvTest::writeFile(file, crowded));
        QCOMPARE(IMG::Transform::lossless(4, file, tempPath(), false), 0);
        QCOMPARE(LvTest::readFile(file), crowded);
    }

    // Broken JPEGs fail and leave the original byte for byte; the temporary file is
    // never created.
    void brokenJpegLeavesOriginal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = jpegWith(quadrants(64, 32), [](Exiv2::Image &i) { setOrientation(i, 6); });
        QTest::newRow("truncated") << whole.left(whole.size() * 2 / 3);
        // Partial block groups, whose turn would only go into the tag, and a photo
        // that the turn makes upright, whose blocks would not move.
        const QByteArray partial = jpegWith(ImageFixture::photo(53, 37), [](Exiv2::Image &i) { setOrientation(i, 6); });
        QTest::newRow("truncated, partial groups") << partial.left(partial.size() * 2 / 3);
        const QByteArray madeUpright = jpegWith(quadrants(64, 32), [](Exiv2::Image &i) { setOrientation(i, 8); });
        QTest::newRow("truncated, made upright") << madeUpright.left(madeUpright.size() * 2 / 3);
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8\xFF", 3);
        QTest::newRow("coefficients beyond the standard tables") << ImageFixture::coefficientJpeg(1, 1500);
        // Damaged Huffman tables (DC differences of 15 bits) that decode to coefficients
        // beyond the standard tables; turned, they read back without complaint but as
        // other values, so the photo would change.
        QTest::newRow("coefficients that read back as others") << QByteArray::fromHex(
                "ffd8ffe000104a46494600010100000100010000ffdb0043000302020202020302020203030303040604040404040806"
                "06050609080a0a090809090a0c0f0c0a0b0e0b09090d110d0e0f101011100a0c12131210130f101010ffdb0043010303"
                "0304030408040408100b090b101010000000000000000010101010101010101010101010101010101010101010101010"
                "1010101010101010101010101010ffc00011080018002803011100021101031101ffc400160001010100000000000000"
                "000000000000000a0fffc400161000030000000000000000000000000000001562ffc400170101010101000000000000"
                "00000000000000080609ffc400161100030000000000000000000000000000001662ffda000c03010002110311003f00"
                "c8a84ccca949d1867a0ca8294867a0ca8294867a0ca8294867a0ca8294867a2519514fa9493ab3d065414a433d065414"
                "a433d065414a433d065414a433d124ca8a79101011100a0c12131210130fa5219e832a0a5219e832a0a5219e8fffd9");
        QTest::newRow("huge header") << [] {
            // Image data cut after a frame header that claims 65000 x 65000 pixels.
            QByteArray b = ImageFixture::encode(quadrants(64, 32));
            const int sof = b.indexOf(QByteArray("\xFF\xC0", 2));
            qToBigEndian(quint16(65000), b.data() + sof + 5);
            qToBigEndian(quint16(65000), b.data() + sof + 7);
            return b;
        }();
    }
    void brokenJpegLeavesOriginal()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() > 2);
        const QString file = path("broken.jpg");
        QVERIFY(LvTest::writeFile(file, bytes));
        const QString temp = tempPath();
        QCOMPARE(IMG::Transform::lossless(4, file, temp, false), 0);
        QCOMPARE(LvTest::readFile(file), bytes);
        QVERIFY(!QFile::exists(temp));
    }

    // The coefficient bounds of the standard tables at their edges, in several places
    // of the block and for every code: a DC value from -1024 to 1023 and AC values
    // from -1023 to 1023 are turned, one step beyond refuses the file.
    void coefficientBounds_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("turned");
        QTest::newRow("DC -1024") << 0 << -1024 << true;
        QTest::newRow("DC 1023") << 0 << 1023 << true;
        QTest::newRow("DC -1025") << 0 << -1025 << false;
        QTest::newRow("DC 1024") << 0 << 1024 << false;
        QTest::newRow("first AC -1023") << 1 << -1023 << true;
        QTest::newRow("first AC 1023") << 1 << 1023 << true;
        QTest::newRow("first AC -1024") << 1 << -1024 << false;
        QTest::newRow("first AC 1024") << 1 << 1024 << false;
        QTest::newRow("second row -1023") << 8 << -1023 << true;
        QTest::newRow("second row -1024") << 8 << -1024 << false;
        QTest::newRow("middle 1024") << 35 << 1024 << false;
        QTest::newRow("last -1023") << 63 << -1023 << true;
        QTest::newRow("last 1024") << 63 << 1024 << false;
    }
    void coefficientBounds()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(bool, turned);
        const QByteArray source = ImageFixture::coefficientJpeg(index, value);
        for (int code = 1; code <= 6; ++code) {
            QByteArray result;
            QVERIFY2(transformStream(code, source, &result) == turned,
                     qPrintable(QString("code %1").arg(code)));
        }
    }

    // The copied markers still carry the old orientation until the metadata is
    // changed, and a turn kept in the tag is nothing until it is written: when that
    // fails, the result would show turned twice or not at all, so the call fails and
    // the original stays. An Exif segment a few bytes short of 64 KB has no room for
    // what the turn adds to it (the software and the Exif directory of whole block
    // groups, 64 x 32, the tag that partial ones, 53 x 37, lack), which leaves the
    // turn to the metadata writer.
    void metadataWriteFailureLeavesOriginal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation"); // 0 for none
        QTest::newRow("whole groups") << QSize(64, 32) << 6;
        QTest::newRow("partial groups, no room for the tag") << QSize(53, 37) << 0;
    }
    void metadataWriteFailureLeavesOriginal()
    {
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        // An Exif description that fits its segment but, mirrored into the XMP
        // packet when the metadata is reconciled, no longer fits a JPEG segment.
        const auto described = [&](int length) {
            return jpegWith(quadrants(size.width(), size.height()), [&](Exiv2::Image &i) {
                if (orientation)
                    setOrientation(i, orientation);
                i.exifData()["Exif.Image.ImageDescription"] = std::string(size_t(length), 'd');
                i.xmpData()["Xmp.xmp.Label"] = std::string("x");
            });
        };
        // The segment grown to 65530 bytes, its payload and length field.
        QByteArray bytes = described(64000);
        const int segment = ExifFixture::tiffOfJpeg(bytes).size() + 8;
        bytes = described(64000 + 65530 - segment);
        QCOMPARE(ExifFixture::tiffOfJpeg(bytes).size() + 8, 65530);
        const QString file = path("described.jpg");
        QVERIFY(LvTest::writeFile(file, bytes));

        // The metadata cannot follow.
        IMG::Exif exif(file);
        QCOMPARE(exif.value(IMG::Exif::TagOrientation).toInt(), orientation);
        QByteArray rewritten = bytes;
        QVERIFY(!exif.writeMem(rewritten));

        const QString temp = tempPath();
        QCOMPARE(IMG::Transform::lossless(4, file, temp, false), 0);
        QCOMPARE(LvTest::readFile(file), bytes);
        QVERIFY(!QFile::exists(temp));
    }

    // Other writable formats are decoded, turned and encoded again; the pixels of
    // lossless formats come back exactly.
    void reencoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("code");
        QTest::newRow("png rotate 90") << "a.png" << QByteArray("PNG") << 4;
        QTest::newRow("png flip vertically") << "b.png" << QByteArray("PNG") << 3;
        QTest::newRow("bmp flip horizontally") << "c.bmp" << QByteArray("BMP") << 2;
        QTest::newRow("tiff rotate 270") << "d.tif" << QByteArray("TIFF") << 6;
        QTest::newRow("png unchanged") << "e.png" << QByteArray("PNG") << 1;
    }
    void reencoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(int, code);
        const QImage source = distinctPixels(5, 3);
        const QString file = path(name);
        QVERIFY(LvTest::writeFile(file, ImageFixture::encoded(source, format.constData())));

        QCOMPARE(IMG::Transform::lossless(code, file, tempPath(), false), 1);

        QImage got = decodeStored(LvTest::readFile(file)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QImageReader(file).format(), format.toLower());
        const QImage expected = ImageFixture::turned(source, code);
        QCOMPARE(got.size(), expected.size());
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                QCOMPARE(toRgb(got.pixel(x, y)), toRgb(expected.pixel(x, y)));
    }

    void gifFrames()
    {
        const QImage source = distinctPixels(4, 2);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(IMG::Gif::write(source, false, &buffer));
        const QString file = path("anim.gif");
        QVERIFY(LvTest::writeFile(file, bytes));
        const QImage before = decodeStored(bytes);

        QCOMPARE(IMG::Transform::lossless(4, file, tempPath(), false), 1);

        const QByteArray result = LvTest::readFile(file);
        QVERIFY(result.startsWith("GIF"));
        const QImage got = decodeStored(result);
        const QImage expected = ImageFixture::turned(before, 4);
        QCOMPARE(got.size(), QSize(2, 4));
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                QCOMPARE(toRgb(got.pixel(x, y)), toRgb(expected.pixel(x, y)));
    }

    // Kinds that cannot be transformed give -1 and stay as they were.
    void notTransformable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("psd") << "picture.psd" << psd(distinctPixels(3, 2));
        QTest::newRow("video") << "clip.mp4" << QByteArray(64, 'v');
        // The re-encode goes through 8-bit RGB of the first page: what it would lose
        // is refused instead.
        QImage deep(5, 3, QImage::Format_RGBA64);
        deep.fill(QColor::fromRgba64(qRgba64(1000, 40000, 65535, 65535)));
        QTest::newRow("16-bit PNG") << "deep.png" << ImageFixture::encoded(deep, "PNG");
        QTest::newRow("16-bit TIFF") << "deep.tif" << tiffFile(path("deep-source.tif"), 1, 16, PHOTOMETRIC_RGB);
        QTest::newRow("CMYK TIFF") << "print.tif" << tiffFile(path("cmyk-source.tif"), 1, 8, PHOTOMETRIC_SEPARATED);
        QTest::newRow("two-page TIFF") << "pages.tif" << tiffFile(path("pages-source.tif"), 2, 8, PHOTOMETRIC_RGB);
    }
    void notTransformable()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString file = path(name);
        QVERIFY(LvTest::writeFile(file, bytes));
        const QString temp = tempPath();
        QCOMPARE(IMG::Transform::lossless(4, file, temp, false), -1);
        QCOMPARE(LvTest::readFile(file), bytes);
        QVERIFY(!QFile::exists(temp));
    }

    void cameraRaw()
    {
        const QString file = path("shot.dng");
        QVERIFY(MediaFixture::writeDng(file));
        const QByteArray before = LvTest::readFile(file);
        QCOMPARE(IMG::Transform::lossless(5, file, tempPath(), false), -1);
        QCOMPARE(LvTest::readFile(file), before);
    }

    // Failures before anything is written: the original stays byte for byte.
    void refusals_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("temp"); // "" for none, "missing" for a folder that does not exist
        const QByteArray jpeg = ImageFixture::encode(quadrants(64, 32));
        QTest::newRow("code 0") << 0 << "a.jpg" << jpeg << "ok";
        QTest::newRow("code 7") << 7 << "a.jpg" << jpeg << "ok";
        QTest::newRow("no temporary path") << 4 << "a.jpg" << jpeg << "";
        QTest::newRow("temporary folder missing") << 4 << "a.jpg" << jpeg << "missing";
        QTest::newRow("two bytes") << 4 << "a.png" << QByteArray("\x89P") << "ok";
        QTest::newRow("not an image") << 4 << "a.png" << QByteArray(200, 'z') << "ok";
    }
    void refusals()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, temp);
        const QString file = path(name);
        QVERIFY(LvTest::writeFile(file, bytes));
        const QString tempFile =
            temp == "ok" ? tempPath() : temp == "missing" ? mDir + "/gone/x.tmp" : QString();
        QCOMPARE(IMG::Transform::lossless(code, file, tempFile, false), 0);
        QCOMPARE(LvTest::readFile(file), bytes);
        if (!tempFile.isEmpty())
            QVERIFY(!QFile::exists(tempFile));
    }

    // Through a symbolic link the photo it points to is turned, and the link stays.
    void throughALink()
    {
        const QString photo = path("linked.jpg");
        QVERIFY(LvTest::writeFile(photo, ImageFixture::encode(quadrants(64, 32))));
        const QString link = path("link.jpg");
        QVERIFY(QFile::link(photo, link));
        QCOMPARE(IMG::Transform::lossless(4, link, tempPath(), false), 1);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(decodeStored(LvTest::readFile(photo)).size(), QSize(32, 64));
    }

    void missingFile() { QCOMPARE(IMG::Transform::lossless(4, mDir + "/nothing.jpg", tempPath(), false), 0); }

    // The modification time is put back when asked (creation times cannot be set
    // here); the replaced file keeps its permissions.
    void fileTimeAndPermissions_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("keep") << true;
        QTest::newRow("do not keep") << false;
    }
    void fileTimeAndPermissions()
    {
        QFETCH(bool, keep);
        const QString file = path("timed.jpg");
        QVERIFY(LvTest::writeFile(file, ImageFixture::encode(quadrants(64, 32))));
        const qint64 old = 1104580800; // 2005-01-01 12:00 UTC
        QVERIFY(FS::setFileTime(file, 0, old));
        const QFileDevice::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                     | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(file, privateFile));

        QCOMPARE(IMG::Transform::lossless(5, file, tempPath(), keep), 1);

        qint64 created = 0;
        qint64 modified = 0;
        QVERIFY(FS::getFileTime(file, created, modified));
        if (keep)
            QCOMPARE(modified, old);
        else
            QVERIFY(modified > old);
        QCOMPARE(QFile::permissions(file), privateFile);
    }
};

LV_TEST_CLASS(TstLosslessTransform)
#include "tst_losslesstransform.moc"
