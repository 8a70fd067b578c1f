// The media player on 1080p H.264 clips made by bench/viewer/mediaplayer.sh (in
// LV_BENCH_FOLDER): decoding and converting every picture to 32-bit BGRA as fast as
// it goes, with LV_BENCH_THREADS decoder threads (the player's own decode and
// conversion steps); opening a clip until its first picture is presented; and
// playing a 1080p60 clip in real time into the raster output, counting the dropped
// pictures, the CPU time and the peak memory.
#include "MediaDecode.h"
#include "MediaPlayer.h"
#include "VideoOutputWidgets.h"
#include "LvBench.h"

#include "IMGSys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <sys/resource.h>

namespace {

QString folder()
{
    // Unset, the variable gives an empty string, so the clip paths start at the root directory.
    return qEnvironmentVariable("LV_BENCH_FOLDER");
}

int threads()
{
    // An unset or non-numeric variable gives 0, and a negative one is raised to 0.
    return qMax(0, qEnvironmentVariableIntValue("LV_BENCH_THREADS"));
}

// User plus system time of the whole process, so work on decoder threads counts too. For example,
// 1 s user, 0 s system and 500000 + 250000 microseconds give 1.75. Callers use the difference of
// two readings.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_DecodeConvert(benchmark::State &state)
{
    const QString path = folder() + QStringLiteral("/clip1080.mp4");
    int64_t frames = 0;
    for (auto _ : state) {
        // Opened anew in every iteration, because reading leaves the input at its end. Declared
        // before the codec, it is also destroyed after it.
        std::unique_ptr<AVFormatContext, Media::InputDeleter> input(IMG::VideoSys::openInput(path));
        Media::Probe probe;
        if (!input || avformat_find_stream_info(input.get(), nullptr) < 0
            || !Media::probeInput(input.get(), path, probe) || probe.videoStream < 0) {
            state.SkipWithError("no clip (run bench/viewer/mediaplayer.sh)");
            return;
        }
        std::unique_ptr<AVCodecContext, Media::CodecDeleter> codec(
            Media::openDecoder(input->streams[probe.videoStream], threads()));
        Media::Scaler scaler;
        std::unique_ptr<AVPacket, Media::PacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, Media::FrameDeleter> frame(av_frame_alloc());
        // One packet can yield no picture or several, so this receives until the decoder returns a
        // negative code, which means either that it wants more input or that it has ended.
        // Emptying it after each packet leaves room for the next send.
        auto drain = [&] {
            while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
                benchmark::DoNotOptimize(Media::convertFrame(frame.get(), 0, 0, false, scaler));
                av_frame_unref(frame.get());
                ++frames;
            }
        };
        while (av_read_frame(input.get(), packet.get()) >= 0) {
            if (packet->stream_index == probe.videoStream) {
                avcodec_send_packet(codec.get(), packet.get());
                drain();
            }
            // Packets of other streams are released here as well, since the same packet is reused
            // for the next read.
            av_packet_unref(packet.get());
        }
        // A null packet starts the flush: pictures still held for reordering or by decoder threads
        // come out in the last drain, and without it they would be missing from the count.
        avcodec_send_packet(codec.get(), nullptr);
        drain();
    }
    // The rate divides by wall time, as UseRealTime is set below: 600 pictures in 2 s give 300.
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_OpenToFirstFrame(benchmark::State &state)
{
    const QString path = folder() + QStringLiteral("/clip1080.mp4");
    for (auto _ : state) {
        MediaPlayer player;
        player.setAudioSinkFactory(nullptr);
        player.setDecoderThreads(threads());
        std::atomic<bool> shown{false};
        // The direct connection sets the flag in whichever thread emits. The wait below runs no
        // event loop, so a queued call would never arrive; hence also the atomic.
        QObject::connect(
            &player, &MediaPlayer::frameReady, &player, [&shown] { shown = true; }, Qt::DirectConnection);
        QElapsedTimer timer;
        timer.start();
        player.pause(true);
        player.play(path);
        while (!shown && timer.elapsed() < 10000)
            QThread::usleep(200);
        if (!shown) {
            state.SkipWithError("no first picture (run bench/viewer/mediaplayer.sh)");
            return;
        }
        // Taken before stop(), so tearing down the player is not part of the result.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        player.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_RealTime1080p60(benchmark::State &state)
{
    const QString path = folder() + QStringLiteral("/clip1080p60.mp4");
    for (auto _ : state) {
        // Declared before the player, which is given its address, so it is destroyed after it.
        RasterVideoOutput output;
        output.resize(960, 540);
        output.show();
        MediaPlayer player;
        player.setAudioSinkFactory(nullptr);
        player.setDecoderThreads(threads());
        player.setRenderer(&output);
        bool ended = false;
        bool failed = false;
        QObject::connect(&player, &MediaPlayer::stopped, [&ended] { ended = true; });
        QObject::connect(&player, &MediaPlayer::error, [&failed] { failed = true; });
        const double cpuBefore = cpuSeconds();
        player.play(path);
        QElapsedTimer timer;
        timer.start();
        while (!ended && !failed && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // An error and the 60 s limit both end up here, as neither sets ended.
        if (!ended) {
            state.SkipWithError("the clip did not play (run bench/viewer/mediaplayer.sh)");
            return;
        }
        state.counters["presented"] = double(player.presentedFrames());
        state.counters["dropped"] = double(player.droppedFrames());
        state.counters["cpu_s"] = cpuSeconds() - cpuBefore;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux reports this in KiB, so 204800 becomes 200. It is the peak since the process
        // started, not since play().
        state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
    }
}
BENCHMARK(BM_RealTime1080p60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin; it replaces any
    // value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
