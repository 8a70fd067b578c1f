// The stretch band and its preview as the user drags them: default lines, the gap
// and the image edges that hold the lines, dragging the band, the maps it reports
// and takes, and the preview's fitted zoom.
#include "LvTest.h"

#include "EditorTabDoubles.h"

#include "EditorStretchPreviewWidget.h"
#include "EditorStretchRubberBand.h"
#include "GraphicsView.h"

#include <QGraphicsScene>
#include <QSignalSpy>

#include <memory>

namespace StretchBandTest {

// A preview of 1000 x 800 on screen showing an image of the given size.
struct Preview
{
    explicit Preview(const QSize &imageSize)
    {
        widget.resize(1000, 800);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        widget.setImage(image);
    }
    EditorStretchRubberBand *band() const { return widget.rubberBand(); }
    GraphicsView *view() const { return widget.view(); }
    QVariantMap map() const { return band()->parameters(); }
    void setZoom(double zoom)
    {
        view()->setZoomRange(zoom, zoom);
        view()->setZoom(zoom);
    }
    QPoint screen(const QPointF &scene) const { return view()->mapFromScene(scene); }
    // A press at the first scene point, moves with the button held, a release.
    void drag(const QList<QPointF> &scenePoints, const QPoint &screenShift = QPoint())
    {
        QWidget *port = view()->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, screen(scenePoints.first()) + screenShift);
        for (int i = 1; i < scenePoints.size(); ++i) {
            const QPoint at = screen(scenePoints.at(i)) + screenShift;
            QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, screen(scenePoints.last()) + screenShift);
    }
    EditorStretchPreviewWidget widget;
};

} // namespace StretchBandTest

using namespace StretchBandTest;

class TstStretchBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void defaultLinesLieAtTheSixths()
    {
        Preview p(QSize(600, 300));
        const QVariantMap map = p.map();
        QCOMPARE(map.value("bottomPoint").toDouble(), 50.0);
        QCOMPARE(map.value("topPoint").toDouble(), -50.0);
        QCOMPARE(map.value("rightPoint").toDouble(), 100.0);
        QCOMPARE(map.value("leftPoint").toDouble(), -100.0);
        QCOMPARE(map.value("center").toPointF(), QPointF(300, 150));
        QCOMPARE(map.value("rect").toRectF(), QRectF(-300, -150, 600, 300));
        QVERIFY(!map.contains("lastHandle"));
    }

    void modeOneKeepsAGapOfSixteenScreenPixels()
    {
        Preview p(QSize(600, 300));
        p.setZoom(0.5);
        QSignalSpy changed(&p.widget, &EditorStretchPreviewWidget::changed);
        // H1 (at scene y -50) dragged far below H2 (at 50).
        p.drag({QPointF(0, -50), QPointF(0, 0), QPointF(0, 140)});
        QCOMPARE(p.band()->h1(), -50.0 + 32);
        QVERIFY(changed.count() >= 1);
        // V2 (at scene x 100) dragged far left of V1.
        p.drag({QPointF(100, 0), QPointF(-250, 0)});
        QCOMPARE(p.band()->v2(), 100.0 - 32);
        // The last line dragged is reported with its value at the press.
        QCOMPARE(p.map().value("lastHandle").toInt(), 4);
        QCOMPARE(p.map().value("lastPoint").toDouble(), -100.0);
    }

    void modesTwoAndThreeLetThePairsCross()
    {
        Preview p(QSize(600, 300));
        p.widget.setMode(2);
        p.drag({QPointF(0, -50), QPointF(0, 100)});
        QCOMPARE(p.band()->h1(), -100.0);
        // H1 now lies below H2: the upper line is H2.
        QCOMPARE(p.map().value("bottomPoint").toDouble(), -50.0);
        QCOMPARE(p.map().value("topPoint").toDouble(), -100.0);
        QVERIFY(!p.map().contains("lastHandle"));
        // Vertical lines are not offered in mode 2.
        p.drag({QPointF(-100, 0), QPointF(-200, 0)});
        QCOMPARE(p.band()->v1(), 100.0);

        p.widget.setMode(3);
        p.drag({QPointF(-100, 0), QPointF(200, 0)});
        QCOMPARE(p.band()->v1(), -200.0);
        QCOMPARE(p.map().value("rightPoint").toDouble(), -100.0);
        QCOMPARE(p.map().value("leftPoint").toDouble(), -200.0);
    }

    void linesStayOnTheImageAtEveryZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("2") << 2.0;
    }
    void linesStayOnTheImageAtEveryZoom()
    {
        QFETCH(double, zoom);
        Preview p(QSize(600, 300));
        p.setZoom(zoom);
        p.view()->centerOn(0, 0);
        // Out over the top and out over the right: the line stops on the edge.
        p.drag({QPointF(0, -50), QPointF(0, -5000)});
        QCOMPARE(p.band()->h1(), 150.0);
        p.view()->centerOn(0, 0);
        p.drag({QPointF(100, 10), QPointF(5000, 10)});
        QCOMPARE(p.band()->v2(), -300.0);
    }

    void bandDragStopsAtTheImageEdge()
    {
        Preview p(QSize(600, 300));
        // Between both pairs: the band moves both ways, until its outer lines reach the edges.
        p.drag({QPointF(0, 0), QPointF(40, 30), QPointF(2000, 2000)});
        const QVariantMap map = p.map();
        const QPointF c = map.value("center").toPointF();
        QCOMPARE(c.y() - map.value("topPoint").toDouble(), 300.0);
        QCOMPARE(c.x() - map.value("leftPoint").toDouble(), 600.0);
        // The band drag leaves no last line behind.
        QVERIFY(!map.contains("lastHandle"));
        // Between the horizontal lines only: the band moves only up and down.
        Preview q(QSize(600, 300));
        q.drag({QPointF(250, 0), QPointF(150, -20)});
        QCOMPARE(q.map().value("center").toPointF(), QPointF(300, 130));
    }

    void aLineKeepsItsDistanceFromThePointer()
    {
        Preview p(QSize(600, 300));
        // 4 screen pixels below H1, dragged 30 pixels down.
        p.drag({QPointF(0, -50), QPointF(0, -20)}, QPoint(0, 4));
        QCOMPARE(p.band()->h1(), 20.0);
    }

    void everyReleaseCommits()
    {
        Preview p(QSize(600, 300));
        QSignalSpy commit(&p.widget, &EditorStretchPreviewWidget::commit);
        QSignalSpy changed(&p.widget, &EditorStretchPreviewWidget::changed);
        const QVariantMap before = p.map();
        p.drag({QPointF(250, 120)});
        QCOMPARE(commit.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(p.map(), before);
    }

    void setBandPlacesTheLinesOnImageRows()
    {
        Preview p(QSize(600, 300));
        const QVariantMap rows{{"dsty1", 40.0}, {"dsty2", 260.0}, {"dstx1", 60.0}, {"dstx2", 500.0}};
        p.widget.setMode(2);
        p.widget.setBand(rows);
        QCOMPARE(p.band()->h1(), 110.0);
        QCOMPARE(p.band()->h2(), -110.0);
        QCOMPARE(p.band()->v1(), 100.0);
        QVariantMap all = rows;
        all["update"] = true;
        p.widget.setBand(all);
        QCOMPARE(p.band()->v1(), 240.0);
        QCOMPARE(p.band()->v2(), -200.0);
        const QVariantMap map = p.map();
        QCOMPARE(map.value("center").toPointF().y() - map.value("bottomPoint").toDouble(), 40.0);
    }

    void setParametersRestoresABandOnAnotherSize()
    {
        Preview p(QSize(600, 300));
        p.drag({QPointF(0, 0), QPointF(20, 10)});
        const QVariantMap saved = p.map();
        Preview q(QSize(1200, 600));
        q.band()->setParameters(saved);
        QCOMPARE(q.band()->h1(), 100.0);
        QCOMPARE(q.map().value("center").toPointF(), QPointF(640, 320));
    }

    void previewFitsTheImage_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("zoom");
        QTest::newRow("small at 100 %") << QSize(400, 300) << 1.0;
        QTest::newRow("large fitted") << QSize(4000, 3000) << 0.2375;
    }
    void previewFitsTheImage()
    {
        QFETCH(QSize, image);
        QFETCH(double, zoom);
        Preview p(image);
        QCOMPARE(p.view()->size(), QSize(1000, 800));
        QCOMPARE(p.view()->zoom(), zoom);
        // No zooming by the user.
        p.view()->setZoom(zoom * 3);
        QCOMPARE(p.view()->zoom(), zoom);
        // Resizing refits at once.
        p.widget.resize(500, 400);
        QCoreApplication::processEvents();
        QCOMPARE(p.view()->zoom(), std::min(1.0, 0.95 * std::min(500.0 / image.width(), 400.0 / image.height())));
    }

    void previewImageKeepsTheBand()
    {
        Preview p(QSize(600, 300));
        p.drag({QPointF(0, -50), QPointF(0, -80)});
        const double h1 = p.band()->h1();
        QImage other(4000, 2000, QImage::Format_ARGB32_Premultiplied);
        other.fill(Qt::red);
        p.widget.setPreviewImage(other, false);
        QCOMPARE(p.view()->zoom(), 0.2375);
        QCOMPARE(p.band()->h1(), h1);
        QCOMPARE(p.widget.image().size(), other.size());
        // A new image resets the band.
        p.widget.setImage(other);
        QCOMPARE(p.band()->h1(), 2000.0 / 6);
    }

    void emptyPreviewReportsNoSize()
    {
        EditorStretchPreviewWidget widget;
        QCOMPARE(widget.parameters().value("size").toSizeF(), QSizeF(0, 0));
        QCOMPARE(widget.parameters().value("mode").toString(), QStringLiteral("shape"));
    }

    void cursorsComeFromTheTheme()
    {
        EditorStretchRubberBand band;
        const QCursor horizontal = band.customCursor(Qt::SizeVerCursor);
        const QCursor vertical = band.customCursor(Qt::SizeHorCursor);
        QVERIFY(!horizontal.pixmap().isNull());
        QVERIFY(!band.customCursor(Qt::CrossCursor).pixmap().isNull());
        // The vertical-line cursor is the horizontal one turned a quarter.
        const QImage a = horizontal.pixmap().toImage();
        const QImage b = vertical.pixmap().toImage();
        QCOMPARE(a.size(), b.size());
        QVERIFY(a != b);
        QCOMPARE(horizontal.hotSpot(), QPoint(a.width() / 2, a.height() / 2) / horizontal.pixmap().devicePixelRatio());
    }
};

LV_TEST_CLASS(TstStretchBand)
#include "tst_stretchband.moc"
