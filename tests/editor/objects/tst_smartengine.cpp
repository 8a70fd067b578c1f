// The smart-object engine: debounced renders one at a time on the controller
// thread, the forced and unforced requests, loading descriptions (defaults,
// colours, saved values, paths outside the content folder), the title image,
// failed renders and deleting an engine while its render runs.
#include "LvTest.h"

#include "EditorObjectSmartEngine.h"
#include "FilterWorker.h"
#include "SmartContentFixture.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

// What the fake worker saw; outlives the worker so that a test can look after
// the engine deleted it.
struct SmartFakeLog {
    // Guards the lists, which processImage appends to on the engine's render thread while a test
    // polls count() from its own. Tests index the lists without the lock, so they must first see
    // through count() or running that the entries they want are in place.
    QMutex mutex;
    QList<QRectF> rects;
    QList<qint64> startedAt;
    QList<qint64> finishedAt;
    // Raised on entry to processImage and lowered just before it returns, so 1 means a render is
    // inside the worker, perhaps held at the semaphore. It drops to 0 before the engine has
    // received the picture, so tests wait for isRendering() or a signal separately.
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    std::atomic<bool> deleted { false };
    std::atomic<bool> deletedWhileRunning { false };
    // This switch and failNext are one-shot: processImage swaps them back to false as it reads
    // them, so one render is held or fails and the next runs normally. Set them before the request
    // whose render they are meant for.
    std::atomic<bool> blockNext { false };
    std::atomic<bool> failNext { false };
    QSemaphore release;
    QElapsedTimer clock;

    int count()
    {
        QMutexLocker lock(&mutex);
        return rects.size();
    }
};

// Records each call and returns a 4 x 4 blue picture whatever rectangle was asked for, so the
// requested rectangle has to be checked through the log and not through the picture's size.
class SmartFakeWorker : public FilterWorker
{
public:
    explicit SmartFakeWorker(std::shared_ptr<SmartFakeLog> log)
        : mLog(std::move(log))
    {
    }
    ~SmartFakeWorker() override
    {
        // A non-zero counter here means the worker is being destroyed under a render that is still
        // inside processImage.
        if (mLog->running.load() > 0)
            mLog->deletedWhileRunning = true;
        mLog->deleted = true;
    }

    QImage processImage(const QImage &, const QVariantMap &parameters, int, int) override
    {
        const int now = ++mLog->running;
        mLog->mostAtOnce = std::max(mLog->mostAtOnce.load(), now);
        {
            // The lock covers only the appends. Held across the acquire() below, it would leave a
            // test stuck in count() while it checks on the blocked render, unable to reach its own
            // release().
            QMutexLocker lock(&mLog->mutex);
            mLog->rects << parameters.value(QStringLiteral("rect")).toRectF();
            mLog->startedAt << mLog->clock.elapsed();
        }
        if (mLog->blockNext.exchange(false))
            mLog->release.acquire();
        QImage image;
        // A failed render is reported by returning the null image; there is no other error
        // channel.
        if (!mLog->failNext.exchange(false)) {
            image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0, 0, 255));
        }
        {
            // Noted before the counter drops, so a test that has seen running at 0 can rely on the
            // finishing time being in the list.
            QMutexLocker lock(&mLog->mutex);
            mLog->finishedAt << mLog->clock.elapsed();
        }
        --mLog->running;
        return image;
    }

private:
    std::shared_ptr<SmartFakeLog> mLog;
};

// Two of the six controls must be dropped on loading: the one with an empty name and the colour
// "12,3", which has two components instead of three.
const char kDescription[] = R"({
  "name": "singlepoly",
  "controls": [
    {"control": "sliderbox", "name": "sides", "default": 5},
    {"control": "sliderbox", "name": "", "default": 7},
    {"control": "checkbox", "name": "flip", "default": true},
    {"control": "color", "name": "color", "default": "255,0,0"},
    {"control": "color", "name": "short", "default": "12,3"},
    {"control": "constant", "name": "obj", "default": "mesh.obj"}
  ]
})";

class TestSmartEngine : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<SmartFakeLog> mLog;
    std::unique_ptr<EditorObjectSmartEngine> mEngine;

    EditorObjectSmartEngine *engine() { return mEngine.get(); }

private Q_SLOTS:
    // Runs before each test function and each data row, so no log, switch or pending request
    // carries over. The clock has to run before the worker can be called, since processImage reads
    // it.
    void init()
    {
        mLog = std::make_shared<SmartFakeLog>();
        mLog->clock.start();
        mEngine = std::make_unique<EditorObjectSmartEngine>(new SmartFakeWorker(mLog), nullptr);
    }

    void cleanup()
    {
        // A test that stops at a failed check can leave a render held in acquire(). The permits
        // let it finish before the engine is destroyed, because destruction waits for a running
        // render.
        mLog->release.release(4);
        mEngine.reset();
    }

    // Ten requests with widths 100 to 109 arrive about 10 ms apart, and the single render must use
    // the last one, 109 x 50.
    void burstOfRequestsRendersOnceAfterTheLast()
    {
        QElapsedTimer gaps;
        qint64 lastRequest = 0;
        bool kept = true;
        for (int i = 0; i < 10; ++i) {
            // Restarted for each request. If one round takes 80 ms or more, the delay could run
            // out in the middle of the burst and a second render would be legitimate, so the test
            // is skipped rather than failed.
            gaps.start();
            engine()->requestUpdate(QRectF(0, 0, 100 + i, 50), false);
            // Read after the call returns, so the delay measured from here can come out slightly
            // short but not too long; the check below asks for at least 90 ms.
            lastRequest = mLog->clock.elapsed();
            QTest::qWait(10);
            kept = kept && gaps.elapsed() < 80;
        }
        if (!kept)
            QSKIP("the machine kept no 10 ms pace between requests");
        QVERIFY(LvTest::waitFor([&] { return mLog->count() == 1; }, 3000));
        // Waiting for a count of 1 cannot show that nothing follows, so this gives a stray second
        // render time to appear.
        QTest::qWait(250);
        QCOMPARE(mLog->count(), 1);
        QCOMPARE(mLog->rects.at(0), QRectF(0, 0, 109, 50));
        QVERIFY2(mLog->startedAt.at(0) - lastRequest >= 90,
            qPrintable(QString::number(mLog->startedAt.at(0) - lastRequest)));
    }

    void requestDuringARenderFollowsIt()
    {
        mLog->blockNext = true;
        engine()->requestUpdate(QRectF(0, 0, 10, 10), false);
        QVERIFY(LvTest::waitFor([&] { return mLog->running.load() == 1; }, 3000));
        engine()->requestUpdate(QRectF(0, 0, 20, 20), false);
        // Long enough for the second request's delay to run out while the first render is still
        // held. The request must be kept, not started alongside and not lost.
        QTest::qWait(300);
        QCOMPARE(mLog->count(), 1);
        QVERIFY(engine()->isRendering());
        mLog->release.release();
        QVERIFY(LvTest::waitFor([&] { return mLog->count() == 2 && mLog->running.load() == 0; }, 3000));
        QCOMPARE(mLog->rects.at(1), QRectF(0, 0, 20, 20));
        QVERIFY(mLog->startedAt.at(1) >= mLog->finishedAt.at(0));
        QCOMPARE(mLog->mostAtOnce.load(), 1);
        QVERIFY(LvTest::waitFor([&] { return !engine()->isRendering(); }, 3000));
        QCOMPARE(engine()->renderedRect(), QRectF(0, 0, 20, 20));
    }

    void forcedAndUnforcedRequests()
    {
        QSignalSpy updated(engine(), &EditorObjectSmartEngine::imageUpdated);
        // Nothing rendered yet: the rendered rectangle is empty and so is this one.
        engine()->requestUpdate(QRectF(), false);
        QTest::qWait(250);
        QCOMPARE(mLog->count(), 0);

        const QRectF rect(-5, -5, 30, 20);
        engine()->requestUpdate(rect, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 1; }, 3000));
        // The same rectangle unforced is already rendered and is ignored; the forced request
        // further down renders it again.
        engine()->requestUpdate(rect, false);
        QTest::qWait(250);
        QCOMPARE(mLog->count(), 1);
        engine()->requestUpdate(rect, true);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 2; }, 3000));
        QCOMPARE(mLog->count(), 2);
    }

    void failedRenderKeepsThePicture()
    {
        QSignalSpy updated(engine(), &EditorObjectSmartEngine::imageUpdated);
        const QRectF first(0, 0, 30, 30);
        engine()->requestUpdate(first, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 1; }, 3000));
        const QImage picture = updated.at(0).at(0).value<QImage>();
        QVERIFY(!picture.isNull());

        mLog->failNext = true;
        const QRectF second(0, 0, 60, 60);
        engine()->requestUpdate(second, false);
        // A failure is announced with imageUpdated too, carrying the previous picture, while
        // renderedRect() stays at the last rectangle that succeeded.
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 2; }, 3000));
        QCOMPARE(updated.at(1).at(0).value<QImage>(), picture);
        QCOMPARE(engine()->renderedRect(), first);
        // The failed rectangle was never rendered, so asking for it again renders.
        engine()->requestUpdate(second, false);
        QVERIFY(LvTest::waitFor([&] { return updated.count() == 3; }, 3000));
        QCOMPARE(engine()->renderedRect(), second);
    }

    void deletingDuringARenderWaitsForIt()
    {
        mLog->blockNext = true;
        engine()->requestUpdate(QRectF(0, 0, 10, 10), false);
        QVERIFY(LvTest::waitFor([&] { return mLog->running.load() == 1; }, 3000));
        // The thread gets its own reference to the log, so it does not depend on the fixture's
        // member.
        std::shared_ptr<SmartFakeLog> log = mLog;
        // The release has to come from another thread, because reset() blocks this one until the
        // render returns. The 150 ms make it likely that the destructor is already waiting by
        // then.
        std::thread releaser([log] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            log->release.release();
        });
        mEngine.reset();
        releaser.join();
        QVERIFY(mLog->deleted.load());
        QVERIFY(!mLog->deletedWhileRunning.load());
    }

    void loadReadsDescriptions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loads");
        QTest::newRow("in the folder") << "free/poly.len" << true;
        QTest::newRow("missing file") << "free/none.len" << false;
        // Holds the same text as poly.len, so only the file's suffix can be the reason for
        // refusing it.
        QTest::newRow("not a description") << "free/poly.json" << false;
        QTest::newRow("climbs out") << "free/../../outside.len" << false;
        QTest::newRow("empty") << "" << false;
    }

    void loadReadsDescriptions()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        SmartContentFixture content;
        content.write(QStringLiteral("free/poly.len"), kDescription);
        content.write(QStringLiteral("free/poly.json"), kDescription);
        LvTest::writeFile(content.root() + QStringLiteral("/res/object/outside.len"), kDescription);
        // An empty path stays empty; joined with the folder it would name the folder itself and
        // test something else.
        const QString full = path.isEmpty() ? QString() : content.folder() + QLatin1Char('/') + path;

        QSignalSpy titles(engine(), &EditorObjectSmartEngine::titleTextChanged);
        // The size is 100 x 100 whether or not loading succeeds, so it says nothing about
        // validity; isValid() does.
        QCOMPARE(engine()->load({ { QStringLiteral("path"), full } }), QSizeF(100, 100));
        QCOMPARE(engine()->defaultSize(), QSizeF(100, 100));
        QCOMPARE(engine()->isValid(), loads);
        QCOMPARE(titles.count(), loads ? 1 : 0);
        if (!loads) {
            QVERIFY(engine()->parameters().isEmpty());
            return;
        }
        const QVariantMap p = engine()->parameters();
        QCOMPARE(p.value("name").toString(), QStringLiteral("singlepoly"));
        QCOMPARE(p.value("path").toString(), full);
        QCOMPARE(p.value("sides").toDouble(), 5.0);
        QCOMPARE(p.value("flip").toBool(), true);
        QCOMPARE(p.value("obj").toString(), QStringLiteral("mesh.obj"));
        QCOMPARE(p.value("color").value<QColor>(), QColor(255, 0, 0, 255));
        QVERIFY(!p.contains("short"));
        QVERIFY(!p.contains(""));
        // The six are name, path, sides, flip, color and obj.
        QCOMPARE(p.size(), 6);
    }

    void savedValuesOverrideDefaults()
    {
        SmartContentFixture content;
        const QString path = content.write(QStringLiteral("pro/poly.len"), kDescription);
        const QVariantMap saved { { "path", path }, { "color", quint32(0xFF00FF00) }, { "sides", 9 },
            { "aspectRatio", 0.5 } };
        engine()->load(saved);
        const QVariantMap p = engine()->parameters();
        // A saved colour stays the number it was saved as, whereas a default from the description
        // becomes a QColor, so readers of the parameters must cope with both.
        QCOMPARE(p.value("color").userType(), int(QMetaType::UInt));
        QCOMPARE(p.value("color").toUInt(), 0xFF00FF00u);
        QCOMPARE(p.value("sides").toInt(), 9);
        // The width stays 100 and the height is 100 times the saved aspectRatio: 100 x 0.5 = 50.
        QCOMPARE(engine()->defaultSize(), QSizeF(100, 50));
        // A second load of the same description changes no title.
        QSignalSpy titles(engine(), &EditorObjectSmartEngine::titleTextChanged);
        engine()->load(saved);
        QCOMPARE(titles.count(), 0);
    }

    void setParametersRendersTheRequestedRect()
    {
        engine()->requestUpdate(QRectF(0, 0, 40, 20), false);
        // The first render must be completely over, so that the second one can only come from
        // setParameters, which is given no rectangle and has to reuse 40 x 20.
        QVERIFY(LvTest::waitFor([&] { return mLog->count() == 1 && !engine()->isRendering(); }, 3000));
        QSignalSpy titles(engine(), &EditorObjectSmartEngine::titleImageChanged);
        engine()->setParameters({ { "name", "rainbowring" } });
        QVERIFY(LvTest::waitFor([&] { return mLog->count() == 2; }, 3000));
        QCOMPARE(mLog->rects.at(1), QRectF(0, 0, 40, 20));
        QCOMPARE(titles.count(), 1);
    }

    void titleImage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("thumbnail");
        QTest::newRow("accepted") << "free/poly.len" << true;
        QTest::newRow("three characters") << "a.l" << false;
        QTest::newRow("outside the folder") << "../outside.len" << false;
    }

    void titleImage()
    {
        QFETCH(QString, path);
        QFETCH(bool, thumbnail);
        SmartContentFixture content;
        content.write(QStringLiteral("free/poly.len"), kDescription);
        content.writeImage(QStringLiteral("free/poly-t.png"), QColor(250, 20, 20), QSize(40, 20));
        // A thumbnail exists beside the outside description as well, so a black result there means
        // the path was refused and not that the picture was missing.
        content.writeImage(QStringLiteral("../outside-t.png"), QColor(250, 20, 20), QSize(40, 20));
        LvTest::writeFile(content.root() + QStringLiteral("/res/object/outside.len"), kDescription);
        const QString full = path.size() <= 3 ? path : content.folder() + QLatin1Char('/') + path;
        engine()->setParameters({ { "path", full } });

        const QImage title = engine()->titleImage(QSize(60, 60));
        QCOMPARE(title.size(), QSize(60, 60));
        QCOMPARE(QColor(title.pixel(2, 2)), QColor(Qt::black));
        // A 40 x 20 thumbnail fits the width: rows 15 to 44.
        QCOMPARE(QColor(title.pixel(30, 30)), thumbnail ? QColor(250, 20, 20) : QColor(Qt::black));
        // Row 10 lies in the black band above the thumbnail, which starts at row 15.
        QCOMPARE(QColor(title.pixel(30, 10)), QColor(Qt::black));
    }
};

} // namespace

LV_TEST_CLASS(TestSmartEngine)
#include "tst_smartengine.moc"
