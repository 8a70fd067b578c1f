#include "IMGWebp.h"

#include "IMGColorProfile.h"

#include <QIODevice>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace IMG
{
namespace Webp
{

namespace
{

// A header says enough within this many bytes: the file header and the first
// chunk's header with the sizes it gives.
constexpr int kHeadBytes = 64;

struct DemuxDeleter {
    void operator()(WebPDemuxer *demux) const { WebPDemuxDelete(demux); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// Decodes one bitstream (a still's, or an animation frame's) at size into image,
// which holds size already; the decoder writes straight into it.
bool decodeInto(const uint8_t *data, size_t length, QImage *image)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK)
        return false;
    const QSize size = image->size();
    if (size.width() != config.input.width || size.height() != config.input.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    // Little-endian 32-bit words: bgrA bytes are premultiplied ARGB, BGRA plain.
    config.output.colorspace = image->format() == QImage::Format_RGB32 ? MODE_BGRA : MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image->bits();
    config.output.u.RGBA.stride = int(image->bytesPerLine());
    config.output.u.RGBA.size = size_t(image->sizeInBytes());
    const bool ok = WebPDecode(data, length, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return ok;
}

// The file's ICC profile, within the bound of every reader's; empty for none.
QByteArray iccOf(WebPDemuxer *demux)
{
    WebPChunkIterator chunk;
    QByteArray profile;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        if (chunk.chunk.size <= size_t(ColorProfile::kMaxProfileBytes))
            profile = QByteArray(reinterpret_cast<const char *>(chunk.chunk.bytes), int(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return profile;
}

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

int le24(const uchar *p)
{
    return int(p[0]) | int(p[1]) << 8 | int(p[2]) << 16;
}

// The first frame of an animation as its "ANMF" chunk states it, walked to chunk by
// chunk from the device's position (which is kept); false where the walk cannot reach
// it.
bool firstFrame(QIODevice *device, QSize *size, bool *lossy)
{
    constexpr int kMaxChunks = 64;
    if (device->isSequential())
        return false;
    const qint64 start = device->pos();
    const QByteArray riff = device->peek(12);
    if (riff.size() < 12)
        return false;
    const quint32 riffLength = le32(reinterpret_cast<const uchar *>(riff.constData()) + 4);
    const qint64 end = qMin(device->size(), start + 8 + qint64(riffLength));
    bool found = false;
    qint64 at = start + 12;
    for (int i = 0; i < kMaxChunks && at + 8 <= end && device->seek(at); ++i) {
        const QByteArray head = device->read(8 + 24);
        if (head.size() < 8)
            break;
        const auto *p = reinterpret_cast<const uchar *>(head.constData());
        const quint32 length = le32(p + 4);
        if (head.startsWith("ANMF")) {
            // Position, size less one (24 bits each), duration and flags, then the
            // frame's first chunk.
            if (head.size() < 8 + 24)
                break;
            *size = QSize(le24(p + 8 + 6) + 1, le24(p + 8 + 9) + 1);
            const QByteArray data = head.mid(8 + 16, 4);
            *lossy = data == "VP8 " || data == "ALPH";
            found = data == "VP8L" || *lossy;
            break;
        }
        at += 8 + qint64(length) + (length & 1);
    }
    device->seek(start);
    return found;
}

} // namespace

bool isWebp(const QByteArray &head)
{
    return head.size() >= 12 && std::memcmp(head.constData(), "RIFF", 4) == 0
        && std::memcmp(head.constData() + 8, "WEBP", 4) == 0;
}

Header readHeader(QIODevice *device)
{
    Header header;
    const QByteArray head = device ? device->peek(kHeadBytes) : QByteArray();
    if (!isWebp(head))
        return header;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()), &features)
            != VP8_STATUS_OK
        || features.width < 1 || features.height < 1)
        return header;
    header.size = QSize(features.width, features.height);
    header.animation = features.has_animation != 0;
    header.lossy = !header.animation && features.format == 1;
    header.frame = header.size;
    header.frameLossy = header.lossy;
    if (header.animation && !firstFrame(device, &header.frame, &header.frameLossy)) {
        header.frame = header.size;
        header.frameLossy = false;
    }
    return header;
}

QImage read(QIODevice *device, const QSize &size, qint64 maxBytes, int *frameCount)
{
    const Header header = readHeader(device);
    if (!header.size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > header.size.width()
        || size.height() > header.size.height())
        return QImage();
    // Read as it comes (an array of the bound itself is never asked for), the bound
    // checked as it grows.
    QByteArray bytes;
    if (!device->isSequential()) {
        const qint64 available = device->size() - device->pos();
        if (available > maxBytes)
            return QImage();
        bytes = device->read(available);
    } else {
        for (QByteArray part = device->read(1 << 20); !part.isEmpty(); part = device->read(1 << 20)) {
            if (bytes.size() + part.size() > maxBytes)
                return QImage();
            bytes += part;
        }
    }
    WebPData data { reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()) };
    const Demux demux(WebPDemux(&data));
    if (!demux)
        return QImage();
    const QSize canvas(int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)),
        int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)));
    if (canvas != header.size)
        return QImage();
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return QImage();
    const bool animation = (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    if (frameCount)
        *frameCount = animation ? qMax(1, int(WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT))) : 1;

    QImage result;
    if (!animation) {
        result = QImage(size, frame.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (result.isNull() || !decodeInto(frame.fragment.bytes, frame.fragment.size, &result))
            result = QImage();
    } else {
        // The first frame lies over a clear canvas: its rectangle is decoded at the
        // canvas's scale and put in its place.
        const double fx = double(size.width()) / canvas.width();
        const double fy = double(size.height()) / canvas.height();
        const int left = int(std::floor(frame.x_offset * fx));
        const int top = int(std::floor(frame.y_offset * fy));
        const int right = qMin(size.width(), int(std::ceil((frame.x_offset + frame.width) * fx)));
        const int bottom = qMin(size.height(), int(std::ceil((frame.y_offset + frame.height) * fy)));
        result = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // The decoder scales down only: a rectangle that its rounding makes a pixel
        // wider than a frame of a pixel or two keeps the frame's own size.
        QImage part(qBound(1, right - left, frame.width), qBound(1, bottom - top, frame.height),
                    QImage::Format_ARGB32_Premultiplied);
        if (result.isNull() || part.isNull() || !decodeInto(frame.fragment.bytes, frame.fragment.size, &part)) {
            result = QImage();
        } else {
            result.fill(Qt::transparent);
            QPainter painter(&result);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(left, top, part);
        }
    }
    WebPDemuxReleaseIterator(&frame);
    // Converted once it is at its size.
    if (!result.isNull())
        ColorProfile::convertToSrgb(result, iccOf(demux.get()));
    return result;
}

} // namespace Webp
} // namespace IMG
