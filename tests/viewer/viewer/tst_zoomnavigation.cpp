/*
 * Checks a ZoomNavigation's geometry, signals and painting against hand-computed numbers, using
 * synthetic mouse events and signal spies. Apart from initTestCase() and drawing_data(), each slot
 * builds its own Setup and fills it with make(), so no widget state carries over between tests.
 * The expected values rest on a 102 x 102 navigator whose 100 x 100 thumbnail area starts at (1,
 * 1). A content point becomes a widget pixel by subtracting the content origin, multiplying by the
 * scale, then adding the centring offset and that 1 pixel.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "ZoomNavigation.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>

namespace {

// Delivers the event synchronously, so spies can be checked on the next line without running the
// event loop. The held buttons describe the state after the event: a release carries none, while a
// press or a move carries the left one.
void mouseZoomnavigation(QWidget *widget, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QImage filled(QSize size, QColor color)
{
    // A new QImage has uninitialised pixels, so the fill is what makes the picture predictable.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Pixels inside the drawing's background that are nearly white: the frame and lines.
int whitePixels(const QImage &image)
{
    // The loops skip a 2 pixel margin on each side, so the widget's outermost pixels never count.
    // All three channels must exceed 200, which rules out a dark blue thumbnail (0, 0, 128).
    int count = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TstZoomNavigation : public QObject
{
    Q_OBJECT

    struct Setup
    {
        // QWidget cannot be copied, so make() fills a Setup by reference instead of returning one.
        QWidget host;
        ZoomNavigation *navigation = nullptr;
        ZoomNavigation_Widget *drawing = nullptr;
    };

    // A navigator in a shown 800 x 600 host, anchored at (500, 400).
    void make(Setup &s)
    {
        s.host.resize(800, 600);
        s.navigation = new ZoomNavigation(&s.host);
        s.navigation->setAnchorPoint(500, 400);
        // A child's isVisible() is true only while its ancestors are shown, so the visibility
        // checks need the host on screen.
        s.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.host));
        s.drawing = s.navigation->findChild<ZoomNavigation_Widget *>();
        QVERIFY(s.drawing);
    }

private Q_SLOTS:
    // Runs once before the tests; if the bundle does not load, Qt Test runs none of them.
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }

    // Expanded with the defaults the navigator's bottom-right corner is the anchor and
    // the toggle sits in its top-right corner; collapsed, only the button is left,
    // and presses do not drag.
    void geometryAndToggle()
    {
        Setup s;
        make(s);
        // 500 - 102 = 398 and 400 - 102 = 298: the anchor lies just past the last pixel.
        QCOMPARE(s.navigation->geometry(), QRect(398, 298, 102, 102));
        auto *holder = LvTest::child<QWidget>(s.navigation, "buttonHolder");
        auto *toggle = LvTest::child<CoIconButton>(s.navigation, "toggleButton");
        // QRect's right edge is inclusive, so 101 is the last column of a 102 pixel width.
        QCOMPARE(holder->geometry().topRight(), QPoint(101, 0));
        QCOMPARE(toggle->iconName(), QStringLiteral("common_navigation_toggle_right"));

        s.navigation->setContent(QRectF(0, 0, 4000, 1000), QRectF(2000, 0, 400, 1000), filled({400, 100}, Qt::red));
        QSignalSpy started(s.navigation, &ZoomNavigation::dragStarted);
        toggle->click();
        // Collapsing shrinks the widget to the holder's size but keeps the anchored corner, so the
        // top-left is the anchor minus that size.
        QCOMPARE(s.navigation->geometry(), QRect(QPoint(500 - holder->width(), 400 - holder->height()), holder->size()));
        QVERIFY(!s.drawing->isVisible());
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonPress, QPoint(1, 1));
        QCOMPARE(started.size(), 0);
        toggle->click();
        QCOMPARE(s.navigation->geometry(), QRect(398, 298, 102, 102));
        QVERIFY(s.drawing->isVisible());

        // With left and top alignment the anchor becomes the top-left corner, and the toggle icon
        // changes direction with it.
        s.navigation->setAnchorAlignment(Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(s.navigation->geometry(), QRect(500, 400, 102, 102));
        QCOMPARE(toggle->iconName(), QStringLiteral("common_navigation_toggle_left"));
    }

    // A 4000 x 1000 content: a 100 x 25 thumbnail centred at y 38.5 (scale 0.025); the
    // clip (2000, 0, 400, 1000) becomes (51, 38.5, 10, 25), 11 wide for hit tests; a
    // clip under 40 units still shows 1 pixel wide.
    void contentScale()
    {
        Setup s;
        make(s);
        s.navigation->setContent(QRectF(0, 0, 4000, 1000), QRectF(2000, 0, 400, 1000), filled({400, 100}, Qt::red));
        // The width limits the fit: 100 / 4000 = 0.025. The clip then starts at x = 1 + 2000 *
        // 0.025 = 51 and y = 1 + (100 - 25) / 2 = 38.5.
        QCOMPARE(s.navigation->scale(), 0.025);
        QCOMPARE(s.drawing->thumbnailSize(), QSizeF(100, 25));
        QCOMPARE(s.drawing->clipRect(), QRectF(51, 38.5, 10, 25));
        QCOMPARE(s.navigation->scaledClipRect(true), QRectF(51, 38.5, 11, 25));

        s.navigation->setClipRect(QRectF(2000, 0, 20, 1000));
        // 20 units scale to 0.5 pixel at x 51. Widening to 1 pixel keeps the centre at 51.25,
        // hence the left edge at 50.75.
        QCOMPARE(s.drawing->clipRect(), QRectF(50.75, 38.5, 1, 25));

        // The navigator reports the whole area offered to a thumbnail, while the drawing reports
        // the part left after fitting.
        QCOMPARE(s.navigation->thumbnailSize(), QSize(100, 100));
    }

    // Dragging by 10 widget pixels at scale 0.025 reports a clip moved by 400 units
    // (in content coordinates, offset included); the frame itself stays until the
    // owner sets it.
    void dragging()
    {
        Setup s;
        make(s);
        s.navigation->setContent(QRectF(100, 50, 4000, 1000), QRectF(2100, 50, 400, 1000), filled({400, 100}, Qt::red));
        QSignalSpy started(s.navigation, &ZoomNavigation::dragStarted);
        QSignalSpy moved(s.navigation, &ZoomNavigation::clipChanged);
        QSignalSpy finished(s.navigation, &ZoomNavigation::dragFinished);

        // x = 20 is left of the frame, which starts at 51, although y = 50 is within its height.
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonPress, QPoint(20, 50)); // outside the frame
        QCOMPARE(started.size(), 0);
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonRelease, QPoint(20, 50));

        mouseZoomnavigation(s.navigation, QEvent::MouseButtonPress, QPoint(56, 50));
        QCOMPARE(started.size(), 1);
        mouseZoomnavigation(s.navigation, QEvent::MouseMove, QPoint(66, 52));
        QCOMPARE(moved.size(), 1);
        // The move is (10, 2) pixels, or (400, 80) units, added to (2100, 50). The result reaches
        // down to 1130 while the content ends at 1050, so the reported clip is not confined to the
        // content.
        QCOMPARE(moved.last().at(0).toRectF(), QRectF(2500, 130, 400, 1000));
        QCOMPARE(s.drawing->clipRect(), QRectF(51, 38.5, 10, 25));
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonRelease, QPoint(66, 52));
        QCOMPARE(finished.size(), 1);
        // The frame has not followed the drag, so x = 66 is already beyond its hit area, which
        // ends at 62; the open hand is expected there too.
        QCOMPARE(s.drawing->cursor().shape(), Qt::OpenHandCursor);
    }

    // Drawing: the thumbnail with a white frame; a content 1 pixel wide as a line; an
    // empty content (a failed image) as the background alone, with nothing to drag.
    void drawing_data()
    {
        QTest::addColumn<QRectF>("content");
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<bool>("white");
        QTest::addColumn<bool>("draggable");
        QTest::newRow("thumbnail") << QRectF(0, 0, 400, 300) << QRectF(100, 100, 100, 100) << true << true;
        QTest::newRow("one pixel wide") << QRectF(0, 0, 1, 4000) << QRectF(0, 0, 1, 1000) << true << true;
        QTest::newRow("empty") << QRectF(0, 0, 0, 0) << QRectF(0, 0, 0, 0) << false << false;
    }
    // Runs once per row of drawing_data(); the QFETCH names and types must match the columns.
    void drawing()
    {
        QFETCH(QRectF, content);
        QFETCH(QRectF, clip);
        QFETCH(bool, white);
        QFETCH(bool, draggable);
        Setup s;
        make(s);
        // Keeps the image between 1 and 100 pixels per side, for example 1 x 4000 becomes 1 x 100.
        const QSize imageSize = content.size().toSize().expandedTo(QSize(1, 1)).boundedTo(QSize(100, 100));
        s.navigation->setContent(content, clip, content.isEmpty() ? QImage() : filled(imageSize, Qt::darkBlue));
        // Full opacity lets the white frame reach the grabbed picture unblended, so whitePixels()
        // can find it.
        s.drawing->setOpacity(1.0f);
        const QImage shot = s.drawing->grab().toImage();
        QCOMPARE(whitePixels(shot) > 0, white);
        QCOMPARE(s.navigation->scale() > 0, draggable);

        QSignalSpy started(s.navigation, &ZoomNavigation::dragStarted);
        QSignalSpy moved(s.navigation, &ZoomNavigation::clipChanged);
        // The hit-test rectangle is taken from the navigator, so the press lands on the frame for
        // each drawable row, even the very thin one.
        const QPoint inside = s.navigation->scaledClipRect(true).center().toPoint();
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonPress, inside);
        mouseZoomnavigation(s.navigation, QEvent::MouseMove, inside + QPoint(0, 5));
        QCOMPARE(started.size(), draggable ? 1 : 0);
        QCOMPARE(moved.size(), draggable ? 1 : 0);
        mouseZoomnavigation(s.navigation, QEvent::MouseButtonRelease, inside + QPoint(0, 5));
    }

    // A scene becomes the content with its own rectangle.
    void sceneContent()
    {
        Setup s;
        make(s);
        QGraphicsScene scene(QRectF(-200, -100, 400, 200));
        scene.addRect(QRectF(-200, -100, 200, 200), QPen(Qt::NoPen), QBrush(Qt::yellow));
        s.navigation->setContentFromScene(&scene, QRectF(-200, -100, 200, 200), true);
        QCOMPARE(s.navigation->contentRect(), QRectF(-200, -100, 400, 200));
        QCOMPARE(s.drawing->thumbnailSize(), QSizeF(100, 50));
        // The scale is 100 / 400 = 0.25. The clip starts at the scene's own origin, so only the 1
        // pixel edge and the vertical centring (100 - 50) / 2 = 25 remain, giving (1, 26).
        QCOMPARE(s.drawing->clipRect(), QRectF(1, 26, 50, 50));
    }

    // Hovering shows the toggle, the border and full opacity; leaving undoes them.
    void hover()
    {
        Setup s;
        make(s);
        auto *toggle = LvTest::child<CoIconButton>(s.navigation, "toggleButton");
        QVERIFY(!toggle->isVisible());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(s.navigation, &enter);
        QVERIFY(toggle->isVisible());
        QVERIFY(s.drawing->isBorderEnabled());
        // The toggle and border must change at once, but the opacity is polled because it may take
        // time to reach its target.
        QVERIFY(LvTest::waitFor([&] { return s.drawing->opacity() == 1.0f; }));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(s.navigation, &leave);
        QVERIFY(!toggle->isVisible());
        QVERIFY(!s.drawing->isBorderEnabled());
        QVERIFY(LvTest::waitFor([&] { return s.drawing->opacity() == 0.5f; }));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
LV_TEST_CLASS(TstZoomNavigation)
#include "tst_zoomnavigation.moc"
