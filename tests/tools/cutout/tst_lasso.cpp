// The lasso of the Cutout tab driven by drags and keys on the tab: single-stroke
// outlines that erase or restore their inside (even-odd, clamped to the drawing
// area, clipped to the photo), multi-stroke outlines continued from their ends,
// closed when the ends meet, stepped back with Escape, applied or discarded by
// mode and tool changes, and the comparisons.
#include "CutoutFixture.h"

#include "FilterCutoutFloodfillWorker.h"
#include "HandleDrawer.h"
#include "ImageUtil.h"

#include <QCheckBox>
#include <QLabel>

using namespace CutoutFixture;

namespace {

const QSize kLassoPhotoSize(200, 150);

QImage lassoBlurOf(const QImage &hard)
{
    QImage soft = hard.copy();
    ImageUtil::blurAlphaImage(soft, FilterCutoutFloodfillWorker::maskBlurRadius(hard.size()),
                              FilterCutoutFloodfillWorker::maskBlurLut());
    return soft;
}

uchar lassoAt(const QImage &mask, int x, int y) { return mask.constScanLine(y)[x]; }

// Whether every pixel of rect holds value.
bool lassoAll(const QImage &mask, const QRect &rect, uchar value)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (lassoAt(mask, x, y) != value)
                return false;
    return true;
}

// Hard-mask pixels that differ from 255, outside the rectangle allowed for them
// (with one pixel for the antialiased edge).
int lassoChangedOutside(const QImage &mask, const QRect &allowed)
{
    const QRect grown = allowed.adjusted(-1, -1, 1, 1);
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (!grown.contains(x, y) && lassoAt(mask, x, y) != 255)
                ++count;
    return count;
}

struct LassoTab : CutoutTab
{
    LassoTab()
    {
        paste(barPhoto(kLassoPhotoSize, 150, 10));
        setZoom(1.0);
        chooseTool(QStringLiteral("lasso"));
    }
    void multiStroke()
    {
        auto *check = tab.findChild<QCheckBox *>(QStringLiteral("closePathCheck"));
        if (check->isChecked())
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    }
    QImage hard() { return item()->maskImage().first; }
    QImage soft() { return item()->maskImage().second; }
    QList<QPointF> pathPoints()
    {
        QList<QPointF> points;
        const QPainterPath path = lasso()->path();
        for (int i = 0; i < path.elementCount(); ++i)
            points << QPointF(path.elementAt(i).x, path.elementAt(i).y);
        return points;
    }
};

} // namespace

class TstLasso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCutoutBundle()); }

    void singleStrokeSquare_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("erase") << false;
        QTest::newRow("restore") << true;
    }
    // A square drag fills its inside; the feathered mask is the soft edge of it,
    // kept inside the hard edge, and the application is one history step.
    void singleStrokeSquare()
    {
        QFETCH(bool, restore);
        LassoTab t;
        QVERIFY(t.lasso()->singleStrokeMode());
        if (restore) {
            t.item()->reverseMask();
            QTest::keyClick(&t.tab, Qt::Key_Minus);
            QCOMPARE(t.lasso()->strokeMode(), 1);
        }
        const int stepsBefore = t.item()->undoCount();
        t.drag({{40, 30}, {100, 30}, {100, 90}, {40, 90}});
        QCOMPARE(t.item()->undoCount(), stepsBefore + 1);
        const uchar inside = restore ? 255 : 0;
        const uchar outside = restore ? 0 : 255;
        const QImage hard = t.hard();
        QVERIFY(lassoAll(hard, QRect(QPoint(40, 30), QPoint(99, 89)), inside));
        QVERIFY(lassoAll(hard, QRect(0, 0, 200, 29), outside));
        QVERIFY(lassoAll(hard, QRect(0, 91, 200, 59), outside));
        QVERIFY(lassoAll(hard, QRect(0, 0, 39, 150), outside));
        QVERIFY(lassoAll(hard, QRect(101, 0, 99, 150), outside));
        const QImage soft = t.soft();
        QVERIFY(sameBytes(soft, lassoBlurOf(hard)));
        // The kept side of the edge is softened, the removed side stays removed.
        if (!restore) {
            QVERIFY(lassoAt(soft, 100, 60) < 255);
            QCOMPARE(lassoAt(soft, 99, 60), uchar(0));
            QCOMPARE(lassoAt(soft, 120, 60), uchar(255));
        } else {
            QVERIFY(lassoAt(soft, 99, 60) < 255);
            QCOMPARE(lassoAt(soft, 100, 60), uchar(0));
            QCOMPARE(lassoAt(soft, 70, 60), uchar(255));
        }
        // The drag is over: no outline is left behind.
        QVERIFY(t.lasso()->path().isEmpty());
        QVERIFY(!t.lasso()->isDragging());
    }

    // A five-pointed star drawn in one stroke: its points are inside once, its
    // centre twice, so the even-odd fill erases the points and keeps the centre.
    void selfIntersectingStarUsesEvenOdd()
    {
        LassoTab t;
        const QPointF c(100, 75);
        const double radius = 60;
        QList<QPoint> star;
        for (int i = 0; i < 6; ++i) {
            const double a = -M_PI / 2 + (i % 5) * 4 * M_PI / 5;
            star << QPoint(qRound(c.x() + radius * std::cos(a)), qRound(c.y() + radius * std::sin(a)));
        }
        t.drag(star);
        const QImage hard = t.hard();
        QCOMPARE(lassoAt(hard, 100, 75), uchar(255)); // the centre
        QCOMPARE(lassoAt(hard, 100, 25), uchar(0));   // the upper point
        QCOMPARE(lassoAt(hard, 5, 5), uchar(255));    // outside the star
        QCOMPARE(t.item()->undoCount(), 1);
    }

    // Points beyond the drawing area (twice the photo, at least 1024 x 1024 around
    // its centre) are clamped to it; the fill changes only the photo's pixels.
    void outsideIsClampedAndClipped()
    {
        LassoTab t;
        // 1024 x 1024 from (-512, -512) in the layer; the photo starts at (-100, -75).
        QCOMPARE(t.lasso()->drawingArea(), QRect(-512, -512, 1024, 1024));
        t.drag({{-1500, -1500}, {60, -1500}, {60, 50}, {-1500, 50}});
        const QImage hard = t.hard();
        QCOMPARE(hard.size(), kLassoPhotoSize);
        QVERIFY(lassoAll(hard, QRect(QPoint(0, 0), QPoint(59, 49)), 0));
        QCOMPARE(lassoChangedOutside(hard, QRect(QPoint(0, 0), QPoint(59, 49))), 0);

        t.multiStroke();
        t.drag({{20, 100}, {-3000, 100}, {-3000, 4000}});
        QCOMPARE(t.lasso()->firstPoint(), QPoint(20, 100));
        QCOMPARE(t.lasso()->lastPoint(), QPoint(-512 + 100, 511 + 75));
    }

    // In multi-stroke mode a press far from both ends starts nothing, and a drag
    // that stays within the handle radius of its press adds nothing.
    void multiStrokePressesThatAddNothing()
    {
        LassoTab t;
        t.multiStroke();
        QVERIFY(t.lasso()->handleRadius() >= 2);
        QSignalSpy history(t.lasso(), &CutoutLassoItem::historyChanged);
        t.drag({{50, 50}, {51, 50}});
        QVERIFY(t.lasso()->path().isEmpty());
        QCOMPARE(t.lasso()->undoCount(), 0);
        QCOMPARE(history.count(), 0);

        t.drag({{10, 10}, {60, 10}, {60, 60}});
        QCOMPARE(t.lasso()->undoCount(), 1);
        const QPainterPath open = t.lasso()->path();
        t.drag({{150, 120}, {170, 130}, {180, 140}});
        QCOMPARE(t.lasso()->path(), open);
        QCOMPARE(t.lasso()->undoCount(), 1);
        QCOMPARE(t.item()->undoCount(), 0);
    }

    // A drag from the first point extends the outline at its start, which keeps
    // its direction; ending near the other end closes and applies the outline.
    void multiStrokeExtendsAndCloses()
    {
        LassoTab t;
        t.multiStroke();
        t.drag({{100, 40}, {120, 40}, {140, 40}});
        QCOMPARE(t.lasso()->firstPoint(), QPoint(100, 40));
        QCOMPARE(t.lasso()->lastPoint(), QPoint(140, 40));

        // Grabbed one pixel off the handle centre: the offset keeps the end attached.
        t.drag({{101, 41}, {61, 41}, {61, 81}});
        QCOMPARE(t.lasso()->firstPoint(), QPoint(60, 80));
        QCOMPARE(t.lasso()->lastPoint(), QPoint(140, 40));
        const QList<QPointF> points = t.pathPoints();
        QCOMPARE(points.first(), QPointF(60, 80));
        QCOMPARE(points.last(), QPointF(140, 40));
        QVERIFY(points.contains(QPointF(100, 40)));
        QCOMPARE(t.lasso()->undoCount(), 2);
        QCOMPARE(t.item()->undoCount(), 0);
        QVERIFY(t.lasso()->canApply());

        QSignalSpy history(t.lasso(), &CutoutLassoItem::historyChanged);
        t.drag({{140, 40}, {140, 80}, {62, 80}});
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(t.lasso()->path().isEmpty());
        QCOMPARE(t.lasso()->undoCount(), 0);
        QCOMPARE(t.lasso()->redoCount(), 0);
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.last().at(0).toInt(), 0);
        // The closed outline (60..140 x 40..80) is erased.
        const QImage hard = t.hard();
        QVERIFY(lassoAll(hard, QRect(QPoint(65, 45), QPoint(135, 75)), 0));
        QCOMPARE(lassoChangedOutside(hard, QRect(QPoint(60, 40), QPoint(140, 80))), 0);
        QVERIFY(!t.lasso()->canApply());
    }

    // Escape takes back the last drag of an open outline; with none it does nothing.
    // The Escape label shows only with closepath off and a drag to take back.
    void escapeStepsBackAndItsLabel()
    {
        LassoTab t;
        auto *label = t.tab.findChild<QLabel *>(QStringLiteral("lassoEscapeLabel"));
        QVERIFY(label);
        QVERIFY(!label->isVisibleTo(t.panel()));
        QSignalSpy history(t.lasso(), &CutoutLassoItem::historyChanged);
        QTest::keyClick(&t.tab, Qt::Key_Escape);
        QCOMPARE(history.count(), 0);

        t.multiStroke();
        QVERIFY(!label->isVisibleTo(t.panel()));
        t.drag({{20, 20}, {80, 20}});
        const QPainterPath first = t.lasso()->path();
        QVERIFY(label->isVisibleTo(t.panel()));
        t.drag({{80, 20}, {80, 70}});
        QCOMPARE(t.lasso()->undoCount(), 2);

        QTest::keyClick(&t.tab, Qt::Key_Escape);
        QCOMPARE(t.lasso()->undoCount(), 1);
        QCOMPARE(t.lasso()->redoCount(), 1);
        QCOMPARE(t.lasso()->path(), first);
        QCOMPARE(t.lasso()->lastPoint(), QPoint(80, 20));
        t.lasso()->redo();
        QCOMPARE(t.lasso()->lastPoint(), QPoint(80, 70));
        t.lasso()->undo();
        QTest::keyClick(&t.tab, Qt::Key_Escape);
        QCOMPARE(t.lasso()->undoCount(), 0);
        QVERIFY(t.lasso()->path().isEmpty());
        QVERIFY(!label->isVisibleTo(t.panel()));
        QTest::keyClick(&t.tab, Qt::Key_Escape);
        QCOMPARE(t.lasso()->undoCount(), 0);
        QCOMPARE(t.item()->undoCount(), 0);
    }

    // Back to single-stroke mode applies an open outline; another tool discards it.
    void modeAndToolChanges()
    {
        LassoTab t;
        t.multiStroke();
        t.drag({{20, 20}, {120, 20}, {120, 100}});
        auto *check = t.tab.findChild<QCheckBox *>(QStringLiteral("closePathCheck"));
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(t.lasso()->singleStrokeMode());
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(t.lasso()->path().isEmpty());
        // The triangle (20,20) (120,20) (120,100): a point well inside is erased.
        QCOMPARE(lassoAt(t.hard(), 100, 35), uchar(0));
        QCOMPARE(lassoAt(t.hard(), 30, 90), uchar(255));

        t.multiStroke();
        t.drag({{20, 110}, {120, 110}, {120, 140}});
        QVERIFY(!t.lasso()->path().isEmpty());
        t.chooseTool(QStringLiteral("floodfill"));
        QVERIFY(t.lasso()->path().isEmpty());
        QCOMPARE(t.lasso()->undoCount(), 0);
        t.chooseTool(QStringLiteral("lasso"));
        QVERIFY(t.lasso()->path().isEmpty());
        QCOMPARE(t.item()->undoCount(), 1);
    }

    // Two points enclose nothing: no history step.
    void outlineWithoutAreaAppliesNothing()
    {
        LassoTab t;
        t.drag({{20, 20}, {80, 80}, {20, 20}});
        QCOMPARE(t.item()->undoCount(), 0);
        QVERIFY(lassoAll(t.hard(), QRect(0, 0, 200, 150), 255));
    }

    // Compare shows the history's first pair (with original) and last pair, and
    // nothing when released.
    void compareShowsTheHistory()
    {
        LassoTab t;
        t.drag({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
        const QImage afterFirst = t.hard();
        t.drag({{100, 60}, {140, 60}, {140, 100}, {100, 100}});
        QCOMPARE(t.item()->undoCount(), 2);
        t.item()->compareImage(true, true);
        QVERIFY(lassoAll(t.item()->maskPreview().first, QRect(0, 0, 200, 150), 255));
        t.item()->compareImage(true, false);
        QVERIFY(sameBytes(t.item()->maskPreview().first, afterFirst));
        t.item()->compareImage(false, false);
        QVERIFY(t.item()->maskPreview().first.isNull());
    }
};

LV_TEST_CLASS(TstLasso)
#include "tst_lasso.moc"
