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
// take 400 x 12 MB). Then crafted files, each given to the Animated GIF and the
// Combine tab in a process of its own (this program started again, so that what an
// earlier case left in the heap counts in none of the others): a 16384 x 16384 screen of three dots (under a kilobyte; the peak
// memory of the load and of showing its frames, and what the tab holds after), 300
// one-pixel frames on a 4000 x 4000 screen (8 KB; the load until the tab has painted,
// and every frame shown in order: in the Animated GIF tab's preview, in Combine's
// strip and whole as an edit or a drag takes it; the times and peaks), and frames
// whose picture data are 5 MB and 20 MB of clear codes (the time until the rows are
// in). No peer opens GIFs into a frame list: the figures stand against these bounds.
#include "LvBench.h"
#include "PaintCounter.h"
#include "ProcessMemory.h"

#include "AniGifFrame.h"
#include "AniGifListModel.h"
#include "AniGifWidget.h"
#include "ClearCodeGif.h"
#include "CoConfig.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "DotGif.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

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

// Sleeps until an event comes, as the program's event loop does, instead of
// taking a core from the threads that read (a tick wakes it at the latest).
void waitForEvents()
{
    static QTimer *tick = [] {
        auto *timer = new QTimer;
        timer->start(20);
        return timer;
    }();
    Q_UNUSED(tick);
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Opened
{
    int rows = 0;
    double firstMs = 0;
    double firstPeakMb = 0;
};

// Loads path into the emptied tab as the open dialog does and waits for its rows and
// the preview's next paint; the peak counts from the load.
Opened openInTab(AniGifWidget &tab, PaintCounter &paints, const QString &path)
{
    tab.listModel()->clear();
    QApplication::processEvents();
    ProcessMemory::resetPeak();
    Opened opened;
    QElapsedTimer clock;
    clock.start();
    // The tab reads the file off its thread; the rows come, then the preview paints.
    int paintsAtRows = -1;
    const QMetaObject::Connection rowsIn = QObject::connect(tab.listModel(), &QAbstractItemModel::rowsInserted,
                                                            [&] { paintsAtRows = paints.count; });
    tab.loadFiles({path});
    while ((paintsAtRows < 0 || paints.count == paintsAtRows) && clock.elapsed() < 30000)
        waitForEvents();
    QObject::disconnect(rowsIn);
    opened.rows = tab.listModel()->rowCount();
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

// Every row's picture of one role asked for in order: how many gave one, the time
// and the peak memory.
struct Walk
{
    int shown = 0;
    double ms = 0;
    double peakMb = 0;
};

// What a crafted file costs in one tab: the load as a user gives it (until its rows
// are in and the tab's picture has painted), then every row asked for its picture of
// each role given, in order.
struct Crafted
{
    int rows = 0;
    double loadMs = 0;
    double loadPeakMb = 0;
    double heldMb = 0;
    QList<Walk> walks;
};

template<typename Tab>
Crafted craftedInTab(Tab &tab, QWidget *painted, const QString &path, const QList<int> &roles)
{
    auto *model = tab.listModel();
    model->clear();
    QApplication::processEvents();
    PaintCounter paints;
    painted->installEventFilter(&paints);
    ProcessMemory::resetPeak();
    Crafted crafted;
    QElapsedTimer clock;
    clock.start();
    // The paints counted from the moment the rows are in: the first may come in the
    // same turn of the event loop.
    int paintsAtRows = -1;
    const QMetaObject::Connection rowsIn =
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { paintsAtRows = paints.count; });
    tab.loadFiles({path});
    while ((paintsAtRows < 0 || paints.count == paintsAtRows) && clock.elapsed() < 120000)
        waitForEvents();
    QObject::disconnect(rowsIn);
    crafted.loadMs = clock.nsecsElapsed() / 1e6;
    crafted.rows = model->rowCount();
    QApplication::processEvents();
    crafted.loadPeakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
    crafted.heldMb = ProcessMemory::statusKb("VmRSS:") / 1024.0;
    painted->removeEventFilter(&paints);
    for (int role : roles) {
        ProcessMemory::resetPeak();
        Walk walk;
        QElapsedTimer steps;
        steps.start();
        for (int row = 0; row < crafted.rows; ++row)
            walk.shown += !model->index(row, 0).data(role).template value<QImage>().isNull();
        walk.ms = steps.nsecsElapsed() / 1e6;
        walk.peakMb = ProcessMemory::statusKb("VmHWM:") / 1024.0;
        crafted.walks << walk;
    }
    return crafted;
}

// One crafted case in this process, freshly started: the tab made, the file given,
// one line of figures printed for the benchmark that started it.
int runCrafted(const QString &tabName, const QString &path)
{
    Crafted crafted;
    if (tabName == QLatin1String("combine")) {
        CombineWidget tab;
        tab.resize(1200, 800);
        tab.show();
        QApplication::processEvents();
        // Combine shows each frame in its strip and gives it whole to an edit, a drag
        // or a copy.
        crafted = craftedInTab(tab, tab.graphicsView()->viewport(), path,
                               {CombineListModel::ThumbnailRole, CombineListModel::CurrentImageRole});
    } else {
        AniGifWidget tab;
        tab.resize(1200, 800);
        tab.show();
        QApplication::processEvents();
        crafted = craftedInTab(tab, tab.preview(), path, {AniGifListModel::CurrentImageRole});
    }
    std::printf("crafted %d %f %f %f", crafted.rows, crafted.loadMs, crafted.loadPeakMb, crafted.heldMb);
    for (const Walk &walk : crafted.walks)
        std::printf(" %d %f %f", walk.shown, walk.ms, walk.peakMb);
    std::printf("\n");
    return 0;
}

// The figures of a crafted case run in a process of its own (this program started
// again), so that none of them carries what an earlier one left in the heap.
Crafted crafted(const QString &program, const QString &tabName, const QString &path)
{
    Crafted crafted;
    crafted.rows = -1;
    QProcess child;
    child.start(program, {QStringLiteral("--crafted"), tabName, path});
    if (!child.waitForFinished(600000))
        return crafted;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("crafted "))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            return crafted;
        crafted.rows = fields.at(1).toInt();
        crafted.loadMs = fields.at(2).toDouble();
        crafted.loadPeakMb = fields.at(3).toDouble();
        crafted.heldMb = fields.at(4).toDouble();
        for (int i = 5; i + 2 < fields.size(); i += 3)
            crafted.walks << Walk{fields.at(i).toInt(), fields.at(i + 1).toDouble(), fields.at(i + 2).toDouble()};
    }
    return crafted;
}

QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path =
        benchDir() + QStringLiteral("/lv-bench-anigifopen-%1-%2.gif").arg(name).arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--crafted") == 0)
        return runCrafted(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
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

    // The crafted files, in either tab, each case in a process of its own.
    tab.listModel()->clear();
    const QString huge = LvTest::writeDotGif(
        benchDir() + QStringLiteral("/lv-bench-anigifopen-huge-%1.gif").arg(QCoreApplication::applicationPid()),
        QSize(16384, 16384), 3);
    const QString many = LvTest::writeDotGif(
        benchDir() + QStringLiteral("/lv-bench-anigifopen-many-%1.gif").arg(QCoreApplication::applicationPid()),
        QSize(4000, 4000), 300);
    const QString clear5 = writeBytes(QStringLiteral("clear5"), LvTest::clearCodeGif(QSize(64, 64), 5000000));
    const QString clear20 = writeBytes(QStringLiteral("clear20"), LvTest::clearCodeGif(QSize(64, 64), 20000000));
    if (huge.isEmpty() || many.isEmpty() || clear5.isEmpty() || clear20.isEmpty()) {
        std::fprintf(stderr, "cannot write the crafted GIFs\n");
        return 1;
    }
    const QString gifTab = QStringLiteral("anigif");
    const QString combineTab = QStringLiteral("combine");
    const Crafted hugeGif = crafted(program, gifTab, huge);
    const Crafted hugeCombine = crafted(program, combineTab, huge);
    const Crafted manyGif = crafted(program, gifTab, many);
    const Crafted manyCombine = crafted(program, combineTab, many);
    Crafted clearGif[2];
    Crafted clearCombine[2];
    const QString clearPaths[2] = {clear5, clear20};
    for (int k = 0; k < 2; ++k) {
        clearGif[k] = crafted(program, gifTab, clearPaths[k]);
        clearCombine[k] = crafted(program, combineTab, clearPaths[k]);
    }
    for (const QString &crafted : {huge, many, clear5, clear20})
        QFile::remove(crafted);
    const auto printWalks = [](const Crafted &c, const char *const names[]) {
        for (int w = 0; w < c.walks.size(); ++w)
            std::printf("  %-26s %8.1f ms; peak %.1f MB   (target <= 800; %d of %d)\n", names[w], c.walks.at(w).ms,
                        c.walks.at(w).peakMb, c.walks.at(w).shown, c.rows);
    };
    const char *const gifWalks[] = {"every frame shown"};
    const char *const combineWalks[] = {"every frame's thumbnail", "every frame at full size"};
    const Crafted *tabs[2][2] = {{&hugeGif, &hugeCombine}, {&manyGif, &manyCombine}};
    const char *tabNames[2] = {"Animated GIF", "Combine"};
    for (int t = 0; t < 2; ++t) {
        const Crafted &h = *tabs[0][t];
        const Crafted &m = *tabs[1][t];
        const char *const *names = t == 0 ? gifWalks : combineWalks;
        std::printf("%s tab, a 16384 x 16384 screen of 3 dots: %d rows\n", tabNames[t], h.rows);
        std::printf("  loaded and painted         %8.1f ms; peak %.1f MB, %.1f MB held after\n", h.loadMs,
                    h.loadPeakMb, h.heldMb);
        printWalks(h, names);
        std::printf("%s tab, 300 one-pixel frames on a 4000 x 4000 screen: %d rows\n", tabNames[t], m.rows);
        std::printf("  loaded and painted         %8.1f ms; peak %.1f MB, %.1f MB held after\n", m.loadMs,
                    m.loadPeakMb, m.heldMb);
        printWalks(m, names);
        for (int k = 0; k < 2; ++k) {
            const Crafted &c = t == 0 ? clearGif[k] : clearCombine[k];
            std::printf("%s tab, a frame of %d MB of clear codes: %d rows in after %.1f ms (peak %.1f MB)\n",
                        tabNames[t], k == 0 ? 5 : 20, c.rows, c.loadMs, c.loadPeakMb);
        }
    }
    // The worst of a load and its walks; a walk that missed a frame counts as missed.
    const auto peak = [](const Crafted &c, int rows) {
        double mb = c.rows == rows ? c.loadPeakMb : 1e9;
        for (const Walk &w : c.walks)
            mb = qMax(mb, w.shown == rows ? w.peakMb : 1e9);
        return mb;
    };
    const auto walked = [](const Crafted &c, int walk, int rows) {
        return c.rows == rows && walk < c.walks.size() && c.walks.at(walk).shown == rows ? c.walks.at(walk).ms : 1e9;
    };

    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, first frame painted", rows == kFrames ? full.firstMs : 1e9, "ms",
                      1000);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory to the first frame", full.firstPeakMb, "MB", 800);
    LvBench::boundRow("GIF tab, 300-frame 1080p GIF, peak memory after every frame shown", walkPeakMb, "MB", 800);
    const bool largeWhole = large.rows == kDotFrames && largeShown == largeRows.size();
    LvBench::boundRow("GIF tab, 4000 x 3000 GIF of 400 one-pixel frames, first frame painted",
                      largeWhole ? large.firstMs : 1e9, "ms", 1000);
    LvBench::boundRow("GIF tab, 4000 x 3000 GIF of 400 one-pixel frames, peak memory after jumps",
                      largeWhole ? largePeakMb : 1e9, "MB", 800);
    LvBench::boundRow("GIF tab, 16384 x 16384 screen, peak memory to every frame shown", peak(hugeGif, 3), "MB",
                      800);
    LvBench::boundRow("Combine tab, 16384 x 16384 screen, peak memory to every frame shown whole",
                      peak(hugeCombine, 3), "MB", 800);
    LvBench::boundRow("GIF tab, 300 frames on a 4000 x 4000 screen, every frame shown", walked(manyGif, 0, 300),
                      "ms", 3000);
    LvBench::boundRow("Combine tab, 300 frames on a 4000 x 4000 screen, loaded and painted",
                      manyCombine.rows == 300 ? manyCombine.loadMs : 1e9, "ms", 3000);
    LvBench::boundRow("Combine tab, 300 frames on a 4000 x 4000 screen, every frame's thumbnail",
                      walked(manyCombine, 0, 300), "ms", 3000);
    LvBench::boundRow("GIF tab, 300 frames on a 4000 x 4000 screen, peak memory to every frame shown",
                      peak(manyGif, 300), "MB", 800);
    LvBench::boundRow("Combine tab, 300 frames on a 4000 x 4000 screen, peak memory to every frame shown whole",
                      peak(manyCombine, 300), "MB", 800);
    LvBench::boundRow("GIF tab, 20 MB of clear codes, rows in", clearGif[1].rows > 0 ? clearGif[1].loadMs : 1e9,
                      "ms", 1000);
    LvBench::boundRow("Combine tab, 20 MB of clear codes, rows in",
                      clearCombine[1].rows > 0 ? clearCombine[1].loadMs : 1e9, "ms", 1000);
    return 0;
}
