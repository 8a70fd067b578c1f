// The shape object painted: a translucent fill over an outline, pattern fills that
// stay upright on turned lines and turn with boxes, gradients along arrows, the drop
// shadow's place on the picture however the shape is turned or mirrored, the outer
// shadow's thickness, and names and pictures for the layer list.
#include "LvTest.h"

#include "CoBrush.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "EditorObjectShapeItem.h"
#include "GraphicsScene.h"
#include "RectObjectItem.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace
{

using PaintShape = std::unique_ptr<EditorObjectShapeItem>;

// The caller owns the shape. The reference size sets the scale for widths given in percent: they
// refer to a tenth of its smaller side, so the default 1000 x 800 makes 80 the full measure and an
// outline of 5 % comes out 4 units wide. Tests that pass another size work with other widths.
PaintShape paintShape(const QString &type, const QRectF &rect, const QSizeF &ref = QSizeF(1000, 800))
{
    PaintShape item(new EditorObjectShapeItem(type));
    item->setReferenceSize(ref);
    item->setRect(rect);
    return item;
}

// The scene around the origin over transparency, one unit to a pixel.
QImage paintScene(EditorObjectShapeItem *item, const QRectF &area)
{
    // The scene is local, and QGraphicsScene deletes the items it still holds when it is
    // destroyed. The item belongs to the caller's PaintShape, so it has to be taken out again
    // before the return, or it would be deleted twice.
    GraphicsScene scene;
    scene.addItem(item);
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Source and target have the same size, so a scene point lies at its distance from the area's
    // top left corner. With an area starting at (-100, -100) the origin falls on pixel (100, 100),
    // which is why the tests write positions as centre plus offset.
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    scene.removeItem(item);
    return image;
}

// How much a square patch about a pixel changes from each row to the next.
double paintRowChange(const QImage &image, const QPoint &centre, int half)
{
    // Compares 2 * half pairs of rows over 2 * half + 1 columns, so half = 6 averages 12 * 13 =
    // 156 differences of grey. The last pair reads row centre + half, and the whole patch has to
    // lie in the image. Vertical stripes give about 0, however strong their contrast is along a
    // row.
    double sum = 0;
    for (int y = centre.y() - half; y < centre.y() + half; ++y) {
        for (int x = centre.x() - half; x <= centre.x() + half; ++x)
            sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x, y + 1)));
    }
    return sum / ((2 * half) * (2 * half + 1));
}

double paintColourDistance(QRgb a, QRgb b)
{
    // Ranges from 0 to 765 and leaves alpha out. Two transparent pixels therefore count as equal,
    // so a caller has to make sure first that its points lie on the painted shape.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

class TstShapePaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bundle comes first because the language path is looked up in it, and the path has to
        // be set before the language is loaded. The names checked in namesAndPictures depend on
        // all three steps.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
        CoLanguage::load();
    }

    // Objects repainted unchanged show what they kept at the painter's scale, and the
    // pixels are those of a fresh paint: at a zoom and an offset of fractions, turned,
    // mirrored, translucent, with outlines and shadows. A change of look, place or
    // size is painted afresh; an object composed otherwise than over is never kept.
    void keptPaintsShowFreshPixels()
    {
        GraphicsScene scene;
        QList<EditorObjectItem *> items;
        const char *types[] = {"rect-fill", "ellipse-fill", "roundedrect-fill", "arrow", "line"};
        // Each of the five types comes twice, in two rows of five. The moduli mix the looks: even
        // numbers have an outline, 0, 3, 6 and 9 a drop shadow, 1, 4 and 7 an outer shadow, the
        // rest none. Number 5, for example, is a rect-fill with neither.
        for (int i = 0; i < 10; ++i) {
            auto *shape = new EditorObjectShapeItem(QLatin1String(types[i % 5]));
            shape->setReferenceSize(QSizeF(1400, 900));
            shape->setBrush(CoBrush(QColor::fromHsv(i * 37, 200, 220), QString(), i == 3 ? 140 : 255));
            shape->setStrokeWidth(12);
            shape->setOutlineEnabled(i % 2 == 0);
            shape->setOutlineWidth(9);
            shape->setShadowMode(i % 3 == 0 ? EditorObjectItem::DropShadow
                                            : i % 3 == 1 ? EditorObjectItem::OuterShadow : EditorObjectItem::NoShadow);
            // Number 7, a rounded rectangle with an outer shadow, has negative width and height
            // and is thus mirrored both ways. It covers the same area as the other shapes would.
            shape->setRect(i == 7 ? QRectF(90.3, 60.2, -180.7, -120.1) : QRectF(-90.3, -60.2, 180.7, 120.1));
            // The quarter and half units keep the shapes off whole positions. Number 7 lands at
            // 150.25 + 2 * 260.5 = 671.25 across and 200.75 + 420.5 = 621.25 down.
            shape->setPos(150.25 + (i % 5) * 260.5, 200.75 + (i / 5) * 420.5);
            if (i == 4)
                shape->setRotation(23);
            if (i == 6)
                shape->setOpacity(0.6);
            // The scene takes ownership here, and the list only borrows the pointers for the
            // changes made further on.
            scene.addItem(shape);
            items.append(shape);
        }
        // Multiplied onto what lies below it.
        items.at(8)->setCompositionMode(QPainter::CompositionMode_Multiply);
        // This item records its corners when it is painted, which makes it the probe for whether a
        // repaint took place. It is the last entry of the list, after the ten shapes.
        auto *rect = new RectObjectItem(QColor(40, 200, 120));
        rect->setRect(QRectF(-60, -40, 120, 80));
        rect->setPos(700.5, 450.5);
        rect->setShadowMode(EditorObjectItem::DropShadow);
        scene.addItem(rect);
        items.append(rect);

        const auto render = [&] {
            // 517 / 1400.4 and 343 / 929.1 both give a scale of about 0.369, so nothing falls on a
            // whole pixel by design: the source offset of 13.3 units alone is about 4.9 pixels.
            // The image starts out opaque, which gives the multiplied arrow something to blend
            // with.
            QImage image(517, 343, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(200, 210, 220));
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            scene.render(&painter, QRectF(0, 0, 517, 343), QRectF(-13.3, -7.7, 1400.4, 929.1));
            return image;
        };
        // The reference picture: with the device cache off for all the items, the render cannot
        // draw on kept paints. The cache is switched on again before the return, so that the
        // renders that follow test it once more.
        const auto fresh = [&] {
            for (EditorObjectItem *item : qAsConst(items))
                item->setDeviceCacheEnabled(false);
            const QImage image = render();
            for (EditorObjectItem *item : qAsConst(items))
                item->setDeviceCacheEnabled(true);
            return image;
        };
        QCOMPARE(items.at(8)->cacheMode(), QGraphicsItem::NoCache);
        QCOMPARE(items.at(0)->cacheMode(), QGraphicsItem::DeviceCoordinateCache);
        // The first render paints the objects and lets them be kept. The record is cleared only
        // after it, so that an entry found after the second render could come from that one alone.
        const QImage first = render();
        // Kept: the object is not painted again.
        rect->paintedCorners.clear();
        const QImage kept = render();
        QVERIFY(rect->paintedCorners.isEmpty());
        const QImage expected = fresh();
        QCOMPARE(first, expected);
        QCOMPARE(kept, expected);
        // Moved by fractions of a pixel, it is painted where it went.
        for (int k = 1; k <= 12; ++k) {
            // This render comes before the move so that there is a kept paint which could wrongly
            // be reused afterwards. The steps add up: the first is (0.37, 0.23) units, about 0.14
            // pixel across, and after twelve the arrow has gone (28.86, 17.94).
            render();
            items.at(3)->setPos(items.at(3)->pos() + QPointF(0.37 * k, 0.23 * k));
            QCOMPARE(render(), fresh());
        }

        // The casts hold because the first ten entries are shapes. Five kinds of change follow,
        // each on another object: brush, size, place, a shadow on number 5, which had none, and
        // the size of the probe.
        auto *shape = static_cast<EditorObjectShapeItem *>(items.at(0));
        shape->setBrush(CoBrush(QColor(10, 20, 250), QString(), 255));
        static_cast<EditorObjectShapeItem *>(items.at(1))->setRect(QRectF(-50, -50, 100, 100));
        items.at(2)->setPos(items.at(2)->pos() + QPointF(33.3, 12.6));
        items.at(5)->setShadowMode(EditorObjectItem::DropShadow);
        rect->setRect(QRectF(-30, -40, 60, 80));
        const QImage changed = render();
        // Without this check the comparison with a fresh paint could succeed even if none of the
        // changes showed in the picture.
        QVERIFY(changed != expected);
        QCOMPARE(changed, fresh());
        QVERIFY(!rect->paintedCorners.isEmpty());
    }

    void translucentFillOverOutline()
    {
        PaintShape item = paintShape(QStringLiteral("rect-fill"), QRectF(-50, -30, 100, 60));
        item->setBrush(CoBrush(QColor(255, 0, 0), QString(), 128));
        // The opaque black outline would show through the half transparent red if it ran on below
        // the fill. Inside the shape alpha must stay at 128, so the outline may remain only where
        // the fill does not cover it.
        item->setOutlineBrush(CoBrush(QColor(0, 0, 0), QString(), 255));
        item->setOutlineEnabled(true);
        // Outline 5 % of a tenth of 800: 4 wide, 2 of it outside.
        const QImage image = paintScene(item.get(), QRectF(-100, -100, 200, 200));
        // The centre and two points just inside the left and bottom edges, where the inner half of
        // the outline would lie. QImage::pixel gives the stored premultiplied values in this
        // format, so red is 255 * 128 / 255 = 128 and not 255.
        for (const QPoint &inside : { QPoint(100, 100), QPoint(100 - 49, 100), QPoint(100, 100 + 29) }) {
            const QRgb p = image.pixel(inside);
            QVERIFY2(std::abs(qAlpha(p) - 128) <= 1 && std::abs(qRed(p) - 128) <= 1 && qGreen(p) == 0,
                qPrintable(QStringLiteral("%1,%2: %3").arg(inside.x()).arg(inside.y()).arg(p, 8, 16)));
        }
        // Pixel 49 covers -51 to -50 and row 131 covers 31 to 32, both in the 2 units of outline
        // outside the box. Pixel 47, checked after the loop, covers -53 to -52 and is the first
        // one beyond it.
        for (const QPoint &outside : { QPoint(100 - 51, 100), QPoint(100, 100 + 31) }) {
            const QRgb p = image.pixel(outside);
            QVERIFY2(qAlpha(p) == 255 && qRed(p) == 0, qPrintable(QString::number(p, 16)));
        }
        QCOMPARE(qAlpha(image.pixel(100 - 53, 100)), 0);
    }

    void patternsOnTurnedShapes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("upright");

        QTest::newRow("line") << "line" << QRectF(-100, 0, 200, 0) << true;
        QTest::newRow("arrow") << "arrow" << QRectF(-120, 0, 240, 0) << true;
        QTest::newRow("box") << "rect-fill" << QRectF(-100, -50, 200, 100) << false;
    }

    void patternsOnTurnedShapes()
    {
        QFETCH(QString, type);
        QFETCH(QRectF, rect);
        QFETCH(bool, upright);
        QTemporaryDir dir;
        const QString folder = LvTest::newTempDir(dir);
        QString stripes = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"720\" viewBox=\"0 0 720 720\">"
            "<rect width=\"720\" height=\"720\" fill=\"#ffffff\"/>");
        // Stripes 10 wide, one every 20, running from top to bottom: grey changes along a row and
        // not from row to row, which is what paintRowChange tells apart.
        for (int x = 0; x < 720; x += 20)
            stripes += QStringLiteral("<rect x=\"%1\" width=\"10\" height=\"720\" fill=\"#000000\"/>").arg(x);
        stripes += QStringLiteral("</svg>");
        QVERIFY(LvTest::writeFile(folder + QStringLiteral("/stripes.svg"), stripes.toUtf8()));
        const QString previous = CoBrush::defaultPatternPath();
        // The path is shared by all brushes, so the old one is put back as soon as both pictures
        // are made. That happens before the checks, since a failing QVERIFY leaves the function at
        // once and would carry the temporary folder into the next test.
        CoBrush::setDefaultPatternPath(folder);

        // A wide pen (40: a tenth of 400) so that the patch lies inside the line.
        PaintShape item = paintShape(type, rect, QSizeF(400, 400));
        item->setStrokeWidth(100);
        CoBrush fill(QColor(255, 255, 255), folder + QStringLiteral("/stripes.svg"), 255);
        fill.setType(CoBrush::Pattern);
        item->setBrush(fill);
        const QRectF area(-150, -150, 300, 300);
        const QImage straight = paintScene(item.get(), area);
        item->setAngle(30);
        const QImage turned = paintScene(item.get(), area);
        CoBrush::setDefaultPatternPath(previous);

        // Upright stripes do not change from row to row; turned ones do.
        QVERIFY(paintRowChange(straight, QPoint(150, 150), 6) < 2);
        const double change = paintRowChange(turned, QPoint(150, 150), 6);
        // A pattern turned by 30 degrees shifts its stripe edges sideways by tan 30, about 0.58
        // pixel, from each row to the next, which shows as a large change. The limits of 8 and 30
        // leave a gap between the two outcomes, with some room for smoothing on the upright side.
        QVERIFY2(upright ? change < 8 : change > 30, qPrintable(QString::number(change)));
    }

    void gradientRunsAlongArrow_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("alongChanges");

        // The arrow runs from the top left to the bottom right of its box. The angle counts from
        // the arrow's own direction: at 0 the colours change across the shaft, at 90 from tail to
        // head.
        QTest::newRow("across the arrow") << 0 << false;
        QTest::newRow("along the arrow") << 90 << true;
    }

    void gradientRunsAlongArrow()
    {
        QFETCH(int, angle);
        QFETCH(bool, alongChanges);
        PaintShape item = paintShape(QStringLiteral("arrow"), QRectF(-100, -100, 200, 200), QSizeF(1000, 1000));
        EditorGradient gradient;
        gradient.setType(EditorGradient::Duo);
        gradient.setDuoColor0(QColor(255, 0, 0));
        gradient.setDuoColor1(QColor(0, 0, 255));
        gradient.setAngle(angle);
        gradient.setEnabled(true);
        item->setGradient(gradient);
        const QImage image = paintScene(item.get(), QRectF(-150, -150, 300, 300));
        // Two points on the arrow's axis, and two across it at its middle.
        const QRgb tail = image.pixel(150 - 40, 150 - 40);
        const QRgb head = image.pixel(150 + 30, 150 + 30);
        const QRgb left = image.pixel(150 - 2, 150 + 2);
        const QRgb right = image.pixel(150 + 2, 150 - 2);
        // Points off the arrow would be transparent and equal in colour, so they are shown to be
        // opaque before colours are compared.
        for (QRgb p : { tail, head, left, right })
            QCOMPARE(qAlpha(p), 255);
        if (alongChanges) {
            QVERIFY(paintColourDistance(tail, head) > 100);
            QVERIFY(paintColourDistance(left, right) < 12);
        } else {
            QVERIFY(paintColourDistance(tail, head) < 12);
            QVERIFY(paintColourDistance(left, right) > 12);
        }
    }

    void dropShadowFallsOnThePicture_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("angle");

        // All four rows cover the same square from -20 to 20. The shadow must therefore fall on
        // the same side in each, although the item's own axes point in different directions.
        QTest::newRow("plain") << QRectF(-20, -20, 40, 40) << 0;
        QTest::newRow("turned 90") << QRectF(-20, -20, 40, 40) << 90;
        QTest::newRow("mirrored") << QRectF(20, -20, -40, 40) << 0;
        QTest::newRow("mirrored and turned") << QRectF(20, 20, -40, -40) << -90;
    }

    void dropShadowFallsOnThePicture()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, angle);
        PaintShape item = paintShape(QStringLiteral("rect-fill"), rect);
        item->setAngle(angle);
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setDropShadowAngle(45);
        item->setDropShadowLength(15);
        // Without blur the shadow ends in a clear edge, which the search for alpha above 127 can
        // locate.
        item->setDropShadowRadius(0);
        item->setDropShadowColor(QColor(0, 0, 0));
        const QImage image = paintScene(item.get(), QRectF(-60, -60, 120, 120));
        // 15 % of a tenth of 800 is 12: (8.49, 8.49) down and right of the square.
        int right = -1;
        int bottom = -1;
        // One loop scans row 85 for the right edge and column 85 for the bottom one. Both lie 25
        // from the centre, past the square's edge at 20 and before the shadow's at 28.49, so only
        // the shadow is met. The last hit stays, and right + 1 is its outer border: 88 would give
        // 29.
        for (int x = 0; x < 120; ++x) {
            if (qAlpha(image.pixel(x, 60 + 25)) > 127)
                right = x;
            if (qAlpha(image.pixel(60 + 25, x)) > 127)
                bottom = x;
        }
        const double edge = 20 + 12 * std::cos(M_PI / 4);
        // Made at half resolution: within 2 pixels.
        QVERIFY2(std::abs(right + 1 - 60 - edge) <= 2, qPrintable(QString::number(right)));
        QVERIFY2(std::abs(bottom + 1 - 60 - edge) <= 2, qPrintable(QString::number(bottom)));
        // Nothing up or left of the square.
        QCOMPARE(qAlpha(image.pixel(60 - 22, 60)), 0);
        QCOMPARE(qAlpha(image.pixel(60, 60 - 22)), 0);
    }

    void outerShadowThickness_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("thickness");

        // The length is a percentage of a thickness: 30 of the pen's 8 is 2.4, and 50 of it is 4.
        // The filled shape has no pen, and 10 giving 4 there means a base of 40.
        QTest::newRow("filled rectangle, 10") << "rect-fill" << 10 << 4.0;
        QTest::newRow("stroked rectangle, pen 8, 30") << "rect" << 30 << 2.4;
        QTest::newRow("line, pen 8, 50") << "line" << 50 << 4.0;
    }

    void outerShadowThickness()
    {
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(double, thickness);
        PaintShape item = paintShape(type, QRectF(-50, -40, 100, 80));
        item->setShadowMode(EditorObjectItem::OuterShadow);
        item->setOuterShadowLength(length);
        QVERIFY(std::abs(item->shadowLength(EditorObjectItem::OuterShadow) - thickness) < 1e-9);
    }

    void namesAndPictures_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("pictured");

        QTest::newRow("ellipse-fill") << "ellipse-fill" << true << true;
        QTest::newRow("arrow") << "arrow" << true << true;
        // A figure whose file is not set still has a name, while its picture stays blank. A type
        // that is not known gives neither, yet the object can be made and asked.
        QTest::newRow("figure without a file") << "vector" << true << false;
        QTest::newRow("unknown") << "star" << false << false;
    }

    void namesAndPictures()
    {
        QFETCH(QString, type);
        QFETCH(bool, named);
        QFETCH(bool, pictured);
        PaintShape item = paintShape(type, QRectF(-10, -10, 20, 20));
        QCOMPARE(!item->itemName().isEmpty(), named);
        QCOMPARE(item->titleText(), item->itemName());
        // Translated, not the key.
        QVERIFY(!item->itemName().contains(QLatin1Char('/')));
        const QImage image = item->titleImage(QSize(48, 32));
        QCOMPARE(image.size(), QSize(48, 32));
        // Both loop conditions test the flag, so the search ends at the first pixel that is not
        // fully transparent. Blank pictures are read to the end.
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) {
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qAlpha(image.pixel(x, y)) > 0;
        }
        QCOMPARE(ink, pictured);
    }

    void figurePictures()
    {
        QTemporaryDir dir;
        const QString figure = LvTest::newTempDir(dir) + QStringLiteral("/disc.svg");
        QVERIFY(LvTest::writeFile(figure,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><circle cx=\"5\" cy=\"5\" r=\"5\"/></svg>"));
        for (const QString &type : { QStringLiteral("vector-fill"), QStringLiteral("vector") }) {
            PaintShape item = paintShape(type, QRectF(-10, -10, 20, 20));
            item->setShapeVectorFile(figure);
            const QImage image = item->titleImage(QSize(40, 40));
            // Filled: white in the middle; drawn: a white ring, empty in the middle.
            QCOMPARE(qAlpha(image.pixel(20, 20)) == 255, type == QLatin1String("vector-fill"));
            // The ring's top is looked for in two neighbouring rows, 17 and 16 above the centre,
            // so that a shift of one pixel by rounding does not matter.
            QCOMPARE(image.pixel(20, 20 - 17) != 0u || image.pixel(20, 20 - 16) != 0u, true);
        }
    }
};

LV_TEST_CLASS(TstShapePaint)
#include "tst_shapepaint.moc"
