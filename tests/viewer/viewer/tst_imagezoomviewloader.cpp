#include "LvTest.h"

#include "FSWatcherEngine.h"
#include "IMGLoader.h"
#include "ImageZoomViewLoader.h"
#include "ThumbnailBacklog.h"
#include "ZoomViewFixture.h"

#include <QBuffer>
#include <QSignalSpy>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString clipImagezoomviewloader(const QString &name)
{
    return PreviewDouble::clip(name);
}

QList<QString> clips(const QStringList &names)
{
    QList<QString> paths;
    for (const QString &name : names)
        paths << (name.isEmpty() ? QString() : clipImagezoomviewloader(name));
    return paths;
}

} // namespace

namespace zoomloader {

// A picture of one colour as a BMP, whose file has one length for every colour.
QByteArray picture(const QColor &color)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP") ? bytes : QByteArray();
}

// How another program changes a file.
enum class Change { InPlace, InPlaceTimesKept, RenamedOver };

// The file at path changed to bytes the way given, once the clock has passed its
// last change (file times move at the kernel's tick); false when that failed.
bool changeFile(const QString &path, const QByteArray &bytes, Change how, const QString &elsewhere)
{
    struct stat before;
    if (::stat(QFile::encodeName(path).constData(), &before) != 0)
        return false;
    const QString probe = elsewhere + QStringLiteral("/tick");
    const bool later = LvTest::waitFor([&] {
        struct stat now;
        return LvTest::writeFile(probe, "t") && ::stat(QFile::encodeName(probe).constData(), &now) == 0
               && (now.st_ctim.tv_sec > before.st_ctim.tv_sec
                   || (now.st_ctim.tv_sec == before.st_ctim.tv_sec && now.st_ctim.tv_nsec > before.st_ctim.tv_nsec));
    });
    if (!later)
        return false;
    if (how == Change::RenamedOver) {
        const QString staged = path + QStringLiteral(".new");
        return LvTest::writeFile(staged, bytes)
               && std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) == 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (how == Change::InPlaceTimesKept) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }
    return true;
}

// The decodes the threads of the loader finish, by path.
class DecodeCount : public QObject
{
public:
    explicit DecodeCount(const ImageZoomViewLoader &loader)
    {
        for (IMG::Loader *thread : loader.findChildren<IMG::Loader *>(QString(), Qt::FindDirectChildrenOnly))
            connect(thread, &IMG::Loader::loaded, this, [this](const QString &path) { ++mCount[path]; },
                    Qt::QueuedConnection);
    }
    int of(const QString &path) const { return mCount.value(path); }

private:
    QHash<QString, int> mCount;
};

} // namespace zoomloader

namespace {

QStringList deliveredPaths(const QSignalSpy &spy)
{
    QStringList paths;
    for (const QList<QVariant> &args : spy)
        paths << args.at(0).value<ImageZoomViewImageData>().path;
    return paths;
}

} // namespace

class TstImageZoomViewLoader : public QObject
{
    Q_OBJECT

    QList<IMG::Loader *> threadsOf(const ImageZoomViewLoader &loader)
    {
        return loader.findChildren<IMG::Loader *>(QString(), Qt::FindDirectChildrenOnly);
    }

private Q_SLOTS:
    void init() { PreviewDouble::install(); }
    void cleanup() { PreviewDouble::uninstall(); }

    // Repeats and empty paths are left out; each new path is decoded once, also when
    // the same list comes again; a path that leaves and comes back is decoded again.
    void entriesFollowTheList()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        QVERIFY(handler);
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages(clips({"a", "", "b", "a"}));
        QVERIFY(loader.imageData(clipImagezoomviewloader("a")).loading);
        QVERIFY(loader.imageData(clipImagezoomviewloader("b")).loading);
        QVERIFY(loaded.wait());
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 2; }));
        QCOMPARE(handler->decodeCount("a"), 1);
        QCOMPARE(handler->decodeCount("b"), 1);
        QCOMPARE(handler->started(), 2);

        const ImageZoomViewImageData a = loader.imageData(clipImagezoomviewloader("a"));
        QVERIFY(!a.loading);
        QVERIFY(!a.failed);
        QCOMPARE(a.image.qImage().pixelColor(0, 0), PreviewDouble::colorOf("a"));

        loader.loadImages(clips({"a", "b"}));
        QTest::qWait(100);
        QCOMPARE(handler->started(), 2);
        QCOMPARE(loaded.size(), 2);

        loader.loadImages(clips({"b"}));
        loader.loadImages(clips({"a", "b"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 3; }));
        QCOMPARE(handler->decodeCount("a"), 2);
        QCOMPARE(handler->decodeCount("b"), 1);
    }

    // ["a", "b"] then ["b", "c"]: b keeps its image, c is requested, and a (held in
    // decoding, and queued on every thread) is cancelled everywhere.
    void droppedPathIsCancelledOnEveryThread()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        handler->hold("a");
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages(clips({"b"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 1; }));
        const qint64 bKey = loader.imageData(clipImagezoomviewloader("b")).image.qImage().cacheKey();

        loader.loadImages(clips({"a", "b"}));
        // Stale requests for a on all five threads, as earlier views might have left.
        const QList<IMG::Loader *> threads = threadsOf(loader);
        QCOMPARE(threads.size(), 5);
        QStringList fromThreads;
        QObject receiver; // goes before the list, with its queued calls
        for (IMG::Loader *thread : threads) {
            thread->requestImage(clipImagezoomviewloader("a"), QSize(-1, -1), QImage::Format_Invalid, 24);
            connect(
                thread, &IMG::Loader::loaded, &receiver, [&fromThreads](const QString &path) { fromThreads << path; },
                Qt::QueuedConnection);
        }
        QVERIFY(LvTest::waitFor([&] { return handler->started() >= 3; }));

        loader.loadImages(clips({"b", "c"}));
        QCOMPARE(loader.imageData(clipImagezoomviewloader("b")).image.qImage().cacheKey(), bKey);
        QVERIFY(loader.imageData(clipImagezoomviewloader("c")).loading);
        QVERIFY(!loader.imageData(clipImagezoomviewloader("a")).loading);
        handler->open();
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 2; }));
        QTest::qWait(200);
        QCOMPARE(deliveredPaths(loaded), QStringList({clipImagezoomviewloader("b"), clipImagezoomviewloader("c")}));
        QVERIFY2(!fromThreads.contains(clipImagezoomviewloader("a")), "a cancelled request was delivered");
        QVERIFY(fromThreads.contains(clipImagezoomviewloader("c")));
        QCOMPARE(handler->decodeCount("b"), 1);
    }

    // Seven new paths go to the threads 0, 1, 2, 3, 4, 0, 1.
    void requestsGoRoundRobin()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        const QStringList names{"p0", "p1", "p2", "p3", "p4", "p5", "p6"};
        loader.loadImages(clips(names));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 7; }));
        const QList<IMG::Loader *> threads = threadsOf(loader);
        const int expected[] = {0, 1, 2, 3, 4, 0, 1};
        for (const auto &decode : handler->decodes()) {
            const int index = names.indexOf(QFileInfo(decode.first).completeBaseName());
            QVERIFY(index >= 0);
            QCOMPARE(static_cast<QThread *>(threads.at(expected[index])), decode.second);
        }
    }

    void entryWithoutRequest()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);

        const ImageZoomViewImageData x = loader.imageData(QStringLiteral("x"));
        QCOMPARE(x.path, QStringLiteral("x"));
        QVERIFY(x.image.isNull());
        QVERIFY(!x.loading);
        QVERIFY(!x.failed);

        loader.loadImage(QString());
        QVERIFY(!loader.imageData(QString()).loading);
        QTest::qWait(100);
        QCOMPARE(handler->started(), 0);
        QCOMPARE(loaded.size(), 0);
    }

    // A file that cannot be decoded gives a failed entry, still announced.
    void failedDecode()
    {
        ImageZoomViewLoader loader;
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages(clips({"fail"}));
        QVERIFY(loaded.wait());
        const auto data = loaded.first().at(0).value<ImageZoomViewImageData>();
        QCOMPARE(data.path, clipImagezoomviewloader("fail"));
        QVERIFY(data.image.isNull());
        QVERIFY(data.failed);
        QVERIFY(!data.loading);
        QVERIFY(loader.imageData(clipImagezoomviewloader("fail")).failed);
    }

    // loadImage decodes a kept path again; unloadImage forgets its image but keeps
    // the entry until loadImages drops it, after which a late result is ignored.
    void reloadUnloadAndLateResults()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages(clips({"p", "q"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 2; }));

        loader.loadImage(clipImagezoomviewloader("p"));
        QVERIFY(loader.imageData(clipImagezoomviewloader("p")).loading);
        QVERIFY(loader.imageData(clipImagezoomviewloader("p")).image.isNull());
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 3; }));
        QCOMPARE(handler->decodeCount("p"), 2);

        loader.unloadImage(clipImagezoomviewloader("p"));
        const ImageZoomViewImageData unloaded = loader.imageData(clipImagezoomviewloader("p"));
        QVERIFY(unloaded.image.isNull());
        QVERIFY(!unloaded.loading);

        // A result finished before the unload still lands while the entry exists.
        IMG::Loader *thread = threadsOf(loader).first();
        IMG::Image late(QImage(4, 4, QImage::Format_RGB32));
        Q_EMIT thread->loaded(clipImagezoomviewloader("p"), late, QSize(4, 4));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 4; }));
        QVERIFY(!loader.imageData(clipImagezoomviewloader("p")).image.isNull());

        loader.loadImages(clips({"q"}));
        Q_EMIT thread->loaded(clipImagezoomviewloader("p"), late, QSize(4, 4));
        QTest::qWait(100);
        QCOMPARE(loaded.size(), 4);
        QVERIFY(loader.imageData(clipImagezoomviewloader("p")).image.isNull());
        QVERIFY(!loader.imageData(clipImagezoomviewloader("p")).loading);
    }

    // loadImagesCurrentFirst: an undecoded first path is asked for alone (decoded
    // paths are kept) and the rest follows once it has arrived; a decoded first
    // path takes the whole list at once; a failed or unloaded first path holds
    // nothing back; loadImages replaces a held-back list.
    void currentFirst()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        handler->hold("c");
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages(clips({"d"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 1; }));

        loader.loadImagesCurrentFirst(clips({"c", "n", "d", "p"}));
        QVERIFY(loader.imageData(clipImagezoomviewloader("c")).loading);
        QVERIFY(!loader.imageData(clipImagezoomviewloader("d")).image.isNull());
        QVERIFY(!loader.imageData(clipImagezoomviewloader("n")).loading);
        QVERIFY(!loader.imageData(clipImagezoomviewloader("p")).loading);
        QVERIFY(LvTest::waitFor([&] { return handler->started() == 2; }));
        QTest::qWait(100);
        QCOMPARE(handler->started(), 2);
        handler->open(1);
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 4; }));
        QCOMPARE(deliveredPaths(loaded).mid(1, 1), QStringList{clipImagezoomviewloader("c")});
        QCOMPARE(handler->decodeCount("d"), 1);

        // Decoded first path: its new neighbour is asked for at once.
        loader.loadImagesCurrentFirst(clips({"n", "m", "c"}));
        QVERIFY(loader.imageData(clipImagezoomviewloader("m")).loading);
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 5; }));

        // Replaced before the first path arrives: the held-back list is gone.
        handler->hold("h");
        loader.loadImagesCurrentFirst(clips({"h", "x"}));
        loader.loadImages(clips({"h"}));
        handler->open(1);
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 6; }));
        QTest::qWait(100);
        QCOMPARE(handler->decodeCount("x"), 0);
        QVERIFY(loader.imageData(clipImagezoomviewloader("x")).image.isNull());

        // A failed first path is not asked for again and holds nothing back.
        loader.loadImagesCurrentFirst(clips({"fail", "y"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 8; }));
        loader.loadImagesCurrentFirst(clips({"fail", "z"}));
        QVERIFY(loader.imageData(clipImagezoomviewloader("z")).loading);
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 9; }));
        QCOMPARE(handler->decodeCount("fail"), 1);

        // Unloading the first path while it is decoded asks for the rest.
        handler->hold("u");
        loader.loadImagesCurrentFirst(clips({"u", "w"}));
        QVERIFY(!loader.imageData(clipImagezoomviewloader("w")).loading);
        loader.unloadImage(clipImagezoomviewloader("u"));
        QVERIFY(loader.imageData(clipImagezoomviewloader("w")).loading);
        handler->open();
        QVERIFY(LvTest::waitFor([&] { return handler->decodeCount("w") == 1; }));
    }

    // While a folder scan has files waiting, only the shown paths are decoded: the
    // paths ahead have no entry until the backlog ends, then they are asked for. A
    // path ahead that becomes the shown one is decoded at once; without a backlog
    // the paths ahead follow the shown one as before.
    void aheadWaitsForTheScansBacklog()
    {
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        ThumbnailBacklog *backlog = ThumbnailBacklog::instance();
        const int scan = 0;
        backlog->setPending(&scan, true);
        loader.loadImagesCurrentFirst(clips({"c"}), clips({"n", "p"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 1; }));
        QTest::qWait(150);
        QCOMPARE(handler->started(), 1);
        QVERIFY(!loader.imageData(clipImagezoomviewloader("n")).loading);

        // A step to n: shown now, so decoded; c stays, m and p wait.
        loader.loadImagesCurrentFirst(clips({"n"}), clips({"m", "c"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 2; }));
        QTest::qWait(150);
        QCOMPARE(handler->started(), 2);
        QCOMPARE(deliveredPaths(loaded), QStringList({clipImagezoomviewloader("c"), clipImagezoomviewloader("n")}));
        QVERIFY(!loader.imageData(clipImagezoomviewloader("c")).image.isNull());
        QVERIFY(!loader.imageData(clipImagezoomviewloader("m")).loading);

        // A second scan's backlog keeps them waiting after the first has ended.
        const int other = 0;
        backlog->setPending(&other, true);
        backlog->setPending(&scan, false);
        QTest::qWait(150);
        QCOMPARE(handler->started(), 2);
        backlog->setPending(&other, false);
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 3; }));
        QCOMPARE(deliveredPaths(loaded).last(), clipImagezoomviewloader("m"));
        QCOMPARE(handler->decodeCount("p"), 0);
        QCOMPARE(handler->decodeCount("c"), 1);

        loader.loadImagesCurrentFirst(clips({"q"}), clips({"r"}));
        QVERIFY(LvTest::waitFor([&] { return loaded.size() == 5; }));
        QCOMPARE(deliveredPaths(loaded).mid(3), QStringList({clipImagezoomviewloader("q"), clipImagezoomviewloader("r")}));
    }

    // A kept file that another program changes (written in place, also with its
    // modification time put back, or another file renamed over it) is read again
    // when a list keeps it again (a step away and back), when a view comes back on
    // screen, and when the folder watcher tells of the change, and the entry holds
    // the new picture; its unchanged neighbour is not read again.
    void aChangedFileIsReadAgain_data()
    {
        using zoomloader::Change;
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("noticed");
        const QList<QPair<const char *, Change>> changes{{"in place", Change::InPlace},
                                                         {"in place, times kept", Change::InPlaceTimesKept},
                                                         {"renamed over", Change::RenamedOver}};
        for (const auto &change : changes)
            for (const char *noticed : {"listed again", "shown again", "watcher"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(change.first, noticed)))
                    << int(change.second) << QString(noticed);
    }
    void aChangedFileIsReadAgain()
    {
        using namespace zoomloader;
        QFETCH(int, how);
        QFETCH(QString, noticed);
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder) + QStringLiteral("/photos");
        const QString elsewhere = holder.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        const QString shown = folder + QStringLiteral("/shown.bmp");
        const QString neighbour = folder + QStringLiteral("/neighbour.bmp");
        QVERIFY(LvTest::writeFile(shown, picture(Qt::red)));
        QVERIFY(LvTest::writeFile(neighbour, picture(Qt::green)));
        const auto colourOf = [](const ImageZoomViewImageData &data) {
            return data.image.isNull() ? QColor() : data.image.qImage().pixelColor(5, 5);
        };

        ImageZoomViewLoader loader;
        DecodeCount decodes(loader);
        const QList<QString> paths{shown, neighbour};
        loader.loadImages(paths);
        QVERIFY(LvTest::waitFor([&] { return decodes.of(shown) == 1 && decodes.of(neighbour) == 1; }));
        QCOMPARE(colourOf(loader.imageData(shown)), QColor(Qt::red));

        QVERIFY(changeFile(shown, picture(Qt::blue), Change(how), elsewhere));
        if (noticed == QLatin1String("listed again"))
            loader.loadImages(paths);
        else if (noticed == QLatin1String("shown again"))
            loader.reloadChanged();
        const auto reread = [&] {
            if (noticed == QLatin1String("watcher"))
                FS::WatcherEngine::instance()->deliverNow();
            return colourOf(loader.imageData(shown)) == QColor(Qt::blue);
        };
        QVERIFY(LvTest::waitFor(reread, 10000));
        // The same list once more, and a view shown again: nothing changed since.
        loader.loadImages(paths);
        loader.reloadChanged();
        QTest::qWait(150);
        QCOMPARE(decodes.of(shown), 2);
        QCOMPARE(decodes.of(neighbour), 1);
        QCOMPARE(colourOf(loader.imageData(neighbour)), QColor(Qt::green));
    }

    // A file that changes while its decode runs: what the decode gives is not
    // kept (it may be of either file), the file is decoded again, and only that
    // decode is announced.
    void aFileChangedWhileDecodedIsDecodedAgain()
    {
        using namespace zoomloader;
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/elsewhere")));
        const QString clip = folder + QStringLiteral("/clip.mp4");
        QVERIFY(LvTest::writeFile(clip, "one"));
        ImageZoomViewLoader loader;
        PreviewDouble *handler = PreviewDouble::last();
        handler->holdFile(clip);
        QSignalSpy loaded(&loader, &ImageZoomViewLoader::loaded);
        loader.loadImages({clip});
        QVERIFY(LvTest::waitFor([&] { return handler->started() == 1; }));
        QVERIFY(changeFile(clip, "other", Change::InPlace, folder + QStringLiteral("/elsewhere")));
        handler->open();
        QVERIFY(LvTest::waitFor([&] { return handler->fileDecodeCount(clip) == 2 && loaded.size() == 1; }));
        QTest::qWait(150);
        QCOMPARE(handler->fileDecodeCount(clip), 2);
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!loader.imageData(clip).loading);
    }
};

LV_TEST_CLASS(TstImageZoomViewLoader)
#include "tst_imagezoomviewloader.moc"
