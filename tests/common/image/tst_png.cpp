// The band PNG encoder of the project containers: what any reader reads back from
// it, across pixel formats, sizes that split unevenly into bands, and thread counts.
#include "LvTest.h"

#include "IMGImage.h"
#include "IMGPng.h"

#include <QBuffer>

#include <QtEndian>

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
};

LV_TEST_CLASS(TstPng)
#include "tst_png.moc"
