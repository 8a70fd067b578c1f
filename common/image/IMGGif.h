#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <functional>

class QIODevice;
struct ColorMapObject;

namespace IMG {

class CQuantizer;

namespace Gif {

// Writes the image as a single-frame GIF89a into an open device: an octree palette
// of at most 256 colours, Floyd-Steinberg diffusion and a closing comment. With
// transparent set, pixels of alpha 0 get the transparent index (the last map
// entry) and every other pixel counts as opaque with its premultiplied colour.
// False when the image cannot be a GIF (null, or a side above 65535) or a write
// fails; the device may then hold a partial file.
bool write(const QImage &image, bool transparent, QIODevice *device);

// Rotates or flips every frame of the GIF in *in without decoding its colours:
// 2 flip horizontally, 3 flip vertically, 4 rotate 90 degrees clockwise, 5 rotate
// 180, 6 rotate 90 counter-clockwise; any other code copies the frames. Extensions
// (delays, loops, comments) are copied byte for byte; interlaced frames come out
// progressive. width and height, when given, receive the output's screen size.
// False for input giflib cannot read or whose frames leave the screen; *out may
// then hold a partial file.
bool losslessTransform(int code, const QByteArray *in, QByteArray *out, int *width, int *height);

// Maps the pixels of a 32-bit image (Format_RGB32, ARGB32 or
// ARGB32_Premultiplied, read as packed words) to indices of map with
// Floyd-Steinberg error diffusion, width x height bytes into out, row after row.
// The quantiser has written the first count entries of map. A pixel whose alpha
// is below clearAlpha is clear: it gets transparentIndex when that is 0 or more,
// and it neither passes error on nor takes any. A colour without a leaf in the
// quantiser gets the nearest of the count entries, never the transparent or an
// unused one. rowDone, when set, is called with each row's number once it is done.
void mapPixels(const QImage &argb, const CQuantizer &quantizer, const ColorMapObject *map, int count,
               int transparentIndex, int clearAlpha, uchar *out, const std::function<void(int)> &rowDone = {});

// Frames larger than this many pixels are refused before they are allocated.
constexpr qint64 kMaxFramePixels = qint64(1) << 28;

} // namespace Gif
} // namespace IMG
