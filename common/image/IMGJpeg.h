#pragma once

#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG {
namespace Jpeg {

// Decodes one JPEG from the device's current position. The decoder's DCT scaling
// does most of the shrinking when a box (both sides above 0) or, without one, a
// pixel budget (non-zero) asks for a smaller image; the result is then scaled to
// the exact target. sourceSize receives the size stored in the file. Of flags only
// bit 1 is read: keep the colours of an embedded RGB profile instead of converting
// to sRGB. CMYK files are always converted. False, with image made null, on any
// error. After a decode the device stands just behind the data that the decoder
// consumed (a sequential device is not moved back).
bool readImage(QIODevice *device, const QSize &box, unsigned int maxPixels, QSize *sourceSize, QImage *image,
               int flags);

// The DCT scale (1, 2, 4 or 8 as the denominator) that decodes source at no less
// than target.
int scaleDenominator(const QSize &source, const QSize &target);

// Decoded images larger than this many pixels are refused before allocation.
constexpr qint64 kMaxPixels = qint64(1) << 28;

} // namespace Jpeg
} // namespace IMG
