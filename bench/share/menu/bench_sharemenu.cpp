// What a user waits for on a 6000 x 4000 picture: Copy to the clipboard, and Share
// until its menu is up (the PNG written into the private folder, then the menu
// opened at the pointer); beside them, for information, ImageMagick writing the
// same picture as PNG from a PPM ("convert photo.ppm png:out.png") in the same run.
#include "LvBench.h"

#include "ShareAction.h"
#include "ShareHelper.h"
#include "SharePicker.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

namespace {

// Filled in main before the benchmarks run and only read after that; the copy, the share and the
// PPM for convert start from this one picture.
QImage gPhoto;
// Holds the PPM and convert's output, and doubles as the runtime directory.
QString gBenchDir;

QImage benchPhoto()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 120));
    p.fillRect(image.rect(), sky);
    // Painting ends here, before the loop below writes the pixels directly through scanLine.
    p.end();
    // Some fine detail, as a photo has, so that the compressor does real work.
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 keeps a pixel in 32 bits, so a row can be read as QRgb. The mask lets the XOR
        // reach the low four bits of red, green and blue, so a channel moves by at most 15 and the
        // alpha byte stays. At x = 1, y = 1: 20 ^ 1 = 21, masked to 5, which changes blue alone.
        // The largest x * y, 23990001, fits an int.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] ^= ((x * 7 + y * 13) ^ (x * y)) & 0x0f0f0f;
    }
    return image;
}

struct BenchScreen : ShareAction
{
    IMG::Image shareCurrentImage(QString &name) override
    {
        name = QStringLiteral("photo.jpg");
        return IMG::Image(gPhoto);
    }
    void sharePasteImage(const QMimeData &) override {}
};

// One iteration is the action's trigger and one turn of the event loop, so events the copy posts
// are timed too; the helper and its menu are built outside the loop.
void BM_CopyToClipboard(benchmark::State &state)
{
    QWidget window;
    BenchScreen screen;
    ShareHelper helper(&screen, &window);
    QMenu menu;
    helper.addCopyMenu(&menu, nullptr);
    for (auto _ : state) {
        helper.copyAction()->trigger();
        QApplication::processEvents();
    }
    QApplication::clipboard()->clear();
}
BENCHMARK(BM_CopyToClipboard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ShareMenuShown(benchmark::State &state)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    // windowHandle() is null until the window has a native one, so show() has to come first.
    window.windowHandle()->requestActivate();
    QApplication::setActiveWindow(&window);
    QElapsedTimer waiting;
    waiting.start();
    // Gives up after 5 s and goes on; without an active window the share below then reports the
    // error.
    while (QApplication::activeWindow() != &window && waiting.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    double menuMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QString path = SharePicker::writeImage(gPhoto, QStringLiteral("photo.jpg"));
        // Splits the iteration in two: with the file written at 300 ms and the menu visible at 320
        // ms, menuMs grows by 20, while the benchmark's own time covers both.
        const qint64 written = clock.nsecsElapsed();
        if (path.isEmpty()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the picture was not written");
            break;
        }
        if (!SharePicker::shareFiles({path})) {
            state.SkipWithError("the menu did not open (no active window)");
            break;
        }
        auto *menu = window.findChild<QMenu *>(QStringLiteral("shareMenu"));
        while (menu && !menu->isVisible())
            QApplication::processEvents();
        menuMs += (clock.nsecsElapsed() - written) / 1e6;
        state.PauseTiming();
        // The menu is looked up by name among the window's children, so an old one left here could
        // be found in the next iteration.
        delete menu;
        SharePicker::removeWrittenFiles();
        // A closed popup leaves no window active on the offscreen platform.
        QApplication::setActiveWindow(&window);
        state.ResumeTiming();
    }
    state.counters["menu_ms"] = benchmark::Counter(menuMs / double(state.iterations()));
}
BENCHMARK(BM_ShareMenuShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerConvertPng(benchmark::State &state)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        state.SkipWithError("convert is not installed");
        return;
    }
    const QString ppm = gBenchDir + QStringLiteral("/photo.ppm");
    // An existing PPM is reused as it is: with LV_BENCH_DIR kept between runs, delete photo.ppm
    // after changing benchPhoto.
    if (!QFileInfo::exists(ppm) && !gPhoto.convertToFormat(QImage::Format_RGB888).save(ppm, "ppm")) {
        state.SkipWithError("cannot write the PPM");
        return;
    }
    const QString out = gBenchDir + QStringLiteral("/out.png");
    for (auto _ : state) {
        QProcess process;
        process.start(convert, {ppm, QStringLiteral("png:") + out});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
}
// Real time matters here, as the work is done in a child process whose CPU time is not this one's.
BENCHMARK(BM_PeerConvertPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Qt picks its platform while QApplication is constructed, so this must be set earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir data;
    // The temporary folder goes when main returns; a folder named by LV_BENCH_DIR stays with its
    // files.
    gBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(gBenchDir));
    // Qt expects a runtime directory that its owner alone can use (mode 0700).
    QFile::setPermissions(gBenchDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    gPhoto = benchPhoto();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
