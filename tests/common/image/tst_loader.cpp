#include "LvTest.h"

#include "HeifFixture.h"
#include "IMGDecodeBudget.h"
#include "IMGLoader.h"
#include "ImageFixture.h"

#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <thread>

using IMG::Image;
using IMG::Loader;

namespace {

// Clips and raw previews come from this handler; each video decode waits at a gate
// that the test opens, so that requests can be made while one is being decoded.
class GatedHandler : public IMG::ThumbnailHandler
{
public:
    GatedHandler() : ThumbnailHandler(1000) {}

    QImage loadVideo(const QString &path, QSize *size, qint64 *duration) const override
    {
        started.release();
        gate.acquire();
        finished = true;
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        *size = QSize(40, 30);
        *duration = 1234;
        return picture;
    }

    QImage loadAudio(const QString &path, qint64 *duration, bool *valid) const override
    {
        *duration = 777;
        if (valid)
            *valid = true;
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        return picture;
    }

    mutable QSemaphore started;
    mutable QSemaphore gate;
    mutable std::atomic<bool> finished{false};
};

void requestClip(Loader &loader, const QString &path)
{
    loader.requestImage(path, QSize(), QImage::Format_Invalid, Image::LoaderVideoPreview);
}

struct Delivery
{
    QString path;
    Image image;
    QSize size;
};

class TstLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;
    QList<Delivery> mDelivered;

    void collect(Loader *loader)
    {
        mDelivered.clear();
        connect(loader, &Loader::loaded, this, [this](const QString &path, const Image &image, const QSize &size) {
            mDelivered.append({path, image, size});
        });
    }

    QStringList deliveredPaths() const
    {
        QStringList paths;
        for (const Delivery &d : mDelivered)
            paths << d.path;
        return paths;
    }

    // Hands the loader the handler and its first clip; true once that clip is
    // being decoded (and held at the gate).
    bool startGated(Loader &loader, GatedHandler &handler, const QString &first)
    {
        loader.setThumbnailHandler(&handler);
        collect(&loader);
        requestClip(loader, first);
        return handler.started.tryAcquire(1, 5000);
    }

    // Requests a sentinel and waits until it is delivered: everything queued before
    // it has then been delivered or dropped.
    bool settle(Loader *loader, GatedHandler *handler)
    {
        const QString sentinel = QStringLiteral("/v/sentinel.mp4");
        handler->gate.release(1);
        requestClip(*loader, sentinel);
        return LvTest::waitFor([&] { return !mDelivered.isEmpty() && mDelivered.last().path == sentinel; });
    }

private Q_SLOTS:
    // P, Q, R and P again while P is being decoded: P is decoded twice.
    void repeatOfTheRequestBeingDecoded()
    {
        GatedHandler handler;
        Loader loader;
        QVERIFY(startGated(loader, handler, "/v/p.mp4"));
        requestClip(loader, "/v/q.mp4");
        requestClip(loader, "/v/r.mp4");
        requestClip(loader, "/v/p.mp4");
        handler.gate.release(4);
        QVERIFY(settle(&loader, &handler));
        QCOMPARE(deliveredPaths(), QStringList({"/v/p.mp4", "/v/q.mp4", "/v/r.mp4", "/v/p.mp4", "/v/sentinel.mp4"}));
        const Delivery &first = mDelivered.first();
        QCOMPARE(first.image.size(), QSize(4, 3));
        QCOMPARE(first.size, QSize(40, 30));
        QCOMPARE(first.image.originalSize(), QSize(40, 30));
        QCOMPARE(first.image.duration(), qint64(1234));
    }

    // Q requested twice behind P is queued once; cancelled and requested again, the
    // same request comes back to life and is delivered once.
    void waitingRequestIsRevived()
    {
        GatedHandler handler;
        Loader loader;
        QVERIFY(startGated(loader, handler, "/v/p.mp4"));
        requestClip(loader, "/v/q.mp4");
        requestClip(loader, "/v/q.mp4");
        loader.cancelRequest("/v/q.mp4");
        requestClip(loader, "/v/q.mp4");
        handler.gate.release(2);
        QVERIFY(settle(&loader, &handler));
        QCOMPARE(deliveredPaths(), QStringList({"/v/p.mp4", "/v/q.mp4", "/v/sentinel.mp4"}));
    }

    // A waiting request asked for again at another size is not the one taken again:
    // a fitted copy cancelled while it waited, then the full size of that file,
    // brings the full size; the cancelled copy is not read.
    void aRequestAtAnotherSizeIsItsOwn()
    {
        GatedHandler handler;
        Loader loader;
        QVERIFY(startGated(loader, handler, "/v/p.mp4"));
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        const QString path = ImageFixture::writeFile(mTmp.path(), QStringLiteral("large.png"), png);
        QVERIFY(!path.isEmpty());
        loader.requestImage(path, QSize(20, 20), QImage::Format_Invalid, 0);
        loader.cancelRequest(path);
        loader.requestImage(path, QSize(-1, -1), QImage::Format_Invalid, 0);
        handler.gate.release(1);
        QVERIFY(settle(&loader, &handler));
        QCOMPARE(deliveredPaths(), QStringList({"/v/p.mp4", path, "/v/sentinel.mp4"}));
        QCOMPARE(mDelivered.at(1).image.size(), QSize(200, 150));
    }

    // Cancelling during a decode drops that image and everything queued; later
    // requests are served.
    void cancelAllDuringDecode()
    {
        GatedHandler handler;
        Loader loader;
        QVERIFY(startGated(loader, handler, "/v/p.mp4"));
        requestClip(loader, "/v/q.mp4");
        loader.cancelRequestAll();
        handler.gate.release(1);
        QVERIFY(settle(&loader, &handler));
        QCOMPARE(deliveredPaths(), QStringList({"/v/sentinel.mp4"}));

        loader.cancelRequest("/v/p.mp4"); // nothing queued: no effect
        requestClip(loader, "/v/p.mp4");
        handler.gate.release(1);
        QVERIFY(LvTest::waitFor([&] { return mDelivered.size() == 2; }));
        QCOMPARE(mDelivered.last().path, QString("/v/p.mp4"));
    }

    // The destructor waits for the decode under way and emits nothing for it.
    void destroyedDuringDecode()
    {
        GatedHandler handler;
        auto *loader = new Loader;
        loader->setThumbnailHandler(&handler);
        std::atomic<int> emitted{0};
        connect(loader, &Loader::loaded, loader, [&emitted] { ++emitted; }, Qt::DirectConnection);
        requestClip(*loader, "/v/p.mp4");
        requestClip(*loader, "/v/q.mp4");
        QVERIFY(handler.started.tryAcquire(1, 5000));
        // The gate opens once the destructor is waiting for the worker.
        std::thread opener([&handler] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            handler.gate.release(1);
        });
        delete loader;
        opener.join();
        QVERIFY(handler.finished);
        QCOMPARE(emitted.load(), 0);
        QCOMPARE(handler.started.available(), 0); // q was never started
    }

    void handlerPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("originalSize");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("audio through the handler")
            << "/a/song.mp3" << 24 << true << QSize(2, 2) << QSize(0, 0) << qint64(777);
        QTest::newRow("audio without the flag") << "/a/song.mp3" << 0 << true << QSize() << QSize(0, 0) << qint64(0);
        QTest::newRow("video without the flag") << "/a/clip.mov" << 16 << true << QSize() << QSize(0, 0) << qint64(0);
        QTest::newRow("raw preview without a handler")
            << "/a/shot.nef" << 28 << false << QSize() << QSize(0, 0) << qint64(0);
        QTest::newRow("missing photo") << "/a/none.jpg" << 0 << true << QSize() << QSize(0, 0) << qint64(0);
    }

    // Every request is delivered, an empty image where nothing could be read.
    void handlerPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, flags);
        QFETCH(bool, withHandler);
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, originalSize);
        QFETCH(qint64, duration);
        GatedHandler handler;
        Loader loader;
        if (withHandler)
            loader.setThumbnailHandler(&handler);
        collect(&loader);
        loader.requestImage(path, QSize(100, 100), QImage::Format_ARGB32_Premultiplied, flags);
        QVERIFY(LvTest::waitFor([&] { return mDelivered.size() == 1; }));
        const Delivery &d = mDelivered.first();
        QCOMPARE(d.path, path);
        QCOMPARE(d.image.isNull(), pictureSize.isEmpty());
        if (!pictureSize.isEmpty())
            QCOMPARE(d.image.size(), pictureSize);
        QCOMPARE(d.size, originalSize);
        QCOMPARE(d.image.duration(), duration);
    }

    // A photo is read into the box and converted to the asked pixel format.
    void photoIntoBoxAndFormat()
    {
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = ImageFixture::writeFile(mTmp.path(), "photo.jpg", ImageFixture::encode(img));
        Loader loader;
        collect(&loader);
        loader.requestImage(path, QSize(50, 50), QImage::Format_ARGB32_Premultiplied, 0);
        loader.requestImage(path, QSize(), QImage::Format_Invalid, 0);
        QVERIFY(LvTest::waitFor([&] { return mDelivered.size() == 2; }));
        QCOMPARE(mDelivered.at(0).image.size(), QSize(50, 25));
        QCOMPARE(mDelivered.at(0).image.qImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(mDelivered.at(0).size, QSize(200, 100));
        QCOMPARE(mDelivered.at(1).image.size(), QSize(200, 100));
        QCOMPARE(mDelivered.at(1).image.qImage().format(), QImage::Format_RGB32);
        QCOMPARE(mDelivered.at(1).image.format(), QString("jpeg"));
    }

    // A still read whole in place of its fitted copy (LoaderFitLarge: its whole read
    // holds little) is read as the preview it stands for: a HEIF, whose decoder's
    // planes stand beside its picture while it is made, within the budget of
    // previews, waiting while that is held whole; a JPEG at once, as before.
    void aHeifReadWholeForItsPreviewIsHeldWithinTheBudget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("waits");
        QTest::newRow("HEIF") << "whole.heic" << true;
        QTest::newRow("JPEG") << "whole.jpg" << false;
    }
    void aHeifReadWholeForItsPreviewIsHeldWithinTheBudget()
    {
        QFETCH(QString, name);
        QFETCH(bool, waits);
        const QString path = mTmp.filePath(name);
        QImage img(96, 64, QImage::Format_RGB32);
        img.fill(Qt::red);
        if (waits) {
            if (!HeifFixture::writeHeic(path, img))
                QSKIP("no HEVC encoder in libheif");
        } else {
            ImageFixture::writeFile(mTmp.path(), name, ImageFixture::encode(img));
        }
        IMG::DecodeBudget &budget = IMG::DecodeBudget::previews();
        auto all = std::make_unique<IMG::DecodeBudget::Hold>(&budget, budget.capacity());
        Loader loader;
        collect(&loader);
        loader.requestImage(path, QSize(50, 50), QImage::Format_Invalid, Image::LoaderFitLarge);
        if (waits) {
            QTRY_COMPARE(budget.waiting(), 1);
            QVERIFY(mDelivered.isEmpty());
            all.reset();
        }
        QVERIFY(LvTest::waitFor([&] { return mDelivered.size() == 1; }));
        QCOMPARE(mDelivered.at(0).image.size(), QSize(96, 64));
        QVERIFY(!mDelivered.at(0).image.isTooLargeToPreview());
        all.reset();
        QCOMPARE(budget.held(), qint64(0));
    }
};

} // namespace

LV_TEST_CLASS(TstLoader)
#include "tst_loader.moc"
