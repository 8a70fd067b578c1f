/*
 * Encodes a picture, sampled through a callback, as a PNG held in memory. The header, palette or
 * transparent colour, and colour chunk are set on the info struct first, since png_write_info then
 * writes them out ahead of the pixels. The samples are next packed into whole rows, which libpng
 * compresses and hands to a write callback that appends to the result. An error raised by libpng
 * ends in an empty array.
 */
#include "PngFixture.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace PngFixture {

// The products wrap at 256: index 40 gives red 40, green 215, blue 280 & 255 = 24 and alpha 520 &
// 255 = 8.
QRgb pngPaletteColour(int index)
{
    return qRgba(index, 255 - index, (index * 7) & 255, (index * 13) & 255);
}

namespace {
void appendPng(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), int(length));
}
} // namespace

QByteArray libpngFile(const QSize &size, int type, int depth, const std::function<int(int, int, int)> &sample,
                      const PngOptions &options)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must be set before the calls that
    // follow.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), depth, type,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    png_byte alpha[256];
    if (type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            const QRgb c = pngPaletteColour(i);
            palette[i] = png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
            alpha[i] = png_byte(qAlpha(c));
        }
        // The table is filled for 256 entries but only as many as the depth can index are written,
        // 16 at depth 4.
        png_set_PLTE(png, info, palette, 1 << depth);
        png_set_tRNS(png, info, alpha, 1 << depth, nullptr);
    } else if (!options.transparent.isEmpty()) {
        png_color_16 colour{};
        // Grey files use gray and RGB files the other three, so the first value serves both;
        // absent values become 0.
        colour.gray = png_uint_16(options.transparent.value(0));
        colour.red = png_uint_16(options.transparent.value(0));
        colour.green = png_uint_16(options.transparent.value(1));
        colour.blue = png_uint_16(options.transparent.value(2));
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (options.colour == QLatin1String("srgb"))
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    else if (options.colour == QLatin1String("icc"))
        png_set_iCCP(png, info, "profile", 0, reinterpret_cast<png_const_bytep>(options.icc.constData()),
                     png_uint_32(options.icc.size()));
    else if (options.colour == QLatin1String("gamma"))
        png_set_gAMA(png, info, options.gamma);
    png_write_info(png, info);
    const int channels = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA                          ? 2
                         : type == PNG_COLOR_TYPE_RGB                                 ? 3
                                                                                      : 4;
    // Rounded up to whole bytes: 101 one-channel pixels at depth 2 take 202 bits, so 26 bytes.
    const int rowBytes = (size.width() * channels * depth + 7) / 8;
    // Zeroed because samples below 8 bits are ORed in.
    std::vector<QByteArray> rows(size_t(size.height()), QByteArray(rowBytes, '\0'));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<uchar *>(rows[size_t(y)].data());
        for (int x = 0; x < size.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                const int bit = (x * channels + c) * depth;
                if (depth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    row[bit / 8] = uchar(v >> 8);
                    row[bit / 8 + 1] = uchar(v & 255);
                } else if (depth == 8) {
                    row[bit / 8] = uchar(v);
                } else {
                    // The leftmost pixel takes the highest bits: at depth 2, x = 1 starts at bit 2
                    // and shifts by 4. A sample beyond the depth's range would spill into its
                    // neighbours.
                    row[bit / 8] |= uchar(v << (8 - depth - bit % 8));
                }
            }
        }
        pointers.push_back(row);
    }
    // Takes the whole picture at once, as the interlaced form passes over the rows several times.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace PngFixture
