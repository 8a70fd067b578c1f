// Reduced reads within a byte budget: a picture whose decode fits is read reduced
// and gives its bytes back; one whose decode cannot fit the whole budget is refused
// before anything is decoded, telling its size and format; the same file read
// without a budget decodes as before.
#include "LvTest.h"

#include "ExifFixture.h"
#include "HeifFixture.h"
#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGDecoded.h"
#include "IMGImage.h"
#include "IMGWebp.h"
#include "ImageFixture.h"
#include "ResidentMemory.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>

#include <thread>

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

QByteArray scanPerComponent(int w, int h)
{
    ImageFixture::Options options;
    options.scanPerComponent = true;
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
        // Sequential, but a scan for each component: the decoder buffers them whole too.
        QTest::newRow("JPEG of a scan a component") << PreviewBudgetTest::scanPerComponent(1600, 1200)
                                                    << "g.jpg" << QSize(1600, 1200) << "jpeg" << true;
        QTest::newRow("baseline JPEG")
            << PreviewBudgetTest::jpeg(1600, 1200, false) << "b.jpg" << QSize(1600, 1200) << "jpeg" << false;
        // Lossless data decodes whole (7.7 MB); lossy data into the reduced picture.
        QTest::newRow("lossless WebP named .png")
            << PreviewBudgetTest::webp(1400, 1400, 100) << "c.png" << QSize(1400, 1400) << "webp" << true;
        QTest::newRow("lossy WebP") << PreviewBudgetTest::webp(1400, 1400, 80) << "d.webp"
                                    << QSize(1400, 1400) << "webp" << false;
        // A reduced read of one with a profile decodes it whole to convert it before it
        // averages it where that fits (with room); here the decoder scales it.
        QTest::newRow("lossy WebP with a profile")
            << ImageFixture::profiledWebp(PreviewBudgetTest::picture(1400, 1400),
                                          QColorSpace(QColorSpace::AdobeRgb).iccProfile(), 80)
            << "h.webp" << QSize(1400, 1400) << "webp" << false;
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

    // libheif decodes a picture whole before it is fitted: a reduced read of a HEIC
    // holds that whole decode, and is refused for the preview where it does not fit.
    void aHeicIsHeldWhole()
    {
        if (!HeifFixture::hasEncoder())
            QSKIP("no HEVC encoder in libheif");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("harbour.heic"));
        QVERIFY(HeifFixture::writeHeic(path, ImageFixture::photo(1600, 1200)));
        const QSize box(200, 200);

        DecodeBudget small(qint64(4) << 20);
        Image refused;
        refused.readFile(path, box, 0, &small);
        QVERIFY(refused.isTooLargeToPreview());
        QVERIFY(refused.isNull());
        QCOMPARE(refused.originalSize(), QSize(1600, 1200));
        QCOMPARE(small.peakHeld(), qint64(0));

        DecodeBudget roomy(qint64(64) << 20);
        Image within;
        within.readFile(path, box, 0, &roomy);
        QVERIFY(!within.isTooLargeToPreview());
        QVERIFY(within.size().width() <= box.width() && within.size().height() <= box.height());
        // At least the whole decoded picture was held while it was decoded.
        QVERIFY(roomy.peakHeld() >= qint64(1600) * 1200 * 3);
        QCOMPARE(roomy.held(), qint64(0));

        Image unbounded;
        unbounded.readFile(path, box, 0);
        QVERIFY(!unbounded.isTooLargeToPreview());
        QCOMPARE(within.size(), unbounded.size());
        QVERIFY(ImageFixture::maxDifference(within.qImage(), unbounded.qImage()) <= 1);
    }

    // A reduced read of a HEIC holds from the budget what it holds at its peak: no
    // less, or the budget would let more decode at once than it has room for, and not
    // much more, or a picture that fits would be refused. Into a small box, into a box
    // near its size (averaged straight into it) and at its size, each read runs in a
    // process of its own whose allocator gives freed memory back at once, so that its
    // peak resident size is what was alive.
    void aHeicHoldsWhatItsReadHolds_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::newRow("a small box") << QSize(256, 256);
        QTest::newRow("a box near its size") << QSize(5000, 5000);
        QTest::newRow("its size") << QSize(6000, 4000);
    }
    void aHeicHoldsWhatItsReadHolds()
    {
        QFETCH(QSize, box);
        if (!LvTest::PeakMemory().ok())
            QSKIP("the peak resident size is not measured here");
        const QString given = qEnvironmentVariable("LV_TEST_HEIC");
        if (given.isEmpty()) {
            if (!HeifFixture::hasEncoder())
                QSKIP("no HEVC encoder in libheif");
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("photo.heic"));
            QVERIFY(HeifFixture::writeFlatHeic(path, QSize(6000, 4000), qRgb(90, 120, 150)));
            QProcessEnvironment env;
            env.insert(QStringLiteral("LV_TEST_HEIC"), path);
            env.insert(QStringLiteral("MALLOC_MMAP_THRESHOLD_"), QStringLiteral("131072"));
            QVERIFY(LvTest::passesInChild(QStringLiteral("previewbudget"),
                QStringLiteral("aHeicHoldsWhatItsReadHolds:") + QTest::currentDataTag(), env, 120000));
            return;
        }
        DecodeBudget budget(qint64(1) << 30);
        const LvTest::PeakMemory peak;
        Image image;
        image.readFile(given, box, 0, &budget);
        QCOMPARE(image.size(), QSize(6000, 4000).scaled(box, Qt::KeepAspectRatio));
        const double rose = peak.aboveMb();
        const double held = double(budget.peakHeld()) / 1048576.0;
        const QString figures
            = QStringLiteral("%1 MiB held, the peak %2 MiB above the start").arg(held).arg(rose);
        QVERIFY2(rose <= held + 4, qPrintable(figures));
        QVERIFY2(held <= rose * 1.25, qPrintable(figures));
    }

    // HEICs as cameras and phones write them, of many megapixels: 10-bit pictures of
    // 33 megapixels (with a stored thumbnail too small for the box) and 45
    // megapixels, one of 8192 x 8192, and a grid of 512 x 512 tiles. Each is read
    // from the decoder's own picture within the budget of previews, for the grid's
    // box and for the viewer's: its picture comes in its colour, the read holds what
    // its peak shows and no more than the decoder's planes and what it keeps of the
    // blocks (a grid: a row of its tiles), so that it runs beside others, and the
    // process stays below 500 MB.
    void aLargeHeicIsPreviewedWithinItsHold_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("thumbnailSide");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("mostMiB");
        QTest::newRow("10-bit 7008 x 4672, the grid's box") << QSize(7008, 4672) << 10 << 160 << false << QSize(512, 512) << 128;
        QTest::newRow("10-bit 7008 x 4672, the viewer's box") << QSize(7008, 4672) << 10 << 160 << false << QSize(1920, 1920) << 136;
        QTest::newRow("10-bit 8192 x 5464") << QSize(8192, 5464) << 10 << 0 << false << QSize(1920, 1920) << 176;
        QTest::newRow("8192 x 8192") << QSize(8192, 8192) << 8 << 0 << false << QSize(512, 512) << 144;
        QTest::newRow("10-bit 7008 x 4672 in tiles") << QSize(7008, 4672) << 10 << 0 << true << QSize(1920, 1920) << 48;
        // A photo's data is no longer a few kilobytes: the decoder keeps copies of it.
        QTest::newRow("a 10-bit photo of 4000 x 3000") << QSize(4000, 3000) << 10 << -1 << false << QSize(1920, 1920) << 96;
    }
    void aLargeHeicIsPreviewedWithinItsHold()
    {
        QFETCH(QSize, size);
        QFETCH(int, bits);
        QFETCH(int, thumbnailSide);
        QFETCH(bool, grid);
        QFETCH(QSize, box);
        QFETCH(int, mostMiB);
        if (!LvTest::PeakMemory().ok())
            QSKIP("the peak resident size is not measured here");
        const QRgb colour = qRgb(90, 120, 150);
        const QString given = qEnvironmentVariable("LV_TEST_HEIC");
        if (given.isEmpty()) {
            if (!HeifFixture::hasEncoder())
                QSKIP("no HEVC encoder in libheif");
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("camera.heic"));
            HeifFixture::Options photo;
            photo.bits = bits;
            photo.quick = true;
            QVERIFY(grid                ? HeifFixture::writeFlatGridHeic(path, size, QSize(512, 512), colour, bits)
                    : thumbnailSide < 0 ? HeifFixture::writeHeic(path, PreviewBudgetTest::picture(size.width(), size.height()), photo)
                                        : HeifFixture::writeFlatHeic(path, size, colour, bits, thumbnailSide));
            QProcessEnvironment env;
            env.insert(QStringLiteral("LV_TEST_HEIC"), path);
            env.insert(QStringLiteral("MALLOC_MMAP_THRESHOLD_"), QStringLiteral("131072"));
            QVERIFY(LvTest::passesInChild(QStringLiteral("previewbudget"),
                QStringLiteral("aLargeHeicIsPreviewedWithinItsHold:") + QTest::currentDataTag(), env, 120000));
            return;
        }
        DecodeBudget &budget = DecodeBudget::previews();
        const qint64 startKb = LvTest::residentKb();
        const LvTest::PeakMemory peak;
        Image image;
        image.readFile(given, box, 0, &budget);
        QVERIFY(!image.isTooLargeToPreview());
        QCOMPARE(image.size(), size.scaled(box, Qt::KeepAspectRatio));
        if (thumbnailSide >= 0)
            QVERIFY2(ImageFixture::near(image.qImage().pixel(image.size().width() / 2, image.size().height() / 2),
                                        colour, 4),
                     qPrintable(QString::number(image.qImage().pixel(0, 0), 16)));
        QCOMPARE(budget.held(), qint64(0));
        const double rose = peak.aboveMb();
        const double held = double(budget.peakHeld()) / 1048576.0;
        const QString figures = QStringLiteral("%1 MiB held, the peak %2 MiB above the start of %3 MiB")
                                    .arg(held)
                                    .arg(rose)
                                    .arg(double(startKb) / 1024.0);
        QVERIFY2(held <= mostMiB, qPrintable(figures));
        QVERIFY2(rose <= held + 4, qPrintable(figures));
        QVERIFY2(held <= rose * 1.5 + 4, qPrintable(figures));
        QVERIFY2(double(startKb) / 1024.0 + rose < 500 * 1e6 / 1048576.0, qPrintable(figures));
    }

    // Within a budget the JPEG decoder may allocate no more than the read holds: every
    // honest file decodes as it does without one (progressive, or a scan a component,
    // at sizes that are no whole number of blocks, in every sampling), and one whose
    // frame header lies beyond the markers the estimate reads is refused by the
    // decoder itself instead of decoding beyond its hold.
    void theJpegDecoderIsHeldToItsHold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        const auto jpeg = [](int w, int h, const QSize &sampling, bool grey, bool progressive) {
            ImageFixture::Options options;
            options.progressive = progressive;
            options.scanPerComponent = !progressive;
            options.lumaSampling = sampling;
            options.grey = grey;
            return ImageFixture::encode(PreviewBudgetTest::picture(w, h), options);
        };
        QTest::newRow("progressive 4:2:0, odd sides") << jpeg(1601, 1201, QSize(2, 2), false, true) << false;
        QTest::newRow("progressive 4:2:2") << jpeg(997, 1313, QSize(2, 1), false, true) << false;
        QTest::newRow("progressive 4:4:4") << jpeg(1920, 1080, QSize(1, 1), false, true) << false;
        QTest::newRow("progressive grey") << jpeg(641, 479, QSize(1, 1), true, true) << false;
        QTest::newRow("a scan a component, 4:2:0") << jpeg(1001, 777, QSize(2, 2), false, false) << false;
        ImageFixture::Options hidden;
        hidden.progressive = true;
        hidden.lumaSampling = QSize(1, 1);
        for (int i = 0; i < 4100; ++i)
            hidden.app2 << QByteArray("x");
        QTest::newRow("progressive behind 4,100 segments")
            << ImageFixture::encode(PreviewBudgetTest::picture(1600, 1200), hidden) << true;
    }
    void theJpegDecoderIsHeldToItsHold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = ImageFixture::writeFile(dir.path(), QStringLiteral("p.jpg"), bytes);
        const QSize box(300, 300);
        Image unbounded;
        unbounded.readFile(path, box, 0);
        QVERIFY(!unbounded.isNull());
        DecodeBudget budget(qint64(64) << 20);
        Image within;
        within.readFile(path, box, 0, &budget);
        QCOMPARE(within.isTooLargeToPreview(), refused);
        QCOMPARE(within.originalSize(), unbounded.originalSize());
        QCOMPARE(budget.held(), qint64(0));
        if (!refused)
            QCOMPARE(within.qImage(), unbounded.qImage());
    }

    // A damaged decode gives every byte back when it ends, on any thread, and a refused
    // one never takes them: a cut progressive JPEG of 8192 x 8192, whose coefficients
    // alone are 200 MB.
    void aDamagedOrRefusedDecodeGivesItsMemoryBack()
    {
        QTemporaryDir dir;
        const QString path = ImageFixture::writeFile(
            dir.path(), QStringLiteral("cut.jpg"), LvTest::cutProgressiveJpeg(QSize(8192, 8192)));
        const qint64 before = LvTest::residentKb();
        Image damaged;
        std::thread([&] { damaged.readFile(path, QSize(512, 512), 0); }).join();
        QVERIFY(damaged.isDamaged());
        QVERIFY(!damaged.isNull());
        damaged.clear();
        const qint64 after = LvTest::residentKb();
        QVERIFY2(after - before < 24 * 1024, qPrintable(QStringLiteral("%1 kB kept").arg(after - before)));

        const LvTest::PeakMemory peak;
        Image refused;
        DecodeBudget budget(qint64(128) << 20);
        std::thread([&] { refused.readFile(path, QSize(512, 512), 0, &budget); }).join();
        QVERIFY(refused.isTooLargeToPreview());
        QCOMPARE(refused.originalSize(), QSize(8192, 8192));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 16, qPrintable(QString::number(peak.aboveMb())));
    }

    // Pictures whose decoders hold far more beside them than their files say, read
    // whole as the viewer reads them (within the pixel bound, smaller where it must
    // be), whole as it stands, and fitted within the budget of previews: a whole read
    // never holds more than a picture of the pixel bound and a reduced read's work,
    // and is made at half the sides (or less) where the picture does not fit beside
    // what its decoder holds; what fits at no scale is refused, told too large, by
    // every read alike.
    void aWholeReadHoldsWithinItsBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // What the viewer's whole read gives (invalid: refused), and whether the read
        // as the file stands is refused.
        QTest::addColumn<QSize>("read");
        QTest::addColumn<bool>("strictRefused");
        QTest::addColumn<bool>("previewRefused");
        const QSize huge(16384, 16384);
        // 768 MiB of coefficients beside a picture of 1 GiB; 256 MiB at half.
        QTest::newRow("progressive JPEG of 4:2:0")
            << LvTest::flatProgressiveJpeg(huge, 3, 2) << "a.jpg" << huge << QSize(8192, 8192) << true << true;
        // 1.5 GiB of coefficients: no scale fits.
        QTest::newRow("progressive JPEG of 4:4:4")
            << LvTest::flatProgressiveJpeg(huge, 3, 1) << "b.jpg" << huge << QSize() << true << true;
        // 512 MiB of coefficients beside a grey picture of 256 MiB.
        QTest::newRow("grey progressive JPEG")
            << LvTest::flatProgressiveJpeg(huge, 1) << "c.jpg" << huge << huge << false << true;
        // A tile of 256 MiB beside a picture of 1 GiB.
        QTest::newRow("grey TIFF in one tile")
            << LvTest::oneStripTiff(huge, 1, true) << "d.tif" << huge << QSize(8192, 8192) << true << true;
        // 128 MiB of tile for 16 x 16 pixels: refused by the grid as by the viewer.
        QTest::newRow("grey TIFF of 16 x 16 in a tile 2^23 pixels wide")
            << LvTest::wideTileTiff(QSize(16, 16), 1 << 23, 16, 1, 8) << "e.tif" << QSize(16, 16) << QSize() << true
            << true;
    }
    void aWholeReadHoldsWithinItsBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, read);
        QFETCH(bool, strictRefused);
        QFETCH(bool, previewRefused);
        QTemporaryDir dir;
        const QString path = ImageFixture::writeFile(dir.path(), name, bytes);
        QVERIFY(!path.isEmpty());
        const double bound = double(IMG::ReadRequest::kWholeBytes) / (1 << 20);
        {
            const LvTest::PeakMemory peak;
            Image whole;
            whole.readFile(path, unsigned(Image::pixelBound()), 0);
            QCOMPARE(whole.originalSize(), size);
            QCOMPARE(whole.size(), read.isValid() ? read : QSize(0, 0));
            QCOMPARE(whole.isTooLargeToPreview(), !read.isValid());
            QVERIFY(!whole.isDamaged());
            if (!whole.isNull()) {
                // Flat mid grey (black for the TIFF), every part of it.
                const QRgb expected = name.endsWith(".jpg") ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
                const QImage pixels = whole.qImage();
                for (const QPoint &at : {QPoint(0, 0), QPoint(pixels.width() / 2, pixels.height() / 3),
                                         QPoint(pixels.width() - 1, pixels.height() - 1)})
                    QVERIFY2(ImageFixture::near(pixels.pixel(at), expected, 2), qPrintable(QString::number(pixels.pixel(at), 16)));
            }
            if (peak.ok())
                QVERIFY2(peak.aboveMb() < (read.isValid() ? bound : 64), qPrintable(QString::number(peak.aboveMb())));
        }
        {
            const LvTest::PeakMemory peak;
            const Image strict(path);
            QCOMPARE(strict.isTooLargeToPreview(), strictRefused);
            QCOMPARE(strict.isNull(), strictRefused);
            if (peak.ok())
                QVERIFY2(peak.aboveMb() < (strictRefused ? 64 : bound), qPrintable(QString::number(peak.aboveMb())));
        }
        const LvTest::PeakMemory peak;
        Image fitted;
        fitted.readFile(path, QSize(512, 512), 0, &DecodeBudget::previews());
        QCOMPARE(fitted.isTooLargeToPreview(), previewRefused);
        QCOMPARE(fitted.originalSize(), size);
        if (peak.ok() && previewRefused)
            QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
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
