/*
 * Checks the loader that decodes pictures in the background and announces each through its loaded
 * signal. A call to image returns what is cached, or a null image, and with its flag set also
 * queues the path. The tests ask for files written to a temporary folder, let the event loop run
 * and compare the signals recorded by QSignalSpy with the expected order and count.
 */
#include "LvTest.h"

#include "ImageStacksImageLoader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// JPEG files of the given sizes in a folder of their own; the paths.
QStringList loaderFiles(QTemporaryDir &dir, const QList<QSize> &sizes)
{
    // Files are named by index, so a second call with the same folder overwrites the earlier ones
    // and returns the same paths. Call it again only when their decoding is over. Different sizes
    // let a test tell which file an image came from.
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
        QImage image(sizes[i], QImage::Format_RGB32);
        image.fill(qRgb(40 * i, 120, 200 - 30 * i));
        const QString path = dir.filePath(QStringLiteral("shot%1.jpg").arg(i));
        image.save(path, "JPEG", 90);
        paths << path;
    }
    return paths;
}

QStringList loadedOrder(const QSignalSpy &spy)
{
    QStringList order;
    // The first argument of the signal is the path.
    for (const QList<QVariant> &call : spy)
        order << call.value(0).toString();
    return order;
}

} // namespace

// The stacking picker's background decoder and cache.
class TstStackLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestRequestsAreServedFirst()
    {
        QTemporaryDir dir;
        const QStringList f = loaderFiles(dir, {QSize(300, 200), QSize(310, 200), QSize(320, 200)});
        ImageStacksImageLoader loader;
        QSignalSpy spy(&loader, &ImageStacksImageLoader::loaded);
        for (const QString &p : f)
            QVERIFY(loader.image(p, true).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 20000);
        // The first path is already being decoded when the others arrive. Those two wait, and the
        // newer one goes first, giving 0, 2, 1.
        QCOMPARE(loadedOrder(spy), (QStringList{f[0], f[2], f[1]}));
        QCOMPARE(loader.image(f[1], false).size(), QSize(310, 200));

        // A queued path asked for again moves forward and is decoded once; the
        // path being decoded is not queued again.
        const QStringList g = loaderFiles(dir, {QSize(100, 80), QSize(110, 80), QSize(120, 80), QSize(130, 80)});
        ImageStacksImageLoader second;
        QSignalSpy spy2(&second, &ImageStacksImageLoader::loaded);
        for (const QString &p : g.mid(0, 3))
            second.image(p, true);
        // The queue would serve g[2] before g[1]; asking for g[1] again makes it the newest, so
        // the order becomes 0, 1, 2.
        QVERIFY(second.image(g[1], true).isNull());
        QVERIFY(second.image(g[0], true).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(spy2.count(), 3, 20000);
        QCOMPARE(loadedOrder(spy2), (QStringList{g[0], g[1], g[2]}));
        // Leaves time for a surplus signal to arrive, since the wait above ends as soon as the
        // third is counted.
        QTest::qWait(100);
        QCOMPARE(spy2.count(), 3);
    }

    void cachedUncachedAndUndecodable()
    {
        QTemporaryDir dir;
        const QStringList f = loaderFiles(dir, {QSize(64, 48), QSize(64, 48)});
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QVERIFY(LvTest::writeFile(broken, "not a picture"));
        ImageStacksImageLoader loader;
        QSignalSpy spy(&loader, &ImageStacksImageLoader::loaded);
        // Without the request flag nothing starts.
        QVERIFY(loader.image(f[1], false).isNull());
        QVERIFY(loader.image(QString(), true).isNull());
        QTest::qWait(100);
        QCOMPARE(spy.count(), 0);
        loader.image(f[0], true);
        loader.image(broken, true);
        // The broken file is announced too, so two signals are due even though only one picture
        // can be decoded.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 20000);
        QCOMPARE(loader.image(f[0], false).size(), QSize(64, 48));
        // A cached picture is returned at once even with the request flag set, and the final count
        // of 2 shows that this starts no new decode.
        QCOMPARE(loader.image(f[0], true).size(), QSize(64, 48));
        // The undecodable file is answered from the cache, once announced.
        QVERIFY(loader.image(broken, true).isNull());
        QVERIFY(loader.image(broken, false).isNull());
        QTest::qWait(150);
        QCOMPARE(spy.count(), 2);
    }

    void destroyingWaitsForTheDecode()
    {
        QTemporaryDir dir;
        // Large pictures take long enough to decode that the loader is destroyed while the first
        // is in work and the second still waits.
        const QStringList f = loaderFiles(dir, {QSize(4000, 3000), QSize(4000, 3000)});
        auto loader = std::make_unique<ImageStacksImageLoader>();
        int announced = 0;
        connect(loader.get(), &ImageStacksImageLoader::loaded, this, [&] { ++announced; });
        loader->image(f[0], true);
        loader->image(f[1], true);
        loader.reset();
        // Runs the event loop after the loader is gone, so a signal delivered late would still be
        // counted.
        QTest::qWait(200);
        QCOMPARE(announced, 0);
    }
};

LV_TEST_CLASS(TstStackLoader)
#include "tst_stackloader.moc"
