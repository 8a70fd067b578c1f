// The 3D panels' preview driven by the mouse on its view: the fit rule, the band
// over the shown image, drags that report their direction once on release, the
// open hand of a button-less move, and when the line shows.
#include "LvTest.h"

#include "Editor3DPreviewWdiget.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

namespace {

QImage preview3dImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(90, 120, 200));
    return image;
}

// A press at the first scene point, moves with the button held, a release at the last.
void preview3dDrag(Editor3DPreviewWdiget &preview, const QList<QPointF> &points)
{
    GraphicsView *view = preview.view();
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(points.first()));
    for (int i = 1; i + 1 < points.size(); ++i) {
        const QPoint at = view->mapFromScene(points.at(i));
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(points.last()));
}

} // namespace

class TestPreview3d : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsItsView()
    {
        Editor3DPreviewWdiget preview;
        preview.setImage(preview3dImage(500, 400));
        preview.fitScale(QSize(1000, 800));
        QCOMPARE(preview.view()->zoom(), 1.0);
        preview.setImage(preview3dImage(2000, 1000));
        preview.fitScale(QSize(1000, 800));
        QCOMPARE(preview.view()->zoom(), 0.475);
        // No other zoom is taken.
        preview.view()->setZoom(0.9);
        QCOMPARE(preview.view()->zoom(), 0.475);
        // A resize of the view refits.
        preview.resize(500, 400);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QSize port = preview.view()->size();
        QCOMPARE(preview.view()->zoom(), std::min(port.width() / 2000.0, port.height() / 1000.0) * 0.95);
        // Swapping the shown image for compare keeps the fit and the band.
        preview.setPreviewImage(preview3dImage(2000, 1000), false);
        QCOMPARE(preview.parameters().value("size").toSizeF(), QSizeF(2000, 1000));
    }

    void bandCoversTheImage()
    {
        Editor3DPreviewWdiget preview;
        // Before any image: no size, no direction, and the mouse is left alone.
        QCOMPARE(preview.parameters().value("size").toSizeF(), QSizeF(0, 0));
        QCOMPARE(preview.parameters().value("direction").toPointF(), QPointF(0, 0));
        QSignalSpy commits(&preview, &Editor3DPreviewWdiget::commit);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButtons(Qt::LeftButton);
        press.setAccepted(false);
        preview.sceneMouseEvent(&press);
        QVERIFY(!press.isAccepted());
        QCOMPARE(commits.count(), 0);

        preview.setImage(preview3dImage(5, 3));
        QCOMPARE(preview.overlay()->boundingRect(), QRectF(-2, -1, 5, 3));
        QCOMPARE(preview.parameters().value("size").toSizeF(), QSizeF(5, 3));
    }

    void dragsReportTheirDirection()
    {
        Editor3DPreviewWdiget preview;
        preview.resize(1000, 800);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setImage(preview3dImage(500, 400));
        QCOMPARE(preview.view()->zoom(), 1.0);
        QSignalSpy commits(&preview, &Editor3DPreviewWdiget::commit);
        preview3dDrag(preview, {QPointF(10, 10), QPointF(30, 5), QPointF(40, 0), QPointF(45, -5)});
        QCOMPARE(commits.count(), 1);
        // From the press to the last move; the release point is not counted.
        QCOMPARE(preview.parameters().value("direction").toPointF(), QPointF(30, -10));
        preview3dDrag(preview, {QPointF(-20, 7), QPointF(-20, 7)});
        QCOMPARE(commits.count(), 2);
        QCOMPARE(preview.parameters().value("direction").toPointF(), QPointF(0, 0));

        // A move with no button: the open hand, and the event is the scene's.
        QGraphicsSceneMouseEvent hover(QEvent::GraphicsSceneMouseMove);
        hover.setScenePos(QPointF(3, 3));
        hover.setAccepted(false);
        preview.sceneMouseEvent(&hover);
        QVERIFY(!hover.isAccepted());
        QCOMPARE(preview.view()->viewport()->cursor().shape(), Qt::OpenHandCursor);
    }

    void lineShowsWhilePressedAndSeen()
    {
        Editor3DPreviewWdiget preview;
        preview.setImage(preview3dImage(200, 100));
        Editor3DRubberBand *band = preview.overlay()->rubberBand();
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButtons(Qt::LeftButton);
        preview.sceneMouseEvent(&press);
        // Within 2 s of the image, pressed: shown even without the pointer over the view.
        QVERIFY(band->isLineShown());
        QTest::qWait(2200);
        QVERIFY(!band->isLineShown());
        preview.viewEnterEvent(nullptr);
        QVERIFY(band->isLineShown());
        preview.viewLeaveEvent(nullptr);
        QVERIFY(!band->isLineShown());
        preview.viewEnterEvent(nullptr);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        preview.sceneMouseEvent(&release);
        QVERIFY(!band->isLineShown());
        // A new image re-arms the 2 s window, but only a press draws.
        preview.viewLeaveEvent(nullptr);
        preview.setImage(preview3dImage(200, 100));
        QVERIFY(!band->isLineShown());
    }
};

LV_TEST_CLASS(TestPreview3d)
#include "tst_preview3d.moc"
