#include "IMGWebp.h"

#include "IMGBoxReducer.h"
#include "IMGColorProfile.h"
#include "IMGHeldBuffer.h"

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
// Chunks walked to the first picture, and the bytes of a chunk read for what it
// says of itself (a frame's header, a bitstream's sizes).
constexpr int kMaxChunks = 64;
constexpr int kChunkHeadBytes = 8 + 32;

struct DemuxDeleter {
    void operator()(WebPDemuxer *demux) const { WebPDemuxDelete(demux); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// The first frame of a demuxed file, released with it.
struct FirstFrame {
    explicit FirstFrame(WebPDemuxer *demux) : ok(WebPDemuxGetFrame(demux, 1, &frame) != 0) { }
    ~FirstFrame()
    {
        if (ok)
            WebPDemuxReleaseIterator(&frame);
    }
    FirstFrame(const FirstFrame &) = delete;
    FirstFrame &operator=(const FirstFrame &) = delete;
    WebPIterator frame;
    bool ok;
};

// Decodes one bitstream (a still's, or an animation frame's) at size into pixels of
// bytes, stride bytes a row, in the mode: scaled by the decoder where size is not the
// bitstream's own.
bool decodeInto(const uint8_t *data, size_t length, uchar *pixels, const QSize &size, int stride, size_t bytes,
                WEBP_CSP_MODE mode)
{
    WebPDecoderConfig config;
    if (!pixels || !WebPInitDecoderConfig(&config) || WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK)
        return false;
    if (size.width() != config.input.width || size.height() != config.input.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    config.output.colorspace = mode;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = bytes;
    const bool ok = WebPDecode(data, length, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return ok;
}

// The same into a picture that holds the size already; the decoder writes straight
// into it.
bool decodeInto(const uint8_t *data, size_t length, QImage *image)
{
    // Little-endian 32-bit words: bgrA bytes are premultiplied ARGB, BGRA plain.
    return !image->isNull()
        && decodeInto(data, length, image->bits(), image->size(), int(image->bytesPerLine()),
                      size_t(image->sizeInBytes()), image->format() == QImage::Format_RGB32 ? MODE_BGRA : MODE_bgrA);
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

// The picture through the transform in place, a premultiplied one's colours made
// straight around it.
void convertPicture(QImage &image, const ProfileTransform &transform)
{
    if (!transform.isValid() || image.isNull())
        return;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (premultiplied) {
            for (int x = 0; x < image.width(); ++x)
                line[x] = qUnpremultiply(line[x]);
        }
        transform.apply(reinterpret_cast<uchar *>(line), image.width(), 1, image.bytesPerLine());
        if (premultiplied) {
            for (int x = 0; x < image.width(); ++x)
                line[x] = qPremultiply(line[x]);
        }
    }
}

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

int le24(const uchar *p)
{
    return int(p[0]) | int(p[1]) << 8 | int(p[2]) << 16;
}

// The picture a bitstream chunk ("VP8 " or "VP8L", its header and first bytes)
// states.
bool bitstream(const QByteArray &chunk, Header *header)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(chunk.constData()), size_t(chunk.size()), &features)
            != VP8_STATUS_OK
        || features.width < 1 || features.height < 1)
        return false;
    header->frame = QSize(features.width, features.height);
    header->frameLossy = chunk.startsWith("VP8 ");
    return true;
}

// An animation frame's data from from to limit: its alpha, then its bitstream.
bool frameData(QIODevice *device, qint64 from, qint64 limit, Header *header)
{
    for (int i = 0; i < 2 && from + 8 <= limit && device->seek(from); ++i) {
        const QByteArray chunk = device->read(kChunkHeadBytes);
        if (chunk.size() < 8)
            return false;
        const quint32 length = le32(reinterpret_cast<const uchar *>(chunk.constData()) + 4);
        if (chunk.startsWith("VP8 ") || chunk.startsWith("VP8L"))
            return bitstream(chunk, header);
        if (!chunk.startsWith("ALPH"))
            return false;
        from += 8 + qint64(length) + (length & 1);
    }
    return false;
}

// The chunks from the device's position (which is kept) to the first picture: the
// profile's chunk before it, and the picture as its bitstream states it, placed as
// the decoder places it. False where the walk cannot reach it.
bool walk(QIODevice *device, Header *header)
{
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
        const QByteArray chunk = device->read(kChunkHeadBytes);
        if (chunk.size() < 8)
            break;
        const auto *p = reinterpret_cast<const uchar *>(chunk.constData());
        const quint32 length = le32(p + 4);
        if (chunk.startsWith("ICCP")) {
            header->profileBytes = length;
        } else if (chunk.startsWith("ANMF")) {
            // Position (halved), size less one (24 bits each), duration and flags, then
            // the frame's data. The decoder places the frame by its bitstream's size.
            if (chunk.size() < 8 + 16)
                break;
            header->frameAt = QPoint(2 * le24(p + 8), 2 * le24(p + 8 + 3));
            found = frameData(device, at + 8 + 16, qMin(end, at + 8 + qint64(length)), header);
            header->placed = found && header->frameAt.x() + qint64(header->frame.width()) <= header->size.width()
                && header->frameAt.y() + qint64(header->frame.height()) <= header->size.height();
            break;
        } else if (chunk.startsWith("VP8 ") || chunk.startsWith("VP8L")) {
            found = bitstream(chunk, header);
            header->placed = found && header->frame == header->size;
            break;
        }
        at += 8 + qint64(length) + (length & 1);
    }
    device->seek(start);
    return found;
}

qint64 pixelsOf(const QSize &size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height());
}

// The first frame of an animation over a clear canvas at the size, its rectangle
// decoded at the canvas's scale and put in its place, into a picture and a part of
// it taken from the hold.
QImage scaledFrame(const WebPIterator &frame, const QSize &canvas, const QSize &size, DecodeBudget::Hold &hold)
{
    const double fx = double(size.width()) / canvas.width();
    const double fy = double(size.height()) / canvas.height();
    const int left = int(std::floor(frame.x_offset * fx));
    const int top = int(std::floor(frame.y_offset * fy));
    const int right = qMin(size.width(), int(std::ceil((frame.x_offset + frame.width) * fx)));
    const int bottom = qMin(size.height(), int(std::ceil((frame.y_offset + frame.height) * fy)));
    QImage result = takeHeldImage(hold, size, QImage::Format_ARGB32_Premultiplied, 0);
    // The decoder scales down only: a rectangle that its rounding makes a pixel wider
    // than a frame of a pixel or two keeps the frame's own size.
    QImage part = takeHeldImage(hold, QSize(qBound(1, right - left, frame.width), qBound(1, bottom - top, frame.height)),
                                QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || !decodeInto(frame.fragment.bytes, frame.fragment.size, &part))
        return QImage();
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(left, top, part);
    return result;
}

// The first frame decoded whole, through the profile, and then averaged into a
// picture of size, each pixel the mean of the canvas's area it covers (clear where
// the frame does not reach).
QImage averagedFrame(const WebPIterator &frame, bool animation, const QSize &canvas, const QSize &size,
                     const QByteArray &icc, DecodeBudget::Hold &hold)
{
    const bool alpha = animation || frame.has_alpha;
    const int channels = alpha ? 4 : 3;
    const qint64 stride = qint64(frame.width) * channels;
    HeldBuffer<uchar> pixels(stride * frame.height);
    if (!pixels.take(hold)
        || !decodeInto(frame.fragment.bytes, frame.fragment.size, pixels.data(), QSize(frame.width, frame.height),
                       int(stride), size_t(pixels.bytes()), alpha ? MODE_RGBA : MODE_RGB))
        return QImage();
    const ProfileTransform transform(icc, false, alpha ? ProfileTransform::Rgba : ProfileTransform::Rgb);
    transform.apply(pixels.data(), frame.width, frame.height, stride);
    BoxReducer reducer(canvas, size, alpha ? BoxReducer::Rgba : BoxReducer::Rgb, false);
    if (!reducer.take(hold))
        return QImage();
    for (int y = 0; y < frame.height; ++y)
        reducer.addRow(frame.y_offset + y, pixels.data() + y * stride, frame.x_offset, 1, frame.width);
    return reducer.result();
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
    if (!walk(device, &header)) {
        // Where it cannot be walked to, the picture is taken as the canvas's size, an
        // animation's as lossless.
        header.frame = header.size;
        header.frameAt = QPoint();
        header.frameLossy = header.lossy;
        header.placed = true;
    } else if (!header.animation) {
        // The header's first bytes may not reach a still's data (a profile before it).
        header.lossy = header.frameLossy;
    }
    return header;
}

Decoded read(QIODevice *device, const ReadRequest &request)
{
    Decoded result;
    const Header header = readHeader(device);
    if (!header.size.isValid())
        return result;
    result.format = QStringLiteral("webp");
    result.size = header.size;
    const QSize target = request.target(header.size);
    const qint64 fileBytes = device->isSequential() ? kMaxFileBytes : device->size() - device->pos();
    if (!target.isValid() || !header.placed || fileBytes > kMaxFileBytes)
        return result;

    // What the decoder keeps of its own: a lossless picture whole, a lossy one's alpha
    // plane. A reduced read of a picture with a profile decodes it whole at four
    // bytes a pixel at most and keeps the sums of two rows besides its result; other
    // reads decode into their result (an animation's frame into a part of it).
    const qint64 framePixels = pixelsOf(header.frame);
    const qint64 library = header.frameLossy ? framePixels : framePixels * 4;
    const qint64 resultBytes = heldImageBytes(target, QImage::Format_ARGB32);
    const qint64 scaled = fileBytes + library + resultBytes * (header.animation ? 2 : 1);
    const qint64 whole = fileBytes + library + framePixels * 4 + BoxReducer::bytes(target, BoxReducer::Rgba, false);
    const bool averaged = target != header.size && header.profileBytes > 0
        && whole <= request.allowance(header.size, target) - ReadRequest::kLibraryBytes;
    DecodeBudget::Hold hold = request.hold(header.size, target, averaged ? whole : scaled);
    if (!hold.isGranted()) {
        result.refused = true;
        return result;
    }

    // Read as it comes (an array of the bound itself is never asked for), the bound
    // checked as it grows.
    if (!hold.take(fileBytes))
        return result;
    QByteArray bytes;
    if (!device->isSequential()) {
        bytes = device->read(fileBytes);
    } else {
        for (QByteArray part = device->read(1 << 20); !part.isEmpty(); part = device->read(1 << 20)) {
            if (bytes.size() + part.size() > kMaxFileBytes)
                return result;
            bytes += part;
        }
    }
    WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    const Demux demux(WebPDemux(&data));
    if (!demux)
        return result;
    const QSize canvas(int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)),
                       int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)));
    const FirstFrame first(demux.get());
    // The picture is the one the header stated and the hold was sized by.
    if (canvas != header.size || !first.ok || qint64(first.frame.width) * first.frame.height > framePixels)
        return result;
    const WebPIterator &frame = first.frame;
    const bool animation = (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    result.frames = animation ? qMax(1, int(WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT))) : 1;
    const QByteArray icc = iccOf(demux.get());

    if (averaged) {
        result.image = averagedFrame(frame, animation, canvas, target, icc, hold);
        return result;
    }
    QImage picture;
    if (!animation) {
        picture = takeHeldImage(hold, target,
                                frame.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (!decodeInto(frame.fragment.bytes, frame.fragment.size, &picture))
            picture = QImage();
    } else {
        picture = scaledFrame(frame, canvas, target, hold);
    }
    // Converted once it is at its size.
    convertPicture(picture, ProfileTransform(icc, false));
    result.image = picture;
    return result;
}

} // namespace Webp
} // namespace IMG
