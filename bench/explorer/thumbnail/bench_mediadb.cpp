// Rows per second through the media database: for each new file the statement mix
// of a scan's update (the staleness lookup, the insert of the row and the rewrite
// with what the reader found), on 1 and 16 threads. The database lives below
// XDG_DATA_HOME; LV_BENCH_JOURNAL picks the journal mode ("WAL" or "DELETE"), so
// that bench/explorer/thumbnail/mediadb.sh can run both modes in fresh folders and
// time the sqlite3 tool on the same statements beside us.
#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "LvBench.h"

#include <QCoreApplication>

#include <atomic>

namespace {

std::atomic<int> gSerial{0};

// One new file's way through the database, as a scan's worker takes it.
void storeOne(ThumbnailDatabase *db, int serial)
{
    FileItem item;
    item.dirPath = QStringLiteral("/photos/bench/%1").arg(serial % 8);
    item.fileName = QStringLiteral("IMG_%1.JPG").arg(serial, 6, 10, QLatin1Char('0'));
    item.filePath = item.dirPath + QLatin1Char('/') + item.fileName;
    item.fileSize = 6000000 + serial;
    item.modifyTime = 1700000000000LL + serial;
    if (!db->selectDB(item) || !db->insertDB(item))
        std::abort();
    item.width = 6000;
    item.height = 4000;
    item.hasExif = 1;
    item.takenTime = 1600000000000LL + serial;
    item.make = QStringLiteral("Lumivandra");
    item.model = QStringLiteral("Bench Camera");
    item.keywords = QStringList{QStringLiteral("lake"), QStringLiteral("north")};
    item.thumbnailSize = 40000;
    item.thumbnailTime = 1700000000000LL;
    if (!db->updateDB(item))
        std::abort();
}

void BM_UpdateMix(benchmark::State &state)
{
    ThumbnailDatabase *db = ThumbnailDatabase::instance();
    if (!db->isValid()) {
        state.SkipWithError("the media database did not open");
        return;
    }
    for (auto _ : state)
        storeOne(db, gSerial++);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    const QString journal = qEnvironmentVariable("LV_BENCH_JOURNAL");
    if (!journal.isEmpty())
        ThumbnailDatabase::setJournalMode(journal);
    const int rows = qEnvironmentVariableIsSet("LV_BENCH_ROWS") ? qEnvironmentVariableIntValue("LV_BENCH_ROWS") : 1000;
    // The same number of rows on one thread and on sixteen.
    benchmark::RegisterBenchmark("BM_UpdateMixOneThread", BM_UpdateMix)
        ->Iterations(rows)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_UpdateMixSixteenThreads", BM_UpdateMix)
        ->Threads(16)
        ->Iterations(qMax(1, rows / 16))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
