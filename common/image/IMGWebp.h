#pragma once

#include "IMGDecoded.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>

class QIODevice;

namespace IMG
{

// The WebP reader of IMG::Image's reads: the first picture of a WebP file (of an
// animation, its first frame on the canvas), at its size or made smaller, so that
// every read of a file shows one picture in one colour. Stateless; any thread.
namespace Webp
{

// Whether the first bytes (12 are enough) are those of a WebP file.
bool isWebp(const QByteArray &head);

// Files are read whole before they decode; larger ones are not read.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// What the header of the file at the device's position says; nothing is consumed.
struct Header {
    QSize size; // the canvas (a still's picture); invalid for other data
    bool animation = false;
    // Lossy data throughout: libwebp then decodes into the reduced picture with its
    // scaling. Lossless data (or an animation's frames, of either kind) is decoded
    // at its full size first.
    bool lossy = false;
    // The picture a read decodes, as its own data states it (the decoder goes by
    // that, not by what an animation's frame header says): a still's, or an
    // animation's first frame, at its place on the canvas (the canvas where the
    // device cannot be walked to it); and whether its data is lossy, which decodes
    // scaled but for its alpha plane.
    QSize frame;
    QPoint frameAt;
    bool frameLossy = false;
    // The picture lies where the decoder takes it: a still's is the canvas, an
    // animation's frame lies within it. A file where it does not is not decoded.
    bool placed = true;
    // The length of the colour profile's chunk before the picture; 0 for none.
    qint64 profileBytes = 0;
};
Header readHeader(QIODevice *device);

// Reads the file at the device's position as the request asks: format "webp" and the
// canvas as its size for a file whose header reads (empty for other data). The
// picture is ARGB32_Premultiplied where the file has transparency (an animation
// always), else RGB32, brought into sRGB through the file's ICC profile where it has
// one, untagged. A reduced read of a file with a profile decodes its picture whole,
// converts it and then averages it, each pixel the mean of the area it covers, so
// that it shows the colours of the whole picture made smaller; where that does not
// fit within the request's allowance, the decoder's own scaling makes the picture
// smaller and the profile converts it after. The file's bytes, the pictures and the
// sums are taken from the read's hold, what the decoder keeps of its own (a lossless
// picture, an alpha plane) charged to it. Null when the data does not decode, is
// larger than kMaxFileBytes, or the read is refused.
Decoded read(QIODevice *device, const ReadRequest &request);

} // namespace Webp
} // namespace IMG
