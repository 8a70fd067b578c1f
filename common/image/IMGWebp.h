#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

namespace IMG
{

// The WebP reader of IMG::Image's reads: the first picture of a WebP file (of an
// animation, its first frame on the canvas), at its size or made smaller by
// libwebp's own scaling, which rescales rows as they are decoded, so that the
// picture is never held at its full size. Stateless; any thread.
namespace Webp
{

// Whether the first bytes (12 are enough) are those of a WebP file.
bool isWebp(const QByteArray &head);

// What the header of the file at the device's position says; nothing is consumed.
struct Header {
    QSize size; // the canvas (a still's picture); invalid for other data
    bool animation = false;
    // Lossy data throughout: libwebp then decodes into the reduced picture with its
    // scaling. Lossless data (or an animation's frames, of either kind) is decoded
    // at its full size first.
    bool lossy = false;
    // The picture a reduced read decodes: a still's own, or an animation's first
    // frame (the canvas where the device cannot be walked to it), and whether its
    // data is lossy, which decodes scaled but for its alpha plane.
    QSize frame;
    bool frameLossy = false;
};
Header readHeader(QIODevice *device);

// The file's bytes are read from the device; size is the result's (no side above
// the canvas, none below 1). frameCount, when given, receives the frames of an
// animation (1 for a still). ARGB32_Premultiplied where the file has transparency
// (an animation always), else RGB32, brought into sRGB through the file's ICC
// profile where it has one (ColorProfile::convertToSrgb), untagged. Null when the
// data is no WebP file, does not decode, or is larger than maxBytes.
QImage read(QIODevice *device, const QSize &size, qint64 maxBytes, int *frameCount = nullptr);

} // namespace Webp
} // namespace IMG
