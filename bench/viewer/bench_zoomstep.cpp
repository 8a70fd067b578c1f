// Stepping through photos in the image zoom view, full screen on a 1920 x 1080
// display (without one the program runs itself again under xvfb-run): the time
// from setImagePath to the end of the first paint that shows the new image.
//   Prefetched: the neighbours were decoded before the step, as the views ask for
//               them; the step only draws.
//   Cold:       the image is asked of the loader at the step and decoded then.
//   Fade:       a prefetched step with the "fade" effect, to its first frame.
// Twelve JPEGs (the photo fixture) and four DNGs (the tests' DNG writer) of 24, 45
// and 100 megapixels each, made once into LV_BENCH_FOLDER (default: the build
// tree's bench-data/zoomstep) so that bench/viewer/zoomstep.sh can time its peer
// tools on the same files. Each prefetched run reports the peak resident size
// while it stepped (the high-water mark is reset at its start) and the size of one
// decoded image, in MiB.
#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"
#include "MediaFixture.h"
#include "PhotoFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

enum Kind { Jpeg = 0, Dng = 1 };
enum Mode { Prefetched = 0, Cold = 1, Fade = 2 };

QSize sizeOf(int megapixels)
{
    switch (megapixels) {
    case 24:
        return QSize(6000, 4000);
    case 45:
        return QSize(8256, 5504);
    default:
        return QSize(12288, 8192);
    }
}

int countOf(Kind kind)
{
    return kind == Jpeg ? 12 : 4;
}

QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/zoomstep");
}

QString pathOf(Kind kind, int megapixels, int index)
{
    return QStringLiteral("%1/%2-%3mp-%4.%5")
        .arg(folder(), kind == Jpeg ? QStringLiteral("jpeg") : QStringLiteral("dng"))
        .arg(megapixels)
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(kind == Jpeg ? QStringLiteral("jpg") : QStringLiteral("dng"));
}

// Writes the files that are missing; an existing non-empty file is kept.
bool makeFixtures()
{
    QDir().mkpath(folder());
    for (int megapixels : {24, 45, 100}) {
        for (int i = 0; i < countOf(Jpeg); ++i) {
            if (!PhotoFixture::makeJpeg(pathOf(Jpeg, megapixels, i), quint32(100 * megapixels + i), sizeOf(megapixels)))
                return false;
        }
        for (int i = 0; i < countOf(Dng); ++i) {
            const QString path = pathOf(Dng, megapixels, i);
            if (QFileInfo(path).size() > 0)
                continue;
            MediaFixture::DngOptions options;
            options.size = sizeOf(megapixels);
            if (!MediaFixture::writeDng(path + QStringLiteral(".part"), options))
                return false;
            QFile::remove(path);
            if (!QFile::rename(path + QStringLiteral(".part"), path))
                return false;
        }
    }
    return true;
}

double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop for a while without spinning.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds, sleeping while there is nothing to do (a
// busy GUI thread would take a core from the decoders).
void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

ImageZoomView *theView()
{
    static ImageZoomView *view = nullptr;
    if (!view) {
        view = new ImageZoomView;
        view->setGeometry(QGuiApplication::primaryScreen()->geometry());
        view->showFullScreen();
        settle(500);
    }
    return view;
}

bool decoded(ImageZoomView *view, const QString &path)
{
    return !view->loader()->imageData(path).loading;
}

void BM_Step(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    const int megapixels = int(state.range(1));
    const auto mode = Mode(state.range(2));
    const int count = countOf(kind);
    ImageZoomView *view = theView();
    view->setTransitionEffect(mode == Fade ? QStringLiteral("fade") : QStringLiteral("none"));
    view->loadImages({});
    QString shownPath;
    QObject::connect(view, &ImageZoomView::currentImageChanged, view,
                     [&shownPath](const QString &path) { shownPath = path; });

    int index = 0;
    if (mode != Cold) {
        // The first photo on screen with its neighbours decoded.
        view->loadImages({pathOf(kind, megapixels, 0), pathOf(kind, megapixels, 1)});
        spinUntil([&] { return decoded(view, pathOf(kind, megapixels, 0)) && decoded(view, pathOf(kind, megapixels, 1)); });
        view->setImagePath(pathOf(kind, megapixels, 0), 0);
        view->repaint();
        resetPeakRss();
    }
    for (auto _ : state) {
        const int next = (index + 1) % count;
        const QString path = pathOf(kind, megapixels, mode == Cold ? index : next);
        QElapsedTimer timer;
        if (mode == Cold) {
            timer.start();
            view->loadImages({path});
            view->setImagePath(path, -1);
            spinUntil([&] { return shownPath == path; });
            view->repaint();
        } else {
            timer.start();
            view->setImagePath(path, -1);
            view->repaint();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Untimed: the smooth copy is made and drawn, as between steps by hand.
        settle(300);
        if (mode == Fade) // the transition ends before the next step
            spinUntil([&] { return view->transition() >= 1.0; });
        if (mode != Cold) {
            // The photo after it is decoded while it is shown, as the views ask.
            const QString after = pathOf(kind, megapixels, (next + 1) % count);
            view->loadImages({pathOf(kind, megapixels, index), path, after});
            spinUntil([&] { return decoded(view, after); });
        }
        index = next;
    }
    if (mode != Cold) {
        state.counters["peak_rss_mib"] = peakRssMiB();
        state.counters["image_mib"] = double(sizeOf(megapixels).width()) * sizeOf(megapixels).height() * 4 / 1048576.0;
    }
    QObject::disconnect(view, &ImageZoomView::currentImageChanged, view, nullptr);
    view->loadImages({});
}

void registerAll()
{
    for (int kind : {Jpeg, Dng}) {
        for (int megapixels : {24, 45, 100}) {
            for (int mode : {Prefetched, Cold, Fade}) {
                if (kind == Dng && mode == Fade)
                    continue;
                const char *kindName = kind == Jpeg ? "Jpeg" : "Dng";
                const char *modeName = mode == Prefetched ? "Prefetched" : mode == Cold ? "Cold" : "Fade";
                const std::string name = std::string("BM_") + modeName + kindName;
                benchmark::RegisterBenchmark(name.c_str(), BM_Step)
                    ->Args({kind, megapixels, mode})
                    ->Iterations(mode == Cold ? countOf(Kind(kind)) : countOf(Kind(kind)) - 1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A real X display of 1920 x 1080: without one, the program runs itself again
    // under a virtual one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("LV_BENCH_XVFB")) {
        setenv("LV_BENCH_XVFB", "1", 1);
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"), const_cast<char *>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "bench_zoomstep: no display and no xvfb-run\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    if (!makeFixtures()) {
        std::fprintf(stderr, "bench_zoomstep: cannot write the photos into %s\n", qPrintable(folder()));
        return 1;
    }
    std::printf("photos in %s\n", qPrintable(QDir(folder()).absolutePath()));
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
