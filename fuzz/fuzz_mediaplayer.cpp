// The media player's reading of a clip from memory through a reader of our own:
// open with the guarded opener, probe and describe the streams, then decode the
// first pictures and sounds of each stream through the player's conversions (4:2:0
// planes and 32-bit pictures, 16-bit sound).
#include "FuzzMemoryIo.h"
#include "FuzzSupport.h"

#include "IMGSys.h"
#include "MediaDecode.h"

namespace {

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
    LvFuzz::MemoryIo memory(data, size);
    if (!memory.io())
        return 0;
    AVFormatContext *input = IMG::VideoSys::openInput(QStringLiteral("memory"), nullptr, memory.io());
    if (input) {
        input->probesize = 1 << 20;
        input->max_analyze_duration = 5 * AV_TIME_BASE;
        Media::Probe probe;
        if (avformat_find_stream_info(input, nullptr) >= 0 && Media::probeInput(input, QStringLiteral("memory"), probe))
            decodeSome(input, probe);
        avformat_close_input(&input);
    }
    return 0;
}
