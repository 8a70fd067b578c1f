// The cut-out brush driven by clicks, drags and keys on the Cutout tab, with the
// cut-out brush worker: the dab of a click, the footprint by zoom, one-pixel lines
// at radius 0, strokes beyond the photo, the feathered mask of a stroke, one
// history step per stroke, strokes serialised behind a run in flight, the cursor.
#include "CutoutFixture.h"

#include "CoSliderBox.h"
#include "EditorBrushCursorItem.h"
#include "FilterCutoutBrushWorker.h"
#include "FilterCutoutFloodfillWorker.h"
#include "ImageUtil.h"

#include <QLineF>
#include <QSemaphore>

#include <atomic>
#include <cmath>
#include <thread>

using namespace CutoutFixture;

namespace {

const QSize kBrushPhotoSize(200, 150);

uchar brushAt(const QImage &mask, int x, int y) { return mask.constScanLine(y)[x]; }

// Distance of the pixel centre (x + 0.5, y + 0.5) from the segment a-b.
double brushDistance(int x, int y, const QPointF &a, const QPointF &b)
{
    const QPointF p(x + 0.5, y + 0.5);
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p - a).x() * d.x() + (p - a).y() * d.y()) / len2 : 0;
    t = qBound(0.0, t, 1.0);
    return QLineF(p, a + t * d).length();
}

// The semaphores of a held worker, owned by the test (they outlive the worker).
struct BrushGate
{
    QSemaphore started;
    QSemaphore gate;
};

// The worker of a test that holds every run until the test releases it.
class HeldBrushWorker : public FilterCutoutBrushWorker
{
public:
    explicit HeldBrushWorker(BrushGate *gate) : mGate(gate) {}
    QImage processImage(const QImage &mask, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        mGate->started.release();
        mGate->gate.acquire();
        return FilterCutoutBrushWorker::processImage(mask, parameters, progressStart, progressEnd);
    }

private:
    BrushGate *mGate;
};

struct BrushTab : CutoutTab
{
    BrushTab()
    {
        paste(barPhoto(kBrushPhotoSize, 150, 10));
        setZoom(1.0);
        chooseTool(QStringLiteral("brush"));
    }
    void setRadius(int radius) { panel()->brushSizeSlider()->setValue(radius); }
    QImage hard() { return item()->maskImage().first; }
    QImage soft() { return item()->maskImage().second; }
    // Pixels of column x below 128 in the hard mask.
    int removedInColumn(int x)
    {
        int count = 0;
        for (int y = 0; y < kBrushPhotoSize.height(); ++y)
            count += brushAt(hard(), x, y) < 128 ? 1 : 0;
        return count;
    }
};

class TstCutoutBrush : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCutoutBundle()); }

    // A click paints one round dab of the radius around the click.
    void clickPaintsOneDab()
    {
        BrushTab t;
        t.setRadius(10);
        QCOMPARE(t.brush()->brushRadius(), 10);
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.at(60, 50));
        QVERIFY(t.waitForBrush());
        QCOMPARE(t.item()->undoCount(), 1);
        const QImage hard = t.hard();
        const QPointF a(60, 50), b(61, 51);
        for (int y = 0; y < kBrushPhotoSize.height(); ++y)
            for (int x = 0; x < kBrushPhotoSize.width(); ++x) {
                const double d = brushDistance(x, y, a, b);
                if (d < 9)
                    QVERIFY2(brushAt(hard, x, y) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                else if (d > 11)
                    QVERIFY2(brushAt(hard, x, y) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }

    void footprintByZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("width");
        QTest::newRow("radius 30 at zoom 2") << 2.0 << 30 << 30;
        QTest::newRow("radius 10 at zoom 1") << 1.0 << 10 << 20;
        QTest::newRow("radius 10 at zoom 0.5") << 0.5 << 10 << 40;
    }
    // The radius is in screen pixels: the line's width in photo pixels is
    // 2 x int(radius / zoom).
    void footprintByZoom()
    {
        QFETCH(double, zoom);
        QFETCH(int, radius);
        QFETCH(int, width);
        BrushTab t;
        t.setZoom(zoom);
        t.setRadius(radius);
        t.drag({{10, 70}, {60, 70}, {140, 70}});
        QVERIFY(t.waitForBrush());
        QVERIFY(qAbs(t.removedInColumn(80) - width) <= 1);
        QVERIFY(qAbs(t.removedInColumn(100) - width) <= 1);
    }

    // Radius 0 paints one-pixel lines; the cursor still shows five pixels.
    void radiusZeroPaintsOnePixelLines()
    {
        BrushTab t;
        t.setRadius(0);
        QCOMPARE(t.brush()->brushRadius(), 0);
        QCOMPARE(t.brush()->cursorItem()->brushRadius(), 5);
        t.drag({{10, 70}, {150, 70}});
        QVERIFY(t.waitForBrush());
        const QImage hard = t.hard();
        // The line takes one pixel's worth of the column, spread over at most two rows.
        int removed = 0;
        for (int y = 0; y < kBrushPhotoSize.height(); ++y) {
            removed += 255 - brushAt(hard, 80, y);
            if (qAbs(y - 70) > 1)
                QCOMPARE(brushAt(hard, 80, y), uchar(255));
        }
        QVERIFY2(removed >= 180 && removed <= 330, qPrintable(QString::number(removed)));
        t.setZoom(2.0);
        t.brush()->updateCursorItem();
        QCOMPARE(t.brush()->cursorItem()->brushRadius(), 2);
    }

    // Strokes beyond the photo change its pixels only; a stroke wholly outside is
    // no step at all.
    void strokesOutsideThePhoto()
    {
        BrushTab t;
        t.setRadius(5);
        t.drag({{-80, 20}, {300, 20}});
        QVERIFY(t.waitForBrush());
        QCOMPARE(t.item()->undoCount(), 1);
        QCOMPARE(t.hard().size(), kBrushPhotoSize);
        QCOMPARE(brushAt(t.hard(), 0, 20), uchar(0));
        QCOMPARE(brushAt(t.hard(), 199, 20), uchar(0));
        QCOMPARE(brushAt(t.hard(), 100, 40), uchar(255));

        t.drag({{-80, -60}, {300, -60}});
        QVERIFY(t.waitForBrush());
        QCOMPARE(t.item()->undoCount(), 1);
    }

    // A stroke is one history step; its feathered mask is the worker's softening of
    // the stroke's area, which on a fresh mask is the blur of the whole hard mask.
    void strokeIsOneStepWithItsFeatheredMask_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("erase") << false;
        QTest::newRow("restore") << true;
    }
    void strokeIsOneStepWithItsFeatheredMask()
    {
        QFETCH(bool, restore);
        BrushTab t;
        if (restore) {
            t.item()->reverseMask();
            QTest::keyClick(&t.tab, Qt::Key_Minus);
        }
        const int before = t.item()->undoCount();
        t.setRadius(12);
        QSignalSpy updates(t.brush(), &CutoutFilterItem::maskPreviewUpdated);
        t.drag({{30, 30}, {90, 60}, {120, 110}});
        QVERIFY(updates.count() >= 3);
        QVERIFY(t.waitForBrush());
        QCOMPARE(t.item()->undoCount(), before + 1);
        QImage expected = t.hard().copy();
        ImageUtil::blurAlphaImage(expected, FilterCutoutFloodfillWorker::maskBlurRadius(kBrushPhotoSize),
                                  FilterCutoutFloodfillWorker::maskBlurLut());
        QVERIFY(sameBytes(t.soft(), expected));
        QCOMPARE(brushAt(t.hard(), 90, 60), uchar(restore ? 255 : 0));
        // Undo brings back the mask before the stroke.
        t.item()->undo();
        QCOMPARE(brushAt(t.hard(), 90, 60), uchar(restore ? 0 : 255));
    }

    // While the button is held, the layer's preview holds every segment painted so
    // far, repaints of its scaled copy in between or not, and the layer's mask none
    // of them.
    void strokeInProgressIsPreviewedWholly()
    {
        BrushTab t;
        t.setZoom(0.5);
        t.setRadius(6);
        QWidget *port = t.viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, t.at(30, 40));
        const QList<QPoint> path{{60, 40}, {90, 40}, {120, 80}, {150, 80}};
        for (int i = 0; i < path.size(); ++i) {
            const QPoint p = t.at(path.at(i).x(), path.at(i).y());
            QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(port, &move);
            if (i % 2 == 0) {
                port->repaint();
                QCoreApplication::processEvents();
            }
            const QImage preview = t.item()->maskPreview().first;
            QVERIFY(!preview.isNull());
            for (int j = 0; j <= i; ++j) {
                QCOMPARE(brushAt(preview, path.at(j).x(), path.at(j).y()), uchar(0));
                QCOMPARE(brushAt(t.hard(), path.at(j).x(), path.at(j).y()), uchar(255));
            }
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, t.at(150, 80));
        QVERIFY(t.waitForBrush());
        for (const QPoint &p : path)
            QCOMPARE(brushAt(t.hard(), p.x(), p.y()), uchar(0));
        QCOMPARE(brushAt(t.hard(), 10, 120), uchar(255));
    }

    // A press while the last stroke's run is held is ignored, with the busy
    // emphasis; the next stroke after the run starts from the mask that holds the
    // first.
    void strokesAreSerialised()
    {
        BrushTab t;
        BrushGate held;
        BrushGate *worker = &held;
        t.brush()->setWorkerForTesting(std::make_unique<HeldBrushWorker>(&held));
        t.setRadius(6);
        t.drag({{20, 20}, {80, 20}});
        QVERIFY(worker->started.tryAcquire(1, 5000));
        QVERIFY(t.brush()->isRunning());
        QVERIFY(t.brush()->cursorItem()->cursorEmphasis());

        t.drag({{20, 100}, {80, 100}});
        QVERIFY(!t.brush()->isPressed());
        QCOMPARE(t.item()->undoCount(), 0);

        worker->gate.release();
        QVERIFY(t.waitForBrush());
        QVERIFY(!t.brush()->cursorItem()->cursorEmphasis());
        QCOMPARE(t.item()->undoCount(), 1);
        QCOMPARE(brushAt(t.hard(), 50, 20), uchar(0));
        QCOMPARE(brushAt(t.hard(), 50, 100), uchar(255));

        worker->gate.release();
        t.drag({{100, 60}, {150, 60}});
        QVERIFY(t.waitForBrush());
        QCOMPARE(t.item()->undoCount(), 2);
        QCOMPARE(brushAt(t.hard(), 50, 20), uchar(0));
        QCOMPARE(brushAt(t.hard(), 120, 60), uchar(0));
        QCOMPARE(brushAt(t.hard(), 50, 100), uchar(255));
        // The feathered mask holds both strokes too.
        QCOMPARE(brushAt(t.soft(), 50, 20), uchar(0));
        QCOMPARE(brushAt(t.soft(), 120, 60), uchar(0));
    }

    // Destroying the tab while a run is held waits for the run to end first.
    void destructionWaitsForTheRun()
    {
        BrushGate held;
        BrushGate *worker = &held;
        auto t = std::make_unique<BrushTab>();
        t->brush()->setWorkerForTesting(std::make_unique<HeldBrushWorker>(&held));
        t->drag({{20, 20}, {80, 20}});
        QVERIFY(worker->started.tryAcquire(1, 5000));
        std::atomic<bool> released{false};
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            released = true;
            worker->gate.release();
        });
        t.reset();
        // The worker went with the tab: the run had finished before.
        QVERIFY(released);
        opener.join();
    }

    // The cursor: style 2 (minus) for restore, 1 for erase; the radius follows the
    // slider and the keys.
    void cursorFollowsModeAndSize()
    {
        BrushTab t;
        EditorBrushCursorItem *cursor = t.brush()->cursorItem();
        QVERIFY(cursor->isVisible());
        QCOMPARE(int(cursor->cursorStyle()), 1);
        QTest::keyClick(&t.tab, Qt::Key_Minus);
        QCOMPARE(int(cursor->cursorStyle()), 2);
        QTest::keyClick(&t.tab, Qt::Key_Plus);
        QCOMPARE(int(cursor->cursorStyle()), 1);
        QCOMPARE(cursor->brushRadius(), 30);
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QCOMPARE(t.brush()->brushRadius(), 32);
        QCOMPARE(cursor->brushRadius(), 32);
        QTest::mouseMove(t.viewport(), t.at(40, 30));
        const QPointF expected = t.item()->boundingRect().topLeft() + QPointF(40, 30);
        QVERIFY(QLineF(cursor->scenePos(), expected).length() <= 1.0);
        t.chooseTool(QStringLiteral("lasso"));
        QVERIFY(!cursor->isVisible());
    }

    // The tool bounds its radius whatever it is given.
    void radiusIsBounded()
    {
        BrushTab t;
        t.brush()->setBrushRadius(500);
        QCOMPARE(t.brush()->brushRadius(), 60);
        t.brush()->setBrushRadius(-4);
        QCOMPARE(t.brush()->brushRadius(), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstCutoutBrush)
#include "tst_cutoutbrush.moc"
