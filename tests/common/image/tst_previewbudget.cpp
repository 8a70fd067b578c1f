// Reduced reads within a byte budget: a picture whose decode fits is read reduced
// and gives its bytes back; one whose decode cannot fit the whole budget is refused
// before anything is decoded, telling its size and format; the same file read
// without a budget decodes as before.
#include "LvTest.h"

#include "ExifFixture.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGWebp.h"
#include "ImageFixture.h"

#include <QBuffer>
#include <QTemporaryDir>

using IMG::DecodeBudget;
using IMG::Image;

namespace PreviewBudgetTest
{

QImage picture(int w, int h)
{
    return ImageFixture::photo(w, h);
}

QByteArray jpeg(int w, int h, bool progressive)
{
    ImageFixture::Options options;
    options.progressive = progressive;
    options.lumaSampling = QSize(1, 1);
    return ImageFixture::encode(picture(w, h), options);
}

QByteArray webp(int w, int h, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(w, h).save(&buffer, "WEBP", quality);
    return bytes;
}

} // namespace PreviewBudgetTest

class TstPreviewBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each file read to a box within a budget of 8 MB: what its reader must hold whole
    // (a progressive JPEG's coefficients, a lossless WebP's picture, the whole picture
    // of a reader that cannot reduce) passes it, what is reduced while it decodes does
    // not. The names say nothing of the content.
    void readsWithinTheBudget_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("refused");
        // 1600 x 1200 at 4:4:4: 11.5 MB of coefficients; decoded at an eighth, 120 KB.
        QTest::newRow("progressive JPEG")
            << PreviewBudgetTest::jpeg(1600, 1200, true) << "a.jpg" << QSize(1600, 1200) << "jpeg" << true;
        QTest::newRow("baseline JPEG")
            << PreviewBudgetTest::jpeg(1600, 1200, false) << "b.jpg" << QSize(1600, 1200) << "jpeg" << false;
        // Lossless data decodes whole (7.7 MB); lossy data into the reduced picture.
        QTest::newRow("lossless WebP named .png")
            << PreviewBudgetTest::webp(1400, 1400, 100) << "c.png" << QSize(1400, 1400) << "webp" << true;
        QTest::newRow("lossy WebP") << PreviewBudgetTest::webp(1400, 1400, 80) << "d.webp"
                                    << QSize(1400, 1400) << "webp" << false;
        // The toolkit's reader of grey maps has no reduced read.
        QTest::newRow("toolkit-only grey map") << ImageFixture::encoded(
            PreviewBudgetTest::picture(1500, 1500).convertToFormat(QImage::Format_Grayscale8), "PGM")
                                               << "e.pgm" << QSize(1500, 1500) << "pgm" << true;
        QTest::newRow("PNG row by row")
            << ImageFixture::encoded(PreviewBudgetTest::picture(1600, 1600), "PNG") << "f.png"
            << QSize(1600, 1600) << "png" << false;
    }
    void readsWithinTheBudget()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QString, format);
        QFETCH(bool, refused);
        if (format == QLatin1String("webp")) {
            // The fixture is what the row says it is.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QCOMPARE(IMG::Webp::readHeader(&buffer).lossy, !refused);
        }
        QTemporaryDir dir;
        const QString path = ImageFixture::writeFile(dir.path(), name, bytes);
        QVERIFY(!path.isEmpty());
        const QSize box(200, 200);

        DecodeBudget budget(qint64(8) << 20);
        Image image;
        image.readFile(path, box, 0, &budget);
        QCOMPARE(image.isTooLargeToPreview(), refused);
        QCOMPARE(image.isNull(), refused);
        QCOMPARE(image.originalSize(), size);
        QCOMPARE(image.format(), format);
        QCOMPARE(budget.held(), qint64(0));
        if (refused)
            QCOMPARE(budget.peakHeld(), qint64(0));
        else
            QVERIFY(image.size().width() <= box.width() && image.size().height() <= box.height());

        // Without a budget, and within one with room, the same read gives the picture.
        Image unbounded;
        unbounded.readFile(path, box, 0);
        QVERIFY(!unbounded.isNull());
        QVERIFY(!unbounded.isTooLargeToPreview());
        DecodeBudget roomy(qint64(64) << 20);
        Image within;
        within.readFile(path, box, 0, &roomy);
        QVERIFY(!within.isTooLargeToPreview());
        QCOMPARE(within.size(), unbounded.size());
        QVERIFY(ImageFixture::maxDifference(within.qImage(), unbounded.qImage()) <= 1);
        QVERIFY(roomy.peakHeld() > 0);

        // A refused read is forgotten by the next one of the same value.
        image.readFile(path, box, 0);
        QVERIFY(!image.isTooLargeToPreview());
        QVERIFY(!image.isNull());
    }

    // A refused read still reads what the file says of itself: its metadata, and its
    // size as shown upright (the stream read turns it by the metadata, the system
    // reader of JPEG files by its own).
    void aRefusedPictureKeepsItsFacts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const auto turned = [](const QByteArray &bytes) {
            return ExifFixture::withMetadata(bytes, [](Exiv2::Image &image) {
                image.exifData()["Exif.Image.Orientation"] = uint16_t(6);
                image.exifData()["Exif.Image.Model"] = "Budget";
            });
        };
        QTest::newRow("progressive JPEG")
            << turned(PreviewBudgetTest::jpeg(1600, 1000, true)) << "turned.jpg";
        QTest::newRow("lossless WebP") << turned(PreviewBudgetTest::webp(1600, 1000, 100)) << "turned.webp";
    }
    void aRefusedPictureKeepsItsFacts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = ImageFixture::writeFile(dir.path(), name, bytes);
        DecodeBudget budget(qint64(4) << 20);
        Image image;
        image.readFile(path, QSize(100, 100), 0, &budget);
        QVERIFY(image.isTooLargeToPreview());
        QCOMPARE(image.originalSize(), QSize(1000, 1600));
        QCOMPARE(image.exif().value(IMG::Exif::TagModel).toString(), QStringLiteral("Budget"));
        image.clear();
        QVERIFY(!image.isTooLargeToPreview());
    }
};

LV_TEST_CLASS(TstPreviewBudget)
#include "tst_previewbudget.moc"
