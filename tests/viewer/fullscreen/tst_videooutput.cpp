// The raster picture output: where the frame lands (turned, fitted or filling),
// the colour adjustments, the overlay on top, and repaints from other threads.
#include "LvTest.h"

#include "VideoOutputWidgets.h"

#include <QPainter>
#include <QThread>

namespace {

// Left half red, right half blue.
QImage halves()
{
    // The 2:1 shape makes a quarter turn change the fitted size, and the two colours show which
    // way the picture was turned.
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is returned.
    QPainter(&image).fillRect(0, 0, 40, 40, Qt::red);
    return image;
}

QImage shot(RasterVideoOutput &output)
{
    // grab() renders the widget without it being shown; the fixed format lets the pixel checks
    // compare plain opaque colours.
    return output.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Marks the middle of the rect it is given. For 100 x 100 at the origin, center() is (49, 49), so
// the square covers 47 to 51 both ways and includes the pixel (50, 50) checked below.
struct Text : VideoOverlay
{
    void paint(QPainter &painter, const QRect &rect) override { painter.fillRect(rect.center().x() - 2, rect.center().y() - 2, 5, 5, Qt::green); }
};

} // namespace

class TstVideoOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesTheTurnedPicture_data()
    {
        QTest::addColumn<int>("clipTurn");
        QTest::addColumn<int>("userTurn");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("blueAt");
        // In a 200 x 200 output: 80 x 40 fits as 200 x 100, turned as 100 x 200.
        QTest::newRow("as stored") << 0 << 0 << QPoint(50, 100) << QPoint(150, 100);
        // Clockwise, the left edge becomes the top, so red lies above blue.
        QTest::newRow("clip turned clockwise") << 90 << 0 << QPoint(100, 50) << QPoint(100, 150);
        // The two turns add up: 90 - 90 = 0, the same result as the first row.
        QTest::newRow("user turns back") << 90 << -90 << QPoint(50, 100) << QPoint(150, 100);
        QTest::newRow("user turns anticlockwise") << 0 << -90 << QPoint(100, 150) << QPoint(100, 50);
    }
    void placesTheTurnedPicture()
    {
        QFETCH(int, clipTurn);
        QFETCH(int, userTurn);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        RasterVideoOutput output;
        output.resize(200, 200);
        output.postFrame(MediaFrame::fromImage(halves(), 0, clipTurn));
        // Set after the frame was posted, so the turn has to apply to a picture the output already
        // holds.
        output.setOrientation(userTurn);
        const QImage image = shot(output);
        QCOMPARE(QColor(image.pixel(redAt)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(blueAt)), QColor(Qt::blue));
        // Outside the fitted picture: black bars.
        const QRect placed = output.displayRect(output.size());
        // The rows add up to 0, 90, 0 and -90; a quarter turn either way swaps the fitted width
        // and height.
        QCOMPARE(placed.size(), clipTurn + userTurn == 0 || clipTurn + userTurn == 180 ? QSize(200, 100) : QSize(100, 200));
        // The picture covers 50 to 149 on its short axis, so this corner lies in a bar whichever
        // way it is turned.
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::black));
    }

    void aspectModeFillsOrKeepsTheRatio()
    {
        RasterVideoOutput output;
        output.resize(200, 200);
        output.postFrame(MediaFrame::fromImage(halves(), 0, 0));
        QCOMPARE(output.outAspectRatioMode(), VideoOutput::VideoAspectRatio);
        QCOMPARE(QColor(shot(output).pixel(10, 10)), QColor(Qt::black));
        output.setOutAspectRatioMode(VideoOutput::RendererAspectRatio);
        QCOMPARE(output.displayRect(output.size()), QRect(0, 0, 200, 200));
        // Stretched over the full square, red takes x from 0 to 99, so the point that was in the
        // upper bar is now red.
        QCOMPARE(QColor(shot(output).pixel(10, 10)), QColor(Qt::red));
    }

    void colourAdjustments()
    {
        RasterVideoOutput output;
        QImage grey(8, 8, QImage::Format_RGB32);
        grey.fill(QColor(100, 100, 100));
        output.postFrame(MediaFrame::fromImage(grey, 0, 0));
        QCOMPARE(output.adjustedImage().pixel(0, 0), qRgb(100, 100, 100));
        QVERIFY(output.setBrightness(0.2));
        // Brightness adds a share of the full range: 100 + 0.2 * 255 = 151.
        QCOMPARE(output.adjustedImage().pixel(0, 0), qRgb(151, 151, 151));
        // Each adjustment goes back to 0 before the next is tried, otherwise their effects would
        // mix in the expected values.
        output.setBrightness(0);
        output.setContrast(-1); // everything to mid-grey
        QCOMPARE(output.adjustedImage().pixel(0, 0), qRgb(128, 128, 128));
        output.setContrast(0);

        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(QColor(200, 0, 0));
        // Grey has no saturation or hue to change, so the remaining checks need a coloured frame.
        output.postFrame(MediaFrame::fromImage(red, 0, 0));
        output.setSaturation(-1); // grey of the same luma
        const QRgb g = output.adjustedImage().pixel(0, 0);
        QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
        // Only red contributes: 200 * 0.2126 = 42.52, rounded to 43, with one step allowed for
        // rounding.
        QVERIFY(std::abs(qRed(g) - qRound(200 * 0.2126)) <= 1);
        output.setSaturation(0);
        output.setHue(2.0 / 3.0); // a third of a turn: red becomes green, as hue wheels go
        QRgb h = output.adjustedImage().pixel(0, 0);
        QVERIFY2(qGreen(h) > 150 && qRed(h) < 30 && qBlue(h) < 30, qPrintable(QColor(h).name()));
        // The value replaces the earlier hue; if it were added, the two turns would cancel and
        // leave red.
        output.setHue(-2.0 / 3.0); // and the other way, blue
        h = output.adjustedImage().pixel(0, 0);
        QVERIFY2(qBlue(h) > 150 && qRed(h) < 30 && qGreen(h) < 30, qPrintable(QColor(h).name()));
    }

    void overlayAndFramesFromAnotherThread()
    {
        RasterVideoOutput output;
        output.resize(100, 100);
        Text text;
        output.setOverlay(&text);
        QThread *thread = QThread::create([&output] {
            output.postFrame(MediaFrame::fromImage(halves(), 7, 0));
        });
        thread->start();
        // Waiting keeps the captured reference valid and lets the thread be deleted once it has
        // finished. It also blocks this thread's event handling, so the frame read next must have
        // been stored by postFrame() itself.
        thread->wait();
        delete thread;
        QCOMPARE(output.currentFrame().pts(), qint64(7));
        QCOMPARE(QColor(shot(output).pixel(50, 50)), QColor(Qt::green));
        output.clearFrame();
        QVERIFY(output.currentFrame().isNull());
        // With the frame shown this point would be red, and it lies outside the green square, so
        // black means the picture is gone.
        QCOMPARE(QColor(shot(output).pixel(20, 50)), QColor(Qt::black));
    }
};

LV_TEST_CLASS(TstVideoOutput)
#include "tst_videooutput.moc"
