#include "LvTest.h"

#include "IMGLoader.h"
#include "ImageZoomViewLoader.h"
#include "ThumbnailBacklog.h"
#include "ZoomViewFixture.h"

#include <QSignalSpy>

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
};

LV_TEST_CLASS(TstImageZoomViewLoader)
#include "tst_imagezoomviewloader.moc"
