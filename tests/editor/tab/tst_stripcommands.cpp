// The strips' image commands run through the editor's workers.
#include "EditorStripCommandRunner.h"
#include "EditorBasicMode.h"
#include "EditorTopFrame.h"
#include "LvTest.h"

#include <QSignalSpy>

namespace {
// Opaque and without clipping: red runs from 0 to 234, green from 200 down to 55. The top left
// pixel (0, 200, 60) occurs nowhere else, so it shows which way a picture was turned.
QImage landscape()
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, 200 - y * 5, 60));
    return image;
}
} // namespace

class TstStripCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCommandAnswersInOrder()
    {
        // All commands are started before any answer is awaited, so the runner has to cope with
        // overlapping requests. The results are then matched to the commands by position alone.
        EditorStripCommandRunner runner;
        QSignalSpy finished(&runner, &StripCommandRunner::finished);
        const QImage photo = landscape();
        for (const QString &command : StripCommandRunner::commands())
            QVERIFY2(runner.start(command, photo), qPrintable(command));
        QVERIFY(LvTest::waitFor([&] { return finished.count() == StripCommandRunner::commands().size(); }));
        QList<QImage> results;
        for (const QList<QVariant> &args : finished)
            results << args.first().value<QImage>();
        // rotate90, rotate270: turned; the rest keep the size and change the pixels.
        QCOMPARE(results.at(0).size(), QSize(30, 40));
        // A clockwise quarter turn of the 40 x 30 photo takes its top left pixel to the top right,
        // (29, 0); three quarter turns take it to the bottom left, (0, 39).
        QCOMPARE(results.at(0).pixel(29, 0), photo.pixel(0, 0));
        QCOMPARE(results.at(1).pixel(0, 39), photo.pixel(0, 0));
        for (int i = 2; i < results.size(); ++i) {
            QCOMPARE(results.at(i).size(), photo.size());
            QVERIFY2(results.at(i) != photo, qPrintable(StripCommandRunner::commands().at(i)));
        }
        // Grey: equal channels.
        const QRgb grey = results.at(2).pixel(20, 10);
        // The source pixel here is (120, 150, 60), so equal channels can only come from the
        // command.
        QCOMPARE(qRed(grey), qGreen(grey));
        // Negative of negative's source pixel.
        QCOMPARE(qRed(results.at(6).pixel(0, 0)), 255 - qRed(photo.pixel(0, 0)));
        // Brighten raises, darken lowers.
        QVERIFY(qGray(results.at(7).pixel(20, 15)) > qGray(photo.pixel(20, 15)));
        // The source's grey value at this point is 113, which leaves room to move in both
        // directions.
        QVERIFY(qGray(results.at(8).pixel(20, 15)) < qGray(photo.pixel(20, 15)));
    }

    void anUnknownCommandStartsNothing()
    {
        EditorStripCommandRunner runner;
        QSignalSpy finished(&runner, &StripCommandRunner::finished);
        QVERIFY(!runner.start(QStringLiteral("remove"), landscape()));
        // Gives a late answer time to arrive through the event loop before the count is read.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
    }

    void registeredAtStartUp()
    {
        // The factory is static and may already be set by earlier code in the process; clearing it
        // first makes registerModule() the one that sets it.
        StripCommandRunner::setFactory(nullptr);
        QVERIFY(!StripCommandRunner::hasFactory());
        EditorBasicMode::registerModule();
        QObject owner;
        QVERIFY(qobject_cast<EditorStripCommandRunner *>(StripCommandRunner::create(&owner)));
        QVERIFY(EditorTopFrame::hasModeFactory(EditorTopFrame::BasicMode));
    }
};

LV_TEST_CLASS(TstStripCommands)
#include "tst_stripcommands.moc"
