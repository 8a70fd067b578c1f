// Opening a long full-screen GIF in the Animated GIF tab: 300 frames of 1920 x 1080,
// each a whole screen of its own (a moving pattern in 256 colours), dropped on the
// tab. Figures: the time from the load until the preview has painted the first
// frame (at most 1 s), the process's peak memory over the load and that paint (at
// most 800 MB), and the peak again after every frame has been shown once in order
// (as playing or saving does) and a few jumps. Decoding every frame at full size
// would take 300 x 8 MB. A second GIF is larger than the tab's 2048 limit on both
// sides: a 4000 x 3000 screen of 400 one-pixel frames (a crafted file of a few
// kilobytes), whose frames the tab shows fitted to 2048 x 1536; the same figures
// over its load, first paint and a few jumps (fitted frames read up front would
// take 400 x 12 MB). No peer opens GIFs into a frame list: the figures stand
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

QString benchDir()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

QString writeGif()
{
    const QString path =
        benchDir() + QStringLiteral("/lv-bench-anigifopen-%1.gif").arg(QCoreApplication::applicationPid());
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

// The large screen of one-pixel frames: frame k is a dot at (k, k).
constexpr int kDotFrames = 400;
constexpr int kDotWidth = 4000;
constexpr int kDotHeight = 3000;

QString writeDotGif()
{
    const QString path =
        benchDir() + QStringLiteral("/lv-bench-anigifopen-dots-%1.gif").arg(QCoreApplication::applicationPid());
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return QString();
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kDotWidth, kDotHeight, 2, 0, map);
    bool ok = true;
    for (int k = 0; k < kDotFrames && ok; ++k) {
        const GifByteType control[4] = {0x04, 4, 0, 0};
        GifPixelType pixel = GifPixelType(k % 4);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK
             && EGifPutImageDesc(gif, k, k, 1, 1, false, nullptr) == GIF_OK && EGifPutLine(gif, &pixel, 1) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? path : QString();
}

struct Opened
{
    int rows = 0;
    double firstMs = 0;
    double firstPeakMb = 0;
};

// Loads path into the emptied tab and waits for the preview's next paint; the peak
// counts from the load.
Opened openInTab(AniGifWidget &tab, PaintCounter &paints, const QString &path)
{
    tab.listModel()->clear();
    QApplication::processEvents();
    ProcessMemory::resetPeak();
    Opened opened;
    QElapsedTimer clock;
    clock.start();
    opened.rows = tab.listModel()->loadFiles({path}, -1, nullptr, nullptr);
    const int paintsAtLoad = paints.count;
    while (paints.count == paintsAtLoad && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    opened.firstMs = clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    opened.firstPeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    return opened;
}

// How many of the rows give a frame, asked in turn.
int showRows(AniGifWidget &tab, const QList<int> &rows)
{
    int shown = 0;
    for (int row : rows)
        shown += !tab.listModel()->index(row, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().isNull();
    return shown;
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
    const qint64 before = ProcessMemory::statusKb("VmRSS:");

    const Opened full = openInTab(tab, paints, path);
    const int rows = full.rows;
    QElapsedTimer walk;
    walk.start();
    QList<int> inOrder;
    for (int row = 0; row < rows; ++row)
        inOrder << row;
    int shown = showRows(tab, inOrder);
    const double walkMs = walk.nsecsElapsed() / 1e6;
    QElapsedTimer jumps;
    jumps.start();
    shown += showRows(tab, {250, 20, 299, 140, 3});
    const double jumpMs = jumps.nsecsElapsed() / 1e6 / 5;
    const double walkPeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    QFile::remove(path);

    std::printf("GIF of %d frames of %d x %d (%.1f MB) opened in the Animated GIF tab: %d rows, %d frames shown\n",
                kFrames, kWidth, kHeight, fileMb, rows, shown);
    std::printf("  first frame painted        %8.1f ms   (target <= 1000)\n", full.firstMs);
    std::printf("  peak memory to then        %8.1f MB   (target <= 800; %.1f MB before the load)\n", full.firstPeakMb,
                before / 1024.0);
    std::printf("  every frame shown in order %8.1f ms   (%.2f ms a frame); a jump %.1f ms\n", walkMs,
                rows > 0 ? walkMs / rows : 0.0, jumpMs);
    std::printf("  peak memory after that     %8.1f MB   (target <= 800)\n", walkPeakMb);
    if (rows != kFrames || shown != kFrames + 5)
        std::printf("  (the load gave %d rows and %d frames instead of %d)\n", rows, shown, kFrames);

    const QString dots = writeDotGif();
    if (dots.isEmpty()) {
        std::fprintf(stderr, "cannot write the dot GIF\n");
        return 1;
    }
    const double dotsKb = QFileInfo(dots).size() / 1024.0;
    const Opened large = openInTab(tab, paints, dots);
    QElapsedTimer largeJumps;
    largeJumps.start();
    const QList<int> largeRows{kDotFrames - 1, kDotFrames / 2, 1, kDotFrames / 2 + 1, kDotFrames - 2};
    const int largeShown = showRows(tab, largeRows);
    const double largeJumpMs = largeJumps.nsecsElapsed() / 1e6 / largeRows.size();
    const double largePeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    QFile::remove(dots);
    std::printf("GIF of %d one-pixel frames on a %d x %d screen (%.1f kB), shown at 2048 x 1536: %d rows\n",
                kDotFrames, kDotWidth, kDotHeight, dotsKb, large.rows);
    std::printf("  first frame painted        %8.1f ms   (target <= 1000)\n", large.firstMs);
    std::printf("  peak memory to then        %8.1f MB   (target <= 800)\n", large.firstPeakMb);
    std::printf("  a jump                     %8.1f ms\n", largeJumpMs);
    std::printf("  peak memory after jumps    %8.1f MB   (target <= 800)\n", largePeakMb);
    if (large.rows != kDotFrames || largeShown != largeRows.size())
        std::printf("  (the load gave %d rows and %d frames instead of %d)\n", large.rows, largeShown, kDotFrames);

    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, first frame painted", rows == kFrames ? full.firstMs : 1e9, "ms",
                      1000);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory to the first frame", full.firstPeakMb, "MB", 800);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory after every frame shown", walkPeakMb, "MB", 800);
    const bool largeWhole = large.rows == kDotFrames && largeShown == largeRows.size();
    LvBench::boundRow("GIF tab, 4000 x 3000 GIF of 400 one-pixel frames, first frame painted",
                      largeWhole ? large.firstMs : 1e9, "ms", 1000);
    LvBench::boundRow("GIF tab, 4000 x 3000 GIF of 400 one-pixel frames, peak memory after jumps",
                      largeWhole ? largePeakMb : 1e9, "MB", 800);
    return 0;
}
