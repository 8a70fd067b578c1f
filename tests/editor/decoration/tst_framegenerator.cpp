/*
 * Sends requests to an EditorFrameGenerator and reads its answers from the generated signal, which
 * a QSignalSpy records as template name, image and a map of geometry. Results come back later
 * through the event loop, so the tests wait for a number of signals before they look at the
 * arguments. Where a test keeps the generator on the stack, the Root with the template files is
 * declared first, so the generator is destroyed before the files it reads.
 */
#include "LvTest.h"

#include "EditorFrameGenerator.h"
#include "FrameFixture.h"

#include <QPointer>
#include <QThread>

namespace {

using FrameFixture::Root;

// Three stretch templates without a window margin, so a frame covers its target.
QStringList threeTemplates(const Root &root)
{
    // The paths come back in the order a, b, c, so a test can use n[0] to n[2] as distinct
    // templates. The path of each drawing is dropped, because requests name the .frt file.
    QStringList names;
    for (const char *name : {"a", "b", "c"}) {
        root.write(QStringLiteral("free/%1.svg").arg(name),
                   FrameFixture::svg("0 0 400 400", "<rect width='400' height='400' fill='red'/>"));
        names << root.write(QStringLiteral("free/%1.frt").arg(name), "type=stretch\n");
    }
    return names;
}

} // namespace

class TstFrameGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // While A is made, B is replaced by C: A and C arrive, B never does.
    void newestWaitingRequestWins()
    {
        Root root;
        const QStringList n = threeTemplates(root);
        EditorFrameGenerator generator;
        QSignalSpy spy(&generator, &EditorFrameGenerator::generated);
        generator.request(n[0], QRectF(0, 0, 100, 50));
        generator.request(n[1], QRectF(0, 0, 100, 50));
        generator.request(n[2], QRectF(0, 0, 30, 20));
        QVERIFY(LvTest::waitFor([&] { return spy.count() >= 2; }));
        // The wait above ends as soon as two results are in. This pause gives an unwanted third
        // one time to show up, otherwise the exact count below could pass too early.
        QTest::qWait(200);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), n[0]);
        QCOMPARE(spy.at(1).at(0).toString(), n[2]);
        QCOMPARE(spy.at(0).at(1).value<QImage>().size(), QSize(100, 50));
        QCOMPARE(spy.at(1).at(1).value<QImage>().size(), QSize(30, 20));
        QCOMPARE(spy.at(1).at(2).toMap().value("frameRect").toRectF(), QRectF(0, 0, 30, 20));
        // Results arrive on the generator's thread.
        QVERIFY(spy.count() == 2 && QThread::currentThread() == generator.thread());
    }

    void sameTemplateInFlightIsDropped()
    {
        Root root;
        const QStringList n = threeTemplates(root);
        EditorFrameGenerator generator;
        QSignalSpy spy(&generator, &EditorFrameGenerator::generated);
        generator.request(n[0], QRectF(0, 0, 100, 50));
        // The size differs from the first request on purpose: the 100 x 50 image checked below
        // shows that the first request was kept and not replaced by this one.
        generator.request(n[0], QRectF(0, 0, 10, 10));
        QVERIFY(spy.wait(5000));
        QTest::qWait(200);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<QImage>().size(), QSize(100, 50));

        // Once it arrived, the same template is made again.
        generator.request(n[0], QRectF(0, 0, 10, 10));
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.at(1).at(1).value<QImage>().size(), QSize(10, 10));
    }

    void emptyNameIsAnswered()
    {
        Root root;
        const QStringList n = threeTemplates(root);
        EditorFrameGenerator generator;
        QSignalSpy spy(&generator, &EditorFrameGenerator::generated);
        generator.request(QString(), QRectF(0, 0, 100, 50));
        // An empty name in flight counts as idle: the next request goes out at once.
        generator.request(n[1], QRectF(0, 0, 100, 50));
        QVERIFY(LvTest::waitFor([&] { return spy.count() >= 2; }));
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        // The answer to an empty name is a null image with the data of an unknown frame: zOrder 1
        // and an empty frameRect.
        QVERIFY(spy.at(0).at(1).value<QImage>().isNull());
        const QVariantMap unknown = spy.at(0).at(2).toMap();
        QCOMPARE(unknown.value("zOrder").toInt(), 1);
        QCOMPARE(unknown.value("frameRect").toRectF(), QRectF());
        QCOMPARE(spy.at(1).at(0).toString(), n[1]);
        QVERIFY(!spy.at(1).at(1).value<QImage>().isNull());
    }

    void threadLifetime()
    {
        auto *idle = new EditorFrameGenerator;
        // A QPointer turns null when its object is destroyed, so the end of the thread object can
        // be seen without touching freed memory.
        QPointer<QThread> never = idle->workerThread();
        delete idle;
        QVERIFY(never.isNull());

        Root root;
        const QStringList n = threeTemplates(root);
        auto *used = new EditorFrameGenerator;
        int delivered = 0;
        connect(used, &EditorFrameGenerator::generated, this, [&] { ++delivered; });
        QPointer<QThread> ran = used->workerThread();
        used->request(n[0], QRectF(0, 0, 2000, 2000));
        delete used; // waits for the frame in progress, delivers nothing
        // QTRY_VERIFY keeps the event loop running until the thread object is gone, which also
        // gives a result still in the queue the chance to be delivered and counted before the next
        // check.
        QTRY_VERIFY(ran.isNull());
        QCOMPARE(delivered, 0);
    }
};

LV_TEST_CLASS(TstFrameGenerator)
#include "tst_framegenerator.moc"
