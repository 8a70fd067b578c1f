// The picture on the canvas: opening, replacing with and without the sweep, fit and
// navigation, previews with their tags, and the press-and-hold comparisons.
#include "EditorTabDoubles.h"

#include "EditorBottomFrame.h"
#include "EditorGridItem.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"

#include <QLabel>
#include <cmath>

using namespace EditorTest;

namespace {
// Finds one of the canvas tags by its object name, so renaming a label in the area breaks these
// tests.
QLabel *label(EditorArea *area, const char *name)
{
    return LvTest::child<QLabel>(area, name);
}

// Zooms so that the view shows `width` scene units across, centred on the picture.
void showSceneWidth(EditorArea *area, double width)
{
    GraphicsView *view = area->graphicsView();
    // The range is widened first, so that the zoom computed next is not clamped. A viewport 800
    // pixels wide that shall show 500 scene units needs a zoom of 800 / 500 = 1.6.
    view->setZoomRange(0.001, 100);
    view->setZoom(view->viewport()->width() / width);
    view->centerOn(0, 0);
    QCoreApplication::processEvents();
}
} // namespace

// The tests create their ModeSlots before the Window, and w.mode(0) then gives the mode double
// through which they run steps.
class TstDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void openingFitsCentresAndStartsOneHistory()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        EditorImageItem *item = w.area()->imageItem();
        w.open(picture(1, QSize(2000, 1000)));
        // A recorded step, a decoration and margins are left behind on purpose. The next opening
        // has to drop them, and the same item pointer stays in use across both pictures.
        w.mode(0)->run(3, 0);
        item->setDecorationMode(1);
        item->setMargins(QMargins(5, 5, 5, 5), QStringLiteral("%"));

        w.open(picture(2, QSize(1600, 1200)));
        QCOMPARE(item->decorationMode(), 0);
        QCOMPARE(w.area()->historyManager()->entryCount(), 1);
        QCOMPARE(w.area()->historyManager()->undoCount(), 0);
        // The layers are cleared once for each of the two openings, and the step in between does
        // not clear them.
        QCOMPARE(layers.objects->clears, 2);
        QCOMPARE(layers.brush->clears, 2);
        GraphicsView *view = w.area()->graphicsView();
        QCOMPARE(view->zoom(), w.area()->bottomFrame()->fitZoom());
        QVERIFY(w.area()->bottomFrame()->isFitZoom(view));
        QVERIFY(view->isSceneFullyVisible());
        // The centres may be slightly apart because a view scrolls by whole pixels.
        QVERIFY((view->visualRect().center() - item->boundingRect().center()).manhattanLength() < 2);
        // The context, the item and the first entry hold one buffer.
        QCOMPARE(w.area()->qImage().constBits(), item->qImage().constBits());
        // Equal addresses from constBits() prove that the pictures share their data. The const
        // access matters, as bits() would detach and make a copy.
        QVariantMap properties;
        QCOMPARE(w.area()->historyManager()->originalImage(properties).constBits(), item->qImage().constBits());
        QCOMPARE(w.area()->bottomFrame()->infoLabel()->text().trimmed(), QStringLiteral("1600 x 1200"));
        QCOMPARE(w.area()->previewItem()->baseSize(), QSize(1600, 1200));
        QCOMPARE(layers.objects->imageRect, item->imageRect());
    }

    void anotherSizeNeverAnimatesAndRefits()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(1000, 500)));
        GraphicsView *view = w.area()->graphicsView();
        // Zoomed far in first, so that the fitted zoom expected below cannot be left over from the
        // opening.
        showSceneWidth(w.area(), 300);
        // The same call sweeps when the size stays the same, as in the next test. Here the new
        // size alone rules the sweep out.
        w.area()->setImage(picture(9, QSize(700, 900)), 1);
        QVERIFY(!w.area()->isImageAnimationRunning());
        QVERIFY(!w.waiting->isActive());
        QCOMPARE(red(shownItem(w.area())->qImage()), 9);
        QCOMPARE(view->zoom(), w.area()->bottomFrame()->fitZoom());
        QVERIFY((view->visualRect().center() - QPointF(0, 0)).manhattanLength() < 2);
        QCOMPARE(w.area()->imageSize(), QSize(700, 900));
    }

    void sweepRunsAcrossTheVisiblePart_data()
    {
        QTest::addColumn<double>("visibleWidth");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // With 500 of 1000 units visible around the centre, the view spans 250 to 750, that is
        // 0.25 to 0.75 of the width. In the next row the view is wider than the picture, and the
        // range is held to 0 and 1.
        QTest::newRow("middle half") << 500.0 << 0.25 << 0.75;
        QTest::newRow("whole picture") << 4000.0 << 0.0 << 1.0;
    }
    void sweepRunsAcrossTheVisiblePart()
    {
        QFETCH(double, visibleWidth);
        QFETCH(double, start);
        QFETCH(double, end);
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(1000, 1000)));
        showSceneWidth(w.area(), visibleWidth);
        w.area()->setImage(picture(50, QSize(1000, 1000)), 1);
        QVERIFY(w.area()->isImageAnimationRunning());
        QPropertyAnimation *animation = imageAnimation(w.area());
        // The tolerance of 0.01 is 10 units of this picture and covers the rounding of the view to
        // whole pixels.
        QVERIFY(std::abs(animation->startValue().toDouble() - start) < 0.01);
        QVERIFY(std::abs(animation->endValue().toDouble() - end) < 0.01);
        QCOMPARE(animation->duration(), 300);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
        // The old pixels stay under the sweep; the overlay shows the new ones.
        EditorImageItem *item = shownItem(w.area());
        // The item comes from shownItem() because the area's imageItem() would end the sweep, and
        // the old pixels could not be seen any more.
        QCOMPARE(red(item->qImage()), 1);
        QCOMPARE(red(item->overlayImage()), 50);
        QVERIFY(w.waiting->isActive());
        QVERIFY(LvTest::waitFor([&] { return !w.area()->isImageAnimationRunning(); }));
        QCOMPARE(red(item->qImage()), 50);
        QVERIFY(w.area()->pendingImage().isNull());
        QVERIFY(!w.waiting->isActive());
    }

    void secondReplacementCompletesTheFirst()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(800, 600)));
        w.area()->setImage(picture(20, QSize(800, 600)), 1);
        // Comes while the first sweep still runs. The first picture must become the base of the
        // second sweep, so 20 lies underneath and 30 is pending; picture 1 must not come back.
        w.area()->setImage(picture(30, QSize(800, 600)), 1);
        EditorImageItem *item = shownItem(w.area());
        QCOMPARE(red(item->qImage()), 20);
        QCOMPARE(red(w.area()->pendingImage()), 30);
        // The overlay of the first sweep went with it; one overlay count stays up.
        QCOMPARE(w.waiting->nestingCount(), 1);
        // Asking for the item finishes the sweep at once.
        QCOMPARE(red(w.area()->imageItem()->qImage()), 30);
        QVERIFY(!w.area()->isImageAnimationRunning());
        QVERIFY(!w.waiting->isActive());
    }

    void emptyPicturesAreNotSwept()
    {
        ModeSlots modes;
        Window w;
        w.area()->loadImage(QString(), QString(), IMG::Image());
        w.area()->setImage(QImage(), 1);
        QVERIFY(!w.area()->isImageAnimationRunning());
        // With a width of zero a position relative to the picture would be 0 / 0, which is not a
        // number. The factor must stay usable without a picture.
        QVERIFY(!std::isnan(w.area()->imageAnimationFactor()));
        QVERIFY(!w.waiting->isActive());
        QVERIFY(!w.area()->gridItem()->isVisible());
    }

    void comparesShowOlderStatesUntilReleased()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        // Right after opening the previous state is the picture itself.
        w.area()->compareImage(true, false);
        QCOMPARE(red(shownItem(w.area())->qImage()), 1);
        QCOMPARE(label(w.area(), "compareLabel")->text(), QStringLiteral("Before"));
        w.area()->compareImage(false, false);

        // The double adds to the red value, so the states are 1, then 1 + 10 = 11, then 11 + 20 =
        // 31. Comparing with the previous state shows 11, with the original 1.
        w.mode(0)->run(10, 0);
        w.mode(0)->run(20, 0);
        w.area()->compareImage(true, false);
        QCOMPARE(red(shownItem(w.area())->qImage()), 11);
        QVERIFY(label(w.area(), "compareLabel")->isVisible());
        w.area()->compareImage(false, false);
        QCOMPARE(red(shownItem(w.area())->qImage()), 31);
        QVERIFY(!label(w.area(), "compareLabel")->isVisible());
        w.area()->compareImage(true, true);
        QCOMPARE(red(shownItem(w.area())->qImage()), 1);
        QCOMPARE(label(w.area(), "compareLabel")->text(), QStringLiteral("Original"));
        w.area()->compareImage(false, true);
        QCOMPARE(red(shownItem(w.area())->qImage()), 31);
        // The history itself did not move.
        QCOMPARE(w.area()->historyManager()->undoCount(), 2);

        // A mode that compares by itself only gets the tag.
        w.mode(0)->comparesItself = true;
        w.area()->compareImage(true, true);
        QCOMPARE(red(shownItem(w.area())->qImage()), 31);
        QVERIFY(label(w.area(), "compareLabel")->isVisible());
        w.area()->compareImage(false, true);
        QVERIFY(!label(w.area(), "compareLabel")->isVisible());
    }

    void draftTagShowsOnlyForAReducedResultZoomedBeyondIt()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(1600, 1200)));
        GraphicsImageCompareItem *preview = w.area()->previewItem();
        QLabel *draft = label(w.area(), "draftLabel");
        // The result is a quarter of the photo's width, 400 of 1600. At zoom 0.5 the photo covers
        // 800 pixels, more than the result has, so the tag shows; at 0.2 it covers 320 and the
        // result is sharp enough.
        preview->initImage(picture(2, QSize(400, 300)));
        w.area()->setPreviewMode(true, true);
        QVERIFY(preview->isVisible());
        QVERIFY(!shownItem(w.area())->isVisible());
        GraphicsView *view = w.area()->graphicsView();
        view->setZoom(0.5);
        QVERIFY(draft->isVisible());
        view->setZoom(0.2);
        QVERIFY(!draft->isVisible());
        view->setZoom(0.5);
        QVERIFY(draft->isVisible());
        // Not in the source or split display.
        preview->setDisplayMode(GraphicsImageCompareItem::DisplaySplit);
        QVERIFY(!draft->isVisible());
        QVERIFY(label(w.area(), "beforeLabel")->isVisible());
        QVERIFY(label(w.area(), "afterLabel")->isVisible());
        preview->setDisplayMode(GraphicsImageCompareItem::DisplayResult);
        QVERIFY(draft->isVisible());
        QVERIFY(!label(w.area(), "beforeLabel")->isVisible());
        // A compare tag takes its place while it shows.
        w.area()->showCompareLabel(false);
        QVERIFY(!draft->isVisible());
        w.area()->hideCompareLabel();
        QVERIFY(draft->isVisible());
        // A full-size preview never shows it.
        w.area()->setPreviewMode(true, false);
        QVERIFY(!draft->isVisible());
        w.area()->setPreviewMode(false, false);
        QVERIFY(!preview->isVisible());
        // Leaving the preview also drops its result, so an old one cannot flash up when the
        // preview is next shown.
        QVERIFY(preview->resultImage().isNull());
        QVERIFY(shownItem(w.area())->isVisible());
    }

    void navigationHidesWhileEverythingIsVisible()
    {
        ModeSlots modes;
        ViewerWidgets viewer;
        Window w;
        QVERIFY(!viewer.navigation->isVisible());
        w.open(picture(1, QSize(3000, 2000)));
        QVERIFY(!viewer.navigation->isVisible());
        // The navigation is told about the new picture even while hidden, so it has its contents
        // ready when zooming in brings it up.
        QVERIFY(viewer.navigation->contents > 0);
        w.area()->graphicsView()->setZoom(1.0);
        QVERIFY(viewer.navigation->isVisible());
        // The frame in the navigation must follow the part of the scene that the view shows after
        // zooming.
        QCOMPARE(viewer.navigation->clip, w.area()->graphicsView()->visualRect());
        w.area()->unloadImage();
        QVERIFY(!viewer.navigation->isVisible());
    }

    void viewResizeKeepsAFittedPictureFitted()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(3000, 2000)));
        const double before = w.area()->graphicsView()->zoom();
        w.window.resize(700, 500);
        // The new size reaches the view through the event loop, so the smaller zoom is waited for.
        // The comparison below then proves that it is the fitted zoom for the new size, not just a
        // smaller one.
        QVERIFY(LvTest::waitFor([&] { return w.area()->graphicsView()->zoom() < before; }));
        QCOMPARE(w.area()->graphicsView()->zoom(), w.area()->bottomFrame()->fitZoom());
    }
};

LV_TEST_CLASS(TstDisplay)
#include "tst_display.moc"
