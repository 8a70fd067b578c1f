// Stepping through photos in the loupe, one and two cells, full screen on a 1920 x
// 1080 display (without one the program runs itself again under xvfb-run): the time
// from the Right key to the end of the first paint of the loupe that shows the new
// image, decoded, in the current cell.
//   Prefetched: the loupe's own neighbour requests were decoded before the step.
//   Cold:       the loader was emptied before the step, so the step decodes.
// With two cells the right cell is current, so every Right shifts the row of cells
// and the current cell gets a new image. The photos are those of bench_zoomstep
// (StepBench.h); each set of one kind and size is hard-linked into a folder of its
// own that the loupe's file model lists. Each prefetched run reports the peak
// resident size while it stepped and the size of one decoded image, in MiB.
#include "StepBench.h"
#include "LvBench.h"

#include "FS.h"
#include "ImageFileModel.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QScreen>

namespace {

using namespace StepBench;

enum Mode { Prefetched = 0, Cold = 1 };

// The set's own folder of links to the shared photos.
QString setFolder(Kind kind, int megapixels)
{
    const QString dir = folder() + QStringLiteral("/../loupestep/%1-%2")
                                       .arg(kind == Jpeg ? QStringLiteral("jpeg") : QStringLiteral("dng"))
                                       .arg(megapixels);
    QDir().mkpath(dir);
    for (int i = 0; i < countOf(kind); ++i) {
        const QString target = dir + QLatin1Char('/') + fileName(kind, megapixels, i);
        if (QFileInfo::exists(target))
            continue;
        if (::link(QFile::encodeName(pathOf(kind, megapixels, i)).constData(), QFile::encodeName(target).constData()) != 0)
            QFile::copy(pathOf(kind, megapixels, i), target);
    }
    return QDir(dir).absolutePath();
}

struct Stage
{
    QWidget window;
    ImageFileModel model;
    QItemSelectionModel selection{&model};
    LoupeView *loupe = nullptr;

    Stage()
    {
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        loupe = new LoupeView(&model, &selection, nullptr, &window);
        window.showFullScreen();
        settle(500);
    }
    bool list(const QString &dir)
    {
        bool done = false;
        auto connection = QObject::connect(&model, &ImageFileModel::finished, [&done] { done = true; });
        model.loadFiles(FS::PathInfo::fromPath(dir));
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QObject::disconnect(connection);
        return done;
    }
    bool decoded(const QString &path) const { return !loupe->loader()->imageData(path).loading; }
    // Whether every file the loader was given is decoded.
    bool allDecoded() const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            const ImageZoomViewImageData data =
                loupe->loader()->imageData(model.index(row, 0).data(ImageFileModel::FilePathRole).toString());
            if (data.loading)
                return false;
        }
        return true;
    }
};

Stage *theStage()
{
    static Stage *stage = new Stage;
    return stage;
}

void BM_Step(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    const int megapixels = int(state.range(1));
    const auto mode = Mode(state.range(2));
    const int cells = int(state.range(3));
    Stage *stage = theStage();
    if (!stage->list(setFolder(kind, megapixels)) || stage->model.rowCount() != countOf(kind)) {
        state.SkipWithError("the photos were not listed");
        return;
    }
    LoupeView *loupe = stage->loupe;
    stage->selection.setCurrentIndex(stage->model.index(0, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    loupe->start();
    loupe->onTransitionEffectChanged(QStringLiteral("none"));
    loupe->setViewCount(cells);
    if (cells == 2)
        loupe->forward(false); // the right cell current: each Right shifts the row
    spinUntil([&] { return stage->allDecoded(); });
    stage->window.repaint();
    if (mode == Prefetched)
        resetPeakRss();

    for (auto _ : state) {
        if (mode == Cold) {
            // Untimed: nothing decoded, as after a jump into a new folder.
            loupe->loader()->loadImages({});
        }
        QElapsedTimer timer;
        timer.start();
        loupe->processShortcut(QKeySequence(Qt::Key_Right));
        const QString path = loupe->currentPath();
        spinUntil([&] { return stage->decoded(path) && loupe->currentCell()->contentWidth() > 0; });
        stage->window.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Untimed: the smooth copies and the neighbours, as between steps by hand.
        settle(300);
        spinUntil([&] { return stage->allDecoded(); });
    }
    if (mode == Prefetched) {
        state.counters["peak_rss_mib"] = peakRssMiB();
        state.counters["image_mib"] = imageMiB(megapixels);
    }
    loupe->stop();
}

void registerAll()
{
    for (int kind : {Jpeg, Dng}) {
        for (int megapixels : megapixelList()) {
            for (int mode : {Prefetched, Cold}) {
                for (int cells : {1, 2}) {
                    const std::string name = std::string("BM_") + (mode == Prefetched ? "Prefetched" : "Cold") +
                                             (kind == Jpeg ? "Jpeg" : "Dng") + (cells == 1 ? "OneUp" : "TwoUp");
                    benchmark::RegisterBenchmark(name.c_str(), BM_Step)
                        ->Args({kind, megapixels, mode, cells})
                        ->Iterations(countOf(Kind(kind)) - 1)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return StepBench::runMain(argc, argv, "bench_loupestep", registerAll);
}
