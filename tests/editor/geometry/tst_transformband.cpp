// The free-transform band and its canvas as the user drags them: the drag rules of
// distort, perspective and skew, convexity, the warp handles, the shape kept or laid
// out anew, the maps it reports and takes, and the canvas's fitted zoom.
#include "LvTest.h"

#include "EditorTabDoubles.h"

#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "GraphicsImageItem.h"
#include "GraphicsView.h"

#include <QSignalSpy>
#include <QTimer>

namespace TransformBandTest {

QImage plainImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

// A canvas of 1000 x 800 on screen with the band laid out on a working image.
struct Canvas
{
    explicit Canvas(const QSize &working = QSize(100, 100))
    {
        widget.resize(1000, 800);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.orgSize = working;
        widget.setImage(plainImage(working));
    }
    EditorTransformRubberBand *band() const { return widget.rubberBand(); }
    GraphicsView *view() const { return widget.view(); }
    QPoint screen(const QPointF &scene) const { return view()->mapFromScene(scene); }
    void press(const QPointF &at)
    {
        QTest::mousePress(view()->viewport(), Qt::LeftButton, Qt::NoModifier, screen(at));
    }
    void moveTo(const QPointF &at)
    {
        QWidget *port = view()->viewport();
        const QPoint p = screen(at);
        QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
    void release(const QPointF &at)
    {
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, Qt::NoModifier, screen(at));
    }
    void drag(const QPointF &from, const QPointF &to)
    {
        press(from);
        moveTo(to);
        release(to);
    }
    QVector<QPointF> corners() const
    {
        return {band()->corner(0), band()->corner(1), band()->corner(2), band()->corner(3)};
    }
    EditorTransformPreviewWidget widget;
};

const QVector<QPointF> kRectCorners = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};

} // namespace TransformBandTest

using namespace TransformBandTest;

class TstTransformBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void canvasMapsSceneUnitsOntoWholePixels()
    {
        Canvas c;
        QCOMPARE(c.view()->zoom(), 1.0);
        QCOMPARE(c.view()->mapToScene(c.screen(QPointF(-50, -50))), QPointF(-50, -50));
        QCOMPARE(c.corners(), kRectCorners);
    }

    void cornerDragsOfPerspectiveAndSkew_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QVector<QPointF>>("expected"); // TL, TR, BR, BL
        QTest::newRow("perspective right") << 1 << QPointF(10, 0)
                                           << QVector<QPointF>{{-40, -50}, {40, -50}, {50, 50}, {-50, 50}};
        QTest::newRow("skew right") << 2 << QPointF(10, 0)
                                    << QVector<QPointF>{{-40, -50}, {50, -50}, {50, 50}, {-50, 50}};
        // Equal weights follow the vertical edge.
        QTest::newRow("perspective diagonal") << 1 << QPointF(10, 10)
                                              << QVector<QPointF>{{-50, -40}, {50, -50}, {50, 50}, {-50, 40}};
        QTest::newRow("skew diagonal") << 2 << QPointF(10, 10)
                                       << QVector<QPointF>{{-50, -40}, {50, -50}, {50, 50}, {-50, 50}};
        QTest::newRow("perspective mostly down") << 1 << QPointF(3, 12)
                                                 << QVector<QPointF>{{-50, -38}, {50, -50}, {50, 50}, {-50, 38}};
    }
    void cornerDragsOfPerspectiveAndSkew()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, by);
        QFETCH(QVector<QPointF>, expected);
        Canvas c;
        c.widget.setMode(mode);
        QSignalSpy changed(&c.widget, &EditorTransformPreviewWidget::changed);
        QSignalSpy commits(&c.widget, &EditorTransformPreviewWidget::commit);
        c.drag(QPointF(-50, -50), QPointF(-50, -50) + by);
        QCOMPARE(c.corners(), expected);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(commits.count(), 1);
        QVERIFY(c.band()->canTransform());
    }

    void distortCornerLandsAtPointerLessTheGrabOffset()
    {
        Canvas c;
        // Pressed 3 to the right of the corner: the corner goes to the pointer minus
        // (corner - press), 3 to the right of the pointer.
        c.drag(QPointF(-47, -50), QPointF(-20, -30));
        QCOMPARE(c.corners(), (QVector<QPointF>{{-17, -30}, {50, -50}, {50, 50}, {-50, 50}}));
    }

    void distortEdgesMoveOnlyAlongTheirAxis()
    {
        Canvas c;
        QSignalSpy changed(&c.widget, &EditorTransformPreviewWidget::changed);
        c.drag(QPointF(0, -50), QPointF(20, -50));
        c.drag(QPointF(-50, 0), QPointF(-50, 20));
        QCOMPARE(c.corners(), kRectCorners);
        QCOMPARE(changed.count(), 0);
        c.drag(QPointF(0, -50), QPointF(7, -40));
        c.drag(QPointF(-50, 5), QPointF(-44, 9)); // the left edge's middle is now at y = 5
        QCOMPARE(c.corners(), (QVector<QPointF>{{-44, -40}, {50, -40}, {50, 50}, {-44, 50}}));
    }

    void foldedShapeCannotTransform()
    {
        Canvas c;
        c.widget.setKeepOriginal(false);
        QCOMPARE(c.band()->clearWindow(), c.band()->boundary().toRect());
        // Distort decides on release.
        c.press(QPointF(-50, -50));
        c.moveTo(QPointF(70, 70));
        QVERIFY(c.band()->canTransform());
        c.release(QPointF(70, 70));
        QVERIFY(!c.band()->canTransform());
        QVERIFY(!c.widget.parameters().value("transformParameters").toMap().value("canTransform").toBool());
        // The clear window falls back to the image's own rectangle.
        QCOMPARE(c.band()->clearWindow(), QRect(-49, -49, 100, 100));

        // Perspective and skew decide at every step.
        for (int mode : {1, 2}) {
            Canvas s;
            s.widget.setMode(mode);
            s.press(QPointF(50, -50));
            s.moveTo(QPointF(-90, -50));
            QVERIFY2(!s.band()->canTransform(), qPrintable(QString::number(mode)));
            s.release(QPointF(-90, -50));
            QVERIFY(!s.band()->canTransform());
        }
    }

    void shapeIsKeptUnlessItsTopLeftIsAtTheOrigin()
    {
        Canvas c;
        c.drag(QPointF(50, 50), QPointF(60, 55));
        c.widget.setImage(plainImage(QSize(140, 120)));
        QCOMPARE(c.band()->corner(2), QPointF(60, 55));
        // A top-left corner left exactly at (0, 0) counts as never laid out.
        c.drag(QPointF(-50, -50), QPointF(0, 0));
        QCOMPARE(c.band()->corner(0), QPointF(0, 0));
        c.widget.setImage(plainImage(QSize(140, 120)));
        QCOMPARE(c.corners(), kRectCorners);
    }

    void warpHandleJumpsUnderThePointer()
    {
        Canvas c;
        c.widget.setMode(3);
        const QPointF handle = c.band()->getWarpControlPoint(8); // the top edge's first third
        QVERIFY(qAbs(handle.x() + 50.0 / 3) < 1 && qAbs(handle.y() + 50) < 1);
        c.press(handle + QPointF(2, 2));
        c.moveTo(QPointF(-10, -62));
        const QPointF now = c.band()->getWarpControlPoint(8);
        QVERIFY2(qAbs(now.x() + 10) <= 1 && qAbs(now.y() + 62) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(now.x()).arg(now.y())));
        c.release(QPointF(-10, -62));
        const QPointF offset = c.widget.parameters().value("transformParameters").toMap().value("warptop1").toPointF();
        QVERIFY(qAbs(offset.y() + 12) <= 1);
        // The corners of the quadrilateral stay.
        QCOMPARE(c.corners(), kRectCorners);
    }

    void parametersAndTheirPlacementOnAnotherRect()
    {
        Canvas c;
        c.drag(QPointF(5, 0), QPointF(15, 4)); // the move drag, from inside the shape
        const QVariantMap map = c.widget.parameters().value("transformParameters").toMap();
        QStringList keys{"mode", "rect", "topLeft", "topRight", "bottomLeft", "bottomRight", "warptopleft",
                         "warptopright", "warpbottomright", "warpbottomleft", "warpleft1", "warpleft2",
                         "warpright1", "warpright2", "warptop1", "warptop2", "warpbottom1", "warpbottom2",
                         "warpList", "center", "angle", "canTransform"};
        QStringList got = map.keys();
        keys.sort();
        got.sort();
        QCOMPARE(got, keys);
        QCOMPARE(map.value("center").toPointF(), QPointF(60, 54));
        QCOMPARE(map.value("rect").toRectF(), QRectF(-50, -50, 100, 100));
        QCOMPARE(c.widget.parameters().value("size").toSizeF(), QSizeF(100, 100));

        // Drawn on a rect twice as large: centre and angle at half the distance.
        c.band()->setParameters({{"mode", 1},
                                 {"rect", QRectF(-100, -100, 200, 200)},
                                 {"center", QPointF(110, 130)},
                                 {"angle", 0.0}});
        QCOMPARE(c.band()->pos(), QPointF(5, 15));
        QCOMPARE(c.band()->mode(), 1);
    }

    void zoomKeepsImageAndHandlesInView()
    {
        Canvas c(QSize(400, 300));
        QCOMPARE(c.view()->zoom(), 1.0);
        // A corner dragged far out: the next result refits so that it stays in view.
        c.drag(QPointF(200, 150), QPointF(480, 260));
        c.widget.setImage(plainImage(QSize(1000, 300)));
        const double zoom = c.view()->zoom();
        QVERIFY(zoom < 1.0);
        QVERIFY(zoom <= 0.95 + 1e-9);
        const QRect port = c.view()->viewport()->rect();
        for (const QPointF &corner : c.corners())
            QVERIFY(port.contains(c.screen(corner)));
        QVERIFY(port.contains(c.screen(QPointF(-500, -150))) && port.contains(c.screen(QPointF(499, 149))));

        // A smaller view refits at once.
        c.widget.resize(500, 400);
        QVERIFY(LvTest::waitFor([&] { return c.view()->zoom() < zoom; }));
    }

    void previewImageAndBandLeaveTheShape()
    {
        Canvas c;
        c.drag(QPointF(-50, -50), QPointF(-45, -40));
        c.band()->shortTimer()->stop();
        const QVector<QPointF> shape = c.corners();
        c.widget.setPreviewImage(plainImage(QSize(300, 200)), true);
        QCOMPARE(c.corners(), shape);
        QVERIFY(!c.band()->shortTimer()->isActive());
        QCOMPARE(c.widget.imageItem()->image().size(), QSize(300, 200));

        // setBand only moves the band back.
        c.drag(QPointF(5, 0), QPointF(17, 6));
        QCOMPARE(c.band()->pos(), QPointF(12, 6));
        c.widget.setBand({{"topLeft", QPointF(-1, -1)}});
        QCOMPARE(c.band()->pos(), QPointF(0, 0));
        QCOMPARE(c.corners(), shape);

        // A new working result flashes the handles.
        c.widget.setImage(plainImage(QSize(100, 100)));
        QVERIFY(c.band()->shortTimer()->isActive());
    }
};

LV_TEST_CLASS(TstTransformBand)
#include "tst_transformband.moc"
