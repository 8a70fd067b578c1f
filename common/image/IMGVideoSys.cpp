// Video clips in the system reader layer, through FFmpeg: the displayed frame size
// (stored size through the display matrix), the duration, a still from the start
// and the preview frame from within the clip (or an audio file's cover).
#include "IMGFfmpeg.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGSys.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTransform>

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace IMG {

namespace {

// Packets read while looking for the first picture; a clip that gives none by then
// has none to give.
constexpr int kMaxPackets = 2000;

void quietOnce()
{
    static const bool done = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(done)
}

// The display matrix of the stream as a transform (x' = a x + c y, y' = b x + d y)
// when it turns or mirrors (its columns of length 1 and at right angles), snapped to
// whole numbers at quarter turns. Any other matrix (a scale or a skew: what the
// file says is not to be trusted) leaves the picture as stored.
QTransform displayTransform(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return QTransform();
    const auto *m = reinterpret_cast<const int32_t *>(data);
    auto value = [](int32_t fixed) {
        const double v = fixed / 65536.0;
        const double r = std::round(v);
        return std::abs(v - r) < 1e-3 ? r : v;
    };
    const double a = value(m[0]), b = value(m[1]), c = value(m[3]), d = value(m[4]);
    constexpr double kTolerance = 1e-3;
    if (std::abs(a * a + b * b - 1) > kTolerance || std::abs(c * c + d * d - 1) > kTolerance
        || std::abs(a * c + b * d) > kTolerance)
        return QTransform();
    return QTransform(a, b, c, d, 0, 0);
}

std::unique_ptr<AVCodecContext, CodecDeleter> openDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return nullptr;
    // Frame threads would hold back the first picture; slices are enough for one frame.
    decoder->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// Decodes the next picture of the stream into frame, reading at most kMaxPackets
// packets (and none once the deadline, when given, has passed); at the end of the
// input the decoder gives up what it holds. False when no picture came.
bool decodeNext(AVFormatContext *input, AVCodecContext *decoder, int streamIndex, AVFrame *frame,
                const QDeadlineTimer *deadline = nullptr)
{
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return false;
    bool flushed = false;
    for (int count = 0; count < kMaxPackets; ++count) {
        if (!flushed) {
            const int read = deadline && deadline->hasExpired() ? AVERROR_EXIT : av_read_frame(input, packet.get());
            if (read < 0) {
                avcodec_send_packet(decoder, nullptr); // drain what the decoder holds
                flushed = true;
            } else {
                if (packet->stream_index == streamIndex)
                    avcodec_send_packet(decoder, packet.get());
                av_packet_unref(packet.get());
            }
        }
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0)
            return true;
        if (flushed && received != AVERROR(EAGAIN))
            return false;
    }
    return false;
}

// Whether a decoded picture has a size this layer takes.
bool isUsableFrame(const AVFrame *frame)
{
    return frame->width > 0 && frame->height > 0 && qint64(frame->width) * frame->height <= Jpeg::kMaxPixels;
}

// The picture scaled to target (opaque 32-bit pixels); null on failure.
QImage scaleFrame(const AVFrame *frame, const QSize &target)
{
    // The scaler's vector code writes whole blocks of pixels, past the end of a
    // row that is not a multiple of the block: rows get room up to the next 32
    // pixels, and the picture is cut to its size afterwards.
    const int paddedWidth = (target.width() + 31) / 32 * 32;
    QImage picture(paddedWidth, target.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    std::unique_ptr<SwsContext, ScaleDeleter> scaler(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(), target.height(),
                       AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return QImage();
    uint8_t *dst[4] = {picture.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return QImage();
    return paddedWidth == target.width() ? picture : picture.copy(QRect(QPoint(0, 0), target));
}

// The length in milliseconds: the container's, else the stream's; 0 when neither
// says.
qint64 durationMs(const AVFormatContext *input, const AVStream *stream)
{
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return input->duration * 1000 / AV_TIME_BASE;
    if (stream && stream->duration > 0 && stream->time_base.den > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    return 0;
}

QImage firstFrame(AVFormatContext *input, int streamIndex, const QSize &box)
{
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder = openDecoder(input->streams[streamIndex]);
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!decoder || !frame || !decodeNext(input, decoder.get(), streamIndex, frame.get()) || !isUsableFrame(frame.get()))
        return QImage();
    return scaleFrame(frame.get(), Image::targetSize(QSize(frame->width, frame->height), box, 0));
}

// The shape a picture is shown in: the stored size corrected by its sample aspect
// ratio, shrinking the side that the ratio makes too long (the other stays).
QSize displayShape(const AVFrame *frame, AVRational sar)
{
    const qint64 w = frame->width;
    const qint64 h = frame->height;
    if (sar.num <= 0 || sar.den <= 0)
        return QSize(int(w), int(h));
    // Display ratio (sar.num * w) : (sar.den * h), in whole numbers so that square
    // pixels keep the size exactly.
    if (sar.num * w > sar.den * h)
        return QSize(int(w), int(qMax<qint64>(1, h * sar.den / sar.num)));
    return QSize(int(qMax<qint64>(1, w * sar.num / sar.den)), int(h));
}

int onDeadline(void *opaque)
{
    return static_cast<const QDeadlineTimer *>(opaque)->hasExpired() ? 1 : 0;
}

} // namespace

namespace {

// What the guard of an input allows: the one name it was opened under, once.
struct OpenGuard
{
    QByteArray name;
    bool used = false;
    int (*defaultOpen)(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) = nullptr;
};

// Every file that a demuxer opens goes through here: the clip itself is opened by
// FFmpeg's own routine, anything else the clip names (playlist entries, references
// to other files) is refused.
int guardedOpen(AVFormatContext *context, AVIOContext **pb, const char *url, int flags, AVDictionary **options)
{
    auto *guard = static_cast<OpenGuard *>(context->opaque);
    if (!guard || guard->used || !guard->defaultOpen || !url || guard->name != url)
        return AVERROR(EPERM);
    guard->used = true;
    return guard->defaultOpen(context, pb, url, flags, options);
}

} // namespace

AVFormatContext *VideoSys::openInput(const QString &path, const AVIOInterruptCB *interrupt, AVIOContext *io)
{
    quietOnce();
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return nullptr;
    // The name is always a local file, never a protocol of FFmpeg's ("http:",
    // "concat:").
    OpenGuard guard;
    guard.name = io ? QByteArray() : "file:" + QFile::encodeName(path);
    guard.defaultOpen = io ? nullptr : context->io_open;
    context->opaque = &guard;
    context->io_open = guardedOpen;
    if (interrupt)
        context->interrupt_callback = *interrupt;
    if (io) {
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary *options = nullptr;
    // No protocol is named "none": input from memory reaches no protocol at all.
    av_dict_set(&options, "protocol_whitelist", io ? "none" : "file", 0);
    const int result = avformat_open_input(&context, io ? "" : guard.name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return nullptr; // avformat_open_input frees the context on failure
    // Later opens (none are allowed) find a guard that is used up.
    static OpenGuard usedUp = [] {
        OpenGuard g;
        g.used = true;
        return g;
    }();
    context->opaque = &usedUp;
    return context;
}

int VideoSys::quarterTurns(const AVStream *stream)
{
    const QTransform t = displayTransform(stream);
    // The transform maps the stored picture onto the shown one; in screen
    // coordinates (y down) a clockwise quarter turn sends (1, 0) to (0, 1).
    const int a = qRound(t.m11()), b = qRound(t.m12()), c = qRound(t.m21()), d = qRound(t.m22());
    if (a == 1 && b == 0 && c == 0 && d == 1)
        return 0;
    if (a == 0 && b == 1 && c == -1 && d == 0)
        return 90;
    if (a == -1 && b == 0 && c == 0 && d == -1)
        return 180;
    if (a == 0 && b == -1 && c == 1 && d == 0)
        return 270;
    return 0;
}

QImage VideoSys::readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration)
{
    std::unique_ptr<AVFormatContext, InputDeleter> input(openInput(path));
    if (!input)
        return QImage();
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return QImage();

    const qint64 length = durationMs(input.get(), nullptr);
    if (length > 0 && duration)
        *duration = length;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return QImage();
    const AVStream *stream = input->streams[index];
    if (length <= 0 && duration && durationMs(input.get(), stream) > 0)
        *duration = durationMs(input.get(), stream);

    const QTransform transform = displayTransform(stream);
    const int w = stream->codecpar->width;
    const int h = stream->codecpar->height;
    if (size && w > 0 && h > 0) {
        auto side = [](double v) { return int(qMin(std::abs(v), double(INT_MAX))); };
        *size = QSize(side(transform.m11() * w + transform.m21() * h), side(transform.m12() * w + transform.m22() * h));
    }

    const int side = int(std::sqrt(double(maxPixels)));
    QImage picture = firstFrame(input.get(), index, side > 0 ? QSize(side, side) : QSize());
    if (!picture.isNull() && !transform.isIdentity())
        picture = picture.transformed(transform);
    return picture;
}

QImage VideoSys::grabFrame(const QString &path, unsigned int maxPixels, QSize *size, qint64 *duration,
                           AVIOContext *io, int timeoutMs)
{
    // Every blocking read gives up at the deadline, and the packet loops look at it
    // too: a clip that stalls cannot hold the caller beyond it.
    QDeadlineTimer deadline(timeoutMs);
    const AVIOInterruptCB interrupt{&onDeadline, &deadline};
    std::unique_ptr<AVFormatContext, InputDeleter> input(openInput(path, &interrupt, io));
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0)
        return QImage();

    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream *stream = index >= 0 ? input->streams[index] : nullptr;
    const qint64 length = durationMs(input.get(), stream);
    if (duration)
        *duration = length;
    if (!stream)
        return QImage();

    const int turns = quarterTurns(stream);
    const bool sideways = turns == 90 || turns == 270;
    const int w = stream->codecpar->width;
    const int h = stream->codecpar->height;
    if (size)
        *size = sideways ? QSize(h, w) : QSize(w, h);

    std::unique_ptr<AVCodecContext, CodecDeleter> decoder = openDecoder(stream);
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!decoder || !frame)
        return QImage();

    bool got = false;
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
        // A cover: one picture held beside the packets, nothing to seek.
        AVPacket *cover = av_packet_clone(&stream->attached_pic);
        if (cover) {
            avcodec_send_packet(decoder.get(), cover);
            avcodec_send_packet(decoder.get(), nullptr);
            got = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
            av_packet_free(&cover);
        }
    } else {
        const bool seekable = input->pb && (input->pb->seekable & AVIO_SEEKABLE_NORMAL);
        bool sought = false;
        if (seekable && length != 0) {
            // Into the clip, where a picture says more than the opening titles: a
            // key frame at or before 9.5 s, or before half of a shorter clip.
            sought = av_seek_frame(input.get(), -1, previewPosition(length) * (AV_TIME_BASE / 1000), AVSEEK_FLAG_BACKWARD)
                     >= 0;
        }
        got = decodeNext(input.get(), decoder.get(), index, frame.get(), &deadline) && isUsableFrame(frame.get());
        if (!got && sought && !deadline.hasExpired()) {
            // Nothing usable there: once more from the start.
            avcodec_flush_buffers(decoder.get());
            av_frame_unref(frame.get());
            if (av_seek_frame(input.get(), -1, input->start_time != AV_NOPTS_VALUE ? input->start_time : 0,
                              AVSEEK_FLAG_BACKWARD)
                >= 0)
                got = decodeNext(input.get(), decoder.get(), index, frame.get(), &deadline);
        }
    }
    if (!got || !isUsableFrame(frame.get()))
        return QImage();

    const QSize shape = displayShape(frame.get(), av_guess_sample_aspect_ratio(input.get(), input->streams[index], frame.get()));
    QImage picture = scaleFrame(frame.get(), Image::targetSize(shape, QSize(), maxPixels));
    if (!picture.isNull() && turns != 0)
        picture = picture.transformed(QTransform().rotate(turns), Qt::SmoothTransformation);
    return picture;
}

} // namespace IMG
