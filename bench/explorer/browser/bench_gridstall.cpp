// The thumbnail grid opening a folder of 10,000 photos on an empty media database,
// on a real display (gridstall.sh runs it under Xvfb). The folder holds hard links
// to 50 camera-like 24-megapixel JPEGs, so every file is read as its own. Measured:
//   - the time from asking for the folder to the first paint that shows a thumbnail
//     (target at most 300 ms);
//   - whether the files of the first screen are read before the others: how many
//     files outside it finished after the grid first showed the rows but before
//     the last file of the screen, against the workers of the pool, which may each
//     hold one file taken before the grid asked (target: no more than the pool);
//   - the longest stall of the GUI thread's event loop, seen by a 1 ms heartbeat,
//     over the listing (until the grid first paints the rows; target at most
//     100 ms) and over the first LV_BENCH_SECONDS (30) seconds of the scan after it
//     (target at most 16 ms), with the most processor time the GUI thread itself
//     spent between two beats (a stall beyond it was spent waiting for a
//     processor or the display server).
// The photos and links are made on first use below LV_BENCH_FOLDER and kept;
// LV_BENCH_MAKE_ONLY=1 makes them and ends. The database lives below XDG_DATA_HOME.
// The longest stall of the idle event loop over 3 s before the folder is asked
// for is printed beside them: what the machine's other work costs alone.
#include "LvBench.h"
#include "../thumbnail/CameraFixture.h"

#include "CoResource.h"
#include "FSPathInfo.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "StyleResource.h"
#include "ThumbnailFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kPhotos = 50;
constexpr int kFiles = 10000;

QString root()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/lv-bench-gridstall") : given;
}

QString photoPath(int i)
{
    return QStringLiteral("%1/photos/photo_%2.jpg").arg(root()).arg(i, 2, 10, QLatin1Char('0'));
}

QString gridFolder()
{
    return root() + QStringLiteral("/grid");
}

bool makeFiles()
{
    QDir().mkpath(root() + QStringLiteral("/photos"));
    QDir().mkpath(gridFolder());
    for (int i = 0; i < kPhotos; ++i) {
        if (!CameraFixture::makeCameraJpeg(photoPath(i), quint32(100 + i)))
            return false;
    }
    for (int i = 0; i < kFiles; ++i) {
        const QString link = QStringLiteral("%1/IMG_%2.jpg").arg(gridFolder()).arg(i, 5, 10, QLatin1Char('0'));
        if (QFileInfo::exists(link))
            continue;
        if (::link(QFile::encodeName(photoPath(i % kPhotos)).constData(), QFile::encodeName(link).constData()) != 0)
            return false;
    }
    return true;
}

// Watches the grid from the GUI thread: the heartbeat, the paints and the order in
// which the scan finishes files.
class Probe : public QObject
{
public:
    Probe(ImageListView *view, ImageFileModel *model)
        : mView(view)
        , mModel(model)
    {
        mHeartbeat.setTimerType(Qt::PreciseTimer);
        mHeartbeat.setInterval(1);
        connect(&mHeartbeat, &QTimer::timeout, this, [this] { beat(); });
        connect(model, &ImageFileModel::listPrepared, this, [this] {
            mListed = true;
            mListPrepared = mClock.nsecsElapsed();
        });
        // On the scan thread: when the listing leaves it.
        connect(
            model->thumbnailFolder(), &ThumbnailFolder::folderStarted, this,
            [this] { mListingSent = mClock.nsecsElapsed(); }, Qt::DirectConnection);
        connect(model->thumbnailFolder(), &ThumbnailFolder::folderItemUpdated, this,
                [this](const FileItem &item) { mFinished << item.filePath; });
        view->viewport()->installEventFilter(this);
    }

    void start()
    {
        mClock.start();
        mLast = 0;
        mLastCpu = threadCpuNs();
        mHeartbeat.start();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !mClock.isValid())
            return false;
        const qint64 now = mClock.nsecsElapsed();
        if (mListed && mListingDone < 0 && mModel->rowCount() > 0) {
            mListingDone = now;
            mFinishedAtListing = mFinished.size();
            for (int row = 0; row < mModel->rowCount(); ++row) {
                const QModelIndex index = mModel->index(row, 0);
                if (mView->viewport()->rect().intersects(mView->visualRect(index)))
                    mFirstScreen.insert(index.data(ImageFileModel::FilePathRole).toString());
            }
        }
        if (mFirstThumbnail < 0 && mListingDone >= 0) {
            for (const QString &path : qAsConst(mFirstScreen)) {
                const QModelIndex index = mModel->index(path);
                if (!index.data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull()) {
                    mFirstThumbnail = now;
                    break;
                }
            }
        }
        return false;
    }

    void beat()
    {
        const qint64 now = mClock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const qint64 gap = now - mLast;
        if (mListingDone < 0 || mLast < mListingDone) {
            mListingStall = qMax(mListingStall, gap);
        } else {
            mScanStalls << gap;
            mScanBusy = qMax(mScanBusy, cpu - mLastCpu);
        }
        mLast = now;
        mLastCpu = cpu;
    }

    // Processor time of the GUI thread: a stall in which it stays low was spent
    // waiting for a processor (or the display server), not working.
    static qint64 threadCpuNs()
    {
        struct timespec ts;
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    // Files outside the first screen that finished after the grid first showed the
    // rows (and asked for that screen) but before the last file of the screen did;
    // -1 while a file of the screen is still unread.
    int outsidersBeforeFirstScreen() const
    {
        int outside = 0;
        int left = mFirstScreen.size();
        for (int i = 0; i < mFinished.size() && left > 0; ++i) {
            if (mFirstScreen.contains(mFinished.at(i)))
                --left;
            else if (i >= mFinishedAtListing)
                ++outside;
        }
        return left == 0 ? outside : -1;
    }

    QElapsedTimer mClock;
    QTimer mHeartbeat;
    ImageListView *mView;
    ImageFileModel *mModel;
    bool mListed = false;
    qint64 mLast = 0;
    qint64 mLastCpu = 0;
    // The most processor time the GUI thread spent between two beats of the scan.
    qint64 mScanBusy = 0;
    qint64 mListingDone = -1;
    std::atomic<qint64> mListingSent{-1};
    qint64 mListPrepared = -1;
    int mFinishedAtListing = 0;
    qint64 mFirstThumbnail = -1;
    qint64 mListingStall = 0;
    QList<qint64> mScanStalls;
    QSet<QString> mFirstScreen;
    QStringList mFinished;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (!makeFiles()) {
        std::fprintf(stderr, "bench_gridstall: the photos could not be made in %s\n", qPrintable(root()));
        return 2;
    }
    if (qEnvironmentVariableIsSet("LV_BENCH_MAKE_ONLY"))
        return 0;
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    const int seconds =
        qEnvironmentVariableIsSet("LV_BENCH_SECONDS") ? qEnvironmentVariableIntValue("LV_BENCH_SECONDS") : 30;

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageListView(&window);
    layout->addWidget(view);
    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("gridBackgroundStyle"), {});
    view->setBackgroundStyle(background);
    auto *model = new ImageFileModel(&window);
    view->setFileModel(model);
    window.setGeometry(0, 0, 1280, 800);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        app.processEvents(QEventLoop::AllEvents, 50);

    // The machine's own share: the longest stall of the idle event loop over 3 s,
    // with the grid shown and nothing to do.
    qint64 idleStall = 0;
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            idleStall = qMax(idleStall, now - last);
            last = now;
        });
        beat.start(1);
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
    }

    Probe probe(view, model);
    bool finished = false;
    QObject::connect(model, &ImageFileModel::finished, [&] { finished = true; });
    probe.start();
    model->loadFiles(FS::PathInfo::fromPath(gridFolder()));
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.mHeartbeat.stop();

    const qint64 scanStall = probe.mScanStalls.isEmpty()
                                 ? 0
                                 : *std::max_element(probe.mScanStalls.cbegin(), probe.mScanStalls.cend());
    const int over16 = int(std::count_if(probe.mScanStalls.cbegin(), probe.mScanStalls.cend(),
                                         [](qint64 gap) { return gap > 16000000; }));
    const int outsiders = probe.outsidersBeforeFirstScreen();
    const int pool = model->thumbnailFolder()->threadCount();
    std::printf("Thumbnail grid over %d files (hard links to %d 24 MP JPEGs), empty media database, %d workers\n",
                model->rowCount(), kPhotos, pool);
    std::printf("  first thumbnail painted        %8.1f ms   (target <= 300)\n", ms(probe.mFirstThumbnail));
    std::printf("  first screen (%d files) read first: %s, %d other files finished before its last (target <= %d; "
                "%d files finished before the rows showed)\n",
                int(probe.mFirstScreen.size()), outsiders >= 0 && outsiders <= pool ? "yes" : "no", outsiders, pool,
                probe.mFinishedAtListing);
    std::printf("  longest stall, listing         %8.1f ms   (target <= 100; listing sent by the scan at %.1f ms, "
                "rows built at %.1f ms, painted at %.1f ms)\n",
                ms(probe.mListingStall), ms(probe.mListingSent), ms(probe.mListPrepared), ms(probe.mListingDone));
    std::printf("  longest stall, scan (%d s)      %8.1f ms   (target <= 16; %d stalls above 16 ms, %d files "
                "read%s)\n",
                seconds, ms(scanStall), over16, int(probe.mFinished.size()), finished ? ", scan finished" : "");
    std::printf("  longest work between two beats, scan %4.1f ms (the GUI thread's own processor time; the rest of a "
                "stall is waiting)\n",
                ms(probe.mScanBusy));
    std::printf("  longest stall, idle (3 s before) %6.1f ms   (the machine's share, for comparison)\n", ms(idleStall));
    LvBench::boundRow("grid, first thumbnail painted", ms(probe.mFirstThumbnail), "ms", 300);
    LvBench::boundRow("grid, files finished before the first screen's last", outsiders < 0 ? pool + 1 : outsiders,
                      "files", pool);
    LvBench::boundRow("grid, longest stall while listing", ms(probe.mListingStall), "ms", 100);
    LvBench::boundRow("grid, longest stall while scanning", ms(scanStall), "ms", 16);
    return 0;
}
