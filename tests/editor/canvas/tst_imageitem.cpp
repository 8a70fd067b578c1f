/*
 * Tests how EditorImageItem lays out, paints, stores and copies a decorated picture. A slot
 * typically sets a solid picture, applies a decoration mode with its settings, and then checks
 * either the computed rectangles or single pixels of renderImage(). Item coordinates have their
 * origin at the picture's centre, so a 40x40 picture spans -20 to 20. Shadows and frames come from
 * doubles that a Registered object puts in place for its scope, while shape files come from a
 * temporary resource folder. Later checks in a slot often build on settings made earlier in it, so
 * the order of calls within a slot matters.
 */
#include "LvTest.h"

#include "DecorationDoubles.h"
#include "EditorImageGeometry.h"
#include "EditorImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGHolder.h"
#include "CoResource.h"

#include <QDir>
#include <QSignalSpy>
#include <QSvgRenderer>

#include <sys/stat.h>
#include <sys/types.h>

using namespace CanvasDoubles;

// addColumn and QFETCH carry values by meta type, so the margin columns of geometry_data need this
// declaration.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Columns 0, 4, 8, ... white, the rest black: a quarter-size average is grey 64, a
// smooth scaling of the full picture samples only black.
QImage columnPattern(QSize size)
{
    // One column in four is white, so the average is 255 / 4 = 63.75, or grey 64. At quarter size
    // a smooth sample for target column 0 falls between source columns 1 and 2, both black, which
    // is how a test can tell averaging from sampling.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 4 == 0 ? 0xffffffff : 0xff000000);
    return image;
}

// A resource folder of the test's own standing in for the bundle while it lives.
class ImageItemShapeRoot
{
public:
    ImageItemShapeRoot() : mRoot(LvTest::newTempDir(mDir)) { CoResource::setResourcePath(mRoot); }
    // The destructor body runs before the members are destroyed, so the resource path is reset
    // before mDir and mRoot go away.
    ~ImageItemShapeRoot() { CoResource::setResourcePath(QString()); }
    // The resource path is one global setting. A copy going out of scope would reset it while the
    // first object still relies on it.
    ImageItemShapeRoot(const ImageItemShapeRoot &) = delete;
    ImageItemShapeRoot &operator=(const ImageItemShapeRoot &) = delete;
    QString root() const { return mRoot; }
    // A folder below the shapes folder, made.
    QString shapes() const
    {
        // mkpath also creates the missing parents and accepts a folder that is already there, so
        // shapes() can be called repeatedly.
        const QString folder = mRoot + QStringLiteral("/res/shapes/free");
        QDir().mkpath(folder);
        return folder;
    }

private:
    // Must stay declared before mRoot: members are initialised in declaration order, and the
    // initialiser of mRoot passes mDir to newTempDir.
    QTemporaryDir mDir;
    QString mRoot;
};

// Writes a circle that touches all four edges of its view box. The centre is therefore inside the
// shape and the corners are outside, which the pixel checks rely on. The file name is fixed, so
// two copies need two folders.
QString writeCircleSvg(const QString &dir)
{
    const QString path = dir + QStringLiteral("/circle.svg");
    LvTest::writeFile(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                            "<circle cx=\"5\" cy=\"5\" r=\"5\" fill=\"#000000\"/></svg>");
    return path;
}

} // namespace

// The slots share no members; each sets up what it needs, so they can run alone or in any order.
class TstImageItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the inputs first, then the rectangles and flags geometry() expects. Modes
    // here are 0 for no decoration effect, 1 for the border, 2 for a shape and 3 for a frame;
    // stroke types 1 and 2 give an ellipse and a circle.
    void geometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<double>("pixelScale");
        QTest::addColumn<int>("strokeType");
        QTest::addColumn<int>("strokeAmount");
        QTest::addColumn<int>("roundAmount");
        QTest::addColumn<int>("shadowAngle"); // -1: no shadow
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QRectF>("imageRect");
        QTest::addColumn<QRectF>("pathRect");
        QTest::addColumn<QRectF>("clipBounds"); // null: no clip
        QTest::addColumn<bool>("stroked");
        QTest::addColumn<QMargins>("itemMargins");
        QTest::addColumn<QRectF>("bounds");

        // The rectangle of a 200x100 picture centred on the origin, shared by the rows of that
        // size.
        const QRectF r200(-100, -50, 200, 100);
        const QMargins none;
        // Left, top, right, bottom: one ordinary value, a zero, a negative one and one above 100,
        // so a single set covers clamping in percent and its absence in pixels.
        const QMargins mixed(50, 0, -10, 500);
        // Half of an odd width is rounded down: 5 / 2 gives 2, so the left edge is -2 and the
        // rectangle keeps whole coordinates, with the extra column on the right.
        QTest::newRow("odd width") << QSize(5, 4) << 0 << "%" << none << 1.0 << 0 << 0 << 0 << -1 << true
                                   << QRectF(-2, -2, 5, 4) << QRectF(-2, -2, 5, 4) << QRectF() << false << none
                                   << QRectF(-2, -2, 5, 4);
        // The circle takes a square with the shorter side, 3, centred the same way at -3 / 2 = -1.
        // The picture rectangle stays 5x3, but the path, clip and bounds shrink to the square.
        QTest::newRow("circle of a 5x3 image") << QSize(5, 3) << 1 << "%" << none << 1.0 << 2 << 0 << 0 << -1 << true
                                               << QRectF(-2, -1, 5, 3) << QRectF(-1, -1, 3, 3) << QRectF(-1, -1, 3, 3)
                                               << false << none << QRectF(-1, -1, 3, 3);
        // Percentages are clamped to 0 to 100 and taken of 100 pixels here, not of the width 200:
        // 50 gives 50, -10 gives 0 and 500 gives 100. The bounds become 200 + 50 = 250 wide and
        // 100 + 100 = 200 high.
        QTest::newRow("percent margins") << QSize(200, 100) << 1 << "%" << mixed << 1.0 << 0 << 0 << 0 << -1 << true
                                         << r200 << r200 << QRectF() << false << QMargins(50, 0, 0, 100)
                                         << QRectF(-150, -50, 250, 200);
        // Pixel margins are multiplied by the pixel scale and not clamped: 50, -10 and 500 become
        // 25, -5 and 250. The negative right margin cuts into the picture, so the width is 200 +
        // 25 - 5 = 220.
        QTest::newRow("pixel margins at scale 0.5") << QSize(200, 100) << 1 << "px" << mixed << 0.5 << 0 << 0 << 0
                                                    << -1 << true << r200 << r200 << QRectF() << false
                                                    << QMargins(25, 0, -5, 250) << QRectF(-125, -50, 220, 350);
        // The amount is capped at 100, which stands for a quarter of the 100 pixel height: 25
        // pixels on each side, so 200x100 grows to 250x150.
        QTest::newRow("stroke 150 acts as 100") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 150 << 0 << -1
                                                << true << r200 << QRectF(-125, -75, 250, 150) << QRectF() << true
                                                << none << QRectF(-125, -75, 250, 150);
        // Rounding needs no stroke to take effect: the clip path exists although the stroke path
        // is empty.
        QTest::newRow("stroke 0 with round corners") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 0 << 20
                                                     << -1 << true << r200 << r200 << r200 << false << none << r200;
        QTest::newRow("round amount 0: no clip") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 0 << 0 << -1
                                                 << true << r200 << r200 << QRectF() << false << none << r200;
        // A stroke of 40 is 100 / 4 * 40 / 100 = 10 pixels. It lies outside the picture, so the
        // path rectangle grows by 10 on each side while the clip keeps the picture's own
        // rectangle.
        QTest::newRow("ellipse with stroke") << QSize(200, 100) << 1 << "%" << none << 1.0 << 1 << 40 << 0 << -1
                                             << true << r200 << QRectF(-110, -60, 220, 120) << r200 << true << none
                                             << QRectF(-110, -60, 220, 120);
        QTest::newRow("rounded with stroke") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 40 << 50 << -1
                                             << true << r200 << QRectF(-110, -60, 220, 120) << r200 << true << none
                                             << QRectF(-110, -60, 220, 120);
        // Angle 0 moves the shadow straight down: distance 10 adds 10 to the height. Angle 90 in
        // the next row moves it right and adds 10 to the width instead.
        QTest::newRow("shadow at 0 degrees") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 0 << 0 << 0
                                             << true << r200 << r200 << QRectF() << false << none
                                             << QRectF(-100, -50, 200, 110);
        QTest::newRow("shadow at 90 degrees") << QSize(200, 100) << 1 << "%" << none << 1.0 << 0 << 0 << 0 << 90
                                              << true << r200 << r200 << QRectF() << false << none
                                              << QRectF(-100, -50, 210, 100);
        // Disabling hides the decoration from the bounds, which fall back to the picture. The
        // stroke path and margins are still computed from the stored settings.
        QTest::newRow("decoration disabled") << QSize(200, 100) << 1 << "%" << QMargins(10, 10, 10, 10) << 1.0 << 0
                                             << 40 << 0 << 90 << false << r200 << QRectF(-110, -60, 220, 120)
                                             << QRectF() << true << QMargins(10, 10, 10, 10) << r200;
        // A shape works on the centred square of the shorter side, so 50 pixels are lost on the
        // left and on the right.
        QTest::newRow("shape cropped to the square") << QSize(200, 100) << 2 << "%" << none << 1.0 << 0 << 0 << 0
                                                     << -1 << true << r200 << QRectF(-50, -50, 100, 100) << QRectF()
                                                     << false << none << QRectF(-50, -50, 100, 100);
        QTest::newRow("unknown frame") << QSize(200, 100) << 3 << "%" << none << 1.0 << 0 << 0 << 0 << -1 << true
                                       << r200 << r200 << QRectF() << false << none << r200;
    }
    void geometry()
    {
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QFETCH(QString, unit);
        QFETCH(QMargins, margins);
        QFETCH(double, pixelScale);
        QFETCH(int, strokeType);
        QFETCH(int, strokeAmount);
        QFETCH(int, roundAmount);
        QFETCH(int, shadowAngle);
        QFETCH(bool, enabled);
        QFETCH(QRectF, imageRect);
        QFETCH(QRectF, pathRect);
        QFETCH(QRectF, clipBounds);
        QFETCH(bool, stroked);
        QFETCH(QMargins, itemMargins);
        QFETCH(QRectF, bounds);

        EditorImageItem item;
        item.setImage(solid(size, Qt::red));
        item.setDecorationPixelScale(pixelScale);
        item.setDecorationMode(mode);
        item.setMargins(margins, unit);
        item.setStroke(strokeType, strokeAmount);
        item.setRound(0, roundAmount, 15);
        if (mode == 3)
            item.setFrameFile(QStringLiteral("nothing-knows-this.frt"));
        // 0 is a real angle, so the sentinel is negative and the test includes 0. With blur 0 the
        // shadow has the size of the picture, and only the distance changes the bounds. No shadow
        // image is awaited: the bounds make room for it beforehand.
        if (shadowAngle >= 0) {
            item.setShadowDistance(10, QStringLiteral("px"));
            item.setShadowBlurRadius(0, QStringLiteral("px"));
            item.setShadowAngle(shadowAngle);
            item.setShadowEnabled(true);
        }
        item.setDecorationEnabled(enabled);

        QCOMPARE(item.imageRect(), imageRect);
        QCOMPARE(item.pathRect(), pathRect);
        QCOMPARE(item.imageClipPath().isEmpty(), clipBounds.isNull());
        // A null QRectF in the row means no clip, and then there is no bounding rectangle to
        // compare.
        if (!clipBounds.isNull())
            QCOMPARE(item.imageClipPath().boundingRect(), clipBounds);
        QCOMPARE(!item.strokePath().isEmpty(), stroked);
        QCOMPARE(item.calculateMargins(item.imageRect(), pixelScale), itemMargins);
        QCOMPARE(item.boundingRect(), bounds);
    }

    // Corners are chosen by bits: 1 and 4 are the two west corners, and 15 selects all four. The
    // probe points lie half a pixel inside each corner, so a rounded corner leaves them out and a
    // square one contains them.
    void cornerPaths()
    {
        // A positive amount with no corner selected is the plain rectangle again.
        const QRectF rect(-50, -25, 100, 50);
        // In the order north-west, north-east, south-west, south-east, so indexes 1 and 3 are the
        // east corners that stay square when just the west bits are set.
        const QPointF corners[4] = {{-49.5, -24.5}, {49.5, -24.5}, {-49.5, 24.5}, {49.5, 24.5}};
        for (int type : {0, 1}) {
            const QPainterPath all = EditorImageGeometry::roundedRectPath(rect, type, 15, 20);
            const QPainterPath none = EditorImageGeometry::roundedRectPath(rect, type, 0, 20);
            const QPainterPath west = EditorImageGeometry::roundedRectPath(rect, type, 1 | 4, 20);
            for (int i = 0; i < 4; ++i) {
                QVERIFY(!all.contains(corners[i]));
                QVERIFY(none.contains(corners[i]));
                QCOMPARE(west.contains(corners[i]), i == 1 || i == 3);
            }
            // The middle of the top edge stays inside, so rounding removes the corners and does
            // not shrink the whole path.
            QVERIFY(all.contains(QPointF(0, -24.5)));
        }
        // Types other than the two rounding styles, tried here with 2, give an empty path instead
        // of falling back to a rectangle.
        QVERIFY(EditorImageGeometry::roundedRectPath(rect, 2, 15, 20).isEmpty());
    }

    void boundingRectForFullResolution()
    {
        // The output size of the decoration panel takes pixel values as they are.
        EditorImageItem item;
        item.setImage(solid(QSize(20, 10), Qt::red));
        item.setDecorationMode(1);
        item.setMargins(QMargins(50, 0, -10, 500), QStringLiteral("px"));
        item.setDecorationPixelScale(0.5);
        // At scale 0.5 the margins are 25, 0, -5 and 250 around a 20x10 picture: 20 + 25 - 5 = 40
        // wide, 10 + 250 = 260 high.
        QCOMPARE(item.boundingRect(), QRectF(-35, -5, 40, 260));
        // boundingRectFor ignores the pixel scale still set on the item: 200 + 50 - 10 = 240 wide
        // and 100 + 500 = 600 high.
        QCOMPARE(item.boundingRectFor(QRectF(-100, -50, 200, 100)), QRectF(-150, -50, 240, 600));
    }

    void transparentAndFilledMargins()
    {
        EditorImageItem item;
        item.setImage(solid(QSize(20, 10), Qt::red));
        item.setDecorationMode(1);
        item.setMargins(QMargins(10, 10, 10, 10), QStringLiteral("px"));
        QImage out = item.renderImage();
        QCOMPARE(out.size(), QSize(40, 30));
        // Pixel (2, 2) lies in the 10 pixel margin and (20, 15) at the centre of the 40x30 result.
        // The background later fills the first without covering the second.
        QCOMPARE(qAlpha(out.pixel(2, 2)), 0);
        LV_COMPARE_COLOR(out.pixel(20, 15), QColor(Qt::red));
        item.setBackgroundBrush(CoBrush(Qt::blue, QString(), 255));
        out = item.renderImage();
        LV_COMPARE_COLOR(out.pixel(2, 2), QColor(Qt::blue));
        LV_COMPARE_COLOR(out.pixel(20, 15), QColor(Qt::red));
    }

    void roundedClipAndStroke()
    {
        EditorImageItem item;
        item.setImage(solid(QSize(40, 40), Qt::red));
        item.setDecorationMode(1);
        item.setRound(0, 100, 1 | 4);
        QImage out = item.renderImage();
        QCOMPARE(qAlpha(at(out, item, {-19.5, -19.5})), 0); // north-west rounded
        QCOMPARE(qAlpha(at(out, item, {-19.5, 19.5})), 0);  // south-west rounded
        LV_COMPARE_COLOR(at(out, item, {19.5, -19.5}), QColor(Qt::red)); // north-east square
        LV_COMPARE_COLOR(at(out, item, {0, -19.5}), QColor(Qt::red));

        item.setStroke(0, 40); // 4 pixels
        out = item.renderImage();
        // The stroke adds 4 pixels on each side: 40 + 2 * 4 = 48. The white band runs from 20 to
        // 24 in item coordinates, so 21.5 hits it and 19.5 is still picture.
        QCOMPARE(out.size(), QSize(48, 48));
        LV_COMPARE_COLOR(at(out, item, {21.5, 0}), QColor(Qt::white));
        LV_COMPARE_COLOR(at(out, item, {19.5, 0}), QColor(Qt::red));
        LV_COMPARE_COLOR(at(out, item, {19.5, -19.5}), QColor(Qt::red));
    }

    void shapeMask()
    {
        const ImageItemShapeRoot root;
        const QString svg = writeCircleSvg(root.shapes());
        EditorImageItem item;
        item.setImage(solid(QSize(40, 40), Qt::red));
        item.setDecorationMode(2);
        item.setShapeStretch(1);
        item.setShapeMargin(0);
        item.setShapeFile(svg);
        // Checked before rendering, because an unusable shape leaves the picture whole and the
        // pixel checks would then fail for another reason.
        QVERIFY(item.isShapeValid());

        item.setShapeBackgroundMode(1); // cut out
        QImage out = item.renderImage();
        QCOMPARE(out.size(), QSize(40, 40));
        QCOMPARE(qAlpha(at(out, item, {-19.5, -19.5})), 0);
        LV_COMPARE_COLOR(at(out, item, {0.5, 0.5}), QColor(Qt::red));

        // In mode 0 the area outside the shape is painted with the shape brush instead of being
        // made transparent.
        item.setShapeBackgroundMode(0);
        item.setShapeBrush(CoBrush(Qt::green, QString(), 255));
        out = item.renderImage();
        LV_COMPARE_COLOR(at(out, item, {-19.5, -19.5}), QColor(Qt::green));
        LV_COMPARE_COLOR(at(out, item, {0.5, 0.5}), QColor(Qt::red));

        // A half-opaque fill lies over the picture outside the shape.
        item.setShapeBrush(CoBrush(Qt::green, QString(), 128));
        out = item.renderImage();
        // Alpha 128 mixes green and red about evenly: green gives 128 and red keeps roughly the
        // other half of its 255.
        LV_COMPARE_COLOR(at(out, item, {-19.5, -19.5}), QColor(128, 128, 0));
        LV_COMPARE_COLOR(at(out, item, {0.5, 0.5}), QColor(Qt::red));

        // A shape that is not an SVG leaves the picture whole.
        const QString bad = QFileInfo(svg).path() + QStringLiteral("/bad.svg");
        // The file sits in the accepted folder under an .svg name, so its content is the sole
        // reason to reject it.
        LvTest::writeFile(bad, "not an svg at all");
        item.setShapeFile(bad);
        QVERIFY(!item.isShapeValid());
        out = item.renderImage();
        LV_COMPARE_COLOR(at(out, item, {-19.5, -19.5}), QColor(Qt::red));
    }

    void shapeFilesFromOutside()
    {
        // Stored maps name any path: only regular files of the shapes folder below the
        // cap are loaded, and nothing blocks.
        const ImageItemShapeRoot root;
        const QString dir = root.shapes();
        const QString svg = writeCircleSvg(dir);
        const QString outside = writeCircleSvg(root.root());
        // Three steps up from res/shapes/free lead back to the root, so this names the same file
        // as outside while starting with the shapes folder. Comparing path prefixes without
        // resolving them would let it through.
        const QString climbing = dir + QStringLiteral("/../../../circle.svg");
        const QString fifo = dir + QStringLiteral("/pipe.svg");
        // Opening a FIFO for reading normally waits for a writer, and none exists here. The loader
        // has to find out the file type without such an open, or the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = dir + QStringLiteral("/link.svg");
        // A link is judged by its target: this one leads to a regular file inside the shapes
        // folder and is accepted.
        QVERIFY(QFile::link(svg, link));
        const QString big = dir + QStringLiteral("/big.svg");
        QByteArray padding = LvTest::readFile(svg);
        // Spaces before the circle element keep the SVG well formed, so nothing but its size, now
        // above the cap, can make it fail.
        padding.insert(padding.indexOf("<circle"), QByteArray(int(EditorImageItem::kMaxShapeFileBytes), ' '));
        LvTest::writeFile(big, padding);

        EditorImageItem item;
        item.setImage(solid(QSize(10, 10), Qt::red));
        QElapsedTimer timer;
        timer.start();
        const QList<QPair<QString, bool>> cases{
            {svg, true},  {link, true},     {fifo, false},     {big, false}, {dir, false}, {dir + "/missing.svg", false},
            {":/res/shapes/free/circle.svg", true}, {outside, false}, {climbing, false}};
        for (const auto &c : cases) {
            QVariantMap shape{{"file", c.first}};
            const QVariantMap decoration{{"mode", "shape"}, {"shape", shape}};
            // The path is tried first through a restored map and, at the end of the loop, through
            // the setter, since both have to apply the same rules.
            item.restoreDecoration(decoration, true);
            QVERIFY2(item.isShapeValid() == c.second, qPrintable(c.first));
            // Stored unchanged: the state reads back equal.
            QCOMPARE(item.shapeFile(), c.first);
            QCOMPARE(item.state(false).toMap().value("decoration").toMap().value("shape").toMap().value("file"),
                     QVariant(c.first));
            // The item's state goes into a fresh item, which must reach the same validity and give
            // the same state back, also for a path that was not loaded.
            EditorImageItem restored;
            restored.restoreState(item.state(false), false);
            QCOMPARE(restored.state(false), item.state(false));
            QCOMPARE(restored.isShapeValid(), c.second);
            // Clearing the file first makes the next call start from no shape, so it cannot rest
            // on the result left by restoreDecoration.
            item.setShapeFile(QString());
            item.setShapeFile(c.first);
            QVERIFY2(item.isShapeValid() == c.second, qPrintable(c.first));
        }
        QVERIFY(timer.elapsed() < 5000);
    }

    void frameOrder()
    {
        // Supplies the frames used below until the end of the slot; without such a registration
        // frame names are unknown, as noDecorationServices shows.
        Registered doubles(false, true);
        EditorImageItem item;
        item.setImage(solid(QSize(20, 20), Qt::red));
        item.setDecorationMode(3);
        item.setFrameFile(QStringLiteral("above.frt"));
        // zOrder 1 means the frame is painted over the picture and 0 means under it.
        QCOMPARE(item.zOrder(), 1);
        // The frame reaches 4 pixels beyond the 20x20 picture on each side: 20 + 2 * 4 = 28. The
        // probe points -12, -9, -7.5 and 0 then cross the ring from outside to the centre.
        QCOMPARE(item.boundingRect(), QRectF(-14, -14, 28, 28));
        QImage out = item.renderImage();
        LV_COMPARE_COLOR(at(out, item, {-12, 0}), QColor(Qt::blue)); // ring outside the picture
        LV_COMPARE_COLOR(at(out, item, {-9, 0}), QColor(Qt::blue));  // ring over the picture
        QCOMPARE(qAlpha(at(out, item, {-7.5, 0})), 0);               // cropped away
        LV_COMPARE_COLOR(at(out, item, {0, 0}), QColor(Qt::red));

        item.setFrameFile(QStringLiteral("below.frt"));
        QCOMPARE(item.zOrder(), 0);
        out = item.renderImage();
        LV_COMPARE_COLOR(at(out, item, {-12, 0}), QColor(Qt::blue));
        LV_COMPARE_COLOR(at(out, item, {-9, 0}), QColor(Qt::red)); // the picture over the frame
        LV_COMPARE_COLOR(at(out, item, {-7.5, 0}), QColor(Qt::red)); // no crop
        LV_COMPARE_COLOR(at(out, item, {0, 0}), QColor(Qt::red));

        // A plain-fill frame background fills the frame's whole area under the picture.
        doubles.engine.backgroundFile = QStringLiteral("fill");
        item.setFrameFile(QStringLiteral("above.frt"));
        item.setFrameBackgroundBrush(CoBrush(Qt::green, QString(), 255));
        out = item.renderImage();
        // With the same template this point was transparent before, because the picture is cropped
        // there. Green now shows that the background reaches under the cropped part.
        LV_COMPARE_COLOR(at(out, item, {-7.5, 0}), QColor(Qt::green));
        LV_COMPARE_COLOR(at(out, item, {0, 0}), QColor(Qt::red));

        // An unknown template falls back to the picture alone.
        item.setFrameFile(QStringLiteral("unknown.frt"));
        QCOMPARE(item.boundingRect(), item.imageRect());
        QVERIFY(item.frameImage().isNull());
        QCOMPARE(item.zOrder(), 1);
    }

    void overlay()
    {
        EditorImageItem item;
        item.setImage(solid(QSize(40, 20), Qt::red));
        item.setOverlayPosition(0.5); // no overlay: ignored
        QCOMPARE(item.overlayPosition(), 0.0);
        item.setOverlayImage(solid(QSize(40, 20), Qt::green), 1);
        item.setOverlayPosition(0.5);
        QImage out = item.renderImage();
        // At position 0.5 mode 1 shows the overlay on the left half and mode -1 on the right half.
        LV_COMPARE_COLOR(at(out, item, {-10, 0}), QColor(Qt::green));
        LV_COMPARE_COLOR(at(out, item, {10, 0}), QColor(Qt::red));
        item.setOverlayImage(solid(QSize(40, 20), Qt::green), -1);
        // Setting an overlay starts a new transition: the position 0.5 left from the previous one
        // goes back to 0.
        QCOMPARE(item.overlayPosition(), 0.0);
        item.setOverlayPosition(0.5);
        out = item.renderImage();
        LV_COMPARE_COLOR(at(out, item, {-10, 0}), QColor(Qt::red));
        LV_COMPARE_COLOR(at(out, item, {10, 0}), QColor(Qt::green));
        item.setImage(solid(QSize(40, 20), Qt::red)); // a new image ends the transition
        QVERIFY(item.overlayImage().isNull());
        // The mode was -1, so dropping the overlay also puts the direction back to 1.
        QCOMPARE(item.overlayMode(), 1);
    }

    void shadowTiming()
    {
        Registered doubles;
        EditorImageItem item;
        ShadowGenerator *generator = ShadowGenerator::of(&item);
        QVERIFY(generator);
        item.setImage(solid(QSize(20, 20), Qt::red));
        item.setDecorationMode(1);
        item.setShadowDistance(10, QStringLiteral("px"));
        item.setShadowBlurRadius(2, QStringLiteral("px"));
        item.setShadowEnabled(true);
        QVERIFY(item.isShadowPending());
        QTest::qWait(300);
        item.setShadowAngle(90); // restarts the quiet period
        QTest::qWait(300);
        // 600 ms have passed since the shadow was enabled but just 300 since the angle changed.
        // Requests wait for a pause in the changes, so several edits end in one request.
        QVERIFY(generator->requests.isEmpty());
        QVERIFY(LvTest::waitFor([&] { return !generator->requests.isEmpty(); }, 2000));
        QCOMPARE(generator->requests.size(), 1);
        // The requested rectangle is the picture, -10 to 10, grown by the blur radius 2 on each
        // side. The offset is left out of it and appears in shadowRect, moved 10 to the right by
        // angle 90.
        QCOMPARE(generator->requests.first().rect, QRectF(-12, -12, 24, 24));
        QCOMPARE(generator->requests.first().radius, 2);
        QCOMPARE(item.shadowRect(), QRectF(-2, -12, 24, 24));
        generator->deliver();
        QVERIFY(!item.shadowImage().isNull());
        QVERIFY(!item.isShadowPending());

        // The same size keeps the shadow unless it was invalidated first.
        item.setImage(solid(QSize(20, 20), Qt::blue));
        QVERIFY(!item.shadowImage().isNull());
        item.invalidateShadow();
        item.setImage(solid(QSize(20, 20), Qt::red));
        QVERIFY(item.shadowImage().isNull());
        QVERIFY(item.isShadowPending());

        // A result that arrives while a newer change waits is not drawn.
        QVERIFY(LvTest::waitFor([&] { return generator->requests.size() == 2; }, 2000));
        // Changing the colour after the second request went out makes its answer stale, so
        // deliver() must not give the item a shadow.
        item.setShadowColor(Qt::darkGray);
        generator->deliver();
        QVERIFY(item.shadowImage().isNull());

        // Copies: with the shadow made at once, or without it.
        QScopedPointer<EditorImageItem> withShadow(item.clone(true));
        ShadowGenerator *copyGenerator = ShadowGenerator::of(withShadow.data());
        QCOMPARE(copyGenerator->immediate.size(), 1);
        QVERIFY(copyGenerator->requests.isEmpty());
        QVERIFY(!withShadow->shadowImage().isNull());
        // The union of the picture, -10 to 10, and the shadow, -2 to 22 across and -12 to 12 down:
        // 32x24.
        QCOMPARE(withShadow->boundingRect(), QRectF(-10, -12, 32, 24));
        const QImage shot = withShadow->renderImage();
        LV_COMPARE_COLOR(at(shot, *withShadow, {20, 0}), QColor(Qt::darkGray));
        LV_COMPARE_COLOR(at(shot, *withShadow, {0, 0}), QColor(Qt::red));
        QScopedPointer<EditorImageItem> without(item.clone(false));
        QVERIFY(without->shadowImage().isNull());
        QCOMPARE(without->boundingRect(), QRectF(-10, -10, 20, 20));
        QVERIFY(ShadowGenerator::of(without.data())->immediate.isEmpty());
    }

    void restoreMakesShadowWhenAsked()
    {
        Registered doubles;
        EditorImageItem item;
        item.setImage(solid(QSize(20, 20), Qt::red));
        const QVariantMap border{{"shadowEnabled", true},
                                 {"shadowDistance", 5},
                                 {"shadowBlurRadius", 1},
                                 {"marginsUnit", "%"}};
        // The flag true asks for the shadow at once, so it exists when the call returns. The same
        // values restored with false drop that image and wait as after an edit.
        item.restoreDecoration(QVariantMap{{"mode", "border"}, {"border", border}}, true);
        QVERIFY(!item.shadowImage().isNull());
        QVERIFY(!item.isShadowPending());
        item.restoreState(QVariantMap{{"decoration", QVariantMap{{"mode", "border"}, {"border", border}}}}, false);
        QVERIFY(item.shadowImage().isNull());
        QVERIFY(item.isShadowPending());
    }

    void noDecorationServices()
    {
        // Without the decoration area, shadows stay pending and frames are unknown.
        EditorImageItem item;
        item.setImage(solid(QSize(20, 20), Qt::red));
        item.setDecorationMode(1);
        item.setShadowEnabled(true);
        // Gives a delayed shadow time to appear; the copy below then tries the immediate way,
        // which yields nothing either.
        QTest::qWait(700);
        QVERIFY(item.shadowImage().isNull());
        QScopedPointer<EditorImageItem> copy(item.clone(true));
        QVERIFY(copy->shadowImage().isNull());
        item.setDecorationMode(3);
        item.setFrameFile(QStringLiteral("above.frt"));
        QVERIFY(item.frameImage().isNull());
        QCOMPARE(item.boundingRect(), item.imageRect());
    }

    void reducedCopies()
    {
        GraphicsView view;
        // Without a frame the viewport has the full 200x200, so pixel (100, 100) falls in the
        // middle of the 16 pixel wide picture at zoom 0.25.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(200, 200);
        view.setZoomRange(0.01, 8);
        auto *item = new EditorImageItem;
        view.graphicsScene()->addItem(item);
        item->setImage(columnPattern(QSize(64, 64)));
        view.setSceneRectWithMargin(item->boundingRect());
        view.setZoom(0.25);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Fast mode paints without smooth pixmaps: no copy is made.
        view.enterFastMode();
        QImage shot = view.grabView();
        QVERIFY2(qGray(shot.pixel(100, 100)) < 20, qPrintable(describe(shot.pixel(100, 100))));
        view.leaveFastMode();
        shot = view.grabView();
        QVERIFY2(qAbs(qGray(shot.pixel(100, 100)) - 64) <= 4, qPrintable(describe(shot.pixel(100, 100))));
        // Starts at a value that is no valid scale, so a scaledImage() that leaves it untouched
        // would be noticed.
        double scale = -1;
        QCOMPARE(item->scaledImage(&scale).size(), QSize(16, 16));
        QCOMPARE(scale, 0.25);

        view.setZoom(0.6);
        // The reduced copy is made while painting, so each zoom change needs a grab before
        // scaledImage() is asked. At 0.6 there is no copy and the scale reads 0; at 0.5 the copy
        // is 64 * 0.5 = 32 wide.
        view.grabView();
        QVERIFY(item->scaledImage(&scale).isNull());
        QCOMPARE(scale, 0.0);
        view.setZoom(0.5);
        view.grabView();
        QCOMPARE(item->scaledImage(&scale).size(), QSize(32, 32));
        QCOMPARE(scale, 0.5);
    }

    void cloneAndHolder()
    {
        const ImageItemShapeRoot root;
        const QString svg = writeCircleSvg(root.shapes());
        EditorImageItem item;
        item.setImage(solid(QSize(30, 20), Qt::red));
        item.setDecorationMode(2);
        item.setShapeFile(svg);
        item.setShapeSelectedFile(QStringLiteral("picked.svg"));
        item.flipShape(true);
        item.setDecorationEnabled(false);
        item.setDecorationPixelScale(0.25);
        QScopedPointer<EditorImageItem> copy(item.clone(false));
        QVERIFY(!copy->parentItem());
        QCOMPARE(copy->qImage(), item.qImage());
        QCOMPARE(copy->state(false), item.state(false));
        QVERIFY(copy->isShapeValid());
        // The copy takes the picture and the stored state, but not the view-related settings: it
        // is enabled, has scale 1 and no selected shape file, whatever the source had.
        QVERIFY(copy->decorationEnabled());
        QCOMPARE(copy->decorationPixelScale(), 1.0);
        QVERIFY(copy->shapeSelectedFile().isEmpty());
        // The 30x20 picture is cropped to its 20x20 square, since the copy's decoration is enabled
        // although the source's is not.
        QCOMPARE(copy->boundingRect(), QRectF(-10, -10, 20, 20));

        // Declared after item and so destroyed before it, taking its child, the holder, along
        // while the item still exists.
        QObject owner;
        IMG::Holder *holder = item.createImageHolder(&owner);
        QCOMPARE(holder->parent(), &owner);
        QCOMPARE(holder->image(), item.qImage());
        item.setImage(solid(QSize(8, 6), Qt::blue));
        // The holder follows the item: it was created for the 30x20 picture and now reports the
        // new one.
        QCOMPARE(holder->image().size(), QSize(8, 6));
        QCOMPARE(holder->imageRect(), item.imageRect());
    }

    void renderRefusesHugeExtents()
    {
        Registered doubles;
        EditorImageItem item;
        EditorImageItem::RenderError error = EditorImageItem::RenderOk;
        QVERIFY(item.renderImage(&error).isNull());
        QCOMPARE(error, EditorImageItem::RenderNoImage);
        item.setImage(solid(QSize(20, 20), Qt::red));
        item.setDecorationMode(1);
        item.setMargins(QMargins(9000, 9000, 9000, 9000), QStringLiteral("px"));
        // The margins make 20 + 2 * 9000 = 18020 pixels each way, which is refused with a null
        // image and a reason. The 8020x20 render at the end passes.
        QVERIFY(item.renderImage(&error).isNull());
        QCOMPARE(error, EditorImageItem::RenderTooLarge);
        // A shadow of such an extent is not made either.
        item.setShadowDistance(0, QStringLiteral("px"));
        item.setShadowBlurRadius(9000, QStringLiteral("px"));
        // Disabled again before the last render, since its blur would widen the extent beyond the
        // limit under test.
        item.setShadowEnabled(true);
        QScopedPointer<EditorImageItem> copy(item.clone(true));
        QVERIFY(ShadowGenerator::of(copy.data())->immediate.isEmpty());
        item.setMargins(QMargins(8000, 0, 0, 0), QStringLiteral("px"));
        item.setShadowEnabled(false);
        const QImage out = item.renderImage(&error);
        // The variable still held RenderTooLarge, so a successful render has to write it as well.
        QCOMPARE(error, EditorImageItem::RenderOk);
        QCOMPARE(out.size(), QSize(8020, 20));
    }

    void bandedRenderMatchesOneBand()
    {
        // A picture large enough to be painted in bands gives the same pixels as one
        // painter over the whole item.
        EditorImageItem item;
        QImage picture(1400, 900, QImage::Format_ARGB32_Premultiplied);
        // The colours change with every pixel in both directions, so a band shifted by one row or
        // column cannot go unnoticed.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        item.setImage(picture);
        item.setDecorationMode(1);
        item.setMargins(QMargins(5, 6, 7, 8), QStringLiteral("%"));
        item.setRound(0, 30, 15);
        item.setStroke(0, 20);
        item.setStrokeColor(QColor(10, 200, 30));
        item.setBackgroundBrush(CoBrush(QColor(40, 40, 200), QString(), 200));
        const QImage banded = item.renderImage();
        const QRect extent = item.boundingRect().toAlignedRect();
        QCOMPARE(banded.size(), extent.size());
        QImage whole(extent.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter painter(&whole);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Moves the extent's top left corner, which is negative in item coordinates, to pixel
            // (0, 0) of the image.
            painter.translate(-extent.topLeft());
            item.paint(&painter, QRectF(extent));
        }
        // Compared exactly, without tolerance: a seam in an antialiased edge or a half-opaque area
        // painted twice where bands meet would fail.
        QCOMPARE(banded, whole);
    }
};

// The .moc file has to follow the class, because a Q_OBJECT class defined in a .cpp gets its meta
// object code by this include.
LV_TEST_CLASS(TstImageItem)
#include "tst_imageitem.moc"
