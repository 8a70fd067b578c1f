// The transform preview's guide grid: where its lines lie for a rectangle, how wide
// and in which colours it paints at the zooms of its view, and its fixed bounds.
#include "EditorTransformGrid.h"
#include "GraphicsView.h"
#include "LvTest.h"

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

#include <memory>

namespace TransformGridTest {

const QRectF kSceneRect(-10, -10, 320, 170);

// The scene rectangle rendered at a scale into a transparent image, as a view of
// that zoom shows it.
QImage render(QGraphicsScene &scene, double scale)
{
    QImage image((kSceneRect.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(), QSizeF(image.size())), kSceneRect);
    return image;
}

// The lines of a grid path: from and to of each move-and-line pair.
QList<QLineF> linesOf(const QPainterPath &path)
{
    QList<QLineF> lines;
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1);
        if (!a.isMoveTo() || !b.isLineTo())
            return {};
        lines << QLineF(a.x, a.y, b.x, b.y);
    }
    return lines;
}

} // namespace TransformGridTest

using namespace TransformGridTest;

class TstTransformGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four vertical lines from the rectangle's top to its bottom and four horizontal
    // ones across it: the outer ones one unit outside the left and top edges and on
    // the right and bottom ones, the inner ones at the thirds between them (in
    // single precision). The bounds stay put whatever the rectangle.
    void linesOfRectangle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("ys");
        QTest::newRow("whole thirds") << QRectF(1, 1, 299, 149) << QList<double>{0, 100, 200, 300}
                                      << QList<double>{0, 50, 100, 150};
        const float thirdW = 301.0f / 3.0f, thirdH = 201.0f / 3.0f;
        QTest::newRow("centred") << QRectF(-150, -100, 300, 200)
                                 << QList<double>{-151, double(-151.0f + thirdW), double(150.0f - thirdW), 150}
                                 << QList<double>{-101, double(-101.0f + thirdH), double(100.0f - thirdH), 100};
    }
    void linesOfRectangle()
    {
        QFETCH(QRectF, rect);
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, ys);
        EditorTransformGrid grid;
        const QRectF bounds(-32767, -32767, 65534, 65534);
        QCOMPARE(grid.boundingRect(), bounds);
        grid.setRect(rect);
        const QList<QLineF> lines = linesOf(grid.gridPath());
        QList<QLineF> expected;
        for (double x : xs)
            expected << QLineF(x, rect.top(), x, rect.bottom());
        for (double y : ys)
            expected << QLineF(rect.left(), y, rect.right(), y);
        QCOMPARE(lines, expected);
        QCOMPARE(grid.boundingRect(), bounds);
    }

    // The lines are one device pixel wide at the view's zoom (a scene unit without a
    // view), grey with white dashes, not smoothed.
    void onePixelAtEveryZoom_data()
    {
        QTest::addColumn<double>("viewZoom"); // 0: no view
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::newRow("no view") << 0.0 << 1.0 << 1;
        QTest::newRow("no view, drawn at 2") << 0.0 << 2.0 << 2;
        QTest::newRow("zoom 2") << 2.0 << 2.0 << 1;
        QTest::newRow("zoom 4") << 4.0 << 4.0 << 1;
        QTest::newRow("zoom 0.5") << 0.5 << 0.5 << 1;
    }
    void onePixelAtEveryZoom()
    {
        QFETCH(double, viewZoom);
        QFETCH(double, scale);
        QFETCH(int, width);
        QGraphicsScene scene;
        auto *grid = new EditorTransformGrid;
        scene.addItem(grid);
        grid->setRect(QRectF(1, 1, 299, 149));
        std::unique_ptr<GraphicsView> view;
        if (viewZoom > 0) {
            view.reset(new GraphicsView);
            view->setZoomRange(0.1, 8);
            view->setZoom(viewZoom);
            QCOMPARE(view->zoom(), viewZoom);
            grid->setGraphicsView(view.get());
        }
        const QImage image = render(scene, scale);
        // Across the vertical line at x = 100, half way between two horizontal lines.
        const int y = int((75 - kSceneRect.y()) * scale);
        const int centre = int((100 - kSceneRect.x()) * scale);
        int painted = 0;
        for (int x = centre - 4; x <= centre + 4; ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        QCOMPARE(painted, width);
        // Along the top line: opaque grey and white, nothing in between.
        const int top = int((0 - kSceneRect.y()) * scale);
        QSet<QRgb> colours;
        for (int row = top - 2; row <= top + 2; ++row) {
            for (int x = int((20 - kSceneRect.x()) * scale); x < int((80 - kSceneRect.x()) * scale); ++x) {
                if (qAlpha(image.pixel(x, row)) > 0)
                    colours.insert(image.pixel(x, row));
            }
        }
        QCOMPARE(colours, (QSet<QRgb>{qRgb(170, 170, 170), qRgb(255, 255, 255)}));
    }

    // The grid over a picture at zoom 1 and 2, written for a look; the lines show
    // over the picture.
    void overPicture()
    {
        QImage picture(299, 149, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(40 + x / 3, 70 + y / 2, 150 - x / 4));
        }
        QGraphicsScene scene;
        scene.addPixmap(QPixmap::fromImage(picture))->setPos(1, 1);
        auto *grid = new EditorTransformGrid;
        scene.addItem(grid);
        grid->setRect(QRectF(1, 1, 299, 149));
        GraphicsView view;
        view.setZoomRange(0.1, 8);
        grid->setGraphicsView(&view);
        const QString folder = LvTest::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folder));
        for (int zoom : {1, 2}) {
            view.setZoom(zoom);
            const QImage shot = render(scene, zoom);
            const QPoint onLine(int((100 - kSceneRect.x()) * zoom), int((75 - kSceneRect.y()) * zoom));
            bool lineShows = false;
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb p = shot.pixel(onLine + QPoint(dx, 0));
                lineShows = lineShows || p == qRgb(170, 170, 170) || p == qRgb(255, 255, 255);
            }
            QVERIFY(lineShows);
            QCOMPARE(shot.pixel(onLine + QPoint(3 * zoom, 0)), picture.pixel(100 + 3 - 1, 75 - 1));
            QVERIFY(shot.save(folder + QStringLiteral("/transformgrid_zoom%1.png").arg(zoom)));
        }
    }
};

LV_TEST_CLASS(TstTransformGrid)
#include "tst_transformgrid.moc"
