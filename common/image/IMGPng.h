#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG {

// The band PNG encoder, built for full-size pictures: 8-bit RGB when every pixel is
// opaque (or the picture has no alpha channel), else 8-bit RGBA (not
// premultiplied), the rows filtered and deflated in bands on several threads whose
// deflate streams are joined into the one zlib stream of the file (each band's data
// is its own IDAT chunk). The image's dots per metre become a pHYs chunk. Any reader
// of PNG files reads the result, and the bytes do not depend on the thread count.
//
// Stateless; any thread. Images of other formats than ARGB32, ARGB32 premultiplied
// and RGB32 are converted first.
namespace Png {

// The zlib level the project containers use: the fastest, since the band threads
// and not the ratio decide how long a save takes.
constexpr int kDefaultLevel = 1;

// How the rows are filtered and deflated.
struct Settings
{
    int level = kDefaultLevel;
    // Each row with the filter whose bytes have the least sum of magnitudes, and
    // deflate tuned for filtered data, as the common writers do by default: smaller
    // files of photos for more time. Otherwise every row takes the "Up" filter.
    bool adaptiveFilters = false;
    // An image with an alpha channel stays RGBA even when every pixel is opaque.
    bool keepAlphaChannel = false;
};

// The settings of Qt's PNG writer at its default quality: zlib level 6, adaptive
// filters, the alpha channel kept as the image has it.
Settings writerSettings();

// Empty for a null image or when memory runs short. threads 0 takes every core.
QByteArray encode(const QImage &image, int level = kDefaultLevel, int threads = 0);
QByteArray encode(const QImage &image, const Settings &settings, int threads = 0);

// ---- Reading reduced (the PNG branch of IMG::Image's reduced reads)

// What the header of the PNG at the device's position says; nothing is consumed.
struct Header
{
    QSize size; // invalid for other data
    bool interlaced = false;
};
Header readHeader(QIODevice *device);

// The bytes of sums readReduced holds for a result of size (besides the result).
qint64 reducedSumBytes(const Header &header, const QSize &size);
// An interlaced file whose result needs more sums than this is not read reduced.
constexpr qint64 kMaxInterlacedSums = qint64(64) << 20;

// Decodes the PNG at the device's position into a picture of size (no side above
// the file's, none below 1), each pixel the mean of the file's pixels it covers,
// inflating one row at a time: besides the result only a row and the sums of one
// result row are held (of the whole result for an interlaced file). 16-bit samples
// become 8-bit, palettes and transparency chunks are expanded, and the colour space
// the file names (sRGB, an ICC profile, a gamma) is set on the result. RGB32, or
// ARGB32_Premultiplied when the file has transparency. Null when the data is no PNG,
// is damaged or cut short, memory runs short, or it is interlaced and needs more
// than kMaxInterlacedSums.
QImage readReduced(QIODevice *device, const QSize &size);

} // namespace Png
} // namespace IMG
