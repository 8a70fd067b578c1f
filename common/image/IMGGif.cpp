/*
 * Writes single-frame GIFs and turns or flips existing ones through giflib. Writing builds a
 * palette with the quantiser, maps the pixels to indices with error diffusion, then emits the
 * screen, control block, frame and comment in that order. The lossless path walks the records of a
 * Decoder and passes each to an Encoder, moving palette indices about without looking at colours.
 * Encoder and Decoder own the giflib handles and reach the devices through callbacks, so a device
 * must outlive its handle. The public entry points turn a failed allocation into false.
 */
#include "IMGGif.h"

#include "IMGCQuantizer.h"
#include "IMGGifHolder.h"

#include <QBuffer>
#include <QIODevice>
#include <QtDebug>

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace IMG {
namespace Gif {

namespace {

constexpr int kMaxSide = 65535; // the format's 16-bit sizes
const char kComment[] = "Lumivandra";

// UserData is the void pointer given to EGifOpen. It must have been made from a QIODevice pointer,
// which the Encoder constructor ensures by taking that type: a QBuffer is converted to its base
// before it becomes void. A failed write returns -1, which differs from length and so reads as an
// error to giflib.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    return int(static_cast<QIODevice *>(gif->UserData)->write(reinterpret_cast<const char *>(data), length));
}

int readFromDevice(GifFileType *gif, GifByteType *data, int length)
{
    return int(static_cast<QIODevice *>(gif->UserData)->read(reinterpret_cast<char *>(data), length));
}

// ---- writing

inline int clampChannel(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Adds weight/16 of the error to a neighbour; clear neighbours (alpha below
// clear) stay as they are.
inline void spreadError(quint32 &pixel, int er, int eg, int eb, int weight, quint32 clear)
{
    if ((pixel >> 24) < clear)
        return;
    // The division drops fractions towards zero, so a little error is lost. For an error of 10 the
    // weights 7, 3, 5 and 1 add 4, 1, 3 and 0, which is 8 in total. Clamping keeps a channel from
    // spilling into its neighbour when the word is packed again.
    const int r = clampChannel(int((pixel >> 16) & 0xff) + er * weight / 16);
    const int g = clampChannel(int((pixel >> 8) & 0xff) + eg * weight / 16);
    const int b = clampChannel(int(pixel & 0xff) + eb * weight / 16);
    pixel = (pixel & 0xff000000u) | quint32(r << 16) | quint32(g << 8) | quint32(b);
}

// The nearest of the quantised colours by squared distance; the first of equals
// wins. Only the quantiser's entries are looked at: the transparent entry and
// the unused ones are black too, and must not be picked for a dark pixel.
int nearestEntry(const ColorMapObject *map, int count, int red, int green, int blue)
{
    int best = 0;
    // The largest possible distance is 3 * 255 * 255 = 195075, below 0x30000 = 196608, so the
    // first entry always replaces this start value.
    int bestDistance = 0x30000;
    for (int i = 0; i < count; ++i) {
        const GifColorType &c = map->Colors[i];
        const int dr = red - c.Red;
        const int dg = green - c.Green;
        const int db = blue - c.Blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

} // namespace

void mapPixels(const QImage &argb, const CQuantizer &quantizer, const ColorMapObject *map, int count,
               int transparentIndex, int clearAlpha, uchar *out, const std::function<void(int)> &rowDone)
{
    const int w = argb.width();
    const int h = argb.height();
    if (argb.isNull() || w <= 0 || h <= 0)
        return;
    // The ends of the range mean none and all: at 0 no alpha is below the limit, at 256 every
    // alpha is.
    const quint32 clear = quint32(qBound(0, clearAlpha, 256));
    // Two rows of width + 1 words: the extra one repeats the last pixel and takes
    // the error pushed past the right edge.
    std::vector<quint32> current(size_t(w) + 1);
    std::vector<quint32> next(size_t(w) + 1);
    // Rows are copied because diffusion changes them, and the source image must stay as it is.
    const auto load = [&](int y, std::vector<quint32> &row) {
        const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        std::copy(line, line + w, row.begin());
        row[size_t(w)] = line[w - 1];
    };
    load(0, current);
    // An image of one row has no row below; its own row is loaded again just to give the downward
    // error a place to go.
    load(h > 1 ? 1 : 0, next);

    for (int y = 0; y < h; ++y) {
        uchar *indices = out + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const quint32 p = current[size_t(x)];
            const int red = int((p >> 16) & 0xff);
            const int green = int((p >> 8) & 0xff);
            const int blue = int(p & 0xff);
            // spreadError leaves alpha alone, so this still tests the source pixel's alpha. A
            // clear pixel without a transparent index is mapped to a colour like the others, but
            // passes no error on.
            const bool isClear = (p >> 24) < clear;
            int index;
            if (transparentIndex >= 0 && isClear) {
                index = transparentIndex;
            } else {
                // The colour looked up already includes error from its neighbours, so it may be
                // one the quantiser never saw; the range check then falls back to the search.
                index = quantizer.GetPaletteIndex(uchar(red), uchar(green), uchar(blue));
                if (index < 0 || index >= count)
                    index = nearestEntry(map, count, red, green, blue);
            }
            indices[x] = uchar(index);
            if (isClear)
                continue;
            // The error is measured against the colour really stored in the map, so map must be
            // filled before mapPixels is called.
            const GifColorType &c = map->Colors[index];
            const int er = red - c.Red;
            const int eg = green - c.Green;
            const int eb = blue - c.Blue;
            spreadError(current[size_t(x) + 1], er, eg, eb, 7, clear);
            if (x > 0)
                spreadError(next[size_t(x) - 1], er, eg, eb, 3, clear);
            spreadError(next[size_t(x)], er, eg, eb, 5, clear);
            spreadError(next[size_t(x) + 1], er, eg, eb, 1, clear);
        }
        // The row below, with the error it has gathered, becomes the current one, and the used
        // buffer is refilled with row y + 2. Near the end nothing is loaded: the last row pushes
        // its error into an old buffer that is not read again.
        current.swap(next);
        if (y + 2 < h)
            load(y + 2, next);
        if (rowDone)
            rowDone(y);
    }
}

namespace {

bool writeImage(const QImage &image, bool transparent, QIODevice *device)
{
    if (!device || image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (argb.isNull())
        return false;
    const int w = argb.width();
    const int h = argb.height();

    Encoder gif(device);
    if (!gif.get())
        return false;
    if (EGifPutScreenDesc(gif.get(), w, h, 8, 0, nullptr) == GIF_ERROR) {
        qCritical("EGifPutScreenDesc returned error %d", gif.error());
        return false;
    }

    // With transparency one of the 256 map entries is kept back, so the quantiser gets 255.
    auto quantizer = std::make_unique<CQuantizer>(transparent ? 255u : 256u, 8u);
    quantizer->ProcessImage(argb);
    const int count = int(quantizer->GetColorCount());
    // The map size must be a power of two. For 100 colours with transparency, 101 entries need 7
    // bits: the size is 128, the transparent index 127, and entries 100 to 126 stay unused.
    const int size = 1 << GifBitSize(transparent ? count + 1 : count);
    const int transparentIndex = transparent ? size - 1 : -1;
    ColorMap map(GifMakeMapObject(size, nullptr));
    if (!map)
        return false;
    quantizer->SetColorTable(map->Colors);
    std::vector<GifByteType> indices(size_t(w) * size_t(h));
    mapPixels(argb, *quantizer, map.get(), count, transparentIndex, 1, indices.data());
    // The colour tree is no longer needed once the indices exist, so its memory is freed before
    // the output is written.
    quantizer.reset();

    GifByteType control[4] = {GifByteType(transparent ? 0x09 : 0x04), 0, 0,
                              GifByteType(transparent ? transparentIndex : 255)};
    // A graphics control block applies to the image that follows it, so it must come before the
    // image descriptor. Its last byte has to be the same index mapPixels gave to clear pixels.
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) {
        qCritical("EGifPutExtension returned error %d", gif.error());
        return false;
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, w, h, false, map.get()) == GIF_ERROR) {
        qCritical("EGifPutImageDesc returned error %d", gif.error());
        return false;
    }
    map.reset(); // the file keeps its own copy
    for (int y = 0; y < h; ++y) {
        if (EGifPutLine(gif.get(), indices.data() + size_t(y) * size_t(w), w) == GIF_ERROR) {
            qCritical("EGifPutLine returned error %d", gif.error());
            return false;
        }
    }
    if (EGifPutComment(gif.get(), kComment) == GIF_ERROR)
        return false;
    // Closing writes the GIF's trailer, so its result counts as part of the write. The early
    // returns above leave closing to the destructor, which drops the result.
    return gif.close();
}

// ---- lossless transform

bool copyExtension(GifFileType *src, GifFileType *dst)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(src, &code, &block) == GIF_ERROR)
        return false;
    if (EGifPutExtensionLeader(dst, code) == GIF_ERROR)
        return false;
    // Byte 0 of a block is its length and the data follows. Copying block by block keeps the
    // original division; a null block marks the end, and an extension without data becomes just a
    // leader and a trailer.
    while (block) {
        if (EGifPutExtensionBlock(dst, block[0], block + 1) == GIF_ERROR)
            return false;
        if (DGifGetExtensionNext(src, &block) == GIF_ERROR)
            return false;
    }
    return EGifPutExtensionTrailer(dst) != GIF_ERROR;
}

// Writes the frame's rows as the transform turns them.
bool writeFrame(GifFileType *dst, const GifByteType *f, int w, int h, int code)
{
    // w and h are the input's sizes; a quarter turn swaps them for the output. A frame of 3 x 2
    // with rows "abc" and "def" comes out as "da", "eb", "fc" for code 4 and as "cf", "be", "ad"
    // for code 6.
    const bool turned = code == 4 || code == 6;
    const int rows = turned ? w : h;
    const int length = turned ? h : w;
    std::vector<GifByteType> row(static_cast<size_t>(length));
    for (int i = 0; i < rows; ++i) {
        switch (code) {
        case 2:
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = f[size_t(i) * w + size_t(w - 1 - x)];
            break;
        case 3:
            std::copy(f + size_t(h - 1 - i) * w, f + size_t(h - i) * w, row.begin());
            break;
        case 4: // input column i, bottom row first
            for (int j = 0; j < h; ++j)
                row[size_t(j)] = f[size_t(h - 1 - j) * w + size_t(i)];
            break;
        case 5:
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = f[size_t(h - 1 - i) * w + size_t(w - 1 - x)];
            break;
        case 6: // input column w - 1 - i, top row first
            for (int j = 0; j < h; ++j)
                row[size_t(j)] = f[size_t(j) * w + size_t(w - 1 - i)];
            break;
        default:
            std::copy(f + size_t(i) * w, f + size_t(i + 1) * w, row.begin());
            break;
        }
        if (EGifPutLine(dst, row.data(), length) == GIF_ERROR)
            return false;
    }
    return true;
}

bool copyImage(GifFileType *src, GifFileType *dst, int code, std::vector<GifByteType> &frame)
{
    if (DGifGetImageDesc(src) == GIF_ERROR)
        return false;
    const GifImageDesc &d = src->Image;
    const int W = src->SWidth;
    const int H = src->SHeight;
    const int L = d.Left;
    const int T = d.Top;
    const int w = d.Width;
    const int h = d.Height;
    // The rectangle must lie on the screen, or moving it would leave the screen.
    if (w <= 0 || h <= 0 || L < 0 || T < 0 || L > W - w || T > H - h || qint64(w) * h > kMaxFramePixels)
        return false;

    // The frame's rectangle is turned with the whole screen. On a screen of 100 x 50, a 20 x 15
    // frame at left 10, top 5 moves to left 50 - 5 - 15 = 30, top 10 for code 4, and to left 5,
    // top 100 - 10 - 20 = 70 for code 6. Both become 15 x 20 on a 50 x 100 screen.
    int left = L, top = T, width = w, height = h;
    switch (code) {
    case 2:
        left = W - L - w;
        break;
    case 3:
        top = H - T - h;
        break;
    case 4:
        left = H - T - h;
        top = L;
        width = h;
        height = w;
        break;
    case 5:
        left = W - L - w;
        top = H - T - h;
        break;
    case 6:
        left = T;
        top = W - L - w;
        width = h;
        height = w;
        break;
    default:
        break;
    }
    // giflib 5.2 forgets, without freeing, the previous frame's local map when
    // this frame has none; it is released here first.
    if (dst->Image.ColorMap) {
        GifFreeMapObject(dst->Image.ColorMap);
        dst->Image.ColorMap = nullptr;
    }
    if (EGifPutImageDesc(dst, left, top, width, height, false, d.ColorMap) == GIF_ERROR)
        return false;
    const size_t pixels = size_t(w) * size_t(h);
    // The buffer is shared by the frames and only grows, so it may be larger than this frame; use
    // w and h, not its size.
    if (frame.size() < pixels)
        frame.resize(pixels);
    // The whole frame is read before a row is written, since most transforms need the last row or
    // a full column for their first output row.
    return readFrame(src, frame.data(), w, h, d.Interlace) && writeFrame(dst, frame.data(), w, h, code);
}

bool transform(int code, const QByteArray &in, QByteArray *out, int *width, int *height)
{
    QBuffer input;
    input.setData(in);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    Decoder src(&input);
    if (!src.get())
        return false;
    QBuffer output(out);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Declared after the buffers, so that on an early return the handles are closed while their
    // buffers still exist.
    Encoder dst(&output);
    if (!dst.get())
        return false;

    const bool turned = code == 4 || code == 6;
    const int screenWidth = turned ? src.get()->SHeight : src.get()->SWidth;
    const int screenHeight = turned ? src.get()->SWidth : src.get()->SHeight;
    // The size is reported before the records are read, so it can be set even when a later frame
    // makes the call fail.
    if (width)
        *width = screenWidth;
    if (height)
        *height = screenHeight;
    if (EGifPutScreenDesc(dst.get(), screenWidth, screenHeight, src.get()->SColorResolution,
                          src.get()->SBackGroundColor, src.get()->SColorMap) == GIF_ERROR)
        return false;

    std::vector<GifByteType> frame;
    // Records are copied in input order, which keeps each control block in front of the frame it
    // belongs to.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(src.get(), &type) == GIF_ERROR)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!copyExtension(src.get(), dst.get()))
                return false;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (!copyImage(src.get(), dst.get(), code, frame))
                return false;
        } else {
            return false;
        }
    }
    // The encoder still writes while closing, so it must be closed before the output buffer.
    const bool ok = dst.close();
    output.close();
    return ok;
}

} // namespace

// Lines arrive in stored order, and row(y) says where line y goes; it must give room for w pixels.
// For an interlaced frame of 10 rows the passes fill 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
bool readRows(GifFileType *src, int w, int h, bool interlaced, const std::function<GifByteType *(int)> &row)
{
    static const int starts[4] = {0, 4, 2, 1};
    static const int steps[4] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = interlaced ? starts[pass] : 0;
        const int step = interlaced ? steps[pass] : 1;
        for (int y = start; y < h; y += step) {
            if (DGifGetLine(src, row(y), w) == GIF_ERROR)
                return false;
        }
    }
    return true;
}

// pixels must have room for w * h indices; they end up in top-down order, whether or not the
// source was interlaced.
bool readFrame(GifFileType *src, GifByteType *pixels, int w, int h, bool interlaced)
{
    return readRows(src, w, h, interlaced, [pixels, w](int y) { return pixels + size_t(y) * size_t(w); });
}

Encoder::Encoder(QIODevice *device)
    : Encoder(device, writeToDevice)
{
}

Encoder::Encoder(void *context, OutputFunc write)
{
    int error = 0;
    mGif = EGifOpen(context, write, &error);
    // Selects GIF89a, the version that defines extensions. It has to be set before
    // EGifPutScreenDesc writes the header. When opening failed the handle stays null, which
    // callers test through get().
    if (mGif)
        EGifSetGifVersion(mGif, true);
}

Encoder::~Encoder()
{
    if (mGif)
        EGifCloseFile(mGif, nullptr);
}

bool Encoder::close()
{
    // The handle is given up first, so the destructor cannot close it again; a second call returns
    // false.
    GifFileType *gif = mGif;
    mGif = nullptr;
    int error = 0;
    return gif && EGifCloseFile(gif, &error) == GIF_OK;
}

Decoder::Decoder(QIODevice *device)
    : Decoder(device, readFromDevice)
{
}

Decoder::Decoder(void *context, InputFunc read)
{
    int error = 0;
    // DGifOpen reads the header and screen descriptor too, so the screen's size and map are there
    // as soon as the handle is not null.
    mGif = DGifOpen(context, read, &error);
}

Decoder::~Decoder()
{
    if (mGif)
        DGifCloseFile(mGif, nullptr);
}

bool write(const QImage &image, bool transparent, QIODevice *device)
{
    try {
        return writeImage(image, transparent, device);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool losslessTransform(int code, const QByteArray *in, QByteArray *out, int *width, int *height)
{
    // Cleared before the first check, so both read 0 when the arguments are refused or the input
    // cannot be opened.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!in || !out)
        return false;
    try {
        return transform(code, *in, out, width, height);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace Gif
} // namespace IMG
