// The magnifier over a 200 x 100 picture whose pixel (x, y) is (x, 2y, 100): what it
// shows at 100 and 200 percent, transparency where its source leaves the picture
// with the ring still whole, square geometry, the source point (fixed by the user,
// following the centre, scaled, reset by a style), copies and projects, SVG frames
// read only under the resource root, and bounds on numbers from state maps.
#include "LvTest.h"

#include "EditorObjectGlassItem.h"
#include "GraphicsScene.h"
#include "IMGHolder.h"
#include "ObjectLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace ObjectLayerTest;

namespace
{

// The sizes keep both channels within a byte: x ends at 199 and 2 * y at 198. No two pixels share
// a colour, so a rendered colour tells which source pixel it was taken from.
QImage glassGradientPicture()
{
    // qRgb gives full alpha, so premultiplied values equal the plain ones and can be compared
    // directly with what is rendered.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, 2 * y, 100));
    }
    return image;
}

// The scene's area given, rendered one unit to a pixel over transparency.
QImage renderGlassScene(GraphicsScene &scene, const QRectF &area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined bytes. Without this fill the checks for alpha 0 where nothing
    // is painted would read garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    return image;
}

// A square SVG of 100 units: a white mask filling it, or a green frame along its edge.
QByteArray glassShapeSvg(bool mask, int padding = 0)
{
    // The 8 wide stroke runs along a rectangle inset by 4, so the frame covers units 0 to 8 from
    // each edge and leaves the middle empty for the picture.
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">";
    svg += mask ? "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ffffff\"/>"
                : "<rect x=\"4\" y=\"4\" width=\"92\" height=\"92\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"8\"/>";
    // Padding goes into an XML comment: the file grows by that many bytes while the shape it draws
    // stays the same.
    if (padding > 0)
        svg += "<!--" + QByteArray(padding, 'x') + "-->";
    return svg + "</svg>";
}

// Creates the missing parent folders first, since QFile does not. A short write counts as failure,
// so a test never goes on with a truncated file.
bool writeGlassFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The holder is declared before the scene and so destroyed after it. The magnifiers keep a pointer
// to the holder and belong to the scene, so they are gone before the holder is.
struct GlassScene {
    GlassScene() { holder.setImage(glassGradientPicture()); }
    // The rect is in the magnifier's own coordinates and pos places it in the scene; a rect
    // centred on (0, 0) therefore puts the lens centre at pos. The scene owns the result.
    EditorObjectGlassItem *add(const QPointF &pos, const QRectF &rect)
    {
        auto *glass = new EditorObjectGlassItem(&holder, nullptr);
        scene.addItem(glass);
        glass->setRect(rect);
        glass->setPos(pos);
        return glass;
    }
    IMG::Holder holder;
    GraphicsScene scene;
};

} // namespace

class TstGlassItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // a resource path set by one test does not reach the next.
    void cleanup() { CoResource::setResourcePath(QString()); }

    void showsThePictureUnderIt_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("stroke");
        QTest::newRow("100 percent, no ring") << 100 << 0;
        QTest::newRow("100 percent, ring") << 100 << 10;
        QTest::newRow("200 percent, no ring") << 200 << 0;
        QTest::newRow("200 percent, ring") << 200 << 10;
    }
    void showsThePictureUnderIt()
    {
        QFETCH(int, zoom);
        QFETCH(int, stroke);
        GlassScene s;
        // The circle has a radius of 30. The furthest offset sampled below, (19, 3), is about 19.2
        // from the centre, and (28, 28) is about 39.6 away: inside the square rect but outside the
        // circle.
        EditorObjectGlassItem *glass = s.add(QPointF(10, 5), QRectF(-30, -30, 60, 60));
        glass->setZoom(zoom);
        glass->setStrokeWidth(stroke);
        // The area starts at (-100, -50), so image pixels are scene units shifted by (100, 50),
        // and the lens centre (10, 5) lands on pixel (110, 55). The picture lies centred on the
        // scene's origin, so the same numbers are its own pixel coordinates.
        const QImage shot = renderGlassScene(s.scene, QRectF(-100, -50, 200, 100));
        // At 200 percent a step of two pixels on screen is one pixel in the picture. For the
        // offset (8, 0) the source x is 110 + 8.5 / 2 = 114.25, so red should be near 113.75.
        const double scale = zoom / 100.0;
        // Pixels up to 20 units from the centre, inside any ring.
        const QPoint offsets[] = { QPoint(0, 0), QPoint(8, 0), QPoint(0, -12), QPoint(-14, 10), QPoint(19, 3) };
        for (const QPoint &d : offsets) {
            const QPoint at = QPoint(110, 55) + d;
            // The picture's coordinate the pixel's centre magnifies.
            const QPointF source = QPointF(110, 55) + (QPointF(d) + QPointF(0.5, 0.5)) / scale;
            const QRgb pixel = shot.pixel(at);
            QCOMPARE(qAlpha(pixel), 255);
            // Pixel i has its centre at i + 0.5 but the colour value i, hence the 0.5 taken off.
            // The tolerance is one source pixel: 1 in red, and 2 in green, which rises twice as
            // fast.
            QVERIFY2(std::abs(qRed(pixel) - (source.x() - 0.5)) <= 1.0,
                qPrintable(QStringLiteral("%1 red %2").arg(d.x()).arg(qRed(pixel))));
            QVERIFY2(std::abs(qGreen(pixel) - 2 * (source.y() - 0.5)) <= 2.0,
                qPrintable(QStringLiteral("%1 green %2").arg(d.y()).arg(qGreen(pixel))));
        }
        // Beyond the circle nothing is drawn.
        QCOMPARE(qAlpha(shot.pixel(QPoint(110, 55) + QPoint(28, 28))), 0);
    }

    void clearBeyondThePictureWithTheRingWhole()
    {
        GlassScene s;
        // Centred on the picture's left edge: the left half's source lies outside.
        EditorObjectGlassItem *glass = s.add(QPointF(-100, 0), QRectF(-50, -50, 100, 100));
        // At 100 percent each point of the lens shows the picture right under it, so the expected
        // colours can be read off the scene position.
        glass->setZoom(100);
        glass->setStrokeWidth(100); // a pen of 20, a ring 10 wide inside the edge
        glass->setStrokeColor(QColor(255, 0, 255));
        // The circle spans -150 to -50 across and -50 to 50 down; the area leaves a margin of 10
        // around it.
        const QRectF area(-160, -60, 120, 120);
        const QImage shot = renderGlassScene(s.scene, area);
        // Takes scene coordinates: (-100, -45) becomes pixel (60, 15).
        auto at = [&](double x, double y) { return shot.pixel(QPointF(x - area.x(), y - area.y()).toPoint()); };
        // This point and the next are about 30 and 32 from the centre, so inside the ring, but
        // left of the picture's edge at x = -100.
        QCOMPARE(at(-130, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(at(-100 - 20, -25), qRgba(0, 0, 0, 0));
        // 30 units right of the picture's left edge and halfway down it: source pixel (30, 50), so
        // green is 2 * 50.
        QCOMPARE(at(-70, 0), qRgb(30, 100, 100));
        // 45 from the centre, in the middle of the ring between 40 and 50. The three ring samples
        // lie to the left, top and right, so the ring is checked both off and on the picture.
        QCOMPARE(at(-145, 0), qRgb(255, 0, 255));
        QCOMPARE(at(-100, -45), qRgb(255, 0, 255));
        QCOMPARE(at(-55, 0), qRgb(255, 0, 255));
        QCOMPARE(qAlpha(at(-146, -46)), 0);
    }

    void staysSquareAndHitsItsCircle()
    {
        // Geometry, hit testing and the source point need no picture, so the holder may be null
        // here.
        EditorObjectGlassItem glass(nullptr, nullptr);
        glass.setRect(QRectF(-150, -100, 300, 200));
        // The shorter side grows to the longer one. Without alignment flags the centre stays: 200
        // high around y = 0 becomes 300, from -150 to 150. With top and left given, as below, that
        // corner stays instead.
        QCOMPARE(glass.rect(), QRectF(-150, -150, 300, 300));
        glass.setRect(QRectF(0, 0, 300, 200), Qt::AlignTop | Qt::AlignLeft);
        QCOMPARE(glass.rect(), QRectF(0, 0, 300, 300));
        // The circle now has its centre at (150, 150) and a radius of 150. The point (150, 2) is
        // 148 away and hits even with an empty size; (10, 10) is about 198 away and misses
        // although it lies within the square.
        QVERIFY(glass.inBoundingPath(QPointF(150, 150), QSizeF(50, 50)));
        QVERIFY(glass.inBoundingPath(QPointF(150, 2), QSizeF()));
        QVERIFY(!glass.inBoundingPath(QPointF(10, 10), QSizeF(50, 50)));
        QVERIFY(!glass.sizeGuideEnabled());
        QCOMPARE(glass.type(), int(QGraphicsItem::UserType + 4));
    }

    void sourcePointFollowsUntilDragged()
    {
        EditorObjectGlassItem glass(nullptr, nullptr);
        glass.setRect(QRectF(-20, -20, 40, 40));
        glass.setPos(20, 10);
        QVERIFY(glass.innerHandleDrawer(0));
        QVERIFY(!glass.innerHandleDrawer(1));
        // Starts at a value that is not the answer, so the check shows that the call really writes
        // the end point. The line ends at the lens centre in the item's own coordinates, whereas
        // innerHandlePos answers in scene coordinates.
        QPointF end(9, 9);
        QVERIFY(glass.innerHandleLine(0, end));
        QCOMPARE(end, QPointF(0, 0));
        QCOMPARE(glass.innerHandlePos(0), QPointF(20, 10));
        // A refresh of the handle does not fix the point.
        glass.setInnerHandlePos(0, QPointF(70, 70), 0, false);
        QVERIFY(!glass.isPositionChanged());
        glass.setPos(30, 10);
        QCOMPARE(glass.innerHandlePos(0), QPointF(30, 10));

        // The last argument tells a user's drag from a refresh. Once it is true the point stays
        // where it is in the scene, and moving the magnifier no longer carries it along.
        glass.setInnerHandlePos(0, QPointF(50, 60), 3, true);
        QVERIFY(glass.isPositionChanged());
        glass.setPos(-40, 0);
        QCOMPARE(glass.innerHandlePos(0), QPointF(50, 60));
        // Scaling works about the scene's origin and takes the fixed point with it, so (50, 60)
        // halves to (25, 30) just as the position (-40, 0) halves to (-20, 0).
        glass.scaleTo(0.5);
        QCOMPARE(glass.innerHandlePos(0), QPointF(25, 30));
        QCOMPARE(glass.pos(), QPointF(-20, 0));

        // A remembered style carries no point: it follows the centre again.
        const QVariantMap style = glass.state(EditorObjectItem::StateType::Style);
        QVERIFY(!style.contains(QStringLiteral("position")));
        QVERIFY(!style.contains(QStringLiteral("positionChanged")));
        glass.restoreState(style, EditorObjectItem::StateType::Style);
        QVERIFY(!glass.isPositionChanged());
        glass.setPos(7, 8);
        QCOMPARE(glass.innerHandlePos(0), QPointF(7, 8));

        // Reset from the context menu: one state change, only when it was fixed.
        QSignalSpy changed(&glass, &EditorObjectItem::stateChanged);
        // The style restored above has already released the point, so there is nothing to reset
        // and no signal may be sent.
        glass.resetPosition();
        QCOMPARE(changed.count(), 0);
        glass.setInnerHandlePos(0, QPointF(5, 5), 3, true);
        glass.resetPosition();
        // The spy is not cleared in between, so 1 is the total for fixing the point and resetting
        // it together.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(glass.innerHandlePos(0), glass.scenePos());
    }

    void copiesAndProjectsKeepTheMagnifier()
    {
        IMG::Holder holder;
        holder.setImage(glassGradientPicture());
        Layer fixture(QRectF(-100, -50, 200, 100));
        fixture.layer->setBaseImageHolder(&holder);
        auto *glass = new EditorObjectGlassItem(&holder, nullptr);
        glass->setRect(QRectF(-20, -20, 40, 40));
        glass->setPos(10, 5);
        // Zoom, shape, stroke, colour and source point are set away from what a magnifier starts
        // with, so a property lost on the way cannot match by chance. The colour's alpha of 40 has
        // to survive too.
        glass->setZoom(300);
        glass->setShapeFile(QStringLiteral("basic-02"));
        glass->setStrokeWidth(30);
        glass->setStrokeColor(QColor(10, 20, 30, 40));
        glass->setInnerHandlePos(0, QPointF(-40, 20), 3, true);
        fixture.layer->addItem(glass);

        auto same = [](const EditorObjectGlassItem *a, const EditorObjectGlassItem *b) {
            return a->zoom() == b->zoom() && a->shapeFile() == b->shapeFile() && a->strokeWidth() == b->strokeWidth()
                && a->strokeColor() == b->strokeColor() && a->innerHandlePos(0) == b->innerHandlePos(0)
                && a->isPositionChanged() == b->isPositionChanged() && a->rect() == b->rect();
        };
        // The clone is not added to a scene, so the test has to own it.
        std::unique_ptr<EditorObjectItem> copy(glass->clone());
        auto *clone = qobject_cast<EditorObjectGlassItem *>(copy.get());
        QVERIFY(clone);
        QVERIFY(same(glass, clone));

        const QVariant project = fixture.layer->saveProject();
        QCOMPARE(project.toList().first().toMap().value(QStringLiteral("objectType")).toString(),
            QStringLiteral("glass"));
        // A second layer with nothing in it, so the one item found afterwards can only come from
        // the project.
        Layer again(QRectF(-100, -50, 200, 100));
        again.layer->setBaseImageHolder(&holder);
        again.layer->loadProject(project);
        QCOMPARE(again.layer->activeItemList(false).size(), 1);
        auto *loaded = qobject_cast<EditorObjectGlassItem *>(again.layer->activeItemList(false).first());
        QVERIFY(loaded);
        QVERIFY(same(glass, loaded));

        // Without a picture holder no magnifier is made.
        Layer bare(QRectF(-100, -50, 200, 100));
        bare.layer->loadProject(project);
        QVERIFY(bare.layer->activeItemList(false).isEmpty());
    }

    // Numbers from projects and the clipboard are held to the page's ranges; a zoom
    // of 0 would divide by zero.
    void stateNumbersAreBounded_data()
    {
        // The columns are QVariant so that whole numbers, doubles and NaN take the same way in as
        // values read from a project.
        QTest::addColumn<QVariant>("scale");
        QTest::addColumn<QVariant>("stroke");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("width");
        QTest::newRow("zero") << QVariant(0) << QVariant(0) << 50 << 0;
        QTest::newRow("negative") << QVariant(-300) << QVariant(-5) << 50 << 0;
        QTest::newRow("huge") << QVariant(1e12) << QVariant(1e9) << 500 << 100;
        // NaN lies neither below nor above a bound, so it is not held to one of the ends: the
        // result is 200 and 10.
        QTest::newRow("not a number") << QVariant(std::nan("")) << QVariant(std::nan("")) << 200 << 10;
        QTest::newRow("in range") << QVariant(250) << QVariant(40) << 250 << 40;
    }
    void stateNumbersAreBounded()
    {
        QFETCH(QVariant, scale);
        QFETCH(QVariant, stroke);
        QFETCH(int, zoom);
        QFETCH(int, width);
        GlassScene s;
        EditorObjectGlassItem *glass = s.add(QPointF(0, 0), QRectF(-30, -30, 60, 60));
        // Starting from the magnifier's own state leaves the other entries valid, so only the two
        // replaced numbers can make a difference.
        QVariantMap map = glass->state(EditorObjectItem::StateType::Project);
        map.insert(QStringLiteral("scale"), scale);
        map.insert(QStringLiteral("strokeWidth"), stroke);
        glass->restoreState(map, EditorObjectItem::StateType::Project);
        QCOMPARE(glass->zoom(), zoom);
        QCOMPARE(glass->strokeWidth(), width);

        // It paints as one made with those values.
        const QImage shot = renderGlassScene(s.scene, QRectF(-40, -40, 80, 80));
        // The second scene gets the bounded values through the setters. Comparing whole images
        // also catches an out of range number that the getters hide but painting still uses.
        GlassScene t;
        EditorObjectGlassItem *reference = t.add(QPointF(0, 0), QRectF(-30, -30, 60, 60));
        reference->setZoom(zoom);
        reference->setStrokeWidth(width);
        QCOMPARE(shot, renderGlassScene(t.scene, QRectF(-40, -40, 80, 80)));
        // Two blank images would compare equal as well, so the centre must really be painted.
        QCOMPARE(qAlpha(shot.pixel(40, 40)), 255);
    }

    void framesOnlyFromTheResourceFolder()
    {
        QTemporaryDir root;
        QTemporaryDir outside;
        QVERIFY(root.isValid() && outside.isValid());
        const QString folder = root.path() + QStringLiteral("/res/object/magnifier/test/");
        QVERIFY(writeGlassFile(folder + QStringLiteral("square.svg"), glassShapeSvg(false)));
        QVERIFY(writeGlassFile(folder + QStringLiteral("square-m.svg"), glassShapeSvg(true)));
        QVERIFY(writeGlassFile(folder + QStringLiteral("big.svg"), glassShapeSvg(false)));
        // The padding alone is 4 MiB, 4194304 bytes, and the markup around it takes the file over
        // the limit. Its frame stays small, so frame and mask are seen to be judged separately.
        QVERIFY(writeGlassFile(folder + QStringLiteral("big-m.svg"), glassShapeSvg(true, 4 * 1024 * 1024)));
        QVERIFY(writeGlassFile(outside.path() + QStringLiteral("/square.svg"), glassShapeSvg(false)));
        // The outside pair is as well formed as the one under the root, so only its location can
        // be the ground for refusing it.
        QVERIFY(writeGlassFile(outside.path() + QStringLiteral("/square-m.svg"), glassShapeSvg(true)));
        CoResource::setResourcePath(root.path());

        struct Case {
            QString file;
            bool frame;
            bool mask;
        };
        const Case cases[] = {
            { QStringLiteral(":/res/object/magnifier/test/square.svg"), true, true },
            { QStringLiteral(":/res/object/magnifier/test/../../../../../") + outside.path()
                    + QStringLiteral("/square.svg"),
                false, false },
            { outside.path() + QStringLiteral("/square.svg"), false, false },
            // The mask is over 4 MiB.
            { QStringLiteral(":/res/object/magnifier/test/big.svg"), true, false },
            { QStringLiteral("basic-03"), false, false },
        };
        for (const Case &c : cases) {
            GlassScene s;
            EditorObjectGlassItem *glass = s.add(QPointF(0, 0), QRectF(-50, -50, 100, 100));
            // At 100 percent the centre of the lens shows picture pixel (100, 50), which is the
            // colour (100, 100, 100) expected below.
            glass->setZoom(100);
            glass->setShapeFile(c.file);
            QCOMPARE(glass->hasFrame(), c.frame);
            QCOMPARE(glass->hasMask(), c.mask);
            const QImage shot = renderGlassScene(s.scene, QRectF(-50, -50, 100, 100));
            // The frame along the edge, the picture inside the mask, else nothing.
            QCOMPARE(shot.pixel(2, 50), c.frame ? qRgb(0, 255, 0) : qRgba(0, 0, 0, 0));
            // A frame without its mask shows no picture at all, so the middle stays clear even
            // where the frame is drawn.
            QCOMPARE(shot.pixel(50, 50), c.mask ? qRgb(100, 100, 100) : qRgba(0, 0, 0, 0));
        }
    }

    void titleFromTheTheme()
    {
        QVERIFY(loadBundle());
        EditorObjectGlassItem glass(nullptr, nullptr);
        QCOMPARE(glass.titleText(), glass.itemName());
        const QImage title = glass.titleImage(QSize(24, 20));
        QCOMPARE(title.size(), QSize(24, 20));
        // A blank image would also have the right size, so a pixel in the middle must be painted.
        QVERIFY(qAlpha(title.pixel(12, 10)) > 0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT parts to be built.
LV_TEST_CLASS(TstGlassItem)
#include "tst_glassitem.moc"
