// The gallery's canvas page as an editing screen uses the canvas: the zoom control
// and the view kept in step, the compare button and the split.
#include "LvTest.h"

#include "CanvasPage.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"
#include "ZoomSlider.h"

#include <QWheelEvent>

class TstCanvasPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomControlAndViewStayInStep()
    {
        CanvasPage page(QSize(1200, 800));
        page.window()->resize(700, 500);
        page.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.window()));
        page.fit();
        GraphicsView *view = page.view();
        ZoomSlider *zoom = page.zoomSlider();
        QCOMPARE(view->minimumZoom(), zoom->minimum());
        QCOMPARE(view->maximumZoom(), zoom->maximum());
        QCOMPARE(view->zoom(), zoom->fitValue());
        QVERIFY(zoom->fitButton()->isChecked());
        QVERIFY(view->isSceneFullyVisible());

        // Slider to view.
        zoom->plusButton()->click();
        QCOMPARE(view->zoom(), zoom->value());
        // View (the wheel with Ctrl) back to the slider, truncated to its unit.
        QCursor::setPos(view->viewport()->mapToGlobal(QPoint(100, 100)));
        QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(zoom->slider()->value(), int(view->zoom() * 10000));
        QVERIFY(!zoom->fitButton()->isChecked());

        // Dragging the slider renders fast until it is let go.
        Q_EMIT zoom->slider()->sliderPressed();
        QVERIFY(view->isFastMode());
        Q_EMIT zoom->slider()->sliderReleased();
        QVERIFY(!view->isFastMode());
    }

    void compareAndSplit()
    {
        CanvasPage page(QSize(600, 400));
        page.window()->resize(700, 500);
        page.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.window()));
        GraphicsImageCompareItem *item = page.item();
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplaySplit);
        QVERIFY(item->sourceImage() != item->resultImage());
        const QPoint centre = page.compareButton()->rect().center();
        QTest::mousePress(page.compareButton(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplaySource);
        QTest::mouseRelease(page.compareButton(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplaySplit);
        page.splitButton()->click();
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplayResult);
        // The space bar on the canvas holds the comparison too.
        QTest::keyPress(page.view(), Qt::Key_Space);
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplaySource);
        QTest::keyRelease(page.view(), Qt::Key_Space);
        QCOMPARE(item->displayMode(), GraphicsImageCompareItem::DisplayResult);
    }
};

LV_TEST_CLASS(TstCanvasPage)
#include "tst_canvaspage.moc"
