// The band PNG encoder of the project containers: what any reader reads back from
// it, across pixel formats, sizes that split unevenly into bands, and thread counts.
// The reduced reader: what it makes against Qt's reader of the whole picture
// averaged here, for every colour type, depth and interlace.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGLVQ.h"
#include "IMGPng.h"
#include "ImageFixture.h"
#include "PngFixture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>

#include <QtEndian>

#include <png.h>

namespace {
// Pixels that differ from row to row and column to column, with alpha when asked.
QImage patternPng(const QSize &size, QImage::Format format, bool translucent)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = translucent ? (x * 37 + y * 11) % 256 : 255;
            row[x] = qRgba((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255, a);
        }
    }
    return image.convertToFormat(format);
}

// The colour type byte of the header chunk: 2 RGB, 6 RGBA.
int colourType(const QByteArray &png)
{
    return png.size() > 25 ? int(quint8(png.at(25))) : -1;
}

// A sample of a colour type and depth at (x, y), varied across the picture; for a
// palette the index.
int sample(int x, int y, int channel, int depth)
{
    const int max = (1 << depth) - 1;
    return ((x * (7 + channel * 5) + y * (3 + channel) + (x * y) % 17 + channel * 31) * 977) % (max + 1);
}

// A PNG written by libpng itself: of the colour type and depth, interlaced or not,
// a palette of 256 entries with a transparency chunk for palette files, and an sRGB,
// ICC or gamma chunk when asked.
QByteArray libpngFile(const QSize &size, int type, int depth, bool interlaced, const QString &colour = QString())
{
    PngFixture::PngOptions options;
    options.interlaced = interlaced;
    options.colour = colour;
    options.icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    return PngFixture::libpngFile(size, type, depth, [depth](int x, int y, int c) { return sample(x, y, c, depth); },
                                    options);
}

QImage readReduced(const QByteArray &bytes, const QSize &size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) ? IMG::Png::readReduced(&buffer, size) : QImage();
}
} // namespace

class TstPng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersReadWhatWasGiven_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("type");
        QTest::newRow("opaque ARGB is RGB") << QSize(300, 200) << int(QImage::Format_ARGB32) << false << 0 << 2;
        QTest::newRow("RGB32") << QSize(301, 199) << int(QImage::Format_RGB32) << false << 3 << 2;
        QTest::newRow("translucent") << QSize(257, 131) << int(QImage::Format_ARGB32) << true << 0 << 6;
        QTest::newRow("premultiplied") << QSize(64, 64) << int(QImage::Format_ARGB32_Premultiplied) << true << 2
                                       << 6;
        QTest::newRow("grey") << QSize(90, 70) << int(QImage::Format_Grayscale8) << false << 0 << 2;
        QTest::newRow("one pixel") << QSize(1, 1) << int(QImage::Format_ARGB32) << true << 0 << 6;
        QTest::newRow("one column") << QSize(1, 5000) << int(QImage::Format_RGB32) << false << 8 << 2;
        // Rows wider than a band, so every row is a band of its own.
        QTest::newRow("one wide row a band") << QSize(600000, 7) << int(QImage::Format_RGB32) << false << 4 << 2;
        // Many bands, more than threads.
        QTest::newRow("many bands") << QSize(2000, 1500) << int(QImage::Format_ARGB32) << false << 3 << 2;
    }

    void readersReadWhatWasGiven()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(bool, translucent);
        QFETCH(int, threads);
        QFETCH(int, type);
        const QImage image = patternPng(size, QImage::Format(format), translucent);
        const QByteArray png = IMG::Png::encode(image, IMG::Png::kDefaultLevel, threads);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(colourType(png), type);
        QImage read;
        QVERIFY(read.loadFromData(png, "PNG"));
        QCOMPARE(read.size(), size);
        const QImage::Format compare = translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        const QImage expected = image.convertToFormat(compare);
        const QImage got = read.convertToFormat(compare);
        if (QImage::Format(format) == QImage::Format_ARGB32_Premultiplied) {
            // Unpremultiplying can move a channel by one; fully clear pixels have no colour.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = expected.pixel(x, y);
                    const QRgb b = got.pixel(x, y);
                    QCOMPARE(qAlpha(b), qAlpha(a));
                    if (qAlpha(a) > 0)
                        QVERIFY(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
                                qAbs(qBlue(a) - qBlue(b)) <= 1);
                }
        } else {
            QCOMPARE(got, expected);
        }
    }

    void oneStreamWhateverTheThreads()
    {
        // The joined bands are one valid zlib stream: the bytes do not depend on how
        // many threads made them.
        const QImage image = patternPng(QSize(1500, 1400), QImage::Format_RGB32, false);
        const QByteArray one = IMG::Png::encode(image, 1, 1);
        QCOMPARE(IMG::Png::encode(image, 1, 7), one);
        QImage read;
        QVERIFY(read.loadFromData(one, "PNG"));
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), image);
        // A higher level squeezes more.
        QVERIFY(IMG::Png::encode(image, 9, 0).size() < one.size());
    }

    void writerSettingsWhateverTheThreads()
    {
        // The writer's settings (adaptive filters) give one file however the rows are
        // shared out, and it reads back as given, opaque RGB32 as RGB, ARGB32 as RGBA.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
            const QImage image = patternPng(QSize(1700, 1300), format, false);
            const QByteArray one = IMG::Png::encode(image, IMG::Png::writerSettings(), 1);
            QCOMPARE(colourType(one), format == QImage::Format_RGB32 ? 2 : 6);
            for (int threads : {2, 5, 16})
                QCOMPARE(IMG::Png::encode(image, IMG::Png::writerSettings(), threads), one);
            QImage read;
            QVERIFY(read.loadFromData(one, "PNG"));
            QCOMPARE(read.convertToFormat(format), image);
        }
    }

    void densityAndNullImages()
    {
        QImage image = patternPng(QSize(40, 30), QImage::Format_RGB32, false);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(3937);
        QImage read;
        QVERIFY(read.loadFromData(IMG::Png::encode(image), "PNG"));
        QCOMPARE(read.dotsPerMeterX(), 11811);
        QCOMPARE(read.dotsPerMeterY(), 3937);
        QVERIFY(IMG::Png::encode(QImage()).isEmpty());
    }

    // A chunk before the image data that claims more than the file holds is refused
    // before the decoder sees it (libpng would allocate the claimed length: gigabytes
    // for a file of a few hundred bytes); the image data itself may be cut short.
    void chunkLengthsBeyondTheFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("fits");
        QTest::newRow("as written") << "" << true;
        QTest::newRow("text claims 2 GB") << "text 2147483632" << false;
        QTest::newRow("text claims one byte too many") << "text +1" << false;
        QTest::newRow("image data cut short") << "cut" << true;
    }
    void chunkLengthsBeyondTheFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, fits);
        QImage picture = patternPng(QSize(12, 8), QImage::Format_RGB32, false);
        picture.setText(QStringLiteral("Comment"), QStringLiteral("a comment"));
        QByteArray png;
        QBuffer out(&png);
        QVERIFY(out.open(QIODevice::WriteOnly) && picture.save(&out, "PNG"));
        const int text = png.indexOf("tEXt");
        QVERIFY(text > 8);
        if (change == QLatin1String("text 2147483632")) {
            qToBigEndian<quint32>(2147483632u, png.data() + text - 4);
        } else if (change == QLatin1String("text +1")) {
            const quint32 length = qFromBigEndian<quint32>(png.constData() + text - 4);
            const int idat = png.indexOf("IDAT");
            // The file ends right after the text chunk's checksum.
            png.truncate(text + 4 + int(length) + 4);
            qToBigEndian<quint32>(length + 1, png.data() + text - 4);
            QVERIFY(idat > text);
        } else if (change == QLatin1String("cut")) {
            png.truncate(png.indexOf("IDAT") + 10);
        }
        QBuffer in;
        in.setData(png);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.seek(0));
        QCOMPARE(IMG::Image::_pngChunksFit(&in), fits);
        QCOMPARE(in.pos(), qint64(0));
        if (!fits)
            QVERIFY(IMG::Image(png).isNull());
        else if (change.isEmpty())
            QCOMPARE(IMG::Image(png).qImage().size(), QSize(12, 8));
    }

    // Each pixel of a reduced read is the mean of the pixels Qt's reader gives for its
    // cell, within one level for 16-bit samples (which both round to 8 bits).
    void reducedReadAveragesTheCells_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("target");
        QTest::newRow("grey 8") << QSize(97, 61) << PNG_COLOR_TYPE_GRAY << 8 << false << QSize(13, 9);
        QTest::newRow("grey 1") << QSize(70, 33) << PNG_COLOR_TYPE_GRAY << 1 << false << QSize(35, 11);
        QTest::newRow("grey 16") << QSize(40, 40) << PNG_COLOR_TYPE_GRAY << 16 << false << QSize(7, 5);
        QTest::newRow("grey alpha") << QSize(64, 48) << PNG_COLOR_TYPE_GRAY_ALPHA << 8 << false << QSize(9, 20);
        QTest::newRow("rgb") << QSize(123, 77) << PNG_COLOR_TYPE_RGB << 8 << false << QSize(40, 25);
        QTest::newRow("rgba 16") << QSize(50, 31) << PNG_COLOR_TYPE_RGB_ALPHA << 16 << false << QSize(11, 31);
        QTest::newRow("palette 4 with transparency") << QSize(45, 45) << PNG_COLOR_TYPE_PALETTE << 4 << false
                                                     << QSize(6, 6);
        QTest::newRow("palette 8 with transparency") << QSize(80, 20) << PNG_COLOR_TYPE_PALETTE << 8 << false
                                                     << QSize(80, 1);
        QTest::newRow("interlaced rgb") << QSize(101, 67) << PNG_COLOR_TYPE_RGB << 8 << true << QSize(17, 12);
        QTest::newRow("interlaced rgba, one pixel") << QSize(29, 3) << PNG_COLOR_TYPE_RGB_ALPHA << 8 << true
                                                    << QSize(1, 1);
        QTest::newRow("one column") << QSize(1, 300) << PNG_COLOR_TYPE_RGB << 8 << false << QSize(1, 7);
    }
    void reducedReadAveragesTheCells()
    {
        QFETCH(QSize, source);
        QFETCH(int, type);
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        QFETCH(QSize, target);
        const QByteArray png = libpngFile(source, type, depth, interlaced);
        QImage whole;
        QVERIFY(whole.loadFromData(png, "PNG"));
        QCOMPARE(whole.size(), source);
        const QImage reduced = readReduced(png, target);
        QCOMPARE(reduced.size(), target);
        const bool alpha = type & PNG_COLOR_MASK_ALPHA || type == PNG_COLOR_TYPE_PALETTE;
        QCOMPARE(reduced.format(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const QImage expected = ImageFixture::areaAverage(whole, target);
        const int tolerance = depth == 16 ? 1 : 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = reduced.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
                             && qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance,
                         qPrintable(QStringLiteral("(%1, %2): %3 for %4").arg(x).arg(y).arg(b, 8, 16).arg(a, 8, 16)));
            }
    }

    // Pixels stored in a colour space the file names (an ICC profile, a gamma) come
    // out of the reduced read in sRGB, untagged: each is the mean of its cell of Qt's
    // whole picture converted to sRGB by Qt. Files in sRGB, or naming no space, are
    // as stored.
    void reducedReadConvertsTheColourSpace_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::newRow("none") << QString();
        QTest::newRow("srgb") << "srgb";
        QTest::newRow("icc") << "icc";
        QTest::newRow("gamma") << "gamma";
    }
    void reducedReadConvertsTheColourSpace()
    {
        QFETCH(QString, colour);
        const QByteArray png = libpngFile(QSize(30, 20), PNG_COLOR_TYPE_RGB, 8, false, colour);
        QImage whole;
        QVERIFY(whole.loadFromData(png, "PNG"));
        QCOMPARE(whole.colorSpace().isValid(), !colour.isEmpty());
        QImage expected = whole.convertToFormat(QImage::Format_RGB32);
        if (colour == QLatin1String("icc") || colour == QLatin1String("gamma"))
            expected.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        const QSize size(10, 10);
        const QImage reduced = readReduced(png, size);
        QVERIFY(!reduced.isNull());
        QVERIFY(!reduced.colorSpace().isValid());
        const QImage stored = ImageFixture::areaAverage(whole.convertToFormat(QImage::Format_RGB32), size);
        const QImage converted = ImageFixture::areaAverage(expected, size);
        QVERIFY2(ImageFixture::maxDifference(reduced, converted) <= 2,
                 qPrintable(QString::number(ImageFixture::maxDifference(reduced, converted))));
        // The conversion moves the colours well beyond that.
        if (colour == QLatin1String("icc") || colour == QLatin1String("gamma"))
            QVERIFY(ImageFixture::maxDifference(stored, converted) > 8);
    }

    // What the reduced reader does not make: a size above the file's, data cut short
    // or damaged, other content; a flat picture of 16384 x 16384 pixels in a file of
    // a few hundred kilobytes is made at 512 x 512 without holding the whole.
    // A project's picture entry asked for at a size whose interlaced passes need
    // more sums than the reduced read allows is read whole, within its pixel bound,
    // and scaled.
    void projectEntryInterlacedAtALargeSize()
    {
        const QByteArray png = libpngFile(QSize(2000, 1500), PNG_COLOR_TYPE_RGB_ALPHA, 8, true);
        QVERIFY(!png.isEmpty());
        const QSize size(1999, 1499);
        QVERIFY(readReduced(png, size).isNull());
        QCOMPARE(IMG::LVQ::decodeImage(png, 4000000, size).size(), size);
        QVERIFY(IMG::LVQ::decodeImage(png, 2000000, size).isNull());
    }

    // Within a budget a reduced read holds no more than it, its result included. An
    // interlaced file's sums are kept on the result's own grid where they fit (each
    // pixel the mean of its cell), else on a coarser grid scaled to the size (close,
    // not a box); a read that cannot keep within the budget at all is refused before
    // anything decodes. A file stored row by row needs two result rows of sums.
    void readsWithinTheirBudget_data()
    {
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("boxed");
        const QSize target(200, 150);
        const qint64 result = qint64(target.width()) * target.height() * 4;
        const qint64 wholeSums = qint64(target.width()) * target.height() * 4 * 8;
        constexpr qint64 kSlack = qint64(1) << 20; // rows and libpng's own
        QTest::newRow("interlaced, sums of the result fit") << true << result + wholeSums + 2 * kSlack << false << true;
        QTest::newRow("interlaced, on a coarser grid") << true << result + wholeSums / 3 + kSlack << false << false;
        QTest::newRow("interlaced, not even a coarse grid") << true << result << true << false;
        QTest::newRow("row by row") << false << 2 * kSlack << false << true;
        QTest::newRow("row by row, not a row") << false << qint64(1000) << true << false;
        QTest::newRow("no budget") << true << qint64(0) << false << true;
    }
    void readsWithinTheirBudget()
    {
        QFETCH(bool, interlaced);
        QFETCH(qint64, capacity);
        QFETCH(bool, refused);
        QFETCH(bool, boxed);
        const QByteArray png = libpngFile(QSize(800, 600), PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced);
        QImage whole;
        QVERIFY(whole.loadFromData(png, "PNG"));
        const QSize target(200, 150);
        QBuffer buffer;
        buffer.setData(png);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        IMG::DecodeBudget budget(qMax<qint64>(1, capacity));
        const IMG::Decoded read =
            IMG::Png::read(&buffer, IMG::ReadRequest::at(target, capacity > 0 ? &budget : nullptr));
        QCOMPARE(read.refused, refused);
        QCOMPARE(read.size, QSize(800, 600));
        QCOMPARE(budget.held(), qint64(0));
        if (refused) {
            QVERIFY(read.image.isNull());
            QCOMPARE(budget.peakHeld(), qint64(0));
            return;
        }
        QVERIFY(!read.damaged);
        QCOMPARE(read.image.size(), target);
        const QImage expected = ImageFixture::areaAverage(whole, target);
        const int most = ImageFixture::maxDifference(read.image, expected);
        QVERIFY2(boxed ? most <= 0 : most > 0, qPrintable(QString::number(most)));
        QVERIFY(ImageFixture::meanDifference(read.image, expected) < 12);
    }

    // The viewer's fitted read of an interlaced 16384 x 16384 PNG of a megabyte, an
    // RGBA, grey and palette one, holds no more than the budget of previews: its
    // result and sums, on a coarser grid where those of the result would pass the
    // budget, never the whole picture.
    void interlacedGiantsWithinThePreviewBudget_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<QSize>("box");
        QTest::newRow("RGBA at 4096, on a coarser grid") << 6 << QSize(4096, 4096);
        QTest::newRow("grey at 2048") << 0 << QSize(2048, 2048);
        QTest::newRow("palette at 4096, on a coarser grid") << 3 << QSize(4096, 4096);
    }
    void interlacedGiantsWithinThePreviewBudget()
    {
        QFETCH(int, colourType);
        QFETCH(QSize, box);
        const QByteArray png = LvTest::flatPng(16384, 16384, 8192, colourType, true);
        QVERIFY(png.size() < 2 << 20);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/giant.png");
        QVERIFY(LvTest::writeFile(path, png));
        const LvTest::PeakMemory peak;
        IMG::Image fitted;
        fitted.readFile(path, box, 0, &IMG::DecodeBudget::previews());
        QCOMPARE(fitted.size(), box);
        QCOMPARE(fitted.originalSize(), QSize(16384, 16384));
        QVERIFY(!fitted.isDamaged() && !fitted.isTooLargeToPreview());
        QCOMPARE(qRed(fitted.qImage().pixel(box.width() / 2, box.height() / 2)), 0);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < double(IMG::DecodeBudget::kPreviewBytes >> 20) + 32,
                     qPrintable(QString::number(peak.aboveMb())));
    }

    // Text chunks of a few kilobytes that inflate to megabytes are held to a bound of
    // their own: forty of 7.9 MB each, in a file of a third of a megabyte, give the
    // picture, whole and reduced, with the texts that fit the bound and without
    // holding the rest.
    void inflatingTextsAreBounded()
    {
        const QByteArray png = LvTest::inflatingTextPng(64, 48, 40, 7900000);
        QVERIFY(png.size() < 1 << 20);
        const LvTest::PeakMemory peak;
        {
            const IMG::Image whole(png);
            QCOMPARE(whole.size(), QSize(64, 48));
            QVERIFY(!whole.isDamaged());
            QCOMPARE(whole.qImage().pixel(63, 47), qRgb(0, 0, 0));
            const QStringList keys = whole.qImage().textKeys();
            QVERIFY(!keys.isEmpty() && keys.size() < 40);
            QCOMPARE(whole.qImage().text(keys.first()), QString(7900000, QLatin1Char('a')));
            const QImage reduced = readReduced(png, QSize(16, 12));
            QCOMPARE(reduced.size(), QSize(16, 12));
        }
        // Held whole, the texts alone take 300 MB in libpng and twice that as the
        // picture's texts.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 250, qPrintable(QString::number(peak.aboveMb())));
    }

    void reducedReadRefusals()
    {
        const QByteArray png = libpngFile(QSize(40, 30), PNG_COLOR_TYPE_RGB, 8, false);
        QVERIFY(!readReduced(png, QSize(20, 15)).isNull());
        QVERIFY(readReduced(png, QSize(41, 30)).isNull());
        QVERIFY(readReduced(png, QSize(0, 10)).isNull());
        QVERIFY(readReduced(png.left(png.size() / 2), QSize(20, 15)).isNull());
        QByteArray garbled = png;
        garbled[png.indexOf("IDAT") + 20] = char(garbled.at(png.indexOf("IDAT") + 20) ^ 0x55);
        QVERIFY(readReduced(garbled, QSize(20, 15)).isNull());
        QVERIFY(readReduced(QByteArray("GIF89a") + png, QSize(2, 2)).isNull());
        const IMG::Png::Header header = [&] {
            QBuffer buffer;
            buffer.setData(libpngFile(QSize(9, 7), PNG_COLOR_TYPE_RGB, 8, true));
            buffer.open(QIODevice::ReadOnly);
            return IMG::Png::readHeader(&buffer);
        }();
        QCOMPARE(header.size, QSize(9, 7));
        QVERIFY(header.interlaced);

        const QByteArray flat = LvTest::flatPng(16384, 16384, 8192);
        QVERIFY(flat.size() < 1 << 20);
        const LvTest::PeakMemory peak;
        const QImage thumbnail = readReduced(flat, QSize(512, 512));
        QCOMPARE(thumbnail.size(), QSize(512, 512));
        QCOMPARE(thumbnail.pixel(511, 511), qRgb(0, 0, 0));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 32, qPrintable(QString::number(peak.aboveMb())));
    }
};

LV_TEST_CLASS(TstPng)
#include "tst_png.moc"
