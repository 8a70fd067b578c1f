// Content of a format the image layer reads itself goes to the reader of its content
// at every question asked about a file, whatever the file's name: a PNG of 57 bytes
// whose text chunk claims a gibibyte (which libpng, under the toolkit's reader,
// takes before it reads it) is measured from its header and refused, named as a PNG,
// as a camera raw file or as a JPEG, by the size, the failure text and the
// thumbnails, and so is the Exif thumbnail of a photo that holds it.
#include "LvTest.h"

#include "CoLanguage.h"
#include "ExifFixture.h"
#include "HostileProject.h"
#include "IMGImage.h"
#include "IMGRaw.h"
#include "IMGSys.h"

#include <QTemporaryDir>

using IMG::Image;

class TstOwnReaders : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(LvTest::loadTexts());
        for (const char *name : { "/claim.png", "/claim.nef", "/claim.jpg" })
            QVERIFY(LvTest::writeFile(mDir + name, LvTest::claimingTextPng()));
    }

    void aClaimingChunkIsNeverTaken_data()
    {
        QTest::addColumn<QString>("question");
        QTest::newRow("size of a file") << "imageSizeFromPath";
        QTest::newRow("system reader's size") << "Sys::readSize";
        QTest::newRow("why it gave no picture") << "readFailureText";
        QTest::newRow("system reader's thumbnail") << "Sys::readThumbnail";
        QTest::newRow("camera raw thumbnail") << "Raw::readThumbnail";
    }
    void aClaimingChunkIsNeverTaken()
    {
        QFETCH(QString, question);
        for (const char *name : { "/claim.png", "/claim.nef", "/claim.jpg" }) {
            const QString path = mDir + name;
            const LvTest::PeakMemory peak;
            if (question == "imageSizeFromPath") {
                QCOMPARE(Image::imageSizeFromPath(path), QSize(16, 16));
            } else if (question == "Sys::readSize") {
                QCOMPARE(IMG::Sys::readSize(path), QSize(16, 16));
            } else if (question == "readFailureText") {
                QCOMPARE(Image::readFailureText(path, false), CoLanguage::value("msg/damagedfile"));
            } else if (question == "Sys::readThumbnail") {
                QSize size;
                QVERIFY(IMG::Sys::readThumbnail(path, 256 * 256, nullptr, &size, nullptr, nullptr).isNull());
                QCOMPARE(size, QSize(16, 16));
            } else {
                QVERIFY(IMG::Raw::readThumbnail(path, 256 * 256).isNull());
            }
            // Taken whole, the chunk is a gibibyte.
            if (peak.ok())
                QVERIFY2(peak.aboveMb() < 64, qPrintable(QStringLiteral("%1: %2").arg(name).arg(peak.aboveMb())));
        }
    }

    // A photo whose Exif thumbnail is such a PNG gives none, and a JPEG thumbnail
    // comes at its size from the JPEG reader.
    void anExifThumbnailIsReadByItsContent_data()
    {
        QTest::addColumn<QByteArray>("thumbnail");
        QTest::addColumn<QSize>("size");
        QTest::newRow("a PNG claiming a gibibyte") << LvTest::claimingTextPng() << QSize();
        QTest::newRow("a JPEG") << ExifFixture::encoded("JPEG", 64, 48) << QSize(16, 12);
    }
    void anExifThumbnailIsReadByItsContent()
    {
        QFETCH(QByteArray, thumbnail);
        QFETCH(QSize, size);
        const QByteArray bytes = ExifFixture::jpeg([&](Exiv2::Image &image) {
            Exiv2::ExifThumb(image.exifData())
                .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.constData()), long(thumbnail.size()));
        });
        const IMG::Exif exif = ExifFixture::fromBytes(bytes);
        const LvTest::PeakMemory peak;
        QSize full;
        const QImage read = exif.thumbnail(QSize(16, 16), &full);
        QCOMPARE(read.size(), size.isValid() ? size : QSize(0, 0));
        if (size.isValid())
            QCOMPARE(full, QSize(64, 48));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
    }

    // A picture in a format the layer reads is read by the reader of its content
    // under a camera raw or a HEIF name too: the full read, the fitted read and
    // the size show what the same bytes show under their own name.
    void contentUnderAnotherNameIsReadByItsReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("name");
        const QSize size(96, 64);
        const QByteArray psd = LvTest::rlePsd(size);
        const QByteArray tiff = LvTest::rgbTiff(size, [](int y, uchar *samples) {
            for (int x = 0; x < 96; ++x) {
                samples[3 * x] = uchar(2 * x);
                samples[3 * x + 1] = uchar(3 * y);
                samples[3 * x + 2] = 90;
            }
        });
        const QByteArray webp = LvTest::losslessWebp(size, qRgb(30, 160, 220));
        for (const char *name : { "shot.nef", "shot.cr2", "photo.heic" }) {
            QTest::newRow(qPrintable(QStringLiteral("PSD as %1").arg(name))) << psd << "own.psd" << name;
            QTest::newRow(qPrintable(QStringLiteral("WebP as %1").arg(name))) << webp << "own.webp" << name;
            if (!QByteArray(name).endsWith("heic"))
                QTest::newRow(qPrintable(QStringLiteral("TIFF as %1").arg(name))) << tiff << "own.tif" << name;
        }
    }
    void contentUnderAnotherNameIsReadByItsReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, own);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString ownPath = LvTest::newTempDir(dir) + QLatin1Char('/') + own;
        const QString path = dir.path() + QLatin1Char('/') + name;
        QVERIFY(LvTest::writeFile(ownPath, bytes));
        QVERIFY(LvTest::writeFile(path, bytes));
        const QImage truth = Image(ownPath).qImage();
        QCOMPARE(truth.size(), QSize(96, 64));
        const Image full(path);
        QVERIFY2(!full.isNull(), qPrintable(Image::readFailureText(path, full.isDamaged())));
        QCOMPARE(full.qImage().convertToFormat(QImage::Format_ARGB32), truth.convertToFormat(QImage::Format_ARGB32));
        Image fitted;
        fitted.readFile(path, QSize(48, 48), 0);
        QCOMPARE(fitted.size(), QSize(48, 32));
        QCOMPARE(fitted.originalSize(), QSize(96, 64));
        QCOMPARE(Image::imageSizeFromPath(path), QSize(96, 64));
    }
};

LV_TEST_CLASS(TstOwnReaders)
#include "tst_ownreaders.moc"
