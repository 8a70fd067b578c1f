#pragma once

#include "IMGDecoded.h"

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace IMG
{

// The reader of the merged (composite) picture of Photoshop documents ("psd") and
// large documents ("psb"), the one read of them, whole (through QPsdHandler, Qt's
// plug-in) or reduced: the planes are read a row of each at a time, raw ones where
// they lie and run-length ones each from where its runs begin, so that neither read
// holds the channel data. Layers, masks, image resources and profiles are skipped. A
// file whose data do not decode to exactly the planes it states (cut short, runs
// past them, bytes after them) is refused. Stateless; any thread.
namespace Psd
{

// Whether the first bytes (4 are enough) are those of a document.
bool isPsd(const QByteArray &head);

struct Header {
    QSize size; // invalid when the header is refused
    bool large = false; // a "psb" document
};
// The position of the device is kept.
Header readHeader(QIODevice *device);

// The picture at the size the request asks ("psd" or "psb"): whole as the colour
// mode gives it (Indexed8 for a palette, RGB32, ARGB32 with transparency), reduced
// RGB32 or ARGB32_Premultiplied. Its buffers (the result, the palette, a row of
// each plane, a chunk of each plane's runs) come from the request's hold; a read
// they do not fit is refused. The position of the device is not kept.
Decoded read(QIODevice *device, const ReadRequest &request);

// Sides allowed by the two versions of the format.
constexpr int kMaxSidePsd = 30000;
constexpr int kMaxSidePsb = 300000;
// The colour mode data holds at most a palette or duotone inks; more is refused.
constexpr quint32 kMaxColorModeData = 1 << 20;

} // namespace Psd
} // namespace IMG
