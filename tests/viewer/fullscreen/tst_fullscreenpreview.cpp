#include "LvTest.h"

#include "CoIconButton.h"
#include "FullScreenAnimator.h"
#include "FullScreenPreviewWidget.h"
#include "GraphicsImageItem.h"
#include "GraphicsView.h"
#include "ZoomSlider.h"

#include <QFrame>
#include <QPointer>
#include <QSignalSpy>

namespace {

QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    return image;
}

} // namespace

class TstFullScreenPreview : public QObject
{
    Q_OBJECT

    // A preview over a main window, started on a 3000 x 2000 image and laid out at
    // 1000 x 700 (the offscreen screen is larger; tests resize it themselves).
    struct Host
    {
        QWidget window;
        QPointer<FullScreenPreviewWidget> preview = new FullScreenPreviewWidget(&window);
        Host()
        {
            window.resize(800, 600);
            window.show();
            preview->start(photo(3000, 2000));
            preview->showNormal();
            preview->resize(1000, 700);
            QVERIFY(QTest::qWaitForWindowExposed(preview));
            QCoreApplication::processEvents();
        }
        ~Host() { delete preview; }
        QPoint viewportPoint(const QPoint &inPreview) const
        {
            return preview->graphicsView()->viewport()->mapFrom(preview, inPreview);
        }
        void moveTo(const QPoint &inPreview, Qt::MouseButtons buttons = Qt::NoButton)
        {
            QWidget *viewport = preview->graphicsView()->viewport();
            const QPoint at = viewportPoint(inPreview);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
    };

private Q_SLOTS:
    void initTestCase() { LvTest::pinWidgetLook(); }

    // Every way of leaving closes the window and deletes it.
    void leavingClosesAndDeletes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("right click") << "right";
        QTest::newRow("double click") << "double";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "button";
    }
    void leavingClosesAndDeletes()
    {
        QFETCH(QString, how);
        Host host;
        QVERIFY(host.preview->isVisible());
        QVERIFY(host.preview->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(host.preview->windowModality(), Qt::ApplicationModal);
        QWidget *viewport = host.preview->graphicsView()->viewport();
        const QPoint centre = viewport->rect().center();
        if (how == "right") {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
            QCoreApplication::sendEvent(viewport, &menu);
        } else if (how == "double") {
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        } else if (how == "escape") {
            QTest::keyClick(host.preview->graphicsView(), Qt::Key_Escape);
        } else {
            host.preview->closeButton()->click();
        }
        QVERIFY(host.preview.isNull() || !host.preview->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(host.preview.isNull());
    }

    // Other keys leave it open; the close button sits 8 pixels from the top right.
    void otherKeysAndCloseButtonPlace()
    {
        Host host;
        QTest::keyClick(host.preview->graphicsView(), Qt::Key_A);
        QTest::keyClick(host.preview->graphicsView(), Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(!host.preview.isNull());
        QVERIFY(host.preview->isVisible());
        const QRect close = host.preview->closeButton()->geometry();
        QCOMPARE(close.right(), 1000 - 8 - 1);
        QCOMPARE(close.top(), 8);
    }

    // The image shows fitted; a zoom of the user is dropped by the next resize,
    // which fits the image to the new size.
    void resizeFitsAgain()
    {
        Host host;
        GraphicsView *view = host.preview->graphicsView();
        const double fit = view->zoom();
        QVERIFY(fit > 0.2 && fit < 0.4); // 3000 x 2000 into 1000 x 700
        QCOMPARE(host.preview->zoomSlider()->value(), fit);
        view->setZoom(1.0);
        QCOMPARE(view->zoom(), 1.0);
        host.preview->resize(500, 400);
        QCoreApplication::processEvents();
        QVERIFY2(view->zoom() < fit, qPrintable(QString::number(view->zoom())));
        QVERIFY(view->zoom() * 3000 <= 500);
        QCOMPARE(host.preview->zoomSlider()->value(), view->zoom());
        // Centred on the image, within a view pixel.
        const QPoint itemCentre = view->mapFromScene(host.preview->imageItem()->sceneBoundingRect().center());
        QVERIFY((itemCentre - view->viewport()->rect().center()).manhattanLength() <= 2);
    }

    // The bar comes in only when the pointer reaches the lowest fifth of its place
    // with no button held, and goes as soon as the pointer leaves it.
    void bottomBarFollowsThePointer()
    {
        Host host;
        FullScreenAnimator *animator = host.preview->animator();
        const QRect bar = animator->targetGeometry(host.preview->bottomBar());
        QCOMPARE(bar.bottom(), 699);
        QCOMPARE(bar.width(), 1000);
        QVERIFY(bar.height() > 10);
        QVERIFY(!animator->visible());
        const int h = bar.height();
        const int lowestFifth = bar.top() + 4 * (h + 1) / 5;

        host.moveTo(QPoint(500, lowestFifth - 1)); // on the bar, above its lowest fifth
        QVERIFY(!animator->visible());
        host.moveTo(QPoint(500, lowestFifth), Qt::LeftButton); // a button held
        QVERIFY(!animator->visible());
        host.moveTo(QPoint(500, lowestFifth));
        QVERIFY(animator->visible());
        host.moveTo(QPoint(500, bar.top())); // anywhere on the bar keeps it
        QVERIFY(animator->visible());
        host.moveTo(QPoint(500, bar.top() - 1), Qt::LeftButton); // dragging: ignored
        QVERIFY(animator->visible());
        host.moveTo(QPoint(500, bar.top() - 1));
        QVERIFY(!animator->visible());
    }

    // The slider zooms the view; the view's own zoom moves the slider without the
    // slider zooming the view again.
    void sliderAndViewFollowEachOther()
    {
        Host host;
        GraphicsView *view = host.preview->graphicsView();
        ZoomSlider *slider = host.preview->zoomSlider();
        QSignalSpy viewZoom(view, &GraphicsView::zoomChanged);
        QSignalSpy sliderValue(slider, &ZoomSlider::valueChanged);
        slider->setValue(0.5);
        QCOMPARE(view->zoom(), 0.5);
        QCOMPARE(viewZoom.size(), 1);
        QCOMPARE(sliderValue.size(), 1);

        viewZoom.clear();
        sliderValue.clear();
        view->setZoom(0.8);
        QCOMPARE(slider->value(), 0.8);
        QCOMPARE(sliderValue.size(), 0);
        QCOMPARE(viewZoom.size(), 1);
        // The scene keeps the image with its margin.
        QCOMPARE(view->sceneRect(), host.preview->imageItem()->sceneBoundingRect().adjusted(-20, -20, 20, 20));
    }
};

LV_TEST_CLASS(TstFullScreenPreview)
#include "tst_fullscreenpreview.moc"
