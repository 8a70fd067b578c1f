// The image object: content decided by the bytes of a file, clips, shape masks and
// their hit test, fills, the drop shadow's direction on screen, sizing and the
// setters that vector content ignores, thumbnails, the vector raster at the view's
// scale and its bound, and the reduced copies of bitmaps while zoomed out. Pictures
// and drawings are written by the tests; shapes lie under a resource root of their own.
#include "LvTest.h"

#include "CoResource.h"
#include "EditorObjectImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ObjectLayerFixture.h"
#include "EditorObjectRubberBand.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace
{

using ImageItem = EditorObjectImageItem;

// The format matches that of imageObjectRender, and the fill reaches each pixel, so an opaque
// colour gives alpha 255 everywhere. A transparent pixel in a rendered shot therefore comes from a
// clip, a mask or the area beyond the object.
QImage imageObjectPicture(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QByteArray imageObjectPng(const QImage &image)
{
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A drawing of w x h units filled by body (a blue rectangle over all of it by default).
QByteArray imageObjectSvg(int w, int h, const QByteArray &body = QByteArray())
{
    // An empty body selects the default rectangle. A body passed in is used as it is and should
    // draw in units of 0..w by 0..h, the drawing's view box.
    const QByteArray inner = body.isEmpty()
        ? QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#2060c0\"/>").arg(w).arg(h).toUtf8()
        : body;
    // Only the opening tag goes through arg(). The body is appended afterwards as bytes, so
    // percent signs in it are not taken for placeholders. The result starts with "<svg", which
    // loadFile needs to see to treat the bytes as a drawing.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">")
               .arg(w)
               .arg(h)
               .toUtf8()
        + inner + "</svg>\n";
}

bool imageObjectWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too. Missing folders are not created, so the caller makes
    // them first. The file is closed on return, after which it can be read back.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An object of the picture's size centred at (200, 150).
std::unique_ptr<ImageItem> imageObjectAt(const QImage &picture, const QRectF &rect = QRectF())
{
    std::unique_ptr<ImageItem> item(new ImageItem(nullptr));
    // The picture is loaded before the rectangle is set, because setRect fits the rectangle to the
    // proportions of the content as long as these are kept.
    item->loadImage(picture);
    // A null rectangle means the picture's own size about the origin: 200 x 100 gives (-100, -50,
    // 200, 100), which covers (100, 100) to (300, 200) once the object is placed.
    const QRectF r = rect.isNull() ? QRectF(-picture.width() / 2.0, -picture.height() / 2.0, picture.width(),
                                         picture.height())
                                   : rect;
    item->setRect(r);
    item->setPos(200, 150);
    return item;
}

// The scene area (0, 0, 400, 300) with the object alone, antialiased or not.
QImage imageObjectRender(EditorObjectItem *item, GraphicsScene *scene = nullptr, bool antialiased = false)
{
    // This scene serves callers that pass none. Those testing behaviour at a zoom pass the view's
    // scene instead.
    GraphicsScene own;
    GraphicsScene *s = scene ? scene : &own;
    s->addItem(item);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    // Source and target are the same rectangle, so one scene unit is one pixel and the tests can
    // use scene coordinates as pixel positions.
    s->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    painter.end();
    // A scene deletes the items it still holds. Taking the object out returns ownership to the
    // caller, who may hold it in a unique_ptr and can render it again.
    s->removeItem(item);
    return image;
}

int imageObjectOpaqueRun(const QImage &image, int row)
{
    // Pixels with some alpha are counted over the whole row, whether or not they touch, so gaps do
    // not end the count.
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qAlpha(image.pixel(x, row)) > 0 ? 1 : 0;
    return count;
}

} // namespace

// The shape files are written once and reached through the resource path, a global setting that
// the tests share. A test that points it elsewhere has to set it back to mRoot for those after it.
class TstImageObject : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QString mShapes;

    // The path is written in resource form. While the resource path is mRoot, it stands for the
    // file of that name in mShapes.
    QString shapePath(const QString &name) const { return QStringLiteral(":/res/shapes/") + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        mShapes = mRoot.path() + QStringLiteral("/res/shapes");
        QVERIFY(QDir().mkpath(mShapes));
        QVERIFY(imageObjectWrite(mShapes + QStringLiteral("/square.svg"), imageObjectSvg(10, 10)));
        QVERIFY(imageObjectWrite(mShapes + QStringLiteral("/disc.svg"),
            imageObjectSvg(100, 100, "<circle cx=\"50\" cy=\"50\" r=\"50\" fill=\"#000\"/>")));
        // From here on shapePath() names resolve to the two drawings just written.
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void contentIsDecidedByTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        const QByteArray svg = imageObjectSvg(40, 10);
        // In the first two rows the file name contradicts the content, so a loader that went by
        // the extension would fail both.
        QTest::newRow("picture named .svg")
            << imageObjectPng(imageObjectPicture(30, 20, Qt::red)) << "picture.svg" << int(ImageItem::BitmapMode)
            << QSize(30, 20);
        QTest::newRow("drawing named .png") << svg << "drawing.png" << int(ImageItem::VectorMode) << QSize(40, 10);
        // Neither "<?xml" nor "<svg" in the first bytes: the image layer decides.
        QTest::newRow("drawing after a comment")
            << QByteArray("<!-- drawn by hand -->\n" + svg) << "commented.svg" << int(ImageItem::BitmapMode)
            << QSize(-1, -1);
    }

    void contentIsDecidedByTheBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/') + name;
        QVERIFY(imageObjectWrite(path, bytes));
        ImageItem item;
        const QSize loaded = item.loadFile(path);
        QCOMPARE(item.imageMode(), mode);
        // The row with the comment passes an invalid size, which leaves the loaded size open and
        // checks only the mode and which content is present.
        if (size.isValid())
            QCOMPARE(loaded, size);
        // Exactly one kind of content may be present: drawing data in vector mode, a bitmap in
        // bitmap mode.
        QCOMPARE(item.svgData().isEmpty(), mode == ImageItem::BitmapMode);
        QCOMPARE(item.bitmapImage().isNull(), mode == ImageItem::VectorMode);
        QVERIFY(!item.isSticker());
    }

    void emptyFilesAndMetafilesLoadNothing()
    {
        QTemporaryDir dir;
        const QString empty = dir.path() + QStringLiteral("/empty.svg");
        QVERIFY(imageObjectWrite(empty, QByteArray()));
        const QImage picture = imageObjectPicture(8, 6, Qt::green);
        ImageItem item;
        item.loadImage(picture);
        QCOMPARE(item.loadFile(empty), QSize(0, 0));
        QCOMPARE(item.imageMode(), int(ImageItem::BitmapMode));
        // Equal cache keys mean the very same image data, so the failed load left the earlier
        // picture in place and did not rebuild it.
        QCOMPARE(item.bitmapImage().cacheKey(), picture.cacheKey());

        // The length is given because the bytes contain zeros; without it the array would end
        // after the first byte. The 18 bytes include the terminating zero.
        QCOMPARE(item.loadEmf(QByteArray("\x01\x00\x00\x00 any metafile", 18)), QSize(0, 0));
        // Unlike the empty file, a metafile does replace the content: the mode becomes vector and
        // the bitmap is gone, although nothing was loaded, which leaves the object invalid.
        QCOMPARE(item.imageMode(), int(ImageItem::VectorMode));
        QVERIFY(item.bitmapImage().isNull());
        QVERIFY(item.emfData().isEmpty());
        QVERIFY(!item.isValid());
    }

    void clipsCutTheBitmap_data()
    {
        QTest::addColumn<int>("clip");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // The object covers (100, 100) to (300, 200).
        QTest::newRow("round, amount 0: the whole rectangle") << int(ImageItem::RoundClip) << 0 << QPoint(100, 100)
                                                              << QPoint(-1, -1);
        // The ends are half circles of radius 50 about (150, 150) and (250, 150). The point (110,
        // 110) is about 57 from the first centre and so cut off, while (150, 101) is 49 away and
        // stays.
        QTest::newRow("round, amount 100: half circles at the short sides")
            << int(ImageItem::RoundClip) << 100 << QPoint(150, 101) << QPoint(110, 110);
        // The half axes are 100 and 50 about (200, 150). For (120, 110) the sum is 0.64 + 0.64 =
        // 1.28, beyond the edge; for (101, 150) it is about 0.98, just inside.
        QTest::newRow("ellipse") << int(ImageItem::EllipseClip) << 0 << QPoint(101, 150) << QPoint(120, 110);
        // The round amount is set to 100 here and must have no effect without a clip.
        QTest::newRow("none") << int(ImageItem::NoClip) << 100 << QPoint(100, 100) << QPoint(-1, -1);
    }

    void clipsCutTheBitmap()
    {
        QFETCH(int, clip);
        QFETCH(int, amount);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        auto item = imageObjectAt(imageObjectPicture(200, 100, Qt::red));
        item->setClipType(clip);
        item->setRoundAmount(amount);
        const QImage shot = imageObjectRender(item.get());
        QCOMPARE(qAlpha(shot.pixel(inside)), 255);
        QCOMPARE(qAlpha(shot.pixel(299, 150)), 255);
        if (outside.x() >= 0) {
            QCOMPARE(qAlpha(shot.pixel(outside)), 0);
            // This is the outside point mirrored through the object's centre: (110, 110) becomes
            // (289, 189). It shows that the opposite corner is cut as well.
            QCOMPARE(qAlpha(shot.pixel(400 - outside.x() - 1, 300 - outside.y() - 1)), 0);
        } else {
            QCOMPARE(qAlpha(shot.pixel(299, 199)), 255);
        }
    }

    void circleClipHasAWholeDiameter()
    {
        QImage picture = imageObjectPicture(100, 200, Qt::red);
        auto item = imageObjectAt(picture);
        // Kept proportions would turn 99.6 x 200 into the picture's 1 to 2, so they are switched
        // off before the rectangle is set.
        item->setKeepAspectRatio(false);
        item->setRect(QRectF(-49.8, -100, 99.6, 200));
        item->setClipType(ImageItem::CircleClip);
        // The painted area is that of a disc 99 across (99.6 across would add 94 pixels).
        const QImage shot = imageObjectRender(item.get(), nullptr, true);
        // Each pixel adds its alpha as a fraction, so partly covered edge pixels count by their
        // share. This works only because the shot is antialiased. A disc 99 across has about 7698
        // pixels, and the tolerance of 12 is far below the 94 that separate it from 99.6.
        double area = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                area += qAlpha(shot.pixel(x, y)) / 255.0;
        }
        QVERIFY2(qAbs(area - M_PI * 49.5 * 49.5) < 12, qPrintable(QString::number(area)));
    }

    void shapeMasksAndMargins()
    {
        auto item = imageObjectAt(imageObjectPicture(100, 100, Qt::red));
        item->setDecorationMode(ImageItem::ShapeDecoration);
        item->setShapeFile(shapePath(QStringLiteral("square.svg")));
        QVERIFY(item->isShapeValid());
        QCOMPARE(imageObjectOpaqueRun(imageObjectRender(item.get()), 150), 100);
        // A margin of 100 halves the shape, from 100 opaque pixels in the middle row to 50.
        item->setShapeMargin(100);
        QCOMPARE(imageObjectOpaqueRun(imageObjectRender(item.get()), 150), 50);

        // The margin goes back to 0 first, otherwise the disc would be drawn at half its size.
        item->setShapeMargin(0);
        item->setShapeFile(shapePath(QStringLiteral("disc.svg")));
        const QImage disc = imageObjectRender(item.get());
        QCOMPARE(qAlpha(disc.pixel(200, 150)), 255);
        // The point is 45 left of and 45 above the centre, about 64 away, so it lies outside the
        // disc of radius 50 but inside the object's rectangle.
        QCOMPARE(qAlpha(disc.pixel(155, 105)), 0);
        // The disc is drawn in black, yet the result is the picture's red: the shape gives only
        // the mask, not the colour.
        QCOMPARE(qRed(disc.pixel(200, 150)), 255);
    }

    void shapesOutsideTheResourceRootAreNotRead()
    {
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.path() + QStringLiteral("/disc.svg");
        QVERIFY(imageObjectWrite(outside, imageObjectSvg(100, 100, "<circle cx=\"50\" cy=\"50\" r=\"50\"/>")));
        auto item = imageObjectAt(imageObjectPicture(100, 100, Qt::red));
        item->setDecorationMode(ImageItem::ShapeDecoration);
        // The first path names the file outright, the second puts parent steps behind the shapes
        // prefix. Neither may give a mask.
        for (const QString &path : { outside, shapePath(QStringLiteral("../../../") + elsewhere.path() + "/disc.svg") }) {
            item->setShapeFile(path);
            QVERIFY(!item->isShapeValid());
            QVERIFY(item->shapeMask().isNull());
            // With a refused shape the bitmap is painted uncut, so the corner that the disc would
            // hide is opaque.
            QCOMPARE(qAlpha(imageObjectRender(item.get()).pixel(155, 105)), 255);
        }
    }

    void clickOnATransparentPartOfTheShapeMisses()
    {
        ObjectLayerTest::Layer fixture;
        auto *item = new ImageItem(nullptr);
        item->loadImage(imageObjectPicture(100, 100, Qt::red));
        item->setRect(QRectF(-50, -50, 100, 100));
        item->setPos(200, 150);
        item->setDecorationMode(ImageItem::ShapeDecoration);
        item->setShapeFile(shapePath(QStringLiteral("disc.svg")));
        // The shape has to be loaded by now, because the resource path is about to change and its
        // file could no longer be found there.
        QVERIFY(item->isShapeValid());
        // The selection frame draws its handles from the program's bundle.
        CoResource::setResourcePath(QString());
        ObjectLayerTest::loadBundle();
        QVERIFY(fixture.layer->addItem(item));
        // A click is a press and a release at the same scene point. The release reports no button
        // held, as after letting go.
        auto click = [&fixture](const QPointF &at) {
            ObjectLayerTest::sendMouse(fixture.layer, QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
            ObjectLayerTest::sendMouse(fixture.layer, QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton);
        };
        // The point is 44 left of and 44 above the centre, about 62 away: inside the rectangle but
        // outside the disc of radius 50.
        click(QPointF(156, 106));
        QVERIFY(fixture.layer->rubberBand()->selectedItems().isEmpty());
        click(QPointF(200, 150));
        QCOMPARE(fixture.layer->rubberBand()->selectedItems(), QList<EditorObjectItem *>{ item });
        // Without the shape the whole rectangle is the object.
        fixture.layer->rubberBand()->selectItem(nullptr, true);
        item->setDecorationMode(ImageItem::ClipDecoration);
        click(QPointF(156, 106));
        QCOMPARE(fixture.layer->rubberBand()->selectedItems(), QList<EditorObjectItem *>{ item });
        // Later tests load their shapes from this root again.
        CoResource::setResourcePath(mRoot.path());
    }

    void fillRecoloursThePaintedContent()
    {
        auto item = imageObjectAt(imageObjectPicture(100, 100, Qt::red));
        item->setClipType(ImageItem::CircleClip);
        item->setFillBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
        item->setFillBrushEnabled(true);
        QImage shot = imageObjectRender(item.get());
        QCOMPARE(shot.pixel(200, 150), qRgb(0, 0, 255));
        // The point is about 66 from the centre, outside the circle of radius 50. The fill
        // replaces the colour of what is painted and does not spread over the rectangle.
        QCOMPARE(qAlpha(shot.pixel(153, 103)), 0);

        EditorGradient gradient;
        // Both ends have the same green, so the expected pixel does not depend on the gradient's
        // direction or curve.
        gradient.setDuoColor0(QColor(0, 255, 0));
        gradient.setDuoColor1(QColor(0, 255, 0));
        gradient.setEnabled(true);
        item->setFillGradient(gradient);
        // Brush and gradient exclude each other: setting an enabled gradient switches the brush
        // off, and enabling the brush below switches the gradient off. The brush keeps its blue in
        // the meantime.
        QVERIFY(!item->fillBrushEnabled());
        shot = imageObjectRender(item.get());
        QCOMPARE(qGreen(shot.pixel(200, 150)), 255);
        QCOMPARE(qRed(shot.pixel(200, 150)), 0);
        QCOMPARE(qAlpha(shot.pixel(153, 103)), 0);

        item->setFillBrushEnabled(true);
        QVERIFY(!item->fillGradient().enabled());
        QCOMPARE(imageObjectRender(item.get()).pixel(200, 150), qRgb(0, 0, 255));
    }

    void dropShadowAngleZeroFallsBelowOnScreen_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("upright") << 0;
        QTest::newRow("turned 90") << 90;
        QTest::newRow("turned 180") << 180;
        QTest::newRow("turned -90") << -90;
    }

    void dropShadowAngleZeroFallsBelowOnScreen()
    {
        QFETCH(int, rotation);
        auto item = imageObjectAt(imageObjectPicture(100, 100, Qt::red));
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setDropShadowAngle(0);
        item->setDropShadowLength(100);
        item->setDropShadowColor(QColor(0, 0, 255));
        item->setAngle(rotation);
        // The object covers (150, 100) to (250, 200); the shadow lies 30 below it.
        const QImage shot = imageObjectRender(item.get());
        // The shadow reaches 30 below the object, so y = 215 is halfway into it. The next three
        // probes lie 15 beyond the other sides and must stay empty. A square covers the same area
        // after each quarter turn, so the same points serve all rows.
        QCOMPARE(qBlue(shot.pixel(200, 215)), 255);
        QCOMPARE(qAlpha(shot.pixel(200, 85)), 0);
        QCOMPARE(qAlpha(shot.pixel(265, 150)), 0);
        QCOMPARE(qAlpha(shot.pixel(135, 150)), 0);
    }

    void switchingDistortionOffKeepsOrRestoresProportions_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSizeF>("size");
        // The picture is 100 x 50; the stretched rectangle is 50 high.
        QTest::newRow("twice as wide") << 200.0 << false << QSizeF(200, 50);
        // At 105 x 50 the ratio is 2.1 instead of 2, close enough to be restored, and the height
        // limits the fit: 100 x 50. At 95 x 50 the width limits it: 95 x 47.5. Twice the width is
        // too far off, so the size stays and proportions are no longer kept.
        QTest::newRow("5 % wider") << 105.0 << true << QSizeF(100, 50);
        QTest::newRow("5 % narrower") << 95.0 << true << QSizeF(95, 47.5);
    }

    void switchingDistortionOffKeepsOrRestoresProportions()
    {
        QFETCH(double, width);
        QFETCH(bool, kept);
        QFETCH(QSizeF, size);
        auto item = imageObjectAt(imageObjectPicture(100, 50, Qt::red));
        item->setDistortionEnabled(true);
        item->setRect(QRectF(0, 0, width, 50));
        QCOMPARE(item->rect().size(), QSizeF(width, 50));
        // The rectangle starts at (0, 0), so its centre is not the object's origin. Comparing in
        // scene coordinates shows that refitting does not shift the object on screen.
        const QPointF centre = item->mapToScene(item->rect().center());
        item->setDistortionEnabled(false);
        QCOMPARE(item->keepAspectRatio(), kept);
        QCOMPARE(item->rect().size(), size);
        const QPointF after = item->mapToScene(item->rect().center());
        QCOMPARE(after, centre);
    }

    void vectorContentIgnoresBitmapSettings()
    {
        ImageItem item;
        QVERIFY(!item.loadSvg(imageObjectSvg(40, 20)).isEmpty());
        item.setRect(QRectF(-20, -10, 40, 20));
        // The default clip is read instead of assumed, so the check below holds whatever its value
        // is.
        const int clip = item.clipType();
        item.setClipType(ImageItem::EllipseClip);
        item.setRoundAmount(70);
        item.setShapeFile(shapePath(QStringLiteral("disc.svg")));
        item.setShapeStretch(true);
        item.setShapeMargin(40);
        QCOMPARE(item.clipType(), clip);
        QCOMPARE(item.roundAmount(), 0);
        QVERIFY(item.shapeFile().isEmpty());
        QVERIFY(!item.shapeStretch());
        QCOMPARE(item.shapeMargin(), 0);
        // Both forms of resizeTo leave a vector object's rectangle alone, and loading a bitmap
        // afterwards makes them work.
        item.resizeTo(3.0);
        item.resizeTo(QSizeF(500, 500), Qt::KeepAspectRatio);
        QCOMPARE(item.rect(), QRectF(-20, -10, 40, 20));

        item.loadImage(imageObjectPicture(100, 50, Qt::red));
        item.resizeTo(2.0);
        // The factor applies to the picture's 100 x 50, not to the current rectangle: twice 40 x
        // 20 would have given 80 x 40.
        QCOMPARE(item.rect(), QRectF(-100, -50, 200, 100));
        item.resizeTo(QSizeF(300, 300), Qt::KeepAspectRatio);
        QCOMPARE(item.rect(), QRectF(-150, -75, 300, 150));
    }

    void keptProportionsFollowTheContent()
    {
        ImageItem item;
        item.loadImage(imageObjectPicture(100, 50, Qt::red));
        item.setRect(QRectF(0, 0, 300, 40), Qt::AlignTop | Qt::AlignLeft);
        // setRect takes the width and derives the height, 300 / 2 = 150, even beyond the 40 asked
        // for, while the alignment holds the top left corner. Switching proportions on later fits
        // inside the rectangle instead, so 300 x 40 shrinks to 80 x 40.
        QCOMPARE(item.rect(), QRectF(0, 0, 300, 150));
        QVERIFY(!item.sizeGuideEnabled());
        item.setKeepAspectRatio(false);
        item.setRect(QRectF(0, 0, 300, 40));
        QVERIFY(item.sizeGuideEnabled());
        // Switching it on again fits the rectangle about its centre.
        item.setKeepAspectRatio(true);
        QCOMPARE(item.rect().size(), QSizeF(80, 40));

        // Without content there are no proportions: the rectangle stays as given.
        ImageItem empty;
        empty.setRect(QRectF(0, 0, 300, 40));
        QCOMPARE(empty.rect(), QRectF(0, 0, 300, 40));
        empty.updateSize(true);
        QCOMPARE(empty.rect(), QRectF(0, 0, 300, 40));
        QVERIFY(empty.keepAspectRatio());
        // Without content the thumbnail still has the size asked for and is transparent, not a
        // null image.
        const QImage thumbnail = empty.titleImage(QSize(16, 16));
        QCOMPARE(thumbnail.size(), QSize(16, 16));
        QCOMPARE(qAlpha(thumbnail.pixel(8, 8)), 0);
    }

    void thumbnails()
    {
        // Columns before 150 red, up to 250 green, after it blue.
        QImage picture(400, 100, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. The three rectangles cover the full 400 columns, so
        // none of them remains.
        QPainter paint(&picture);
        paint.fillRect(0, 0, 150, 100, Qt::red);
        paint.fillRect(150, 0, 100, 100, Qt::green);
        paint.fillRect(250, 0, 150, 100, Qt::blue);
        paint.end();
        ImageItem bitmap;
        bitmap.loadImage(picture);
        // A bitmap fills the square and loses its sides: of 400 x 100 the middle 100 columns, 150
        // to 249, remain. These are the green ones, so even the corners are green.
        const QImage middle = bitmap.titleImage(QSize(64, 64));
        for (const QPoint &p : { QPoint(1, 1), QPoint(62, 62), QPoint(32, 32) })
            QCOMPARE(middle.pixel(p), qRgb(0, 255, 0));

        ImageItem drawing;
        drawing.loadSvg(imageObjectSvg(400, 100));
        // A drawing is fitted whole instead: 400 x 100 becomes 64 x 16, centred in rows 24 to 39.
        // Rows 23 and 40 must be transparent.
        const QImage whole = drawing.titleImage(QSize(64, 64));
        for (const QPoint &p : { QPoint(0, 24), QPoint(63, 39), QPoint(32, 32) })
            QCOMPARE(qAlpha(whole.pixel(p)), 255);
        for (const QPoint &p : { QPoint(32, 23), QPoint(32, 40), QPoint(0, 0), QPoint(63, 63) })
            QCOMPARE(qAlpha(whole.pixel(p)), 0);
    }

    void vectorRasterFollowsTheView()
    {
        GraphicsView view;
        view.resize(400, 300);
        // The range is widened before zooming so that the factors used here lie within it.
        view.setZoomRange(0.01, 32);
        ImageItem *item = new ImageItem(nullptr);
        item->loadSvg(imageObjectSvg(40, 20));
        item->setRect(QRectF(-200, -100, 400, 200));
        item->setPos(200, 150);
        view.setZoom(0.25);
        // The object is rendered in the view's scene, because the raster's scale follows the zoom
        // of that view.
        imageObjectRender(item, view.graphicsScene());
        // The object is 400 x 200, and a quarter of that is 100 x 50.
        QCOMPARE(item->vectorRaster().size(), QSize(100, 50));
        const qint64 first = item->vectorRaster().cacheKey();
        imageObjectRender(item, view.graphicsScene());
        // The same cache key shows that painting again at the same zoom reuses the raster.
        QCOMPARE(item->vectorRaster().cacheKey(), first);

        // At 100 % and above the raster is made at the object's size, once.
        view.setZoom(2);
        imageObjectRender(item, view.graphicsScene());
        QCOMPARE(item->vectorRaster().size(), QSize(400, 200));
        const qint64 full = item->vectorRaster().cacheKey();
        view.setZoom(4);
        imageObjectRender(item, view.graphicsScene());
        QCOMPARE(item->vectorRaster().cacheKey(), full);
        // Each render takes the object out of the scene again, so nothing else owns it by now and
        // the test deletes it.
        delete item;
    }

    void vectorRasterOfAHugeStickerIsBounded()
    {
        ImageItem item;
        item.loadSvg(imageObjectSvg(40, 20));
        // At full size the raster would need 40000 x 20000, or 800 million pixels. With the bound
        // and the ratio of 2 to 1, about 5792 x 2896 is the largest that fits.
        item.setRect(QRectF(-20000, -10000, 40000, 20000));
        item.setPos(200, 150);
        const QImage shot = imageObjectRender(&item);
        const QImage raster = item.vectorRaster();
        const qint64 pixels = qint64(raster.width()) * raster.height();
        // At most 16 M pixels, and not much fewer: the largest that fits.
        QVERIFY2(pixels <= qint64(16) * 1024 * 1024 && pixels > qint64(15) * 1024 * 1024,
            qPrintable(QString::number(pixels)));
        // Width and height have to shrink by the same factor, otherwise the drawing would be
        // distorted when it is stretched over the object.
        QVERIFY(qAbs(double(raster.width()) / raster.height() - 2.0) < 0.01);
        // Stretched over the object: the photo's area is covered.
        QCOMPARE(qAlpha(shot.pixel(10, 10)), 255);
        QCOMPARE(qAlpha(shot.pixel(390, 290)), 255);
    }

    void bitmapsAreDrawnFromReducedCopiesWhileZoomedOut()
    {
        GraphicsView view;
        view.resize(400, 300);
        view.setZoomRange(0.01, 32);
        auto item = imageObjectAt(imageObjectPicture(800, 400, Qt::red));
        view.setZoom(0.25);
        const QImage shot = imageObjectRender(item.get(), view.graphicsScene());
        // At a quarter of the size, level 2 corresponds to two halvings: 800 x 400 to 400 x 200 to
        // 200 x 100.
        QCOMPARE(item->scaledImageHolder().level(), 2);
        QCOMPARE(qAlpha(shot.pixel(200, 150)), 255);
        view.setZoom(1);
        imageObjectRender(item.get(), view.graphicsScene());
        // Back at full zoom the original has to be used again, since a reduced copy would look
        // blurred.
        QCOMPARE(item->scaledImageHolder().level(), 0);
    }
};

LV_TEST_CLASS(TstImageObject)
#include "tst_imageobject.moc"
