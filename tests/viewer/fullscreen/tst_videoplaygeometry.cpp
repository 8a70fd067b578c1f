// The media player's window rules on their own: fitting to the video and turning.
#include "LvTest.h"

#include "VideoPlayGeometry.h"

using namespace VideoPlayGeometry;

namespace {

// A window with a 10-pixel frame on each side (30 on top) whose control bar is 50
// high, on an area of the given size at (0, 20).
FitInput window(QSize area)
{
    FitInput in;
    in.renderer = QSize(400, 300);
    in.client = QSize(400, 350);
    in.margins = QMargins(10, 30, 10, 10);
    in.frame = QSize(420, 390);
    in.available = QRect(QPoint(0, 20), area);
    return in;
}

} // namespace

class TstVideoPlayGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheWindowToTheVideo_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("dar");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("renderer");
        // chromeW = 20, chromeH = 90: 1440 wide leaves 1420 for 16:9, 798 high.
        QTest::newRow("1920 x 1080, no ratio, 1440 x 900") << QSize(1920, 1080) << 0.0 << 0 << QSize(1440, 900)
                                                         << QSize(1420, 798);
        // Too high for 700: the height is capped, the width follows the ratio.
        QTest::newRow("1920 x 1080 on 1440 x 700") << QSize(1920, 1080) << 0.0 << 0 << QSize(1440, 700)
                                                 << QSize(1084, 610);
        QTest::newRow("200 x 100") << QSize(200, 100) << 2.0 << 0 << QSize(1440, 900) << QSize(320, 100);
        QTest::newRow("turned a quarter") << QSize(320, 240) << 0.0 << 270 << QSize(1440, 900) << QSize(320, 320);
        QTest::newRow("turned half") << QSize(640, 480) << 0.0 << 180 << QSize(1440, 900) << QSize(640, 480);
        QTest::newRow("no video") << QSize() << 0.0 << 0 << QSize(1440, 900) << QSize(320, 0);
        // Stored narrower than shown: the height gives way to the ratio.
        QTest::newRow("720 x 576 at 16:9") << QSize(720, 576) << 16.0 / 9 << 0 << QSize(1440, 900)
                                           << QSize(720, 405);
        // Stored wider than shown: the width gives way.
        QTest::newRow("800 x 200 at 2:1") << QSize(800, 200) << 2.0 << 0 << QSize(1440, 900) << QSize(400, 200);
        // A ratio within a pixel of the stored size leaves it alone.
        QTest::newRow("ratio off by a pixel") << QSize(401, 200) << 2.0 << 0 << QSize(1440, 900)
                                              << QSize(401, 200);
    }
    void fitsTheWindowToTheVideo()
    {
        QFETCH(QSize, source);
        QFETCH(double, dar);
        QFETCH(int, rotation);
        QFETCH(QSize, area);
        QFETCH(QSize, renderer);
        FitInput in = window(area);
        in.source = source;
        in.displayAspectRatio = dar;
        in.sourceAspectRatio = source.isEmpty() ? 0 : double(source.width()) / source.height();
        in.rotation = rotation;
        const FitResult out = fit(in);
        QCOMPARE(out.renderer, renderer);
        QCOMPARE(out.frame.size(), renderer + QSize(20, 90));
        // Centred on the area, the client inside the frame.
        QCOMPARE(out.frame.left(), (area.width() - out.frame.width()) / 2);
        QCOMPARE(out.frame.top(), 20 + (area.height() - out.frame.height()) / 2);
        QCOMPARE(out.client, out.frame.marginsRemoved(in.margins));
        QCOMPARE(out.minimum, QSize(qMin(out.frame.width(), 320), 50));
    }

    void turnsAroundTheCentre()
    {
        TurnInput in;
        in.frame = QRect(100, 100, 420, 390); // renderer 400 x 300, chrome 20 x 90
        in.renderer = QSize(400, 300);
        in.margins = QMargins(10, 30, 10, 10);
        in.available = QRect(0, 0, 1440, 900);
        in.minimum = QSize(320, 50);
        const TurnResult out = turn(in);
        QCOMPARE(out.frame.size(), QSize(320, 490));
        const QPoint before((in.frame.left() + in.frame.right()) / 2, (in.frame.top() + in.frame.bottom()) / 2);
        const QPoint after((out.frame.left() + out.frame.right()) / 2, (out.frame.top() + out.frame.bottom()) / 2);
        QCOMPARE(after, before);
        QCOMPARE(out.client, out.frame.marginsRemoved(in.margins));
    }

    void turnStaysOnTheScreen()
    {
        TurnInput in;
        in.frame = QRect(0, 0, 1220, 690); // a wide video at the top left
        in.renderer = QSize(1200, 600);
        in.available = QRect(0, 0, 1440, 700);
        in.minimum = QSize(320, 90);
        const TurnResult out = turn(in);
        // 600 x 1200 does not fit 700 high: the height is capped, the width follows.
        QCOMPARE(out.frame.height(), 700);
        QCOMPARE(out.frame.width(), 20 + int(0.5 * 610));
        QVERIFY(in.available.contains(out.frame.topLeft()));
        QCOMPARE(out.frame.top(), 0);
    }
};

LV_TEST_CLASS(TstVideoPlayGeometry)
#include "tst_videoplaygeometry.moc"
