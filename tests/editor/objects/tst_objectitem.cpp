// The object base as every kind uses it, driven through a kind whose content is its
// rectangle: angles and sizes, rectangles kept by anchor and aspect ratio, anchoring
// to a reference rectangle, the cached shadow and where it is drawn, mirroring, the
// state maps (with values from outside held finite and bounded), scaling and the
// perspective quad.
#include "LvTest.h"

#include "GraphicsScene.h"
#include "RectObjectItem.h"

#include <QPaintEngine>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace
{

// A paint device that records the images drawn on it with the painter's transform.
class ImageRecordingEngine : public QPaintEngine
{
public:
    // One recorded drawImage() call. The target is in the coordinates before the transform, so
    // mapping it through the transform gives the place on the device.
    struct Drawn {
        QRectF target;
        QTransform transform;
        QSize size;
        // QImage::cacheKey(), equal for two draws that share the same bitmap and different once it
        // has been rebuilt or altered.
        qint64 key;
    };
    QList<Drawn> images;

    // Claiming all features makes QPainter hand images and transforms on as they are instead of
    // emulating them with other calls.
    ImageRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // QPainter becomes active only if this returns true.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        // The painter reports just the parts of its state that changed, so the transform is
        // remembered until the next change and read by drawImage().
        if (state.state() & QPaintEngine::DirtyTransform)
            mTransform = state.transform();
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        images.append({ r, mTransform, image.size(), image.cacheKey() });
    }
    // These overrides drop the content's own drawing, so that the list holds images and nothing
    // else.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    void drawRects(const QRectF *, int) override { }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform mTransform;
};

class ImageRecorder : public QPaintDevice
{
public:
    // paintEngine() is const but has to return a pointer through which the painter changes the
    // engine, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable ImageRecordingEngine engine;

protected:
    // The painter asks for size and resolution when it starts. The answers describe a 1000 by 1000
    // device at 96 dpi without scaling.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 in the fixed-point form, so both queries agree.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

// Paints the item once (as the scene would, in item coordinates) and returns what
// images it drew.
QList<ImageRecordingEngine::Drawn> objectPaintRecorded(EditorObjectItem *item)
{
    // Declared before the painter and so destroyed after it; a paint device must outlive the
    // painter working on it.
    ImageRecorder recorder;
    QPainter painter(&recorder);
    // Called directly, without a scene, so the item's position and rotation take no part in the
    // recorded transforms.
    item->paint(&painter, item->boundingRect());
    painter.end();
    return recorder.engine.images;
}

// An absolute tolerance, which also works for coordinates near 0, where a relative one would
// reject tiny rounding errors.
bool objectFuzzyRect(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6
        && std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// The perspective test passes a wider epsilon, 1e-3, and the anchored corner a narrower one, 1e-9.
bool objectFuzzyPoint(const QPointF &a, const QPointF &b, double epsilon = 1e-6)
{
    return std::abs(a.x() - b.x()) < epsilon && std::abs(a.y() - b.y()) < epsilon;
}

// NaN and infinities fail at isfinite(), so the comparison with the limit sees ordinary numbers
// only.
bool objectBounded(double v)
{
    return std::isfinite(v) && std::abs(v) <= EditorObjectItem::kMaxStateCoordinate;
}

// Corners as fractions of the object's rectangle, from top left clockwise. On the square from -50
// to 50 the first, (0.1, 0.2), lands at (-40, -30).
const QPolygonF kObjectLeaningQuad({ QPointF(0.1, 0.2), QPointF(0.9, 0), QPointF(1, 1), QPointF(0, 0.8) });

} // namespace

class TstObjectItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // fixAngle() takes off whole turns until the angle lies within -180 to 180. Both ends are kept
    // with their sign: 540 gives 180 and -540 gives -180.
    void anglesAlphaAndValidSize_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("fixed");
        QTest::newRow("540") << 540.0 << 180.0;
        QTest::newRow("181") << 181.0 << -179.0;
        QTest::newRow("-190") << -190.0 << 170.0;
        QTest::newRow("720.5") << 720.5 << 0.5;
        QTest::newRow("-180 stays") << -180.0 << -180.0;
        QTest::newRow("-540") << -540.0 << -180.0;
    }
    void anglesAlphaAndValidSize()
    {
        QFETCH(double, degrees);
        QFETCH(double, fixed);
        QCOMPARE(EditorObjectItem::fixAngle(degrees), fixed);

        RectObjectItem item;
        // Alpha is the opacity in whole percent, cut and not rounded: 0.555 gives 55.
        item.setOpacity(0.555);
        QCOMPARE(item.alpha(), 55);
        item.setAlpha(50);
        QCOMPARE(item.opacity(), 0.5);
        // The whole-degree angle is cut towards zero, so -45.9 gives -45 and not -46.
        item.setRotation(-45.9);
        QCOMPARE(item.angle(), -45);

        // With the second argument true, one long side is enough for a valid size; the other item
        // needs both sides.
        RectObjectItem line(Qt::red, true);
        item.setRect(QRectF(0, 0, 2, 100));
        // Negative sides count by their length, so a mirrored object is judged like a plain one.
        line.setRect(QRectF(0, 0, -2, -100));
        QVERIFY(!item.isValidSize());
        QVERIFY(line.isValidSize());
        // Side 3 passes where side 2 failed above.
        item.setRect(QRectF(0, 0, 3, 3));
        QVERIFY(item.isValidSize());
        line.setRect(QRectF(0, 0, 2, 2));
        QVERIFY(!line.isValidSize());
    }

    void aspectRatio_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("aspectWidth");
        QTest::addColumn<QRectF>("expected");
        // A lone vertical edge keeps the height: for 1:1 the width becomes 50, centred over the
        // old 100 and so starting at x = 25.
        QTest::newRow("top") << int(Qt::AlignTop) << 1.0 << QRectF(25, 0, 50, 50);
        // With a corner the width is kept and the height follows, growing away from that corner.
        QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << 1.0 << QRectF(0, 0, 100, 100);
        // Without an edge the width is kept too, and the new height of 100 spreads around the old
        // centre, y = 25 - 50 = -25.
        QTest::newRow("none") << 0 << 1.0 << QRectF(0, -25, 100, 100);
        // The corner (100, 50) stays, so the extra height goes upwards.
        QTest::newRow("bottom right")
            << int(Qt::AlignBottom | Qt::AlignRight) << 1.0 << QRectF(0, -50, 100, 100);
        // The rectangle is 2:1 already and must come back unchanged.
        QTest::newRow("bottom") << int(Qt::AlignBottom) << 2.0 << QRectF(0, 0, 100, 50);
        // An aspect width of 0 gives no usable ratio; the rectangle is returned as it was.
        QTest::newRow("aspect width 0") << int(Qt::AlignTop) << 0.0 << QRectF(0, 0, 100, 50);
    }
    void aspectRatio()
    {
        QFETCH(int, align);
        QFETCH(double, aspectWidth);
        QFETCH(QRectF, expected);
        QCOMPARE(EditorObjectItem::adjustSizeWithAspectRatio(
                     QRectF(0, 0, 100, 50), Qt::Alignment(align), aspectWidth, 1),
            expected);
    }

    void anchorsPlaceAndFollow()
    {
        RectObjectItem item;
        // Centred on the item's origin, so pos() is the object's centre and the anchor sums below
        // use the half sides 50 and 25.
        item.setRect(QRectF(-50, -25, 100, 50));
        item.setAnchorRefRect(QRectF(0, 0, 1000, 800));
        QSignalSpy anchorSpy(&item, &EditorObjectItem::anchorChanged);
        item.setAnchor(EditorObjectItem::anchorFromId(QStringLiteral("bottom-right")));
        // The object's own corner meets that of the reference: 1000 - 50 = 950 and 800 - 25 = 775.
        QCOMPARE(item.pos(), QPointF(950, 775));
        item.setAnchorRefRect(QRectF(0, 0, 500, 400));
        QCOMPARE(item.pos(), QPointF(450, 375));
        // One signal for the new anchor and one for the new reference rectangle.
        QCOMPARE(anchorSpy.count(), 2);

        // Moved by hand: the same anchor again changes nothing, the offset follows
        // only when asked to, and the reference rectangle then keeps it.
        item.setPos(400, 300);
        item.setAnchor(EditorObjectItem::BottomRight);
        QCOMPARE(item.pos(), QPointF(400, 300));
        QCOMPARE(anchorSpy.count(), 2);
        item.updateAnchorOffset();
        // The offset is the distance from the anchor point: 400 - 450 = -50 and 300 - 375 = -75.
        QCOMPARE(item.anchorOffset(), QPointF(-50, -75));
        item.setAnchorRefRect(QRectF(100, 100, 500, 400));
        // The new corner is (600, 500); less the half sides (50, 25) and with the offset (-50,
        // -75) this gives (500, 400).
        QCOMPARE(item.pos(), QPointF(500, 400));

        // Another anchor drops the offset and jumps to its point; the middle row and
        // column take the reference rectangle's centre.
        item.setAnchor(EditorObjectItem::MiddleCenter);
        QCOMPARE(item.anchorOffset(), QPointF(0, 0));
        // The centre of the rectangle from (100, 100) to (600, 500); the half sides play no part
        // for the middle.
        QCOMPARE(item.pos(), QPointF(350, 300));
        item.setAnchor(EditorObjectItem::TopLeft);
        // At the left and top edges the half sides are added: 100 + 50 and 100 + 25.
        QCOMPARE(item.pos(), QPointF(150, 125));

        RectObjectItem free;
        free.setPos(30, 40);
        // Without an anchor an offset moves nothing, and updateAnchorOffset() then clears it,
        // which counts as one change.
        free.setAnchorOffset(QPointF(7, 7));
        QCOMPARE(free.pos(), QPointF(30, 40));
        QSignalSpy freeSpy(&free, &EditorObjectItem::anchorChanged);
        free.updateAnchorOffset();
        QCOMPARE(free.anchorOffset(), QPointF(0, 0));
        QCOMPARE(freeSpy.count(), 1);
    }

    void anchorAndShadowIds()
    {
        // In the order of the enum, row by row from 1, so an id's place in this array fixes the
        // value it must convert to.
        const char *ids[] = { "top-left", "top-center", "top-right", "middle-left", "middle-center",
            "middle-right", "bottom-left", "bottom-center", "bottom-right" };
        for (int value = 1; value <= 9; ++value) {
            const QString id = QString::fromLatin1(ids[value - 1]);
            QCOMPARE(int(EditorObjectItem::anchorFromId(id)), value);
            QCOMPARE(EditorObjectItem::idOfAnchor(EditorObjectItem::Anchor(value)), id);
        }
        // Ids match whole and by case; a trailing space is enough to make one unknown.
        for (const char *unknown : { "", "center", "Top-Left", "bottom-right " })
            QCOMPARE(
                EditorObjectItem::anchorFromId(QString::fromLatin1(unknown)), EditorObjectItem::NoAnchor);
        // No anchor and a value past the last one both give a null string, and an empty id reads
        // back as NoAnchor.
        QCOMPARE(EditorObjectItem::idOfAnchor(EditorObjectItem::NoAnchor), QString());
        QCOMPARE(EditorObjectItem::idOfAnchor(EditorObjectItem::Anchor(10)), QString());

        QCOMPARE(EditorObjectItem::convertStringToShadowMode(QStringLiteral("DropShadow")),
            EditorObjectItem::DropShadow);
        QCOMPARE(EditorObjectItem::convertStringToShadowMode(QStringLiteral("OuterShadow")),
            EditorObjectItem::OuterShadow);
        // Mode names are case-sensitive as well; an unknown one means no shadow.
        QCOMPARE(EditorObjectItem::convertStringToShadowMode(QStringLiteral("dropshadow")),
            EditorObjectItem::NoShadow);
        QCOMPARE(EditorObjectItem::convertShadowModeToString(EditorObjectItem::OuterShadow),
            QStringLiteral("OuterShadow"));
        QCOMPARE(EditorObjectItem::convertShadowModeToString(EditorObjectItem::ShadowMode(3)), QString());
    }

    // Resizing keeps the anchored corner where it was on the layer and re-centres the
    // rectangle on the item origin; an equal rectangle is no change.
    void rectByAnchorKeepsTheAnchoredPoint()
    {
        RectObjectItem item;
        item.setRect(QRectF(-50, -25, 100, 50));
        item.setAnchorRefRect(QRectF(0, 0, 1000, 800));
        item.setAnchor(EditorObjectItem::BottomRight);
        // Turned, so the shift that keeps the corner in place differs between item and layer
        // coordinates, and mixing the two up would show.
        item.setRotation(30);
        // Taken before the resize, in layer coordinates. The new lower right corner (80, 45) must
        // map to this same point afterwards.
        const QPointF corner = item.mapToParent(QPointF(50, 25));
        QSignalSpy rectSpy(&item, &EditorObjectItem::rectChanged);
        item.setRectByAnchor(QRectF(0, 0, 160, 90));
        // The rectangle was passed in at (0, 0), but what comes out is centred on the origin, -160
        // / 2 = -80 and -90 / 2 = -45.
        QVERIFY(objectFuzzyRect(item.rect(), QRectF(-80, -45, 160, 90)));
        QVERIFY(objectFuzzyPoint(item.mapToParent(QPointF(80, 45)), corner, 1e-9));
        // The number of signals is left open; what matters is that the last one carries the final
        // rectangle.
        QVERIFY(rectSpy.count() >= 1);
        QVERIFY(objectFuzzyRect(rectSpy.last().at(0).toRectF(), item.rect()));

        // rectChanges counts inside the item, so the check below covers the internal hook as well
        // as the signal.
        const int changes = item.rectChanges;
        rectSpy.clear();
        item.setRect(QRectF(-80, -45, 160, 90));
        QCOMPARE(rectSpy.count(), 0);
        QCOMPARE(item.rectChanges, changes);
    }

    void scaleTo()
    {
        RectObjectItem item;
        item.setPos(100, 50);
        item.setRect(QRectF(-20, -10, 40, 20));
        item.setReferenceSize(QSizeF(800, 600));
        // Position, rectangle and reference size grow by the same factor, so the object keeps its
        // place relative to the layer.
        item.scaleTo(2);
        QCOMPARE(item.pos(), QPointF(200, 100));
        QCOMPARE(item.rect(), QRectF(-40, -20, 80, 40));
        QCOMPARE(item.referenceSize(), QSizeF(1600, 1200));
        // The setter returns false when the size is already the one given.
        QVERIFY(!item.setReferenceSize(QSizeF(1600, 1200)));
    }

    void guideRectAndHitArea()
    {
        RectObjectItem item;
        item.setPos(100, 100);
        item.setRect(QRectF(-50, -1, 100, 2));
        item.setRotation(90);
        // A quarter turn swaps the sides: 100 by 2 around (100, 100) becomes 2 by 100, from (99,
        // 50) to (101, 150).
        QVERIFY(objectFuzzyRect(item.sceneRectForGuide(item.rect()), QRectF(99, 50, 2, 100)));
        // The thin object is hit within the handle size around its line.
        QVERIFY(item.inBoundingPath(QPointF(0, 5), QSizeF(12, 12)));
        // A 12 high handle reaches 6 to either side of the line, so y = 5 is a hit and y = 7 is
        // not.
        QVERIFY(!item.inBoundingPath(QPointF(0, 7), QSizeF(12, 12)));
        // A handle without width hits nothing, even at a point that its height would reach.
        QVERIFY(!item.inBoundingPath(QPointF(0, 5), QSizeF(0, 12)));
        // Just the thin side is raised to the handle size; the ends stay at -50 and 50.
        QCOMPARE(item.boundingPath(QSizeF(12, 12)).boundingRect(), QRectF(-50, -6, 100, 12));
    }

    void dropShadowIsCachedAndPlaced()
    {
        RectObjectItem item;
        item.setRect(QRectF(-50, -25, 100, 50));
        item.setShadowRadius(EditorObjectItem::DropShadow, 4);
        item.setShadowOffset(EditorObjectItem::DropShadow, QPointF(5, 5));
        // Radius and offset are stored while the mode is still off and must not widen the bounds.
        QCOMPARE(item.boundingRect(), QRectF(-50, -25, 100, 50));
        item.setShadowMode(EditorObjectItem::DropShadow);
        // The rectangle moved by (5, 5) and grown by twice the radius: -50 + 5 - 8 = -53, and 100
        // + 16 = 116. Bounds too small here would leave traces when the object moves.
        QCOMPARE(item.boundingRect(), QRectF(-53, -28, 116, 66));

        auto drawn = objectPaintRecorded(&item);
        QCOMPARE(drawn.size(), 1);
        // The bitmap has half the canvas resolution, 142 / 2 by 92 / 2, and is stretched to the
        // full canvas size when drawn.
        QCOMPARE(drawn.at(0).size, QSize(71, 46));
        // The centre of this target is (5, 5), the shadow offset from the content's centre.
        QCOMPARE(drawn.at(0).target, QRectF(-66, -41, 142, 92));
        QCOMPARE(item.shadowImage().size(), QSize(71, 46));
        QCOMPARE(item.shadowCanvasSize(), QSize(142, 92));
        // The blurred shadow is darkest under the content, clear at its edge.
        QVERIFY(qAlpha(item.shadowImage().pixel(35, 23)) > 200);
        QVERIFY(qAlpha(item.shadowImage().pixel(0, 0)) < 40);

        // An equal key after the second paint means that the bitmap was reused and not blurred
        // again.
        const qint64 key = item.shadowImage().cacheKey();
        drawn = objectPaintRecorded(&item);
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(item.shadowImage().cacheKey(), key);
        QCOMPARE(drawn.at(0).key, key);

        // Fast mode skips drawing the shadow but keeps its bitmap, so leaving the mode costs no
        // rebuild.
        item.setFastMode(true);
        QVERIFY(objectPaintRecorded(&item).isEmpty());
        item.setFastMode(false);
        QCOMPARE(item.shadowImage().cacheKey(), key);

        // A value of another mode is kept without touching this shadow; a value of
        // this one rebuilds it once.
        item.setShadowRadius(EditorObjectItem::OuterShadow, 9);
        // A drop shadow has no length: the value is ignored, reads back as 0 and does not make the
        // bitmap stale.
        item.setShadowLength(EditorObjectItem::DropShadow, 9);
        objectPaintRecorded(&item);
        QCOMPARE(item.shadowImage().cacheKey(), key);
        QCOMPARE(item.shadowLength(EditorObjectItem::DropShadow), 0.0);
        item.setShadowOffset(EditorObjectItem::DropShadow, QPointF(-5, 5));
        objectPaintRecorded(&item);
        QVERIFY(item.shadowImage().cacheKey() != key);

        item.setShadowMode(EditorObjectItem::OuterShadow);
        // The radius set while the other mode was on comes into force now.
        QCOMPARE(item.shadowRadius(EditorObjectItem::OuterShadow), 9.0);
        QCOMPARE(item.shadowOffset(EditorObjectItem::OuterShadow), QPointF());
        // Grown by 2 * 9 = 18 on each side and not moved, since this mode has no offset: -50 - 18
        // = -68 and 100 + 36 = 136.
        QCOMPARE(item.boundingRect(), QRectF(-68, -43, 136, 86));
        drawn = objectPaintRecorded(&item);
        QCOMPARE(drawn.size(), 1);
        QVERIFY(objectFuzzyPoint(drawn.at(0).target.center(), QPointF(0, 0)));

        item.setShadowMode(EditorObjectItem::NoShadow);
        QVERIFY(objectPaintRecorded(&item).isEmpty());
        // Switching the mode off also lets go of the bitmap.
        QVERIFY(item.shadowImage().isNull());
        QCOMPARE(item.boundingRect(), QRectF(-50, -25, 100, 50));

        // A tiny object still gets a bitmap.
        item.setRect(QRectF(0, 0, 0, 0));
        item.setShadowMode(EditorObjectItem::DropShadow);
        item.setShadowRadius(EditorObjectItem::DropShadow, 0);
        item.setShadowOffset(EditorObjectItem::DropShadow, QPointF(0, 0));
        objectPaintRecorded(&item);
        // With no size, no blur and no offset the bitmap is still held to at least one pixel,
        // since an empty image could not be painted on.
        QCOMPARE(item.shadowImage().size(), QSize(1, 1));
    }

    void mirroredContentAndShadow()
    {
        RectObjectItem item;
        // A negative width means mirrored: the content covers x from -30 to 10, with its middle at
        // -10.
        item.setRect(QRectF(10, 10, -40, 20));
        item.setShadowRadius(EditorObjectItem::DropShadow, 4);
        item.setShadowOffset(EditorObjectItem::DropShadow, QPointF(5, 5));
        item.setShadowMode(EditorObjectItem::DropShadow);
        const auto drawn = objectPaintRecorded(&item);
        QCOMPARE(drawn.size(), 1);
        // Mirrored about x = -10: the content's left edge lands on its right.
        QVERIFY(objectFuzzyPoint(item.paintedCorners.at(0), QPointF(10, 10)));
        QVERIFY(objectFuzzyPoint(item.paintedCorners.at(1), QPointF(-30, 10)));
        // The shadow lies at (-5, +5) from the content's centre (-10, 20).
        const QRectF shadow = drawn.at(0).transform.mapRect(drawn.at(0).target);
        // Mapped through the recorded transform because the painter may be flipped while the
        // shadow is drawn; the bare target would not tell where it lands.
        QVERIFY(objectFuzzyPoint(shadow.center(), QPointF(-15, 25)));
        // The bounds cover the silhouette moved and blurred that way.
        const QRectF silhouette = QRectF(-30, 10, 40, 20).translated(-5, 5).adjusted(-8, -8, 8, 8);
        // The blur reaches twice the radius, 8, and the offset's x is turned round with the
        // content.
        QVERIFY(item.boundingRect().contains(silhouette));
        // Shifted by 10 this is the unmirrored side, reaching x = 23. The bounds must not simply
        // cover both directions.
        QVERIFY(!item.boundingRect().contains(silhouette.translated(10, 0)));
    }

    // Through a scene, as the view paints it: the shadow lies behind the content.
    void shadowIsPaintedBehindTheContent()
    {
        GraphicsScene scene;
        auto *item = new RectObjectItem(QColor(230, 90, 40));
        // The scene owns the item from here on and deletes it.
        scene.addItem(item);
        item->setPos(100, 100);
        item->setRect(QRectF(-50, -25, 100, 50));
        item->setShadowOffset(EditorObjectItem::DropShadow, QPointF(10, 10));
        item->setShadowMode(EditorObjectItem::DropShadow);
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        // White ground, so that black shadow and bare ground can be told apart below.
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
        painter.end();
        // The content covers x 50 to 150 and y 75 to 125, the shadow lies 10 further right and
        // down. Here both overlap, and the content's colour must win.
        QCOMPARE(image.pixel(140, 115), QColor(230, 90, 40).rgb());
        QCOMPARE(image.pixel(100, 100), QColor(230, 90, 40).rgb());
        // Right of and below the content but inside the shadow.
        QCOMPARE(image.pixel(155, 130), QColor(Qt::black).rgb());
        // Below the content and left of the shadow, which starts at x = 60.
        QCOMPARE(image.pixel(55, 130), QColor(Qt::white).rgb());
    }

    void stateKeysByType()
    {
        RectObjectItem item;
        item.setRect(QRectF(-10, -10, 20, 20));
        item.setAnchorRefRect(QRectF(0, 0, 300, 200));
        item.setCompositionMode(QPainter::CompositionMode_Multiply);
        const QVariantMap full = item.state(EditorObjectItem::StateType::Full);
        const QVariantMap project = item.state(EditorObjectItem::StateType::Project);
        const QVariantMap style = item.state(EditorObjectItem::StateType::Style);
        for (const char *key : { "rect", "pos", "rotation", "opacity", "visible", "refSize", "anchor",
                 "anchorX", "anchorY", "anchorRefRect", "compositionMode", "distortion" }) {
            const QString k = QString::fromLatin1(key);
            QVERIFY2(full.contains(k), key);
            // A project keeps everything listed but the reference rectangle.
            QCOMPARE(project.contains(k), k != QLatin1String("anchorRefRect"));
            // A style carries the look and not the place, so that applying it does not move or
            // resize the target.
            QCOMPARE(style.contains(k), k == QLatin1String("opacity") || k == QLatin1String("visible"));
        }
        // The kind adds its own look to the base's keys.
        QVERIFY(style.contains(QStringLiteral("fill")));
        // The keys are written even without an anchor, as an empty id with zero offsets.
        QCOMPARE(full.value(QStringLiteral("anchor")).toString(), QString());
        QCOMPARE(full.value(QStringLiteral("anchorX")).toDouble(), 0.0);
        QCOMPARE(full.value(QStringLiteral("compositionMode")).toString(), QStringLiteral("multiply"));
    }

    void restoreEmptyMapGivesDefaults()
    {
        RectObjectItem item;
        // Everything is moved away from its default first, so the values checked later can only
        // come from the restore.
        item.setRect(QRectF(-10, -10, 20, 20));
        item.setPos(5, 6);
        item.setRotation(12);
        item.setOpacity(0.3);
        item.setVisible(false);
        item.setReferenceSize(QSizeF(640, 480));
        item.setAnchorRefRect(QRectF(0, 0, 300, 200));
        item.setAnchor(EditorObjectItem::TopRight);
        item.setCompositionMode(QPainter::CompositionMode_Screen);
        item.setShadowMode(EditorObjectItem::DropShadow);
        item.setFastMode(true);
        QSignalSpy distortionSpy(&item, &EditorObjectItem::distortionChanged);
        QSignalSpy rectSpy(&item, &EditorObjectItem::rectChanged);

        item.restoreState(QVariantMap(), EditorObjectItem::StateType::Full);
        QCOMPARE(item.rect(), QRectF(0, 0, 0, 0));
        QCOMPARE(item.pos(), QPointF(0, 0));
        QCOMPARE(item.rotation(), 0.0);
        QCOMPARE(item.opacity(), 1.0);
        QVERIFY(item.isVisible());
        QCOMPARE(item.referenceSize(), QSizeF(0, 0));
        QCOMPARE(item.anchor(), EditorObjectItem::NoAnchor);
        QCOMPARE(item.anchorRefRect(), QRectF());
        QCOMPARE(item.compositionMode(), QPainter::CompositionMode_SourceOver);
        QCOMPARE(item.shadowMode(), EditorObjectItem::NoShadow);
        QVERIFY(!item.fastMode());
        // The signal comes once even though neither the old nor the new state has a distortion.
        QCOMPARE(distortionSpy.count(), 1);
        // The rectangle did change, but a restore does not announce it with rectChanged; code that
        // relies on that signal has to refresh by other means.
        QCOMPARE(rectSpy.count(), 0);
    }

    void restorePlacesAnchoredObjects()
    {
        RectObjectItem item;
        item.setRect(QRectF(-50, -25, 100, 50));
        item.setAnchorRefRect(QRectF(0, 0, 1000, 800));
        item.setAnchor(EditorObjectItem::BottomRight);
        item.setPos(900, 700);
        item.updateAnchorOffset();
        QVariantMap map = item.state(EditorObjectItem::StateType::Full);
        // A position that contradicts the anchor data on purpose, to show which of the two decides
        // in each case below.
        map.insert(QStringLiteral("pos"), QPointF(1, 2));

        // Same anchor and offset: the stored position stays as it is.
        item.restoreState(map, EditorObjectItem::StateType::Full);
        QCOMPARE(item.pos(), QPointF(1, 2));

        // A fresh object (no anchor yet) is placed from the stored reference rectangle.
        RectObjectItem fresh;
        QSignalSpy anchorSpy(&fresh, &EditorObjectItem::anchorChanged);
        fresh.restoreState(map, EditorObjectItem::StateType::Full);
        // The anchor changes from none to bottom right, so the place is worked out anew: 1000 - 50
        // - 50 = 900 and 800 - 25 - 75 = 700. The stored (1, 2) loses.
        QCOMPARE(fresh.pos(), QPointF(900, 700));
        QCOMPARE(fresh.anchorOffset(), QPointF(-50, -75));
        QCOMPARE(anchorSpy.count(), 1);

        // A clone is the same object, unparented.
        QScopedPointer<EditorObjectItem> copy(fresh.clone());
        QVERIFY(!copy->parentItem());
        QCOMPARE(
            copy->state(EditorObjectItem::StateType::Full), fresh.state(EditorObjectItem::StateType::Full));
    }

    void restoreBoundsOutsideNumbers()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QVariantMap map;
        map.insert(QStringLiteral("rect"), QRectF(nan, 0, 1e12, 1e12));
        map.insert(QStringLiteral("pos"), QPointF(inf, -1e300));
        map.insert(QStringLiteral("rotation"), nan);
        map.insert(QStringLiteral("opacity"), 7.5);
        map.insert(QStringLiteral("refSize"), QSizeF(1e12, nan));
        map.insert(QStringLiteral("anchor"), QStringLiteral("top-left"));
        map.insert(QStringLiteral("anchorX"), 1e15);
        map.insert(QStringLiteral("anchorY"), nan);
        map.insert(QStringLiteral("anchorRefRect"), QRectF(-1e13, 0, nan, 5));
        map.insert(QStringLiteral("shadow"), QStringLiteral("DropShadow"));
        map.insert(QStringLiteral("shadowRadius"), 4.0);

        RectObjectItem item;
        item.restoreState(map, EditorObjectItem::StateType::Full);
        const QRectF r = item.rect();
        for (double v : { r.x(), r.y(), r.width(), r.height(), item.referenceSize().width(),
                 item.referenceSize().height(), item.anchorOffset().x(), item.anchorOffset().y(),
                 item.anchorRefRect().x(), item.anchorRefRect().width() })
            QVERIFY2(objectBounded(v), qPrintable(QString::number(v)));
        // The position is asked to be finite only: for an anchored object it is a sum of reference
        // edge, half side and offset, and may exceed the limit that holds for each part.
        QVERIFY(std::isfinite(item.pos().x()) && std::isfinite(item.pos().y()));
        QCOMPARE(item.rotation(), 0.0);
        QCOMPARE(item.opacity(), 1.0);
        // NaN becomes 0, and 1e12 is cut to 1e6.
        QCOMPARE(r, QRectF(0, 0, 1e6, 1e6));

        map.insert(QStringLiteral("opacity"), -2.0);
        item.restoreState(map, EditorObjectItem::StateType::Full);
        QCOMPARE(item.opacity(), 0.0);

        // Far too large for a shadow: painted without one, nothing allocated; once
        // smaller the shadow comes back.
        QVERIFY(objectPaintRecorded(&item).isEmpty());
        // The size limits keep the rectangle finite, yet a canvas for it would still be huge, so
        // the shadow code needs a limit of its own.
        QVERIFY(item.shadowImage().isNull());
        item.setRect(QRectF(0, 0, 200, 100));
        // Nothing but the rectangle was changed; mode and radius survived the time without a
        // shadow.
        QCOMPARE(objectPaintRecorded(&item).size(), 1);
        QVERIFY(!item.shadowImage().isNull());
    }

    // A rotation from outside beyond any the editor makes is reduced by whole turns
    // (the look kept), so that the angle in whole degrees is defined; the rotations
    // the editor makes, also of more than one turn, are kept as they are.
    void restoreReducesHugeRotations_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("rotation");
        // 4278190080 - 11883861 * 360 = 120. The stored type is unsigned, so it must be read as a
        // double and not as an int.
        QTest::newRow("uint beyond the int range") << QVariant(4278190080u) << 120.0;
        // The sign is kept, as with fmod: -133 and not 227.
        QTest::newRow("negative, of 13 digits") << QVariant(-7770000000013.0) << -133.0;
        QTest::newRow("3e30") << QVariant(3e30) << 272.0;
        QTest::newRow("with a fraction") << QVariant(5000000000.25) << 320.25;
        // Not reduced to 5, since the number of turns is part of what the editor stores.
        QTest::newRow("two turns kept") << QVariant(725.0) << 725.0;
        // The limit itself, minus 2 to the power of 30, still counts as kept.
        QTest::newRow("at the limit kept") << QVariant(-1073741824.0) << -1073741824.0;
    }
    void restoreReducesHugeRotations()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, rotation);
        RectObjectItem item;
        item.restoreState(QVariantMap{{QStringLiteral("rotation"), stored}}, EditorObjectItem::StateType::Full);
        QCOMPARE(item.rotation(), rotation);
        // Converting a double outside the int range is undefined in C++, so the rotation has to be
        // reduced before angle() cuts it.
        QCOMPARE(item.angle(), int(rotation));
        // Read back as kept.
        RectObjectItem again;
        // A reduced rotation must lie inside the kept range, or saving and loading again would
        // change it.
        again.restoreState(item.state(EditorObjectItem::StateType::Full), EditorObjectItem::StateType::Full);
        QCOMPARE(again.rotation(), rotation);
    }

    void perspectiveThroughTheObject()
    {
        RectObjectItem item;
        item.setRect(QRectF(-50, -50, 100, 100));
        QSignalSpy distortionSpy(&item, &EditorObjectItem::distortionChanged);
        item.setPerspectiveQuad(kObjectLeaningQuad);
        // With distortion off a new quad changes nothing visible and sends no signal; switching it
        // on does.
        QCOMPARE(distortionSpy.count(), 0);
        item.setDistortionEnabled(true);
        QCOMPARE(distortionSpy.count(), 1);
        QVERIFY(item.hasPerspectiveTransform());
        objectPaintRecorded(&item);
        // 0.1 * 100 - 50 = -40 and 0.2 * 100 - 50 = -30. Painting fills paintedCorners, so it has
        // to come before this check.
        QVERIFY(objectFuzzyPoint(item.paintedCorners.at(0), QPointF(-40, -30), 1e-3));
        QVERIFY(objectFuzzyPoint(item.paintedCorners.at(1), QPointF(40, -50), 1e-3));
        QVERIFY(objectFuzzyPoint(item.paintedCorners.at(3), QPointF(-50, 30), 1e-3));

        const QVariantMap map = item.state(EditorObjectItem::StateType::Project);
        RectObjectItem copy;
        copy.restoreState(map, EditorObjectItem::StateType::Project);
        QVERIFY(copy.distortionEnabled());
        QCOMPARE(copy.perspectiveQuad(), kObjectLeaningQuad);
        // Compared as stored too, so that saving a loaded object gives the same distortion entry.
        QCOMPARE(copy.state(EditorObjectItem::StateType::Project).value(QStringLiteral("distortion")),
            map.value(QStringLiteral("distortion")));
        objectPaintRecorded(&copy);
        QVERIFY(objectFuzzyPoint(copy.paintedCorners.at(1), QPointF(40, -50), 1e-3));

        copy.setDistortionEnabled(false);
        QVERIFY(!copy.hasPerspectiveTransform());
        objectPaintRecorded(&copy);
        // QPolygonF made from a rectangle is closed, so the undistorted content reports five
        // points, the first one repeated.
        QCOMPARE(copy.paintedCorners, QPolygonF(QRectF(-50, -50, 100, 100)));
        // Switching off keeps the quad, so switching on again brings back the same perspective.
        QCOMPARE(copy.perspectiveQuad(), kObjectLeaningQuad);
    }
};

LV_TEST_CLASS(TstObjectItem)
#include "tst_objectitem.moc"
