#include "IMGTiff.h"

#include "IMGBoxReducer.h"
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
    std::vector<QRgb> palette;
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
        colors = bits == 1 || bits == 2 || bits == 4 || wide ? 1 : 0;
        break;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *r = nullptr;
        uint16_t *g = nullptr;
        uint16_t *b = nullptr;
        if (bits > 8 || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
            break;
        const int n = 1 << bits;
        // Some writers store 8-bit entries: such a map is taken as it is.
        const bool eight = std::all_of(r, r + n, [](uint16_t v) { return v < 256; })
            && std::all_of(g, g + n, [](uint16_t v) { return v < 256; })
            && std::all_of(b, b + n, [](uint16_t v) { return v < 256; });
        const auto level = [eight](uint16_t v) { return eight ? int(v) : int(v * 255L / 65535); };
        shape->palette.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            shape->palette[size_t(i)] = qRgb(level(r[i]), level(g[i]), level(b[i]));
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

qint64 workBytes(TIFF *tiff, const Shape &shape)
{
    // A row of unpacked samples and of pixels, besides what each kind holds.
    const qint64 rowBytes = qint64(shape.width) * (2 * qint64(shape.samples) + 8);
    if (shape.colors == 0) {
        const qint64 unit = shape.tiled ? qint64(TIFFTileSize64(tiff)) : qint64(TIFFStripSize64(tiff));
        return qint64(fallbackRows(shape)) * shape.width * 4 + 2 * unit + rowBytes;
    }
    if (shape.tiled) {
        // A row of tiles of each plane, and the coded data of one tile.
        const qint64 across = (qint64(shape.width) + shape.unitWidth - 1) / shape.unitWidth;
        const qint64 tile = qint64(TIFFTileSize64(tiff));
        return shape.planes() * across * tile + tile + rowBytes;
    }
    // Scanlines, and libtiff's read-ahead of coded data: some 16 rows' worth.
    const qint64 line = rowSampleBytes(shape, shape.width);
    return shape.planes() * (17 * line + 5000) + rowBytes;
}

// Turns raw sample values of one row into 8-bit levels and then into pixels.
class Converter
{
public:
    Converter(const Shape &shape, bool toSrgb)
        : mShape(shape)
        , mProfile(toSrgb ? shape.icc : QByteArray(), false)
    {
        const int top = (1 << std::min<int>(shape.bits, 16)) - 1;
        mLevels.resize(size_t(top) + 1);
        for (int v = 0; v <= top; ++v)
            mLevels[size_t(v)] = uchar((v * 255 + top / 2) / top);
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
                const QRgb c = samples[0] < mShape.palette.size() ? mShape.palette[samples[0]] : 0;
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
    const Shape &mShape;
    ProfileTransform mProfile;
    std::vector<uchar> mLevels;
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

// Rows through scanlines, one handle a plane. False when memory runs short.
bool readStrips(const std::vector<TIFF *> &tiffs, const Shape &shape, const Converter &converter, RowSink &sink,
    bool *damaged)
{
    const int planes = shape.planes();
    std::vector<std::vector<uchar>> lines(static_cast<size_t>(planes));
    std::vector<uint16_t> samples;
    std::vector<QRgb> pixels;
    try {
        for (int p = 0; p < planes; ++p)
            lines[size_t(p)].resize(size_t(qMax<tmsize_t>(TIFFScanlineSize(tiffs[size_t(p)]), 1)));
        samples.resize(size_t(shape.width) * shape.samples);
        pixels.resize(size_t(shape.width));
    } catch (const std::bad_alloc &) {
        return false;
    }
    const int perPlane = shape.planar ? 1 : shape.samples;
    if (qint64(lines[0].size()) < rowSampleBytes(shape, shape.width))
        return false;
    // The strip each plane reads, and the one that failed last: its other rows are
    // not tried.
    std::vector<uint32_t> current(size_t(planes), uint32_t(-1));
    std::vector<uint32_t> failed(size_t(planes), uint32_t(-1));
    for (int y = 0; y < shape.height; ++y) {
        bool whole = true;
        for (int p = 0; p < planes; ++p) {
            TIFF *tiff = tiffs[size_t(p)];
            const uint16_t sample = uint16_t(shape.planar ? p : 0);
            const uint32_t strip = TIFFComputeStrip(tiff, uint32_t(y), sample);
            bool ok = strip != failed[size_t(p)];
            if (ok && strip != current[size_t(p)]) {
                current[size_t(p)] = strip;
                ok = strip < TIFFNumberOfStrips(tiff) && placed(tiff, strip);
            }
            if (ok)
                ok = TIFFReadScanline(tiff, lines[size_t(p)].data(), uint32_t(y), sample) >= 0;
            if (!ok) {
                failed[size_t(p)] = strip;
                whole = false;
                break;
            }
            unpack(lines[size_t(p)].data(), shape.width * perPlane, shape.bits, samples.data() + p,
                shape.planar ? shape.samples : 1);
        }
        if (!whole) {
            *damaged = true;
            std::fill(pixels.begin(), pixels.end(), 0);
        } else {
            converter.convert(samples.data(), pixels.data(), shape.width);
        }
        sink.put(y, pixels.data());
    }
    return true;
}

// Rows through a row of tiles of each plane at a time.
bool readTiles(TIFF *tiff, const Shape &shape, const Converter &converter, RowSink &sink, bool *damaged)
{
    const int planes = shape.planes();
    const qint64 tileBytes = qint64(TIFFTileSize64(tiff));
    const int across = int((qint64(shape.width) + shape.unitWidth - 1) / shape.unitWidth);
    const qint64 tileRowBytes = rowSampleBytes(shape, shape.unitWidth);
    if (tileBytes < tileRowBytes * shape.unitHeight || tileBytes <= 0)
        return false;
    std::vector<uchar> band;
    std::vector<uint16_t> samples;
    std::vector<QRgb> pixels;
    try {
        band.resize(size_t(planes) * size_t(across) * size_t(tileBytes));
        samples.resize(size_t(shape.width) * shape.samples);
        pixels.resize(size_t(shape.width));
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::vector<char> good(size_t(across) * size_t(planes));
    const int perPlane = shape.planar ? 1 : shape.samples;
    for (uint32_t top = 0; top < uint32_t(shape.height); top += shape.unitHeight) {
        for (int p = 0; p < planes; ++p) {
            for (int t = 0; t < across; ++t) {
                const uint32_t x = uint32_t(t) * shape.unitWidth;
                const uint16_t sample = uint16_t(shape.planar ? p : 0);
                const uint32_t tile = TIFFComputeTile(tiff, x, top, 0, sample);
                uchar *at = band.data() + (size_t(p) * across + size_t(t)) * size_t(tileBytes);
                const bool ok = tile < TIFFNumberOfTiles(tiff) && placed(tiff, tile)
                    && TIFFReadTile(tiff, at, x, top, 0, sample) >= 0;
                good[size_t(p) * across + size_t(t)] = ok;
                if (!ok)
                    *damaged = true;
            }
        }
        const int rows = int(qMin<qint64>(shape.unitHeight, shape.height - qint64(top)));
        for (int r = 0; r < rows; ++r) {
            for (int t = 0; t < across; ++t) {
                // The last tile of a row may reach far past the picture (its width is
                // the file's to choose): only what lies inside it is taken.
                const qint64 left = qint64(t) * shape.unitWidth;
                const int x = int(left);
                const int count = int(qMin<qint64>(shape.unitWidth, shape.width - left));
                bool whole = true;
                for (int p = 0; p < planes; ++p)
                    whole = whole && good[size_t(p) * across + size_t(t)];
                if (!whole) {
                    std::fill(pixels.begin() + x, pixels.begin() + x + count, 0);
                    continue;
                }
                uint16_t *dst = samples.data() + size_t(x) * shape.samples;
                for (int p = 0; p < planes; ++p) {
                    const uchar *src = band.data() + (size_t(p) * across + size_t(t)) * size_t(tileBytes)
                        + size_t(r) * size_t(tileRowBytes);
                    unpack(src, count * perPlane, shape.bits, dst + p, shape.planar ? shape.samples : 1);
                }
                converter.convert(dst, pixels.data() + x, count);
            }
            sink.put(int(top) + r, pixels.data());
        }
    }
    return true;
}

// Other kinds through libtiff's RGBA reader, a band of strips or tile rows at a time,
// in the order the file stores its rows.
bool readRgba(TIFF *tiff, const Shape &shape, const Converter &converter, RowSink &sink, bool *damaged)
{
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message))
        return false;
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tiff, 0, message))
        return false;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    reader.req_orientation = orientation;
    const int rows = fallbackRows(shape);
    const uint32_t w = uint32_t(shape.width);
    std::vector<uint32_t> band;
    std::vector<QRgb> pixels;
    try {
        band.resize(size_t(rows) * w);
        pixels.resize(w);
    } catch (const std::bad_alloc &) {
        TIFFRGBAImageEnd(&reader);
        return false;
    }
    for (int top = 0; top < shape.height; top += rows) {
        const int count = qMin(rows, shape.height - top);
        reader.row_offset = top;
        reader.col_offset = 0;
        std::fill(band.begin(), band.end(), 0);
        if (!TIFFRGBAImageGet(&reader, band.data(), w, uint32_t(count)))
            *damaged = true;
        // libtiff fills a band from its bottom row up unless it is asked for the
        // stored order; it gives premultiplied colours where the file has alpha.
        for (int y = 0; y < count; ++y) {
            const uint32_t *row = band.data() + size_t(y) * w;
            for (uint32_t x = 0; x < w; ++x)
                pixels[x] = qRgba(int(TIFFGetR(row[x])), int(TIFFGetG(row[x])), int(TIFFGetB(row[x])),
                    reader.alpha ? int(TIFFGetA(row[x])) : 255);
            converter.finish(pixels.data(), shape.width, reader.alpha != 0);
            sink.put(top + y, pixels.data());
        }
    }
    TIFFRGBAImageEnd(&reader);
    return true;
}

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
            prepare(tiff.get());
            header.size = QSize(shape.width, shape.height);
            header.workBytes = workBytes(tiff.get(), shape);
        }
    }
    device->seek(source.start);
    return header;
}

Decoded read(QIODevice *device, const QSize &size, qint64 budget)
{
    Decoded decoded;
    if (!device || !isTiff(device->peek(4)))
        return decoded;
    // libtiff's own tables (strip offsets among them) may need more than a band.
    const qint64 maxAlloc = budget > 0 ? qMax(budget, qint64(64) << 20) : Image::pixelBound() * 8 + (qint64(1) << 20);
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
    decoded.size = QSize(shape.width, shape.height);
    if (!decoded.admits(size, workBytes(first.get(), shape), budget))
        return decoded;
    // A whole read is bounded too: a tile may claim any size.
    if (workBytes(first.get(), shape) > maxAlloc)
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

    const Converter converter(shape, true);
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
    RowSink sink(decoded.size, size, alpha || rgbaAlpha, premultiplied);
    if (!sink.isValid())
        return decoded;
    bool damaged = false;
    bool ok = false;
    if (shape.colors == 0)
        ok = readRgba(first.get(), shape, converter, sink, &damaged);
    else if (shape.tiled)
        ok = readTiles(first.get(), shape, converter, sink, &damaged);
    else
        ok = readStrips(tiffs, shape, converter, sink, &damaged);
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
