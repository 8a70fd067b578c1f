#include "IMGTiff.h"

#include "IMGColorProfile.h"
#include "IMGImage.h"
#include "IMGRowSink.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

namespace IMG
{
namespace Tiff
{

namespace
{

// The device from where the file starts, with a position of its own, so that
// several handles can read one device (one for each plane of a planar file).
// errors: libtiff reported a fault in the data.
struct Source {
    QIODevice *device = nullptr;
    qint64 start = 0;
    qint64 at = 0;
    bool errors = false;
};

tmsize_t readProc(thandle_t handle, void *data, tmsize_t size)
{
    auto *source = static_cast<Source *>(handle);
    if (size <= 0 || !source->device->seek(source->start + source->at))
        return 0;
    const qint64 got = source->device->read(static_cast<char *>(data), qint64(size));
    if (got <= 0)
        return 0;
    source->at += got;
    return tmsize_t(got);
}

tmsize_t writeProc(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<Source *>(handle);
    if (offset > toff_t(std::numeric_limits<qint64>::max() / 2))
        return toff_t(-1);
    qint64 at = qint64(offset);
    if (whence == SEEK_CUR)
        at += source->at;
    else if (whence == SEEK_END)
        at += source->device->size() - source->start;
    if (at < 0)
        return toff_t(-1);
    source->at = at;
    return toff_t(at);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    auto *source = static_cast<Source *>(handle);
    return toff_t(qMax<qint64>(0, source->device->size() - source->start));
}

int mapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, void *, toff_t) { }

int onError(TIFF *, void *user, const char *, const char *, va_list)
{
    if (user)
        static_cast<Source *>(user)->errors = true;
    return 1;
}

// Nothing is printed: warnings are libtiff mending what it can.
int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct Closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Handle = std::unique_ptr<TIFF, Closer>;

// maxAlloc: the largest single allocation libtiff may make (0: its own bound).
Handle open(Source *source, qint64 maxAlloc)
{
    if (!source->device || source->device->isSequential())
        return Handle();
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return Handle();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
    if (maxAlloc > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(maxAlloc));
    TIFF *tiff = TIFFClientOpenExt("stream", "rm", source, readProc, writeProc, seekProc, closeProc, sizeProc,
        mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    // What libtiff mended while it read the directory is not damage of the picture.
    source->errors = false;
    return Handle(tiff);
}

// What the first directory says, as the reader needs it.
struct Shape {
    int width = 0;
    int height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    bool planar = false;
    // Colour samples turned into pixels here: 1 (grey, palette), 3 (RGB), 4 (CMYK);
    // 0 when libtiff's RGBA reader takes the file.
    int colors = 0;
    int alpha = -1; // the sample of the alpha, or -1
    bool associated = false; // the colours are premultiplied by it
    bool tiled = false;
    uint32_t unitWidth = 0; // a tile's width, or the picture's
    uint32_t unitHeight = 0; // a tile's height, or the rows of a strip
    // Entries of the colour map of a palette picture (taken into a buffer of the read
    // by readPalette()).
    int paletteSize = 0;
    QByteArray icc;

    // The planes read: each its own handle when they are stored apart.
    int planes() const { return planar ? qMax(colors, alpha + 1) : 1; }
};

// Sets up a handle for reading by rows: JPEG data in YCbCr comes as RGB.
void prepare(TIFF *tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
        && photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
}

bool readShape(TIFF *tiff, Shape *shape)
{
    uint32_t w = 0;
    uint32_t h = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) || w == 0
        || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return false;
    shape->width = int(w);
    shape->height = int(h);
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &shape->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &shape->samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    shape->planar = planar == PLANARCONFIG_SEPARATE;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &shape->photometric))
        shape->photometric = shape->samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (compression == COMPRESSION_JPEG && shape->photometric == PHOTOMETRIC_YCBCR)
        shape->photometric = PHOTOMETRIC_RGB;
    shape->tiled = TIFFIsTiled(tiff) != 0;
    if (shape->tiled) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &shape->unitWidth)
            || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &shape->unitHeight))
            return false;
    } else {
        shape->unitWidth = w;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &shape->unitHeight);
        shape->unitHeight = std::min(shape->unitHeight, h);
    }
    if (shape->unitWidth == 0 || shape->unitHeight == 0)
        return false;

    uint32_t iccLength = 0;
    void *icc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0
        && iccLength <= quint64(ColorProfile::kMaxProfileBytes))
        shape->icc = QByteArray(static_cast<const char *>(icc), int(iccLength));

    const uint16_t bits = shape->bits;
    const bool wide = bits == 8 || bits == 16;
    int colors = 0;
    uint16_t inks = INKSET_CMYK;
    switch (shape->photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        // Any depth up to a byte (3, 5 and 7 bits cross bytes), or 16.
        colors = (bits >= 1 && bits <= 8) || bits == 16 ? 1 : 0;
        break;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *r = nullptr;
        uint16_t *g = nullptr;
        uint16_t *b = nullptr;
        if (bits > 8 || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
            break;
        shape->paletteSize = 1 << bits;
        colors = 1;
        break;
    }
    case PHOTOMETRIC_RGB:
        colors = wide ? 3 : 0;
        break;
    case PHOTOMETRIC_SEPARATED:
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
        colors = wide && inks == INKSET_CMYK ? 4 : 0;
        break;
    default:
        break;
    }
    if (format != SAMPLEFORMAT_UINT || shape->samples < colors || shape->samples > 64
        || (compression == COMPRESSION_OJPEG))
        colors = 0;

    uint16_t extraCount = 0;
    uint16_t *extras = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras);
    if (colors > 0 && extras && extraCount <= shape->samples) {
        for (int i = 0; i < extraCount; ++i) {
            if (extras[i] == EXTRASAMPLE_ASSOCALPHA || extras[i] == EXTRASAMPLE_UNASSALPHA) {
                const int sample = shape->samples - extraCount + i;
                if (sample >= colors) {
                    shape->alpha = sample;
                    shape->associated = extras[i] == EXTRASAMPLE_ASSOCALPHA;
                }
                break;
            }
        }
    }
    // An RGB file of four samples that names none as extra has its alpha
    // premultiplied, as libtiff reads it.
    if (colors == 3 && extraCount == 0 && shape->samples == 4) {
        shape->alpha = 3;
        shape->associated = true;
    }
    shape->colors = colors;
    return true;
}

// libtiff's RGBA reader takes the picture in bands of whole strips or tile rows.
int fallbackRows(const Shape &shape)
{
    qint64 rows = shape.unitHeight;
    const qint64 rowBytes = qint64(shape.width) * 4;
    while (rows < 256 && rows < shape.height && (rows + shape.unitHeight) * rowBytes <= (qint64(16) << 20))
        rows += shape.unitHeight;
    return int(qMin<qint64>(rows, shape.height));
}

// The bytes of a row of one plane's samples.
qint64 rowSampleBytes(const Shape &shape, qint64 pixels)
{
    const int perPixel = shape.planar ? 1 : shape.samples;
    return (pixels * perPixel * shape.bits + 7) / 8;
}

// What libtiff allocates of its own for the coded data it decodes, besides
// kLibraryBytes of state: for scanlines a read-ahead of some 16 rows of each plane,
// twice over (its buffer holds a window of two); for whole strips and tiles the
// largest of them, as the file holds it; for its RGBA reader that and the decoded
// strip or tile.
qint64 libraryBytes(TIFF *tiff, const Shape &shape, qint64 fileBytes)
{
    const auto rounded = [](qint64 bytes) { return (bytes + 1023) / 1024 * 1024 + 1024; };
    if (shape.colors > 0 && !shape.tiled) {
        const qint64 line = qMax<qint64>(1, qint64(TIFFScanlineSize64(tiff)));
        return shape.planes() * rounded(2 * (16 * line + 5000));
    }
    qint64 coded = 0;
    const uint32_t units = shape.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t unit = 0; unit < units; ++unit)
        coded = qMax(coded, qint64(qMin<uint64_t>(TIFFGetStrileByteCount(tiff, unit), uint64_t(fileBytes))));
    if (shape.colors > 0)
        return rounded(coded);
    const qint64 decoded = shape.tiled ? qint64(TIFFTileSize64(tiff)) : qint64(TIFFStripSize64(tiff));
    return rounded(coded) + decoded;
}

bool isGrey(const Shape &shape)
{
    return shape.photometric == PHOTOMETRIC_MINISBLACK || shape.photometric == PHOTOMETRIC_MINISWHITE;
}

// Turns raw sample values of one row into 8-bit levels and then into pixels.
class Converter
{
public:
    Converter(const Shape &shape, bool toSrgb)
        : mShape(shape)
        , mProfile(toSrgb ? shape.icc : QByteArray(), false, ProfileTransform::Argb32,
                   isGrey(shape) ? ProfileTransform::Grey : ProfileTransform::Colour)
        , mLevels(qint64(1) << std::min<int>(shape.bits, 16))
        , mPalette(shape.paletteSize)
        , mGreys(shape.colors == 1 && mProfile.isGrey() ? mLevels.size() : 0)
    {
    }

    // The tables of levels, the palette and the colours of a grey profile's levels,
    // taken from the read's hold.
    qint64 bytes() const { return mLevels.bytes() + mPalette.bytes() + mGreys.bytes(); }
    bool take(TIFF *tiff, DecodeBudget::Hold &hold)
    {
        if (!mLevels.take(hold) || !mPalette.take(hold) || !mGreys.take(hold))
            return false;
        const int top = int(mLevels.size()) - 1;
        for (int v = 0; v <= top && top > 0; ++v)
            mLevels[v] = uchar((v * 255 + top / 2) / top);
        // A file whose zero is white stores each grey as its distance from white.
        if (mGreys.size() > 0) {
            if (!mProfile.greyColours(mShape.bits, mGreys.data()))
                return false;
            if (mShape.photometric == PHOTOMETRIC_MINISWHITE)
                std::reverse(mGreys.begin(), mGreys.end());
        }
        return mPalette.size() == 0 || readPalette(tiff);
    }

    // Pixels straight (not premultiplied) once a profile has converted them.
    bool premultiplied() const { return mShape.alpha >= 0 && mShape.associated && !mProfile.isValid(); }
    bool alpha() const { return mShape.alpha >= 0; }

    // samples: spp values a pixel, width pixels.
    void convert(const uint16_t *samples, QRgb *out, int width) const
    {
        const int n = mShape.samples;
        const uchar *level = mLevels.data();
        const int a = mShape.alpha;
        if (mGreys.size() > 0) {
            convertGreys(samples, out, width);
            return;
        }
        for (int x = 0; x < width; ++x, samples += n) {
            const int alpha = a >= 0 ? level[samples[a]] : 255;
            int r = 0;
            int g = 0;
            int b = 0;
            switch (mShape.photometric) {
            case PHOTOMETRIC_MINISWHITE:
                r = g = b = 255 - level[samples[0]];
                break;
            case PHOTOMETRIC_MINISBLACK:
                r = g = b = level[samples[0]];
                break;
            case PHOTOMETRIC_PALETTE: {
                const QRgb c = samples[0] < mPalette.size() ? mPalette[samples[0]] : 0;
                r = qRed(c);
                g = qGreen(c);
                b = qBlue(c);
                break;
            }
            case PHOTOMETRIC_RGB:
                r = level[samples[0]];
                g = level[samples[1]];
                b = level[samples[2]];
                break;
            default: {
                // Inks: what is not covered of each, and of the black.
                const int k = 255 - level[samples[3]];
                r = (255 - level[samples[0]]) * k / 255;
                g = (255 - level[samples[1]]) * k / 255;
                b = (255 - level[samples[2]]) * k / 255;
                break;
            }
            }
            if (mShape.associated && a >= 0)
                out[x] = qRgba(qMin(r, alpha), qMin(g, alpha), qMin(b, alpha), alpha);
            else
                out[x] = qRgba(r, g, b, alpha);
        }
        finish(out, width, mShape.alpha >= 0 && mShape.associated);
    }

    // The profile's conversion of a row of pixels made, premultiplied or not: its
    // pixels come back straight.
    void finish(QRgb *out, int width, bool premultiplied) const
    {
        if (!mProfile.isValid())
            return;
        if (premultiplied)
            for (int x = 0; x < width; ++x)
                out[x] = qUnpremultiply(out[x]);
        mProfile.apply(reinterpret_cast<uchar *>(out), width, 1, qsizetype(width) * 4);
    }

    bool converts() const { return mProfile.isValid(); }

private:
    // Greys of a grey profile: each sample at its own depth straight to the colour
    // of its level, a premultiplied one divided by its alpha first.
    void convertGreys(const uint16_t *samples, QRgb *out, int width) const
    {
        const int n = mShape.samples;
        const int a = mShape.alpha;
        const qint64 top = mGreys.size() - 1;
        for (int x = 0; x < width; ++x, samples += n) {
            qint64 v = samples[0];
            int alpha = 255;
            if (a >= 0) {
                const qint64 raw = samples[a];
                alpha = mLevels[raw];
                if (mShape.associated)
                    v = raw > 0 ? qMin(top, (v * top + raw / 2) / raw) : 0;
            }
            const QRgb c = mGreys[v];
            out[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
        }
    }

    bool readPalette(TIFF *tiff)
    {
        uint16_t *r = nullptr;
        uint16_t *g = nullptr;
        uint16_t *b = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
            return false;
        const qint64 n = mPalette.size();
        // Some writers store 8-bit entries: such a map is taken as it is.
        const bool eight = std::all_of(r, r + n, [](uint16_t v) { return v < 256; })
            && std::all_of(g, g + n, [](uint16_t v) { return v < 256; })
            && std::all_of(b, b + n, [](uint16_t v) { return v < 256; });
        const auto level = [eight](uint16_t v) { return eight ? int(v) : int(v * 255L / 65535); };
        for (qint64 i = 0; i < n; ++i)
            mPalette[i] = qRgb(level(r[i]), level(g[i]), level(b[i]));
        return true;
    }

    const Shape &mShape;
    ProfileTransform mProfile;
    HeldBuffer<uchar> mLevels;
    HeldBuffer<QRgb> mPalette;
    HeldBuffer<QRgb> mGreys;
};

// count samples of bits each from the start of src into dst, step apart.
void unpack(const uchar *src, int count, int bits, uint16_t *dst, int step)
{
    switch (bits) {
    case 8:
        for (int i = 0; i < count; ++i)
            dst[size_t(i) * size_t(step)] = src[i];
        break;
    case 16:
        for (int i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, src + 2 * size_t(i), 2);
            dst[size_t(i) * size_t(step)] = v;
        }
        break;
    default: {
        // Fewer than 8 bits, the first sample in the highest bits: at a depth that does
        // not divide 8 (a palette of 3 bits) a sample may begin in one byte and end in
        // the next.
        const uint mask = (1u << bits) - 1;
        for (int i = 0; i < count; ++i) {
            const size_t bit = size_t(i) * size_t(bits);
            const int offset = int(bit % 8);
            uint window = uint(src[bit / 8]) << 8;
            if (offset + bits > 8)
                window |= src[bit / 8 + 1];
            dst[size_t(i) * size_t(step)] = uint16_t((window >> (16 - offset - bits)) & mask);
        }
        break;
    }
    }
}

// The first byte a strip or tile may start at: after the header.
bool placed(TIFF *tiff, uint32_t unit)
{
    const uint64_t header = TIFFIsBigTIFF(tiff) ? 16 : 8;
    return TIFFGetStrileOffset(tiff, unit) >= header && TIFFGetStrileByteCount(tiff, unit) > 0;
}

// The rows of a read through scanlines, one handle a plane: a line of each plane
// as stored, its samples and its pixels.
class StripRead
{
public:
    StripRead(const std::vector<TIFF *> &tiffs, const Shape &shape)
        : mTiffs(tiffs)
        , mShape(shape)
        , mLineBytes(qMax<qint64>(1, qint64(TIFFScanlineSize64(tiffs[0]))))
        , mLines(shape.planes() * mLineBytes)
        , mSamples(qint64(shape.width) * shape.samples)
        , mPixels(shape.width)
    {
    }

    qint64 bytes() const { return mLines.bytes() + mSamples.bytes() + mPixels.bytes(); }
    bool take(DecodeBudget::Hold &hold) { return mLines.take(hold) && mSamples.take(hold) && mPixels.take(hold); }

    // False when the file's lines are shorter than its samples.
    bool run(const Converter &converter, RowSink &sink, bool *damaged)
    {
        const Shape &shape = mShape;
        const int planes = shape.planes();
        const int perPlane = shape.planar ? 1 : shape.samples;
        if (mLineBytes < rowSampleBytes(shape, shape.width))
            return false;
        // The strip each plane reads, and the one that failed last: its other rows are
        // not tried.
        std::vector<uint32_t> current(size_t(planes), uint32_t(-1));
        std::vector<uint32_t> failed(size_t(planes), uint32_t(-1));
        for (int y = 0; y < shape.height; ++y) {
            bool whole = true;
            for (int p = 0; p < planes; ++p) {
                TIFF *tiff = mTiffs[size_t(p)];
                uchar *line = mLines.data() + p * mLineBytes;
                const uint16_t sample = uint16_t(shape.planar ? p : 0);
                const uint32_t strip = TIFFComputeStrip(tiff, uint32_t(y), sample);
                bool ok = strip != failed[size_t(p)];
                if (ok && strip != current[size_t(p)]) {
                    current[size_t(p)] = strip;
                    ok = strip < TIFFNumberOfStrips(tiff) && placed(tiff, strip);
                }
                if (ok)
                    ok = TIFFReadScanline(tiff, line, uint32_t(y), sample) >= 0;
                if (!ok) {
                    failed[size_t(p)] = strip;
                    whole = false;
                    break;
                }
                unpack(line, shape.width * perPlane, shape.bits, mSamples.data() + p, shape.planar ? shape.samples : 1);
            }
            if (!whole) {
                *damaged = true;
                std::fill(mPixels.begin(), mPixels.end(), 0);
            } else {
                converter.convert(mSamples.data(), mPixels.data(), shape.width);
            }
            sink.put(y, mPixels.data());
        }
        return true;
    }

private:
    const std::vector<TIFF *> &mTiffs;
    const Shape &mShape;
    const qint64 mLineBytes;
    HeldBuffer<uchar> mLines;
    HeldBuffer<uint16_t> mSamples;
    HeldBuffer<QRgb> mPixels;
};

// The rows of a read through a row of tiles of each plane at a time: the tiles as
// they decode (a tile decodes whole, however much of it lies beyond the picture),
// and the samples and pixels of a row of the picture.
class TileRead
{
public:
    TileRead(TIFF *tiff, const Shape &shape)
        : mTiff(tiff)
        , mShape(shape)
        , mTileBytes(qint64(TIFFTileSize64(tiff)))
        , mAcross(int((qint64(shape.width) + shape.unitWidth - 1) / shape.unitWidth))
        , mBand(shape.planes() * qint64(mAcross) * mTileBytes)
        , mSamples(qint64(shape.width) * shape.samples)
        , mPixels(shape.width)
        , mGood(qint64(mAcross) * shape.planes())
    {
    }

    qint64 bytes() const { return mBand.bytes() + mSamples.bytes() + mPixels.bytes() + mGood.bytes(); }
    bool take(DecodeBudget::Hold &hold)
    {
        return mBand.take(hold) && mSamples.take(hold) && mPixels.take(hold) && mGood.take(hold);
    }

    // False when the file's tiles are smaller than their samples.
    bool run(const Converter &converter, RowSink &sink, bool *damaged)
    {
        const Shape &shape = mShape;
        const int planes = shape.planes();
        const qint64 tileRowBytes = rowSampleBytes(shape, shape.unitWidth);
        if (mTileBytes < tileRowBytes * shape.unitHeight || mTileBytes <= 0)
            return false;
        const int perPlane = shape.planar ? 1 : shape.samples;
        const auto tileAt = [&](int p, int t) { return mBand.data() + (qint64(p) * mAcross + t) * mTileBytes; };
        for (uint32_t top = 0; top < uint32_t(shape.height); top += shape.unitHeight) {
            for (int p = 0; p < planes; ++p) {
                for (int t = 0; t < mAcross; ++t) {
                    const uint32_t x = uint32_t(t) * shape.unitWidth;
                    const uint16_t sample = uint16_t(shape.planar ? p : 0);
                    const uint32_t tile = TIFFComputeTile(mTiff, x, top, 0, sample);
                    const bool ok = tile < TIFFNumberOfTiles(mTiff) && placed(mTiff, tile)
                        && TIFFReadTile(mTiff, tileAt(p, t), x, top, 0, sample) >= 0;
                    mGood[qint64(p) * mAcross + t] = ok;
                    if (!ok)
                        *damaged = true;
                }
            }
            const int rows = int(qMin<qint64>(shape.unitHeight, shape.height - qint64(top)));
            for (int r = 0; r < rows; ++r) {
                for (int t = 0; t < mAcross; ++t) {
                    // The last tile of a row may reach far past the picture (its width
                    // is the file's to choose): only what lies inside it is taken.
                    const qint64 left = qint64(t) * shape.unitWidth;
                    const int x = int(left);
                    const int count = int(qMin<qint64>(shape.unitWidth, shape.width - left));
                    bool whole = true;
                    for (int p = 0; p < planes; ++p)
                        whole = whole && mGood[qint64(p) * mAcross + t];
                    if (!whole) {
                        std::fill(mPixels.begin() + x, mPixels.begin() + x + count, 0);
                        continue;
                    }
                    uint16_t *dst = mSamples.data() + qint64(x) * shape.samples;
                    for (int p = 0; p < planes; ++p)
                        unpack(tileAt(p, t) + qint64(r) * tileRowBytes, count * perPlane, shape.bits, dst + p,
                            shape.planar ? shape.samples : 1);
                    converter.convert(dst, mPixels.data() + x, count);
                }
                sink.put(int(top) + r, mPixels.data());
            }
        }
        return true;
    }

private:
    TIFF *mTiff;
    const Shape &mShape;
    const qint64 mTileBytes;
    const int mAcross;
    HeldBuffer<uchar> mBand;
    HeldBuffer<uint16_t> mSamples;
    HeldBuffer<QRgb> mPixels;
    HeldBuffer<char> mGood;
};

// Other kinds through libtiff's RGBA reader, a band of strips or tile rows at a time,
// in the order the file stores its rows.
class RgbaRead
{
public:
    RgbaRead(TIFF *tiff, const Shape &shape)
        : mTiff(tiff)
        , mShape(shape)
        , mRows(fallbackRows(shape))
        , mBand(qint64(mRows) * shape.width)
        , mPixels(shape.width)
    {
    }

    qint64 bytes() const { return mBand.bytes() + mPixels.bytes(); }
    bool take(DecodeBudget::Hold &hold) { return mBand.take(hold) && mPixels.take(hold); }

    // False when libtiff's reader does not take the file.
    bool run(const Converter &converter, RowSink &sink, bool *damaged)
    {
        char message[1024];
        if (!TIFFRGBAImageOK(mTiff, message))
            return false;
        TIFFRGBAImage reader;
        if (!TIFFRGBAImageBegin(&reader, mTiff, 0, message))
            return false;
        uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(mTiff, TIFFTAG_ORIENTATION, &orientation);
        reader.req_orientation = orientation;
        const uint32_t w = uint32_t(mShape.width);
        for (int top = 0; top < mShape.height; top += mRows) {
            const int count = qMin(mRows, mShape.height - top);
            reader.row_offset = top;
            reader.col_offset = 0;
            std::fill(mBand.begin(), mBand.end(), 0);
            if (!TIFFRGBAImageGet(&reader, mBand.data(), w, uint32_t(count)))
                *damaged = true;
            // libtiff fills a band from its bottom row up unless it is asked for the
            // stored order; it gives premultiplied colours where the file has alpha.
            for (int y = 0; y < count; ++y) {
                const uint32_t *row = mBand.data() + qint64(y) * w;
                for (uint32_t x = 0; x < w; ++x)
                    mPixels[x] = qRgba(int(TIFFGetR(row[x])), int(TIFFGetG(row[x])), int(TIFFGetB(row[x])),
                        reader.alpha ? int(TIFFGetA(row[x])) : 255);
                converter.finish(mPixels.data(), mShape.width, reader.alpha != 0);
                sink.put(top + y, mPixels.data());
            }
        }
        TIFFRGBAImageEnd(&reader);
        return true;
    }

private:
    TIFF *mTiff;
    const Shape &mShape;
    const int mRows;
    HeldBuffer<uint32_t> mBand;
    HeldBuffer<QRgb> mPixels;
};

} // namespace

bool isTiff(const QByteArray &head)
{
    return head.size() >= 4
        && (std::memcmp(head.constData(), "II*\0", 4) == 0 || std::memcmp(head.constData(), "MM\0*", 4) == 0);
}

Header readHeader(QIODevice *device)
{
    Header header;
    if (!device || !isTiff(device->peek(4)))
        return header;
    Source source;
    source.device = device;
    source.start = device->pos();
    {
        const Handle tiff = open(&source, 0);
        Shape shape;
        if (tiff && readShape(tiff.get(), &shape)) {
            header.size = QSize(shape.width, shape.height);
            if (shape.tiled)
                header.tile = QSize(int(qMin<uint32_t>(shape.unitWidth, 0x7fffffff)),
                                    int(qMin<uint32_t>(shape.unitHeight, 0x7fffffff)));
            // As the read below counts them.
            prepare(tiff.get());
            header.workBytes =
                Converter(shape, false).bytes() + libraryBytes(tiff.get(), shape, device->size())
                + (shape.colors == 0 ? RgbaRead(tiff.get(), shape).bytes()
                   : shape.tiled     ? TileRead(tiff.get(), shape).bytes()
                                     : StripRead(std::vector<TIFF *>{tiff.get()}, shape).bytes());
        }
    }
    device->seek(source.start);
    return header;
}

Decoded read(QIODevice *device, const ReadRequest &request)
{
    Decoded decoded;
    if (!device || !isTiff(device->peek(4)))
        return decoded;
    // libtiff's own tables (strip offsets among them) may need more than a band.
    const qint64 maxAlloc = request.budget ? qMax(request.budget->capacity(), qint64(64) << 20)
                                           : Image::pixelBound() * 8 + (qint64(1) << 20);
    // One handle for each plane stored apart, each with its own position.
    std::vector<std::unique_ptr<Source>> sources;
    sources.push_back(std::make_unique<Source>());
    sources[0]->device = device;
    sources[0]->start = device->pos();
    Handle first = open(sources[0].get(), maxAlloc);
    Shape shape;
    if (!first || !readShape(first.get(), &shape))
        return decoded;
    prepare(first.get());
    decoded.format = QStringLiteral("tiff");
    decoded.size = QSize(shape.width, shape.height);
    const QSize target = request.target(decoded.size);
    if (!target.isValid())
        return decoded;

    const int planes = shape.colors > 0 && !shape.tiled ? shape.planes() : 1;
    std::vector<Handle> more;
    std::vector<TIFF *> tiffs{first.get()};
    for (int p = 1; p < planes; ++p) {
        sources.push_back(std::make_unique<Source>(*sources[0]));
        sources.back()->at = 0;
        more.push_back(open(sources.back().get(), maxAlloc));
        if (!more.back())
            return decoded;
        prepare(more.back().get());
        tiffs.push_back(more.back().get());
    }

    // The hold outlives every buffer taken from it.
    DecodeBudget::Hold hold;
    Converter converter(shape, true);
    const bool alpha = shape.colors > 0 ? converter.alpha() : false;
    bool premultiplied = converter.premultiplied();
    bool rgbaAlpha = false;
    if (shape.colors == 0) {
        char message[1024];
        TIFFRGBAImage probe;
        if (TIFFRGBAImageBegin(&probe, first.get(), 0, message)) {
            rgbaAlpha = probe.alpha != 0;
            TIFFRGBAImageEnd(&probe);
        }
        premultiplied = rgbaAlpha && !converter.converts();
    }
    RowSink sink(decoded.size, target, alpha || rgbaAlpha, premultiplied);
    std::unique_ptr<StripRead> strips;
    std::unique_ptr<TileRead> tiles;
    std::unique_ptr<RgbaRead> rgba;
    qint64 bytes = sink.bytes() + converter.bytes() + libraryBytes(first.get(), shape, device->size());
    if (shape.colors == 0) {
        rgba = std::make_unique<RgbaRead>(first.get(), shape);
        bytes += rgba->bytes();
    } else if (shape.tiled) {
        tiles = std::make_unique<TileRead>(first.get(), shape);
        bytes += tiles->bytes();
    } else {
        strips = std::make_unique<StripRead>(tiffs, shape);
        bytes += strips->bytes();
    }
    hold = request.hold(decoded.size, target, bytes);
    if (!hold.isGranted()) {
        decoded.refused = true;
        return decoded;
    }
    if (!sink.take(hold) || !converter.take(first.get(), hold) || (rgba && !rgba->take(hold))
        || (tiles && !tiles->take(hold)) || (strips && !strips->take(hold)))
        return decoded;
    bool damaged = false;
    const bool ok = rgba ? rgba->run(converter, sink, &damaged)
        : tiles          ? tiles->run(converter, sink, &damaged)
                         : strips->run(converter, sink, &damaged);
    if (!ok)
        return decoded;
    for (const auto &source : sources)
        damaged = damaged || source->errors;
    decoded.image = sink.result();
    decoded.damaged = damaged;
    decoded.frames = qMax(1, int(TIFFNumberOfDirectories(first.get())));
    float xres = 0;
    float yres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!decoded.image.isNull() && TIFFGetField(first.get(), TIFFTAG_XRESOLUTION, &xres)
        && TIFFGetField(first.get(), TIFFTAG_YRESOLUTION, &yres) && xres > 0 && yres > 0 && xres < 1e6
        && yres < 1e6) {
        TIFFGetFieldDefaulted(first.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 100.0 / 2.54 : 0;
        if (perMetre > 0) {
            decoded.image.setDotsPerMeterX(qRound(xres * perMetre));
            decoded.image.setDotsPerMeterY(qRound(yres * perMetre));
        }
    }
    return decoded;
}

} // namespace Tiff
} // namespace IMG
