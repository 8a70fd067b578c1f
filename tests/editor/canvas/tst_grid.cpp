/*
 * Checks the two vertical and two horizontal lines that EditorGridItem puts around a rect, first
 * as path coordinates, then as painted pixels. The table test splits the item's path into x and y
 * positions with a helper and compares them with the expected lists. The paint test draws the item
 * at three zooms and counts the lit pixels in one row of the canvas.
 */
#include "LvTest.h"

#include "EditorGridItem.h"

#include <QPainter>

namespace {

// The x of the vertical lines and the y of the horizontal ones, in path order.
void lines(const QPainterPath &path, QList<double> &xs, QList<double> &ys)
{
    // QVERIFY and QCOMPARE return from this helper only, so after a mismatch the caller goes on
    // with the positions gathered so far, while the test still counts as failed.
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = path.elementAt(i + 1);
        QVERIFY(a.isMoveTo() && b.isLineTo());
        if (a.x == b.x) {
            QCOMPARE(a.y, -32767.0);
            QCOMPARE(b.y, 32767.0);
            xs << a.x;
        } else {
            QCOMPARE(a.y, b.y);
            QCOMPARE(a.x, -32767.0);
            QCOMPARE(b.x, 32767.0);
            ys << a.y;
        }
    }
}

} // namespace

class TstGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineTable_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("ys");
        // The left and top lines lie one unit outside the rect, the others on its edge: -50 - 1 =
        // -51 and -50 + 100 = 50.
        QTest::newRow("picture") << QRectF(-50, -25, 100, 50) << QList<double>{-51, 50} << QList<double>{-26, 25};
        QTest::newRow("empty") << QRectF(0, 0, 0, 0) << QList<double>{-1, 0} << QList<double>{-1, 0};
        QTest::newRow("fractional") << QRectF(-10.25, -3.5, 20.5, 7) << QList<double>{-11.25, 10.25}
                                    << QList<double>{-4.5, 3.5};
    }
    void lineTable()
    {
        QFETCH(QRectF, rect);
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, ys);
        EditorGridItem grid;
        QVERIFY(grid.path().isEmpty());
        grid.setRect(rect);
        QList<double> gotX;
        QList<double> gotY;
        lines(grid.path(), gotX, gotY);
        QCOMPARE(gotX, xs);
        QCOMPARE(gotY, ys);
        QCOMPARE(grid.boundingRect(), QRectF(-32767, -32767, 65534, 65534));
    }

    void onePixelAtEveryZoom()
    {
        EditorGridItem grid;
        grid.setRect(QRectF(-10, -10, 20, 20));
        for (double zoom : {0.5, 1.0, 4.0}) {
            QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::black);
            QPainter painter(&canvas);
            // With smoothing on, the item itself has to keep its lines crisp: at zoom 0.5 the left
            // one falls on 100.5 - 11 * 0.5 = 95, the border between two pixels.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(100.5, 100.5);
            painter.scale(zoom, zoom);
            grid.paint(&painter, nullptr, nullptr);
            painter.end();
            // One row across the picture's middle meets the two vertical lines only,
            // each one pixel wide in the grid colour, nothing blended.
            int lit = 0;
            for (int x = 0; x < canvas.width(); ++x) {
                // Row 150 misses the horizontal lines even at zoom 4, where the lower one is at
                // 100.5 + 10 * 4 = 140.5.
                const QRgb c = canvas.pixel(x, 150);
                if (c == qRgb(0, 0, 0))
                    continue;
                QCOMPARE(c, qRgb(74, 255, 255));
                ++lit;
            }
            QCOMPARE(lit, 2);
        }
    }
};

LV_TEST_CLASS(TstGrid)
#include "tst_grid.moc"
