#pragma once

#include <QByteArray>
#include <QImage>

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

} // namespace Png
} // namespace IMG
