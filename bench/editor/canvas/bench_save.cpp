// Saving from the editor: a generated 24, 60 and 100 megapixel edit written as a
// JPEG at quality 95 through EditorSaver, with the memory the save adds as a
// multiple of the photo's bytes; a 24 MP edit with three later states saved as an
// editor project, with the longest time the GUI thread went without turning its
// event loop meanwhile, and the project read back as the editor reads it.
// Files go to $TMPDIR (bench/editor/canvas/save.sh points it into memory and times
// vips and ImageMagick on the same photos beside them).
#include "CanvasBench.h"
#include "InvertMode.h"
#include "CoResource.h"
#include "EditorArea.h"
#include "EditorModeFrame.h"
#include "EditorProjectFile.h"
#include "EditorSaver.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "ProjectReader.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using CanvasBench::statusKb;

QString outPath(const QString &name)
{
    return QDir::tempPath() + QLatin1Char('/') + name;
}

// Runs the saver's request and waits for its answer in an event loop; the longest
// gap between two turns of the loop in ms goes to stall.
bool waitForSave(EditorSaver &saver, const std::function<void()> &request, double *stall = nullptr)
{
    QEventLoop loop;
    bool success = false;
    QObject::connect(&saver, &EditorSaver::finished, &loop, [&](QString, bool ok, QString) {
        success = ok;
        loop.quit();
    });
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    clock.start();
    request();
    // What the request itself held the GUI thread for counts too.
    longest = qMax(longest, clock.elapsed());
    last = clock.elapsed();
    tick.start();
    loop.exec();
    if (stall)
        *stall = double(longest);
    saver.disconnect(&loop);
    return success;
}

void BM_SaveJpeg(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    const IMG::Image image(CanvasBench::photo(megapixels, QImage::Format_ARGB32_Premultiplied));
    const QString path = outPath(QStringLiteral("bench-save.jpg"));
    const double bytes = double(image.qImage().sizeInBytes());
    EditorSaver saver;
    qint64 worstPeak = -1;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        const qint64 before = statusKb("VmRSS:");
        const bool peakReset = CanvasBench::resetPeak();
        state.ResumeTiming();
        if (!waitForSave(saver, [&] { saver.saveImage(image, path, QStringLiteral("jpeg"), 95); })) {
            state.SkipWithError("the save failed");
            break;
        }
        state.PauseTiming();
        if (peakReset)
            worstPeak = qMax(worstPeak, statusKb("VmHWM:") - before);
        state.ResumeTiming();
    }
    QFile::remove(path);
    state.counters["peak_x_photo"] = worstPeak < 0 ? -1.0 : double(worstPeak) * 1024 / bytes;
}
BENCHMARK(BM_SaveJpeg)->Arg(24)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 24 MP photo (state 0) and its three later states: each the inversion of the
// one before with one pixel changed, so that no two are alike.
QImage projectState(int index)
{
    QImage image = CanvasBench::photo(24, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < index; ++i) {
        image.invertPixels();
        image.setPixel(i, 0, qRgb(i, i, i));
    }
    return image;
}

// An editor tab with a 24 MP photo and three later states in its history.
struct EditedTab
{
    CanvasBench::InvertModeSlot mode;
    QWidget window;
    EditorWidget *tab = nullptr;

    EditedTab()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new EditorWidget(&window);
        layout->addWidget(tab);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        area()->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(projectState(0)));
        auto *mode = static_cast<EditorModeFrame *>(area()->topFrame()->currentModeFrame());
        ActionProperty invert(QStringLiteral("Invert"), QVariantMap());
        invert.setActionName(QStringLiteral("Invert"));
        for (int i = 1; i <= 3; ++i) {
            const QImage image = projectState(i);
            area()->setImage(image, 0);
            mode->historyAdd(image, invert, 100000, true);
        }
    }
    EditorArea *area() const { return tab->editorArea(); }
};

void BM_SaveProject(benchmark::State &state)
{
    EditedTab tab;
    const QString path = outPath(QStringLiteral("bench-save.lvqprj"));
    EditorSaver saver;
    double worstStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        double stall = 0;
        if (!waitForSave(saver, [&] { saver.saveProject(tab.area(), path); }, &stall)) {
            state.SkipWithError("the save failed");
            break;
        }
        worstStall = qMax(worstStall, stall);
    }
    state.counters["gui_stall_ms"] = worstStall;
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loading steps of the editor: the container read, then its pictures decoded.
void BM_LoadProject(benchmark::State &state)
{
    const QString path = outPath(QStringLiteral("bench-load.lvqprj"));
    {
        EditedTab tab;
        EditorSaver saver;
        if (!waitForSave(saver, [&] { saver.saveProject(tab.area(), path); })) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    for (auto _ : state) {
        ProjectReader reader;
        QString error;
        EditorProjectFile::Content content;
        if (!reader.loadSync(path, error) || !EditorProjectFile::read(reader, content) ||
            content.images.size() != 4) {
            state.SkipWithError("the project did not load");
            break;
        }
        benchmark::DoNotOptimize(content.images.last().constBits());
    }
    QFile::remove(path);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peers' input: the picture as 8-bit RGB rows without padding.
bool exportRgb(const QImage &image, const QString &path)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (int y = 0; y < rgb.height(); ++y) {
        const qint64 row = qint64(rgb.width()) * 3;
        if (file.write(reinterpret_cast<const char *>(rgb.constScanLine(y)), row) != row)
            return false;
    }
    return true;
}

} // namespace

// "--export FILE WHAT" writes what the peers of save.sh work on instead of timing:
// WHAT 24, 60 or 100 is that photo, s1 to s3 a later state of the 24 MP photo.
LV_BENCH_MAIN(argc, argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--export") == 0) {
        const QByteArray what(argv[3]);
        const QImage image = what.startsWith('s')
                                 ? projectState(what.mid(1).toInt())
                                 : CanvasBench::photo(what.toInt(), QImage::Format_ARGB32_Premultiplied);
        return exportRgb(image, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
