// Memory of pictures far larger than their files, each shape generated here
// (tests/support/HostileProject.h), all of 16384 x 16384 pixels unless said:
//   flat.png      a flat PNG, its image data in 8 KB chunks
//   anim.png      an animated WebP of a canvas of the size under a PNG name
//   screen.gif    a GIF of a screen of the size with three one-pixel frames
//   project.lvqprj an editor project of a few kilobytes whose picture and thumbnail
//                 entries are honest PNGs of 11585 x 11585 pixels
//   rle.psd       a Photoshop document, RLE, 12 MB
//   strip.tif     an RGB TIFF in one deflated strip, 783 KB
//   greytile.tif  a grey TIFF in one deflated tile, 261 KB
//   greystrip.tif a grey TIFF in one deflated strip
//   rle8.bmp      an 8-bit RLE BMP of 1,080 bytes
//   interlaced.png an interlaced RGBA PNG, 1 MB
//   cut.jpg       a progressive JPEG of 539 bytes, cut inside its first scan
//   lossless.png  a lossless WebP of 16383 x 16383 in 32 bytes under a PNG name
//   lying.lvqprj  a project whose information states 16 x 16 over a picture entry of
//                 11585 x 11585, beside a second one in its folder
//   heic.heic     a flat HEIC of 8192 x 8192 in 40 kB, without a stored thumbnail
//   claim.nef     a PNG of 57 bytes named as a camera raw file, whose text chunk
//                 claims a gibibyte
//   progressive.jpg a whole progressive JPEG, 4:2:0, flat grey, of 836 bytes (its
//                 decoder keeps 768 MiB of coefficients beside the picture)
//   dense.jpg     the same at 4:4:4 (1.5 GiB of coefficients)
//   greywidetile.tif a grey TIFF of 16 x 16 in one deflated tile 2^23 pixels wide
//                 (8 bits: 128 MiB of tile)
//   widetile.tif  a TIFF of 16 x 16 in one deflated tile 2^23 pixels wide (RGBA of
//                 16 bits: a gigabyte of tile), 1 MB
// and camera HEIFs, flat, each of one colour:
//   camera.heic   10-bit, 7008 x 4672, with a stored thumbnail of 160 pixels
//   camera45.heic 10-bit, 8192 x 5464, without one
//   cameragrid.heic 10-bit, 7008 x 4672 in tiles of 512 x 512, as cameras write them
// each alone in a folder of its own (the lying project beside its twin); a folder of
// six honest projects, the first three shapes and a camera-like 24-megapixel JPEG;
// a folder of every shape from rle.psd on and six camera-like 24-megapixel JPEGs; a
// folder of four copies of heic.heic, four of claim.nef and a 24-megapixel JPEG; and
// a folder of two flat PNGs of 16384 x 16384 (a gibibyte each, whole) and a
// 24-megapixel JPEG; and a folder of three, the wide-tiled TIFF and two 24-megapixel
// JPEGs; and a folder of the three camera HEIFs, heic.heic and a 24-megapixel JPEG.
// Made once in LV_BENCH_FOLDER (default: the build tree's bench-data/largepictures).
//   BM_Thumbnail/<shape>:  one thumbnail read as a folder scan's worker reads it;
//   BM_Folder, BM_ShapesFolder, BM_PreviewsFolder, BM_WideTileFolder, BM_HeifFolder:
//                          the viewer tab showing the first, second, third, the
//                          wide-tiled TIFF's or the camera HEIFs' folder's grid in the
//                          main window, from an empty media database until its scan
//                          ends (one worker per core);
//   BM_OpenedOnFile/<shape>: the program handed the file (the loupe shows it), until
//                          it is shown and its folder's scan has ended;
//   BM_OpenedInFolder/widetile: the same of the wide-tiled TIFF in its folder of
//                          three, the photos beside it preloaded;
//   BM_ZoomedIn/<shape>:   the same, then zoomed to 100 % until the full size is in
//                          (the cut JPEG: until it is read whole and found damaged;
//                          the one-tile grey TIFF and the 4:2:0 progressive JPEG:
//                          read whole at half their sides; the 4:4:4 one: refused);
//   BM_SteppedAtFull:      the program handed the first flat PNG of the last folder,
//                          the loupe set to 100 % until its full size is in, stepped
//                          to the second until its full size is in, then on to the
//                          photo.
// Each reports peak_mb, the process's peak resident size while it ran (the peak is
// reset at its start), and above_mb, how far that peak rose above the resident size at
// the start, in MiB; the program's runs also settled_mb, its resident size once the
// file was shown and the scan had ended, and zoomed in or stepped, left_mb, its
// resident size once the last step or zoom had settled.
#include "../../ProcessMemory.h"
#include "AppBench.h"
#include "../explorer/thumbnail/CameraFixture.h"
#include "DotGif.h"
#include "HeifFixture.h"
#include "HostileProject.h"
#include "LvBench.h"

#include "CoConfig.h"
#include "IMGLoader.h"
#include "ImageFileModel.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "ThumbnailHandler.h"
#include "ThumbnailImage.h"
#include "ViewerModule.h"
#include "ViewerBench.h"
#include "ViewerWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <memory>

#include <malloc.h>

namespace {

const char *const kShapes[] = {"flat.png",     "anim.png",      "screen.gif", "project.lvqprj", "rle.psd",
                               "strip.tif",    "greytile.tif",  "greystrip.tif", "rle8.bmp",   "interlaced.png",
                               "cut.jpg",      "lossless.png",  "lying.lvqprj", "heic.heic",  "claim.nef",
                               "progressive.jpg", "dense.jpg", "greywidetile.tif", "widetile.tif"};
// The camera HEIFs, after the shapes: shapeAt() counts them on from them.
const char *const kHeifShapes[] = {"camera.heic", "camera45.heic", "cameragrid.heic"};
// The shapes of the folder of six projects; the rest are those of the second folder.
constexpr int kFirstShapes = 3;
constexpr int kProjects = 6;
constexpr int kPhotos = 6;
// The shapes the previews folder holds four of, beside a photo.
const char *const kPreviewShapes[] = {"heic.heic", "claim.nef"};
constexpr int kPreviewCopies = 4;

QString root()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/largepictures")
                           : given;
}

QString shapePath(const char *shape)
{
    return QStringLiteral("%1/%2/%3").arg(root(), QFileInfo(QLatin1String(shape)).completeBaseName(),
                                          QLatin1String(shape));
}

QString folderPath()
{
    return root() + QStringLiteral("/folder");
}

QString shapesFolderPath()
{
    return root() + QStringLiteral("/shapes");
}

QString previewsFolderPath()
{
    return root() + QStringLiteral("/previews");
}

QString heifFolderPath()
{
    return root() + QStringLiteral("/heifs");
}

// The shape of index i: kShapes, then kHeifShapes.
const char *shapeAt(int i)
{
    const int shapes = int(std::size(kShapes));
    return i < shapes ? kShapes[i] : kHeifShapes[i - shapes];
}

QString steppingFolderPath()
{
    return root() + QStringLiteral("/stepping");
}

QString wideTileFolderPath()
{
    return root() + QStringLiteral("/widetile-folder");
}

bool writeShape(const QString &path, const char *shape)
{
    if (CameraFixture::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QSize huge(16384, 16384);
    const QString name = QLatin1String(shape);
    if (name == QLatin1String("screen.gif"))
        return !LvTest::writeDotGif(path, huge, 3).isEmpty();
    if (name == QLatin1String("heic.heic"))
        return HeifFixture::writeFlatHeic(path, QSize(8192, 8192), qRgb(90, 120, 150));
    if (name == QLatin1String("camera.heic"))
        return HeifFixture::writeFlatHeic(path, QSize(7008, 4672), qRgb(150, 120, 90), 10, 160);
    if (name == QLatin1String("camera45.heic"))
        return HeifFixture::writeFlatHeic(path, QSize(8192, 5464), qRgb(120, 150, 90), 10);
    if (name == QLatin1String("cameragrid.heic"))
        return HeifFixture::writeFlatGridHeic(path, QSize(7008, 4672), QSize(512, 512), qRgb(90, 150, 120), 10);
    const QSize project(11585, 11585);
    QByteArray bytes;
    if (name == QLatin1String("flat.png"))
        bytes = LvTest::flatPng(huge.width(), huge.height(), 8192);
    else if (name == QLatin1String("anim.png"))
        bytes = LvTest::animatedWebp(huge, 5, qRgb(120, 130, 140));
    else if (name == QLatin1String("project.lvqprj"))
        bytes = LvTest::flatProject(project, project);
    else if (name == QLatin1String("rle.psd"))
        bytes = LvTest::rlePsd(huge);
    else if (name == QLatin1String("strip.tif"))
        bytes = LvTest::oneStripTiff(huge, 3);
    else if (name == QLatin1String("greytile.tif"))
        bytes = LvTest::oneStripTiff(huge, 1, true);
    else if (name == QLatin1String("greystrip.tif"))
        bytes = LvTest::oneStripTiff(huge, 1);
    else if (name == QLatin1String("rle8.bmp"))
        bytes = LvTest::rleBmp(huge);
    else if (name == QLatin1String("interlaced.png"))
        bytes = LvTest::interlacedPng(huge, 6);
    else if (name == QLatin1String("cut.jpg"))
        bytes = LvTest::cutProgressiveJpeg(huge);
    else if (name == QLatin1String("lossless.png"))
        bytes = LvTest::losslessWebp(QSize(16383, 16383), qRgb(20, 120, 200));
    else if (name == QLatin1String("claim.nef"))
        bytes = LvTest::claimingTextPng();
    else if (name == QLatin1String("progressive.jpg"))
        bytes = LvTest::flatProgressiveJpeg(huge, 3, 2);
    else if (name == QLatin1String("dense.jpg"))
        bytes = LvTest::flatProgressiveJpeg(huge, 3, 1);
    else if (name == QLatin1String("greywidetile.tif"))
        bytes = LvTest::wideTileTiff(QSize(16, 16), 1 << 23, 16, 1, 8);
    else if (name == QLatin1String("widetile.tif"))
        bytes = LvTest::wideTileTiff(QSize(16, 16), 1 << 23);
    else
        bytes = LvTest::flatProject(project, QSize(256, 256), QSize(16, 16));
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeShapes()
{
    bool ok = true;
    for (int i = 0; i < int(std::size(kShapes)); ++i) {
        const char *shape = kShapes[i];
        ok = ok && writeShape(shapePath(shape), shape);
        const QString folder = i < kFirstShapes ? folderPath() : i > kFirstShapes ? shapesFolderPath() : QString();
        if (!folder.isEmpty())
            ok = ok && writeShape(folder + QLatin1Char('/') + QLatin1String(shape), shape);
    }
    // The lying project's twin, the neighbour the viewer preloads.
    ok = ok && writeShape(QFileInfo(shapePath("lying.lvqprj")).absolutePath() + QStringLiteral("/twin.lvqprj"),
                          "lying.lvqprj");
    for (int i = 0; i < kProjects; ++i)
        ok = ok && writeShape(QStringLiteral("%1/project-%2.lvqprj").arg(folderPath()).arg(i), "project.lvqprj");
    for (int i = 0; i < kPhotos; ++i)
        ok = ok && CameraFixture::makeCameraJpeg(QStringLiteral("%1/photo-%2.jpg").arg(shapesFolderPath()).arg(i),
                                                 quint32(30 + i));
    for (const char *shape : kPreviewShapes) {
        const QFileInfo name{QLatin1String(shape)};
        for (int i = 0; i < kPreviewCopies; ++i)
            ok = ok && writeShape(QStringLiteral("%1/%2-%3.%4")
                                      .arg(previewsFolderPath(), name.completeBaseName())
                                      .arg(i)
                                      .arg(name.suffix()),
                                  shape);
    }
    ok = ok && CameraFixture::makeCameraJpeg(previewsFolderPath() + QStringLiteral("/photo.jpg"), 26);
    for (const char *shape : kHeifShapes)
        ok = ok && writeShape(shapePath(shape), shape)
             && writeShape(heifFolderPath() + QLatin1Char('/') + QLatin1String(shape), shape);
    ok = ok && writeShape(heifFolderPath() + QStringLiteral("/heic.heic"), "heic.heic");
    ok = ok && CameraFixture::makeCameraJpeg(heifFolderPath() + QStringLiteral("/photo.jpg"), 28);
    for (const char *name : {"/a.png", "/b.png"})
        ok = ok && writeShape(steppingFolderPath() + QLatin1String(name), "flat.png");
    ok = ok && CameraFixture::makeCameraJpeg(steppingFolderPath() + QStringLiteral("/c.jpg"), 27);
    ok = ok && writeShape(wideTileFolderPath() + QStringLiteral("/widetile.tif"), "widetile.tif");
    for (int i = 0; i < 2; ++i)
        ok = ok && CameraFixture::makeCameraJpeg(QStringLiteral("%1/photo-%2.jpg").arg(wideTileFolderPath()).arg(i),
                                                 quint32(40 + i));
    return ok && CameraFixture::makeCameraJpeg(folderPath() + QStringLiteral("/photo.jpg"), 24);
}

using LvBench::waitFor;

bool setUp()
{
    if (!makeShapes())
        return false;
    ViewerModule::registerModule();
    ImageZoomViewLoader::setThumbnailHandlerFactory([]() -> IMG::ThumbnailHandler * { return new ThumbnailHandler; });
    return true;
}

bool ready(benchmark::State &state)
{
    static const bool made = setUp();
    if (!made)
        state.SkipWithError("cannot make the pictures");
    return made;
}

double peakMb()
{
    return double(ProcessMemory::statusKb("VmHWM:")) / 1024.0;
}

double residentMb()
{
    return double(ProcessMemory::statusKb("VmRSS:")) / 1024.0;
}

// The resident size once a view's transition has let go of what it left and freed
// memory has gone back to the system.
double settledMb()
{
    LvBench::waitFor([] { return false; }, 1000);
    malloc_trim(0);
    return residentMb();
}

using ViewerBench::viewerOf;

// The cold start of ViewerBench on folder.
void forgetThumbnails(const QString &folder)
{
    ViewerBench::forgetThumbnails(QFileInfo(folder).canonicalFilePath());
}

void BM_Thumbnail(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QString path = shapePath(shapeAt(int(state.range(0))));
    double peak = 0;
    double above = 0;
    for (auto _ : state) {
        ProcessMemory::resetPeak();
        const double start = residentMb();
        const ThumbnailImage reader(path);
        benchmark::DoNotOptimize(reader.image().size());
        peak = qMax(peak, peakMb());
        above = qMax(above, peakMb() - start);
    }
    state.counters["peak_mb"] = peak;
    state.counters["above_mb"] = above;
}

// The end of one measured run of the program: its time and memory peaks taken and
// the window closed; false, with the run skipped for why, when why is given.
bool endRun(benchmark::State &state, const QElapsedTimer &clock, const QMetaObject::Connection &connection,
            std::unique_ptr<MainWindow> &window, double start, double *peak, double *above, const char *why)
{
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    QObject::disconnect(connection);
    *peak = qMax(*peak, peakMb());
    *above = qMax(*above, peakMb() - start);
    window.reset();
    QCoreApplication::processEvents();
    if (why)
        state.SkipWithError(why);
    return !why;
}

void BM_Folder(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QString folder = state.range(0) == 0   ? folderPath()
                           : state.range(0) == 1 ? shapesFolderPath()
                           : state.range(0) == 2 ? previewsFolderPath()
                           : state.range(0) == 3 ? wideTileFolderPath()
                                                 : heifFolderPath();
    const int files = QDir(folder).entryList(QDir::Files).size();
    double peak = 0;
    double above = 0;
    for (auto _ : state) {
        forgetThumbnails(folder);
        ProcessMemory::resetPeak();
        const double start = residentMb();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<MainWindow>(false);
        window->resize(1600, 1000);
        window->show();
        ViewerWidget *viewer = nullptr;
        bool scanned = false;
        QMetaObject::Connection connection;
        const bool ok = waitFor(
            [&] {
                if (!viewer && (viewer = viewerOf(*window)) != nullptr)
                    connection = QObject::connect(viewer->fileModel(), &ImageFileModel::finished, [&] {
                        scanned = viewer->fileModel()->rowCount() == files;
                    });
                return scanned;
            },
            300000);
        if (!endRun(state, clock, connection, window, start, &peak, &above,
                    ok ? nullptr : "the scan did not finish within 300 s"))
            break;
    }
    state.counters["peak_mb"] = peak;
    state.counters["above_mb"] = above;
    state.counters["files"] = files;
}

// The main window handed the file, with the memory peak reset and the clock started
// (start: the resident size then). Opened on a file, the program starts where it was
// left: elsewhere.
std::unique_ptr<MainWindow> openedOn(const QString &path, double *start, QElapsedTimer *clock)
{
    const QString elsewhere = root() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    forgetThumbnails(elsewhere);
    ProcessMemory::resetPeak();
    *start = residentMb();
    clock->start();
    auto window = std::make_unique<MainWindow>(false);
    window->resize(1600, 1000);
    window->show();
    window->processFileOpen(path);
    return window;
}

// The program handed the file; zoomed, the view then shows it at 100 % until the
// full size has replaced the fitted copy.
void BM_Opened(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The file alone in its folder, or the wide-tiled TIFF in its folder of three.
    const QString opened =
        QFileInfo(state.range(2) == 1 ? wideTileFolderPath() + QStringLiteral("/widetile.tif")
                                      : shapePath(shapeAt(int(state.range(0)))))
            .canonicalFilePath();
    const bool zoom = state.range(1) == 1;
    double peak = 0;
    double above = 0;
    double settled = 0;
    double left = 0;
    for (auto _ : state) {
        double start = 0;
        QElapsedTimer clock;
        auto window = openedOn(opened, &start, &clock);
        ViewerWidget *viewer = nullptr;
        bool scanned = false;
        QMetaObject::Connection connection;
        auto cell = [&]() -> LoupeZoomView * {
            LoupeView *loupe = viewer ? viewer->loupeView() : nullptr;
            return loupe && loupe->isVisible() && loupe->currentPath() == opened ? loupe->currentCell() : nullptr;
        };
        bool ok = waitFor(
            [&] {
                if (!viewer && (viewer = viewerOf(*window)) != nullptr)
                    connection = QObject::connect(viewer->fileModel(), &ImageFileModel::finished, [&] {
                        scanned = viewer->fileModel()->currentPath().path() == QFileInfo(opened).absolutePath();
                    });
                LoupeZoomView *shown = cell();
                if (!scanned || !shown)
                    return false;
                // Shown, or said to be too large to preview (or damaged) where it would stand.
                const ImageZoomViewImageData data = viewer->loupeView()->loader()->imageData(opened);
                return !data.loading && (data.failed || (!data.image.isNull() && shown->contentWidth() > 0));
            },
            300000);
        if (ok)
            settled = qMax(settled, residentMb());
        if (ok && zoom) {
            ImageZoomViewLoader *loader = viewer->loupeView()->loader();
            cell()->setScale(10000);
            cell()->repaint();
            ok = waitFor(
                [&] {
                    const ImageZoomViewImageData data = loader->imageData(opened);
                    return !data.reduced && !data.fullRequested && !data.loading;
                },
                300000);
            if (ok)
                left = qMax(left, settledMb());
        }
        if (!endRun(state, clock, connection, window, start, &peak, &above,
                    ok ? nullptr : "the file was not shown within 300 s"))
            break;
    }
    state.counters["peak_mb"] = peak;
    state.counters["above_mb"] = above;
    state.counters["settled_mb"] = settled;
    state.counters["left_mb"] = left;
}

// The loupe at 100 % on the first flat PNG of the stepping folder, stepped to the
// second and on to the photo, each full size waited for.
void BM_SteppedAtFull(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QString folder = QFileInfo(steppingFolderPath()).canonicalFilePath();
    const QString a = folder + QStringLiteral("/a.png");
    const QString b = folder + QStringLiteral("/b.png");
    const QString c = folder + QStringLiteral("/c.jpg");
    double peak = 0;
    double above = 0;
    double left = 0;
    for (auto _ : state) {
        double start = 0;
        QElapsedTimer clock;
        auto window = openedOn(a, &start, &clock);
        ViewerWidget *viewer = nullptr;
        LoupeView *loupe = nullptr;
        auto whole = [&](const QString &path) {
            return loupe->loader()->imageData(path).image.size() == QSize(16384, 16384);
        };
        bool ok = waitFor(
            [&] {
                if (!viewer)
                    viewer = viewerOf(*window);
                loupe = viewer ? viewer->loupeView() : nullptr;
                return loupe && loupe->isVisible() && loupe->currentPath() == a
                       && loupe->loader()->imageData(a).reduced;
            },
            300000);
        if (ok) {
            loupe->currentCell()->setScaleToFit(ImageZoomView::FitOriginal);
            ok = waitFor([&] { return whole(a); }, 300000);
        }
        if (ok) {
            loupe->forward(false);
            ok = waitFor([&] { return loupe->currentPath() == b && whole(b); }, 300000);
        }
        if (ok) {
            loupe->forward(false);
            ok = waitFor([&] { return loupe->currentPath() == c && !loupe->loader()->imageData(c).loading; }, 300000);
        }
        if (ok)
            left = qMax(left, settledMb());
        if (!endRun(state, clock, QMetaObject::Connection(), window, start, &peak, &above,
                    ok ? nullptr : "a step did not come within 300 s"))
            break;
    }
    state.counters["peak_mb"] = peak;
    state.counters["above_mb"] = above;
    state.counters["left_mb"] = left;
}

void registerAll()
{
    for (int shape = 0; shape < int(std::size(kShapes) + std::size(kHeifShapes)); ++shape) {
        const std::string name = QFileInfo(QLatin1String(shapeAt(shape))).completeBaseName().toStdString();
        benchmark::RegisterBenchmark(("BM_Thumbnail/" + name).c_str(), BM_Thumbnail)
            ->Arg(shape)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_OpenedOnFile/" + name).c_str(), BM_Opened)
            ->Args({shape, 0, 0})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (int shape : {2, 3, 6, 10, 15, 16}) {
        const std::string name = QFileInfo(QLatin1String(kShapes[shape])).completeBaseName().toStdString();
        benchmark::RegisterBenchmark(("BM_ZoomedIn/" + name).c_str(), BM_Opened)
            ->Args({shape, 1, 0})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_Folder", BM_Folder)
        ->Arg(0)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShapesFolder", BM_Folder)
        ->Arg(1)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PreviewsFolder", BM_Folder)
        ->Arg(2)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenedInFolder/widetile", BM_Opened)
        ->Args({int(std::size(kShapes)) - 1, 0, 1})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WideTileFolder", BM_Folder)
        ->Arg(3)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HeifFolder", BM_Folder)
        ->Arg(4)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SteppedAtFull", BM_SteppedAtFull)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    registerAll();
    if (qEnvironmentVariableIntValue("LV_BENCH_MAKE_ONLY") == 1) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return makeShapes() ? 0 : 1;
    }
    return runAppBenchmarks(argc, argv);
}
