// The decoding steps that the player's threads share with the fuzz target: which
// streams of a clip are played and what is known of them, the decoders, the
// conversion of pictures for an output and of sound for a sink.
#pragma once

#include "MediaFrame.h"
#include "MediaPlayerPrivate.h"

#include <QByteArray>
#include <QList>

struct SwsContext;
struct SwrContext;

namespace Media {

struct Probe
{
    int videoStream = -1;
    QList<int> audioStreams; // stream indices of the usable sound streams
    int audioIndex = -1;     // the one to play, among audioStreams
    int rotation = 0;
    double frameMs = 40;
    qint64 startMs = 0;
    bool seekable = false;
    MediaStatistics stats;
};

// Picks the picture stream and the sound streams within the limits and describes
// the clip; false when it has neither.
bool probeInput(AVFormatContext *input, const QString &url, Probe &out);
// A decoder for the stream (frame and slice threads for pictures); null on failure.
AVCodecContext *openDecoder(const AVStream *stream, int threads);

// Scaler state kept by the thread that converts.
struct Scaler
{
    ~Scaler();
    SwsContext *context = nullptr;
    std::unique_ptr<AVFrame, FrameDeleter> planes;
};
// The decoded picture as the output takes it: 4:2:0 planes (referenced when the
// decoder gives them) or a 32-bit picture. Null for a picture beyond the limits.
MediaFrame convertFrame(AVFrame *frame, qint64 pts, int rotation, bool planes, Scaler &scaler);

// Resampler state kept by the thread that converts.
struct Resampler
{
    ~Resampler();
    SwrContext *context = nullptr;
    int inRate = 0;
    int inFormat = -1;
    int outRate = 0;
    int outChannels = 0;
    AVChannelLayout inLayout = {};
};
// The sound of the frame, from sample `skip` on, as signed 16-bit samples at the
// rate and channel count given; heldMs receives how much of earlier frames the
// resampler still held (it comes out first). Empty on failure.
QByteArray resampleAudio(AVFrame *frame, int skip, int outRate, int outChannels, Resampler &r, double *heldMs);

} // namespace Media
