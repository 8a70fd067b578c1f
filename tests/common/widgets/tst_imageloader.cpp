/*
 * Drives CoImageLoader through its public calls and signals: asynchronous reads with scaling, the
 * bounded queue, the cache and the deletion of its delegate. The scaling cases read real files
 * from a temporary folder, while the queue cases install a delegate that blocks on a semaphore, so
 * the test decides when a load may end. A first call to image() returns null and starts or queues
 * a load; after the loaded signal, a second call with false as last argument fetches the cached
 * result without asking for a new load.
 */
#include "LvTest.h"

#include "CoImageLoader.h"

#include <QMutex>
#include <QSemaphore>

namespace {

// A delegate that waits for the test before answering, so requests can queue up.
class GatedDelegate : public CoImageLoaderDelegate
{
public:
    // Owned by the test. It has to outlive the loader, which may still call process() until it is
    // destroyed.
    QSemaphore *gate;
    // Set by the destructor, so the flag must live longer than the delegate; the tests declare it
    // before the loader for that reason.
    bool *deleted;
    GatedDelegate(QSemaphore *gate, bool *deleted) : gate(gate), deleted(deleted) {}
    ~GatedDelegate() override { *deleted = true; }
    QImage process(const QString &path, const QSize &size, int) override
    {
        // Blocks the calling thread until the test releases a permit; one permit lets one load
        // finish.
        gate->acquire();
        if (path.contains("null"))
            return QImage();
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        return img;
    }
};

} // namespace

class TstImageLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(LvTest::writeFile(mDir + "/wide.svg",
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
                                  "<rect width=\"200\" height=\"100\" fill=\"#00f\"/></svg>"));
        // Twice as wide as high, like the SVG, so both kinds of file share the same expected
        // sizes. RGB32 is not the format checked later, so the loader has to convert.
        QImage photo(400, 200, QImage::Format_RGB32);
        photo.fill(Qt::green);
        QVERIFY(photo.save(mDir + "/photo.png"));
    }

    void readsAndScales_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("expected");
        // 200x100 into a 100x100 box: the smaller factor, 0.5, gives 100x50.
        QTest::newRow("svg keep") << "wide.svg" << int(Qt::KeepAspectRatio) << QSize(100, 50);
        QTest::newRow("svg ignore") << "wide.svg" << int(Qt::IgnoreAspectRatio) << QSize(100, 100);
        // Expanding takes the larger factor: 400x200 shrinks by 0.5 and not 0.25, so the result is
        // 200x100 and overhangs the box in width.
        QTest::newRow("photo expand") << "photo.png" << int(Qt::KeepAspectRatioByExpanding) << QSize(200, 100);
        QTest::newRow("photo keep") << "photo.png" << int(Qt::KeepAspectRatio) << QSize(100, 50);
        QTest::newRow("photo ignore") << "photo.png" << int(Qt::IgnoreAspectRatio) << QSize(100, 100);
        // A null QImage reports 0x0, so this row also passes the size check below.
        QTest::newRow("missing") << "missing.png" << int(Qt::KeepAspectRatio) << QSize(0, 0);
    }

    void readsAndScales()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(QSize, expected);
        CoImageLoader loader;
        const QString path = mDir + "/" + file;
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        // Null even for a readable file, since the first call only starts the load.
        QVERIFY(loader.image(path, QSize(100, 100), Qt::AspectRatioMode(mode)).isNull());
        // wait() counts only signals that arrive while it runs, so loaded must not be emitted from
        // inside image().
        QVERIFY(loaded.wait(5000));
        QCOMPARE(loaded.first().first().toString(), path);
        const QImage img = loader.image(path, QSize(100, 100), Qt::AspectRatioMode(mode), false);
        QCOMPARE(img.size(), expected);
        if (!img.isNull())
            QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
        // A failed read stays cached as null and is not queued again.
        QVERIFY(!loader.isBusy());
        QCOMPARE(loader.pendingRequests().size(), 0);
    }

    void rejectsEmptyRequests()
    {
        CoImageLoader loader;
        // Three requests that must not start a load: no path, a zero width, and a cache miss with
        // loading turned off.
        QVERIFY(loader.image(QString(), QSize(10, 10)).isNull());
        QVERIFY(loader.image(mDir + "/photo.png", QSize(0, 100)).isNull());
        QVERIFY(loader.image(mDir + "/photo.png", QSize(10, 10), Qt::IgnoreAspectRatio, false).isNull());
        QVERIFY(!loader.isBusy());
        QCOMPARE(loader.pendingRequests().size(), 0);
    }

    void queueServesNewestFirstAndKeepsOneLoad()
    {
        QSemaphore gate;
        bool deleted = false;
        {
            // The inner scope destroys the loader before the flag is checked, while the semaphore
            // is still alive.
            CoImageLoader loader;
            loader.setDelegate(new GatedDelegate(&gate, &deleted));
            loader.setCacheSize(2);
            QSignalSpy requested(&loader, &CoImageLoader::requested);
            QSignalSpy loaded(&loader, &CoImageLoader::loaded);
            // "a" starts at once and stops at the gate, so it is in flight and not among the
            // pending requests.
            loader.image("a", QSize(10, 10));
            QVERIFY(loader.isBusy());
            loader.image("a", QSize(10, 10)); // in flight: nothing queued
            QCOMPARE(loader.pendingRequests().size(), 0);
            loader.image("b", QSize(10, 10));
            loader.image("b", QSize(20, 20)); // pending: updated, not added
            QCOMPARE(loader.pendingRequests().size(), 1);
            QCOMPARE(loader.pendingRequests().first().size, QSize(20, 20));
            loader.image("c", QSize(10, 10));
            loader.image("d", QSize(10, 10)); // limit 2: "b", the oldest, drops
            QStringList pending;
            for (const auto &r : loader.pendingRequests())
                pending << r.path;
            QCOMPARE(pending, (QStringList{"d", "c"}));
            // Three permits for the three loads that remain: "a", "d" and "c". With fewer, a load
            // would stay blocked and the wait below would fail.
            gate.release(3);
            QVERIFY(LvTest::waitFor([&] { return loaded.count() == 3; }));
            QStringList order;
            for (const auto &args : requested)
                order << args.first().toString();
            // "a" was already running, then the queue goes newest first. The dropped "b" is
            // absent, so requested marks the start of a load and not the call to image().
            QCOMPARE(order, (QStringList{"a", "d", "c"}));
            QCOMPARE(loader.cachedCount(), 2); // the limit applies to the cache too
            QVERIFY(loader.image("a", QSize(10, 10), Qt::IgnoreAspectRatio, false).isNull()); // evicted
            QCOMPARE(loader.image("c", QSize(10, 10), Qt::IgnoreAspectRatio, false).size(), QSize(10, 10));
        }
        QVERIFY(deleted);
    }

    void unlimitedCacheKeepsEverything()
    {
        // Far more permits than the 30 loads need, so the gate never blocks here.
        QSemaphore gate(1000);
        bool deleted = false;
        CoImageLoader loader;
        loader.setDelegate(new GatedDelegate(&gate, &deleted));
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        // No cache size is set, so this checks the default: neither the queue nor the cache may
        // drop one of the 30.
        for (int i = 0; i < 30; ++i)
            loader.image(QString::number(i), QSize(4, 4));
        QVERIFY(LvTest::waitFor([&] { return loaded.count() == 30; }));
        QCOMPARE(loader.cachedCount(), 30);
    }

    void neverStartedLoaderFreesItsWorker()
    {
        QSemaphore gate;
        bool deleted = false;
        {
            CoImageLoader loader;
            // No image is requested, so process() never runs; destroying the loader must still
            // delete the delegate.
            loader.setDelegate(new GatedDelegate(&gate, &deleted));
        }
        QVERIFY(deleted);
    }
};

LV_TEST_CLASS(TstImageLoader)
#include "tst_imageloader.moc"
