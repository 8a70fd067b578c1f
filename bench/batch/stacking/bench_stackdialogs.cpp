// The stacking dialogs on eight generated 24-megapixel JPEGs (the benchmark
// photo, written at quality 90 with a different tint each), offscreen: the
// loader decoding all eight one at a time as it does (peak memory against the
// decoded images), the picker shown with the eight files listed after
// createDialog, a cached shot previewed after its row is selected, and the result
// row previewed after the job's finished report. The JPEGs are made once into
// LV_BENCH_FOLDER (a temporary folder when it is unset) and kept;
// "bench_stackdialogs --dump-files DIR" writes those missing in DIR for the peer
// script (stackdialogs_peers.sh, which keeps them in the build tree's
// bench-data/stackdialogs) and prints their count.
#include "LvBench.h"
#include "BenchKernels.h"
#include "BatchImageStacksDialog.h"
#include "BatchImageStacksPreviewFrame.h"
#include "BatchImageStacksProgressDialog.h"
#include "CoWaitingWidget.h"
#include "FilterImageStacksWorker.h"
#include "ImageStacksImageLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTreeView>

using namespace BenchKernels;

namespace {

constexpr int kDialogFiles = 8;

QStringList writeDialogFiles(const QString &dir)
{
    QStringList paths;
    QDir().mkpath(dir);
    for (int i = 0; i < kDialogFiles; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("IMG_%1.jpg").arg(7001 + i));
        if (!QFileInfo::exists(path)) {
            QImage shot = image24().convertToFormat(QImage::Format_RGB32);
            // A tint per file, so that no two files are alike.
            uchar *row = shot.scanLine(i);
            row[0] = uchar(40 * i);
            if (!shot.save(path, "JPEG", 90))
                return {};
        }
        paths << path;
    }
    return paths;
}

const QStringList &dialogFiles()
{
    static QTemporaryDir dir;
    static const QStringList files = [] {
        const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
        return writeDialogFiles(given.isEmpty() ? dir.path() : given);
    }();
    return files;
}

// Runs the events until done() holds, with the deletions the dialogs ask for
// (deleteLater outside an event loop is not run by processEvents alone).
bool dialogWait(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

void BM_loaderDecode(benchmark::State &state)
{
    dialogFiles();
    double decodedMb = 0;
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        ImageStacksImageLoader loader;
        int loaded = 0;
        QObject::connect(&loader, &ImageStacksImageLoader::loaded, [&] { ++loaded; });
        for (const QString &path : dialogFiles())
            loader.image(path, true);
        dialogWait([&] { return loaded == kDialogFiles; });
        decodedMb = 0;
        for (const QString &path : dialogFiles())
            decodedMb += double(loader.image(path, false).sizeInBytes()) / (1024.0 * 1024.0);
        return loaded == kDialogFiles ? image24() : QImage();
    });
    state.counters["decoded_mb"] = decodedMb;
}

void BM_pickerShown(benchmark::State &state)
{
    dialogFiles();
    for (auto _ : state) {
        BatchImageStacksDialog::createDialog(QStringLiteral("focus"), nullptr, dialogFiles());
        BatchImageStacksDialog *picker = BatchImageStacksDialog::openDialog(QStringLiteral("focus"));
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!picker || !picker->isVisible() || picker->model()->rowCount() != kDialogFiles)
            state.SkipWithError("the picker did not show the files");
        if (picker) {
            // Deleting the loader waits for the decode in progress only.
            picker->reject();
            dialogWait([] { return !BatchImageStacksDialog::openDialog(QStringLiteral("focus")); });
        }
        state.ResumeTiming();
    }
}

void BM_previewCached(benchmark::State &state)
{
    const QStringList two = dialogFiles().mid(0, 2);
    BatchImageStacksDialog::createDialog(QStringLiteral("focus"), nullptr, two);
    BatchImageStacksDialog *picker = BatchImageStacksDialog::openDialog(QStringLiteral("focus"));
    if (!picker || !dialogWait([picker] { return !picker->waitingWidget()->isActive(); })) {
        state.SkipWithError("the picker did not load");
        return;
    }
    QTreeView *list = picker->listView();
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        picker->preview()->repaint();
        QCoreApplication::processEvents();
    }
    if (picker->preview()->originalImage().isNull())
        state.SkipWithError("nothing previewed");
    picker->reject();
    dialogWait([] { return !BatchImageStacksDialog::openDialog(QStringLiteral("focus")); });
}

void BM_resultPreviewed(benchmark::State &state)
{
    QList<QImage> shots;
    for (int i = 0; i < 3; ++i)
        shots << image24();
    for (auto _ : state) {
        state.PauseTiming();
        BatchImageStacksProgressDialog dialog(QString(), QStringLiteral("focus"), nullptr);
        dialog.options = {{QStringLiteral("usealign"), true}, {QStringLiteral("path"), dialogFiles().value(0)}};
        dialog.worker()->resultImages = {image24(), image24(), image24(), image24()};
        dialog.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // What the processor's report does, then the paint of the preview.
        dialog.onProcessFinished(image24(), ActionProperty(), 0);
        dialog.preview()->repaint();
        state.PauseTiming();
        if (dialog.preview()->originalImage().isNull())
            state.SkipWithError("the result was not previewed");
        dialog.hide();
        state.ResumeTiming();
    }
    Q_UNUSED(shots)
}

BENCHMARK(BM_loaderDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_pickerShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_previewCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_resultPreviewed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump-files") == 0) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const QStringList files = writeDialogFiles(dir);
        if (files.size() != kDialogFiles)
            return 1;
        printf("%d\n", int(files.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
