// One picture a file, whichever way it is read: the full read (the viewer zoomed in,
// the editor), the fitted read (the viewer, the tool strips) and the grid's stream
// read (the thumbnails) of one PNG or GIF. The full read is held against the
// pixels the file was written from; each reduced read against the full read
// averaged over its area. Stripes and a fine checker keep their mean in the reduced
// reads of every format, at uneven ratios too, as OpenCV's area resampling of the
// full read has it. And one verdict on a damaged file: every read shows what the
// file has, marked damaged. And one colour for pixels stored in a profile: every
// read of a JPEG, PNG, TIFF or WebP brings them into sRGB as Little CMS does,
// whatever the profile's size or kind, greys in a grey profile too; a reduced
// read converts before it averages.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "ImageFixture.h"
#include "PngFixture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <gif_lib.h>
#include <lcms2.h>
#include <opencv2/imgproc.hpp>
#include <png.h>
#include <tiffio.h>

namespace {

constexpr QSize kSize(301, 203);

// A sample of the depth at (x, y): smooth ramps with a fine grain, so that cells
// differ from their neighbours and pixels within a cell differ too.
int rampSample(int x, int y, int channel, int depth)
{
    const int max = (1 << depth) - 1;
    const double ramp = channel == 0 ? double(x) / kSize.width()
                        : channel == 1 ? double(y) / kSize.height()
                                       : double(x + y) / (kSize.width() + kSize.height());
    const double grain = ((x * 7 + y * 13 + channel * 5) % 9 - 4) / 64.0;
    return qBound(0, int((ramp * 0.9 + 0.05 + grain * 0.1) * max + 0.5), max);
}

// The 16-bit colour a transparency chunk names, and whether a pixel has it: every
// third column, while the columns beside them differ from it only below 8 bits (an
// 8-bit comparison would clear them too).
constexpr int kClear[3] = {0x8040, 0x40C0, 0xC020};
int transparencySample(int x, int y, int channel)
{
    if (x % 3 == 0)
        return kClear[channel];
    if (x % 3 == 1)
        return kClear[channel] + 1 + (y % 7);
    return rampSample(x, y, channel, 16);
}

int to8(int sample, int depth)
{
    if (depth == 16)
        return (sample * 255 + 32895) >> 16;
    return sample * 255 / ((1 << depth) - 1);
}

struct PngCase
{
    int type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    PngFixture::PngOptions options;
    bool transparentColour = false;
};

// The pixels a PNG of the case was written from, in sRGB: what its full read must
// show (converted by Qt where the file names a colour space).
QImage pngTruth(const PngCase &c, const std::function<int(int, int, int)> &sample)
{
    QImage truth(kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x) {
            QRgb p = 0;
            switch (c.type) {
            case PNG_COLOR_TYPE_PALETTE:
                p = PngFixture::pngPaletteColour(sample(x, y, 0));
                break;
            case PNG_COLOR_TYPE_GRAY: {
                const int g = to8(sample(x, y, 0), c.depth);
                p = qRgb(g, g, g);
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                const int g = to8(sample(x, y, 0), c.depth);
                p = qRgba(g, g, g, to8(sample(x, y, 1), c.depth));
                break;
            }
            case PNG_COLOR_TYPE_RGB: {
                const bool clear = c.transparentColour && sample(x, y, 0) == kClear[0]
                                   && sample(x, y, 1) == kClear[1] && sample(x, y, 2) == kClear[2];
                p = qRgba(to8(sample(x, y, 0), c.depth), to8(sample(x, y, 1), c.depth), to8(sample(x, y, 2), c.depth),
                          clear ? 0 : 255);
                break;
            }
            default:
                p = qRgba(to8(sample(x, y, 0), c.depth), to8(sample(x, y, 1), c.depth), to8(sample(x, y, 2), c.depth),
                          to8(sample(x, y, 3), c.depth));
                break;
            }
            truth.setPixel(x, y, p);
        }
    QColorSpace space;
    if (c.options.colour == QLatin1String("gamma"))
        space = QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / c.options.gamma));
    else if (c.options.colour == QLatin1String("icc"))
        space = QColorSpace::fromIccProfile(c.options.icc);
    if (space.isValid()) {
        truth.setColorSpace(space);
        truth.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        truth.setColorSpace(QColorSpace());
    }
    return truth;
}

int writeGifBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The palette of the GIFs: a spread of 256 colours.
QRgb gifColour(int index)
{
    return qRgb((index * 37) & 255, (index * 11 + 40) & 255, 255 - index);
}

// The index of a GIF pixel: bands of neighbouring colours across and down, which
// differ from row to row (an interlaced file stores the rows out of order).
int gifIndex(int x, int y)
{
    return (x / 5 + (y / 3) * 7 + (x * y) % 3) & 255;
}

// A GIF of the size whose pixel (x, y) has index(x, y) of the palette of 256
// colours colour gives.
QByteArray gifFile(bool interlaced, const std::function<int(int, int)> &index = gifIndex,
                   const std::function<QRgb(int)> &colour = gifColour)
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, writeGifBytes, &error);
    if (!gif)
        return QByteArray();
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {GifByteType(qRed(colour(i))), GifByteType(qGreen(colour(i))), GifByteType(qBlue(colour(i)))};
    ColorMapObject *map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, kSize.width(), kSize.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, kSize.width(), kSize.height(), interlaced, nullptr) == GIF_OK;
    QList<int> rows;
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? QList<int>{0, 4, 2, 1}[pass] : 0; y < kSize.height();
             y += interlaced ? QList<int>{8, 8, 4, 2}[pass] : 1)
            rows << y;
    QByteArray line(kSize.width(), '\0');
    for (int y : rows) {
        for (int x = 0; x < kSize.width(); ++x)
            line[x] = char(index(x, y));
        ok = ok && EGifPutLine(gif, reinterpret_cast<GifPixelType *>(line.data()), kSize.width()) == GIF_OK;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

QImage gifTruth()
{
    QImage truth(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            truth.setPixel(x, y, gifColour(gifIndex(x, y)));
    return truth;
}

// Stripes four rows high and a checker of single pixels, in two colours of a GIF
// palette (its first two entries).
QRgb patternColour(int index)
{
    return index == 0 ? qRgb(12, 40, 200) : index == 1 ? qRgb(250, 230, 20) : qRgb(0, 0, 0);
}

int stripeIndex(int, int y)
{
    return (y / 4) % 2;
}

int checkerIndex(int x, int y)
{
    return (x + y) % 2;
}

QImage patternPicture(const std::function<int(int, int)> &index, const QSize &size = kSize)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, patternColour(index(x, y)));
    return picture;
}

// An uncompressed RGB TIFF of the picture in strips of 16 rows, written by libtiff.
QByteArray tiffFile(const QImage &picture, const QString &path)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return QByteArray();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    bool ok = true;
    QByteArray row(picture.width() * 3, '\0');
    for (int y = 0; y < picture.height() && ok; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            row[3 * x] = char(qRed(p));
            row[3 * x + 1] = char(qGreen(p));
            row[3 * x + 2] = char(qBlue(p));
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Photoshop document of the picture: 8-bit RGB, no resources or layers, its planes
// stored raw.
QByteArray psdFile(const QImage &picture)
{
    const auto put16 = [](QByteArray &bytes, quint16 value) {
        bytes.append(char(value >> 8)).append(char(value & 0xff));
    };
    const auto put32 = [&](QByteArray &bytes, quint32 value) {
        put16(bytes, quint16(value >> 16));
        put16(bytes, quint16(value & 0xffff));
    };
    QByteArray b("8BPS");
    put16(b, 1);
    b.append(6, '\0');
    put16(b, 3);
    put32(b, quint32(picture.height()));
    put32(b, quint32(picture.width()));
    put16(b, 8);
    put16(b, 3);
    put32(b, 0); // colour mode data
    put32(b, 0); // image resources
    put32(b, 0); // layers and masks
    put16(b, 0); // raw planes
    for (int channel = 0; channel < 3; ++channel)
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                b.append(char(channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p)));
            }
    return b;
}

// OpenCV's area resampling of the picture to the size, in premultiplied colours:
// the reference of the reduced reads.
QImage openCvArea(const QImage &picture, const QSize &size)
{
    QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const cv::Mat from(source.height(), source.width(), CV_8UC4, source.bits(), size_t(source.bytesPerLine()));
    cv::Mat to(out.height(), out.width(), CV_8UC4, out.bits(), size_t(out.bytesPerLine()));
    cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
    return out;
}

// Empty when the reduced read is within a level on average of OpenCV's area
// resampling of the full one; else how far off it is, for the message.
QString offTheArea(const QImage &full, const QImage &reduced, const char *how)
{
    if (reduced.isNull())
        return QStringLiteral("%1: no picture").arg(QLatin1String(how));
    const double mean = ImageFixture::meanDifference(reduced, openCvArea(full, reduced.size()));
    return mean <= 1.0 ? QString()
                       : QStringLiteral("%1 %2x%3: %4 off on average")
                             .arg(QLatin1String(how))
                             .arg(reduced.width())
                             .arg(reduced.height())
                             .arg(mean);
}

// A grey profile of a gamma over D50's white, as ICC bytes.
QByteArray greyProfile(double gamma)
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
    const QByteArray bytes = ImageFixture::profileBytes(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// sGray as the system's colour profiles hold it (package libgs-common).
QByteArray sGray()
{
    QFile file(QStringLiteral("/usr/share/color/icc/ghostscript/sgray.icc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A grey of the depth at (x, y) of a picture of size: a ramp from black to white
// that stays long in the darks (as greys stored in linear light do), with a grain
// that changes from pixel to pixel (finer than an 8-bit level at 16 bits).
int greyAt(int x, int y, const QSize &size, int depth)
{
    const int max = (1 << depth) - 1;
    const int grain = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 7 & 15) - 8;
    const double ramp = std::pow((x + 0.3 * y) / (size.width() + 0.3 * size.height()), 2.2);
    return qBound(0, int(ramp * max + grain * max / 2040.0 + 0.5), max);
}

// An 8-bit alpha that falls from top to bottom.
int alphaAt(int y, const QSize &size)
{
    return 255 - y * 200 / size.height();
}

// An uncompressed grey TIFF of the size written by libtiff, its samples of the depth
// (8 or 16), zero black or (minIsWhite) white, with an unassociated alpha where asked;
// the profile in its tag.
QByteArray greyTiff(const QString &path, const QSize &size, int depth, bool minIsWhite, bool alpha,
                    const std::function<int(int, int)> &grey, const QByteArray &icc)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return QByteArray();
    const int samples = alpha ? 2 : 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(depth));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    const int max = (1 << depth) - 1;
    std::vector<uint16_t> wide(size_t(size.width() * samples));
    std::vector<uint8_t> narrow(wide.size());
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int g = grey(x, y);
            wide[size_t(x * samples)] = uint16_t(minIsWhite ? max - g : g);
            if (alpha)
                wide[size_t(x * samples + 1)] = uint16_t(alphaAt(y, size) * max / 255);
        }
        std::copy(wide.begin(), wide.end(), narrow.begin());
        ok = TIFFWriteScanline(tiff, depth == 16 ? static_cast<void *>(wide.data()) : narrow.data(), uint32_t(y), 0)
             >= 0;
    }
    TIFFClose(tiff);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size of a picture of size read within a pixel budget: scaled by the square
// root of the share, each side rounded down.
QSize withinPixels(const QSize &size, qint64 pixels)
{
    const double f = std::sqrt(double(pixels) / (double(size.width()) * size.height()));
    return QSize(int(size.width() * f), int(size.height() * f));
}

} // namespace

class TstReadsAgree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTmp.isValid());
    }

    // Each PNG and GIF shape: the full read against the pixels written (within what
    // 16-bit rounding and a colour conversion move them), each reduced read against
    // the full read averaged over its area, within a level on average.
    void reducedReadsShowTheFullPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("truth");
        QTest::addColumn<int>("tolerance");
        auto png = [](const PngCase &c, const std::function<int(int, int, int)> &sample) {
            return PngFixture::libpngFile(kSize, c.type, c.depth, sample, c.options);
        };
        auto ramps = [](int depth) { return [depth](int x, int y, int c) { return rampSample(x, y, c, depth); }; };
        const auto indices = [](int x, int y, int) { return (x / 4 + y / 3 * 5) & 255; };
        auto add = [&](const char *name, const PngCase &c, const std::function<int(int, int, int)> &sample,
                       int tolerance) {
            QTest::newRow(name) << png(c, sample) << pngTruth(c, sample) << tolerance;
        };
        PngCase c;
        add("PNG RGB, 8-bit", c, ramps(8), 0);
        c.depth = 16;
        add("PNG RGB, 16-bit", c, ramps(16), 1);
        c.options.transparent = {kClear[0], kClear[1], kClear[2]};
        c.transparentColour = true;
        add("PNG RGB, 16-bit, a transparent colour", c, transparencySample, 1);
        c = PngCase();
        c.type = PNG_COLOR_TYPE_GRAY;
        add("PNG grey, 8-bit", c, ramps(8), 0);
        c.depth = 16;
        add("PNG grey, 16-bit", c, ramps(16), 1);
        c.type = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.depth = 8;
        add("PNG grey and alpha", c, ramps(8), 0);
        c = PngCase();
        c.type = PNG_COLOR_TYPE_PALETTE;
        add("PNG palette with transparency", c, indices, 0);
        c = PngCase();
        c.options.colour = QStringLiteral("gamma");
        c.options.gamma = 0.45455;
        add("PNG gamma 0.45455", c, ramps(8), 2);
        c.options.gamma = 1.0;
        add("PNG gamma 1.0", c, ramps(8), 2);
        c.options.colour = QStringLiteral("icc");
        c.options.icc = QColorSpace(QColorSpace::ProPhotoRgb).iccProfile();
        add("PNG ICC profile", c, ramps(8), 2);
        c = PngCase();
        c.options.interlaced = true;
        c.type = PNG_COLOR_TYPE_RGB_ALPHA;
        add("PNG interlaced RGBA", c, ramps(8), 0);
        c.type = PNG_COLOR_TYPE_GRAY;
        add("PNG interlaced grey", c, ramps(8), 0);
        c.type = PNG_COLOR_TYPE_PALETTE;
        add("PNG interlaced palette", c, indices, 0);
        c.type = PNG_COLOR_TYPE_RGB;
        c.depth = 16;
        c.options.colour = QStringLiteral("gamma");
        c.options.gamma = 1.0;
        add("PNG interlaced 16-bit, gamma 1.0", c, ramps(16), 2);
        QTest::newRow("GIF") << gifFile(false) << gifTruth() << 0;
        QTest::newRow("GIF interlaced") << gifFile(true) << gifTruth() << 0;
    }
    void reducedReadsShowTheFullPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, truth);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        const QString path = mTmp.path() + QStringLiteral("/shape%1").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));

        const IMG::Image full(path);
        QVERIFY(!full.isNull());
        QVERIFY(!full.isDamaged());
        QCOMPARE(full.size(), kSize);
        QVERIFY(!full.qImage().colorSpace().isValid());
        const int off = ImageFixture::maxDifference(full.qImage(), truth);
        QVERIFY2(off <= tolerance, qPrintable(QStringLiteral("full read %1 off").arg(off)));
        // The bytes read the same.
        QCOMPARE(IMG::Image(bytes).qImage().convertToFormat(QImage::Format_ARGB32),
                 full.qImage().convertToFormat(QImage::Format_ARGB32));

        // The full picture averaged over each reduced pixel's area: within rounding
        // everywhere, so within a level on average.
        auto agrees = [&](const QImage &reduced, const char *how) {
            const QImage boxed = ImageFixture::areaAverage(full.qImage(), reduced.size());
            const double mean = ImageFixture::meanDifference(reduced, boxed);
            const int most = ImageFixture::maxDifference(reduced, boxed);
            QVERIFY2(mean <= 1.0 && most <= 1, qPrintable(QStringLiteral("%1 %2x%3: %4 off on average, %5 at most")
                                                              .arg(QLatin1String(how))
                                                              .arg(reduced.width())
                                                              .arg(reduced.height())
                                                              .arg(mean)
                                                              .arg(most)));
        };
        for (const QSize box : {QSize(97, 97), QSize(150, 150), QSize(300, 40)}) {
            IMG::Image fitted;
            fitted.readFile(path, box, 0);
            QCOMPARE(fitted.size(), kSize.scaled(box, Qt::KeepAspectRatio));
            QCOMPARE(fitted.originalSize(), kSize);
            QVERIFY(!fitted.isDamaged());
            agrees(fitted.qImage(), "fitted");
        }
        bool damaged = true;
        QSize original;
        const QImage thumbnail
            = ImageFixture::gridRead(path, 4096, &original, &damaged, &IMG::DecodeBudget::previews());
        QVERIFY(!damaged);
        QCOMPARE(original, kSize);
        QVERIFY(qint64(thumbnail.width()) * thumbnail.height() <= 4096);
        agrees(thumbnail, "grid");
    }

    // Stripes four rows high and a checker of single pixels keep their mean in every
    // reduced read of every format, at ratios of 2.0, 3.1 and 5.1 alike: each
    // within a level on average of OpenCV's area resampling of the full read.
    void patternsKeepTheirMean_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QPair<const char *, std::function<int(int, int)>>> patterns{{"stripes", stripeIndex},
                                                                              {"checker", checkerIndex}};
        for (const auto &pattern : patterns) {
            const QImage picture = patternPicture(pattern.second);
            const QString label = QLatin1String(pattern.first);
            const QString tiffPath = mTmp.path() + QStringLiteral("/written-%1.tif").arg(label);
            const QList<QPair<QString, QByteArray>> files{
                {"png", ImageFixture::encoded(picture, "PNG")},
                {"tif", tiffFile(picture, tiffPath)},
                {"bmp", ImageFixture::encoded(picture, "BMP")},
                {"psd", psdFile(picture)},
                {"gif", gifFile(false, pattern.second, patternColour)},
                {"gif", gifFile(true, pattern.second, patternColour)}};
            for (int i = 0; i < files.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2%3")
                                             .arg(label, files[i].first)
                                             .arg(i == 5 ? QStringLiteral(", interlaced") : QString())))
                    << QStringLiteral("%1-%2.%3").arg(label).arg(i).arg(files[i].first) << files[i].second;
        }
    }
    void patternsKeepTheirMean()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = mTmp.path() + QLatin1Char('/') + name;
        QVERIFY(LvTest::writeFile(path, bytes));
        const IMG::Image full(path);
        QVERIFY(!full.isNull());
        QCOMPARE(full.size(), kSize);
        for (const QSize box : {QSize(150, 150), QSize(97, 97), QSize(300, 40)}) {
            IMG::Image fitted;
            fitted.readFile(path, box, 0, &IMG::DecodeBudget::previews());
            QCOMPARE(fitted.size(), kSize.scaled(box, Qt::KeepAspectRatio));
            const QString off = offTheArea(full.qImage(), fitted.qImage(), "fitted");
            QVERIFY2(off.isEmpty(), qPrintable(off));
        }
        bool damaged = true;
        QSize original;
        const QString off = offTheArea(
            full.qImage(), ImageFixture::gridRead(path, 4096, &original, &damaged, &IMG::DecodeBudget::previews()),
            "grid");
        QVERIFY2(off.isEmpty(), qPrintable(off));
        QVERIFY(!damaged);
        QCOMPARE(original, kSize);
    }

    // The JPEG path agrees as well on photos: each pixel of its reduced reads (the
    // decoder's scaling, then the rest of the way to the size) within a level on
    // average of OpenCV's area resampling of the full read, at every ratio.
    void theJpegPathAgreesToo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        ImageFixture::Options options;
        options.quality = 95;
        QTest::newRow("photo, 4:2:0") << ImageFixture::encode(ImageFixture::photo(2400, 1604), options);
        options.lumaSampling = QSize(1, 1);
        QTest::newRow("photo, 4:4:4") << ImageFixture::encode(ImageFixture::photo(1203, 901), options);
    }
    void theJpegPathAgreesToo()
    {
        QFETCH(QByteArray, bytes);
        const QString path = mTmp.path() + QStringLiteral("/agrees-%1.jpg").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));
        const IMG::Image full(path);
        QVERIFY(!full.isNull());
        for (const QSize box : {QSize(300, 300), QSize(150, 150), QSize(97, 97), QSize(600, 600), QSize(1000, 1000)}) {
            IMG::Image fitted;
            fitted.readFile(path, box, 0, &IMG::DecodeBudget::previews());
            const QString off = offTheArea(full.qImage(), fitted.qImage(), "fitted");
            QVERIFY2(off.isEmpty(), qPrintable(off));
        }
        for (const unsigned int pixels : {4096u, 256u * 256u}) {
            bool damaged = true;
            QSize original;
            const QString off = offTheArea(
                full.qImage(), ImageFixture::gridRead(path, pixels, &original, &damaged, &IMG::DecodeBudget::previews()),
                "grid");
            QVERIFY2(off.isEmpty(), qPrintable(off));
        }
    }

    // A file cut short or damaged in its picture data is shown with what it has,
    // marked damaged, by every read: the full one, the fitted one, the bytes' and the
    // grid's; its first rows are the rows written.
    void damagedFilesGiveOneVerdict_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("truth");
        const auto ramps = [](int x, int y, int c) { return rampSample(x, y, c, 8); };
        PngCase c;
        const QByteArray png = PngFixture::libpngFile(kSize, c.type, c.depth, ramps, c.options);
        QTest::newRow("PNG cut inside its image data") << png.left(png.size() * 2 / 3) << pngTruth(c, ramps);
        QByteArray garbled = png;
        const int at = png.indexOf("IDAT") + png.size() / 2;
        garbled[at] = char(garbled.at(at) ^ 0x5a);
        QTest::newRow("PNG with a damaged image data chunk") << garbled << pngTruth(c, ramps);
        c.options.interlaced = true;
        const QByteArray interlaced = PngFixture::libpngFile(kSize, c.type, c.depth, ramps, c.options);
        QTest::newRow("interlaced PNG cut in its last pass")
            << interlaced.left(interlaced.size() * 4 / 5) << pngTruth(c, ramps);
        const QByteArray gif = gifFile(false);
        QTest::newRow("GIF cut inside its frame") << gif.left(gif.size() / 2) << gifTruth();
        QTest::newRow("GIF whose picture data never ends") << gif.left(gif.size() - 2) << gifTruth();
        const QByteArray interlacedGif = gifFile(true);
        QTest::newRow("interlaced GIF cut") << interlacedGif.left(interlacedGif.size() * 3 / 4) << gifTruth();
    }
    void damagedFilesGiveOneVerdict()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, truth);
        const QString path = mTmp.path() + QStringLiteral("/damaged%1").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));
        const IMG::Image full(path);
        QVERIFY(!full.isNull());
        QVERIFY(full.isDamaged());
        QCOMPARE(full.size(), kSize);
        QCOMPARE(ImageFixture::maxDifference(full.qImage().copy(0, 0, kSize.width(), 8), truth.copy(0, 0, kSize.width(), 8)),
                 0);
        const IMG::Image read(bytes);
        QVERIFY(!read.isNull());
        QVERIFY(read.isDamaged());
        IMG::Image fitted;
        fitted.readFile(path, QSize(97, 97), 0);
        QVERIFY(!fitted.isNull());
        QVERIFY(fitted.isDamaged());
        bool damaged = false;
        QSize original;
        QVERIFY(
            !ImageFixture::gridRead(path, 4096, &original, &damaged, &IMG::DecodeBudget::previews()).isNull());
        QVERIFY(damaged);
        QCOMPARE(original, kSize);
    }

    // A picture stored in a profile, of the shape of a small photo with a printer's
    // profile of more than a megabyte (tables of a large grid, as such profiles have),
    // in each format that carries one and each JPEG layout: every read of it, whole,
    // fitted to the viewer, fitted smaller and the grid's, within the budget of
    // previews where it has one, shows its picture (the profile's bytes are no part
    // of what its pixels take) in the colours Little CMS gives the stored pixels,
    // within a level on average (the reductions against the conversion averaged
    // over their cells).
    void profiledPicturesShowLittleCmsColours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("stored");
        QTest::addColumn<QByteArray>("profile");
        const QSize size(200, 130);
        const QImage picture = ImageFixture::photo(size.width(), size.height());
        const QByteArray small = ImageFixture::lutProfile(62, 2);
        const QByteArray large = ImageFixture::lutProfile(64, 4);
        const QByteArray colorants = ImageFixture::lutProfile(64, 4, true);
        QVERIFY(small.size() > 1400000 && small.size() < 1500000);
        QVERIFY2(large.size() > 1550000 && large.size() < 1650000, qPrintable(QString::number(large.size())));
        struct Layout
        {
            const char *name;
            bool progressive;
            bool scanPerComponent;
        };
        const Layout layouts[] = {{"baseline", false, false},
                                  {"progressive", true, false},
                                  {"a scan a component", false, true}};
        using Profile = QPair<const char *, QByteArray>;
        const Profile profiles[] = {{"1.4 MB mft2", small}, {"1.6 MB mAB", large}};
        for (const Layout &layout : layouts)
            for (const auto &profile : profiles) {
                ImageFixture::Options options;
                options.progressive = layout.progressive;
                options.scanPerComponent = layout.scanPerComponent;
                options.icc = profile.second;
                const QByteArray jpeg = ImageFixture::encode(picture, options);
                QTest::addRow("JPEG %s, %s", layout.name, profile.first)
                    << jpeg << ImageFixture::decodeStored(jpeg) << profile.second;
            }
        PngFixture::PngOptions png;
        png.colour = QStringLiteral("icc");
        const auto samples = [&picture](int x, int y, int c) {
            const QRgb p = picture.pixel(x, y);
            return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
        };
        for (const Profile &profile :
             {profiles[0], profiles[1], Profile("1.6 MB mAB beside sRGB's colorants", colorants)}) {
            png.icc = profile.second;
            QTest::addRow("PNG, %s", profile.first)
                << PngFixture::libpngFile(size, PNG_COLOR_TYPE_RGB, 8, samples, png) << picture << profile.second;
            png.interlaced = true;
            QTest::addRow("PNG interlaced, %s", profile.first)
                << PngFixture::libpngFile(size, PNG_COLOR_TYPE_RGB, 8, samples, png) << picture << profile.second;
            png.interlaced = false;
            const QByteArray tiff = LvTest::rgbTiff(size, [&picture](int y, uchar *samples) {
                const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                for (int x = 0; x < picture.width(); ++x, samples += 3) {
                    samples[0] = uchar(qRed(line[x]));
                    samples[1] = uchar(qGreen(line[x]));
                    samples[2] = uchar(qBlue(line[x]));
                }
            }, profile.second);
            QTest::addRow("TIFF, %s", profile.first) << tiff << picture << profile.second;
            QTest::addRow("WebP, %s", profile.first)
                << ImageFixture::profiledWebp(picture, profile.second) << picture << profile.second;
        }
        ImageFixture::Options options;
        options.icc = colorants;
        const QByteArray jpeg = ImageFixture::encode(picture, options);
        QTest::addRow("JPEG baseline, 1.6 MB mAB beside sRGB's colorants")
            << jpeg << ImageFixture::decodeStored(jpeg) << colorants;
    }
    void profiledPicturesShowLittleCmsColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, stored);
        QFETCH(QByteArray, profile);
        QVERIFY(!bytes.isEmpty());
        const QSize size = stored.size();
        const QImage expected = ImageFixture::lcmsToSrgb(stored, profile);
        QVERIFY(!expected.isNull());
        // The profile moves the colours well beyond a level.
        QVERIFY(ImageFixture::meanDifference(stored, expected) > 8);
        const QString path = mTmp.path() + QStringLiteral("/profiled%1").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));

        auto agrees = [&](const IMG::Image &read, const QSize &shown, const char *how) {
            QVERIFY2(!read.isTooLargeToPreview(), how);
            QVERIFY2(!read.isNull(), how);
            QCOMPARE(read.originalSize(), size);
            QCOMPARE(read.size(), shown);
            const QImage reference = shown == size ? expected : ImageFixture::areaAverage(expected, shown);
            const double mean = ImageFixture::meanDifference(read.qImage(), reference);
            QVERIFY2(mean <= 1.0, qPrintable(QStringLiteral("%1: %2 off Little CMS's colours on average")
                                                 .arg(QLatin1String(how))
                                                 .arg(mean)));
        };
        agrees(IMG::Image(path), size, "full");
        agrees(IMG::Image(bytes), size, "bytes");
        IMG::DecodeBudget &budget = IMG::DecodeBudget::previews();
        IMG::Image fitted;
        fitted.readFile(path, QSize(1400, 900), 0, &budget);
        agrees(fitted, size, "fitted to the viewer");
        fitted.readFile(path, QSize(100, 100), 0, &budget);
        agrees(fitted, size.scaled(100, 100, Qt::KeepAspectRatio), "fitted smaller");
        bool damaged = true;
        QSize original;
        IMG::Image grid;
        grid.readQImage(ImageFixture::gridRead(path, 4096, &original, &damaged, &IMG::DecodeBudget::previews()),
                        original);
        QVERIFY(!damaged);
        agrees(grid, withinPixels(size, 4096), "grid");
    }


    // Greys stored in a grey profile, one of gamma 1.0 and sGray, in each format that
    // carries one, of 8 and 16 bits, with alpha and without, zero black or white: every
    // read of them (whole, of the bytes, fitted to the viewer, fitted smaller and the
    // grid's) shows the colours Little CMS gives the stored samples at their depth:
    // at its size within a level everywhere, reduced within half a level on average
    // of the conversion averaged over the cells.
    void greyPicturesShowLittleCmsColours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<QImage>("stored");
        const QSize size(200, 130);
        const QByteArray sgray = sGray();
        QVERIFY(!sgray.isEmpty());
        struct Shape
        {
            const char *format;
            int depth;
            bool alpha;
            const char *variant; // PNG interlaced, TIFF zero white, JPEG progressive
        };
        const Shape shapes[] = {{"PNG", 8, false, nullptr},  {"PNG", 16, false, "interlaced"},
                                {"PNG", 16, true, nullptr},  {"TIFF", 8, false, nullptr},
                                {"TIFF", 16, false, "zero white"}, {"TIFF", 8, true, nullptr},
                                {"JPEG", 8, false, nullptr}, {"JPEG", 8, false, "progressive"}};
        using Profile = QPair<const char *, QByteArray>;
        for (const Profile &profile : {Profile("gamma 1.0", greyProfile(1.0)), Profile("sGray", sgray)})
            for (const Shape &shape : shapes) {
                const QLatin1String format(shape.format);
                const auto grey = [&](int x, int y) { return greyAt(x, y, size, shape.depth); };
                std::vector<quint16> greys;
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        greys.push_back(quint16(grey(x, y)));
                QByteArray bytes;
                if (format == QLatin1String("PNG")) {
                    PngFixture::PngOptions png;
                    png.colour = QStringLiteral("icc");
                    png.icc = profile.second;
                    png.interlaced = shape.variant != nullptr;
                    const int max = (1 << shape.depth) - 1;
                    bytes = PngFixture::libpngFile(
                        size, shape.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY, shape.depth,
                        [&](int x, int y, int c) { return c == 0 ? grey(x, y) : alphaAt(y, size) * max / 255; }, png);
                } else if (format == QLatin1String("TIFF")) {
                    bytes = greyTiff(mTmp.path() + QStringLiteral("/grey-written.tif"), size, shape.depth,
                                     shape.variant != nullptr, shape.alpha, grey, profile.second);
                } else {
                    QImage picture(size, QImage::Format_RGB32);
                    for (int y = 0; y < size.height(); ++y)
                        for (int x = 0; x < size.width(); ++x)
                            picture.setPixel(x, y, qRgb(grey(x, y), grey(x, y), grey(x, y)));
                    ImageFixture::Options options;
                    options.grey = true;
                    options.progressive = shape.variant != nullptr;
                    options.icc = profile.second;
                    bytes = ImageFixture::encode(picture, options);
                    // The greys as the file stores them.
                    const QImage decoded = ImageFixture::decodeStored(bytes);
                    QCOMPARE(decoded.size(), size);
                    for (int y = 0; y < size.height(); ++y)
                        for (int x = 0; x < size.width(); ++x)
                            greys[size_t(y * size.width() + x)] = quint16(qRed(decoded.pixel(x, y)));
                }
                QImage expected = ImageFixture::lcmsGreysToSrgb(size, shape.depth, greys, profile.second);
                QImage stored(size, QImage::Format_ARGB32);
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x) {
                        const int alpha = shape.alpha ? alphaAt(y, size) : 255;
                        const int sample = greys[size_t(y * size.width() + x)];
                        const int g = shape.depth == 16 ? sample >> 8 : sample;
                        stored.setPixel(x, y, qRgba(g, g, g, alpha));
                        if (!expected.isNull())
                            expected.setPixel(x, y, (expected.pixel(x, y) & 0xffffffu) | uint(alpha) << 24);
                    }
                QTest::addRow("%s %d-bit%s%s%s, %s", shape.format, shape.depth, shape.alpha ? " with alpha" : "",
                              shape.variant ? ", " : "", shape.variant ? shape.variant : "", profile.first)
                    << bytes << expected << stored;
            }
    }
    void greyPicturesShowLittleCmsColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        QFETCH(QImage, stored);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!expected.isNull());
        const QSize size = expected.size();
        // The profile moves the greys well beyond half a level.
        QVERIFY(ImageFixture::meanDifference(stored, expected) > 4);
        const QString path = mTmp.path() + QStringLiteral("/grey%1").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));

        auto agrees = [&](const IMG::Image &read, const QSize &shown, const char *how) {
            QVERIFY2(!read.isTooLargeToPreview(), how);
            QVERIFY2(!read.isNull(), how);
            QCOMPARE(read.originalSize(), size);
            QCOMPARE(read.size(), shown);
            const QImage reference = shown == size ? expected : ImageFixture::areaAverage(expected, shown);
            const double mean = ImageFixture::meanDifference(read.qImage(), reference);
            // At its size, each pixel is Little CMS's colour of its grey.
            const int most = shown == size ? ImageFixture::maxDifference(read.qImage(), reference) : 0;
            QVERIFY2(mean <= 0.5 && most <= 1,
                     qPrintable(QStringLiteral("%1: %2 off Little CMS's colours on average, %3 at most")
                                    .arg(QLatin1String(how))
                                    .arg(mean)
                                    .arg(most)));
        };
        agrees(IMG::Image(path), size, "full");
        agrees(IMG::Image(bytes), size, "bytes");
        IMG::DecodeBudget &budget = IMG::DecodeBudget::previews();
        IMG::Image fitted;
        fitted.readFile(path, QSize(1400, 900), 0, &budget);
        agrees(fitted, size, "fitted to the viewer");
        fitted.readFile(path, QSize(100, 100), 0, &budget);
        agrees(fitted, size.scaled(100, 100, Qt::KeepAspectRatio), "fitted smaller");
        bool damaged = true;
        QSize original;
        IMG::Image grid;
        grid.readQImage(ImageFixture::gridRead(path, 4096, &original, &damaged, &budget), original);
        QVERIFY(!damaged);
        agrees(grid, withinPixels(size, 4096), "grid");
    }

    // A JPEG's reduced read is the mean of the area each pixel covers of the picture
    // the decoder's scaling gives, placed where that picture lies (its last column
    // and row stand for what is left of the picture): at a ratio below 2 the picture
    // decodes whole and stripes four rows high and noise come out as OpenCV's area
    // resampling of the full read has them, within rounding; at the decoder's
    // scales, stripes whose cells it averages whole, and photos, within half a level
    // on average.
    void jpegReductionsAverageTheirArea_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("tolerance");
        QImage noise(kSize, QImage::Format_RGB32);
        quint32 state = 12345;
        for (int y = 0; y < kSize.height(); ++y)
            for (int x = 0; x < kSize.width(); ++x) {
                state = state * 1103515245u + 12345u;
                noise.setPixel(x, y, qRgb(int(state >> 8 & 255), int(state >> 16 & 255), int(state >> 24)));
            }
        const QImage stripes = patternPicture(stripeIndex);
        const QImage photo = ImageFixture::photo(kSize.width(), kSize.height());
        ImageFixture::Options subsampled;
        ImageFixture::Options whole;
        whole.lumaSampling = QSize(1, 1);
        using Sampling = QPair<const char *, ImageFixture::Options>;
        const Sampling samplings[] = {{"4:2:0", subsampled}, {"4:4:4", whole}};
        for (const int side : {265, 212})
            for (const QPair<const char *, QImage> &picture : {qMakePair<const char *>("stripes", stripes),
                                                               qMakePair<const char *>("noise", noise)})
                for (const Sampling &sampling : samplings)
                    QTest::addRow("%s, %s, box of %d", picture.first, sampling.first, side)
                        << ImageFixture::encode(picture.second, sampling.second) << QSize(side, side) << 0.05;
        for (const int side : {150, 97, 40})
            QTest::addRow("stripes, 4:4:4, box of %d", side)
                << ImageFixture::encode(stripes, whole) << QSize(side, side) << 0.5;
        for (const int side : {150, 97, 40})
            for (const Sampling &sampling : samplings)
                QTest::addRow("photo, %s, box of %d", sampling.first, side)
                    << ImageFixture::encode(photo, sampling.second) << QSize(side, side) << 0.5;
    }
    void jpegReductionsAverageTheirArea()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, box);
        QFETCH(double, tolerance);
        const QString path = mTmp.path() + QStringLiteral("/area.jpg");
        QVERIFY(LvTest::writeFile(path, bytes));
        const IMG::Image full(path);
        QCOMPARE(full.size(), kSize);
        IMG::Image fitted;
        fitted.readFile(path, box, 0, &IMG::DecodeBudget::previews());
        QCOMPARE(fitted.size(), kSize.scaled(box, Qt::KeepAspectRatio));
        const QImage area = openCvArea(full.qImage(), fitted.size());
        const double mean = ImageFixture::meanDifference(fitted.qImage(), area);
        const int most = ImageFixture::maxDifference(fitted.qImage(), area);
        // Within rounding where the picture decodes whole.
        QVERIFY2(mean <= tolerance && (tolerance > 0.1 || most <= 1),
                 qPrintable(QStringLiteral("%1 off on average, %2 at most").arg(mean).arg(most)));
    }

    // A WebP stored in a profile of other primaries (Adobe RGB's), with sharp edges
    // where its colours meet, lossless, lossy and an animation's frame: its reduced
    // reads (into the viewer's box of 480 x 320, smaller, and the grid's) show its
    // converted full read reduced by area, every pixel within a level of it.
    void profiledWebpsConvertBeforeTheyReduce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
        const QSize size(1203, 803);
        QImage picture = patternPicture(checkerIndex, size);
        const QImage photo = ImageFixture::photo(size.width(), size.height() / 2);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, (y / 4) % 2 ? photo.pixel(x, y) : patternColour(x / 7 % 2));
        QTest::newRow("lossless") << ImageFixture::profiledWebp(picture, adobe);
        QTest::newRow("lossy") << ImageFixture::profiledWebp(picture, adobe, 90);
        QTest::newRow("animation") << LvTest::animatedWebp(size, 2, qRgb(20, 230, 60), 301, QPoint(100, 50), 0, adobe);
    }
    void profiledWebpsConvertBeforeTheyReduce()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = mTmp.path() + QStringLiteral("/profiled-%1.webp").arg(QTest::currentDataTag());
        QVERIFY(LvTest::writeFile(path, bytes));
        const IMG::Image full(path);
        QVERIFY(!full.isNull());
        auto agrees = [&](const QImage &reduced, const QSize &shown, const char *how) {
            QCOMPARE(reduced.size(), shown);
            const QImage area = ImageFixture::areaAverage(full.qImage(), shown);
            const double mean = ImageFixture::meanDifference(reduced, area);
            const int most = ImageFixture::maxDifference(reduced, area);
            QVERIFY2(mean <= 0.5 && most <= 1, qPrintable(QStringLiteral("%1: %2 off on average, %3 at most")
                                                              .arg(QLatin1String(how))
                                                              .arg(mean)
                                                              .arg(most)));
        };
        IMG::DecodeBudget &budget = IMG::DecodeBudget::previews();
        for (const QSize box : {QSize(480, 320), QSize(97, 97)}) {
            IMG::Image fitted;
            fitted.readFile(path, box, 0, &budget);
            QVERIFY(!fitted.isTooLargeToPreview());
            agrees(fitted.qImage(), full.size().scaled(box, Qt::KeepAspectRatio), "fitted");
        }
        agrees(ImageFixture::gridRead(path, 4096, nullptr, nullptr, &budget), withinPixels(full.size(), 4096), "grid");
    }

    // An animation's frame is the picture its data holds, whatever its header says:
    // one stated 16383 x 16383 over a canvas of 320 x 240 whose data is 64 x 64 shows
    // that frame on the canvas in every read, the viewer's and the grid's within the
    // budget of previews as the full one. One whose data reaches past the canvas
    // decodes in none of them, and none calls it too large to preview.
    void anAnimationFrameIsWhatItsDataHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        const QSize canvas(320, 240);
        QTest::newRow("stated 16383 x 16383, data 64 x 64")
            << LvTest::animatedWebp(canvas, 2, qRgb(200, 40, 10), 64, QPoint(), 16383) << true;
        QTest::newRow("data 300 x 300 at (40, 0)")
            << LvTest::animatedWebp(canvas, 2, qRgb(200, 40, 10), 300, QPoint(40, 0)) << false;
    }
    void anAnimationFrameIsWhatItsDataHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        const QSize canvas(320, 240);
        const QString path = mTmp.path() + QStringLiteral("/frame%1.webp").arg(QTest::currentDataTag()).remove(' ');
        QVERIFY(LvTest::writeFile(path, bytes));
        IMG::DecodeBudget &budget = IMG::DecodeBudget::previews();
        const IMG::Image full(path);
        IMG::Image fitted;
        fitted.readFile(path, QSize(1400, 900), 0, &budget);
        bool tooLarge = true;
        QSize original;
        const QImage grid = ImageFixture::gridRead(path, 4096, &original, nullptr, &budget, &tooLarge);
        QVERIFY(!fitted.isTooLargeToPreview());
        QVERIFY(!tooLarge);
        QCOMPARE(fitted.originalSize(), canvas);
        QCOMPARE(original, canvas);
        QCOMPARE(!full.isNull(), shown);
        QCOMPARE(!fitted.isNull(), shown);
        QCOMPARE(!grid.isNull(), shown);
        if (!shown)
            return;
        for (const QImage &read : {full.qImage(), fitted.qImage()}) {
            QCOMPARE(read.size(), canvas);
            QCOMPARE(read.pixel(10, 10), qRgb(200, 40, 10));
            QCOMPARE(qAlpha(read.pixel(100, 100)), 0);
        }
        QCOMPARE(grid.size(), withinPixels(canvas, 4096));
        QCOMPARE(grid.pixel(1, 1), qRgb(200, 40, 10));
        QCOMPARE(qAlpha(grid.pixel(40, 40)), 0);
    }

private:
    QTemporaryDir mTmp;
};

LV_TEST_CLASS(TstReadsAgree)
#include "tst_readsagree.moc"
