// Opening a long full-screen GIF in the Animated GIF tab: 300 frames of 1920 x 1080,
// each a whole screen of its own (a moving pattern in 256 colours), dropped on the
// tab. Figures: the time from the load until the preview has painted the first
// frame (at most 1 s), the process's peak memory over the load and that paint (at
// most 800 MB), and the peak again after every frame has been shown once in order
// (as playing or saving does) and a few jumps. Decoding every frame at full size
// would take 300 x 8 MB. No peer opens GIFs into a frame list: the figures stand
// against these bounds.
#include "LvBench.h"
#include "PaintCounter.h"
#include "ProcessMemory.h"

#include "AniGifFrame.h"
#include "AniGifListModel.h"
#include "AniGifWidget.h"
#include "CoConfig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <gif_lib.h>

namespace {

constexpr int kFrames = 300;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QString writeGif()
{
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = dir + QStringLiteral("/lv-bench-anigifopen-%1.gif").arg(QCoreApplication::applicationPid());
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return QString();
    GifColorType colors[256];
    for (int k = 0; k < 256; ++k)
        colors[k] = {GifByteType(k), GifByteType((k * 7) & 255), GifByteType(255 - k)};
    ColorMapObject *map = GifMakeMapObject(256, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    QByteArray line(kWidth, 0);
    bool ok = true;
    for (int k = 0; k < kFrames && ok; ++k) {
        const GifByteType control[4] = {0x04, 4, 0, 0};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK
             && EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
        for (int y = 0; y < kHeight && ok; ++y) {
            for (int x = 0; x < kWidth; ++x)
                line[x] = char(((x + 6 * k) / 12 + (y + 3 * k) / 16 + ((x * y) >> 14)) & 255);
            ok = EGifPutLine(gif, reinterpret_cast<GifPixelType *>(line.data()), kWidth) == GIF_OK;
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? path : QString();
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = writeGif();
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot write the GIF\n");
        return 1;
    }
    const double fileMb = QFileInfo(path).size() / 1048576.0;
    CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
    AniGifWidget tab;
    tab.resize(1200, 800);
    tab.show();
    QApplication::processEvents();
    PaintCounter paints;
    tab.preview()->installEventFilter(&paints);
    ProcessMemory::resetPeak();
    const qint64 before = ProcessMemory::statusKb("VmRSS:");

    QElapsedTimer clock;
    clock.start();
    const int rows = tab.listModel()->loadFiles({path}, -1, nullptr, nullptr);
    const int paintsAtLoad = paints.count;
    while (paints.count == paintsAtLoad && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstMs = clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    const double firstPeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;

    QElapsedTimer walk;
    walk.start();
    int shown = 0;
    for (int row = 0; row < rows; ++row)
        shown += !tab.listModel()->index(row, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().isNull();
    const double walkMs = walk.nsecsElapsed() / 1e6;
    QElapsedTimer jumps;
    jumps.start();
    for (int row : {250, 20, 299, 140, 3})
        shown += !tab.listModel()->index(row, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().isNull();
    const double jumpMs = jumps.nsecsElapsed() / 1e6 / 5;
    const double walkPeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    QFile::remove(path);

    std::printf("GIF of %d frames of %d x %d (%.1f MB) opened in the Animated GIF tab: %d rows, %d frames shown\n",
                kFrames, kWidth, kHeight, fileMb, rows, shown);
    std::printf("  first frame painted        %8.1f ms   (target <= 1000)\n", firstMs);
    std::printf("  peak memory to then        %8.1f MB   (target <= 800; %.1f MB before the load)\n", firstPeakMb,
                before / 1024.0);
    std::printf("  every frame shown in order %8.1f ms   (%.2f ms a frame); a jump %.1f ms\n", walkMs,
                rows > 0 ? walkMs / rows : 0.0, jumpMs);
    std::printf("  peak memory after that     %8.1f MB   (target <= 800)\n", walkPeakMb);
    if (rows != kFrames || shown != kFrames + 5)
        std::printf("  (the load gave %d rows and %d frames instead of %d)\n", rows, shown, kFrames);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, first frame painted", rows == kFrames ? firstMs : 1e9, "ms", 1000);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory to the first frame", firstPeakMb, "MB", 800);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory after every frame shown", walkPeakMb, "MB", 800);
    return 0;
}
