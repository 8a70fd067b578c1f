// What a save in place costs: a 24 MP photo of two names (so that it is written into
// rather than renamed over, as a photo of another user's is) replaced with its new
// content, the same bytes each time. The same program built from another tree gives
// the figure to compare with (saveinplace.sh runs both in turns).
#include "FS.h"
#include "LvBench.h"
#include "../image/PhotoFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void BM_SaveInPlaceOf24MpPhoto(benchmark::State &state)
{
    QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/photos/harbour.jpg");
    QDir().mkpath(work.path() + QStringLiteral("/photos"));
    PhotoFixture::makeJpeg(path);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    if (bytes.isEmpty()
        || ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + QStringLiteral(".second")).constData())
               != 0) {
        state.SkipWithError("the photo could not be made");
        return;
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    for (auto _ : state)
        if (!FS::replaceFile(path, bytes))
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveInPlaceOf24MpPhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
