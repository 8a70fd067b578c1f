#include "LvTest.h"

#include "IMGExif.h"
#include "IMGImage.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGSysPrivate.h"
#include "HeifFixture.h"
#include "ImageFixture.h"
#include "MediaFixture.h"

#include <QColorSpace>

#include <cmath>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <zlib.h>

using IMG::Sys;

namespace {

bool reddish(const QColor &c)
{
    return c.red() > 180 && c.blue() < 80;
}

bool bluish(const QColor &c)
{
    return c.blue() > 180 && c.red() < 80;
}

using HeicOptions = HeifFixture::Options;

// A HEIC file with the Exif data as its Exif block; false when the encoder is
// missing.
bool writeHeic(const QString &path, const QImage &source, const Exiv2::ExifData &exif,
               HeicOptions options = HeicOptions())
{
    if (!exif.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        options.exifTiff = QByteArray(reinterpret_cast<const char *>(blob.data()), int(blob.size()));
    }
    return HeifFixture::writeHeic(path, source, options);
}

// libheif's own full decode of the primary image into interleaved RGBA, fitted
// with Qt's smooth scaling: what a reader without a shortcut shows.
QImage fullDecode(const QString &path, const QSize &target)
{
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    QImage result;
    if (heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
               == heif_error_Ok) {
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const QImage wrapped(plane, heif_image_get_width(image, heif_channel_interleaved),
                             heif_image_get_height(image, heif_channel_interleaved), stride, QImage::Format_RGBA8888);
        result = wrapped.convertToFormat(QImage::Format_ARGB32).scaled(target, Qt::IgnoreAspectRatio,
                                                                      Qt::SmoothTransformation);
    }
    if (image)
        heif_image_release(image);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    return result;
}

// libheif's own decode of the primary image into planar RGB, each sample brought to
// 8 bits: the colours a reader of its planes shows.
QImage planarDecode(const QString &path)
{
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    QImage result;
    if (heif_context_read_from_file(ctx, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_444, nullptr).code == heif_error_Ok) {
        const int w = heif_image_get_width(image, heif_channel_R);
        const int h = heif_image_get_height(image, heif_channel_R);
        const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_R);
        const int max = (1 << bits) - 1;
        int strides[3] = {0, 0, 0};
        const uint8_t *planes[3];
        const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
        for (int c = 0; c < 3; ++c)
            planes[c] = heif_image_get_plane_readonly(image, channels[c], &strides[c]);
        result = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v[3];
                for (int c = 0; c < 3; ++c) {
                    const uint8_t *row = planes[c] + y * strides[c];
                    const int sample = bits > 8 ? reinterpret_cast<const quint16 *>(row)[x] : row[x];
                    v[c] = (sample * 255 + max / 2) / max;
                }
                result.setPixel(x, y, qRgb(v[0], v[1], v[2]));
            }
    }
    if (image)
        heif_image_release(image);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    return result;
}

// Saturated colours in steps across the picture, with ramps between, so that every
// matrix coefficient and both ends of the range show.
QImage colourSteps(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb steps[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 0, 0),
                          qRgb(255, 255, 255), qRgb(255, 0, 255), qRgb(0, 255, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int band = (x * 8 / w + (y * 2 / h) * 4) % 8;
            image.setPixel(x, y, (x + y) % 5 == 0 ? qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 255) : steps[band]);
        }
    return image;
}

// An upright picture of four quadrants: red top left, green top right, blue bottom
// left, yellow bottom right.
const QRgb kQuadrants[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

QImage quadrantsSys(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, kQuadrants[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return image;
}

// The pixels as a camera stores them with an Exif orientation code: the code says
// where the stored first row and column lie in the upright picture.
QImage storedFor(const QImage &upright, int orientation)
{
    const int w = upright.width();
    const int h = upright.height();
    const bool turned = orientation >= 5;
    QImage stored(turned ? h : w, turned ? w : h, QImage::Format_RGB32);
    for (int sy = 0; sy < stored.height(); ++sy) {
        for (int sx = 0; sx < stored.width(); ++sx) {
            int ux = sx, uy = sy;
            switch (orientation) {
            case 2: ux = w - 1 - sx; break;
            case 3: ux = w - 1 - sx; uy = h - 1 - sy; break;
            case 4: uy = h - 1 - sy; break;
            case 5: ux = sy; uy = sx; break;
            case 6: ux = w - 1 - sy; uy = sx; break;
            case 7: ux = w - 1 - sy; uy = h - 1 - sx; break;
            case 8: ux = sy; uy = h - 1 - sx; break;
            default: break;
            }
            stored.setPixel(sx, sy, upright.pixel(ux, uy));
        }
    }
    return stored;
}

// Which quadrant colour lies at the centre of each quadrant of the picture, as the
// indexes of kQuadrants (-1 where none is near); upright gives 0 1 2 3.
QString quadrantsOf(const QImage &image)
{
    QStringList seen;
    const int w = image.width();
    const int h = image.height();
    for (const QPoint &p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                            QPoint(3 * w / 4, 3 * h / 4)}) {
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (ImageFixture::near(image.pixel(p), kQuadrants[i], 60))
                found = i;
        seen << QString::number(found);
    }
    return seen.join(' ');
}

// A PNG with an "eXIf" chunk holding the Exif block, right after the header chunk.
QByteArray pngWithExif(const QImage &image, const Exiv2::ExifData &exif)
{
    const QByteArray png = ImageFixture::encoded(image, "PNG");
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
    const QByteArray data(reinterpret_cast<const char *>(blob.data()), int(blob.size()));
    QByteArray chunk(4, 0);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray("eXIf") + data;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    chunk += body + crc;
    const int afterHeader = 8 + 8 + 13 + 4; // signature, IHDR length and type, data, CRC
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// Smooth colour ramps, with a transparent band when asked.
QImage ramps(int w, int h, bool alpha)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = alpha ? qBound(0, 255 - 2 * qAbs(x - w / 2), 255) : 255;
            image.setPixel(x, y, qRgba(40 + x * 180 / w, 30 + y * 200 / h, 200 - (x + y) * 150 / (w + h), a));
        }
    return image;
}

// The clock reading as milliseconds since the epoch, taken as UTC.
qint64 utcMsecs(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    time.setTimeSpec(Qt::UTC);
    return time.toMSecsSinceEpoch();
}

} // namespace

class TstSys : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;

    QString jpeg(const QString &name, const QImage &image, const QMap<QString, QString> &exif = {})
    {
        const QString path = ImageFixture::writeFile(mTmp.path(), name, ImageFixture::encode(image));
        if (!path.isEmpty() && !exif.isEmpty() && !MediaFixture::setExif(path, exif))
            return QString();
        return path;
    }

    // The system reader's size, format and pixels of a photo made from halves():
    // upright, its red half shows at red and its blue half at blue.
    void checkRead(const QString &path, const QString &format, const QSize &size, const QPoint &red,
                   const QPoint &blue)
    {
        QCOMPARE(Sys::readSize(path), size);
        QString readFormat;
        const QImage pixels = Sys::readFile(path, &readFormat);
        QCOMPARE(readFormat, format);
        QCOMPARE(pixels.size(), size);
        QVERIFY(reddish(pixels.pixelColor(red)));
        QVERIFY(bluish(pixels.pixelColor(blue)));
    }

private Q_SLOTS:
    void formatByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        auto encoded = [](const char *format) { return ImageFixture::encoded(MediaFixture::halves(8, 6), format); };
        const QByteArray tiff = encoded("tiff");
        QTest::newRow("jpeg") << "a.bin" << ImageFixture::encode(MediaFixture::halves(8, 6)) << "jpeg";
        QTest::newRow("png") << "a.jpg" << encoded("png") << "png";
        QTest::newRow("gif") << "a" << QByteArray("GIF89a\x08\0\x06\0\0\0\0", 13) << "gif";
        QTest::newRow("bmp") << "a.bmp" << encoded("bmp") << "bmp";
        QTest::newRow("tiff") << "a.tif" << tiff << "tiff";
        QTest::newRow("tiff named as a raw file") << "a.NEF" << tiff << "raw.nikon";
        // A Phase One file opens with a small TIFF: the raw reader takes it, not the TIFF decoder.
        QTest::newRow("tiff named iiq") << "P0001.IIQ" << tiff << "raw.phaseone";
        QTest::newRow("tiff named heic") << "a.heic" << tiff << "tiff";
        QTest::newRow("photoshop") << "a.psd" << QByteArray("8BPS\0\1\0\0\0\0\0\0\0\3", 14) << "psd";
        QTest::newRow("photoshop named as a raw file") << "a.cr2" << QByteArray("8BPS\0\1\0\0\0\0\0\0\0\3", 14)
                                                       << "psd";
        QTest::newRow("webp named heic") << "a.heic" << QByteArray("RIFF\x1a\0\0\0WEBPVP8L", 16) << "webp";
        QTest::newRow("junk") << "a.jpg" << QByteArray(100, 'x') << "";
        QTest::newRow("empty") << "a.png" << QByteArray() << "";
    }

    void formatByContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + name;
        QVERIFY(LvTest::writeFile(path, bytes));
        QCOMPARE(Sys::format(path), format);
    }

    void dngByItsVersionTag()
    {
        // Whatever its extension, a TIFF-shaped file with a DNG version is camera raw.
        const QString path = mTmp.path() + "/dng.tif";
        QVERIFY(MediaFixture::writeDng(path));
        QCOMPARE(Sys::format(path), QString("raw.adobe"));
        // Developing is left to the raw reader.
        QCOMPARE(Sys::readSize(path), QSize(-1, -1));
        QVERIFY(Sys::readFile(path).isNull());
        QCOMPARE(Sys::format(mTmp.path() + "/missing.dng"), QString());
    }

    // A landscape JPEG with orientation 6 is a portrait photo.
    void orientedJpeg()
    {
        const QString path = jpeg("turned.jpg", MediaFixture::halves(40, 30), {{"Exif.Image.Orientation", "6"}});
        QVERIFY(!path.isEmpty());
        // Turned clockwise: the stored left half (red) is now on top.
        checkRead(path, "jpeg", QSize(30, 40), QPoint(15, 5), QPoint(15, 35));
        if (QTest::currentTestFailed())
            return;

        IMG::Image image(path);
        QCOMPARE(image.size(), QSize(30, 40));
        QCOMPARE(image.originalSize(), QSize(30, 40));
        QCOMPARE(image.format(), QString("jpeg"));
        QVERIFY(reddish(image.qImage().pixelColor(15, 5)));

        // The box applies to the upright picture, also while the decoder shrinks the
        // stored one.
        image.readFile(path, QSize(15, 100), 0);
        QCOMPARE(image.size(), QSize(15, 20));
        QCOMPARE(image.originalSize(), QSize(30, 40));
        image.readFile(path, 300u, 0);
        QCOMPARE(image.size(), QSize(15, 20));
    }

    // Every reader agrees with the size functions on the upright picture, for each
    // of the eight orientations, whether the reader or the file's metadata turns it.
    void eightOrientations_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("orientation");
        for (const char *format : {"jpeg", "tiff", "png", "heic"})
            for (int o = 1; o <= 8; ++o)
                QTest::addRow("%s %d", format, o) << QString(format) << o;
    }

    void eightOrientations()
    {
        QFETCH(QString, format);
        QFETCH(int, orientation);
        const QSize upright(64, 48);
        const QImage stored = storedFor(quadrantsSys(upright.width(), upright.height()), orientation);
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        const QString path = mTmp.path() + QString("/o%1.%2").arg(orientation).arg(format);
        if (format == "heic") {
            // The turn lies in the file's own boxes; the Exif copy of it is not read twice.
            if (!writeHeic(path, stored, exif, {orientation}))
                QSKIP("no HEVC encoder in libheif");
        } else if (format == "png") {
            QVERIFY(LvTest::writeFile(path, pngWithExif(stored, exif)));
        } else {
            const QByteArray bytes = format == "jpeg" ? ImageFixture::encode(stored)
                                                      : ImageFixture::encoded(stored, "TIFF");
            QVERIFY(LvTest::writeFile(path, bytes));
            QVERIFY(MediaFixture::setExif(path, {{"Exif.Image.Orientation", QString::number(orientation)}}));
        }

        QCOMPARE(IMG::Image::imageSizeFromPath(path), upright);
        QCOMPARE(Sys::readSize(path), upright);
        const QImage sys = Sys::readFile(path);
        QCOMPARE(sys.size(), upright);
        QCOMPARE(quadrantsOf(sys), QString("0 1 2 3"));

        const IMG::Image image(path);
        QCOMPARE(image.size(), upright);
        QCOMPARE(image.originalSize(), upright);
        QCOMPARE(quadrantsOf(image.qImage()), QString("0 1 2 3"));

        QSize size;
        const QImage thumb = Sys::readThumbnail(path, 32 * 32, nullptr, &size, nullptr, nullptr);
        QCOMPARE(size, upright);
        QCOMPARE(thumb.size(), QSize(32, 24));
        QCOMPARE(quadrantsOf(thumb), QString("0 1 2 3"));

        if (format != "heic") {
            IMG::Image fromMemory;
            fromMemory.readMem(LvTest::readFile(path), QSize(32, 32), 0);
            QCOMPARE(fromMemory.originalSize(), upright);
            QCOMPARE(quadrantsOf(fromMemory.qImage()), QString("0 1 2 3"));
        }
    }

    void embeddedProfileIntoSrgb_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("tiff") << QByteArray("tiff");
    }

    // Pixels stored in a linear-light profile come back brighter in sRGB.
    void embeddedProfileIntoSrgb()
    {
        QFETCH(QByteArray, format);
        QImage stored(8, 8, QImage::Format_RGB32);
        stored.fill(qRgb(50, 50, 50));
        stored.setColorSpace(QColorSpace::fromIccProfile(ImageFixture::linearRgbProfile()));
        QVERIFY(stored.colorSpace().isValid());
        const QString path = mTmp.path() + "/linear." + format;
        QVERIFY(stored.save(path, format.constData()));

        const QImage read = Sys::readFile(path);
        QCOMPARE(read.size(), QSize(8, 8));
        // 50/255 in linear light is about 124/255 in sRGB.
        const int grey = qGreen(read.pixel(4, 4));
        QVERIFY2(grey > 115 && grey < 135, qPrintable(QString::number(grey)));
        QVERIFY(!read.colorSpace().isValid());

        // Without a profile the values stay.
        QImage plain(8, 8, QImage::Format_RGB32);
        plain.fill(qRgb(50, 50, 50));
        QVERIFY(plain.save(path, format.constData()));
        QCOMPARE(qGreen(Sys::readFile(path).pixel(4, 4)), 50);
    }

    void thumbnailProperties_data()
    {
        QTest::addColumn<QVariantMap>("exif");
        QTest::addColumn<qint64>("dateTime");
        QTest::addColumn<bool>("gpsValid");
        QTest::addColumn<float>("latitude");
        QTest::addColumn<float>("longitude");
        const QString gpsLat = "Exif.GPSInfo.GPSLatitude";
        const QString gpsLon = "Exif.GPSInfo.GPSLongitude";
        QTest::newRow("modification time only")
            << QVariantMap{{"Exif.Image.DateTime", "2020:01:02 03:04:05"}} << utcMsecs("2020-01-02 03:04:05")
            << false << 0.0f << 0.0f;
        QTest::newRow("original wins") << QVariantMap{{"Exif.Image.DateTime", "2020:01:02 03:04:05"},
                                                      {"Exif.Photo.DateTimeDigitized", "2019:05:05 05:05:05"},
                                                      {"Exif.Photo.DateTimeOriginal", "2018:07:08 09:10:11"}}
                                       << utcMsecs("2018-07-08 09:10:11") << false << 0.0f << 0.0f;
        QTest::newRow("digitised before modified")
            << QVariantMap{{"Exif.Image.DateTime", "2020:01:02 03:04:05"},
                           {"Exif.Photo.DateTimeDigitized", "2019:05:05 05:05:05"}}
            << utcMsecs("2019-05-05 05:05:05") << false << 0.0f << 0.0f;
        QTest::newRow("south and west") << QVariantMap{{gpsLat, "33/1 30/1 0/1"},
                                                       {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                                                       {gpsLon, "70/1 15/1 0/1"},
                                                       {"Exif.GPSInfo.GPSLongitudeRef", "W"}}
                                        << qint64(-1) << true << -33.5f << -70.25f;
        QTest::newRow("empty longitude reference")
            << QVariantMap{{gpsLat, "33/1 30/1 0/1"},
                           {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                           {gpsLon, "70/1 15/1 0/1"},
                           {"Exif.GPSInfo.GPSLongitudeRef", ""}}
            << qint64(-1) << false << 0.0f << 0.0f;
        QTest::newRow("zero denominator") << QVariantMap{{gpsLat, "33/1 30/0 0/1"},
                                                         {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                                         {gpsLon, "70/1 15/1 0/1"},
                                                         {"Exif.GPSInfo.GPSLongitudeRef", "E"}}
                                          << qint64(-1) << false << 0.0f << 0.0f;
    }

    void thumbnailProperties()
    {
        QFETCH(QVariantMap, exif);
        QFETCH(qint64, dateTime);
        QFETCH(bool, gpsValid);
        QFETCH(float, latitude);
        QFETCH(float, longitude);
        QMap<QString, QString> fields;
        for (auto it = exif.cbegin(); it != exif.cend(); ++it)
            fields.insert(it.key(), it.value().toString());
        fields.insert("Exif.Image.Orientation", "8");
        const QString path = jpeg("props.jpg", MediaFixture::halves(400, 300), fields);
        QVERIFY(!path.isEmpty());

        QString format;
        QSize size;
        qint64 when = -1;
        IMG::ExifGpsTag gps;
        const QImage thumb = Sys::readThumbnail(path, 100 * 100, &format, &size, &when, &gps);
        QCOMPARE(format, QString("jpeg"));
        QCOMPARE(size, QSize(300, 400));
        QCOMPARE(thumb.size(), QSize(75, 100));
        // Turned counter-clockwise: the red half is at the bottom.
        QVERIFY(reddish(thumb.pixelColor(37, 90)));
        QCOMPARE(when, dateTime);
        QCOMPARE(gps.valid, gpsValid);
        if (gpsValid) {
            QCOMPARE(gps.latitude, latitude);
            QCOMPARE(gps.longitude, longitude);
        }
    }

    void unreadable()
    {
        const QString junk = mTmp.path() + "/junk.jpg";
        QVERIFY(LvTest::writeFile(junk, QByteArray("\xFF\xD8\xFF\xE0garbage", 11)));
        QVERIFY(Sys::readFile(junk).isNull());
        QSize size(5, 5);
        QString format("unchanged");
        QVERIFY(Sys::readThumbnail(junk, 1000, &format, &size, nullptr, nullptr).isNull());
        QCOMPARE(format, QString("unchanged"));
        QCOMPARE(Sys::readSize(mTmp.path() + "/missing.png"), QSize(-1, -1));
        // A JPEG whose header states no size.
        QCOMPARE(Sys::readSize(junk), QSize(0, 0));
        // A damaged file still falls back to the stream decoders, which give up too.
        QVERIFY(IMG::Image(junk).isNull());
    }

    void heic()
    {
        Exiv2::ExifData exif;
        exif["Exif.Photo.DateTimeOriginal"] = "2022:03:04 05:06:07";
        exif["Exif.GPSInfo.GPSLatitude"] = "10/1 30/1 0/1";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLongitude"] = "20/1 0/1 36/1";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        const QString path = mTmp.path() + "/photo.heic";
        if (!writeHeic(path, MediaFixture::halves(64, 48), exif))
            QSKIP("no HEVC encoder in libheif");
        QCOMPARE(Sys::format(path), QString("raw.heif"));
        checkRead(path, "raw.heif", QSize(64, 48), QPoint(10, 24), QPoint(54, 24));
        if (QTest::currentTestFailed())
            return;

        QString format;
        qint64 when = 0;
        IMG::ExifGpsTag gps;
        QSize size;
        const QImage thumb = Sys::readThumbnail(path, 32 * 32, &format, &size, &when, &gps);
        QCOMPARE(thumb.size(), QSize(32, 24));
        QCOMPARE(size, QSize(64, 48));
        QCOMPARE(when, utcMsecs("2022-03-04 05:06:07"));
        QVERIFY(gps.valid);
        QCOMPARE(gps.latitude, 10.5f);
        QCOMPARE(gps.longitude, 20.01f);

        // HEIF is among the raw formats: the system reader answers, LibRaw is never asked.
        bool byLibRaw = true;
        QVERIFY(IMG::Raw::isRawFile(path, &byLibRaw));
        QVERIFY(!byLibRaw);
        QCOMPARE(IMG::Raw::readFile(path, &format, &byLibRaw).size(), QSize(64, 48));
        QVERIFY(!byLibRaw);
        IMG::Image image(path);
        QCOMPARE(image.imageType(), IMG::Image::RawSystem);
        QCOMPARE(image.format(), QString("raw.heif"));
        QCOMPARE(image.originalSize(), QSize(64, 48));
    }

    // A HEIF picture is fitted to the box while it is decoded (never held whole as
    // a full-size image); the result matches libheif's full decode fitted afterwards.
    void heifFittedWhileDecoded_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("box");
        QTest::newRow("8-bit, small box") << 8 << false << 1 << QSize(40, 40);
        QTest::newRow("8-bit, box near the size") << 8 << false << 1 << QSize(250, 250);
        QTest::newRow("8-bit, whole") << 8 << false << 1 << QSize();
        QTest::newRow("10-bit") << 10 << false << 1 << QSize(64, 64);
        QTest::newRow("alpha") << 8 << true << 1 << QSize(64, 64);
        QTest::newRow("turned by the file") << 8 << false << 6 << QSize(64, 64);
    }

    void heifFittedWhileDecoded()
    {
        QFETCH(int, bits);
        QFETCH(bool, alpha);
        QFETCH(int, orientation);
        QFETCH(QSize, box);
        const QString path = mTmp.path() + QString("/fitted-%1.heic").arg(QTest::currentDataTag()).replace(' ', '-');
        HeicOptions options;
        options.bits = bits;
        options.orientation = orientation;
        if (!writeHeic(path, ramps(300, 200, alpha), Exiv2::ExifData(), options))
            QSKIP("no HEVC encoder in libheif for this file");
        const QSize upright = orientation == 6 ? QSize(200, 300) : QSize(300, 200);
        const QSize target = box.isValid() ? upright.scaled(box, Qt::KeepAspectRatio) : upright;

        QString format;
        QSize source;
        const QImage fitted = Sys::readFile(path, box, 0, &format, &source);
        QCOMPARE(format, QString("raw.heif"));
        QCOMPARE(source, upright);
        QCOMPARE(fitted.size(), target);
        QCOMPARE(fitted.hasAlphaChannel(), alpha);
        const int difference = ImageFixture::maxDifference(fitted, fullDecode(path, target));
        QVERIFY2(difference <= 6, qPrintable(QString::number(difference)));
    }

    // A HEIF picture reads as libheif's own decode into RGB shows it, within a level
    // of every channel, at its size and reduced: of 8 and 10 bits, in full and
    // limited range, by the matrices of BT.601 and BT.709 as the colour description
    // says (libheif's full range and BT.601 where there is none), of odd sizes (a
    // grid of one tile cut to size, as libheif writes them), as grids of tiles the
    // grid cuts at the right and the bottom, turned and mirrored by the file, and in
    // each chroma. Tiles without a description of their own take the grid's, as
    // libheif shows the grid when they hold it themselves.
    void heifReadsAsLibheifDecodes_data()
    {
        using HeifFixture::ColourBox;
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("matrix");
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<QString>("chroma");
        QTest::addColumn<QSize>("tile"); // a file put together, else libheif's own writing
        QTest::addColumn<int>("colour"); // where a put-together file holds the colour description
        QTest::addColumn<int>("quarters");
        QTest::addColumn<int>("orientation"); // of libheif's own writing
        const int none = int(ColourBox::None);
        const int image = int(ColourBox::OnImage);
        const int tiles = int(ColourBox::OnTiles);
        QTest::newRow("8-bit, BT.601, full range") << QSize(96, 64) << 8 << 6 << true << "420" << QSize() << none << 0 << 1;
        QTest::newRow("8-bit, BT.709, limited range") << QSize(96, 64) << 8 << 1 << false << "420" << QSize() << none << 0 << 1;
        QTest::newRow("10-bit, BT.709, full range") << QSize(96, 64) << 10 << 1 << true << "420" << QSize() << none << 0 << 1;
        QTest::newRow("10-bit, BT.601, limited range") << QSize(96, 64) << 10 << 6 << false << "420" << QSize() << none << 0 << 1;
        QTest::newRow("no colour description") << QSize(96, 64) << 8 << 0 << true << "420" << QSize() << none << 0 << 1;
        QTest::newRow("odd width and height, 8-bit") << QSize(97, 63) << 8 << 1 << false << "420" << QSize() << none << 0 << 1;
        QTest::newRow("odd width and height, 10-bit") << QSize(95, 67) << 10 << 6 << true << "420" << QSize() << none << 0 << 1;
        QTest::newRow("mirrored by the file") << QSize(96, 64) << 8 << 1 << true << "420" << QSize() << none << 0 << 2;
        QTest::newRow("turned and mirrored by the file") << QSize(96, 64) << 8 << 1 << true << "420" << QSize() << none << 0 << 7;
        QTest::newRow("4:2:2") << QSize(96, 64) << 10 << 1 << false << "422" << QSize() << none << 0 << 1;
        QTest::newRow("4:4:4") << QSize(96, 64) << 8 << 6 << true << "444" << QSize() << none << 0 << 1;
        QTest::newRow("grid, colour on the image") << QSize(150, 101) << 8 << 1 << false << "420" << QSize(64, 64) << image << 0 << 1;
        QTest::newRow("grid, colour on the tiles") << QSize(150, 101) << 10 << 1 << false << "420" << QSize(64, 64) << tiles << 0 << 1;
        QTest::newRow("grid, no colour description") << QSize(150, 101) << 10 << 1 << false << "420" << QSize(64, 64) << none << 0 << 1;
        QTest::newRow("grid, turned") << QSize(150, 101) << 8 << 6 << true << "420" << QSize(64, 64) << image << 1 << 1;
        QTest::newRow("one picture put together, limited, no description") << QSize(96, 64) << 8 << 1 << false << "420" << QSize() << none << 0 << 1;
        QTest::newRow("one picture put together, turned") << QSize(96, 64) << 10 << 6 << false << "420" << QSize() << image << 3 << 1;
    }

    void heifReadsAsLibheifDecodes()
    {
        QFETCH(QSize, size);
        QFETCH(int, bits);
        QFETCH(int, matrix);
        QFETCH(bool, fullRange);
        QFETCH(QString, chroma);
        QFETCH(QSize, tile);
        QFETCH(int, colour);
        QFETCH(int, quarters);
        QFETCH(int, orientation);
        const QString path = mTmp.path() + QString("/as-libheif-%1.heic").arg(QTest::currentDataTag()).replace(' ', '-');
        const QByteArray chromaName = chroma.toLatin1();
        HeicOptions options;
        options.bits = bits;
        options.matrix = matrix;
        options.fullRange = fullRange;
        options.chroma = chromaName.constData();
        options.orientation = orientation;
        const bool putTogether = tile.isValid() || QString(QTest::currentDataTag()).startsWith("one picture put");
        const bool written = putTogether
            ? HeifFixture::writeCodedHeic(path, colourSteps(size.width(), size.height()), options,
                                          {tile, HeifFixture::ColourBox(colour), quarters})
            : HeifFixture::writeHeic(path, colourSteps(size.width(), size.height()), options);
        if (!written)
            QSKIP("no HEVC encoder in libheif");
        QString truthPath = path;
        if (tile.isValid() && colour == int(HeifFixture::ColourBox::OnImage)) {
            truthPath = path + ".tiles.heic";
            QVERIFY(HeifFixture::writeCodedHeic(truthPath, colourSteps(size.width(), size.height()), options,
                                                {tile, HeifFixture::ColourBox::OnTiles, quarters}));
        }
        const QImage truth = planarDecode(truthPath);
        const QSize shown = quarters % 2 || orientation >= 5 ? size.transposed() : size;
        QCOMPARE(truth.size(), shown);

        QSize source;
        const QImage whole = Sys::readFile(path, QSize(), 0, nullptr, &source);
        QCOMPARE(source, shown);
        QCOMPARE(whole.size(), shown);
        const int difference = ImageFixture::maxDifference(whole, truth);
        QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));

        const QSize target = shown.scaled(QSize(40, 40), Qt::KeepAspectRatio);
        const QImage reduced = Sys::readFile(path, QSize(40, 40), 0, nullptr, nullptr);
        QCOMPARE(reduced.size(), target);
        const int off = ImageFixture::maxDifference(reduced, ImageFixture::areaAverage(truth, target));
        QVERIFY2(off <= 1, qPrintable(QString::number(off)));
    }

    // A HEIF's pictures decode alike on every run and at every count of threads:
    // one picture on libde265's threads, a grid's columns of tiles in bands.
    void heifReadsAlikeAtEveryThreadCount_data()
    {
        QTest::addColumn<QSize>("tile");
        QTest::newRow("one picture") << QSize();
        QTest::newRow("a grid of tiles") << QSize(64, 64);
    }

    void heifReadsAlikeAtEveryThreadCount()
    {
        QFETCH(QSize, tile);
        const QString path = mTmp.path() + QString("/threads-%1.heic").arg(tile.isValid() ? "grid" : "one");
        const QImage source = ImageFixture::photo(tile.isValid() ? 300 : 640, tile.isValid() ? 200 : 480);
        HeicOptions options;
        options.bits = 10;
        const bool written = tile.isValid()
            ? HeifFixture::writeCodedHeic(path, source, options, {tile, HeifFixture::ColourBox::None, 0})
            : HeifFixture::writeHeic(path, source, options);
        if (!written)
            QSKIP("no HEVC encoder in libheif");
        QList<QImage> reads;
        for (int threads : {1, 3, 8, 8}) {
            IMG::SysPrivate::setHeifThreads(threads);
            reads << Sys::readFile(path, QSize(), 0, nullptr, nullptr);
        }
        IMG::SysPrivate::setHeifThreads(0);
        QCOMPARE(reads.first().size(), source.size());
        QVERIFY(ImageFixture::maxDifference(reads.first(), planarDecode(path)) <= 1);
        for (const QImage &read : reads)
            QVERIFY(read == reads.first());
    }

    // The file's own thumbnail stands in for the picture when it shows the same
    // shape and covers the box, or at least half of it (scaled up then rather than
    // the whole picture decoded); full reads never take it. The fixtures' thumbnails
    // are green, their pictures red and blue, so that the source shows.
    void heifStoredThumbnail_data()
    {
        QTest::addColumn<QSize>("thumbnailSource");
        QTest::addColumn<unsigned>("budget");
        QTest::addColumn<bool>("fromThumbnail");
        QTest::newRow("covers the box") << QSize(640, 480) << 128u * 128u << true;
        QTest::newRow("as large as the box") << QSize(640, 480) << 160u * 160u << true;
        QTest::newRow("smaller than the box") << QSize(640, 480) << 200u * 200u << true;
        QTest::newRow("half the box") << QSize(640, 480) << 320u * 320u << true;
        QTest::newRow("less than half the box") << QSize(640, 480) << 330u * 330u << false;
        QTest::newRow("another shape") << QSize(480, 480) << 64u * 64u << false;
    }

    void heifStoredThumbnail()
    {
        QFETCH(QSize, thumbnailSource);
        QFETCH(unsigned, budget);
        QFETCH(bool, fromThumbnail);
        HeicOptions options;
        options.thumbnail = QImage(thumbnailSource, QImage::Format_RGB32);
        options.thumbnail.fill(Qt::green);
        options.thumbnailSide = 160;
        const QString path = mTmp.path() + "/stored-thumbnail.heic";
        if (!writeHeic(path, MediaFixture::halves(640, 480), Exiv2::ExifData(), options))
            QSKIP("no HEVC encoder in libheif");

        QSize size;
        const QImage thumb = Sys::readThumbnail(path, budget, nullptr, &size, nullptr, nullptr);
        QCOMPARE(size, QSize(640, 480));
        const int side = int(std::sqrt(double(budget)));
        QCOMPARE(thumb.size(), QSize(640, 480).scaled(side, side, Qt::KeepAspectRatio));
        const QColor left = thumb.pixelColor(thumb.width() / 8, thumb.height() / 2);
        if (fromThumbnail)
            QVERIFY2(left.green() > 180 && left.red() < 80, qPrintable(left.name()));
        else
            QVERIFY2(reddish(left), qPrintable(left.name()));

        // A read of the picture itself, even into a small box, never takes it.
        QVERIFY(reddish(Sys::readFile(path, QSize(64, 64), 0, nullptr, nullptr).pixelColor(8, 24)));
    }

    // Cameras write HEIF under ".hif", which the format table lists with the HEIF
    // row; under a name it does not list, the content decides. Either way such a
    // file reads as any other HEIF file.
    void heifUnderAnotherName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("byName");
        QTest::newRow("hif") << "photo.HIF" << "raw.heif";
        QTest::newRow("no extension") << "photo" << "";
    }

    void heifUnderAnotherName()
    {
        QFETCH(QString, name);
        QFETCH(QString, byName);
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "FixtureCam";
        const QString path = mTmp.path() + "/" + name;
        if (!writeHeic(path, MediaFixture::halves(64, 48), exif, {6}))
            QSKIP("no HEVC encoder in libheif");
        QCOMPARE(IMG::Image::isRawFormat(path), !byName.isEmpty());
        QCOMPARE(IMG::Image::formatFromFilePath(path), byName);

        for (int flags : {0, int(IMG::Image::RawByContent)}) {
            IMG::Image image;
            image.readFile(path, QSize(24, 24), flags);
            QCOMPARE(image.format(), QString("raw.heif"));
            QCOMPARE(image.imageType(), IMG::Image::RawSystem);
            QCOMPARE(image.originalSize(), QSize(48, 64));
            QCOMPARE(image.size(), QSize(18, 24));
            QVERIFY(reddish(image.qImage().pixelColor(9, 3)));
            QCOMPARE(image.exif().value(IMG::Exif::TagMake).toString(), QString("FixtureCam"));
        }
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(48, 64));
    }
};

LV_TEST_CLASS(TstSys)
#include "tst_sys.moc"
