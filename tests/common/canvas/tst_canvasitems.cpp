/*
 * Checks the canvas image items and the scene's off-screen buffer in two ways: by asking for
 * geometry and signals without a view, and by showing items in a Canvas and reading pixels of the
 * grabbed view. The on-screen tests add their items, set the scene rectangle and only then centre
 * the view, since scrolling is bounded by that rectangle. At zoom 1 and without a frame, one view
 * pixel is one scene unit, which is what the sampled coordinates rely on. Swatch gives the buffer
 * tests an item of known colour that records the area it was asked to paint.
 */
#include "LvTest.h"

#include "GraphicsImageCompareItem.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QSignalSpy>

namespace {

QImage solid(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

// A frameless view of the given size at zoom 1, shown, its scene rectangle the
// item's bounds.
struct Canvas {
    GraphicsView view;
    explicit Canvas(QSize size)
    {
        // A frame would take pixels from the viewport and shift all the sampled positions.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(size);
        // The range takes in both zooms used by the tests, 1 and 0.2.
        view.setZoomRange(0.01, 8);
        view.setZoom(1);
        view.show();
        // A failure here leaves the constructor only, so the test body still runs, already marked
        // as failed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Renders the whole view for each call; tests that compare several pixels of one state keep a
    // single grab instead.
    QRgb at(int x, int y) { return view.grabView().pixel(x, y); }
};

// A plain buffered item: one colour over its rectangle.
class Swatch : public GraphicsObject
{
public:
    // Painted directly until a test calls setOffScreenBufferEnabled(true).
    Swatch(QRectF rect, QColor color)
        : mRect(rect)
        , mColor(color)
    {
    }
    QRectF boundingRect() const override { return mRect; }
    using GraphicsObject::paint;
    // Without the using declaration above, this override would hide the other paint() overloads of
    // the base class.
    void paint(QPainter *painter, const QRectF &exposedRect) override
    {
        exposed = exposedRect;
        // Fills the whole rectangle, not just the exposed part, and leaves the clipping to the
        // painter.
        painter->fillRect(mRect, mColor);
    }
    // The area passed to the latest paint() call; a null rectangle until the first one.
    QRectF exposed;

private:
    QRectF mRect;
    QColor mColor;
};

} // namespace

class TstCanvasItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageItemGeometry_data()
    {
        QTest::addColumn<QSize>("base");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("scenePoint");
        QTest::addColumn<QPoint>("pixel");
        // Scene (0, 0) lies 2000 by 1500 from the top left corner of the bounds; the copy is a
        // quarter of the base size, which gives pixel (500, 375).
        QTest::newRow("reduced copy") << QSize(4000, 3000) << QSize(1000, 750) << QSize(1000, 750)
                                      << QRectF(-2000, -1500, 4000, 3000) << QPointF(0, 0) << QPoint(500, 375);
        // One unit in from the corner is 0.25 of a pixel in the copy, which truncates to 0.
        QTest::newRow("corner of a copy") << QSize(4000, 3000) << QSize(1000, 750) << QSize(1000, 750)
                                          << QRectF(-2000, -1500, 4000, 3000) << QPointF(-1999, -1499)
                                          << QPoint(0, 0);
        // Half of 101 is taken as 50, so the bounds start at -50 and end at 51. Scene x 50.5 is
        // then 100.5 from the left edge and becomes pixel 100.
        QTest::newRow("odd width truncates toward zero") << QSize(101, 10) << QSize() << QSize(101, 10)
                                                          << QRectF(-50, -5, 101, 10) << QPointF(50.5, 0)
                                                          << QPoint(100, 5);
        // -60 + 50 gives -10 and 70 + 50 gives 120, both outside the image, so callers have to
        // check the range themselves.
        QTest::newRow("outside is not clamped") << QSize(100, 100) << QSize() << QSize(100, 100)
                                                << QRectF(-50, -50, 100, 100) << QPointF(-60, 70)
                                                << QPoint(-10, 120);
        // With no image and no scaled size the factor is 1, and the result is a position in the
        // base size.
        QTest::newRow("no image: base size") << QSize(4000, 3000) << QSize() << QSize()
                                             << QRectF(-2000, -1500, 4000, 3000) << QPointF(0, 0) << QPoint(2000, 1500);
        // The -1 by -1 bounds are those of a default QSize, and any point maps to (0, 0) instead
        // of dividing by a missing size.
        QTest::newRow("nothing set") << QSize() << QSize() << QSize() << QRectF(0, 0, -1, -1) << QPointF(0, 0)
                                     << QPoint(0, 0);
    }
    void imageItemGeometry()
    {
        QFETCH(QSize, base);
        QFETCH(QSize, scaled);
        QFETCH(QSize, image);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, scenePoint);
        QFETCH(QPoint, pixel);
        GraphicsImageItem item;
        GraphicsImageCompareItem compare;
        // A default QSize is invalid and stands for a setter that the row leaves out.
        if (base.isValid()) {
            item.setBaseSize(base);
            compare.setBaseSize(base);
        }
        if (scaled.isValid())
            item.setScaledSize(scaled);
        if (image.isValid()) {
            item.setImage(solid(image, Qt::red));
            // The compare item is never given a scaled size, yet must return the same pixels, so
            // it has to take the factor from the size of the image itself.
            compare.initImage(solid(image, Qt::red));
        }
        QCOMPARE(item.boundingRect(), bounds);
        QCOMPARE(compare.boundingRect(), bounds);
        QCOMPARE(item.mapSceneToImage(scenePoint), pixel);
        QCOMPARE(compare.mapSceneToImage(scenePoint), pixel);
    }

    void imageItemSizeSignal()
    {
        GraphicsImageItem item;
        QSignalSpy spy(&item, &GraphicsImageItem::sizeChanged);
        item.setImage(solid(QSize(10, 10), Qt::red));
        QCOMPARE(spy.count(), 1);
        // Same size in another colour: no signal. The signal is about size, so it cannot be used
        // to notice a new picture.
        item.setImage(solid(QSize(10, 10), Qt::blue));
        QCOMPARE(spy.count(), 1);
        item.setImage(solid(QSize(10, 12), Qt::blue));
        QCOMPARE(spy.count(), 2);
        item.setBaseSize(QSize(20, 24));
        item.setScaledSize(QSize(10, 12));
        // 10 of 20 and 12 of 24 both give 0.5, while the bounds keep to the base size, centred on
        // the origin.
        QCOMPARE(item.scaleX(), 0.5);
        QCOMPARE(item.scaleY(), 0.5);
        QCOMPARE(item.boundingRect(), QRectF(-10, -12, 20, 24));
    }

    void compareSignals()
    {
        GraphicsImageCompareItem item;
        // Set before the spies are attached, so it does not enter the counts.
        item.setBaseSize(QSize(40, 30));
        QSignalSpy sizes(&item, &GraphicsImageCompareItem::sizeChanged);
        QSignalSpy modes(&item, &GraphicsImageCompareItem::modeChanged);
        // Unlike setImage() of GraphicsImageItem, initImage() announces the size even when it is
        // unchanged.
        item.initImage(solid(QSize(40, 30), Qt::red));
        item.initImage(solid(QSize(40, 30), Qt::red));
        QCOMPARE(sizes.count(), 2); // always
        QCOMPARE(modes.count(), 0);
        QCOMPARE(item.displayMode(), GraphicsImageCompareItem::DisplayResult);

        // The result display is already the current one, and setting it again is silent.
        item.setDisplayMode(GraphicsImageCompareItem::DisplayResult);
        QCOMPARE(modes.count(), 0);
        item.setResultImage(solid(QSize(40, 30), Qt::blue));
        QCOMPARE(sizes.count(), 2);
        item.setResultImage(solid(QSize(20, 30), Qt::blue)); // a crop shows at once
        QCOMPARE(sizes.count(), 3);
        // In the result display the bounds follow the result, so a crop to 20 narrows the item
        // although its base size is 40 wide.
        QCOMPARE(item.boundingRect().width(), 20.0);

        // Into the source display: the shown size changes back.
        item.setDisplayMode(GraphicsImageCompareItem::DisplaySource);
        QCOMPARE(sizes.count(), 4);
        QCOMPARE(modes.count(), 1);
        // The signal carries the mode as a number: 0 for the source display and, further down, 2
        // for the split one.
        QCOMPARE(modes.last().at(0).toInt(), 0);
        QCOMPARE(item.boundingRect().width(), 40.0);
        // Source to split: only the mode.
        item.setDisplayMode(GraphicsImageCompareItem::DisplaySplit);
        QCOMPARE(sizes.count(), 4);
        QCOMPARE(modes.count(), 2);
        QCOMPARE(modes.last().at(0).toInt(), 2);
        // A new result outside the result display changes nothing shown in size.
        item.setResultImage(solid(QSize(10, 30), Qt::green));
        QCOMPARE(sizes.count(), 4);
        QCOMPARE(item.boundingRect().width(), 40.0);
        item.setDisplayMode(GraphicsImageCompareItem::DisplayResult);
        // Back in the result display the 10 wide result set meanwhile takes effect, so the size
        // goes from 40 to 10 and is announced now.
        QCOMPARE(sizes.count(), 5);
        QCOMPARE(item.boundingRect().width(), 10.0);

        item.setSplitPosition(0.3);
        QCOMPARE(item.splitPosition(), 0.3);
        item.setDisplayMode(GraphicsImageCompareItem::DisplaySplit);
        // Cloned without a parent, the copy belongs to the caller, and the unique_ptr deletes it.
        std::unique_ptr<GraphicsImageCompareItem> copy(item.clone(nullptr));
        QCOMPARE(copy->displayMode(), GraphicsImageCompareItem::DisplaySplit);
        QCOMPARE(copy->splitPosition(), 0.3);
        QCOMPARE(copy->sourceImage(), item.sourceImage());
        QCOMPARE(copy->resultImage(), item.resultImage());
        QCOMPARE(copy->boundingRect(), item.boundingRect());
        QVERIFY(!copy->offScreenBufferEnabled());

        const int modesBefore = modes.count();
        item.clearImage();
        QCOMPARE(item.displayMode(), GraphicsImageCompareItem::DisplayResult);
        QVERIFY(item.sourceImage().isNull() && item.resultImage().isNull());
        // clearImage() went from the split display back to the result display without modeChanged,
        // so a listener that mirrors the mode has to read it again after clearing.
        QCOMPARE(modes.count(), modesBefore);
    }

    void compareDisplaysOnScreen()
    {
        Canvas c(QSize(200, 100));
        auto *item = new GraphicsImageCompareItem;
        item->setBaseSize(QSize(200, 100));
        item->initImage(solid(QSize(200, 100), Qt::red));
        // The scene takes ownership of the item, which is why it is created with new and not
        // deleted here.
        c.view.scene()->addItem(item);
        c.view.scene()->setSceneRect(item->boundingRect());
        c.view.centerOn(0, 0);
        item->setResultImage(solid(QSize(200, 100), Qt::blue));
        // The result shows without a call to setDisplayMode(), as the result display is the
        // initial one.
        QCOMPARE(c.at(100, 50), qRgb(0, 0, 255));
        item->setDisplayMode(GraphicsImageCompareItem::DisplaySource);
        QCOMPARE(c.at(100, 50), qRgb(255, 0, 0));

        // Without a source nothing is drawn, even with a result.
        item->clearImage();
        item->setResultImage(solid(QSize(200, 100), Qt::blue));
        // The grabbed view is transparent where nothing is painted, so an alpha of 0 proves that
        // the item drew nothing.
        QCOMPARE(qAlpha(c.at(100, 50)), 0);
    }

    // The view shows the left half of the picture; the split line stands in the
    // middle of the view, a quarter of the way into the picture.
    void splitFollowsTheVisibleWidth()
    {
        Canvas c(QSize(400, 300));
        auto *item = new GraphicsImageCompareItem;
        item->setBaseSize(QSize(800, 300));
        item->initImage(solid(QSize(800, 300), Qt::red));
        item->setResultImage(solid(QSize(800, 300), Qt::blue));
        item->setDisplayMode(GraphicsImageCompareItem::DisplaySplit);
        c.view.scene()->addItem(item);
        c.view.scene()->setSceneRect(item->boundingRect());
        // The picture spans -400 to 400 in the scene; centred on -200, the 400 wide view shows
        // -400 to 0.
        c.view.centerOn(-200, 0);
        QCOMPARE(item->visualRect(), QRectF(-400, -150, 400, 300));
        const QImage shot = c.view.grabView();
        // The line stands at 200, and the samples lie 5 pixels to either side of it: result on the
        // left, source on the right.
        QCOMPARE(shot.pixel(195, 150), qRgb(0, 0, 255));
        QCOMPARE(shot.pixel(205, 150), qRgb(255, 0, 0));
        // View x 200 is scene x -200, which is 200 from the left edge of the 800 wide picture.
        QCOMPARE(item->mapSceneToImage(c.view.mapToScene(QPoint(200, 150))).x(), 200);

        // The position is a fraction of the visible width, not of the picture: 0.25 of 400 puts
        // the line at 100.
        item->setSplitPosition(0.25);
        const QImage quarter = c.view.grabView();
        QCOMPARE(quarter.pixel(95, 150), qRgb(0, 0, 255));
        QCOMPARE(quarter.pixel(105, 150), qRgb(255, 0, 0));
    }

    // A reduced copy drawn at a fifth of the size shows the picture where the full
    // picture would be.
    void zoomedOutImageItemDrawsThePicture()
    {
        Canvas c(QSize(300, 200));
        QImage picture(1500, 1000, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // The temporary painter ends with this statement, so the picture is no longer being
        // painted on when it is handed to the item.
        QPainter(&picture).fillRect(0, 0, 750, 1000, Qt::magenta);
        auto *item = new GraphicsImageItem;
        item->setBaseSize(picture.size());
        item->setImage(picture);
        c.view.scene()->addItem(item);
        c.view.scene()->setSceneRect(item->boundingRect());
        // 1500 by 1000 at 0.2 fills the 300 by 200 view exactly and puts the colour edge at 750 *
        // 0.2 = 150, between the two samples.
        c.view.setZoom(0.2);
        c.view.centerOn(0, 0);
        const QImage shot = c.view.grabView();
        QCOMPARE(shot.pixel(140, 100), qRgb(255, 0, 255));
        QCOMPARE(shot.pixel(160, 100), qRgb(0, 255, 0));
        QCOMPARE(item->scaleOfView(), 0.2);
        GraphicsImageItem loose;
        // An item in no scene has no view to take a scale from and reports 1.
        QCOMPARE(loose.scaleOfView(), 1.0);
    }

    // A buffered item with Multiply goes through the scene's buffer and darkens what
    // lies below it; unbuffered, its mode has no effect.
    void bufferedMultiply()
    {
        Canvas c(QSize(120, 80));
        auto *below = new Swatch(QRectF(-60, -40, 120, 80), QColor(128, 128, 128));
        auto *above = new Swatch(QRectF(-30, -20, 60, 40), QColor(255, 128, 0));
        c.view.scene()->addItem(below);
        c.view.scene()->addItem(above);
        c.view.scene()->setSceneRect(QRectF(-60, -40, 120, 80));
        c.view.centerOn(0, 0);
        above->setCompositionMode(QPainter::CompositionMode_Multiply);
        // Still unbuffered, so the item's own colour covers the grey in spite of the Multiply
        // mode.
        QCOMPARE(c.at(60, 40), qRgb(255, 128, 0));
        above->setOffScreenBufferEnabled(true);
        above->update();
        const QImage shot = c.view.grabView();
        const QColor mixed(shot.pixel(60, 40));
        // Multiply gives 255 * 128 / 255 = 128 for red, 128 * 128 / 255 = 64 for green and 0 for
        // blue; one step of rounding is allowed.
        QVERIFY(std::abs(mixed.red() - 128) <= 1 && std::abs(mixed.green() - 64) <= 1 && mixed.blue() == 0);
        // The upper item covers x 30 to 90 and y 20 to 60 of the view, so this pixel must keep the
        // plain grey.
        QCOMPARE(shot.pixel(10, 10), qRgb(128, 128, 128));
        // The buffer is no larger than the exposed part of the view.
        const QImage *buffer = c.view.graphicsScene()->offScreenBuffer(QSize(1, 1));
        // Asking for 1 by 1 returns the buffer as it stands, because a smaller request does not
        // shrink it; sceneBufferGrowth() checks that rule.
        QVERIFY(buffer->width() <= 120 && buffer->height() <= 80);
        QCOMPARE(above->exposed, QRectF(-30, -20, 60, 40));
    }

    // A scene rendered into a picture exposes whole items: the buffer of one far
    // larger than the picture stays the picture's size.
    void renderedBufferStaysWithinThePicture()
    {
        GraphicsScene scene;
        // A buffer for the whole item would need 80000 * 60000 * 4 bytes, about 19 GB, so it has
        // to be limited to the target.
        auto *huge = new Swatch(QRectF(-40000, -30000, 80000, 60000), QColor(0, 128, 255));
        huge->setOffScreenBufferEnabled(true);
        scene.addItem(huge);
        QImage picture(100, 80, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Source and target are both 100 by 80, so the picture shows the middle of the item at its
        // full size.
        scene.render(&painter, QRectF(0, 0, 100, 80), QRectF(-50, -40, 100, 80));
        painter.end();
        QCOMPARE(picture.pixel(0, 0), qRgb(0, 128, 255));
        QCOMPARE(picture.pixel(99, 79), qRgb(0, 128, 255));
        const QImage *buffer = scene.offScreenBuffer(QSize(1, 1));
        QVERIFY(buffer->width() <= 100 && buffer->height() <= 80);
    }

    void sceneBufferGrowth()
    {
        GraphicsScene scene;
        QImage *first = scene.offScreenBuffer(QSize(100, 50));
        QCOMPARE(first->size(), QSize(100, 50));
        QCOMPARE(first->format(), QImage::Format_ARGB32_Premultiplied);
        // Width and height grow separately: 100 by 50 followed by a request for 80 by 200 gives
        // 100 by 200.
        QCOMPARE(scene.offScreenBuffer(QSize(80, 200))->size(), QSize(100, 200));
        const qint64 key = scene.offScreenBuffer(QSize(100, 200))->cacheKey();
        QImage *same = scene.offScreenBuffer(QSize(10, 10));
        QCOMPARE(same->size(), QSize(100, 200));
        // An equal cache key shows that the smaller request neither replaced nor altered the
        // image.
        QCOMPARE(same->cacheKey(), key);
        // Clearing is what lets the buffer become small again; the next request starts from
        // nothing.
        scene.clearOffScreenBuffer();
        QCOMPARE(scene.offScreenBuffer(QSize(10, 12))->size(), QSize(10, 12));
    }

    void sceneWithoutListenerIsPlain()
    {
        GraphicsScene scene;
        scene.updateAllItems();
        auto *item = scene.addRect(QRectF(0, 0, 50, 50));
        // Items are not selectable by default, and without this flag the click below would select
        // nothing.
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        press.setScenePos(QPointF(10, 10));
        // Sent straight to the scene, with no view involved, so the scene position has to be set
        // by hand to hit the rectangle.
        QCoreApplication::sendEvent(&scene, &press);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        release.setScenePos(QPointF(10, 10));
        QCoreApplication::sendEvent(&scene, &release);
        // Selection is the work of the QGraphicsScene base class, so this shows that the mouse
        // events get through to it when no listener has been set.
        QVERIFY(item->isSelected());
    }
};

LV_TEST_CLASS(TstCanvasItems)
#include "tst_canvasitems.moc"
