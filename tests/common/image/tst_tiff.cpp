// The TIFF reader: the whole picture (the viewer's read) against the samples the
// file was written with, the reduced one (the grid's and the fitted view's) against
// the whole one averaged here; damaged strips in both; and what a reduced read of a
// picture in one strip or one tile holds.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "ImageFixture.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <tiffio.h>

using IMG::Image;

namespace {

// A sample of channel c at (x, y), 0..255, varied from pixel to pixel; or flat over
// squares of 64, which deflate packs into a small file.
int tiffLevel(int x, int y, int c, bool flat = false)
{
    if (flat)
        return ((x >> 6) * 3 + (y >> 6) * 5 + c * 40) % 256;
    return ((x * (7 + c * 5) + y * (3 + c) + (x * y) % 17 + c * 31) * 977) % 256;
}

// What a file is written as.
struct TiffShape
{
    QSize size;
    uint16_t photometric = PHOTOMETRIC_RGB;
    int colours = 3;
    int bits = 8;
    uint16_t alpha = 0; // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA, 0 for none
    bool planar = false;
    int rowsPerStrip = 0; // 0: the whole picture in one strip
    int tile = 0;         // tiles of tile x tile instead of strips
    QByteArray icc;
    uint16_t compression = COMPRESSION_ADOBE_DEFLATE;
    bool flat = false;
};

int tiffSamples(const TiffShape &s)
{
    return s.colours + (s.alpha ? 1 : 0);
}

// The tiffStored value of channel c at (x, y) at the shape's depth: 8-bit levels scaled
// up to 16 bits, cut down to a grey of 1 to 7 bits; premultiplied colours under an
// associated alpha.
int tiffStored(const TiffShape &s, int x, int y, int c)
{
    int v = tiffLevel(x, y, c, s.flat);
    if (s.alpha == EXTRASAMPLE_ASSOCALPHA && c < s.colours)
        v = v * tiffLevel(x, y, s.colours, s.flat) / 255;
    if (s.bits < 8)
        return v >> (8 - s.bits);
    return s.bits == 16 ? v * 257 : v;
}

QRgb tiffPaletteColour(int i)
{
    return qRgb(i, 255 - i, (i * 7) % 256);
}

// The picture the samples stand for, in sRGB when the file carries no profile.
QImage tiffPicture(const TiffShape &s)
{
    QImage image(s.size, s.alpha == EXTRASAMPLE_ASSOCALPHA ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_ARGB32);
    const int top = (1 << qMin(s.bits, 8)) - 1;
    for (int y = 0; y < s.size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < s.size.width(); ++x) {
            const auto at = [&](int c) {
                const int v = tiffStored(s, x, y, c);
                return s.bits == 16 ? v / 257 : s.bits < 8 ? qRound(v * 255.0 / top) : v;
            };
            const int a = s.alpha ? at(s.colours) : 255;
            if (s.photometric == PHOTOMETRIC_PALETTE)
                row[x] = tiffPaletteColour(at(0));
            else if (s.colours == 1)
                row[x] = qRgba(at(0), at(0), at(0), a);
            else
                row[x] = qRgba(at(0), at(1), at(2), a);
        }
    }
    return image;
}

// sRGB's encoding of a linear tiffLevel: what a linear-light profile's pixels become.
int srgbOfLinear(int v)
{
    const double l = v / 255.0;
    const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return qBound(0, int(std::lround(e * 255)), 255);
}

QString writeTiff(const QString &path, const TiffShape &s)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return QString();
    const int w = s.size.width();
    const int h = s.size.height();
    const int n = tiffSamples(s);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(s.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(n));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, s.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, s.compression);
    if (s.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    if (s.alpha)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &s.alpha);
    if (!s.icc.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(s.icc.size()), s.icc.constData());
    std::vector<uint16_t> map(256 * 3);
    if (s.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            map[size_t(i)] = uint16_t(qRed(tiffPaletteColour(i)) * 257);
            map[size_t(256 + i)] = uint16_t(qGreen(tiffPaletteColour(i)) * 257);
            map[size_t(512 + i)] = uint16_t(qBlue(tiffPaletteColour(i)) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    // A run of pixels of the planes asked (all, or one), packed at the depth.
    const auto pack = [&](uchar *out, int x0, int y, int count, int plane) {
        const int per = s.planar ? 1 : n;
        int bit = 0;
        for (int x = x0; x < x0 + count; ++x)
            for (int k = 0; k < per; ++k) {
                const int v = tiffStored(s, x, y, s.planar ? plane : k);
                if (s.bits == 16) {
                    const uint16_t word = uint16_t(v);
                    std::memcpy(out + bit / 8, &word, 2);
                } else if (s.bits == 8) {
                    out[bit / 8] = uchar(v);
                } else {
                    // The highest bit first; a sample of 3, 5 or 7 bits may cross a byte.
                    for (int b = 0; b < s.bits; ++b) {
                        if (v & (1 << (s.bits - 1 - b)))
                            out[(bit + b) / 8] = uchar(out[(bit + b) / 8] | (0x80 >> ((bit + b) % 8)));
                    }
                }
                bit += s.bits;
            }
    };
    const int planes = s.planar ? n : 1;
    bool ok = true;
    if (s.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(s.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(s.tile));
        const tmsize_t tileRow = TIFFTileRowSize(tiff);
        std::vector<uchar> tile(size_t(TIFFTileSize(tiff)));
        for (int p = 0; p < planes && ok; ++p)
            for (int ty = 0; ty < h && ok; ty += s.tile)
                for (int tx = 0; tx < w && ok; tx += s.tile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < qMin(h, ty + s.tile); ++y)
                        pack(tile.data() + size_t(y - ty) * size_t(tileRow), tx, y, qMin(s.tile, w - tx), p);
                    ok = TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)) >= 0;
                }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(s.rowsPerStrip > 0 ? s.rowsPerStrip : h));
        std::vector<uchar> row(size_t(TIFFScanlineSize(tiff)));
        for (int p = 0; p < planes && ok; ++p)
            for (int y = 0; y < h && ok; ++y) {
                std::fill(row.begin(), row.end(), 0);
                pack(row.data(), 0, y, w, p);
                ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(p)) >= 0;
            }
    }
    TIFFClose(tiff);
    return ok ? path : QString();
}

// The values of a tag of the first directory of a little-endian file, short or
// long, and where they lie.
struct TiffEntry
{
    qint64 at = -1;
    int width = 4;
    QList<quint32> values;
};

TiffEntry tiffLongTag(const QByteArray &file, quint16 tag)
{
    TiffEntry entry;
    const auto u16 = [&](qint64 i) { return qFromLittleEndian<quint16>(file.constData() + i); };
    const auto u32 = [&](qint64 i) { return qFromLittleEndian<quint32>(file.constData() + i); };
    const quint32 ifd = u32(4);
    for (int i = 0; i < u16(ifd); ++i) {
        const qint64 e = ifd + 2 + 12 * i;
        if (u16(e) != tag || (u16(e + 2) != TIFF_LONG && u16(e + 2) != TIFF_SHORT))
            continue;
        entry.width = u16(e + 2) == TIFF_LONG ? 4 : 2;
        const quint32 count = u32(e + 4);
        entry.at = count * entry.width <= 4 ? e + 8 : u32(e + 8);
        for (quint32 k = 0; k < count; ++k)
            entry.values << (entry.width == 4 ? u32(entry.at + 4 * k) : u16(entry.at + 2 * k));
    }
    return entry;
}

void setTiffLong(QByteArray &file, const TiffEntry &entry, int index, quint32 value)
{
    uchar *at = reinterpret_cast<uchar *>(file.data() + entry.at + entry.width * index);
    if (entry.width == 4)
        qToLittleEndian(value, at);
    else
        qToLittleEndian(quint16(qMin<quint32>(value, 0xffff)), at);
}

} // namespace

Q_DECLARE_METATYPE(TiffShape)

class TstTiff : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    // The viewer's whole picture holds the file's samples (after its profile, in
    // sRGB); the grid's gridRead and the fitted view are that picture averaged over
    // their cells, within a tiffLevel on the mean.
    void fullAndReducedReadsAgree_data()
    {
        QTest::addColumn<TiffShape>("shape");
        QTest::addColumn<int>("tolerance");
        TiffShape s;
        s.size = QSize(131, 97);
        s.rowsPerStrip = 7;
        QTest::newRow("RGB, strips of 7 rows") << s << 0;
        s.rowsPerStrip = 0;
        QTest::newRow("RGB, one strip") << s << 0;
        s.tile = 32;
        QTest::newRow("RGB, tiles") << s << 0;
        s.bits = 16;
        s.planar = true;
        QTest::newRow("RGB 16-bit, planes apart, tiles") << s << 0;
        s.tile = 0;
        QTest::newRow("RGB 16-bit, planes apart, one strip each") << s << 0;
        s.rowsPerStrip = 5;
        QTest::newRow("RGB 16-bit, planes apart, strips") << s << 0;
        s = TiffShape();
        s.size = QSize(90, 61);
        s.rowsPerStrip = 16;
        s.alpha = EXTRASAMPLE_UNASSALPHA;
        QTest::newRow("RGBA, alpha not premultiplied") << s << 0;
        s.alpha = EXTRASAMPLE_ASSOCALPHA;
        QTest::newRow("RGBA, premultiplied") << s << 0;
        s = TiffShape();
        s.size = QSize(77, 64);
        s.photometric = PHOTOMETRIC_MINISBLACK;
        s.colours = 1;
        s.alpha = EXTRASAMPLE_UNASSALPHA;
        QTest::newRow("grey and alpha, one strip") << s << 0;
        s.planar = true;
        s.bits = 16;
        QTest::newRow("grey and alpha 16-bit, planes apart") << s << 0;
        s.alpha = 0;
        s.planar = false;
        s.tile = 64;
        QTest::newRow("grey 16-bit, one tile") << s << 0;
        s.tile = 0;
        s.bits = 4;
        s.rowsPerStrip = 9;
        QTest::newRow("grey of 4 bits") << s << 0;
        // Depths that do not divide a byte, a sample crossing from one into the next.
        for (const int bits : {3, 5, 7}) {
            s.bits = bits;
            QTest::newRow(qPrintable(QStringLiteral("grey of %1 bits").arg(bits))) << s << 0;
        }
        s.bits = 5;
        s.tile = 32;
        QTest::newRow("grey of 5 bits, tiles") << s << 0;
        s.tile = 0;
        s.bits = 8;
        s.photometric = PHOTOMETRIC_PALETTE;
        QTest::newRow("palette") << s << 0;
        s = TiffShape();
        s.size = QSize(120, 80);
        s.icc = ImageFixture::linearRgbProfile();
        s.rowsPerStrip = 8;
        QTest::newRow("RGB in a linear profile") << s << 2;
    }
    void fullAndReducedReadsAgree()
    {
        QFETCH(TiffShape, shape);
        QFETCH(int, tolerance);
        const QString path = writeTiff(mDir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".tif"), shape);
        QVERIFY(!path.isEmpty());
        QImage truth = tiffPicture(shape);
        if (!shape.icc.isEmpty()) {
            for (int y = 0; y < truth.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(truth.scanLine(y));
                for (int x = 0; x < truth.width(); ++x)
                    row[x] = qRgb(srgbOfLinear(qRed(row[x])), srgbOfLinear(qGreen(row[x])),
                                  srgbOfLinear(qBlue(row[x])));
            }
        }

        const Image whole(path);
        QCOMPARE(whole.format(), QStringLiteral("tiff"));
        QCOMPARE(whole.size(), shape.size);
        QVERIFY(!whole.isDamaged());
        QCOMPARE(whole.qImage().hasAlphaChannel(), shape.alpha != 0);
        QVERIFY(!whole.qImage().colorSpace().isValid());
        const int off = ImageFixture::maxDifference(whole.qImage(), truth);
        QVERIFY2(off <= tolerance, qPrintable(QString::number(off)));

        const QSize target = Image::targetSize(shape.size, shape.size / 3, 0);
        QSize original;
        bool damaged = true;
        const QImage grid
            = ImageFixture::gridRead(path, unsigned(target.width() * target.height()), &original, &damaged);
        QCOMPARE(original, shape.size);
        QVERIFY(!damaged);
        QVERIFY(qAbs(grid.width() - target.width()) <= 1 && qAbs(grid.height() - target.height()) <= 1);
        QVERIFY(!grid.colorSpace().isValid());
        const double gridOff =
            ImageFixture::meanDifference(grid, ImageFixture::areaAverage(whole.qImage(), grid.size()));
        QVERIFY2(gridOff <= 1.0, qPrintable(QString::number(gridOff)));

        Image fitted;
        fitted.readFile(path, shape.size / 3, 0);
        QCOMPARE(fitted.size(), target);
        QCOMPARE(fitted.originalSize(), shape.size);
        const double fittedOff =
            ImageFixture::meanDifference(fitted.qImage(), ImageFixture::areaAverage(whole.qImage(), target));
        QVERIFY2(fittedOff <= 1.0, qPrintable(QString::number(fittedOff)));
    }

    // A strip that points into the header, or whose byte count is wrong, is left
    // blank in the whole and the reduced read alike, and both say the picture is
    // damaged; the sound strips show as written.
    void damagedStripsShowWhatIsThere_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("strip at offset 0") << "offset 0";
        QTest::newRow("strip in the header") << "offset 4";
        QTest::newRow("byte count too small") << "short count";
        QTest::newRow("byte count of none") << "no count";
        QTest::newRow("byte count past the end") << "long count";
    }
    void damagedStripsShowWhatIsThere()
    {
        QFETCH(QString, damage);
        TiffShape s;
        s.size = QSize(64, 48);
        s.rowsPerStrip = 8;
        const QString sound = writeTiff(mDir.filePath("sound.tif"), s);
        QVERIFY(!sound.isEmpty());
        QByteArray bytes = LvTest::readFile(sound);
        const TiffEntry offsets = tiffLongTag(bytes, TIFFTAG_STRIPOFFSETS);
        const TiffEntry counts = tiffLongTag(bytes, TIFFTAG_STRIPBYTECOUNTS);
        QCOMPARE(offsets.values.size(), 6);
        QCOMPARE(counts.values.size(), 6);
        // The strip broken: the third, or the last for a count past the end.
        const int broken = damage == "long count" ? 5 : 2;
        if (damage.startsWith("offset"))
            setTiffLong(bytes, offsets, broken, damage.endsWith('0') ? 0 : 4);
        else if (damage == "short count")
            setTiffLong(bytes, counts, broken, counts.values[broken] / 3);
        else if (damage == "no count")
            setTiffLong(bytes, counts, broken, 0);
        else
            setTiffLong(bytes, counts, broken, quint32(bytes.size()) * 4);
        const QString path = ImageFixture::writeFile(mDir.path(), "damaged.tif", bytes);

        const Image whole(path);
        QVERIFY(!whole.isNull());
        QVERIFY(whole.isDamaged());
        const QImage truth = tiffPicture(s);
        const QImage picture = whole.qImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < s.size.height(); ++y) {
            const bool inBroken = y / 8 == broken;
            for (int x = 0; x < s.size.width(); x += 7) {
                if (!inBroken)
                    QCOMPARE(ImageFixture::rgbaText(picture.pixel(x, y)), ImageFixture::rgbaText(truth.pixel(x, y)));
                else if (damage != "short count" && damage != "long count")
                    QCOMPARE(picture.pixel(x, y), qRgb(0, 0, 0));
            }
        }

        QSize original;
        bool damaged = false;
        const QImage grid = ImageFixture::gridRead(path, 32 * 24, &original, &damaged);
        QVERIFY(!grid.isNull());
        QVERIFY(damaged);
        const double off = ImageFixture::meanDifference(grid, ImageFixture::areaAverage(whole.qImage(), grid.size()));
        QVERIFY2(off <= 1.0, qPrintable(QString::number(off)));
    }

    // A picture in one strip is reduced row by row within the previews' budget; a
    // tile larger than that budget is refused for the preview, never decoded, and is
    // refused by a reduced read without a budget as well.
    void reducedReadsHoldTheirBudget_data()
    {
        QTest::addColumn<TiffShape>("shape");
        QTest::addColumn<bool>("refused");
        TiffShape s;
        s.size = QSize(8192, 8192);
        s.flat = true;
        QTest::newRow("RGB, one deflate strip") << s << false;
        s.bits = 16;
        s.planar = true;
        QTest::newRow("RGB 16-bit, one strip a plane") << s << false;
        s = TiffShape();
        s.size = QSize(16384, 16384);
        s.flat = true;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        s.colours = 1;
        s.tile = 16384;
        QTest::newRow("grey, one tile of 256 MB") << s << true;
    }
    void reducedReadsHoldTheirBudget()
    {
        QFETCH(TiffShape, shape);
        QFETCH(bool, refused);
        const QString path = writeTiff(mDir.filePath("large.tif"), shape);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() < 64 << 20);
        const LvTest::PeakMemory peak;
        Image fitted;
        fitted.readFile(path, QSize(320, 320), 0, &IMG::DecodeBudget::previews());
        QSize original;
        bool damaged = false;
        bool tooLarge = !refused;
        const QImage grid = ImageFixture::gridRead(path, 256 * 256, &original, &damaged,
                                                   &IMG::DecodeBudget::previews(), &tooLarge);
        Image unbounded;
        unbounded.readFile(path, QSize(320, 320), 0);
        // The whole picture would be 256 MB of pixels or more.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 40, qPrintable(QString::number(peak.aboveMb())));
        QCOMPARE(fitted.isNull(), refused);
        QCOMPARE(fitted.isTooLargeToPreview(), refused);
        QCOMPARE(grid.isNull(), refused);
        QCOMPARE(tooLarge, refused);
        QCOMPARE(unbounded.isNull(), refused);
        QCOMPARE(original, shape.size);
        QCOMPARE(fitted.originalSize(), shape.size);
        QVERIFY(!damaged);
        if (!refused) {
            QCOMPARE(fitted.size(), QSize(320, 320));
            // The cell of (100, 100) lies in one flat square.
            QCOMPARE(grid.size(), QSize(256, 256));
            const QRgb cell = qRgb(tiffLevel(3200, 3200, 0, true), tiffLevel(3200, 3200, 1, true),
                                   tiffLevel(3200, 3200, 2, true));
            QCOMPARE(ImageFixture::rgbaText(grid.pixel(100, 100)), ImageFixture::rgbaText(cell));
        }
    }

    // A picture of 16 x 16 in one tile far wider than it: every read holds what its
    // buffers take (the tile decodes whole, the rows are the picture's), so that a
    // tile that fits is read and one that does not is said too large to preview by
    // the reduced reads and refused by the whole one, never decoded.
    // A picture whose file states its resolution is held once: the reader hands its
    // picture over before the resolution is set on it, which would copy a picture
    // still shared.
    void aWholeReadHoldsItsPictureOnce()
    {
        const QString path = mDir.filePath("resolution.tif");
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(tiff);
        const uint32_t w = 6000;
        const uint32_t h = 4000;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        std::vector<uchar> row(size_t(w) * 3, 40);
        bool written = true;
        for (uint32_t y = 0; y < h && written; ++y)
            written = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
        TIFFClose(tiff);
        QVERIFY(written);
        const double pictureMb = double(w) * h * 4 / (1 << 20);
        const LvTest::PeakMemory peak;
        const Image whole(path);
        QCOMPARE(whole.size(), QSize(int(w), int(h)));
        QCOMPARE(whole.qImage().dotsPerMeterX(), qRound(300 * 100 / 2.54));
        QCOMPARE(whole.qImage().pixel(int(w) - 1, int(h) - 1), qRgb(40, 40, 40));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < pictureMb * 1.5,
                     qPrintable(QStringLiteral("%1 MiB for a picture of %2").arg(peak.aboveMb()).arg(pictureMb)));
    }

    void tilesFarWiderThanThePicture_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QRgb>("colour");
        const QSize size(16, 16);
        QTest::newRow("RGBA of 16 bits, a tile of 65536 x 16 (8 MB)")
            << LvTest::wideTileTiff(size, 1 << 16) << false << qRgba(0, 0, 0, 0);
        QTest::newRow("grey of 1 bit and 64 samples, tiles of 2^22 x 1 (32 MB, their samples 512 MB)")
            << LvTest::wideTileTiff(size, 1 << 22, 1, 64, 1) << false << qRgb(0, 0, 0);
        QTest::newRow("RGBA of 16 bits, a tile of 2^23 x 16 (1 GB)")
            << LvTest::wideTileTiff(size, 1 << 23) << true << QRgb(0);
    }
    void tilesFarWiderThanThePicture()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, refused);
        QFETCH(QRgb, colour);
        QVERIFY(file.size() < 2 << 20);
        const QString path = mDir.filePath("wide.tif");
        QVERIFY(LvTest::writeFile(path, file));
        const LvTest::PeakMemory peak;
        Image fitted;
        fitted.readFile(path, QSize(320, 320), 0, &IMG::DecodeBudget::previews());
        QSize original;
        bool damaged = true;
        bool tooLarge = !refused;
        const QImage grid = ImageFixture::gridRead(path, 8 * 8, &original, &damaged, &IMG::DecodeBudget::previews(),
                                                   &tooLarge);
        const Image whole(path);
        // The largest tile read is 32 MB.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 80, qPrintable(QString::number(peak.aboveMb())));
        QCOMPARE(IMG::DecodeBudget::previews().held(), qint64(0));
        QCOMPARE(fitted.originalSize(), QSize(16, 16));
        QCOMPARE(original, QSize(16, 16));
        QCOMPARE(fitted.isTooLargeToPreview(), refused);
        QCOMPARE(tooLarge, refused);
        QCOMPARE(fitted.isNull(), refused);
        QCOMPARE(grid.isNull(), refused);
        QCOMPARE(whole.isNull(), refused);
        if (refused)
            return;
        QVERIFY(!damaged && !fitted.isDamaged() && !whole.isDamaged());
        QCOMPARE(whole.size(), QSize(16, 16));
        QCOMPARE(fitted.size(), QSize(16, 16));
        QCOMPARE(grid.size(), QSize(8, 8));
        for (const QImage &image : {whole.qImage(), fitted.qImage(), grid})
            QCOMPARE(ImageFixture::rgbaText(image.pixel(3, 5)), ImageFixture::rgbaText(colour));
    }
};

LV_TEST_CLASS(TstTiff)
#include "tst_tiff.moc"
