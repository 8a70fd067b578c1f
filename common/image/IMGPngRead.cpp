#include "IMGPng.h"

#include "IMGBoxReducer.h"
#include "IMGColorProfile.h"
#include "IMGDecoded.h"

#include <QColorSpace>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <png.h>

namespace IMG
{
namespace Png
{

namespace
{

const char kSignature[] = "\x89PNG\r\n\x1a\n";

void readData(png_structp png, png_bytep data, size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "short read");
}

// libpng reports through these; nothing is printed, an error ends the decode.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

// What libpng keeps of the chunks around the picture (texts, the profile, the
// buffers it inflates them into) is bounded in total, as a text chunk of a few
// kilobytes may inflate to megabytes: room for the largest profile, its copy and
// as much again of texts. A chunk that does not fit is left out (libpng warns and
// reads on). The rows, which the reader bounds itself, are not counted.
constexpr qint64 kMaxChunkBytes = 3 * ColorProfile::kMaxProfileBytes;

// libpng's memory while one file is read: charged to the bound of the chunks
// while it reads those around the picture, and once the read's hold is granted
// every other block (the rows, the inflate state) taken from the hold.
struct Allocations {
    qint64 charged = 0;
    bool chunks = false;
    DecodeBudget::Hold *hold = nullptr;
};

// Before each block: its size and what it was counted against.
struct alignas(std::max_align_t) Block {
    size_t size;
    bool charged;
    bool held;
};

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    auto *allocations = static_cast<Allocations *>(png_get_mem_ptr(png));
    const bool charged = allocations && allocations->chunks;
    if (charged && qint64(size) > kMaxChunkBytes - allocations->charged)
        return nullptr;
    const bool held = allocations && !charged && allocations->hold;
    if (held && !allocations->hold->take(qint64(sizeof(Block) + size)))
        return nullptr;
    auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + size));
    if (!block) {
        if (held)
            allocations->hold->give(qint64(sizeof(Block) + size));
        return nullptr;
    }
    block->size = size;
    block->charged = charged;
    block->held = held;
    if (charged)
        allocations->charged += qint64(size);
    return block + 1;
}

void release(png_structp png, png_voidp pointer)
{
    if (!pointer)
        return;
    Block *block = static_cast<Block *>(pointer) - 1;
    auto *allocations = static_cast<Allocations *>(png_get_mem_ptr(png));
    if (block->charged && allocations)
        allocations->charged -= qint64(block->size);
    if (block->held && allocations && allocations->hold)
        allocations->hold->give(qint64(sizeof(Block) + block->size));
    std::free(block);
}

// What libpng allocates for the rows of a picture of the width once the hold is
// granted: the row being read and the row before it for the filters, each of up to
// 16-bit RGBA samples, with its margins.
qint64 libpngRowBytes(qint64 width)
{
    return 2 * (width * 8 + 64 + qint64(sizeof(Block)));
}

// The read structures over the allocations, which outlive them.
struct ReadStruct {
    explicit ReadStruct(Allocations *allocations)
        : png(png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, allocations, allocate,
                                       release))
    {
    }
    ~ReadStruct()
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
    }
    ReadStruct(const ReadStruct &) = delete;
    ReadStruct &operator=(const ReadStruct &) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
};

// What the decode of the rows works with; everything lives outside the frame that
// sets the jump point, so that nothing there changes after it.
struct Decode {
    png_structp png;
    png_infop info;
    png_infop end;
    Allocations *allocations;
    QSize source;
    bool interlaced;
    int channels;
    HeldBuffer<png_byte> row;
    // Rows in the file's colour space go through this into sRGB before anything
    // else sees them.
    std::unique_ptr<ProfileTransform> colour;
    // 16-bit greys of a grey profile come as libpng gives them (grey, or grey and
    // alpha) and are turned into colour (channels samples) through the colour of
    // each level.
    bool deepGreys = false;
    HeldBuffer<QRgb> greyColours;
    // A reduced read sums the rows here; a full one places them in whole.
    std::unique_ptr<BoxReducer> reducer;
    QImage whole;
    // Rows (of any pass) taken so far.
    qint64 rowsDone = 0;
};

// Row y of the whole picture, or the pixels of a pass in it (count of them, at the
// columns start, start + step, ...), as libpng gives them, into the picture kept.
void placeRow(QImage &whole, int channels, int y, const png_byte *p, int start, int step, int count)
{
    uchar *line = whole.scanLine(y);
    if (channels == 1) {
        for (int i = 0, x = start; i < count; ++i, x += step)
            line[x] = p[i];
        return;
    }
    auto *out = reinterpret_cast<QRgb *>(line);
    for (int i = 0, x = start; i < count; ++i, x += step, p += channels) {
        switch (channels) {
        case 2:
            out[x] = qRgba(p[0], p[0], p[0], p[1]);
            break;
        case 3:
            out[x] = qRgb(p[0], p[1], p[2]);
            break;
        default:
            out[x] = qRgba(p[0], p[1], p[2], p[3]);
            break;
        }
    }
}

// count big-endian 16-bit greys (and alphas, for four samples) into that many
// pixels of 8-bit samples, in place: from the last pixel back, so that no pixel is
// written over before it is read.
void colourDeepGreys(png_bytep row, int count, int channels, const QRgb *colours)
{
    const int in = channels == 4 ? 4 : 2;
    for (int x = count - 1; x >= 0; --x) {
        const png_byte *p = row + qsizetype(x) * in;
        const QRgb c = colours[p[0] << 8 | p[1]];
        const int alpha = channels == 4 ? ((p[2] << 8 | p[3]) * 255 + 32895) >> 16 : 255;
        png_bytep out = row + qsizetype(x) * channels;
        out[0] = png_byte(qRed(c));
        out[1] = png_byte(qGreen(c));
        out[2] = png_byte(qBlue(c));
        if (channels == 4)
            out[3] = png_byte(alpha);
    }
}

void takeRow(Decode *d, int y, int start, int step, int count)
{
    png_bytep row = d->row.data();
    if (d->deepGreys)
        colourDeepGreys(row, count, d->channels, d->greyColours.data());
    else if (d->colour)
        d->colour->apply(row, count, 1, qsizetype(d->row.size()));
    if (d->reducer)
        d->reducer->addRow(y, row, start, step, count);
    else
        placeRow(d->whole, d->channels, y, row, start, step, count);
    ++d->rowsDone;
}

// Reads every row; false when libpng gave up on the data (the rows before are kept).
bool decodeRows(Decode *d)
{
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_bytep row = d->row.data();
    const int width = d->source.width();
    const int height = d->source.height();
    if (!d->interlaced) {
        for (int y = 0; y < height; ++y) {
            png_read_row(d->png, row, nullptr);
            takeRow(d, y, 0, 1, width);
        }
    } else {
        // The passes are read as the sub-pictures they are; each pixel lands where it
        // belongs in the whole.
        for (int pass = 0; pass < 7; ++pass) {
            const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
            const int rows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
            if (columns == 0 || rows == 0)
                continue;
            for (int r = 0; r < rows; ++r) {
                png_read_row(d->png, row, nullptr);
                takeRow(d, int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass)), int(PNG_PASS_START_COL(pass)),
                        int(PNG_PASS_COL_OFFSET(pass)), columns);
            }
        }
    }
    // The chunks after the picture; the caller ends the charging.
    d->allocations->chunks = true;
    png_read_end(d->png, d->end);
    return true;
}

// The conversion into sRGB of the colour space the file names, for rows of the
// samples given (greys widened to colour where the file is grey): none for an sRGB
// chunk or no chunk at all; else through its ICC profile (a grey one for a grey
// file), the one conversion every reader hands its profile to; else, where there is
// none it can use, through a gamma over sRGB's primaries. Only reads what libpng has
// read, so nothing here can end in its jump.
std::unique_ptr<ProfileTransform> fileColour(png_structp png, png_infop info, ProfileTransform::Samples samples)
{
    const bool grey = !(png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR);
    int intent = 0;
    if (png_get_sRGB(png, info, &intent))
        return nullptr;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0) {
        auto embedded = std::make_unique<ProfileTransform>(
            QByteArray::fromRawData(reinterpret_cast<const char *>(profile), int(length)), false, samples,
            grey ? ProfileTransform::Grey : ProfileTransform::Colour);
        if (embedded->isValid())
            return embedded;
    }
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || !(gamma > 0))
        return nullptr;
    const QColorSpace space(QColorSpace::Primaries::SRgb, float(1.0 / gamma));
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return nullptr;
    auto curve = std::make_unique<ProfileTransform>(space.iccProfile(), false, samples);
    return curve->isValid() ? std::move(curve) : nullptr;
}

bool readInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// The transforms to 8-bit samples: palettes and transparency chunks expanded to
// alpha, grey widened to colour when its colours are to be converted. deepGreys
// keeps a 16-bit grey file's samples as they are (the transparency chunk still
// expanded to alpha). False when libpng gave up.
bool setTransforms(png_structp png, png_infop info, bool toColour, bool deepGreys)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (deepGreys) {
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        png_read_update_info(png, info);
        return true;
    }
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (toColour && !(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    return true;
}

// The texts of the file's text chunks before and after the image data, as Qt's
// reader sets them on its pictures.
void takeTexts(png_structp png, png_infop info, QImage &image)
{
    png_textp texts = nullptr;
    int count = 0;
    if (!info || !png_get_text(png, info, &texts, &count))
        return;
    for (int i = 0; i < count; ++i) {
        const png_text &t = texts[i];
        if (!t.key || !t.text)
            continue;
        const QString value = t.itxt_length > 0 ? QString::fromUtf8(t.text, int(t.itxt_length))
                                                : QString::fromLatin1(t.text, int(t.text_length));
        image.setText(QString::fromLatin1(t.key), value);
    }
}

qint64 imageBytes(const QSize &size, int bytesPerPixel = 4)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height()) * bytesPerPixel;
}

// The grid an interlaced file's sums are kept on for a result of size when the
// reducer may hold room bytes: the size itself when its sums and result fit, else
// the largest grid of its aspect whose sums and picture fit beside the result that
// is scaled from it (each side at least 1); invalid when not even that fits.
QSize sumGrid(const QSize &size, BoxReducer::Layout layout, qint64 room)
{
    const qint64 exact = BoxReducer::bytes(size, layout, true);
    if (exact <= room)
        return size;
    const qint64 allowed = room - imageBytes(size);
    if (allowed < BoxReducer::bytes(QSize(1, 1), layout, true))
        return QSize();
    const double f = std::sqrt(double(allowed) / double(exact));
    QSize grid(qMax(1, int(size.width() * f)), qMax(1, int(size.height() * f)));
    while (BoxReducer::bytes(grid, layout, true) > allowed && (grid.width() > 1 || grid.height() > 1))
        grid = QSize(qMax(1, grid.width() - 1), qMax(1, grid.height() - 1));
    return grid;
}

// The samples a pixel has once the transforms are set (setTransforms()).
int channelsOf(png_structp png, png_infop info, bool toColour)
{
    const int type = png_get_color_type(png, info);
    const bool colour = (type & PNG_COLOR_MASK_COLOR) || type == PNG_COLOR_TYPE_PALETTE || toColour;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    return (colour ? 3 : 1) + (alpha ? 1 : 0);
}

} // namespace

Header readHeader(QIODevice *device)
{
    // The signature, then the header chunk: its length (13), its type, width, height,
    // depth, colour type, compression, filter and interlace method.
    Header header;
    const QByteArray head = device ? device->peek(29) : QByteArray();
    if (head.size() < 29 || std::memcmp(head.constData(), kSignature, 8) != 0
        || std::memcmp(head.constData() + 12, "IHDR", 4) != 0)
        return header;
    const quint32 w = qFromBigEndian<quint32>(head.constData() + 16);
    const quint32 h = qFromBigEndian<quint32>(head.constData() + 20);
    constexpr quint32 kMaxSide = quint32(std::numeric_limits<int>::max());
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return header;
    header.size = QSize(int(w), int(h));
    header.interlaced = head.at(28) != 0;
    return header;
}

qint64 reducedSumBytes(const Header &header, const QSize &size)
{
    // Sums for four channels, the most any layout has.
    return BoxReducer::sumBytes(size, BoxReducer::Rgba, header.interlaced);
}

Decoded read(QIODevice *device, const ReadRequest &request)
{
    Decoded result;
    const Header header = readHeader(device);
    const QSize source = header.size;
    result.size = source;
    if (!source.isValid())
        return result;
    result.format = QStringLiteral("png");
    const QSize size = request.target(source);
    if (!size.isValid())
        return result;
    const bool full = size == source;

    // The hold outlives every buffer taken from it, libpng's among them.
    DecodeBudget::Hold hold;
    Allocations allocations;
    ReadStruct s(&allocations);
    if (!s.png)
        return result;
    s.info = png_create_info_struct(s.png);
    s.end = png_create_info_struct(s.png);
    if (!s.info || !s.end)
        return result;
    png_set_read_fn(s.png, device, readData);
    // A reduced picture shows no texts: libpng passes over them instead of inflating
    // them.
    if (!full) {
        static const png_byte kTexts[] = "tEXt\0zTXt\0iTXt";
        png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kTexts, 3);
    }
    // An embedded profile is bounded as every reader bounds one (libpng refuses a
    // longer one, and the file is read without it).
    png_set_chunk_malloc_max(s.png, png_alloc_size_t(ColorProfile::kMaxProfileBytes));
    allocations.chunks = true;
    const bool info = readInfo(s.png, s.info);
    allocations.chunks = false;
    if (!info)
        return result;
    // Converted rows are colour ones (grey is widened), with alpha where the file
    // has any.
    const bool alpha = (png_get_color_type(s.png, s.info) & PNG_COLOR_MASK_ALPHA)
                       || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    std::unique_ptr<ProfileTransform> colour =
        fileColour(s.png, s.info, alpha ? ProfileTransform::Rgba : ProfileTransform::Rgb);
    const bool convert = colour != nullptr;
    const bool deepGreys = convert && colour->isGrey() && png_get_bit_depth(s.png, s.info) == 16;

    Decode d;
    d.png = s.png;
    d.info = s.info;
    d.end = s.end;
    d.allocations = &allocations;
    d.source = source;
    d.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
    d.channels = channelsOf(s.png, s.info, convert);
    d.deepGreys = deepGreys;
    const auto layout = BoxReducer::Layout(d.channels);
    const qint64 rowBytes = qint64(source.width()) * d.channels;
    // What libpng gives of a row: the samples of rowBytes, or 16-bit greys.
    const int libpngChannels = deepGreys ? (alpha ? 2 : 1) : d.channels;
    const qint64 libpngRow = deepGreys ? qint64(source.width()) * libpngChannels * 2 : rowBytes;
    if (colour && d.channels != (alpha ? 4 : 3))
        return result;
    d.row.resize(qMax(rowBytes, libpngRow));
    if (deepGreys)
        d.greyColours.resize(65536);
    const qint64 rows = d.row.bytes() + d.greyColours.bytes() + libpngRowBytes(source.width());
    const QImage::Format wholeFormat = d.channels == 1 ? QImage::Format_Grayscale8
                                       : d.channels == 3 ? QImage::Format_RGB32
                                                         : QImage::Format_ARGB32;
    // An interlaced file's passes come in any order: sums for the whole result, on a
    // coarser grid (scaled to size at the end) where those would not fit.
    QSize grid = size;
    qint64 picture = heldImageBytes(source, wholeFormat);
    if (!full) {
        const qint64 room = request.allowance(source, size) - ReadRequest::kLibraryBytes - rows;
        if (d.interlaced)
            grid = sumGrid(size, layout, room);
        if (!grid.isValid()) {
            result.refused = true;
            return result;
        }
        picture = BoxReducer::bytes(grid, layout, d.interlaced) + (grid == size ? 0 : imageBytes(size));
    }
    hold = request.hold(source, size, picture + rows);
    if (!hold.isGranted()) {
        result.refused = true;
        return result;
    }
    allocations.hold = &hold;
    if (!setTransforms(s.png, s.info, convert, deepGreys) || png_get_channels(s.png, s.info) != libpngChannels
        || png_get_bit_depth(s.png, s.info) != (deepGreys ? 16 : 8)
        || qint64(png_get_rowbytes(s.png, s.info)) != libpngRow)
        return result;
    d.colour = std::move(colour);
    if (!d.row.take(hold))
        return result;
    if (deepGreys && (!d.greyColours.take(hold) || !d.colour->greyColours(16, d.greyColours.data())))
        return result;

    if (full) {
        d.whole = takeHeldImage(hold, source, wholeFormat);
        if (d.whole.isNull())
            return result;
        // Where the passes or the data do not reach stays clear.
        if (d.interlaced)
            d.whole.fill(0);
    } else {
        d.reducer = std::make_unique<BoxReducer>(source, grid, layout, d.interlaced);
        if (!d.reducer->take(hold))
            return result;
    }

    const bool whole = decodeRows(&d);
    allocations.chunks = false;
    if (d.rowsDone == 0)
        return result;
    QImage picked;
    if (d.reducer) {
        picked = d.reducer->result();
        d.reducer.reset();
        if (grid != size && !picked.isNull())
            picked = hold.take(imageBytes(size)) ? picked.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                 : QImage();
    } else {
        if (!whole && !d.interlaced) {
            // The rows the data did not reach stay clear.
            for (int y = int(d.rowsDone); y < source.height(); ++y)
                std::memset(d.whole.scanLine(y), 0, size_t(d.whole.bytesPerLine()));
        }
        picked = d.whole;
        d.whole = QImage();
        takeTexts(s.png, s.info, picked);
        if (whole)
            takeTexts(s.png, s.end, picked);
    }
    if (picked.isNull())
        return result;
    png_uint_32 xDensity = 0;
    png_uint_32 yDensity = 0;
    int unit = 0;
    if (png_get_pHYs(s.png, s.info, &xDensity, &yDensity, &unit) && unit == PNG_RESOLUTION_METER
        && xDensity <= png_uint_32(std::numeric_limits<int>::max())
        && yDensity <= png_uint_32(std::numeric_limits<int>::max())) {
        picked.setDotsPerMeterX(int(xDensity));
        picked.setDotsPerMeterY(int(yDensity));
    }
    result.image = picked;
    result.damaged = !whole;
    return result;
}

QImage readReduced(QIODevice *device, const QSize &size)
{
    const Header header = readHeader(device);
    if (!header.size.isValid() || reducedSumBytes(header, size) > kMaxInterlacedSums)
        return QImage();
    const Decoded read = Png::read(device, ReadRequest::at(size));
    return read.damaged || read.refused ? QImage() : read.image;
}

} // namespace Png
} // namespace IMG
