// What preparing an upload costs, with no service reached: the bytes of a 24 MP
// camera JPEG with its metadata stripped and re-encoded at quality 95 (beside
// ImageMagick's "convert photo.jpg -strip -quality 95 out.jpg" in upload_peers.sh,
// target at most 1.0x), the same photo made to fit the microblog's 3 MiB (target
// under 2 s), and the upload dialog from its construction until it asks the
// uploader for the albums (target under 200 ms). The photo is made on first use
// at --photo PATH (default: a temporary folder's) and kept.
#include "LvBench.h"
#include "../../common/image/PhotoFixture.h"
#include "../../../tests/share/upload/ShareFixture.h"

#include "ShareDialog.h"
#include "ShareHandler.h"
#include "SharePicasa.h"
#include "ShareTwitter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

QString gPhoto;

// An Exif block naming the camera, written after SOI, as a camera's file has one.
bool addExif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray jpeg = file.readAll();
    file.close();
    if (jpeg.contains(QByteArray("Exif\0\0", 6)))
        return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(ShareFixture::withExif(jpeg)) > 0;
}

void BM_ReadImageStripped(benchmark::State &state)
{
    SharePicasa albums;
    QString name, mime;
    for (auto _ : state) {
        const QByteArray bytes = albums.readImage(gPhoto, false, -1, name, mime);
        if (bytes.isEmpty())
            state.SkipWithError("the photo could not be prepared");
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_ReadImageStripped)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadImageLimit3MiB(benchmark::State &state)
{
    ShareTwitter microblog;
    QString name, mime;
    for (auto _ : state) {
        const QByteArray bytes = microblog.readImage(gPhoto, false, ShareTwitter::MaxPhotoBytes, name, mime);
        if (bytes.isEmpty() || bytes.size() > ShareTwitter::MaxPhotoBytes)
            state.SkipWithError("the photo was not made to fit");
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_ReadImageLimit3MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Answers nothing; notes when the dialog asks for the albums.
class ListingProbe : public ShareHandler
{
public:
    QString name() const override { return QStringLiteral("Picasa"); }
    void reset() override {}
    bool isAlbumSupported() const override { return true; }
    void listAlbum() override { asked = clock.nsecsElapsed(); }
    void createAlbum(const QString &, const QString &) override {}
    bool isFormatSupported(const QString &) const override { return true; }
    void uploadPhoto(const QString &, const QString &, const QString &, bool) override {}
    OAuth::OAuthBase *client() const override { return nullptr; }
    QElapsedTimer clock;
    qint64 asked = -1;
};

void BM_DialogOpenedAndListing(benchmark::State &state)
{
    const QList<QString> files{QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg"),
                               QStringLiteral("/photos/c.jpg")};
    for (auto _ : state) {
        auto *probe = new ListingProbe;
        probe->clock.start();
        ShareDialog dialog(nullptr, {probe});
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec(QStringLiteral("Picasa"), files);
        if (probe->asked < 0)
            state.SkipWithError("the albums were never asked for");
        state.SetIterationTime(double(probe->asked) / 1e9);
    }
}
BENCHMARK(BM_DialogOpenedAndListing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No credential store is asked.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lv-bench-bus");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    gPhoto = folder.filePath(QStringLiteral("photo.jpg"));
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--photo") == 0)
            gPhoto = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (!PhotoFixture::makeJpeg(gPhoto) || !addExif(gPhoto)) {
        std::fprintf(stderr, "bench_upload: cannot write %s\n", qPrintable(gPhoto));
        return 2;
    }
    if (qEnvironmentVariableIsSet("LV_BENCH_MAKE_ONLY"))
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
