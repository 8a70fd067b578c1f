#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG
{

// The TIFF branch of IMG::Image's reduced reads: the first picture of a TIFF file made
// at a smaller size band by band (a run of strips, or a row of tiles, at a time),
// through libtiff's RGBA reader, each result pixel the mean of the file's pixels it
// covers; the picture is never held whole. Files whose bands would be large (one
// strip for the whole picture), or that are stored turned, are left to the whole
// read. Stateless; any thread.
namespace Tiff
{

// Whether the first bytes (4 are enough) are those of a TIFF file.
bool isTiff(const QByteArray &head);

// What the first directory of the file at the device's position says; the position
// is kept.
struct Header {
    QSize size; // invalid when the file does not open as a TIFF
    bool bands = false; // it reads band by band (readReduced takes it)
    qint64 bandBytes = 0; // what one band holds as RGBA
};
Header readHeader(QIODevice *device);

// Bands above this many bytes of RGBA are not read; such a file reads whole.
constexpr qint64 kMaxBandBytes = qint64(64) << 20;

// The first picture reduced to size (no side above the file's, none below 1):
// RGB32, or ARGB32_Premultiplied when the file has an alpha channel, with the file's
// ICC profile as its colour space. Null when the file does not read band by band,
// or libtiff fails on its data.
QImage readReduced(QIODevice *device, const QSize &size);

} // namespace Tiff
} // namespace IMG
