/*
 * Tests the PSD and PSB reader with documents assembled byte by byte in memory and with some
 * written by ImageMagick. A Psd value describes the header and layer section, psdPsdhandler turns
 * it and the image data into bytes, and samples16, runLength or psdPlanes can supply that data.
 * readPsd feeds such bytes straight to a QPsdHandler, while other tests go through files and
 * IMG::Image. The builders check nothing, so the Psd and the data must agree unless a test wants
 * them not to. Slots ending in _data fill the rows for the slot of the same name.
 */
#include "LvTest.h"

#include "IMGImage.h"
#include "ImageFixture.h"
#include "QPsdHandler.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QtEndian>

namespace {

// Appends in big-endian order, whatever the host: 258 becomes 01 02. The explicit length matters,
// because the bytes may be zero and must not end the string.
void put16(QByteArray &b, quint16 v)
{
    uchar n[2];
    qToBigEndian(v, n);
    b.append(reinterpret_cast<char *>(n), 2);
}

void put32(QByteArray &b, quint32 v)
{
    uchar n[4];
    qToBigEndian(v, n);
    b.append(reinterpret_cast<char *>(n), 4);
}

// The defaults describe one 8-bit RGB pixel, whose raw image data is three bytes, one per plane.
// The fields are written as they stand, without a range check, so that refused headers can be
// built too.
struct Psd
{
    // 1 is PSD and 2 is PSB, which widens the layer section's lengths to eight bytes and the
    // run-length row counts to four.
    int version = 1;
    // Counts the planes stored, including those beyond the colour planes.
    int channels = 3;
    int height = 1;
    int width = 1;
    int depth = 8;
    // Modes read here are 1 grey, 2 indexed, 3 RGB, 4 CMYK, 7 Multichannel, 8 duotone and 9 Lab; 5
    // and 10 are used as refused ones.
    int mode = 3;
    // 0 is raw and 1 is run-length; it only sets the field in the document, and the caller has to
    // pass image data in that form.
    int compression = 0;
    // For indexed documents this is the palette of 768 bytes; for duotone ones it is data the
    // reader shows no trace of.
    QByteArray colorData;
    // Without layers the layer section is empty; otherwise it holds a layer count
    // (negative: the composite has transparency) and no layer records.
    int layerCount = 0;
};

// A document with empty resources, the layer section above and the given image
// data (planes, or row counts and runs for compression 1).
QByteArray psdPsdhandler(const Psd &p, const QByteArray &imageData)
{
    QByteArray b("8BPS");
    put16(b, quint16(p.version));
    // Six reserved zero bytes, which put the channel count at offset 12 and end the fixed header
    // at 26 bytes.
    b.append(6, '\0');
    put16(b, quint16(p.channels));
    put32(b, quint32(p.height));
    put32(b, quint32(p.width));
    put16(b, quint16(p.depth));
    put16(b, quint16(p.mode));
    put32(b, quint32(p.colorData.size()));
    b += p.colorData;
    // The image resources section, present as a zero length.
    put32(b, 0);
    // A PSB length is 64 bits; the values written here fit in 32, so the upper half is zero. Only
    // the layer section's lengths go through this, as the colour data and resources keep four
    // bytes in both formats.
    auto putLength = [&](quint32 v) {
        if (p.version == 2)
            put32(b, 0);
        put32(b, v);
    };
    if (p.layerCount == 0) {
        putLength(0);
    } else {
        // The outer length covers the inner length field, the two-byte layer count and the
        // four-byte mask length: 4 + 2 + 4 = 10 for PSD, 8 + 2 + 4 = 14 for PSB. If it were off, a
        // reader skipping the section would look for the compression field in the wrong place.
        const quint32 lengthSize = p.version == 2 ? 8 : 4;
        putLength(lengthSize + 2 + 4); // layer info, then an empty global mask section
        putLength(2);
        // The count is a signed 16-bit number on disk, so -1 is stored as FF FF.
        put16(b, quint16(qint16(p.layerCount)));
        put32(b, 0);
    }
    put16(b, quint16(p.compression));
    return b + imageData;
}

// 16-bit samples, big-endian.
QByteArray samples16(const QList<int> &values)
{
    QByteArray b;
    for (int v : values)
        put16(b, quint16(v));
    return b;
}

// Run-length data for planes of one-row channels: row counts, then one literal run per row.
QByteArray runLength(const QList<QByteArray> &rows, bool psb = false)
{
    QByteArray counts, runs;
    for (const QByteArray &row : rows) {
        QByteArray run;
        run.append(char(row.size() - 1));
        run += row;
        if (psb)
            put32(counts, quint32(run.size()));
        else
            put16(counts, quint16(run.size()));
        runs += run;
    }
    return counts + runs;
}

// Returns a null image when the read fails, so callers can test isNull(). The handler is told
// "psd" even for PSB bytes; the format handed back is the one it holds after the read.
QImage readPsd(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    // setData has to come before open, since QBuffer ignores it on an open device.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPsdHandler handler;
    handler.setDevice(&buffer);
    handler.setFormat("psd");
    QImage image;
    if (!handler.read(&image))
        image = QImage();
    if (format)
        *format = handler.format();
    return image;
}

// Runs ImageMagick; the output path or empty.
QString magick(const QString &dir, const QStringList &args, const QString &name)
{
    const QString out = dir + "/" + name;
    QProcess p;
    p.start("convert", QStringList(args) << out);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return out;
}

// PackBits of one row: repeats for stretches of three or more, literals between.
QByteArray packBits(const QByteArray &row)
{
    QByteArray out;
    int i = 0;
    while (i < row.size()) {
        int n = 1;
        // Capped at 128, the longest repeat one header byte can express.
        while (i + n < row.size() && n < 128 && row.at(i + n) == row.at(i))
            ++n;
        if (n >= 3) {
            // A repeat of n is stored as 1 - n in a signed byte: 3 becomes -2 (FE) and 128 becomes
            // -127 (81). The value -128 is never produced.
            out.append(char(1 - n));
            out.append(row.at(i));
            i += n;
            continue;
        }
        n = 0;
        // The literal stops before the next three equal bytes or at 128. It takes at least one
        // byte, because three equal bytes at i would have gone to the repeat branch, so the outer
        // loop always advances. A pair of equal bytes stays in the literal, where it costs no more
        // than a repeat would.
        while (i + n < row.size() && n < 128
               && !(i + n + 2 < row.size() && row.at(i + n) == row.at(i + n + 1) && row.at(i + n) == row.at(i + n + 2)))
            ++n;
        out.append(char(n - 1));
        out += row.mid(i, n);
        i += n;
    }
    return out;
}

// The planes of a document of width x height, sample (x, y) of plane c varied in
// stretches, 8 or 16 bits; in rows of runs with their counts for compression 1.
QByteArray psdPlanes(const Psd &p, bool flat = false)
{
    // Row counts are collected plane by plane, channels x height of them, and must precede the
    // runs; for raw data this stays empty.
    QByteArray counts;
    QByteArray data;
    for (int c = 0; c < p.channels; ++c)
        for (int y = 0; y < p.height; ++y) {
            QByteArray row;
            for (int x = 0; x < p.width; ++x) {
                // The flat pattern is constant over squares of 64 x 64, which compresses well. The
                // other alternates four equal samples with four rising ones, so that a row holds
                // both repeats and literals: x 0 to 3 is y * 5 + c * 90, x 4 to 7 is x * 7 + y * 3
                // + c * 40.
                const int v = flat ? ((x >> 6) * 5 + (y >> 6) * 3 + c * 60) % 256
                                   : ((x / 4) % 2 ? (x * 7 + y * 3 + c * 40) : (y * 5 + c * 90)) % 256;
                row.append(char(v));
                // The low byte follows the high one and changes with x, so 16-bit rows are twice
                // as long and have few repeats.
                if (p.depth == 16)
                    row.append(char((x * 3 + c) & 255));
            }
            if (p.compression == 1) {
                const QByteArray runs = packBits(row);
                if (p.version == 2)
                    put32(counts, quint32(runs.size()));
                else
                    put16(counts, quint16(runs.size()));
                data += runs;
            } else {
                data += row;
            }
        }
    return counts + data;
}

} // namespace

// Lets a Psd be a test data column. The macro has to stand at global scope, after the type is
// complete.
Q_DECLARE_METATYPE(Psd)

class TstPsdHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void registeredAtStart()
    {
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QVERIFY(formats.contains("psd"));
        QVERIFY(formats.contains("psb"));
        // Found by content, with no format or extension given.
        QByteArray bytes = psdPsdhandler(Psd(), QByteArray("\x10\x20\x30", 3));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Asking for the format and the size must leave the device so that the read after them
        // still succeeds.
        QCOMPARE(reader.format(), QByteArray("psd"));
        QCOMPARE(reader.size(), QSize(1, 1));
        QCOMPARE(reader.read().pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    }

    void documentsFromImageMagick_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("tolerance");
        const QStringList gradient{"-size", "9x6", "gradient:#ff2010-#1040c0"};
        const QStringList opaqueFirst{"-size", "9x6", "gradient:#ff2010-#1040c0", "-depth", "8"};
        QTest::newRow("RGB 8-bit, run-length") << opaqueFirst << QStringList{"-compress", "RLE"} << 0;
        QTest::newRow("RGB 8-bit, raw") << opaqueFirst << QStringList{"-compress", "None"} << 0;
        QTest::newRow("RGB 16-bit") << gradient << QStringList{"-depth", "16"} << 1;

        QTest::newRow("grey 16-bit") << QStringList{"-size", "9x6", "gradient:black-white", "-colorspace", "Gray"}
                                     << QStringList{"-depth", "16"} << 1;
        QTest::newRow("indexed") << opaqueFirst << QStringList{"-type", "Palette"} << 0;
        QTest::newRow("CMYK 8-bit") << opaqueFirst << QStringList{"-colorspace", "CMYK", "-depth", "8"} << 2;
        QTest::newRow("CMYK 16-bit") << gradient << QStringList{"-colorspace", "CMYK", "-depth", "16"} << 2;
        // Lab through a plain square-root gamma and a D50 white: close, not exact.
        QTest::newRow("Lab 8-bit") << opaqueFirst << QStringList{"-colorspace", "Lab", "-depth", "8"} << 24;
        QTest::newRow("Lab 16-bit") << gradient << QStringList{"-colorspace", "Lab", "-depth", "16"} << 24;
        // A row of nine one-bit pixels takes two bytes, the second with one pixel and seven bits
        // of padding, so a reader that ignores the padding goes wrong from the second row on.
        QTest::newRow("bitmap, 9 wide") << QStringList{"-size", "9x6", "pattern:checkerboard"}
                                        << QStringList{"-type", "Bilevel", "-depth", "1"} << 0;
    }
    void documentsFromImageMagick()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, options);
        QFETCH(int, tolerance);
        // The reference goes through the same source and options as the document and is then
        // brought back to 8-bit sRGB, so that what the options themselves change in the picture is
        // in both and isn't counted as a difference.
        const QString reference = magick(mDir.path(), QStringList(source) << options << "-colorspace"
                                                                          << "sRGB"
                                                                          << "-depth"
                                                                          << "8",
                                         "reference.png");
        const QString path = magick(mDir.path(), QStringList(source) << options, "document.psd");
        // Without a working convert this fails the test instead of skipping it.
        QVERIFY(!reference.isEmpty() && !path.isEmpty());

        IMG::Image image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.format(), QStringLiteral("psd"));
        const QImage expected(reference);
        QCOMPARE(image.qImage().size(), expected.size());
        const int difference = ImageFixture::maxDifference(image.qImage(), expected);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    void headerRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rgb(3, '\x40');
        Psd p;
        QTest::newRow("signature") << QByteArray("8BPX") + psdPsdhandler(p, rgb).mid(4);
        p.version = 3;
        QTest::newRow("version 3") << psdPsdhandler(p, rgb);
        // Starting again from the defaults keeps the change of one row out of the next.
        p = Psd();
        p.channels = 0;
        QTest::newRow("no channels") << psdPsdhandler(p, QByteArray());
        p = Psd();
        p.width = 30001;
        // The planes are there in full, 3 x 30001 bytes, so the refusal can't come from missing
        // data. The limit for version 1 is 30000.
        QTest::newRow("PSD 30001 wide") << psdPsdhandler(p, QByteArray(3 * 30001, '\0'));
        p = Psd();
        p.height = 0;
        QTest::newRow("height 0") << psdPsdhandler(p, QByteArray());
        p = Psd();
        p.depth = 4;
        QTest::newRow("depth 4") << psdPsdhandler(p, rgb);
        p = Psd();
        p.depth = 32;
        QTest::newRow("depth 32") << psdPsdhandler(p, QByteArray(12, '\0'));
        p = Psd();
        p.mode = 5;
        QTest::newRow("mode 5") << psdPsdhandler(p, rgb);
        p = Psd();
        p.mode = 10;
        QTest::newRow("mode 10") << psdPsdhandler(p, rgb);
        p = Psd();
        p.compression = 2;
        QTest::newRow("zip") << psdPsdhandler(p, rgb);
        p = Psd();
        p.compression = 7;
        QTest::newRow("unknown compression") << psdPsdhandler(p, rgb);
        p = Psd();
        p.channels = 2;
        QTest::newRow("RGB with 2 channels") << psdPsdhandler(p, QByteArray(2, '\0'));
        p = Psd();
        p.mode = 4;
        p.depth = 16;
        QTest::newRow("CMYK 16-bit with 3 channels") << psdPsdhandler(p, QByteArray(6, '\0'));
        p = Psd();
        p.mode = 2;
        p.channels = 2;
        QTest::newRow("indexed with 2 channels") << psdPsdhandler(p, QByteArray(2, '\0'));
        p = Psd();
        QTest::newRow("one byte short") << psdPsdhandler(p, rgb.left(2));
        p = Psd();
        // One byte over the limit, and really present, so the length field and the data agree.
        p.colorData = QByteArray(int(QPsdHandler::kMaxColorModeData) + 1, '\0');
        QTest::newRow("oversized colour data") << psdPsdhandler(p, rgb);
        p = Psd();
        // Both sides are at the version 1 limit, and the planes would take 30000 x 30000 x 60000 =
        // 5.4e13 bytes, far more than 32 bits can count.
        p.width = p.height = 30000;
        p.channels = 60000;
        QTest::newRow("data past 2 GB") << psdPsdhandler(p, rgb);
        p = Psd();
        p.compression = 1;
        QTest::newRow("run-length, trailing bytes")
            << psdPsdhandler(p, runLength({"\x01", "\x02", "\x03"}) + QByteArray("\x00\x09", 2));
        // The last run keeps its header byte, which announces one literal, but loses the literal.
        QTest::newRow("run-length, run cut short") << psdPsdhandler(p, runLength({"\x01", "\x02", "\x03"}).chopped(1));
        // 81 is -127, a repeat of 128 copies, where a row is one pixel wide.
        QTest::newRow("run-length, repeat past the data")
            << psdPsdhandler(p, runLength({"\x01", "\x02"}) + QByteArray("\x81\x07", 2));
    }
    void headerRefusals()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(readPsd(bytes).isNull());
        // readPsd clears its image on failure, so it can't show whether the handler wrote to it.
        // This second read passes a filled image and expects it back unchanged.
        QImage untouched(2, 2, QImage::Format_RGB32);
        untouched.fill(Qt::green);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPsdHandler handler;
        handler.setDevice(&buffer);
        QImage image = untouched;
        QVERIFY(!handler.read(&image));
        QCOMPARE(image, untouched);
    }

    void largeDocuments()
    {
        // 30001 is within the limits of the large format, and a reader told "psd" switches.
        Psd p;
        p.version = 2;
        p.width = 30001;
        p.mode = 1;
        p.channels = 1;
        QByteArray format;
        const QImage wide = readPsd(psdPsdhandler(p, QByteArray(30001, '\x7f')), &format);
        QCOMPARE(wide.size(), QSize(30001, 1));
        QCOMPARE(format, QByteArray("psb"));
        // Its run-length row counts are four bytes wide.
        p.width = 2;
        p.compression = 1;
        QCOMPARE(readPsd(psdPsdhandler(p, runLength({QByteArray("\x05\x06", 2)}, true))).pixel(1, 0), qRgb(6, 6, 6));
    }

    void sixteenBitScaling()
    {
        Psd p;
        p.mode = 1;
        p.channels = 1;
        p.depth = 16;
        p.width = 4;
        // Samples are divided by 257 with the fraction dropped: 65535 gives 255, 257 gives 1 and
        // 32896 gives 128. 256 gives 0, which tells this apart from taking the high byte, where it
        // would be 1.
        const QImage grey = readPsd(psdPsdhandler(p, samples16({65535, 257, 256, 32896})));
        QCOMPARE(grey.format(), QImage::Format_RGB32);
        QCOMPARE(grey.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(grey.pixel(1, 0), qRgb(1, 1, 1));
        QCOMPARE(grey.pixel(2, 0), qRgb(0, 0, 0));
        QCOMPARE(grey.pixel(3, 0), qRgb(128, 128, 128));
    }

    // The stored colour is blended with white, so the expected one is (stored - (255 - alpha)) *
    // 255 / alpha. For 191 at alpha 128 that is 64 * 255 / 128 = 127.5, cut to 127. For 240 at
    // alpha 10 it is -5 * 25.5, below zero. Alpha 0 has nothing to divide by.
    void rgbaMatteRemoval_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("colour");
        QTest::newRow("opaque keeps its colour") << 77 << 255 << 77;
        QTest::newRow("half alpha, white") << 255 << 128 << 255;
        QTest::newRow("half alpha, grey") << 191 << 128 << 127;
        QTest::newRow("alpha 0 as stored") << 99 << 0 << 99;
        // Low alpha leaves the range: clamped instead of wrapping.
        QTest::newRow("low alpha, below range") << 240 << 10 << 0;
        QTest::newRow("low alpha, at white") << 255 << 10 << 255;
    }
    void rgbaMatteRemoval()
    {
        QFETCH(int, stored);
        QFETCH(int, alpha);
        QFETCH(int, colour);
        Psd p;
        p.channels = 4;
        // The negative count is what makes the fourth plane alpha; with 0 it would be an extra
        // channel and the picture opaque.
        p.layerCount = -1;
        QByteArray planes(3, char(stored));
        planes.append(char(alpha));
        const QImage image = readPsd(psdPsdhandler(p, planes));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgba(colour, colour, colour, alpha));
    }

    // A plane beyond the colour planes is transparency only when the document says
    // that its composite has some (a negative layer count); otherwise it is a spot
    // or saved-selection channel and the composite is opaque.
    void extraChannels_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("layerCount");
        QTest::addColumn<QRgb>("expected");
        const QRgb orange = qRgb(250, 120, 0);
        // The fourth sample is 0, so taking it for alpha by mistake would show at once as a fully
        // transparent pixel.
        const QList<int> rgbSpot{250, 120, 0, 0};
        QTest::newRow("RGB, no layers") << 1 << 3 << 8 << rgbSpot << 0 << orange;
        QTest::newRow("RGB, layers, no merged transparency") << 1 << 3 << 8 << rgbSpot << 2 << orange;
        QTest::newRow("RGB, two extra channels") << 1 << 3 << 8 << QList<int>{250, 120, 0, 0, 7} << 1 << orange;
        QTest::newRow("RGB, merged transparency") << 1 << 3 << 8 << rgbSpot << -2 << qRgba(250, 120, 0, 0);
        QTest::newRow("PSB RGB, no merged transparency") << 2 << 3 << 8 << rgbSpot << 1 << orange;
        QTest::newRow("PSB RGB, merged transparency") << 2 << 3 << 8 << rgbSpot << -1 << qRgba(250, 120, 0, 0);
        QTest::newRow("RGB 16-bit") << 1 << 3 << 16 << QList<int>{65535, 0, 257 * 9, 0} << 0 << qRgb(255, 0, 9);
        QTest::newRow("grey") << 1 << 1 << 8 << QList<int>{90, 0} << 1 << qRgb(90, 90, 90);
        // CMYK samples are stored inverted, 255 meaning no ink, so this pixel is white.
        QTest::newRow("CMYK") << 1 << 4 << 8 << QList<int>{255, 255, 255, 255, 0} << 0 << qRgb(255, 255, 255);
        QTest::newRow("Lab") << 1 << 9 << 8 << QList<int>{255, 128, 128, 0} << 0 << qRgb(255, 255, 255);
    }

    void extraChannels()
    {
        QFETCH(int, version);
        QFETCH(int, mode);
        QFETCH(int, depth);
        QFETCH(QList<int>, samples);
        QFETCH(int, layerCount);
        QFETCH(QRgb, expected);
        Psd p;
        p.version = version;
        p.mode = mode;
        p.depth = depth;
        p.channels = samples.size();
        p.layerCount = layerCount;
        QByteArray planes;
        for (int v : samples) {
            if (depth == 16)
                put16(planes, quint16(v));
            else
                planes.append(char(v));
        }
        const QImage image = readPsd(psdPsdhandler(p, planes));
        QVERIFY(!image.isNull());
        QCOMPARE(image.hasAlphaChannel(), qAlpha(expected) != 255);
        QCOMPARE(image.pixel(0, 0), expected);
    }

    // ImageMagick marks a composite with transparency by a negative layer count.
    void transparencyFromImageMagick()
    {
        // The channel setting limits the evaluation to alpha, and +channel lifts that limit again.
        // Half of 255 may land on 127 or 128, hence the tolerance of one level below.
        const QString path = magick(mDir.path(),
                                    {"-size", "9x6", "gradient:#ff2010-#1040c0", "-depth", "8", "-alpha", "set",
                                     "-channel", "A", "-evaluate", "set", "50%", "+channel"},
                                    "transparent.psd");
        QVERIFY(!path.isEmpty());
        const QImage image = IMG::Image(path).qImage();
        QVERIFY(image.hasAlphaChannel());
        QVERIFY2(qAbs(qAlpha(image.pixel(4, 3)) - 128) <= 1, qPrintable(QString::number(qAlpha(image.pixel(4, 3)))));
    }

    void inkDocuments()
    {
        // CMYK with no ink is white; a fifth channel is alpha.
        Psd p;
        p.mode = 4;
        p.channels = 4;
        QCOMPARE(readPsd(psdPsdhandler(p, QByteArray(4, '\xff'))).pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(readPsd(psdPsdhandler(p, QByteArray("\xff\xff\xff\x00", 4))).pixel(0, 0), qRgb(0, 0, 0));
        p.depth = 16;
        p.channels = 5;
        p.layerCount = -2;
        // Only magenta has full ink, which removes green; alpha is 65535, so there is no white to
        // take out of the colour.
        const QImage alpha = readPsd(psdPsdhandler(p, samples16({65535, 0, 65535, 65535, 65535})));
        QCOMPARE(alpha.format(), QImage::Format_ARGB32);
        QCOMPARE(alpha.pixel(0, 0), qRgba(255, 0, 255, 255));
        // Three Multichannel planes are cyan, magenta and yellow without black.
        p = Psd();
        p.mode = 7;
        p.channels = 3;
        const QImage cmy = readPsd(psdPsdhandler(p, QByteArray("\x00\xff\xff", 3)));
        QCOMPARE(cmy.format(), QImage::Format_RGB32);
        QCOMPARE(cmy.pixel(0, 0), qRgb(0, 255, 255));
    }

    void labDocuments()
    {
        Psd p;
        p.mode = 9;
        p.width = 2;
        // Planes of two samples each: lightness FF 00, then a and b at 80, their neutral value.
        // The pixels are therefore white and black.
        QImage lab = readPsd(psdPsdhandler(p, QByteArray("\xff\x00\x80\x80\x80\x80", 6)));
        QCOMPARE(lab.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(qGreen(lab.pixel(1, 0)), 0);
        p.channels = 4;
        p.width = 1;
        p.layerCount = -1;
        lab = readPsd(psdPsdhandler(p, QByteArray("\xff\x80\x80\x40", 4)));
        QCOMPARE(lab.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(lab.pixel(0, 0)), 0x40);
    }

    void indexedAndDuotone()
    {
        Psd p;
        p.mode = 2;
        p.channels = 1;
        p.width = 3;
        // The palette is planar: 256 reds, then 256 greens, then 256 blues, so colour i has its
        // parts at i, 256 + i and 512 + i.
        QByteArray palette(768, '\0');
        palette[1] = char(200);       // red of colour 1
        palette[256 + 2] = char(150); // green of colour 2
        p.colorData = palette;
        const QImage indexed = readPsd(psdPsdhandler(p, QByteArray("\x01\x02\x00", 3)));
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.pixel(0, 0), qRgb(200, 0, 0));
        QCOMPARE(indexed.pixel(1, 0), qRgb(0, 150, 0));
        p.mode = 8;
        // These twelve bytes are no palette; the samples are expected as plain grey.
        p.colorData = QByteArray("duotone inks");
        QCOMPARE(readPsd(psdPsdhandler(p, QByteArray("\x01\x02\x33", 3))).pixel(2, 0), qRgb(0x33, 0x33, 0x33));
    }

    void sizeOption()
    {
        Psd p;
        p.width = 7;
        p.height = 3;
        QByteArray bytes = psdPsdhandler(p, QByteArray(63, '\0'));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPsdHandler handler;
        handler.setDevice(&buffer);
        QVERIFY(handler.supportsOption(QImageIOHandler::Size));
        QVERIFY(!handler.supportsOption(QImageIOHandler::ScaledSize));
        QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(7, 3));
        // Asking for the size must not move the device, or a read that follows would start past
        // the signature.
        QCOMPARE(buffer.pos(), qint64(0));
        QVERIFY(!handler.option(QImageIOHandler::Gamma).isValid());

        // The same handler moves to a device with a wrong signature, so a size remembered from the
        // first one must not be given out for the second.
        QByteArray wrong = "8BPX" + bytes.mid(4);
        QBuffer other(&wrong);
        other.open(QIODevice::ReadOnly);
        handler.setDevice(&other);
        QVERIFY(!handler.option(QImageIOHandler::Size).isValid());
        QVERIFY(!handler.canRead());
        QVERIFY(!QPsdHandler::canRead(&other));
    }
    // The grid's thumbnail and the fitted view are the whole picture averaged over
    // their cells, within a level on the mean, for raw and run-length planes.
    void reducedReadsAgreeWithTheWhole_data()
    {
        QTest::addColumn<Psd>("document");
        // p carries its settings from row to row here, so a new row has to reset what it doesn't
        // want, as the PSB one does with the palette. 97 x 61 doesn't divide evenly into the
        // reduced sizes, so cells have fractional edges.
        Psd p;
        p.width = 97;
        p.height = 61;
        p.compression = 1;
        QTest::newRow("RGB, run-length") << p;
        p.compression = 0;
        QTest::newRow("RGB, raw") << p;
        p.channels = 4;
        p.layerCount = -1;
        p.compression = 1;
        QTest::newRow("RGBA, run-length") << p;
        p.layerCount = 0;
        p.channels = 5;
        QTest::newRow("RGB and two extra channels, run-length") << p;
        p.mode = 1;
        p.channels = 1;
        p.depth = 16;
        QTest::newRow("grey 16-bit, run-length") << p;
        p.depth = 8;
        p.mode = 4;
        p.channels = 4;
        p.compression = 0;
        QTest::newRow("CMYK, raw") << p;
        p.mode = 2;
        p.channels = 1;
        p.compression = 1;
        QByteArray palette;
        // Index i maps to i * 37 mod 256 in all three parts, since 256 * 37 is 0 mod 256.
        // Neighbouring indices thus have distant greys, and averaging indices instead of colours
        // would miss the tolerance.
        for (int i = 0; i < 768; ++i)
            palette.append(char((i * 37) % 256));
        p.colorData = palette;
        QTest::newRow("indexed, run-length") << p;
        p.version = 2;
        p.mode = 3;
        p.channels = 3;
        p.colorData.clear();
        QTest::newRow("PSB RGB, run-length") << p;
    }
    void reducedReadsAgreeWithTheWhole()
    {
        QFETCH(Psd, document);
        const QString path = ImageFixture::writeFile(mDir.path(), "rows.psd", psdPsdhandler(document, psdPlanes(document)));
        const IMG::Image whole(path);
        QVERIFY(!whole.isNull());
        QCOMPARE(whole.size(), QSize(document.width, document.height));
        const QImage grid = ImageFixture::gridRead(path, 32 * 20);
        QVERIFY(!grid.isNull());
        const double gridOff =
            ImageFixture::meanDifference(grid, ImageFixture::areaAverage(whole.qImage(), grid.size()));
        QVERIFY2(gridOff <= 1.0, qPrintable(QString::number(gridOff)));
        IMG::Image fitted;
        fitted.readFile(path, QSize(40, 40), 0);
        QCOMPARE(fitted.originalSize(), whole.size());
        QCOMPARE(fitted.size(), IMG::Image::targetSize(whole.size(), QSize(40, 40), 0));
        const double fittedOff
            = ImageFixture::meanDifference(fitted.qImage(), ImageFixture::areaAverage(whole.qImage(), fitted.size()));
        QVERIFY2(fittedOff <= 1.0, qPrintable(QString::number(fittedOff)));
        // The planes stand where their rows say, whatever the order of the reads.
        const int x = 13;
        const int y = 17;
        // Limited to plain 8-bit RGB, as alpha would change the colours by removing white and
        // other modes convert them. x = 13 lies in a rising stretch (13 / 4 = 3, odd), so the
        // samples are 142, 182 and 222.
        if (document.mode == 3 && document.depth == 8 && document.layerCount == 0)
            QCOMPARE(whole.qImage().pixel(x, y), qRgb((x * 7 + y * 3) % 256, (x * 7 + y * 3 + 40) % 256,
                                                     (x * 7 + y * 3 + 80) % 256));

        // A cut document is refused by every read.
        const QByteArray cut = LvTest::readFile(path).chopped(7);
        const QString cutPath = ImageFixture::writeFile(mDir.path(), "cut.psd", cut);
        QVERIFY(IMG::Image(cutPath).isNull());
        QVERIFY(ImageFixture::gridRead(cutPath, 32 * 20).isNull());
    }

    // A run-length document of 8192 x 8192 is reduced a row of each plane at a time:
    // the planes are 192 MB decoded and the whole picture 256 MB.
    void reducedRowsHoldTheirBudget()
    {
        Psd p;
        p.width = 8192;
        p.height = 8192;
        p.compression = 1;
        const QString path = ImageFixture::writeFile(mDir.path(), "large.psd", psdPsdhandler(p, psdPlanes(p, true)));
        // A flat row packs into 128 repeats of two bytes, 256 in all, so 3 x 8192 rows take about
        // 6 MB. This keeps the file itself small next to the decoded planes.
        QVERIFY(QFileInfo(path).size() < 16 << 20);
        // Made only after the document has been written: its bytes were temporaries of the
        // statement above and are gone by now.
        const LvTest::PeakMemory peak;
        IMG::Image fitted;
        fitted.readFile(path, QSize(256, 256), 0);
        const QImage grid = ImageFixture::gridRead(path, 256 * 256);
        // Where the peak can't be measured, the budget isn't checked but the pictures below still
        // are.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 24, qPrintable(QString::number(peak.aboveMb())));
        QCOMPARE(fitted.size(), QSize(256, 256));
        QCOMPARE(grid.size(), QSize(256, 256));
        // The cell of (100, 100) lies in one flat square.
        const int v = (3200 >> 6) * 5 + (3200 >> 6) * 3;
        QCOMPARE(grid.pixel(100, 100), qRgb(v % 256, (v + 60) % 256, (v + 120) % 256));
    }
};

// The class has Q_OBJECT in a source file, so its moc output is included at the end, after the
// class is defined.
LV_TEST_CLASS(TstPsdHandler)
#include "tst_psdhandler.moc"
