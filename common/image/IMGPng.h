#pragma once

#include <QByteArray>
#include <QImage>

namespace IMG {

// The PNG encoder of the project containers, built for the full-size pictures of
// editor projects: 8-bit RGB when every pixel is opaque, else 8-bit RGBA (not
// premultiplied), every row with the "Up" filter, the rows deflated in bands on
// several threads whose deflate streams are joined into the one zlib stream of the
// file (each band's data is its own IDAT chunk). The image's dots per metre become
// a pHYs chunk. Any reader of PNG files reads the result.
//
// Stateless; any thread. Images of other formats than ARGB32, ARGB32 premultiplied
// and RGB32 are converted first.
namespace Png {

// The zlib level the project containers use: the fastest, since the band threads
// and not the ratio decide how long a save takes.
constexpr int kDefaultLevel = 1;

// Empty for a null image or when memory runs short. threads 0 takes every core.
QByteArray encode(const QImage &image, int level = kDefaultLevel, int threads = 0);

} // namespace Png
} // namespace IMG
