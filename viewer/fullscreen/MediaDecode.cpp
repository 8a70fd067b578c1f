/*
 * Turns an opened clip into what the player's threads need, through FFmpeg. probeInput() chooses
 * streams within the size and rate limits, openDecoder() makes a decoder for one of them, and
 * convertFrame() and resampleAudio() turn decoded frames into pictures and 16-bit sound. The
 * converters keep their FFmpeg contexts in a Scaler or Resampler that the caller passes in again
 * for each frame, so a context is rebuilt just when the format changes. Failures come back as null
 * or empty results.
 */
#include "MediaDecode.h"

#include "IMGJpeg.h"
#include "IMGSys.h"

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Media {

namespace {

// An attached picture, such as cover art, is a video stream to FFmpeg but not a moving picture, so
// it is refused. The area is computed in 64 bits because the product of two sides might not fit an
// int.
bool usableVideo(const AVStream *s)
{
    const AVCodecParameters *p = s->codecpar;
    if (p->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return false;
    return p->width > 0 && p->height > 0 && p->width <= kMaxSide && p->height <= kMaxSide
        && qint64(p->width) * p->height <= IMG::Jpeg::kMaxPixels;
}

bool usableAudio(const AVStream *s)
{
    const AVCodecParameters *p = s->codecpar;
    return p->codec_type == AVMEDIA_TYPE_AUDIO && p->sample_rate >= 1 && p->sample_rate <= kMaxSampleRate
        && p->ch_layout.nb_channels >= 1 && p->ch_layout.nb_channels <= kMaxChannels;
}

// Streams often leave the colour space unset. The height then decides: 720 rows or more count as
// BT.709, so 1080 gives BT709 and 576 gives BT601. Colour spaces not listed here take the same
// way.
MediaFrame::ColorMatrix matrixOf(const AVFrame *f)
{
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
        return MediaFrame::BT709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC:
        return MediaFrame::BT601;
    default:
        return f->height >= 720 ? MediaFrame::BT709 : MediaFrame::BT601;
    }
}

// The YUVJ formats mean full range by their very name, even when color_range is not set.
bool fullRangeOf(const AVFrame *f)
{
    return f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P
        || f->format == AV_PIX_FMT_YUVJ422P || f->format == AV_PIX_FMT_YUVJ444P;
}

} // namespace

// The caller owns the context and frees it with avcodec_free_context(). Each failure after the
// allocation frees it here. For sound the thread count is ignored.
AVCodecContext *openDecoder(const AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    if (!c)
        return nullptr;
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    // Packets carry timestamps in the stream's time base, which the decoder does not know by
    // itself.
    c->pkt_timebase = stream->time_base;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        c->thread_count = threads;
        c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

bool probeInput(AVFormatContext *in, const QString &url, Probe &out)
{
    out = Probe();
    // FFmpeg gives the container's start and duration in microseconds: a start of 1400000 becomes
    // 1400 ms. An unknown start counts as 0, an unknown duration stays 0.
    out.startMs = in->start_time != AV_NOPTS_VALUE ? in->start_time / 1000 : 0;
    MediaStatistics &stats = out.stats;
    stats.url = url;
    if (in->duration != AV_NOPTS_VALUE && in->duration > 0)
        stats.duration = in->duration / 1000;

    const int best = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best >= 0 && usableVideo(in->streams[best]))
        out.videoStream = best;
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (usableAudio(in->streams[i]))
            out.audioStreams << int(i);
    // Passing the video stream makes FFmpeg prefer sound that belongs to it. audioIndex is a place
    // in audioStreams, not a stream index: with usable sound in streams 1 and 2 and 2 the best, it
    // is 1. When the best one is outside the limits, the first usable one is taken.
    const int bestAudio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, out.videoStream, nullptr, 0);
    out.audioIndex = out.audioStreams.indexOf(bestAudio);
    if (out.audioIndex < 0 && !out.audioStreams.isEmpty())
        out.audioIndex = 0;

    if (out.videoStream >= 0) {
        const AVStream *s = in->streams[out.videoStream];
        out.rotation = IMG::VideoSys::quarterTurns(s);
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        stats.video.available = true;
        stats.video.codec = QString::fromLatin1(avcodec_get_name(s->codecpar->codec_id));
        stats.video.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        // 25 pictures a second give 40 ms each, which is also the value for an unknown rate.
        out.frameMs = stats.video.frameRate > 0 ? 1000.0 / stats.video.frameRate : 40.0;
        stats.video.frameCount = s->nb_frames;
        stats.video.totalTime = s->duration > 0 && s->time_base.den > 0
            ? av_rescale_q(s->duration, s->time_base, AVRational{1, 1000})
            : stats.duration;
        stats.video.width = s->codecpar->width;
        stats.video.height = s->codecpar->height;
        stats.video.rotation = out.rotation;
        const AVRational sar = av_guess_sample_aspect_ratio(in, const_cast<AVStream *>(s), nullptr);
        // Pixels need not be square: 720x576 with a 16:15 pixel shape gives 1.333, not 1.25. The
        // ratio is a double before the integers join in, so no integer division cuts it.
        if (sar.num > 0 && sar.den > 0)
            stats.video.displayAspectRatio = av_q2d(sar) * s->codecpar->width / s->codecpar->height;
    }
    if (out.audioIndex >= 0) {
        const AVCodecParameters *p = in->streams[out.audioStreams.at(out.audioIndex)]->codecpar;
        stats.audio.available = true;
        stats.audio.codec = QString::fromLatin1(avcodec_get_name(p->codec_id));
        stats.audio.sampleRate = p->sample_rate;
        stats.audio.channels = p->ch_layout.nb_channels;
    }
    // Seeking needs a source that can jump to a byte position and a known duration, since the
    // player bounds its seek targets by the duration.
    out.seekable = in->pb && (in->pb->seekable & AVIO_SEEKABLE_NORMAL) && stats.duration > 0;
    return out.videoStream >= 0 || out.audioIndex >= 0;
}

Scaler::~Scaler()
{
    sws_freeContext(context);
}

MediaFrame convertFrame(AVFrame *frame, qint64 pts, int rotation, bool planesWanted, Scaler &s)
{
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return MediaFrame();
    const MediaFrame::ColorMatrix matrix = matrixOf(frame);
    const bool full = fullRangeOf(frame);
    SwsContext *&scaler = s.context;
    std::unique_ptr<AVFrame, FrameDeleter> &planes = s.planes;
    if (planesWanted) {
        // These are the planes the output wants, so the decoder's buffers are referenced and no
        // pixel is copied.
        if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P)
            return MediaFrame::fromPlanes(frame, pts, rotation, matrix, full);
        // Gives back the same context while size and format stay the same. Otherwise the old one
        // is freed, so its pointer must be replaced by the result even when that is null.
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_YUV420P,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return MediaFrame();
        // A new frame for each picture: the MediaFrame made from the previous one still refers to
        // its buffers, and writing into them would change a picture that waits in a queue.
        planes.reset(av_frame_alloc());
        if (!planes)
            return MediaFrame();
        planes->format = AV_PIX_FMT_YUV420P;
        planes->width = w;
        planes->height = h;
        if (av_frame_get_buffer(planes.get(), 32) < 0)
            return MediaFrame();
        sws_scale(scaler, frame->data, frame->linesize, 0, h, planes->data, planes->linesize);
        planes->colorspace = frame->colorspace;
        planes->color_range = frame->color_range;
        return MediaFrame::fromPlanes(planes.get(), pts, rotation, matrix, full);
    }
    scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr);
    if (!scaler)
        return MediaFrame();
    const int *coefficients = sws_getCoefficients(matrix == MediaFrame::BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // The source range follows the clip and the RGB side is full range. The last three arguments
    // leave brightness, contrast and saturation neutral; 1 << 16 is 1.0 in fixed point.
    sws_setColorspaceDetails(scaler, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    // Rows get room up to the next 32 pixels: the scaler writes whole blocks.
    const int padded = (w + 31) / 32 * 32;
    // A width of 1366 is padded to 1376 pixels, so a row takes 5504 bytes.
    const qsizetype stride = qsizetype(padded) * 4;
    auto *buffer = static_cast<uchar *>(av_malloc(size_t(stride) * h));
    if (!buffer)
        return MediaFrame();
    // From here the image owns the buffer and frees it with its last copy, so the failure return
    // below needs no av_free().
    QImage image(buffer, w, h, int(stride), QImage::Format_RGB32, [](void *p) { av_free(p); }, buffer);
    uint8_t *dst[4] = {buffer, nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(stride), 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride) <= 0)
        return MediaFrame();
    return MediaFrame::fromImage(image, pts, rotation);
}

Resampler::~Resampler()
{
    swr_free(&context);
    av_channel_layout_uninit(&inLayout);
}

QByteArray resampleAudio(AVFrame *frame, int skip, int outRate, int outChannels, Resampler &r, double *heldMs)
{
    if (frame->sample_rate < 1 || frame->sample_rate > kMaxSampleRate || frame->ch_layout.nb_channels < 1
        || frame->ch_layout.nb_channels > kMaxChannels || outRate < 1 || outChannels < 1)
        return QByteArray();
    // The context is bound to both formats and is rebuilt when either changes. outRate also
    // changes with the playback speed. The remembered values are set once swr_init() has
    // succeeded; after a failure the context is null, and the next frame tries again.
    if (!r.context || r.inRate != frame->sample_rate || r.inFormat != frame->format
        || av_channel_layout_compare(&r.inLayout, &frame->ch_layout) != 0 || r.outRate != outRate
        || r.outChannels != outChannels) {
        swr_free(&r.context);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels);
        const int made = swr_alloc_set_opts2(&r.context, &outLayout, AV_SAMPLE_FMT_S16, outRate, &frame->ch_layout,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || swr_init(r.context) < 0) {
            swr_free(&r.context);
            return QByteArray();
        }
        r.inRate = frame->sample_rate;
        r.inFormat = frame->format;
        av_channel_layout_uninit(&r.inLayout);
        av_channel_layout_copy(&r.inLayout, &frame->ch_layout);
        r.outRate = outRate;
        r.outChannels = outChannels;
    }
    const int inSamples = frame->nb_samples - skip;
    if (inSamples <= 0 || !frame->extended_data)
        return QByteArray();
    // Asked before the conversion, because swr_convert() puts out the held samples ahead of the
    // new ones.
    if (heldMs)
        *heldMs = double(swr_get_delay(r.context, 1000));
    // An upper bound, held samples included: 1024 new and 16 held at 44100 Hz need 1132 places at
    // 48000 Hz. Rounding down could leave the last sample without room.
    const qint64 capacity =
        av_rescale_rnd(swr_get_delay(r.context, r.inRate) + inSamples, outRate, r.inRate, AV_ROUND_UP);
    // The limit keeps the byte count below within an int for mono and stereo, 64 MiB at most.
    if (capacity <= 0 || capacity > (1 << 24))
        return QByteArray();
    QByteArray out(int(capacity * outChannels * 2), Qt::Uninitialized);
    uint8_t *dst[1] = {reinterpret_cast<uint8_t *>(out.data())};
    const AVSampleFormat format = AVSampleFormat(frame->format);
    const int bytesPerSample = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame->ch_layout.nb_channels;
    // One pointer per channel for planar sound (more than AVFrame::data holds).
    std::vector<const uint8_t *> src(size_t(planar ? channels : 1));
    // Planar sound has one channel behind each pointer, interleaved sound all of them behind one.
    // Skipping 100 float samples in stereo moves each planar pointer by 400 bytes but the
    // interleaved one by 800.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = frame->extended_data[i] + size_t(skip) * bytesPerSample * (planar ? 1 : channels);
    const int converted = swr_convert(r.context, dst, int(capacity), src.data(), inSamples);
    if (converted <= 0)
        return QByteArray();
    out.truncate(converted * outChannels * 2);
    return out;
}

} // namespace Media
