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
};
// The position of the device is kept.
Header readHeader(QIODevice *device);

// The picture at the size the request asks ("bmp"): RGB32, ARGB32 when bit fields
// give it alpha, reduced ones ARGB32_Premultiplied with alpha. Its buffers (the
// result, the palette, a row, a chunk of runs) come from the request's hold; a read
// they do not fit is refused. Rows the file does not hold (cut short, or a run
// stream that ends early) are left blank and mark the picture damaged; so do runs
// and jumps that pass a row's end, whose pixels there are dropped. The position of
// the device is not kept.
Decoded read(QIODevice *device, const ReadRequest &request);

} // namespace Bmp
} // namespace IMG
