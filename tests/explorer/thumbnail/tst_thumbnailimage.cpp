// The embedded reader on whole files: which path a file takes, thumbnail and full
// sizes, the JPEG, PNG and TIFF walks, placeholders, the rating and keyword
// choices, and a cross-check of the fields against the exiv2 tool.
#include "LvTest.h"

#include "DotGif.h"
#include "HeifFixture.h"
#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGLVQ.h"
#include "MediaFixture.h"
#include "MetaBuilder.h"
#include "ProjectWriter.h"
#include "ThumbnailImage.h"

#include <QBuffer>
#include <QProcess>

#include <thread>

namespace MB = MetaBuilder;

namespace {

QByteArray psdHeader(quint16 version, quint32 width, quint32 height)
{
    QByteArray h("8BPS");
    auto be16 = [&](quint16 v) {
        h += char(v >> 8);
        h += char(v & 0xFF);
    };
    auto be32 = [&](quint32 v) {
        be16(quint16(v >> 16));
        be16(quint16(v & 0xFFFF));
    };
    be16(version);
    h += QByteArray(6, '\0');
    be16(3);      // channels
    be32(height);
    be32(width);
    be16(8);      // depth
    be16(3);      // RGB
    return h;
}

// A whole uncompressed RGB PSD: empty colour-mode, resource and layer sections,
// then the planes.
QByteArray smallPsd(int width, int height)
{
    QByteArray psd = psdHeader(1, quint32(width), quint32(height));
    psd += QByteArray(12, '\0');
    psd += QByteArray("\0\0", 2); // raw image data
    for (int channel = 0; channel < 3; ++channel)
        psd += QByteArray(width * height, char(60 + 60 * channel));
    return psd;
}

// The values the exiv2 tool prints for the keys, one list per key.
QMap<QString, QStringList> exiv2Values(const QString &path, const QStringList &keys)
{
    QStringList args{"-q", "-Pkv"};
    for (const QString &key : keys)
        args << "-K" << key;
    args << path;
    QProcess process;
    process.start(QStringLiteral("exiv2"), args);
    process.waitForFinished(30000);
    QMap<QString, QStringList> values;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            values[line.left(space)] << line.mid(space).trimmed();
    }
    return values;
}

double rationalDegrees(const QString &text)
{
    double sum = 0;
    double unit = 1;
    for (const QString &part : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList nd = part.split('/');
        sum += nd.value(0).toDouble() / nd.value(1).toDouble() / unit;
        unit *= 60;
    }
    return sum;
}

// An Exif date text with its sub-second digits as wall-clock milliseconds.
qint64 exifMsecs(const QString &date, const QString &subSeconds)
{
    const QDateTime dt = QDateTime::fromString(date, "yyyy:MM:dd HH:mm:ss");
    if (!dt.isValid())
        return -1;
    const int ms = subSeconds.isEmpty() ? 0 : int(QString("0." + subSeconds).toDouble() * 1000 + 1e-6);
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch() + ms;
}

// Files with metadata of every kind the reader takes: Exif in either byte order,
// GPS, dates with sub-seconds, XMP, IPTC in Photoshop resources, PNG text profiles
// and a TIFF with IPTC and XMP tags.
struct Fixture
{
    const char *row;
    QString name;
    QByteArray bytes;
};

QList<Fixture> metadataFixtures()
{
    QList<Fixture> fixtures;
    MB::Tiff le;
    le.ascii(MB::Ifd0, 0x010F, "Maker Co")
        .ascii(MB::Ifd0, 0x0110, "Cam One")
        .shortValue(MB::Ifd0, 0x0112, 6)
        .shortValue(MB::Ifd0, 0x4746, 3)
        .ascii(MB::ExifIfd, 0x9003, "2019:07:04 18:30:12")
        .ascii(MB::ExifIfd, 0x9291, "5")
        .ascii(MB::GpsIfd, 1, "S")
        .rationals(MB::GpsIfd, 2, {{33, 1}, {51, 1}, {3180, 100}})
        .ascii(MB::GpsIfd, 3, "E")
        .rationals(MB::GpsIfd, 4, {{151, 1}, {12, 1}, {4000, 100}});
    fixtures.append({"JPEG, little-endian Exif, XMP, IPTC", "le.jpg",
                     MB::withSegments(MB::jpeg(64, 48),
                                      {MB::exifSegment(le.bytes()), MB::xmpSegment(MB::xmpPacket(4, {"dune"})),
                                       MB::photoshopSegment(MB::resource(
                                           "8BIM", 0x0404, "", MB::iptcKeywords({"sea", "sand"}, true)))})});

    MB::Tiff be(false);
    be.ascii(MB::Ifd0, 0x010F, "Big")
        .ascii(MB::Ifd0, 0x0110, "Endian Model")
        .shortValue(MB::Ifd0, 0x0112, 1)
        .ascii(MB::Ifd0, 0x0132, "2020:02:29 23:59:59")
        .shortValue(MB::Ifd0, 0x4746, 2)
        .ascii(MB::GpsIfd, 1, "N")
        .rationals(MB::GpsIfd, 2, {{48, 1}, {51, 1}, {2400, 100}})
        .ascii(MB::GpsIfd, 3, "W")
        .rationals(MB::GpsIfd, 4, {{2, 1}, {21, 1}, {300, 100}});
    fixtures.append({"JPEG, big-endian Exif, first directory date", "be.jpg",
                     MB::withSegments(MB::jpeg(64, 48), {MB::exifSegment(be.bytes())})});

    MB::Tiff pngExif;
    pngExif.ascii(MB::Ifd0, 0x010F, "Png Maker")
        .ascii(MB::Ifd0, 0x0110, "P1")
        .shortValue(MB::Ifd0, 0x0112, 3)
        .ascii(MB::ExifIfd, 0x9003, "0000:00:00 00:00:00")
        .ascii(MB::ExifIfd, 0x9004, "2017:05:06 07:08:09")
        .ascii(MB::ExifIfd, 0x9292, "25");
    const QByteArray iptcProfile =
        MB::rawProfile("iptc", MB::resource("8BIM", 0x0404, "", MB::iptcKeywords({"hill"}, false)));
    fixtures.append(
        {"PNG with raw profiles and XMP", "profile.png",
         MB::withChunks(MB::png(32, 24),
                        {MB::ztxtChunk("Raw profile type exif",
                                       MB::rawProfile("exif", QByteArray("Exif\0\0", 6) + pngExif.bytes())),
                         MB::itxtChunk("XML:com.adobe.xmp", MB::xmpPacket(5, {"fox", "owl"})),
                         MB::ztxtChunk("Raw profile type iptc", iptcProfile)})});

    MB::Tiff tif;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    // The IPTC block is counted in 32-bit words, so it is padded to a multiple of 4.
    QByteArray iptc = MB::iptcKeywords({"moss"}, false);
    iptc += QByteArray((4 - iptc.size() % 4) % 4, '\0');
    const QByteArray xmp = MB::xmpPacket(2, {"lichen"});
    tif.picture(picture)
        .ascii(MB::Ifd0, 0x010F, "Scanner Inc")
        .ascii(MB::Ifd0, 0x0110, "S-9")
        .shortValue(MB::Ifd0, 0x0112, 8)
        .shortValue(MB::Ifd0, 0x4746, 1)
        .data(MB::Ifd0, 0x83BB, MB::Long, quint32(iptc.size() / 4), iptc)
        .data(MB::Ifd0, 0x02BC, MB::Byte, quint32(xmp.size()), xmp)
        .ascii(MB::ExifIfd, 0x9003, "2016:11:12 13:14:15")
        .ascii(MB::ExifIfd, 0x9291, "045")
        .ascii(MB::GpsIfd, 1, "N")
        .rationals(MB::GpsIfd, 2, {{1, 1}, {30, 1}, {0, 1}})
        .ascii(MB::GpsIfd, 3, "E")
        .rationals(MB::GpsIfd, 4, {{103, 1}, {50, 1}, {3000, 100}});
    fixtures.append({"TIFF with IPTC and XMP tags", "scan.tif", tif.bytes()});
    return fixtures;
}

} // namespace

class TstThumbnailImage : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;
    QByteArray mHugeJpeg;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = mTmp.path() + "/" + name;
        return LvTest::writeFile(path, bytes) ? path : QString();
    }

    // A sparse file: the bytes at the start, zeros up to size.
    QString writeSparse(const QString &name, const QByteArray &head, qint64 size)
    {
        const QString path = write(name, head);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
            return QString();
        return path;
    }

    static QByteArray makeExif(const char *make, int orientation)
    {
        MB::Tiff tiff;
        tiff.ascii(MB::Ifd0, 0x010F, make);
        if (orientation)
            tiff.shortValue(MB::Ifd0, 0x0112, quint16(orientation));
        return MB::exifSegment(tiff.bytes());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTmp.isValid());
        // 96 megapixels, one grey channel: cheap to write, and the decoder has to
        // scale it by 1/8 in the DCT.
        QImage grey(12000, 8000, QImage::Format_Grayscale8);
        QVERIFY(!grey.isNull());
        grey.fill(128);
        QBuffer buffer(&mHugeJpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(grey.save(&buffer, "JPEG", 50));
    }

    void jpegIsScaledToTheBudgetAndTurnedUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<QSize>("original");
        QTest::newRow("stored upright") << 0 << QSize(627, 418) << QSize(12000, 8000);
        QTest::newRow("orientation 1") << 1 << QSize(627, 418) << QSize(12000, 8000);
        QTest::newRow("orientation 3") << 3 << QSize(627, 418) << QSize(12000, 8000);
        QTest::newRow("orientation 6") << 6 << QSize(418, 627) << QSize(8000, 12000);
        QTest::newRow("orientation 8") << 8 << QSize(418, 627) << QSize(8000, 12000);
    }
    void jpegIsScaledToTheBudgetAndTurnedUpright()
    {
        QFETCH(int, orientation);
        const QByteArray bytes =
            orientation ? MB::withSegments(mHugeJpeg, {makeExif("Maker", orientation)}) : mHugeJpeg;
        const ThumbnailImage reader(write("huge.jpg", bytes));
        QTEST(reader.image().size(), "thumbnail");
        QTEST(reader.originalSize(), "original");
        QCOMPARE(reader.imageState(), 0);
        QCOMPARE(reader.fileType(), 0);
        QCOMPARE(reader.imageCount(), 1);
        QCOMPARE(reader.hasExif(), orientation != 0);
        QVERIFY(quint64(reader.image().width()) * quint64(reader.image().height()) <= ThumbnailImage::maxPixels());
    }

    void noBudgetKeepsTheFullSize()
    {
        ThumbnailImage reader;
        reader.load(write("small.jpg", MB::jpeg(300, 200)), 0);
        QCOMPARE(reader.image().size(), QSize(300, 200));
        reader = ThumbnailImage();
        reader.load(write("small.png", MB::png(300, 200)), 0);
        QCOMPARE(reader.image().size(), QSize(300, 200));
        reader = ThumbnailImage();
        reader.load(write("big.png", MB::png(1200, 800)), ThumbnailImage::maxPixels());
        QCOMPARE(reader.image().size(), QSize(627, 418));
        QCOMPARE(reader.originalSize(), QSize(1200, 800));
    }

    void extensionDecidesForMediaRawAndProjectsContentOtherwise_data()
    {
        const QByteArray exifJpeg = MB::withSegments(MB::jpeg(40, 30), {makeExif("Maker", 6)});
        const QByteArray describedPng = MB::withChunks(MB::png(24, 16), {MB::textChunk("Description", "beach")});
        QImage tile(10, 8, QImage::Format_RGB32);
        tile.fill(qRgb(20, 40, 60));
        MB::Tiff tiff;
        tiff.picture(tile).ascii(MB::Ifd0, 0x010F, "Tiff Maker");

        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("state");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<bool>("hasExif");
        QTest::addColumn<QString>("make");
        // A clip by its name, whatever it holds; no picture: a placeholder for later.
        QTest::newRow("video name, text inside") << "clip.mp4" << QByteArray("not a clip at all") << 2 << 3
                                                 << QSize(0, 0) << false << "";
        QTest::newRow("video name, photo inside") << "clip.MOV" << exifJpeg << 2 << -1 << QSize(-1, -1) << false
                                                  << "";
        QTest::newRow("audio name, photo inside") << "song.mp3" << exifJpeg << 3 << 3 << QSize(0, 0) << false << "";
        QTest::newRow("raw name, photo inside") << "shot.nef" << exifJpeg << 1 << -1 << QSize(-1, -1) << false << "";
        QTest::newRow("raw name, TIFF inside") << "shot.dng" << tiff.bytes() << 1 << -1 << QSize(-1, -1) << true
                                               << "Tiff Maker";
        // Content of a format the image layer reads, under a raw or HEIF name, is
        // read by the reader of its content.
        const QByteArray webp = LvTest::losslessWebp(QSize(36, 20), qRgb(30, 160, 220));
        const QByteArray psd = LvTest::rlePsd(QSize(36, 20));
        QImage plain(36, 20, QImage::Format_RGB32);
        plain.fill(qRgb(200, 40, 60));
        MB::Tiff plainTiff;
        plainTiff.picture(plain);
        QTest::newRow("raw name, WebP inside") << "shot.nef" << webp << 1 << 0 << QSize(36, 20) << false << "";
        QTest::newRow("raw name, PSD inside") << "shot.cr2" << psd << 1 << 0 << QSize(36, 20) << false << "";
        QTest::newRow("raw name, plain TIFF inside")
            << "shot.nef" << plainTiff.bytes() << 1 << 0 << QSize(36, 20) << true << "";
        QTest::newRow("HEIF name, WebP inside") << "photo.heic" << webp << 1 << 0 << QSize(36, 20) << false << "";
        QTest::newRow("HEIF name, PSD inside") << "photo.HEIC" << psd << 1 << 0 << QSize(36, 20) << false << "";
        QTest::newRow("project name, photo inside") << "edit.LVQPRJ" << exifJpeg << 0 << 2 << QSize(0, 0) << false
                                                    << "";
        QTest::newRow("jpeg name, PNG inside") << "photo.jpg" << describedPng << 0 << 0 << QSize(24, 16) << true
                                               << "";
        QTest::newRow("png name, JPEG inside") << "photo.png" << exifJpeg << 0 << 0 << QSize(30, 40) << true
                                               << "Maker";
        QTest::newRow("no extension, TIFF inside") << "scan" << tiff.bytes() << 0 << 0 << QSize(10, 8) << true
                                                   << "Tiff Maker";
        QTest::newRow("unknown bytes") << "notes.txt" << QByteArray("plain words") << 0 << 2 << QSize(0, 0) << false
                                       << "";
        QTest::newRow("empty file") << "empty.jpg" << QByteArray() << 0 << 2 << QSize(0, 0) << false << "";
    }
    void extensionDecidesForMediaRawAndProjectsContentOtherwise()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(QSize, original);
        const ThumbnailImage reader(write(name, bytes));
        QTEST(reader.fileType(), "fileType");
        if (state >= 0)
            QCOMPARE(reader.imageState(), state);
        if (original.isValid())
            QCOMPARE(reader.originalSize(), original);
        QTEST(reader.hasExif(), "hasExif");
        QTEST(reader.make(), "make");
        if (reader.imageState() == 3) {
            QCOMPARE(reader.image().size(), QSize(1, 1));
            QCOMPARE(reader.image().format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(reader.image().pixel(0, 0), 0u);
            QCOMPARE(reader.duration(), qint64(0));
        }
    }

    void missingFileIsBroken()
    {
        const ThumbnailImage reader(mTmp.path() + "/nothing-here.jpg");
        QCOMPARE(reader.imageState(), 2);
        QVERIFY(reader.image().isNull());
        QCOMPARE(reader.originalSize(), QSize(0, 0));
    }

    void largePsdIsMeasuredNotDecoded_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("state");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("image");
        const qint64 limit = 100 * 1024 * 1024;
        QTest::newRow("120 MB, version 1") << psdHeader(1, 3000, 2000) << qint64(120000000) << 1 << QSize(3000, 2000)
                                           << QSize(1, 1);
        QTest::newRow("120 MB, PSB") << psdHeader(2, 40000, 30000) << qint64(120000000) << 1 << QSize(40000, 30000)
                                     << QSize(1, 1);
        QTest::newRow("120 MB, version 3") << psdHeader(3, 3000, 2000) << qint64(120000000) << 1 << QSize(0, 0)
                                           << QSize(1, 1);
        QTest::newRow("one byte over 100 MiB") << smallPsd(4, 3) << limit + 1 << 1 << QSize(4, 3) << QSize(1, 1);
        QTest::newRow("exactly 100 MiB is decoded") << smallPsd(4, 3) << limit << 0 << QSize(4, 3) << QSize(4, 3);
    }
    void largePsdIsMeasuredNotDecoded()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        const QString path = writeSparse("big.psd", head, size);
        QVERIFY(!path.isEmpty());
        const ThumbnailImage reader(path);
        QTEST(reader.imageState(), "state");
        QTEST(reader.originalSize(), "original");
        QTEST(reader.image().size(), "image");
        if (reader.imageState() == 1)
            QCOMPARE(reader.image().pixel(0, 0), 0u);
        QVERIFY(QFile::remove(path));
    }

    void damagedJpegIsBrokenWithItsSize()
    {
        // Cut short: the made-up lower part is no thumbnail, but the size stays known
        // (upright, as the file says).
        QImage picture(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG", 90));
        const QByteArray whole = MB::withSegments(jpeg, {makeExif("Maker", 6)});
        const ThumbnailImage cut(write("cut.jpg", whole.left(whole.size() * 3 / 5)));
        QCOMPARE(cut.imageState(), 2);
        QVERIFY(cut.image().isNull());
        QCOMPARE(cut.originalSize(), QSize(400, 600));
        QCOMPARE(cut.hasExif(), true);
        const ThumbnailImage intact(write("intact.jpg", whole));
        QCOMPARE(intact.imageState(), 0);
    }

    void oversizedPictureIsRefusedBeforeDecoding()
    {
        // A PNG header claiming 20000 x 20000 pixels over a tiny picture.
        QByteArray png = MB::png(4, 4);
        const QByteArray ihdr = png.mid(16, 13);
        QByteArray huge = ihdr;
        huge[0] = 0;
        huge[1] = 0;
        huge[2] = char(20000 >> 8);
        huge[3] = char(20000 & 0xFF);
        huge[4] = 0;
        huge[5] = 0;
        huge[6] = char(20000 >> 8);
        huge[7] = char(20000 & 0xFF);
        png = png.left(8) + MB::chunk("IHDR", huge) + png.mid(33);
        const ThumbnailImage reader(write("bomb.png", png));
        QCOMPARE(reader.imageState(), 2);
        QVERIFY(reader.image().isNull());
    }

    // Pictures far larger than their files (a flat PNG, an animated WebP, a GIF
    // screen of 16384 x 16384, a TIFF of 8192 x 8192) are made at the thumbnail's size
    // without their whole picture ever being held; a project's thumbnail entry of more than a few
    // megapixels is not decoded at all, whatever its honest header says.
    void largePicturesOfSmallFilesAreReadReduced_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QRgb>("corner");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("count");
        const QSize huge(16384, 16384);
        QTest::newRow("flat PNG") << write("flat.png", LvTest::flatPng(16384, 16384, 8192)) << huge << qRgb(0, 0, 0)
                                  << qRgb(0, 0, 0) << 1;
        // The first frame covers the top left 64 x 64 pixels: two of the thumbnail's.
        QTest::newRow("animated WebP named .png")
            << write("anim.png", LvTest::animatedWebp(huge, 3, qRgb(200, 40, 10))) << huge << qRgb(200, 40, 10)
            << qRgba(0, 0, 0, 0) << 3;
        QTest::newRow("GIF screen") << LvTest::writeDotGif(mTmp.path() + "/dots.gif", huge, 5) << huge
                                    << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0) << 5;
        // Read band by band: its strips of 16 rows are never held together.
        QTest::newRow("flat TIFF in strips") << write("flat.tif", LvTest::flatTiff(8192, 8192)) << QSize(8192, 8192)
                                             << qRgb(0, 0, 0) << qRgb(0, 0, 0) << 1;
        QTest::newRow("project thumbnail entry")
            << write("big.lvqprj", LvTest::flatProject(QSize(11585, 11585), QSize(11585, 11585)))
            << QSize(11585, 11585) << qRgb(0, 0, 0) << qRgb(0, 0, 0) << 0;
    }
    void largePicturesOfSmallFilesAreReadReduced()
    {
        QFETCH(QString, path);
        QFETCH(QSize, original);
        QFETCH(QRgb, corner);
        QFETCH(QRgb, colour);
        QFETCH(int, count);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() < 1 << 20);
        const LvTest::PeakMemory peak;
        const ThumbnailImage reader(path);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 48, qPrintable(QString::number(peak.aboveMb())));
        if (count == 0) {
            QCOMPARE(reader.imageState(), int(ThumbnailImage::StateBroken));
            return;
        }
        QCOMPARE(reader.originalSize(), original);
        QCOMPARE(reader.imageState(), int(ThumbnailImage::StateReady));
        QCOMPARE(reader.image().size(), QSize(512, 512));
        QCOMPARE(reader.imageCount(), count);
        QCOMPARE(reader.image().pixel(1, 1), corner);
        QCOMPARE(reader.image().pixel(300, 400), colour);
    }

    // Pictures whose reduced read needs more memory than all previews may hold (a
    // progressive JPEG keeps every coefficient, a lossless WebP and a picture only the
    // toolkit reads decode whole) are not decoded: the grid shows them as too large
    // to preview, with their size, and the reader takes no more than a few rows.
    void picturesTooLargeToPreviewAreNotDecoded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("original");
        const QSize huge(16384, 16384);
        QTest::newRow("progressive JPEG") << write("cut.jpg", LvTest::cutProgressiveJpeg(huge)) << huge;
        QTest::newRow("lossless WebP named .png")
            << write("lossless.png", LvTest::losslessWebp(QSize(16383, 16383), qRgb(20, 120, 200)))
            << QSize(16383, 16383);
        const QString bitmap = mTmp.path() + "/blank.pbm";
        QVERIFY(LvTest::writeBlankBitmap(bitmap, QSize(12000, 9000)));
        QTest::newRow("a format only the toolkit reads") << bitmap << QSize(12000, 9000);
    }
    void picturesTooLargeToPreviewAreNotDecoded()
    {
        QFETCH(QString, path);
        QFETCH(QSize, original);
        const LvTest::PeakMemory peak;
        const ThumbnailImage reader(path);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 48, qPrintable(QString::number(peak.aboveMb())));
        QCOMPARE(reader.imageState(), int(ThumbnailImage::StateTooLarge));
        QCOMPARE(reader.originalSize(), original);
        QCOMPARE(reader.image().size(), QSize(1, 1));
        QCOMPARE(ThumbnailImage::decodeBudget().held(), qint64(0));
    }

    void jpegWalkReadsFirstExifAndLastXmp()
    {
        MB::Tiff second;
        second.ascii(MB::Ifd0, 0x010F, "Second").ascii(MB::Ifd0, 0x0110, "Model Two").shortValue(MB::Ifd0, 0x0112, 6);
        const QByteArray bytes = MB::withSegments(
            MB::jpeg(40, 30),
            {MB::segment(0xE0, QByteArray("JFXX\0", 5)), makeExif("First", 0), MB::exifSegment(second.bytes()),
             MB::xmpSegment(MB::xmpPacket(2, {"alpha"})), MB::xmpSegment(MB::xmpPacket(5, {"beta", "gamma"}))});
        const ThumbnailImage reader(write("two-exif.jpg", bytes));
        QCOMPARE(reader.make(), QString("First"));
        QVERIFY(reader.model().isEmpty());
        QCOMPARE(reader.orientation(), 0);
        QCOMPARE(reader.image().size(), QSize(40, 30));
        // Of two standard packets the last holds: the keywords and the rating of the first go.
        QCOMPARE(reader.keywords(), QStringList({"beta", "gamma"}));
        QCOMPARE(reader.rating(), 5);
        QVERIFY(reader.hasExif());

        const QByteArray turned = MB::withSegments(
            MB::jpeg(40, 30), {MB::xmpSegment(MB::xmpPacket(5, {"stale", "mispelt"})), MB::xmpSegment(MB::xmpPacket(2, {"fresh"}))});
        const ThumbnailImage last(write("two-xmp.jpg", turned));
        QCOMPARE(last.keywords(), QStringList({"fresh"}));
        QCOMPARE(last.rating(), 2);
    }

    // Segments the walk does not read lie before the Exif segment: short ones, ones
    // that straddle the file's read buffer, one longer than it, and one cut off by
    // the end of the file, after which nothing is found.
    void jpegWalkPassesOverSegments_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<QString>("make");
        QTest::newRow("short ones") << QList<int>{14, 0, 65} << false << "Walker";
        QTest::newRow("across the buffer") << QList<int>{7000, 7000, 7000, 7000} << false << "Walker";
        QTest::newRow("longer than the buffer") << QList<int>{65000, 3} << false << "Walker";
        QTest::newRow("cut off") << QList<int>{9000} << true << "";
    }
    void jpegWalkPassesOverSegments()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(bool, cutOff);
        QList<QByteArray> segments;
        for (int i = 0; i < sizes.size(); ++i)
            segments << MB::segment(quint8(0xE2 + i % 2), QByteArray(sizes.at(i), char('a' + i)));
        segments << makeExif("Walker", 0);
        QByteArray bytes = MB::withSegments(MB::jpeg(16, 12), segments);
        if (cutOff)
            bytes.truncate(2 + 4 + sizes.first() / 2);
        const QString path = write("passed-over.jpg", bytes);
        ThumbnailImage facts;
        QVERIFY(facts.loadFacts(path));
        QTEST(facts.make(), "make");
        QCOMPARE(facts.hasExif(), !cutOff);
        const ThumbnailImage whole(path);
        QTEST(whole.make(), "make");
        QCOMPARE(whole.image().isNull(), cutOff);
    }

    void commentsCountAsMetadataWhenNotBlank_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<bool>("hasExif");
        QTest::newRow("text") << QByteArray("Made on the beach") << true;
        QTest::newRow("spaces") << QByteArray("   \t ") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text after a NUL") << QByteArray("\0hidden", 7) << false;
        QTest::newRow("text then NUL") << QByteArray("x\0", 2) << true;
        QTest::newRow("Latin-1") << QByteArray("\xE9t\xE9") << true;
    }
    void commentsCountAsMetadataWhenNotBlank()
    {
        QFETCH(QByteArray, comment);
        const QByteArray bytes = MB::withSegments(MB::jpeg(8, 8), {MB::segment(0xFE, comment)});
        const ThumbnailImage reader(write("comment.jpg", bytes));
        QTEST(reader.hasExif(), "hasExif");
        QCOMPARE(reader.imageState(), 0);
    }

    void photoshopSegmentsGiveIptcKeywords()
    {
        const QByteArray first = MB::resource("8BIM", 0x0404, "", MB::iptcKeywords({"sea"}, false));
        const QByteArray other = MB::resource("8BIM", 0x0425, "", QByteArray(16, 'x'));
        const QByteArray bytes = MB::withSegments(
            MB::jpeg(8, 8), {MB::photoshopSegment(other + first), MB::xmpSegment(MB::xmpPacket(1, {"xmp-only"}))});
        const ThumbnailImage reader(write("iptc.jpg", bytes));
        QCOMPARE(reader.keywords(), QStringList({"sea"}));
        QVERIFY(reader.hasExif());
    }

    void pngTextChunks()
    {
        MB::Tiff tiff;
        tiff.ascii(MB::Ifd0, 0x010F, "Png Maker").ascii(MB::ExifIfd, 0x9003, "2018:01:02 03:04:05");
        const QByteArray exifProfile = MB::rawProfile("exif", QByteArray("Exif\0\0", 6) + tiff.bytes());
        const QByteArray iptcProfile =
            MB::rawProfile("iptc", MB::resource("8BIM", 0x0404, "", MB::iptcKeywords({"hill"}, false)));

        // A raw Exif profile alone gives the fields but does not mark metadata.
        ThumbnailImage reader(write("a.png", MB::withChunks(MB::png(20, 10), {MB::ztxtChunk("Raw profile type exif",
                                                                                           exifProfile)})));
        QCOMPARE(reader.make(), QString("Png Maker"));
        QCOMPARE(reader.takenTime(), QDateTime(QDate(2018, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(!reader.hasExif());
        QCOMPARE(reader.image().size(), QSize(20, 10));

        reader = ThumbnailImage(write(
            "b.png", MB::withChunks(MB::png(20, 10),
                                    {MB::textChunk("Raw profile type APP1", exifProfile),
                                     MB::ztxtChunk("Raw profile type iptc", iptcProfile),
                                     MB::itxtChunk("XML:com.adobe.xmp", MB::xmpPacket(3, {"owl"}), true),
                                     MB::textChunk("Comment", "ignored")})));
        QCOMPARE(reader.make(), QString("Png Maker"));
        QCOMPARE(reader.keywords(), QStringList({"hill"}));
        QCOMPARE(reader.rating(), 3);
        QVERIFY(reader.hasExif());

        reader = ThumbnailImage(write(
            "c.png", MB::withChunks(MB::png(20, 10), {MB::itxtChunk("Description", "  \xC3\xA9t\xC3\xA9 ")})));
        QVERIFY(reader.hasExif());
        reader = ThumbnailImage(
            write("d.png", MB::withChunks(MB::png(20, 10), {MB::ztxtChunk("Description", "   ")})));
        QVERIFY(!reader.hasExif());
        reader = ThumbnailImage(write(
            "e.png", MB::withChunks(MB::png(20, 10), {MB::ztxtChunk("Raw profile type xmp",
                                                                   MB::rawProfile("xmp", MB::xmpPacket(-1, {})))})));
        QVERIFY(reader.hasExif());
        QCOMPARE(reader.rating(), -1);
    }

    void pngWalkEndsAtABadTextChunk_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("tEXt without text") << MB::chunk("tEXt", QByteArray("Title\0", 6));
        QTest::newRow("tEXt without keyword end") << MB::chunk("tEXt", QByteArray("Title"));
        QTest::newRow("zTXt with method 1") << MB::chunk("zTXt", QByteArray("Title\0\x01", 7) + MB::deflated("x"));
        QTest::newRow("zTXt not deflated") << MB::chunk("zTXt", QByteArray("Title\0\0garbage", 14));
        // Inflates far beyond 131,072 bytes and twice its compressed size.
        QTest::newRow("zTXt too large") << MB::ztxtChunk("Title", QByteArray(200000, 'a'));
        QTest::newRow("iTXt flag 2") << MB::chunk("iTXt", QByteArray("Title\0\x02\0en\0\0text", 16));
        QTest::newRow("iTXt without translated keyword end") << MB::chunk("iTXt", QByteArray("Title\0\0\0en\0", 11));
        QTest::newRow("iTXt without text") << MB::chunk("iTXt", QByteArray("Title\0\0\0en\0\0", 12));
    }
    void pngWalkEndsAtABadTextChunk()
    {
        QFETCH(QByteArray, first);
        const QByteArray later = MB::textChunk("Description", "a lake");
        const ThumbnailImage reader(write("walk.png", MB::withChunks(MB::png(12, 8), {first, later})));
        QVERIFY(!reader.hasExif());
        // The picture itself is still read.
        QCOMPARE(reader.image().size(), QSize(12, 8));

        // Control: the same later chunk behind a good one is read.
        const ThumbnailImage control(write(
            "walk-ok.png", MB::withChunks(MB::png(12, 8), {MB::ztxtChunk("Title", QByteArray(1000, 'a')), later})));
        QVERIFY(control.hasExif());
    }

    void pngWalkStopsAtABadLength()
    {
        QByteArray png = MB::withChunks(MB::png(12, 8), {MB::textChunk("Description", "a lake")});
        // The text chunk's length claims more than the file holds.
        png[33] = char(0x7F);
        ThumbnailImage reader(write("long.png", png));
        QVERIFY(!reader.hasExif());
        png[33] = char(0x80);
        png[36] = 20;
        reader = ThumbnailImage(write("top-bit.png", png));
        QVERIFY(!reader.hasExif());
    }

    void ratingAndKeywordChoices_data()
    {
        QTest::addColumn<int>("exifRating");
        QTest::addColumn<QByteArray>("xmp");
        QTest::addColumn<QList<QByteArray>>("iptc");
        QTest::addColumn<int>("rating");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("XMP out of range, Exif used") << 3 << MB::xmpPacket(7, {"b", "c"}) << QList<QByteArray>{"a"} << 3
                                                     << QStringList{"a"};
        QTest::newRow("XMP rejected wins") << 3 << MB::xmpPacket(-1, {"b", "c"}) << QList<QByteArray>{} << -1
                                           << QStringList{"b", "c"};
        QTest::newRow("XMP zero wins") << 4 << MB::xmpPacket(0, {}) << QList<QByteArray>{} << 0 << QStringList{};
        QTest::newRow("Exif rejected") << 0xFFFF << QByteArray() << QList<QByteArray>{} << -1 << QStringList{};
        QTest::newRow("Exif out of range") << 9 << QByteArray() << QList<QByteArray>{} << 0 << QStringList{};
        QTest::newRow("neither") << -2 << QByteArray() << QList<QByteArray>{} << 0 << QStringList{};
        QTest::newRow("IPTC duplicates kept") << -2 << MB::xmpPacket(2, {"x"}) << QList<QByteArray>{"a", "a"} << 2
                                              << QStringList{"a", "a"};
    }
    void ratingAndKeywordChoices()
    {
        QFETCH(int, exifRating);
        QFETCH(QByteArray, xmp);
        QFETCH(QList<QByteArray>, iptc);
        QList<QByteArray> segments;
        if (exifRating != -2) {
            MB::Tiff tiff;
            tiff.shortValue(MB::Ifd0, 0x4746, quint16(exifRating));
            segments << MB::exifSegment(tiff.bytes());
        }
        if (!xmp.isEmpty())
            segments << MB::xmpSegment(xmp);
        if (!iptc.isEmpty())
            segments << MB::photoshopSegment(MB::resource("8BIM", 0x0404, "", MB::iptcKeywords(iptc, false)));
        const ThumbnailImage reader(write("rated.jpg", MB::withSegments(MB::jpeg(8, 8), segments)));
        QTEST(reader.rating(), "rating");
        QTEST(reader.keywords(), "keywords");
    }

    // A rating stored as any integer type, in either byte order, and an XMP rating
    // written as a decimal with a zero fraction.
    void ratingOfAnyStoredForm_data()
    {
        QTest::addColumn<bool>("little");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("xmp");
        QTest::addColumn<int>("rating");
        for (bool little : {true, false}) {
            const char *order = little ? "little-endian" : "big-endian";
            QTest::addRow("SHORT, %s", order) << little << int(MB::Short) << 3u << "" << 3;
            QTest::addRow("LONG, %s", order) << little << int(MB::Long) << 4u << "" << 4;
            QTest::addRow("BYTE, %s", order) << little << int(MB::Byte) << 2u << "" << 2;
            QTest::addRow("LONG rejected, %s", order) << little << int(MB::Long) << 0xFFFFFFFFu << "" << -1;
            QTest::addRow("SHORT rejected, %s", order) << little << int(MB::Short) << 0xFFFFu << "" << -1;
        }
        QTest::newRow("LONG out of range") << true << int(MB::Long) << 0x10003u << "" << 0;
        QTest::newRow("a text is no rating") << true << int(MB::Ascii) << 0x33u << "" << 0;
        QTest::newRow("XMP whole number") << true << 0 << 0u << "3" << 3;
        QTest::newRow("XMP decimal, zero fraction") << true << 0 << 0u << "3.0" << 3;
        QTest::newRow("XMP decimal beats Exif") << true << int(MB::Short) << 5u << "2.00" << 2;
        QTest::newRow("XMP decimal with a fraction") << true << int(MB::Short) << 5u << "2.5" << 5;
    }
    void ratingOfAnyStoredForm()
    {
        QFETCH(bool, little);
        QFETCH(int, type);
        QFETCH(quint32, value);
        QFETCH(QString, xmp);
        QList<QByteArray> segments;
        if (type) {
            MB::Tiff tiff(little);
            const QByteArray field = type == MB::Byte || type == MB::Ascii ? QByteArray(1, char(value))
                                     : type == MB::Short                   ? tiff.u16(quint16(value))
                                                                           : tiff.u32(value);
            tiff.data(MB::Ifd0, 0x4746, quint16(type), 1, field);
            segments << MB::exifSegment(tiff.bytes());
        }
        if (!xmp.isEmpty())
            segments << MB::xmpSegment(MB::xmpPacket(QStringLiteral("xmp:Rating=\"%1\"").arg(xmp), QString()));
        const ThumbnailImage reader(write("rated.jpg", MB::withSegments(MB::jpeg(8, 8), segments)));
        QTEST(reader.rating(), "rating");
    }

    // Dates of 19 characters whose terminating NUL the writer left out count as
    // much as terminated ones, in the Exif directory and the first one.
    void datesWithoutTheirNul_data()
    {
        QTest::addColumn<int>("directory");
        QTest::addColumn<quint16>("tag");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("taken");
        const QDateTime capture(QDate(2005, 6, 7), QTime(8, 9, 10), Qt::UTC);
        const QDateTime edit(QDate(2008, 1, 2), QTime(3, 4, 5), Qt::UTC);
        QTest::newRow("original, 19 characters") << int(MB::ExifIfd) << quint16(0x9003)
                                                 << QByteArray("2005:06:07 08:09:10") << capture;
        QTest::newRow("original, NUL kept") << int(MB::ExifIfd) << quint16(0x9003)
                                            << QByteArray("2005:06:07 08:09:10", 20) << capture;
        QTest::newRow("digitised, 19 characters") << int(MB::ExifIfd) << quint16(0x9004)
                                                  << QByteArray("2005:06:07 08:09:10") << capture;
        QTest::newRow("original, blank padded") << int(MB::ExifIfd) << quint16(0x9003)
                                                << QByteArray("2005:06:07 08:09:10 ") << capture;
        QTest::newRow("original, cut short") << int(MB::ExifIfd) << quint16(0x9003) << QByteArray("2005:06:07 08:09")
                                             << edit;
        QTest::newRow("first directory, 19 characters") << int(MB::Ifd0) << quint16(0x0132)
                                                        << QByteArray("2005:06:07 08:09:10") << capture;
    }
    void datesWithoutTheirNul()
    {
        QFETCH(int, directory);
        QFETCH(quint16, tag);
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, taken);
        MB::Tiff tiff;
        tiff.data(directory, tag, MB::Ascii, quint32(text.size()), text);
        if (tag != 0x0132)
            tiff.ascii(MB::Ifd0, 0x0132, "2008:01:02 03:04:05");
        const ThumbnailImage reader(write("dated.jpg", MB::withSegments(MB::jpeg(8, 8), {MB::exifSegment(tiff.bytes())})));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(reader.takenTime(), Qt::UTC), taken);
    }

    // HEIF keeps its Exif block and XMP packet as items: the camera, orientation,
    // capture time with its sub-seconds, position and rating come from them, under
    // any of the names cameras use and by content under others.
    void heifFieldsFromItsItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("heic") << "photo.heic";
        QTest::newRow("HIF") << "PHOTO.HIF";
        QTest::newRow("hif") << "photo.hif";
        QTest::newRow("by content") << "photo.bin";
    }
    void heifFieldsFromItsItems()
    {
        QFETCH(QString, name);
        MB::Tiff tiff(false);
        tiff.ascii(MB::Ifd0, 0x010F, "Fujifilm")
            .ascii(MB::Ifd0, 0x0110, "X-H2")
            .shortValue(MB::Ifd0, 0x0112, 8)
            .ascii(MB::ExifIfd, 0x9003, "2023:04:05 06:07:08")
            .ascii(MB::ExifIfd, 0x9291, "25")
            .ascii(MB::GpsIfd, 1, "S")
            .rationals(MB::GpsIfd, 2, {{33, 1}, {30, 1}, {0, 1}})
            .ascii(MB::GpsIfd, 3, "E")
            .rationals(MB::GpsIfd, 4, {{151, 1}, {15, 1}, {0, 1}});
        HeifFixture::Options options;
        options.exifTiff = tiff.bytes();
        options.xmp = MB::xmpPacket(QStringLiteral("xmp:Rating=\"4.0\""), QString());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(200, 60, 20));
        const QString path = mTmp.path() + "/" + name;
        if (!HeifFixture::writeHeic(path, picture, options))
            QSKIP("no HEVC encoder in libheif");

        const ThumbnailImage reader(path);
        QCOMPARE(reader.fileType(), 1);
        QCOMPARE(reader.imageState(), 0);
        QCOMPARE(reader.originalSize(), QSize(64, 48));
        QCOMPARE(reader.image().size(), QSize(64, 48));
        QVERIFY(reader.hasExif());
        QCOMPARE(reader.make(), QString("Fujifilm"));
        QCOMPARE(reader.model(), QString("X-H2"));
        QCOMPARE(reader.orientation(), 8);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(reader.takenTime(), Qt::UTC),
                 QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8, 250), Qt::UTC));
        QVERIFY(reader.hasGps());
        QCOMPARE(reader.latitude(), -33.5f);
        QCOMPARE(reader.longitude(), 151.25f);
        QCOMPARE(reader.rating(), 4);
    }

    // A DNG that stores no preview is developed at thumbnail size, within the
    // budget; its own fields still come from its first directory.
    void dngWithoutPreviewIsDeveloped()
    {
        MediaFixture::DngOptions options;
        options.size = QSize(1200, 900);
        options.dateTime = "2019:03:04 05:06:07";
        const QString path = mTmp.path() + "/bare.dng";
        QVERIFY(MediaFixture::writeDng(path, options));
        const ThumbnailImage reader(path);
        QCOMPARE(reader.fileType(), 1);
        QCOMPARE(reader.imageState(), 0);
        QCOMPARE(reader.originalSize(), QSize(1200, 900));
        QVERIFY(quint64(reader.image().width()) * quint64(reader.image().height()) <= ThumbnailImage::maxPixels());
        QVERIFY(reader.image().width() > 400);
        QVERIFY(qAbs(reader.image().width() * 3 - reader.image().height() * 4) <= 4);
        // The stored left half is the bright one.
        QVERIFY(qGray(reader.image().pixel(reader.image().width() / 4, 10))
                > qGray(reader.image().pixel(reader.image().width() * 3 / 4, 10)) + 60);
        QCOMPARE(reader.make(), QString("Lumivandra"));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(reader.takenTime(), Qt::UTC),
                 QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::UTC));
    }

    // A camera raw file cut short shows as broken, as a cut JPEG does, with its size
    // still known; whole, the same files show: a DNG cut inside its raw data after a
    // whole stored preview, and a Panasonic file whose development fills in what the
    // file lacks.
    void cutRawIsBrokenWithItsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QSize>("size");
        const MediaFixture::LaidOutRaw dng =
            MediaFixture::laidOutDng(QSize(640, 480), MB::jpeg(320, 240), QSize(320, 240));
        const MediaFixture::LaidOutRaw panasonic = MediaFixture::panasonicRaw(QSize(280, 200));
        QTest::newRow("DNG with a preview") << "previewed.dng" << dng.bytes
                                            << (dng.rawOffset + dng.bytes.size()) / 2 << QSize(640, 480);
        QTest::newRow("Panasonic") << "shot.rw2" << panasonic.bytes
                                   << (panasonic.rawOffset + panasonic.bytes.size()) / 2 << QSize(280, 200);
    }
    void cutRawIsBrokenWithItsSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, cut);
        QFETCH(QSize, size);
        const ThumbnailImage whole(write(name, bytes));
        QCOMPARE(whole.imageState(), 0);
        QVERIFY(!whole.image().isNull());
        const ThumbnailImage damaged(write("cut-" + name, bytes.left(cut)));
        QCOMPARE(damaged.imageState(), int(ThumbnailImage::StateBroken));
        QVERIFY(damaged.image().isNull());
        QCOMPARE(damaged.originalSize(), size);
    }

    // Canon CR3 files give their camera and capture time: one whose preview box
    // overruns its parent from the developer, which still reads it; one whose raw
    // data the developer does not know from the maker's directories, beside its
    // preview. The first, a trimmed file, holds raw data the developer finds damaged:
    // it shows as broken.
    void cr3GivesItsCameraAndTime_data()
    {
        QTest::addColumn<int>("previewBox");
        QTest::addColumn<int>("rawVersion");
        QTest::addColumn<QString>("model");
        QTest::newRow("preview box overrunning its parent") << 82 << 0x100 << "EOS M50";
        QTest::newRow("raw data of an unknown coding") << 0 << 0x300 << "Canon EOS R6";
    }

    void cr3GivesItsCameraAndTime()
    {
        QFETCH(int, previewBox);
        QFETCH(int, rawVersion);
        QFETCH(QString, model);
        MediaFixture::CanonRawOptions options;
        options.model = rawVersion == 0x100 ? "Canon EOS M50" : "Canon EOS R6";
        options.dateTime = "2018:02:21 15:22:33";
        options.thumbnail = MB::jpeg(160, 120);
        options.preview = MB::jpeg(1620, 1080);
        options.previewBoxSize = previewBox;
        options.rawVersion = rawVersion;
        const QString path = mTmp.path() + QStringLiteral("/camera%1.cr3").arg(rawVersion);
        QVERIFY(LvTest::writeFile(path, MediaFixture::canonRawFile(options)));
        const ThumbnailImage reader(path);
        QCOMPARE(reader.fileType(), 1);
        QCOMPARE(reader.imageState(), previewBox > 0 ? int(ThumbnailImage::StateBroken) : 0);
        QCOMPARE(reader.originalSize(), QSize(6000, 4000));
        QCOMPARE(reader.make(), QStringLiteral("Canon"));
        QCOMPARE(reader.model(), model);
        QVERIFY(reader.hasExif());
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(reader.takenTime(), Qt::UTC),
                 QDateTime(QDate(2018, 2, 21), QTime(15, 22, 33), Qt::UTC));
    }

    void projectFileGivesItsThumbnailAndMetadata()
    {
        QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
        picture.fill(qRgb(10, 200, 30));
        ProjectWriter writer;
        writer.add("lvqinfo.json",
                   IMG::LVQ::encodeInfo({{"version", 1}, {"format", "lvqproject"}, {"width", 400}, {"height", 300},
                                         {"image", "image.png"}, {"thumbnail", "thumbnail.png"}, {"meta", "meta.jpg"}}));
        writer.add("image.png", picture);
        writer.add("thumbnail.png", IMG::LVQ::encodeImage(picture, false));
        writer.add("meta.jpg", MB::withSegments(MB::jpeg(8, 8), {makeExif("Project Maker", 6)}));
        const QString path = mTmp.path() + "/edit.lvqprj";
        QString error;
        QVERIFY2(writer.saveSync(path, error), qPrintable(error));

        const ThumbnailImage reader(path);
        QCOMPARE(reader.fileType(), 0);
        QCOMPARE(reader.imageState(), 0);
        QCOMPARE(reader.originalSize(), QSize(400, 300));
        // The stored orientation belongs to the source picture; the project's
        // thumbnail is shown as it is.
        QCOMPARE(reader.image().size(), QSize(40, 30));
        QCOMPARE(reader.make(), QString("Project Maker"));
        QVERIFY(reader.hasExif());
    }

    // The fields of the reader against what the exiv2 tool reads from the same files.
    void fieldsAgreeWithExiv2_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        for (const Fixture &f : metadataFixtures())
            QTest::newRow(f.row) << f.name << f.bytes;
    }
    void fieldsAgreeWithExiv2()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        if (QStandardPaths::findExecutable("exiv2").isEmpty())
            QFAIL("the exiv2 tool is missing (scripts/deps installs it)");
        const QString path = write(name, bytes);
        const ThumbnailImage reader(path);
        QVERIFY(reader.hasExif());
        QCOMPARE(reader.imageState(), 0);

        const QMap<QString, QStringList> v = exiv2Values(
            path, {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Orientation", "Exif.Image.Rating",
                   "Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.DateTimeOriginal",
                   "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized",
                   "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitudeRef",
                   "Exif.GPSInfo.GPSLongitude", "Xmp.xmp.Rating", "Iptc.Application2.Keywords", "Xmp.dc.subject"});
        auto one = [&](const char *key) { return v.value(key).value(0); };
        QVERIFY2(!one("Exif.Image.Make").isEmpty(), "exiv2 read nothing");

        QCOMPARE(reader.make(), one("Exif.Image.Make"));
        QCOMPARE(reader.model(), one("Exif.Image.Model"));
        QCOMPARE(reader.orientation(), one("Exif.Image.Orientation").toInt());

        qint64 taken = -1;
        const char *const dates[][2] = {{"Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal"},
                                        {"Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized"},
                                        {"Exif.Image.DateTime", "Exif.Photo.SubSecTime"}};
        for (const auto &date : dates) {
            taken = exifMsecs(one(date[0]), one(date[1]));
            if (taken >= 0)
                break;
        }
        QVERIFY(taken > 0);
        QCOMPARE(reader.takenTime(), taken);

        const bool gps = v.contains("Exif.GPSInfo.GPSLatitude") && v.contains("Exif.GPSInfo.GPSLongitude");
        QCOMPARE(reader.hasGps(), gps);
        if (gps) {
            const double latitude = rationalDegrees(one("Exif.GPSInfo.GPSLatitude"))
                                    * (one("Exif.GPSInfo.GPSLatitudeRef") == "S" ? -1 : 1);
            const double longitude = rationalDegrees(one("Exif.GPSInfo.GPSLongitude"))
                                     * (one("Exif.GPSInfo.GPSLongitudeRef") == "W" ? -1 : 1);
            QVERIFY2(qAbs(reader.latitude() - latitude) < 1e-4, qPrintable(QString::number(reader.latitude())));
            QVERIFY2(qAbs(reader.longitude() - longitude) < 1e-4, qPrintable(QString::number(reader.longitude())));
        }

        const int rating = v.contains("Xmp.xmp.Rating") ? one("Xmp.xmp.Rating").toInt() : one("Exif.Image.Rating").toInt();
        QCOMPARE(reader.rating(), rating);
        const QStringList keywords = v.contains("Iptc.Application2.Keywords")
                                         ? v.value("Iptc.Application2.Keywords")
                                         : one("Xmp.dc.subject").split(", ", Qt::SkipEmptyParts);
        QCOMPARE(reader.keywords(), keywords);
    }

    // A folder scan runs up to 16 readers at once: each gives what it gives alone.
    void readersSideBySide()
    {
        QStringList paths;
        for (const Fixture &f : metadataFixtures())
            paths << write(f.name, f.bytes);
        paths << write("still.MOV", MB::jpeg(40, 30)) << write("still.nef", MB::jpeg(30, 40))
              << write("big.png", MB::png(1200, 800));
        auto summary = [](const QString &path) {
            const ThumbnailImage r(path);
            const QImage image = r.image();
            const QByteArray pixels = QByteArray::fromRawData(reinterpret_cast<const char *>(image.constBits()),
                                                              int(image.sizeInBytes()));
            return QStringList{QString::number(r.fileType()), QString::number(r.imageState()),
                               QString::number(image.width()), QString::number(image.height()),
                               QString::number(qHash(pixels)), r.make(), QString::number(r.takenTime()),
                               QString::number(r.rating()), r.keywords().join('|'), QString::number(r.latitude())}
                .join(';');
        };
        QStringList alone;
        for (const QString &path : paths)
            alone << summary(path);

        QVector<QStringList> together(16);
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round)
                    for (int i = 0; i < paths.size(); ++i)
                        together[t] << summary(paths[(i + t) % paths.size()]);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int t = 0; t < 16; ++t)
            for (int k = 0; k < together[t].size(); ++k)
                QCOMPARE(together[t][k], alone[(k % paths.size() + t) % paths.size()]);
    }
};

LV_TEST_CLASS(TstThumbnailImage)
#include "tst_thumbnailimage.moc"
