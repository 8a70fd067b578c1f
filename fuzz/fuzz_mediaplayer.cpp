// The media player's reading of a clip from memory through a reader of our own:
// open with the guarded opener, probe and describe the streams, then decode the
// first pictures and sounds of each stream through the player's conversions (4:2:0
// planes and 32-bit pictures, 16-bit sound).
#include "FuzzSupport.h"

#include "IMGSys.h"
#include "MediaDecode.h"

#include <cstring>

extern "C" {
#include <libavformat/avio.h>
}

namespace {

struct Memory
{
    const uint8_t *data;
    int64_t size;
    int64_t position;
};

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    auto *m = static_cast<Memory *>(opaque);
    const int64_t left = m->size - m->position;
    if (left <= 0)
        return AVERROR_EOF;
    const int n = int(qMin<int64_t>(left, size));
    memcpy(buffer, m->data + m->position, size_t(n));
    m->position += n;
    return n;
}

int64_t seekTo(void *opaque, int64_t offset, int whence)
{
    auto *m = static_cast<Memory *>(opaque);
    if (whence == AVSEEK_SIZE)
        return m->size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = m->position;
        break;
    case SEEK_END:
        base = m->size;
        break;
    default:
        return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > m->size)
        return -1;
    m->position = target;
    return target;
}

// Packets read, and pictures and sounds decoded per stream, at most.
constexpr int kMaxPackets = 300;
constexpr int kFramesPerStream = 3;

void decodeSome(AVFormatContext *input, const Media::Probe &probe)
{
    struct Stream
    {
        int index;
        std::unique_ptr<AVCodecContext, Media::CodecDeleter> codec;
        int frames = 0;
    };
    std::vector<Stream> streams;
    if (probe.videoStream >= 0)
        streams.push_back({probe.videoStream, {}, 0});
    for (int index : probe.audioStreams)
        streams.push_back({index, {}, 0});
    for (Stream &s : streams)
        s.codec.reset(Media::openDecoder(input->streams[s.index], 1));

    Media::Scaler planes, pictures;
    Media::Resampler sound;
    std::unique_ptr<AVPacket, Media::PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, Media::FrameDeleter> frame(av_frame_alloc());
    for (int count = 0; count < kMaxPackets && av_read_frame(input, packet.get()) >= 0; ++count) {
        for (Stream &s : streams) {
            if (s.index != packet->stream_index || !s.codec || s.frames >= kFramesPerStream)
                continue;
            if (avcodec_send_packet(s.codec.get(), packet.get()) < 0)
                break;
            while (s.frames < kFramesPerStream && avcodec_receive_frame(s.codec.get(), frame.get()) >= 0) {
                ++s.frames;
                if (s.index == probe.videoStream) {
                    const MediaFrame planar = Media::convertFrame(frame.get(), 0, probe.rotation, true, planes);
                    planar.toDisplayImage();
                    Media::convertFrame(frame.get(), 0, probe.rotation, false, pictures);
                } else {
                    Media::resampleAudio(frame.get(), 0, 48000, 2, sound, nullptr);
                }
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (4u << 20))
        return 0;
    Memory memory{data, int64_t(size), 0};
    constexpr int kBuffer = 4096;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
    AVIOContext *io = avio_alloc_context(buffer, kBuffer, 0, &memory, readPacket, nullptr, seekTo);
    if (!io) {
        av_free(buffer);
        return 0;
    }
    AVFormatContext *input = IMG::VideoSys::openInput(QStringLiteral("memory"), nullptr, io);
    if (input) {
        input->probesize = 1 << 20;
        input->max_analyze_duration = 5 * AV_TIME_BASE;
        Media::Probe probe;
        if (avformat_find_stream_info(input, nullptr) >= 0 && Media::probeInput(input, QStringLiteral("memory"), probe))
            decodeSome(input, probe);
        avformat_close_input(&input);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}
