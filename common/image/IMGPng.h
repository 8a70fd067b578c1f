#pragma once

#include "IMGDecoded.h"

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

// Whether every pixel of image is opaque (an RGB32 image at once), in bands on threads.
bool isOpaque(const QImage &image, int threads);

// ---- Reading (the PNG branch of IMG::Image's reads, full and reduced alike)

// What the header of the PNG at the device's position says; nothing is consumed.
struct Header
{
    QSize size; // invalid for other data
    bool interlaced = false;
};
Header readHeader(QIODevice *device);

// Decodes the PNG at the device's position ("png") into a picture of the size the
// request asks: the file's own for a full read, or a smaller one whose pixels are
// each the mean of the file's area they cover, colours weighted by their alpha.
// Rows are inflated one at a time, 16-bit samples become 8-bit, palettes and
// transparency chunks are expanded, and pixels stored in a colour space other than
// sRGB (an ICC profile, a gamma) are converted to sRGB row by row before anything
// else sees them, so that a reduced and a full read of one file give one picture. A
// full read is Grayscale8 for grey without alpha, RGB32 for other opaque files and
// ARGB32 with alpha, with the file's texts; a reduced one is RGB32, or
// ARGB32_Premultiplied with alpha; both take the file's density. Rows the data does
// not reach (cut short, or failing its checks) are left clear and mark the picture
// damaged; without a row, the image is null.
//
// A reduced read holds its result and the sums of two result rows; an interlaced
// file, whose passes come in any order, needs sums for the whole result, kept on a
// coarser grid (scaled to size at the end) where they would pass what the request
// allows. Every buffer of the picture, libpng's rows and state among them, comes
// from the request's hold, and a read that cannot keep within it is refused before
// anything decodes; what libpng keeps of the chunks around the picture is bounded
// apart, and a reduced read passes over the texts, which it does not show.
Decoded read(QIODevice *device, const ReadRequest &request);

constexpr qint64 kMaxInterlacedSums = qint64(64) << 20;
// The bytes of sums a reduced read of size holds on the result's own grid.
qint64 reducedSumBytes(const Header &header, const QSize &size);
// A reduced read as project entries take it: null unless every row decoded, and
// for an interlaced file whose sums at size would pass kMaxInterlacedSums (read
// whole and scaled instead).
QImage readReduced(QIODevice *device, const QSize &size);

} // namespace Png
} // namespace IMG
