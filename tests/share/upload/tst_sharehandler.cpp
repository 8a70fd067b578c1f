/*
 * Checks what readImage() makes of a picture before it is sent: the format and name it goes out
 * with, whether metadata stays, and how it is fitted to a byte limit. Helpers build the inputs,
 * such as an uncompressed PSD, a JPEG with an Exif block and a picture of noise; initTestCase()
 * writes the small shared files to a temporary folder. The tests call readImage() directly on an
 * uploader, so they check the bytes and not an upload. One test needs the external exiftool
 * program.
 */
#include "LvTest.h"

#include "IMGImage.h"
#include "ShareFixture.h"
#include "SharePicasa.h"
#include "ShareImageMapper.h"
#include "ShareTwitter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// An 8-bit RGB PSD without compression.
QByteArray shareHandlerPsd(const QImage &image)
{
    // Writes v as four big-endian bytes and keeps the last ones: be(3, 2) gives 00 03. A value too
    // large for the width would lose its upper bytes.
    const auto be = [](quint32 v, int bytes) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b.right(bytes);
    };
    // The header holds the signature, version 1, six reserved zero bytes and the three channels.
    // Height comes before width, then the bits per channel and the RGB colour mode.
    QByteArray out = QByteArray("8BPS") + be(1, 2) + QByteArray(6, 0) + be(3, 2);
    out += be(quint32(image.height()), 4) + be(quint32(image.width()), 4) + be(8, 2) + be(3, 2);
    // Three sections of length zero (colour mode data, image resources, layers), then compression
    // 0 for raw data.
    out += be(0, 4) + be(0, 4) + be(0, 4) + be(0, 2);
    // The format stores whole planes: all red values, then all green, then all blue, not pixel by
    // pixel.
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                out += char(channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c));
            }
    return out;
}

// A JPEG of image with an Exif block naming the camera "LvCam".
QByteArray shareHandlerJpegWithExif(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return ShareFixture::withExif(jpeg);
}

QImage shareHandlerNoise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so the file sizes are repeatable. Noise
    // compresses badly, which makes the JPEG in sizeLimit() large.
    QRandomGenerator random(11);
    for (int y = 0; y < h; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), w);
    return image;
}

bool hasExifBlock(const QByteArray &jpeg)
{
    // The length of 6 keeps the two NULs in the search pattern.
    return jpeg.contains(QByteArray("Exif\0\0", 6));
}

} // namespace

class TstShareHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // mHolder owns the folder, so the files stay available until the test object is destroyed.
        mFolder = LvTest::newTempDir(mHolder);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 80, 40));
        QVERIFY(picture.save(mFolder + "/photo.png"));
        QVERIFY(picture.save(mFolder + "/photo.bmp"));
        QVERIFY(LvTest::writeFile(mFolder + "/a.b.psd", shareHandlerPsd(picture)));
        QVERIFY(LvTest::writeFile(mFolder + "/camera.jpg", shareHandlerJpegWithExif(picture)));
        QVERIFY(LvTest::writeFile(mFolder + "/broken.jpg", "not a picture"));
        QImage tiny(2, 2, QImage::Format_RGB32);
        tiny.fill(Qt::green);
        QVERIFY(tiny.save(mFolder + "/tiny.png"));
    }

    void readImageCases_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png taken") << "photo.png" << "photo.png" << "image/png" << QByteArray("PNG");
        QTest::newRow("bmp taken") << "photo.bmp" << "photo.bmp" << "image/bmp" << QByteArray("BMP");
        // Only the last suffix is replaced: a.b.psd becomes a.b.jpg, not a.jpg.
        QTest::newRow("psd as jpeg") << "a.b.psd" << "a.b.jpg" << "image/jpeg" << QByteArray("JPEG");
        // An empty format marks a row that must yield no bytes; its name and MIME type are not
        // compared.
        QTest::newRow("unreadable") << "broken.jpg" << "broken.jpg" << "" << QByteArray();
        QTest::newRow("missing") << "none.png" << "none.png" << "" << QByteArray();
    }
    void readImageCases()
    {
        QFETCH(QString, file);
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, format);
        SharePicasa albums;
        QString name, mime;
        // -1 sets no byte limit; sizeLimit() shows that 0 gives the same result.
        const QByteArray bytes = albums.readImage(mFolder + "/" + file, false, -1, name, mime);
        QCOMPARE(bytes.isEmpty(), format.isEmpty());
        if (format.isEmpty())
            return;
        QCOMPARE(name, fileName);
        QCOMPARE(mime, mimeType);
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // The format is detected from the bytes, so it cannot merely repeat the reported MIME
        // type.
        QCOMPARE(reader.format().toUpper(), format);
        QCOMPARE(reader.size(), QSize(40, 30));
    }

    void mappedImagesAndQuality()
    {
        ShareImageMapper mapper;
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30, 128));
        IMG::Image pasted(picture);
        // Marked as psd, which goes out as JPEG like the a.b.psd row. The mapped name has no
        // suffix to replace, so .jpg is appended.
        pasted.setFormat("psd");
        mapper.add("Untitled", pasted);
        QVERIFY(mapper.contains("Untitled"));
        ShareTwitter microblog;
        microblog.setImageMapper(&mapper);
        QString name, mime;
        const QByteArray bytes = microblog.readImage("Untitled", true, -1, name, mime);
        QCOMPARE(name, QString("Untitled.jpg"));
        QCOMPARE(mime, QString("image/jpeg"));
        // Quality 95, as the image layer writes it.
        QByteArray expected;
        QVERIFY(pasted.writeMem(expected, "jpeg", 95));
        QCOMPARE(bytes, expected);
        // A name the mapper lacks is a path.
        QVERIFY(microblog.readImage("Elsewhere", true, -1, name, mime).isEmpty());
    }

    void metadataKeptOrRemoved()
    {
        ShareTwitter microblog;
        QString name, mime;
        // Proves that the input has the block; otherwise the removal check below would pass
        // without anything being removed.
        QVERIFY(hasExifBlock(LvTest::readFile(mFolder + "/camera.jpg")));
        const QByteArray kept = microblog.readImage(mFolder + "/camera.jpg", true, -1, name, mime);
        QVERIFY(hasExifBlock(kept));
        QVERIFY(kept.contains("LvCam"));
        const QByteArray removed = microblog.readImage(mFolder + "/camera.jpg", false, -1, name, mime);
        // An empty result would also contain no Exif block, so it has to be ruled out first.
        QVERIFY(!removed.isEmpty());
        QVERIFY(!hasExifBlock(removed));
        QVERIFY(!removed.contains("LvCam"));
    }

    // With "keep metadata" off nothing about where or by whom a photo was taken
    // goes out: the metadata tool finds no GPS position (Exif or XMP), no IPTC
    // city, no comment in what is sent; the colour profile stays.
    void uploadWithoutMetadataCarriesNone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("jpeg") << "located.jpg";
        QTest::newRow("png") << "located.png";
    }
    void uploadWithoutMetadataCarriesNone()
    {
        QFETCH(QString, file);
        const QString tool = QStandardPaths::findExecutable("exiftool");
        QVERIFY2(!tool.isEmpty(), "exiftool (libimage-exiftool-perl) is missing");
        const QString icc = mFolder + "/srgb.icc";
        QVERIFY(LvTest::writeFile(icc, QColorSpace(QColorSpace::SRgb).iccProfile()));
        const QString path = mFolder + "/" + file;
        QVERIFY(shareHandlerNoise(64, 48).save(path));
        // Gives a null array when the tool does not finish within 60 seconds or exits with an
        // error.
        const auto run = [&tool](const QStringList &arguments) {
            QProcess process;
            process.start(tool, arguments);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                return QByteArray();
            return process.readAllStandardOutput();
        };
        // Plants a position in Exif and in XMP, a city in IPTC, a comment and a colour profile,
        // the last read from the file named after "<=".
        QVERIFY(!run({"-overwrite_original", "-GPSLatitude=48.8", "-GPSLatitudeRef=N", "-GPSLongitude=2.3",
                      "-GPSLongitudeRef=E", "-XMP:GPSLatitude=48.8 N", "-XMP:GPSLongitude=2.3 E",
                      "-IPTC:City=Lvtown", "-Comment=lv secret comment", "-ICC_Profile<=" + icc, path})
                     .isNull());
        // The tags the metadata tool finds, by group and name.
        const auto tags = [&run](const QString &of) {
            // -G1 puts the group before each name, as in "GPS:GPSLatitude", and -a also lists
            // duplicate tags. If the tool fails, the array is empty and the result is an empty
            // string.
            const QJsonArray all = QJsonDocument::fromJson(run({"-j", "-G1", "-a", "-n", of})).array();
            QStringList names;
            // The System and ExifTool groups describe the file on disk and the tool itself, not
            // what the picture carries.
            for (const QString &n : all.isEmpty() ? QStringList() : all.first().toObject().keys())
                if (!n.startsWith("System:") && !n.startsWith("ExifTool:") && n != "SourceFile")
                    names.append(n);
            return names.join(' ');
        };
        const QRegularExpression leak("GPS|City|Comment|XMP|IPTC|Exif|IFD");
        const QString before = tags(path);
        // Confirms that the tags were really written, so that their absence later means removal.
        for (const char *tag : {"GPS:GPSLatitude", "XMP-exif:GPSLatitude", "IPTC:City", "Comment", "ICC_Profile:"})
            QVERIFY2(before.contains(tag), qPrintable(before));

        SharePicasa albums;
        QString name, mime;
        const QByteArray body = albums.readImage(path, false, -1, name, mime);
        QVERIFY(!body.isEmpty());
        const QString sent = mFolder + "/sent-" + file;
        QVERIFY(LvTest::writeFile(sent, body));
        const QString after = tags(sent);
        QVERIFY2(!leak.match(after).hasMatch(), qPrintable(after));
        // The profile must survive; this also catches a failed run of the tool, whose empty list
        // would pass the check before it.
        QVERIFY2(after.contains("ICC_Profile:"), qPrintable(after));
        // Searches the raw bytes too, for text left in a place the tool does not report.
        QVERIFY(!body.contains("lv secret comment") && !body.contains("Lvtown"));
    }

    void sizeLimit()
    {
        const QImage noise = shareHandlerNoise(2800, 2000);
        const QString path = mFolder + "/large.jpg";
        QVERIFY(LvTest::writeFile(path, shareHandlerJpegWithExif(noise)));
        ShareTwitter microblog;
        QString name, mime;
        const QByteArray whole = microblog.readImage(path, true, -1, name, mime);
        // Makes sure the picture is really large, so that the fitting below has something to do.
        QVERIFY2(whole.size() > 4 * 1024 * 1024, qPrintable(QString::number(whole.size())));
        QCOMPARE(microblog.readImage(path, true, 0, name, mime), whole);
        QCOMPARE(QImage::fromData(whole).size(), QSize(2800, 2000));

        const QByteArray fitted = microblog.readImage(path, true, ShareTwitter::MaxPhotoBytes, name, mime);
        QVERIFY(!fitted.isEmpty());
        QVERIFY(fitted.size() <= ShareTwitter::MaxPhotoBytes);
        const QSize size = QImage::fromData(fitted).size();
        // Scaled by about the square root of the byte ratio, at most a few passes.
        QVERIFY2(size.width() < 2800 && size.width() > 1400, qPrintable(QString::number(size.width())));
        // The proportions must hold: 2800 / 2000 is 1.4, times 1000 gives 1400. The tolerance of
        // 10 allows a ratio error of 0.01 from rounding to whole pixels.
        QVERIFY(qAbs(size.width() * 1000.0 / size.height() - 1400) < 10);
        // A scaled picture carries no metadata, even when it was to be kept.
        QVERIFY(!hasExifBlock(fitted));

        // A picture that rounds to its own size ends at 1 x 1 with nothing to send.
        QVERIFY(microblog.readImage(mFolder + "/tiny.png", true, 20, name, mime).isEmpty());
    }

    void formBody()
    {
        // The parameters come out ordered by name, unlike those of RequestBodyBuilder, which keeps
        // the order of adding.
        QCOMPARE(ShareHandler::buildRequestBody({{"b", "x y"}, {"a", "1&2"}}), QByteArray("a=1%262&b=x%20y"));
        QCOMPARE(ShareHandler::buildRequestBody({}), QByteArray());
    }

private:
    QTemporaryDir mHolder;
    QString mFolder;
};

LV_TEST_CLASS(TstShareHandler)
#include "tst_sharehandler.moc"
