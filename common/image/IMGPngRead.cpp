#include "IMGPng.h"

#include "IMGBoxReducer.h"

#include <QColorSpace>
#include <QIODevice>
#include <QtEndian>

#include <csetjmp>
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

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// What the decode of the rows works with; everything lives outside the frame that
// sets the jump point, so that nothing there changes after it.
struct Decode {
    png_structp png;
    png_infop info;
    QSize source;
    bool interlaced;
    std::vector<png_byte> row;
    std::unique_ptr<BoxReducer> reducer;
};

// Reads every row into the reducer; false when libpng gave up on the data.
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
            d->reducer->addRow(y, row);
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
                d->reducer->addRow(int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass)), row,
                    int(PNG_PASS_START_COL(pass)), int(PNG_PASS_COL_OFFSET(pass)), columns);
            }
        }
    }
    png_read_end(d->png, nullptr);
    return true;
}

// The colour space the file names, as Qt's PNG reader sets it on its pictures.
bool readColorSpace(png_structp png, png_infop info, QColorSpace *space)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    int intent = 0;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    double gamma = 0;
    if (png_get_sRGB(png, info, &intent))
        *space = QColorSpace(QColorSpace::SRgb);
    else if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0)
        *space
            = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), int(length)));
    else if (png_get_gAMA(png, info, &gamma) && gamma > 0 && qAbs(gamma - 0.45455) > 0.0001)
        *space = QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / gamma));
    return true;
}

// The header is read and the transforms set; false when libpng gave up.
bool readInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_read_update_info(png, info);
    return true;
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

QImage readReduced(QIODevice *device, const QSize &size)
{
    const Header header = readHeader(device);
    const QSize source = header.size;
    if (!source.isValid() || reducedSumBytes(header, size) > kMaxInterlacedSums || size.width() < 1
        || size.height() < 1 || size.width() > source.width() || size.height() > source.height())
        return QImage();

    ReadStruct s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!s.png)
        return QImage();
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return QImage();
    png_set_read_fn(s.png, device, readData);
    if (!readInfo(s.png, s.info))
        return QImage();

    Decode d;
    d.png = s.png;
    d.info = s.info;
    d.source = source;
    d.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
    const int channels = png_get_channels(s.png, s.info);
    if (channels < 1 || channels > 4 || png_get_bit_depth(s.png, s.info) != 8)
        return QImage();
    const auto layout = BoxReducer::Layout(channels);
    QColorSpace space;
    if (!readColorSpace(s.png, s.info, &space))
        return QImage();
    try {
        d.row.resize(png_get_rowbytes(s.png, s.info));
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    d.reducer = std::make_unique<BoxReducer>(source, size, layout, d.interlaced);
    if (!d.reducer->isValid() || !decodeRows(&d))
        return QImage();
    QImage result = d.reducer->result();
    if (space.isValid())
        result.setColorSpace(space);
    return result;
}

} // namespace Png
} // namespace IMG
