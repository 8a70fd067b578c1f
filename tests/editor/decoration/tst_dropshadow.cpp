#include "LvTest.h"

#include "DropShadowGenerator.h"
#include "EditorDecorationRegistry.h"
#include "EditorImageItem.h"
#include "FrameFixture.h"

#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

using FrameFixture::raw;

QImage opaque(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

QImage shadowOf(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                const QPainterPath &clip = QPainterPath(), const QPainterPath &stroke = QPainterPath())
{
    return DropShadowGenerator_Worker::makeShadowImage(rect, radius, color, image, clip, stroke, QBrush(Qt::white));
}

// Counts the worker's computations and, while held, keeps the next one waiting.
struct Pacer {
    std::atomic<int> computations{0};
    std::atomic<bool> returned{false};
    QSemaphore entered;
    QSemaphore gate;
    bool hold = false;

    Pacer()
    {
        DropShadowGenerator_Worker::setProcessHook([this] {
            ++computations;
            entered.release();
            if (hold)
                gate.acquire();
            returned = true;
        });
    }
    ~Pacer() { DropShadowGenerator_Worker::setProcessHook(nullptr); }
};

class TstDropShadow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullImages()
    {
        QVERIFY(shadowOf(QRectF(-5, -5, 10, 10), 3, Qt::black, QImage()).isNull());
        QVERIFY(shadowOf(QRectF(0, 0, 0, 10), 3, Qt::black, opaque(4, 4)).isNull());
        QVERIFY(shadowOf(QRectF(0, 0, qQNaN(), 10), 3, Qt::black, opaque(4, 4)).isNull());
        // Above the render cap nothing is allocated.
        QVERIFY(shadowOf(QRectF(0, 0, 20000, 20000), 3, Qt::black, opaque(4, 4)).isNull());

        DropShadowGenerator generator;
        QSignalSpy spy(&generator, &EditorShadowGenerator::generated);
        generator.request(QRectF(-5, -5, 10, 10), 3, Qt::black, QImage(), QPainterPath(), QPainterPath(), QBrush());
        QVERIFY(spy.wait(5000));
        QVERIFY(spy.at(0).at(0).value<QImage>().isNull());
    }

    // Radius 0: the silhouette, centred on the origin, in the shadow colour.
    void unblurredSilhouette()
    {
        const QImage s = shadowOf(QRectF(-3, -2, 6, 4), 0, QColor(255, 0, 0, 128), opaque(4, 2));
        QCOMPARE(s.size(), QSize(6, 4));
        QCOMPARE(s.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
                QVERIFY2(raw(s, x, y) == (inside ? qRgba(128, 0, 0, 128) : 0u),
                         qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(FrameFixture::describe(raw(s, x, y)))));
            }
        // An odd width starts at x = -2 (truncated toward zero).
        const QImage odd = shadowOf(QRectF(-3, -1, 8, 2), 0, Qt::black, opaque(5, 1));
        for (int x = 0; x < 8; ++x)
            QCOMPARE(qAlpha(raw(odd, x, 1)), x >= 1 && x <= 5 ? 255 : 0);
        // Fractional edges grow outward to whole pixels.
        QCOMPARE(shadowOf(QRectF(-1.5, -1.5, 3, 3), 0, Qt::black, opaque(2, 2)).size(), QSize(4, 4));
        // Only the coverage counts: a half transparent image casts a half shadow.
        QImage half(2, 2, QImage::Format_ARGB32);
        half.fill(QColor(255, 255, 255, 128));
        QCOMPARE(qAlpha(raw(shadowOf(QRectF(-1, -1, 2, 2), 0, QColor(0, 0, 255), half), 0, 0)), 128);
    }

    void clipAndStroke()
    {
        QPainterPath clip;
        clip.addRect(QRectF(-2, -2, 4, 4));
        QPainterPath stroke;
        stroke.addRect(QRectF(-10, -10, 3, 3)); // far outside the clip
        const QImage s = shadowOf(QRectF(-10, -10, 20, 20), 0, Qt::black, opaque(12, 12), clip, stroke);
        QCOMPARE(qAlpha(raw(s, 1, 1)), 255);   // the stroke still casts its shadow
        QCOMPARE(qAlpha(raw(s, 10, 10)), 255); // inside the clip
        QCOMPARE(qAlpha(raw(s, 5, 10)), 0);    // image cut away by the clip
    }

    void blurSpreadsTheShadow()
    {
        const QImage s = shadowOf(QRectF(-20, -20, 40, 40), 6, Qt::black, opaque(10, 10));
        QCOMPARE(s.size(), QSize(40, 40));
        const int centre = qAlpha(raw(s, 20, 20));
        const int edge = qAlpha(raw(s, 15, 20));
        const int outside = qAlpha(raw(s, 12, 20));
        QVERIFY2(centre > edge && edge > outside && outside > 0,
                 qPrintable(QString("%1 %2 %3").arg(centre).arg(edge).arg(outside)));
        QCOMPARE(qAlpha(raw(s, 0, 0)), 0);
    }

    // Of three requests made while idle the first and the third are computed, and
    // only the third is delivered.
    void requestsFold()
    {
        Pacer pacer;
        DropShadowGenerator generator;
        QSignalSpy spy(&generator, &EditorShadowGenerator::generated);
        const QRectF rect(-4, -4, 8, 8);
        for (const QColor &c : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)})
            generator.request(rect, 0, c, opaque(4, 4), QPainterPath(), QPainterPath(), QBrush());
        QVERIFY(spy.wait(5000));
        QTest::qWait(200);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(pacer.computations.load(), 2);
        QCOMPARE(raw(spy.at(0).at(0).value<QImage>(), 4, 4), qRgb(0, 0, 255));

        // Idle again: the next request starts at once.
        generator.request(rect, 0, Qt::white, opaque(4, 4), QPainterPath(), QPainterPath(), QBrush());
        QVERIFY(spy.wait(5000));
        QCOMPARE(pacer.computations.load(), 3);
        QCOMPARE(raw(spy.at(1).at(0).value<QImage>(), 4, 4), qRgb(255, 255, 255));
    }

    // A request folded in while the worker was busy is handed over whole: once its
    // shadow is delivered the generator holds nothing of its picture (a photo of
    // 96 MB stayed held after a flip until the next request).
    void aFoldedRequestKeepsNoPicture()
    {
        Pacer pacer;
        DropShadowGenerator generator;
        QSignalSpy spy(&generator, &EditorShadowGenerator::generated);
        const QRectF rect(-4, -4, 8, 8);
        const QImage first = opaque(4, 4);
        const QImage folded = opaque(4, 4);
        generator.request(rect, 0, Qt::red, first, QPainterPath(), QPainterPath(), QBrush());
        generator.request(rect, 0, Qt::blue, folded, QPainterPath(), QPainterPath(), QBrush());
        QVERIFY(spy.wait(5000));
        QCOMPARE(pacer.computations.load(), 2);
        // The queued calls' copies go once the worker's event has been handled.
        QVERIFY(LvTest::waitFor([&] { return first.isDetached() && folded.isDetached(); }));
    }

    void destroyingWaitsForTheComputation()
    {
        Pacer pacer;
        pacer.hold = true;
        auto *generator = new DropShadowGenerator;
        int delivered = 0;
        connect(generator, &EditorShadowGenerator::generated, this, [&] { ++delivered; });
        QPointer<QThread> thread = generator->workerThread();
        generator->request(QRectF(-4, -4, 8, 8), 0, Qt::black, opaque(4, 4), QPainterPath(), QPainterPath(),
                           QBrush());
        QVERIFY(pacer.entered.tryAcquire(1, 5000));
        std::thread opener([&] {
            QThread::msleep(100);
            pacer.gate.release();
        });
        delete generator;
        QVERIFY(pacer.returned.load()); // the computation ended before the generator did
        opener.join();
        // The thread deletes itself once its finished() reaches this thread.
        QTRY_VERIFY(thread.isNull());
        QCOMPARE(delivered, 0);
    }

    void aGeneratorThatNeverRanLeavesNoThread()
    {
        auto *generator = new DropShadowGenerator;
        QPointer<QThread> thread = generator->workerThread();
        QVERIFY(thread);
        delete generator;
        QVERIFY(thread.isNull());
    }

    // The generator the editor library registers gives items their shadows.
    void itemsGetShadows()
    {
        EditorImageItem item;
        item.setImage(opaque(200, 100));
        item.setDecorationMode(1);
        item.setShadowEnabled(true);
        item.setShadowDistance(10, QStringLiteral("px"));
        item.setShadowBlurRadius(5, QStringLiteral("px"));
        item.setShadowColor(QColor(0, 0, 0, 200));
        QVERIFY(item.isShadowPending());
        QVERIFY(item.shadowImage().isNull());
        QVERIFY(LvTest::waitFor([&] { return !item.shadowImage().isNull(); }, 5000));
        const QImage shadow = item.shadowImage();
        QCOMPARE(shadow.size(), QSize(210, 110)); // the picture grown by the blur on every side
        QCOMPARE(qAlpha(raw(shadow, shadow.width() / 2, shadow.height() / 2)), 200);
        QCOMPARE(qAlpha(raw(shadow, 0, 0)), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstDropShadow)
#include "tst_dropshadow.moc"
