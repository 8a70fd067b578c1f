#pragma once

#include "IMGDecoded.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG
{

// The TIFF reader of the image layer, the one read of every TIFF file: the first
// picture whole (the viewer, the editor) or reduced (thumbnails, fitted views,
// strips), each reduced pixel the mean of the file's pixels it covers. The rows come
// through libtiff one at a time (one scanline of each strip, or a row of tiles), so
// that neither read holds more than its result and a band of rows: a picture stored
// in one strip is read row by row. Grey, palette, RGB and CMYK samples of 1 to 16
// bits, with or without alpha, interleaved or in planes, are turned into pixels
// here; other kinds go through libtiff's RGBA reader a strip at a time. Pixels
// stored in an embedded RGB profile come back in sRGB, untagged. The rows are those
// the file stores (the orientation is applied by the caller from the metadata).
// Stateless; any thread.
namespace Tiff
{

// Whether the first bytes (4 are enough) are those of a TIFF file.
bool isTiff(const QByteArray &head);

// What the first directory of the file at the device's position says; the position
// is kept.
struct Header {
    QSize size; // invalid when the file does not open as a TIFF
    // The size of a tile of a tiled file; invalid for strips.
    QSize tile;
    // What a read holds beside its result, whatever its size: the band of tiles or
    // strips it decodes, what libtiff keeps of the coded data, rows and tables.
    qint64 workBytes = 0;
};
Header readHeader(QIODevice *device);

// The first picture at the size the request asks ("tiff"): RGB32, or ARGB32
// (ARGB32_Premultiplied when reduced or stored premultiplied) when the file has
// alpha. Its buffers (the result, a band of strips or tiles, rows, tables) and what
// libtiff keeps of the coded data come from the request's hold; a read they do not
// fit is refused. A strip or tile that is missing, points into the header or fails
// to decode is left blank and marks the picture damaged. The position of the device
// is not kept.
Decoded read(QIODevice *device, const ReadRequest &request);

} // namespace Tiff
} // namespace IMG
