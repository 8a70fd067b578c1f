/*
 * Checks the Image value class end to end: sizes chosen for a box or a pixel budget, formats told
 * from content, refused input, reduced decoding, resolution, colour profiles, copying and
 * class-wide settings. Helpers in the unnamed namespace build the input in memory, so that
 * expected pixels and sizes can be worked out. A test feeds those bytes to an Image directly or
 * through a file in one shared temporary directory, then compares the result with the source or
 * with Qt's own decoding. Helpers that can fail return an empty array, which the tests using them
 * check before they trust a comparison.
 */
#include "LvTest.h"

#include "DotGif.h"
#include "IMGGif.h"
#include "IMGGifAnimation.h"
#include "IMGImage.h"
#include "HostileProject.h"
#include "ImageFixture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryFile>

#include <tiffio.h>

using IMG::Image;

namespace {

// The masks wrap red and green instead of clamping them: at x = 20 red is 260 & 255 = 4. The
// picture thus has sharp edges, good for exact comparison through lossless formats but a poor
// input for comparing two scaling filters, for which ramps serves.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 13) & 255, (y * 29) & 255, 90));
    return img;
}

QByteArray pngBytes(const QImage &img)
{
    return ImageFixture::encoded(img, "png");
}

// The CRC-32 that both PNG chunks and gzip trailers use, worked bit by bit without a table.
// hostileHeaderRefused needs it to re-sign an altered header and gzip to sign its data.
quint32 pngCrc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= uchar(ch);
        // The subtraction turns the lowest bit into a mask: 0 - 1 wraps to all ones and lets the
        // polynomial through, 0 - 0 stays zero and leaves a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A gzip file around data, from the raw deflate stream inside qCompress's output.
QByteArray gzip(const QByteArray &data)
{
    // qCompress puts a 4-byte length before a zlib stream, which itself has a 2-byte header and a
    // 4-byte checksum at its end. Gzip wants the bare deflate data between them: of 100 bytes, the
    // 90 from offset 6 on.
    const QByteArray z = qCompress(data, 9);
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += z.mid(4 + 2, z.size() - 4 - 2 - 4);
    const quint32 crc = pngCrc32(data);
    const quint32 size = quint32(data.size());
    // The gzip trailer is the checksum and then the uncompressed length, both with the lowest byte
    // first, the reverse of the order in a PNG chunk.
    for (quint32 v : {crc, size})
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Gentle ramps, which any two good reducers make nearly alike.
QImage ramps(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Integer division keeps the channels inside a byte, so no ramp wraps into an edge: the last
    // pixel of 640 x 480 gets red 254, green 254 and blue 186.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 127 / (w + h) + 60));
    return img;
}

// The mean difference of the channels of two pictures of one size, premultiplied.
using ImageFixture::meanDifference;

QByteArray gifBytes(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed write gives an empty array rather than a partial file, so a caller can tell it by
    // isEmpty().
    return IMG::Gif::write(img, false, &buffer) ? bytes : QByteArray();
}

// A TIFF written by libtiff itself: samples of the depth (8 or 16), with an
// unassociated alpha channel when asked, in strips of rowsPerStrip rows or in tiles
// of 32 x 32; a high-frequency pattern, on which a box and a bilinear reduction
// differ much.
QByteArray libtiffFile(const QSize &size, int channels, int depth, int rowsPerStrip, bool tiled)
{
    // Opened just to create the file and fix its name, then closed so that libtiff can open it by
    // that name. The object must live until the bytes are read back, since its destructor removes
    // the file.
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    file.close();
    TIFF *tiff = TIFFOpen(QFile::encodeName(file.fileName()).constData(), "w");
    if (!tiff)
        return QByteArray();
    const int w = size.width();
    const int h = size.height();
    // TIFFSetField takes variable arguments, so the compiler converts nothing to the type a tag
    // expects; the casts here and below supply it.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(depth));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Two channels are grey with alpha and four are RGB with alpha. The photometric tag covers one
    // or three of them, so the remaining sample has to be declared, as a count and a pointer to
    // its kind.
    if (channels == 4 || channels == 2) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const int bytes = depth / 8;
    // The factor 977 makes neighbours jump: in channel 0 of row 0, x = 0 gives 0 and x = 1 gives 7
    // * 977 % 256 = 183. For 16 bits, multiplying by 257 repeats the byte in both halves, 183
    // becoming 47031, so that cutting to the high byte gives 183 again.
    auto sample = [depth](int x, int y, int c) {
        const int v = ((x * (7 + c * 5) + y * (3 + c) + (x * y) % 17 + c * 31) * 977) % 256;
        return depth == 16 ? v * 257 : v;
    };
    // The pointer is the start of the row, not of the pixel; x is added here. 16-bit samples are
    // stored in the machine's own byte order, which is what libtiff expects from a caller.
    auto put = [&](uchar *row, int x, int y) {
        for (int c = 0; c < channels; ++c) {
            const int v = sample(x, y, c);
            uchar *at = row + (x * channels + c) * bytes;
            if (depth == 16)
                *reinterpret_cast<uint16_t *>(at) = uint16_t(v);
            else
                *at = uchar(v);
        }
    };
    bool ok = true;
    if (tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(32));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(32));
        std::vector<uchar> tile(size_t(32 * 32 * channels * bytes));
        // Tiles are cut from the whole picture, placed by TIFFWriteTile.
        std::vector<uchar> picture(size_t(w) * h * channels * bytes);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(picture.data() + size_t(y) * w * channels * bytes, x, y);
        // Steps over the tile origins; a 100 x 70 picture takes 4 x 3 tiles. A failed write clears
        // ok, which ends both loops.
        for (int ty = 0; ty < h && ok; ty += 32)
            for (int tx = 0; tx < w && ok; tx += 32) {
                // The buffer is reused, and a tile at the right or bottom edge is filled in part.
                // Without clearing, its padding would hold pixels of the tile before.
                std::fill(tile.begin(), tile.end(), 0);
                // The second bound stops at the picture's edge: in a 100 x 70 picture the tile at
                // (96, 64) gets 4 columns and 6 rows, although a full 32 x 32 tile is still
                // written.
                for (int y = 0; y < 32 && ty + y < h; ++y)
                    for (int x = 0; x < 32 && tx + x < w; ++x)
                        std::memcpy(tile.data() + (size_t(y) * 32 + x) * channels * bytes,
                                    picture.data() + (size_t(ty + y) * w + tx + x) * channels * bytes,
                                    size_t(channels * bytes));
                ok = TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        // The height need not be a multiple of this: 97 rows in strips of 7 make 13 full strips
        // and a last one of 6 rows. A value equal to the height gives a single strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
        std::vector<uchar> row(size_t(w) * channels * bytes);
        // Rows go out from top to bottom because libtiff compresses a strip as one running stream
        // and cannot go back within it.
        for (int y = 0; y < h && ok; ++y) {
            for (int x = 0; x < w; ++x)
                put(row.data(), x, y);
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    // Closing writes out the buffered data and the directory, so it has to come before the file is
    // read back. It also runs after a failed write, to release the handle.
    TIFFClose(tiff);
    return ok ? LvTest::readFile(file.fileName()) : QByteArray();
}

} // namespace

// The tests share mTmp, which is removed with the object. Files of the same name overwrite one
// another, as the rows of sizeRules do with their rules file, so a test writes what it reads
// before reading it.
class TstImage : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;


private Q_SLOTS:
    void emptyValue()
    {
        Image img;
        QVERIFY(img.isNull());
        QCOMPARE(img.format(), QString());
        QCOMPARE(img.originalSize(), QSize(0, 0));
        QCOMPARE(img.imageType(), Image::Normal);
        // An empty value still counts one image, and its MIME type is the bare prefix with no
        // format after it.
        QCOMPARE(img.imageCount(), 1);
        QCOMPARE(img.dpi(), QPoint(0, 0));
        QCOMPARE(img.duration(), qint64(0));
        QVERIFY(img.exif().empty());
        QCOMPARE(img.mimeType(), QString("image/"));
    }

    void sizeRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("budget");
        QTest::addColumn<QSize>("expected");
        // The kind serves three times: it picks the encoder, names the file's extension and is the
        // format expected back.
        for (const QString kind : {"png", "jpeg"}) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " box 0,0") << kind << QSize(0, 0) << 0u << QSize(300, 200);
            QTest::newRow(k + " box -1,-1") << kind << QSize(-1, -1) << 0u << QSize(300, 200);
            // A box limits the size when both of its sides are positive; one zero side leaves the
            // picture whole rather than shrinking it to nothing.
            QTest::newRow(k + " box 100,0 is none") << kind << QSize(100, 0) << 0u << QSize(300, 200);
            QTest::newRow(k + " box larger") << kind << QSize(1000, 1000) << 0u << QSize(300, 200);
            QTest::newRow(k + " box") << kind << QSize(150, 150) << 0u << QSize(150, 100);
            // The tighter side decides: 60 / 300 is less than 400 / 200, so the scale is 0.2 and
            // the height becomes 40.
            QTest::newRow(k + " tall box") << kind << QSize(60, 400) << 0u << QSize(60, 40);
            QTest::newRow(k + " budget exact") << kind << QSize() << 60000u << QSize(300, 200);
            // One pixel short of 300 x 200 the scale falls just below 1, and both sides round
            // down, to 299 x 199 or 59501 pixels. Rounding to nearest would give 300 x 200 and
            // exceed the budget.
            QTest::newRow(k + " budget one less") << kind << QSize() << 59999u << QSize(299, 199);
            // A quarter of the pixels is half of each side.
            QTest::newRow(k + " budget quarter") << kind << QSize() << 15000u << QSize(150, 100);
        }
    }
    void sizeRules()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, box);
        QFETCH(uint, budget);
        QFETCH(QSize, expected);
        const QImage src = pattern(300, 200);
        const QByteArray bytes = kind == "png" ? pngBytes(src) : ImageFixture::encode(src);
        const QString path = ImageFixture::writeFile(mTmp.path(), "rules." + kind, bytes);

        Image fromMem;
        Image fromFile;
        // The type of the second argument picks the overload, an unsigned pixel budget or a QSize
        // box. A budget of 0 marks the rows that test a box.
        if (budget) {
            fromMem.readMem(bytes, budget, 0);
            fromFile.readFile(path, budget, 0);
        } else {
            fromMem.readMem(bytes, box, 0);
            fromFile.readFile(path, box, 0);
        }
        for (const Image &img : {fromMem, fromFile}) {
            QCOMPARE(img.size(), expected);
            QCOMPARE(img.originalSize(), QSize(300, 200));
            QCOMPARE(img.format(), kind);
            QCOMPARE(img.imageType(), Image::Normal);
            QCOMPARE(img.imageCount(), 1);
        }
    }

    void constructors()
    {
        const QImage src = pattern(40, 30);
        const QString path = ImageFixture::writeFile(mTmp.path(), "c.png", pngBytes(src));
        const Image byPath(path);
        QCOMPARE(byPath.qImage().convertToFormat(QImage::Format_RGB32), src);
        QCOMPARE(byPath.mimeType(), QString("image/png"));
        const Image byBytes(pngBytes(src));
        QCOMPARE(byBytes.size(), QSize(40, 30));

        QImage px = src;
        // 11811 dots per metre are 299.9994 per inch and 3937 are 99.9998, so the expected 300 and
        // 100 also show that the conversion rounds instead of cutting.
        px.setDotsPerMeterX(11811); // 300 dpi
        px.setDotsPerMeterY(3937);  // 100 dpi
        const Image wrapped(px);
        QCOMPARE(wrapped.format(), QString("jpeg"));
        QCOMPARE(wrapped.imageCount(), 1);
        QCOMPARE(wrapped.originalSize(), QSize(40, 30));
        QCOMPARE(wrapped.dpi(), QPoint(300, 100));
        Image given;
        given.readQImage(src, QSize(4000, 3000));
        QCOMPARE(given.originalSize(), QSize(4000, 3000));
        // A size with a negative side is not taken as the original size; the picture's own size
        // stands in for it.
        given.readQImage(src, QSize(-1, 5));
        QCOMPARE(given.originalSize(), QSize(40, 30));
    }

    void jpegByPath()
    {
        ImageFixture::Options o;
        o.densityUnit = 1;
        o.density = 240;
        const QString path = ImageFixture::writeFile(mTmp.path(), "photo.JPG", ImageFixture::encode(pattern(64, 32), o));
        Image img(path);
        QVERIFY(!img.isNull());
        QCOMPARE(img.format(), QString("jpeg"));
        QCOMPARE(img.dpi(), QPoint(240, 240));
        QCOMPARE(img.size(), QSize(64, 32));
        // Content decides, not the name.
        const QString misnamed = ImageFixture::writeFile(mTmp.path(), "photo.png", ImageFixture::encode(pattern(64, 32)));
        QCOMPARE(Image(misnamed).format(), QString("jpeg"));
    }

    void failures()
    {
        QVERIFY(Image(mTmp.path() + "/missing.png").isNull());
        QVERIFY(Image(ImageFixture::writeFile(mTmp.path(), "text.png", "hello, not an image")).isNull());
        QVERIFY(Image(QByteArray("x")).isNull());
        QVERIFY(Image(QByteArray()).isNull());
        QVERIFY(Image(ImageFixture::writeFile(mTmp.path(), "empty.jpg", QByteArray())).isNull());
        // A read that fails leaves the value empty, whatever it held before.
        Image img(pngBytes(pattern(10, 10)));
        QVERIFY(!img.isNull());
        // The first two bytes are enough to recognise JPEG, but no picture follows. The value
        // therefore ends up null while still naming the format it found.
        img.readMem(QByteArray("\xFF\xD8junk", 6), 0u, 0);
        QVERIFY(img.isNull());
        QCOMPARE(img.format(), QString("jpeg"));
        // A project file (any case of the extension) is never handed to another decoder.
        QVERIFY(Image(ImageFixture::writeFile(mTmp.path(), "picture.LVQPRJ", pngBytes(pattern(10, 10)))).isNull());
    }

    void hostileHeaderRefused()
    {
        // A well-formed PNG header claiming 20000 x 20000 pixels over a few bytes of
        // data is refused before decoding.
        QByteArray png = pngBytes(pattern(4, 4));
        const int ihdr = png.indexOf("IHDR");
        QVERIFY(ihdr > 0);
        // After the four letters of the chunk type come width and height, four bytes each with the
        // highest first: 0x4E20 is 20000.
        png.replace(ihdr + 4, 8, QByteArray("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8));
        // The checksum covers the type and the 13 data bytes, 17 in all, and is stored right after
        // them. Left stale, it would have the header refused as corrupt, and the test would not
        // reach the size check.
        const quint32 crc = pngCrc32(png.mid(ihdr, 17));
        for (int i = 0; i < 4; ++i)
            png[ihdr + 17 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
        QBuffer probe(&png);
        // Qt accepts the header and reports its size, so the null image below comes from the
        // refusal of that size and not from a malformed file.
        QCOMPARE(QImageReader(&probe).size(), QSize(20000, 20000));
        Image img(png);
        QVERIFY(img.isNull());
        QCOMPARE(img.originalSize(), QSize(20000, 20000));
        QCOMPARE(img.format(), QString("png"));
    }

    void deepFormatsNormalised_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expected");
        QTest::newRow("png rgba64") << "png" << int(QImage::Format_RGBA64) << int(QImage::Format_ARGB32);
        QTest::newRow("png rgbx64") << "png" << int(QImage::Format_RGBX64) << int(QImage::Format_RGB32);
        QTest::newRow("png grey16") << "png" << int(QImage::Format_Grayscale16) << int(QImage::Format_Grayscale8);
        QTest::newRow("tiff rgba64") << "tiff" << int(QImage::Format_RGBA64) << int(QImage::Format_ARGB32);
        QTest::newRow("tiff rgbx64") << "tiff" << int(QImage::Format_RGBX64) << int(QImage::Format_RGB32);
    }
    void deepFormatsNormalised()
    {
        QFETCH(QString, ext);
        QFETCH(int, format);
        QFETCH(int, expected);
        QImage deep = pattern(20, 10).convertToFormat(QImage::Format(format));
        const QString path = mTmp.path() + "/deep." + ext;
        QVERIFY(deep.save(path));
        QImageReader probe(path);
        // Without this check a writer that stored 8 bits would let the test pass with nothing to
        // normalise.
        QCOMPARE(int(probe.imageFormat()), format); // the file really is 16-bit
        Image img(path);
        QCOMPARE(int(img.qImage().format()), expected);
        // QImage::pixel gives 8 bits a channel for deep formats too, so both sides compare at the
        // same depth.
        QCOMPARE(img.qImage().pixel(7, 3), deep.pixel(7, 3));
    }

    // The stream read makes a smaller picture while it decodes for JPEG, PNG, WebP
    // and GIF; what comes out is Qt's whole picture of the same bytes reduced, within
    // what two smooth reductions differ by (on average: the neighbours of a dithered
    // GIF differ much, and a box and a bilinear filter weigh them differently).
    void reducedReadsMatchTheWholePicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        const QImage source = ramps(640, 480);
        QTest::newRow("jpeg") << ImageFixture::encode(source) << "jpeg";
        QTest::newRow("png") << pngBytes(source) << "png";
        QTest::newRow("webp") << ImageFixture::encoded(source, "WEBP") << "webp";
        QTest::newRow("gif") << gifBytes(source) << "gif";
    }
    void reducedReadsMatchTheWholePicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QVERIFY(!bytes.isEmpty());
        // The reference is decoded from the same bytes rather than taken from the source picture,
        // so JPEG loss and GIF dithering are on both sides and the difference is that of the
        // reduction.
        QImage whole;
        QVERIFY(whole.loadFromData(bytes));
        // The boxes ask for different reductions: a quarter (160 x 120), an uneven one bound by
        // the height (133 x 100, cut from 133.3) and a mild one (480 x 360).
        for (const QSize box : {QSize(160, 160), QSize(333, 100), QSize(480, 470)}) {
            Image image;
            image.readMem(bytes, box, 0);
            QCOMPARE(image.format(), format);
            QCOMPARE(image.originalSize(), QSize(640, 480));
            const QSize target = QSize(640, 480).scaled(box, Qt::KeepAspectRatio);
            QCOMPARE(image.size(), target);
            const QImage expected = whole.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double difference = meanDifference(image.qImage(), expected);
            QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
        }
    }

    // An animation whose first frame is a pixel at an odd place of its canvas: the
    // rounding of its rectangle at the reduced scale does not refuse the file.
    void aTinyFirstFrameOfAnAnimation()
    {
        const QByteArray bytes = LvTest::animatedWebp(QSize(7, 7), 2, qRgb(200, 40, 10), 1, QPoint(2, 2));
        QVERIFY(!bytes.isEmpty());
        Image image;
        // At a scale of 3/7 the one-pixel frame is 0.43 of a pixel wide and its offset of 2 falls
        // at 0.86, so careless rounding could leave it empty or misplaced.
        image.readMem(bytes, QSize(3, 3), 0);
        QCOMPARE(image.format(), QStringLiteral("webp"));
        QCOMPARE(image.size(), QSize(3, 3));
    }

    // A TIFF stored in strips or tiles is reduced band by band: each pixel the mean of
    // its cell of Qt's whole picture (within a level, libtiff premultiplying alpha and
    // cutting 16-bit samples its own way); one whose single strip is the whole picture
    // is read whole and scaled.
    void tiffBandsAverageTheCells_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bands");
        QTest::newRow("RGB in strips of 7 rows") << libtiffFile(QSize(131, 97), 3, 8, 7, false) << true;
        QTest::newRow("RGB in tiles") << libtiffFile(QSize(100, 70), 3, 8, 0, true) << true;
        QTest::newRow("RGBA, alpha not premultiplied") << libtiffFile(QSize(90, 60), 4, 8, 16, false) << true;
        QTest::newRow("grey of 16 bits") << libtiffFile(QSize(64, 64), 1, 16, 5, false) << true;
        QTest::newRow("one strip, read whole") << libtiffFile(QSize(80, 50), 3, 8, 50, false) << false;
    }
    void tiffBandsAverageTheCells()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bands);
        QVERIFY(!bytes.isEmpty());
        QImage whole;
        QVERIFY(whole.loadFromData(bytes));
        // Dividing a QSize rounds to nearest, so 131 x 97 gives a box of 44 x 32. The expected
        // size comes from the class's own rule, as this test is about the pixels.
        const QSize target = Image::targetSize(whole.size(), whole.size() / 3, 0);
        Image image;
        image.readMem(bytes, whole.size() / 3, 0);
        QCOMPARE(image.format(), QStringLiteral("tiff"));
        QCOMPARE(image.originalSize(), whole.size());
        QCOMPARE(image.size(), target);
        // The picture of a single strip is scaled by another filter than the cell mean, and on
        // this high-frequency pattern the two differ widely, so its size and format are what is
        // checked.
        if (!bands)
            return;
        QVERIFY2(ImageFixture::maxDifference(image.qImage(), ImageFixture::areaAverage(whole, target)) <= 1,
                 qPrintable(QString::number(ImageFixture::maxDifference(image.qImage(),
                                                                        ImageFixture::areaAverage(whole, target)))));
    }

    // A GIF screen above what the frames store composes comes at the largest size of
    // its aspect within it, its frames counted, however it is asked for.
    void gifScreenHeldToTheStore()
    {
        const QString path = LvTest::writeDotGif(mTmp.path() + "/screen.gif", QSize(16384, 8192), 3);
        QVERIFY(!path.isEmpty());
        const Image image(path);
        QCOMPARE(image.originalSize(), QSize(16384, 8192));
        // The pixels are held to the canvas limit, while the original size still tells the full
        // screen, both here and in the read of the size alone.
        QCOMPARE(image.size(), IMG::GifAnimation::fitted(QSize(16384, 8192)));
        QVERIFY(qint64(image.size().width()) * image.size().height() <= IMG::GifAnimation::kMaxCanvasPixels);
        QCOMPARE(image.imageCount(), 3);
        QCOMPARE(image.format(), QStringLiteral("gif"));
        QCOMPARE(Image::imageSizeFromPath(path), QSize(16384, 8192));
    }

    void svgz()
    {
        const QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                             "<rect width='40' height='20' fill='red'/></svg>");
        Image plain(ImageFixture::writeFile(mTmp.path(), "a.svg", svg));
        QCOMPARE(plain.format(), QString("svg"));
        QCOMPARE(plain.size(), QSize(40, 20));
        // The format is that of the content inside, so the compressed file reports svg just as the
        // plain one does.
        Image zipped(ImageFixture::writeFile(mTmp.path(), "a.svgz", gzip(svg)));
        QCOMPARE(zipped.format(), QString("svg"));
        QCOMPARE(zipped.size(), QSize(40, 20));
        // Vector sources are rendered at the box size, never above their own.
        Image boxed;
        boxed.readFile(ImageFixture::writeFile(mTmp.path(), "b.svg", svg), QSize(20, 20), 0);
        QCOMPARE(boxed.size(), QSize(20, 10));
        QCOMPARE(boxed.originalSize(), QSize(40, 20));
    }

    void dpiAndProfile()
    {
        Image img(pattern(10, 10));
        // Values that are zero or negative fall back to 72 on their axis.
        img.setDpi(0, -5);
        QCOMPARE(img.dpi(), QPoint(72, 72));
        QCOMPARE(img.qImage().dotsPerMeterX(), int(72 * 100 / 2.54));
        img.setDpi(QPoint(300, 150));
        QCOMPARE(img.dpi(), QPoint(300, 150));
        QCOMPARE(img.qImage().dotsPerMeterY(), int(150 * 100 / 2.54));

        QByteArray profile(8, '\0');
        // An ICC profile begins with its own length in four bytes, highest first. Setting the
        // fourth to 8 makes the claim match the 8 bytes here, which is what gets it accepted.
        profile[3] = 8;
        img.setIccProfile(profile);
        QCOMPARE(img.iccProfile(), profile);
        // Clearing drops the picture but keeps the profile.
        img.clear();
        QCOMPARE(img.iccProfile(), profile);
        QVERIFY(img.isNull());
        // Three bytes cannot hold the length field. The refused profile also removes the one set
        // before, rather than leaving it in place.
        img.setIccProfile(QByteArray("\0\0\0", 3));
        QVERIFY(img.iccProfile().isEmpty());
        img.setIccProfile(profile);
        QByteArray lying = profile;
        // The claim is now 9 over 8 bytes. The good profile is set again first, so that an empty
        // result shows it was removed.
        lying[3] = 9;
        img.setIccProfile(lying);
        QVERIFY(img.iccProfile().isEmpty());
    }

    void valueSemantics()
    {
        Image a(pattern(8, 8));
        Image b = a;
        b.setFormat("png");
        b.setDuration(5);
        QCOMPARE(a.format(), QString("jpeg"));
        QCOMPARE(a.duration(), qint64(0));

        const QVariant v = QVariant::fromValue(b);
        // Looking the type up by name must find the same id as the compile-time one, which shows
        // it is registered under its qualified name.
        QCOMPARE(QMetaType::type("IMG::Image"), qMetaTypeId<IMG::Image>());
        QCOMPARE(v.value<IMG::Image>().format(), QString("png"));

        // Copies travel to another thread and back.
        Image result;
        // The lambda writes result by reference, so it may be read after wait() has returned and
        // not before. The thread has no parent and is deleted by hand. The copy is read anew at 6
        // x 3, while the source stays 8 x 8.
        QThread *t = QThread::create([&] {
            Image mine = a;
            mine.readMem(pngBytes(pattern(12, 6)), QSize(6, 6), 0);
            result = mine;
        });
        t->start();
        t->wait();
        delete t;
        QCOMPARE(result.size(), QSize(6, 3));
        QCOMPARE(a.size(), QSize(8, 8));
    }

    void classSettings()
    {
        // These settings belong to the class and outlive the test, so both are put back to their
        // defaults; otherwise later tests in the same process would run with them changed.
        QCOMPARE(Image::backgroundColorForNTF(), QColor(Qt::white));
        Image::setBackgroundColorForNTF(QColor(1, 2, 3));
        QCOMPARE(Image::backgroundColorForNTF(), QColor(1, 2, 3));
        Image::setBackgroundColorForNTF(Qt::white);
        QCOMPARE(Image::iccPath(), QString());
        Image::setIccPath(":/res/icc");
        QCOMPARE(Image::iccPath(), QString(":/res/icc"));
        Image::setIccPath(QString());
    }
};

LV_TEST_CLASS(TstImage)
#include "tst_image.moc"
