#include "LvTest.h"

#include "IMGExif.h"
#include "IMGImage.h"
#include "IMGLoadReport.h"
#include "IMGRaw.h"
#include "IMGRawContainer.h"
#include "ImageFixture.h"
#include "MediaFixture.h"
#include "ZoneScope.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <ctime>

using IMG::Raw;

namespace {

int brightness(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y));
}

} // namespace

class TstRaw : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;

private Q_SLOTS:

    // The raw file of bench/common/image/rawthumb.sh: LV_RAW_BENCH_DNG names where to
    // write a 24-megapixel DNG with a 1620 x 1080 stored JPEG preview.
    void initTestCase()
    {
        const QString bench = qEnvironmentVariable("LV_RAW_BENCH_DNG");
        if (bench.isEmpty())
            return;
        MediaFixture::DngOptions options;
        options.size = QSize(6000, 4000);
        options.previewJpeg = ImageFixture::encode(MediaFixture::halves(1620, 1080));
        options.previewSize = QSize(1620, 1080);
        QVERIFY(MediaFixture::writeDng(bench, options));
    }

    // A DNG of 64 x 48 stored pixels whose flip code turns it to portrait; the left
    // half is bright. The system reader knows it as raw but leaves it to LibRaw.
    void developsThroughLibRaw()
    {
        MediaFixture::DngOptions options;
        options.orientation = 6;
        const QString path = mTmp.path() + "/shot.dng";
        QVERIFY(MediaFixture::writeDng(path, options));

        bool byLibRaw = true;
        QVERIFY(Raw::isRawFile(path, &byLibRaw));
        QVERIFY(!byLibRaw);

        QCOMPARE(Raw::readSize(path, &byLibRaw), QSize(48, 64));
        QVERIFY(byLibRaw);

        QString format;
        const QImage developed = Raw::readFile(path, &format, &byLibRaw);
        QVERIFY(byLibRaw);
        QCOMPARE(format, QString("raw.general"));
        QCOMPARE(developed.size(), QSize(48, 64));
        // Turned clockwise: the bright stored left half is now on top.
        QVERIFY2(brightness(developed, 24, 8) > brightness(developed, 24, 56) + 60,
                 qPrintable(QString("%1 %2").arg(brightness(developed, 24, 8)).arg(brightness(developed, 24, 56))));

        IMG::Image image(path);
        QCOMPARE(image.imageType(), IMG::Image::RawLibRaw);
        QCOMPARE(image.format(), QString("raw.general"));
        QCOMPARE(image.originalSize(), QSize(48, 64));
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(48, 64));
    }

    // A developed bitmap of odd sizes and every sample layout comes out the same
    // split over threads as on one, each pixel the high bytes of its samples.
    void bitmapToImageInBands_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("colors");
        QTest::addColumn<int>("bytes");
        QTest::newRow("colour 8-bit, odd rows over 7 bands") << 1031 << 1027 << 3 << 1;
        QTest::newRow("colour 16-bit, prime sides") << 997 << 1013 << 3 << 2;
        QTest::newRow("grey 8-bit, one column") << 1 << 263171 << 1 << 1;
        QTest::newRow("grey 16-bit, wide") << 4099 << 129 << 1 << 2;
        QTest::newRow("colour 16-bit, tiny") << 3 << 5 << 3 << 2;
        QTest::newRow("colour 8-bit, one pixel") << 1 << 1 << 3 << 1;
        QTest::newRow("colour 8-bit, tall") << 5 << 60013 << 3 << 1;
    }
    void bitmapToImageInBands()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colors);
        QFETCH(int, bytes);
        QByteArray data(width * height * colors * bytes, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char &c : data) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        const auto *raw = reinterpret_cast<const uchar *>(data.constData());
        auto high = [&](qint64 index) {
            if (bytes == 1)
                return int(raw[index]);
            quint16 v;
            memcpy(&v, raw + 2 * index, 2);
            return int(v >> 8);
        };
        const QImage serial = Raw::bitmapToImage(raw, width, height, colors, bytes, 1);
        QCOMPARE(serial.size(), QSize(width, height));
        for (int y = 0; y < height; y += qMax(1, height / 97)) {
            for (int x = 0; x < width; x += qMax(1, width / 89)) {
                const qint64 at = (qint64(y) * width + x) * colors;
                const QRgb want = colors == 3 ? qRgb(high(at), high(at + 1), high(at + 2))
                                              : qRgb(high(at), high(at), high(at));
                QCOMPARE(serial.pixel(x, y), want);
            }
        }
        for (int threads : {7, 8}) {
            const QImage banded = Raw::bitmapToImage(raw, width, height, colors, bytes, threads);
            QCOMPARE(banded.format(), serial.format());
            QVERIFY2(banded == serial, qPrintable(QString("%1 threads").arg(threads)));
        }
        QVERIFY(Raw::bitmapToImage(raw, width, height, colors, 3).isNull());

        // The same samples packed at the start of each row of the picture itself.
        if (colors != 3 || bytes != 1)
            return;
        for (int threads : {1, 7}) {
            QImage widened(width, height, QImage::Format_ARGB32_Premultiplied);
            widened.fill(Qt::transparent);
            for (int y = 0; y < height; ++y)
                memcpy(widened.scanLine(y), raw + qint64(y) * width * 3, size_t(width) * 3);
            Raw::widenPackedRgb(widened, threads);
            QVERIFY2(widened == serial, qPrintable(QString("widened on %1 threads").arg(threads)));
        }
    }

    // Camera raw files may carry a TIFF extension; the content decides.
    void rawWithTiffExtension()
    {
        const QString path = mTmp.path() + "/shot.tif";
        QVERIFY(MediaFixture::writeDng(path));
        QVERIFY(IMG::Image::isRawFormat(path));
        IMG::Image image;
        image.readFile(path, QSize(32, 32), 0);
        QCOMPARE(image.imageType(), IMG::Image::RawLibRaw);
        QCOMPARE(image.size(), QSize(32, 24));
        QCOMPARE(image.originalSize(), QSize(64, 48));

        QImage plain(10, 10, QImage::Format_RGB32);
        plain.fill(Qt::gray);
        const QString tiff = mTmp.path() + "/plain.tif";
        QVERIFY(plain.save(tiff, "tiff"));
        QVERIFY(!IMG::Image::isRawFormat(tiff));
        QCOMPARE(IMG::Image(tiff).imageType(), IMG::Image::Normal);
    }

    void notRaw()
    {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString jpeg = ImageFixture::writeFile(mTmp.path(), "photo.jpg", ImageFixture::encode(img));
        bool byLibRaw = false;
        QVERIFY(!Raw::isRawFile(jpeg, &byLibRaw));
        QVERIFY(byLibRaw);

        const QString junk = mTmp.path() + "/junk.nef";
        QVERIFY(LvTest::writeFile(junk, QByteArray(5000, '\x07')));
        QCOMPARE(Raw::readSize(junk, &byLibRaw), QSize(-1, -1));
        QVERIFY(byLibRaw);
        QString format("x");
        QVERIFY(Raw::readFile(junk, &format, &byLibRaw).isNull());
        QVERIFY(format.isEmpty());
        QSize size(3, 3);
        qint64 when = 5;
        QVERIFY(Raw::readThumbnail(junk, 1000, &format, &size, &when).isNull());
        QCOMPARE(size, QSize(0, 0));
        QCOMPARE(when, qint64(0));
        QVERIFY(IMG::Image(junk).isNull());
    }

    // Without a stored preview the raw data is developed, within the budget. The
    // capture time is the file's clock reading taken as UTC, as the system reader
    // gives it for JPEG files, whatever the local time zone.
    void previewAndCaptureTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC0");
        QTest::newRow("east") << QByteArray("JST-9");
        QTest::newRow("west") << QByteArray("EST5EDT,M3.2.0,M11.1.0");
    }

    void previewAndCaptureTime()
    {
        QFETCH(QByteArray, zone);
        MediaFixture::DngOptions options;
        options.size = QSize(128, 96);
        options.dateTime = "2021:06:15 12:34:56";
        const QString path = mTmp.path() + "/timed.dng";
        QVERIFY(MediaFixture::writeDng(path, options));

        ZoneScope scope(zone.constData());
        QString format;
        QSize size;
        qint64 when = 0;
        IMG::ExifGpsTag gps;
        const QImage preview = Raw::readThumbnail(path, 1000, &format, &size, &when, &gps);
        QCOMPARE(format, QString("raw.general"));
        QCOMPARE(size, QSize(128, 96));
        QVERIFY(!preview.isNull());
        QVERIFY(qint64(preview.width()) * preview.height() <= 1000);
        QVERIFY(preview.width() > preview.height());
        QCOMPARE(when, QDateTime(QDate(2021, 6, 15), QTime(12, 34, 56), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(!gps.valid);
    }

    // The stored JPEG preview is used and turned by the file's flip code.
    void storedPreview()
    {
        MediaFixture::DngOptions options;
        options.orientation = 6;
        options.previewJpeg = ImageFixture::encode(MediaFixture::halves(160, 120));
        options.previewSize = QSize(160, 120);
        const QString path = mTmp.path() + "/preview.dng";
        QVERIFY(MediaFixture::writeDng(path, options));

        QString format;
        QSize size;
        const QImage preview = Raw::readThumbnail(path, 100000, &format, &size);
        QCOMPARE(format, QString("raw.general"));
        QCOMPARE(size, QSize(48, 64));
        QCOMPARE(preview.size(), QSize(120, 160));
        const QColor top = preview.pixelColor(60, 10);
        QVERIFY2(top.red() > 180 && top.blue() < 80, qPrintable(top.name()));

        // Within a smaller budget it is scaled down.
        const QImage small = Raw::readThumbnail(path, 1200, &format, &size);
        QVERIFY(qint64(small.width()) * small.height() <= 1200);
        QVERIFY(small.height() > small.width());
        // The full development still works from the raw data.
        QCOMPARE(Raw::readFile(path).size(), QSize(48, 64));
    }

    // Of two stored JPEG previews the larger is the thumbnail's source.
    void largestStoredPreview()
    {
        QImage small(160, 120, QImage::Format_RGB32);
        small.fill(Qt::green);
        MediaFixture::DngOptions options;
        options.size = QSize(640, 480);
        options.previewJpeg = ImageFixture::encode(small);
        options.previewSize = small.size();
        options.secondPreviewJpeg = ImageFixture::encode(MediaFixture::halves(320, 240));
        options.secondPreviewSize = QSize(320, 240);
        const QString path = mTmp.path() + "/two-previews.dng";
        QVERIFY(MediaFixture::writeDng(path, options));
        const QImage preview = Raw::readThumbnail(path, 1000000);
        QCOMPARE(preview.size(), QSize(320, 240));
        const QColor left = preview.pixelColor(40, 120);
        QVERIFY2(left.red() > 180 && left.green() < 80, qPrintable(left.name()));
    }

    // A read fitted to a box or a pixel budget below the stored preview takes the
    // preview (red and blue), as thumbnails do; a larger one develops the raw data
    // (grey). Both are turned upright and keep the full size as the original size.
    void sizedReadsTakeTheStoredPreview_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<unsigned>("budget");
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("256 box") << QSize(256, 256) << 0u << true << QSize(192, 256);
        QTest::newRow("256 x 256 pixel budget") << QSize(-1, -1) << 65536u << true << QSize(221, 295);
        QTest::newRow("box beyond the preview") << QSize(400, 400) << 0u << false << QSize(300, 400);
        QTest::newRow("box beyond the full size") << QSize(1000, 1000) << 0u << false << QSize(480, 640);
    }
    void sizedReadsTakeTheStoredPreview()
    {
        QFETCH(QSize, box);
        QFETCH(unsigned, budget);
        QFETCH(bool, fromPreview);
        QFETCH(QSize, expected);
        MediaFixture::DngOptions options;
        options.size = QSize(640, 480);
        options.orientation = 6;
        options.previewJpeg = ImageFixture::encode(MediaFixture::halves(320, 240));
        options.previewSize = QSize(320, 240);
        const QString path = mTmp.path() + "/sized.dng";
        QVERIFY(MediaFixture::writeDng(path, options));
        IMG::Image image;
        if (budget > 0)
            image.readFile(path, budget, 0);
        else
            image.readFile(path, box, 0);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.originalSize(), QSize(480, 640));
        QCOMPARE(image.imageType(), IMG::Image::RawLibRaw);
        // Turned clockwise: the stored left half is on top.
        const QColor top = image.qImage().pixelColor(expected.width() / 2, expected.height() / 8);
        const bool coloured = top.red() > 180 && top.blue() < 80;
        QVERIFY2(coloured == fromPreview, qPrintable(top.name()));
    }

    // Without a colour preview (only a one-channel mask beside the raw data) the
    // preview is a development of the raw data, within the budget, turned upright.
    void previewWithoutAColourPreview_data()
    {
        QTest::addColumn<unsigned>("budget");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("half-size development") << 1000u << QSize(27, 36);
        QTest::newRow("whole development") << 100000u << QSize(96, 128);
    }

    void previewWithoutAColourPreview()
    {
        QFETCH(unsigned, budget);
        QFETCH(QSize, expected);
        MediaFixture::DngOptions options;
        options.size = QSize(128, 96);
        options.orientation = 6;
        options.mask = true;
        const QString path = mTmp.path() + "/masked.dng";
        QVERIFY(MediaFixture::writeDng(path, options));

        QString format;
        QSize size;
        const QImage preview = Raw::readThumbnail(path, budget, &format, &size);
        QCOMPARE(format, QString("raw.general"));
        QCOMPARE(size, QSize(96, 128));
        QCOMPARE(preview.size(), expected);
        // Turned clockwise: the bright stored left half is now on top.
        const int top = brightness(preview, preview.width() / 2, preview.height() / 8);
        const int bottom = brightness(preview, preview.width() / 2, preview.height() * 7 / 8);
        QVERIFY2(top > bottom + 60, qPrintable(QString("%1 %2").arg(top).arg(bottom)));
    }

    // A camera raw file cut short is damaged, as a cut JPEG is, wherever the cut
    // falls: read whole, read fitted to a box and as a thumbnail the picture is
    // marked (or none is given), and the load report names the file. The files keep
    // their directories first and their raw data last, as cameras write them: a DNG
    // (whose decoder fails where its data ends) with and without a stored preview
    // before the raw data, and a Panasonic file (whose decoder fills in what the file
    // lacks and still gives a picture, but for a cut before its raw data now one and
    // now none). Whole, none of them is damaged; one whose raw
    // data is larger than the file can hold is, cut or not.
    void cutFilesAreDamaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("picture"); // 1, 0, or -1 where the developer gives either
        QTest::addColumn<bool>("damaged");
        const MediaFixture::LaidOutRaw dng = MediaFixture::laidOutDng(QSize(64, 48));
        const MediaFixture::LaidOutRaw previewed = MediaFixture::laidOutDng(
            QSize(640, 480), ImageFixture::encode(MediaFixture::halves(320, 240)), QSize(320, 240));
        const MediaFixture::LaidOutRaw panasonic = MediaFixture::panasonicRaw(QSize(280, 200));
        auto half = [](const MediaFixture::LaidOutRaw &raw) {
            return raw.bytes.left(raw.rawOffset + (raw.bytes.size() - raw.rawOffset) / 2);
        };
        QTest::newRow("DNG, whole") << "whole.dng" << dng.bytes << 1 << false;
        QTest::newRow("DNG cut before its raw data") << "before.dng" << dng.bytes.left(dng.rawOffset) << 0 << true;
        QTest::newRow("DNG cut inside its raw data") << "inside.dng" << half(dng) << 0 << true;
        QTest::newRow("DNG with a preview, whole") << "previewed.dng" << previewed.bytes << 1 << false;
        QTest::newRow("DNG with a preview, cut inside its raw data")
            << "previewed-inside.dng" << half(previewed) << 0 << true;
        QTest::newRow("DNG with a preview, cut 2 bytes into its raw data")
            << "previewed-start.dng" << previewed.bytes.left(previewed.rawOffset + 2) << 0 << true;
        QTest::newRow("DNG with a preview, cut inside the preview")
            << "previewed-preview.dng" << previewed.bytes.left(previewed.previewOffset + 4000) << 0 << true;
        QTest::newRow("Panasonic, whole") << "whole.rw2" << panasonic.bytes << 1 << false;
        QTest::newRow("Panasonic cut before its raw data")
            << "before.rw2" << panasonic.bytes.left(panasonic.rawOffset) << -1 << true;
        QTest::newRow("Panasonic cut inside its raw data") << "inside.rw2" << half(panasonic) << 1 << true;
        QTest::newRow("Panasonic cut 20 KiB before its end")
            << "end.rw2" << panasonic.bytes.left(panasonic.bytes.size() - 20000) << 1 << true;
        const MediaFixture::LaidOutRaw large = MediaFixture::panasonicRaw(QSize(3668, 2754));
        QTest::newRow("Panasonic of 3668 x 2754 in 12 KB")
            << "large.rw2" << large.bytes.left(12344) << -1 << true;
    }
    void cutFilesAreDamaged()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, picture);
        QFETCH(bool, damaged);
        const QString path = mTmp.path() + "/" + name;
        QVERIFY(LvTest::writeFile(path, bytes));

        bool byLibRaw = false;
        bool told = !damaged;
        const QImage developed = Raw::readFile(path, nullptr, &byLibRaw, &told);
        QVERIFY(byLibRaw);
        if (picture >= 0)
            QCOMPARE(!developed.isNull(), picture == 1);
        QCOMPARE(told, damaged);

        // Where the developer gives either (the data it lacks filled in black, or an
        // input error, from one run to the next), what the image gives decides the rest.
        const IMG::Image whole(path);
        if (picture >= 0)
            QCOMPARE(whole.isNull(), picture == 0);
        const bool given = !whole.isNull();
        QCOMPARE(whole.isDamaged(), damaged);
        IMG::Image fitted;
        fitted.readFile(path, QSize(200, 200), 0);
        QCOMPARE(fitted.isDamaged(), damaged);

        // A thumbnail of a damaged file is marked, or there is none.
        told = !damaged;
        const QImage thumbnail = Raw::readThumbnail(path, 4096, nullptr, nullptr, nullptr, nullptr, &told);
        QVERIFY(damaged ? thumbnail.isNull() || told : !thumbnail.isNull() && !told);

        IMG::LoadReport report;
        report.add(path, whole);
        QCOMPARE(report.isEmpty(), !damaged);
        QCOMPARE(report.damagedNames(), damaged && given ? QStringList{name} : QStringList());
        QCOMPARE(report.refusedCount(), given ? 0 : 1);
    }

    // Containers whose walk in the developer never ends (a Phase One calibration
    // block that a cut file no longer holds, a CR3 maker box declaring 0x7fff... bytes
    // in the 64-bit form) are refused before the developer sees them: each question
    // answers at once that the file is unreadable, whatever its name.
    void damagedContainers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray cutPhaseOne = MediaFixture::phaseOne(1682, 0x10000, 4);
        QTest::newRow("Phase One cut before its calibration") << "cut.iiq" << cutPhaseOne;
        QTest::newRow("the same named as TIFF") << "cut.tif" << cutPhaseOne;
        QTest::newRow("Phase One calibration running past the end")
            << "long.iiq" << MediaFixture::phaseOne(1892, 0x600, 0x1000);
        QTest::newRow("CR3 maker box of 0x7fff... bytes")
            << "huge.cr3" << MediaFixture::canonRaw(QByteArray(64, '\0'), true, 0x7fffffffffffffffULL);
        QTest::newRow("CR3 maker box one byte past its parent")
            << "over.cr3" << MediaFixture::canonRaw(QByteArray(64, '\0'), true, 16 + 16 + 38 + 64 + 1);
        QTest::newRow("Phase One after a TIFF header, its directory without entries")
            << "empty.iiq" << MediaFixture::phaseOneWithoutEntries(1682);
        QByteArray endless(16, '\0');
        endless[0] = 1;
        QTest::newRow("Phase One calibration directory of more entries than the file holds")
            << "endless.iiq" << MediaFixture::phaseOne(2600, 0x400, 0x100, endless);
        MediaFixture::CanonRawOptions huge;
        huge.make.clear();
        huge.size = QSize();
        huge.rawDescriptionSize = 0x7fffffffffffffffULL;
        QTest::newRow("CR3 raw sample description of 0x7fff... bytes") << "description.cr3"
                                                                        << MediaFixture::canonRawFile(huge);
    }

    void damagedContainers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = mTmp.path() + "/" + name;
        QVERIFY(LvTest::writeFile(path, bytes));
        QVERIFY(!IMG::RawContainer::isSoundFile(path));
        QVERIFY(!IMG::RawContainer::isSoundData(bytes));

        // The name may make it a raw file to the system; the developer never says so.
        bool byLibRaw = false;
        QVERIFY(!Raw::isRawFile(path, &byLibRaw) || !byLibRaw);
        QCOMPARE(Raw::readSize(path), QSize(-1, -1));
        QVERIFY(Raw::readThumbnail(path, 4096).isNull());
        QVERIFY(Raw::readExifFields(path).isEmpty());
        QVERIFY(Raw::readExifFieldsMem(bytes).isEmpty());
        QVERIFY(IMG::Image(path).isNull());
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(-1, -1));
        IMG::Exif exif;
        exif.readFile(path);
    }

    // The same shapes made whole pass the check: it refuses only what lies outside.
    void soundContainers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Phase One with its calibration inside")
            << MediaFixture::phaseOne(4096, 0x400, 0x100, QByteArray(16, '\0'));
        QTest::newRow("Phase One with a short value") << MediaFixture::phaseOne(64, 40, 4);
        QTest::newRow("CR3 in 32-bit sizes") << MediaFixture::canonRaw(QByteArray(64, '\0'));
        QTest::newRow("CR3 in 64-bit sizes") << MediaFixture::canonRaw(QByteArray(64, '\0'), true);
        QTest::newRow("CR3 ending in a box to the end of the file")
            << MediaFixture::canonRaw(QByteArray(), false, 0, QByteArray("\0\0\0\0mdat", 8) + QByteArray(100, 'x'));
        QTest::newRow("CR3 with trailing padding") << MediaFixture::canonRaw(QByteArray()) + QByteArray(5, '\0');
        QTest::newRow("not a container") << QByteArray(5000, '\x07');
    }

    void soundContainers()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(IMG::RawContainer::isSoundData(bytes));
    }

    // A container that passes the check but whose identification never comes back
    // (Leaf metadata of nested packets that each declare no length, which the
    // developer walks again and again) is given up after the bound and asked about no
    // more; the given-up identification ends soon after, and closes the file.
    void identificationThatNeverEnds()
    {
        const QString path = mTmp.path() + "/endless.mos";
        QVERIFY(LvTest::writeFile(path, MediaFixture::leafPackets(64)));
        QVERIFY(IMG::RawContainer::isSoundFile(path));
        Raw::setIdentificationBound(300);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Raw::readSize(path), QSize(-1, -1));
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(Raw::readThumbnail(path, 4096).isNull());
        bool byLibRaw = false;
        QVERIFY(!Raw::isRawFile(path, &byLibRaw) || !byLibRaw);
        QVERIFY(Raw::readExifFields(path).isEmpty());
        Raw::setIdentificationBound(0);
        QVERIFY(LvTest::waitFor([&path] { return LvTest::openDescriptors(path) == 0; }, 3000));
        const QList<int> busy = LvTest::busyThreads();
        QVERIFY2(busy.isEmpty(), qPrintable(QString("%1 busy threads").arg(busy.size())));
    }

    // A CR3 whose raw data the developer cannot identify (the boxes of a pruned file)
    // still shows its stored preview: the largest JPEG of its boxes (the preview box's,
    // red and blue, over the maker's green thumbnail), turned by the maker's
    // orientation, with the picture's size from the maker's first directory, or the
    // preview's size without one.
    void cr3WithoutRawData_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("original");
        QTest::newRow("upright") << true << 1 << QSize(6000, 4000);
        QTest::newRow("turned clockwise") << true << 6 << QSize(4000, 6000);
        QTest::newRow("no directory") << false << 1 << QSize(1620, 1080);
    }

    void cr3WithoutRawData()
    {
        QFETCH(bool, directory);
        QFETCH(int, orientation);
        QFETCH(QSize, original);
        QImage green(160, 120, QImage::Format_RGB32);
        green.fill(Qt::green);
        QByteArray maker = MediaFixture::canonThumbnailBox(ImageFixture::encode(green), green.size());
        if (directory)
            maker.prepend(MediaFixture::isoBox("CMT1", MediaFixture::tiffDirectory({{0x100, 4, 6000, {}}, {0x101, 4, 4000, {}},
                                                                       {0x112, 3, quint32(orientation), {}}})));
        const QByteArray bytes = MediaFixture::canonRaw(
            maker, false, 0,
            MediaFixture::canonPreviewBox(ImageFixture::encode(MediaFixture::halves(1620, 1080)), QSize(1620, 1080)));
        const QString path = mTmp.path() + QStringLiteral("/pruned%1%2.cr3").arg(directory).arg(orientation);
        QVERIFY(LvTest::writeFile(path, bytes));
        QVERIFY(IMG::RawContainer::isSoundFile(path));
        const bool turned = orientation == 6;

        QCOMPARE(Raw::readSize(path), original);
        QCOMPARE(IMG::Image::imageSizeFromPath(path), original);
        QString format;
        QSize size;
        const QImage thumbnail = Raw::readThumbnail(path, 300 * 200, &format, &size);
        QCOMPARE(size, original);
        QCOMPARE(format, QStringLiteral("raw.general"));
        QCOMPARE(thumbnail.size(), turned ? QSize(200, 300) : QSize(300, 200));
        const IMG::Image image(path);
        QCOMPARE(image.size(), turned ? QSize(1080, 1620) : QSize(1620, 1080));
        for (const QImage &picture : {thumbnail, image.qImage()}) {
            // The preview's red left half is on top once turned clockwise.
            const QColor first = picture.pixelColor(picture.width() / 8, picture.height() / 8);
            const QColor last = picture.pixelColor(picture.width() * 7 / 8, picture.height() * 7 / 8);
            QVERIFY2(first.red() > 200 && first.green() < 60 && last.blue() > 200 && last.green() < 60,
                     qPrintable(first.name() + " " + last.name()));
        }
    }

    // A CR3 keeps what its boxes hold where one of them is damaged or its raw data is
    // of a coding the developer does not know. The preview box of a trimmed file
    // (its PRVW box claiming the whole preview inside 82 bytes) lies outside what the
    // developer walks, which reads the file as before; the boxes' own reading drops
    // that box and takes the maker's thumbnail. A file of an unknown coding gives its
    // camera, time and size from the maker's directories (CMT1, CMT2).
    void cr3KeepsWhatItsBoxesHold_data()
    {
        QTest::addColumn<int>("previewBox");
        QTest::addColumn<int>("rawVersion");
        QTest::addColumn<QString>("model");
        QTest::newRow("preview box overrunning its 82-byte parent") << 82 << 0x100 << "EOS M50";
        QTest::newRow("raw data of an unknown coding") << 0 << 0x300 << "Canon EOS R6";
    }

    void cr3KeepsWhatItsBoxesHold()
    {
        QFETCH(int, previewBox);
        QFETCH(int, rawVersion);
        QFETCH(QString, model);
        QImage green(160, 120, QImage::Format_RGB32);
        green.fill(Qt::green);
        MediaFixture::CanonRawOptions options;
        options.model = rawVersion == 0x100 ? "Canon EOS M50" : "Canon EOS R6";
        options.dateTime = "2018:02:21 15:22:33";
        options.thumbnail = ImageFixture::encode(green);
        options.preview = ImageFixture::encode(MediaFixture::halves(1620, 1080));
        options.previewBoxSize = previewBox;
        options.rawVersion = rawVersion;
        const QByteArray bytes = MediaFixture::canonRawFile(options);
        const QString path = mTmp.path() + QStringLiteral("/boxes%1.cr3").arg(rawVersion);
        QVERIFY(LvTest::writeFile(path, bytes));
        QVERIFY(IMG::RawContainer::isSoundData(bytes));

        const IMG::RawContainer::CanonBoxes boxes = IMG::RawContainer::canonBoxesOfFile(path);
        QCOMPARE(boxes.size, QSize(6000, 4000));
        QCOMPARE(boxes.make, QStringLiteral("Canon"));
        QCOMPARE(boxes.model, QString::fromLatin1(options.model));
        QCOMPARE(boxes.dateTime, QStringLiteral("2018:02:21 15:22:33"));
        // The cut preview box is dropped; the maker's thumbnail stands in.
        const QImage stored = QImage::fromData(boxes.preview, "JPEG");
        QCOMPARE(stored.size(), previewBox > 0 ? QSize(160, 120) : QSize(1620, 1080));

        QCOMPARE(Raw::readSize(path), QSize(6000, 4000));
        QSize size;
        qint64 when = 0;
        const QImage thumbnail = Raw::readThumbnail(path, 300 * 200, nullptr, &size, &when);
        // The developer's picture of the raw data (the stored preview it finds is the
        // cut one), or the preview box's (red and blue).
        QCOMPARE(thumbnail.size(), QSize(300, 200));
        if (previewBox == 0) {
            const QColor left = thumbnail.pixelColor(20, 100);
            QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        }
        QCOMPARE(size, QSize(6000, 4000));
        QCOMPARE(when, QDateTime(QDate(2018, 2, 21), QTime(15, 22, 33), Qt::UTC).toMSecsSinceEpoch());

        QMap<QString, QString> fields;
        for (const auto &field : Raw::readExifFields(path))
            fields.insert(field.first, field.second.toString());
        QCOMPARE(fields.value("Exif.Image.Make"), QStringLiteral("Canon"));
        QCOMPARE(fields.value("Exif.Image.Model"), model);
        QCOMPARE(fields.value("Exif.Photo.DateTimeOriginal"), QStringLiteral("2018:02:21 15:22:33"));
        QCOMPARE(Raw::readExifFieldsMem(bytes), Raw::readExifFields(path));
        IMG::Exif exif;
        exif.readFile(path);
        QCOMPARE(exif.dateTime().date(), QDate(2018, 2, 21));
    }

    // A CR3 of a coding the developer does not read, as a Canon EOS R6 writes it, cut
    // short anywhere past its file-type box (49 cuts, from inside the movie box to the
    // last byte of its raw data), gives in every read nothing or what it still has
    // marked damaged: the boxes' own reading tells that the file ends inside one of
    // them (and the developer is never handed a cut container). Whole, it is sound.
    void cr3CutsAreDamaged()
    {
        QImage green(160, 120, QImage::Format_RGB32);
        green.fill(Qt::green);
        MediaFixture::CanonRawOptions options;
        options.model = "Canon EOS R6";
        options.dateTime = "2021:05:06 07:08:09";
        options.thumbnail = ImageFixture::encode(green);
        options.preview = ImageFixture::encode(MediaFixture::halves(1620, 1080));
        options.media = QByteArray(65536, '\x5a');
        options.rawVersion = 0x300;
        const QByteArray bytes = MediaFixture::canonRawFile(options);
        const int start = bytes.indexOf("moov") + 4;
        QList<int> cuts{int(bytes.size())};
        for (int i = 0; i < 49; ++i)
            cuts << start + int(qint64(bytes.size() - 1 - start) * i / 48);
        for (const int cut : cuts) {
            const bool whole = cut == bytes.size();
            const QString path = mTmp.path() + QStringLiteral("/cut%1.cr3").arg(cut);
            QVERIFY(LvTest::writeFile(path, bytes.left(cut)));
            const QString where = QStringLiteral("cut at %1 of %2").arg(cut).arg(bytes.size());
            QList<QPair<QString, QPair<QImage, bool>>> reads;
            bool damaged = false;
            const QImage developed = Raw::readFile(path, nullptr, nullptr, &damaged);
            reads.append({QStringLiteral("developed"), {developed, damaged}});
            damaged = false;
            const QImage thumbnail = Raw::readThumbnail(path, 4096, nullptr, nullptr, nullptr, nullptr, &damaged);
            reads.append({QStringLiteral("thumbnail"), {thumbnail, damaged}});
            IMG::Image fitted;
            fitted.readFile(path, QSize(300, 300), 0);
            reads.append({QStringLiteral("fitted"), {fitted.qImage(), fitted.isDamaged()}});
            const IMG::Image image(path);
            reads.append({QStringLiteral("full"), {image.qImage(), image.isDamaged()}});
            for (const auto &read : reads) {
                const bool shown = !read.second.first.isNull();
                QVERIFY2(whole ? shown && !read.second.second : !shown || read.second.second,
                         qPrintable(QStringLiteral("%1, %2: %3, %4")
                                        .arg(where, read.first, shown ? "shown" : "none",
                                             read.second.second ? "damaged" : "sound")));
            }
        }
    }

    // Raw data the file holds as zeros develops to black: it is damaged, in the
    // development and in the reads that take the stored preview instead, which look
    // at the raw data's bytes; the same file with its samples is sound.
    void rawDataOfZerosIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rawOffset");
        QTest::addColumn<bool>("zeros");
        const MediaFixture::LaidOutRaw plain = MediaFixture::laidOutDng(QSize(64, 48));
        const MediaFixture::LaidOutRaw previewed = MediaFixture::laidOutDng(
            QSize(640, 480), ImageFixture::encode(MediaFixture::halves(320, 240)), QSize(320, 240));
        QTest::newRow("DNG") << plain.bytes << plain.rawOffset << false;
        QTest::newRow("DNG of zeros") << plain.bytes << plain.rawOffset << true;
        QTest::newRow("DNG with a preview") << previewed.bytes << previewed.rawOffset << false;
        QTest::newRow("DNG with a preview, of zeros") << previewed.bytes << previewed.rawOffset << true;
    }
    void rawDataOfZerosIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rawOffset);
        QFETCH(bool, zeros);
        if (zeros)
            bytes.replace(rawOffset, bytes.size() - rawOffset, QByteArray(bytes.size() - rawOffset, '\0'));
        const QString path = mTmp.path() + QStringLiteral("/zeros%1%2.dng").arg(zeros).arg(bytes.size());
        QVERIFY(LvTest::writeFile(path, bytes));
        bool damaged = !zeros;
        const QImage developed = Raw::readFile(path, nullptr, nullptr, &damaged);
        QVERIFY(!developed.isNull());
        QCOMPARE(damaged, zeros);
        damaged = !zeros;
        QVERIFY(!Raw::readThumbnail(path, 4096, nullptr, nullptr, nullptr, nullptr, &damaged).isNull());
        QCOMPARE(damaged, zeros);
        QCOMPARE(IMG::Image(path).isDamaged(), zeros);
        IMG::Image fitted;
        fitted.readFile(path, QSize(160, 160), 0);
        QVERIFY(!fitted.isNull());
        QCOMPARE(fitted.isDamaged(), zeros);
    }

    // A read into a thumbnail-sized box (256 at most) of a raw file whose stored
    // preview cannot serve it (here only a one-channel mask) is a development at half
    // size, fitted and upright, with the full size; a larger box is left to the full
    // development.
    void thumbnailBoxesDevelopAtHalfSize_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<unsigned>("budget");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("256 box") << QSize(256, 256) << 0u << QSize(192, 256);
        QTest::newRow("small pixel budget") << QSize(-1, -1) << 120u * 160u << QSize(120, 160);
        QTest::newRow("box above 256") << QSize(400, 400) << 0u << QSize(0, 0);
    }

    void thumbnailBoxesDevelopAtHalfSize()
    {
        QFETCH(QSize, box);
        QFETCH(unsigned, budget);
        QFETCH(QSize, expected);
        MediaFixture::DngOptions options;
        options.size = QSize(640, 480);
        options.orientation = 6;
        options.mask = true;
        const QString path = mTmp.path() + "/boxed-masked.dng";
        QVERIFY(MediaFixture::writeDng(path, options));
        QSize full;
        const QImage preview = Raw::readPreview(path, box, budget, &full);
        QCOMPARE(preview.size(), expected);
        if (expected.isEmpty())
            return;
        QCOMPARE(full, QSize(480, 640));
        // Turned clockwise: the bright stored left half is on top.
        QVERIFY(brightness(preview, expected.width() / 2, expected.height() / 8)
                > brightness(preview, expected.width() / 2, expected.height() * 7 / 8) + 60);
        IMG::Image image;
        if (budget > 0)
            image.readFile(path, budget, 0);
        else
            image.readFile(path, box, 0);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.originalSize(), QSize(480, 640));
    }

    void gpsWords_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("latRef");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<float>("expected");
        QTest::newRow("south") << "51/1 30/1 0/1" << "S" << true << -51.5f;
        QTest::newRow("north") << "10/1 15/1 36/1" << "N" << true << 10.26f;
        QTest::newRow("zero seconds denominator") << "51/1 30/1 0/0" << "S" << false << 0.0f;
    }

    // The position from the file's GPS record, read by LibRaw.
    void gpsWords()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, latRef);
        QFETCH(bool, valid);
        QFETCH(float, expected);
        const QString path = mTmp.path() + "/gps.dng";
        QVERIFY(MediaFixture::writeDng(path));
        QVERIFY(MediaFixture::setExif(path, {{"Exif.GPSInfo.GPSLatitude", latitude},
                                             {"Exif.GPSInfo.GPSLatitudeRef", latRef},
                                             {"Exif.GPSInfo.GPSLongitude", "3/1 0/1 0/1"},
                                             {"Exif.GPSInfo.GPSLongitudeRef", "W"}}));
        IMG::ExifGpsTag gps;
        QVERIFY(!Raw::readThumbnail(path, 1000, nullptr, nullptr, nullptr, &gps).isNull());
        QCOMPARE(gps.valid, valid);
        if (valid) {
            QVERIFY(qAbs(gps.latitude - expected) < 1e-4f);
            QCOMPARE(gps.longitude, -3.0f);
        }
    }
};

LV_TEST_CLASS(TstRaw)
#include "tst_raw.moc"
