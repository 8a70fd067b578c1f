// The selection frame of an object layer: which objects it selects, the handle ids
// on mirrored objects and the cursors they show, the frame around several objects,
// what it paints, the edits of the single selected object, when a change becomes a
// state change, and the resize cursors that turn with the object.
#include "LvTest.h"

#include "EditorObjectRubberBand.h"
#include "HandleDrawer.h"
#include "ObjectLayerFixture.h"

#include <QPainter>

using namespace ObjectLayerTest;

namespace
{

using Band = EditorObjectRubberBand;

// The band painted alone into a picture of the scene rectangle (-100, -100, 600, 500).
QImage paintedBand(Band *band)
{
    QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.translate(100, 100);
    painter.setTransform(band->sceneTransform(), true);
    band->paint(&painter, nullptr, nullptr);
    return image;
}

int alphaAt(const QImage &image, const QPointF &scenePos)
{
    return qAlpha(image.pixel(int(scenePos.x()) + 100, int(scenePos.y()) + 100));
}

// The most opaque pixel within one pixel of the point (a one-pixel line may fall
// on either side of a fractional coordinate).
int alphaNear(const QImage &image, const QPointF &scenePos)
{
    int most = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            most = std::max(most, alphaAt(image, scenePos + QPointF(dx, dy)));
    }
    return most;
}

// The extent of what an image covers.
QRect coveredRect(const QImage &image)
{
    QRect covered;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 128)
                covered |= QRect(x, y, 1, 1);
        }
    }
    return covered;
}

} // namespace

class TstRubberBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadBundle());
        QVERIFY(HandleDrawer(HandleDrawer::Small).radius() > 1);
    }

    void selectsVisibleObjectsInStackingOrder()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        RectObjectItem *lower = object(QPointF(100, 100));
        RectObjectItem *upper = object(QPointF(130, 110));
        RectObjectItem *hidden = object(QPointF(300, 200));
        layer->addItem(lower);
        layer->addItem(upper);
        layer->addItem(hidden);
        layer->setVisibilityOfItem(hidden, false);

        band->selectItems({ upper, hidden, lower });
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({ lower, upper }));
        band->selectItem(hidden, true);
        QVERIFY(band->selectedItems().isEmpty());
        QVERIFY(!band->isVisible());

        QSignalSpy changes(band, &Band::selectionChanged);
        band->selectItem(upper, true);
        band->selectItem(upper, false);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({ upper }));

        // The overlap belongs to the upper object; outside everything nothing changes.
        QVERIFY(band->selectItemAt(QPointF(120, 105), true));
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({ upper }));
        QVERIFY(band->selectItemAt(QPointF(60, 90), false));
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({ lower, upper }));
        QVERIFY(!band->selectItemAt(QPointF(20, 280), true));
        QCOMPARE(band->selectedItems().size(), 2);

        band->unselectItem(lower);
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({ upper }));
        band->setInteractive(false);
        QVERIFY(band->selectedItems().isEmpty());
        QVERIFY(!band->isVisible());
    }

    void mirroredObjectsTradeHandleIds()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        // Stored width negative: the visual left edge is the stored right edge.
        RectObjectItem *mirrored = object(QPointF(200, 150), QRectF(50, -25, -100, 50));
        layer->addItem(mirrored);
        QCOMPARE(band->findHandle(mirrored, QPointF(-50, 0)), int(Band::RightHandle));
        QCOMPARE(band->findHandle(mirrored, QPointF(50, 0)), int(Band::LeftHandle));
        QCOMPARE(band->findHandle(mirrored, QPointF(-50, -25)), int(Band::TopRightHandle));
        QCOMPARE(band->findHandle(mirrored, QPointF(0, -25)), int(Band::TopHandle));
        QCOMPARE(band->findHandle(mirrored, QPointF(10, 5)), int(Band::BodyHandle));
        QCOMPARE(band->findHandle(mirrored, QPointF(300, 5)), int(Band::NoHandle));

        // The visual top-left corner shows the falling diagonal, as an unflipped one.
        band->setHandleCursor(band->findHandle(mirrored, QPointF(-50, -25)), false);
        const QCursor shown = fixture.view.viewport()->cursor();
        QCOMPARE(shown.shape(), Qt::BitmapCursor);
        QCOMPARE(
            shown.pixmap().cacheKey(), band->customCursors().value(Qt::SizeFDiagCursor).pixmap().cacheKey());

        // Mirrored both ways the corners 5 and 10 trade places, the shapes stay.
        RectObjectItem *flipped = object(QPointF(200, 150), QRectF(50, 25, -100, -50));
        layer->addItem(flipped);
        QCOMPARE(band->findHandle(flipped, QPointF(-50, -25)), int(Band::BottomRightHandle));
        QCOMPARE(band->findHandle(flipped, QPointF(50, 25)), int(Band::TopLeftHandle));
        band->setHandleCursor(Band::BottomRightHandle, false);
        QCOMPARE(fixture.view.viewport()->cursor().pixmap().cacheKey(),
            band->customCursors().value(Qt::SizeFDiagCursor).pixmap().cacheKey());
        band->setHandleCursor(Band::BodyHandle, true);
        QCOMPARE(fixture.view.viewport()->cursor().shape(), Qt::ClosedHandCursor);

        // A line has its grips at its two ends only.
        RectObjectItem *line = object(QPointF(100, 100), QRectF(-40, -10, 80, 20), Qt::black, true);
        layer->addItem(line);
        QCOMPARE(band->findHandle(line, QPointF(-40, -10)), int(Band::TopLeftHandle));
        QCOMPARE(band->findHandle(line, QPointF(40, 10)), int(Band::BottomRightHandle));
        QCOMPARE(band->findHandle(line, QPointF(30, -5)), int(Band::BodyHandle));
        QCOMPARE(band->findExtraHandle(line, QPointF(100, 60)), int(Band::NoHandle));
    }

    void framesAndPaintsTheSelection()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        RectObjectItem *a = object(QPointF(100, 100), QRectF(-50, -25, 100, 50));
        RectObjectItem *b = object(QPointF(300, 200), QRectF(-40, -40, 80, 80));
        layer->addItem(a);
        layer->addItem(b);
        b->setRotation(30);

        // One object: its own pose, handles at its corners.
        band->selectItems({ a });
        QCOMPARE(band->pos(), a->pos());
        QCOMPARE(band->bandRect(), a->rect());
        QImage one = paintedBand(band);
        QVERIFY(alphaAt(one, QPointF(52, 77)) > 0);
        QVERIFY(alphaAt(one, QPointF(100, 77)) > 0);

        // Several: axis-aligned, 2 units beyond the turned boxes, no handles.
        band->selectItems({ a, b });
        QCOMPARE(band->rotation(), 0.0);
        const QRectF boxes = a->mapRectToScene(a->rect()).united(b->mapRectToScene(b->rect()));
        const QRectF frame = band->mapRectToScene(band->bandRect());
        QVERIFY(qAbs(frame.left() - (boxes.left() - 2)) < 1e-9);
        QVERIFY(qAbs(frame.right() - (boxes.right() + 2)) < 1e-9);
        QVERIFY(qAbs(frame.top() - (boxes.top() - 2)) < 1e-9);
        QVERIFY(qAbs(frame.bottom() - (boxes.bottom() + 2)) < 1e-9);
        const QImage several = paintedBand(band);
        QCOMPARE(alphaAt(several, QPointF(52, 77)), 0);
        QVERIFY(alphaNear(several, frame.topLeft() + QPointF(0, 20)) > 0);
        QCOMPARE(alphaNear(several, frame.topLeft() + QPointF(6, 20)), 0);

        band->selectItems({});
        QVERIFY(!band->isVisible());
        QCOMPARE(coveredRect(paintedBand(band)), QRect());
    }

    void editsTheSingleObject()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        RectObjectItem *a = object(QPointF(100, 100));
        RectObjectItem *b = object(QPointF(200, 100));
        layer->addItem(a);
        layer->addItem(b);
        QSignalSpy angles(layer, &EditorObjectControlItem::angleChanged);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);

        layer->rubberBand()->selectItems({ a, b });
        layer->rotateItems(15);
        layer->setAngleItems(10);
        QCOMPARE(a->rotation(), 0.0);
        QCOMPARE(angles.count(), 0);

        band->selectItem(a, true);
        layer->setAngleItems(30.7);
        QCOMPARE(a->rotation(), 30.0);
        QCOMPARE(band->rotation(), 30.0);
        QCOMPARE(angles.count(), 1);
        QCOMPARE(angles.at(0).at(0).toDouble(), 30.7);
        QCOMPARE(states.count(), 0);
        // The angle changed without a state: the commit reports it once.
        layer->commitStateChange();
        layer->commitStateChange();
        QCOMPARE(states.count(), 1);

        layer->rotateItems(-45.5);
        QCOMPARE(a->rotation(), -15.0);
        QCOMPARE(states.count(), 2);
        QCOMPARE(angles.last().at(0).toDouble(), -15.0);
        layer->commitStateChange();
        QCOMPARE(states.count(), 2);
    }

    void pendingChangesBecomeOneState()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        RectObjectItem *a = object(QPointF(100, 100));
        layer->addItem(a);
        QSignalSpy states(layer, &EditorObjectLayer::stateChanged);

        layer->commitStateChange();
        layer->commitStateChange();
        QCOMPARE(states.count(), 0);

        // A burst of moves under the running timer, then a commit: one state, and
        // the timer has nothing left to report.
        band->startPendingStateChange();
        a->setPos(110, 100);
        band->startPendingStateChange();
        a->setPos(120, 100);
        QVERIFY(band->isStateChangePending());
        layer->commitStateChange();
        QCOMPARE(states.count(), 1);
        QVERIFY(!band->isStateChangePending());

        // Saving a snapshot drops a pending report.
        band->startPendingStateChange();
        layer->saveState();
        QVERIFY(!band->isStateChangePending());

        // With several selected only the timer (or a gesture) ends the burst.
        RectObjectItem *b = object(QPointF(200, 100));
        layer->addItem(b);
        band->selectItems({ a, b });
        states.clear();
        a->setPos(130, 100);
        layer->commitStateChange();
        QCOMPARE(states.count(), 0);
        band->notifyStateChange();
        QCOMPARE(states.count(), 1);
    }

    void resizeCursorsTurnWithTheObject()
    {
        Layer fixture;
        EditorObjectControlItem *layer = fixture.layer;
        Band *band = layer->rubberBand();
        RectObjectItem *a = object(QPointF(100, 100));
        layer->addItem(a);

        const QPixmap vertical = band->customCursors().value(Qt::SizeVerCursor).pixmap();
        QVERIFY(!vertical.isNull());
        const QRect upright = coveredRect(vertical.toImage());
        QVERIFY2(upright.height() > upright.width(), "the resize image is a vertical double arrow");
        QVERIFY(!band->customCursors().value(Qt::CrossCursor).pixmap().isNull());

        band->updateCursors();
        QCOMPARE(band->customCursors().value(Qt::SizeVerCursor).pixmap().cacheKey(), vertical.cacheKey());

        layer->setAngleItems(90);
        const QRect turned = coveredRect(band->customCursors().value(Qt::SizeVerCursor).pixmap().toImage());
        QVERIFY2(
            turned.width() > turned.height(), "after 90 degrees the top handle shows a horizontal arrow");
        band->setHandleCursor(Band::TopHandle, false);
        QCOMPARE(fixture.view.viewport()->cursor().pixmap().cacheKey(),
            band->customCursors().value(Qt::SizeVerCursor).pixmap().cacheKey());
    }
};

LV_TEST_CLASS(TstRubberBand)
#include "tst_rubberband.moc"
