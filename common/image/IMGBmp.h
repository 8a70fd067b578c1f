#pragma once

#include "IMGDecoded.h"

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace IMG
{

// The BMP reader of the image layer, the one read of every BMP file, whole or
// reduced: rows of 1, 2, 4, 8, 16, 24 and 32 bits, bottom-up or top-down, palettes,
// bit fields with or without alpha, and RLE8 and RLE4 runs, decoded one row at a
// time into the picture or its reduced copy. Pixels a run stream skips take the
// palette's first colour. Stateless; any thread.
namespace Bmp
{

// Whether the first bytes (10 are enough) are those of a BMP file.
bool isBmp(const QByteArray &head);

struct Header {
    QSize size; // invalid when the file is not a BMP this reader takes
    // What a read holds besides its result.
    qint64 workBytes = 0;
};
// The position of the device is kept.
Header readHeader(QIODevice *device);

// The picture at size (its own size for the whole picture; no side above the
// file's, none below 1): RGB32, ARGB32 when bit fields give it alpha, reduced ones
// ARGB32_Premultiplied with alpha. budget bounds the bytes the read holds besides
// its result (0: no bound); a read above it is refused. Rows the file does not hold
// (cut short, or a run stream that ends early) are left blank and mark the picture
// damaged; so do runs and jumps that pass a row's end, whose pixels there are dropped.
// The position of the device is not kept.
Decoded read(QIODevice *device, const QSize &size, qint64 budget);

} // namespace Bmp
} // namespace IMG
