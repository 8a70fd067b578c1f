// Owners of FFmpeg's handles, for the code that reads clips (the image layer's video
// stills and the media player). Includes FFmpeg's headers: for sources only.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace IMG {

struct InputDeleter
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecDeleter
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketDeleter
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameDeleter
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct ScaleDeleter
{
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

} // namespace IMG
