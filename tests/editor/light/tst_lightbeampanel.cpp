// The light beam panel in an editor tab with the basic mode: opened from the tool
// catalogue, its controls on entry, the handle placed on the photo and dragged
// with the mouse, the parameters its previews send, leaving, and apply.
#include "EditorTabDoubles.h"

#include "../adjust/WorkerHarness.h"
#include "FilterLightbeamWorker.h"
#include "FilterWorkerControllerHolder.h"

#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorLightSelectItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLightbeam.h"
#include "EditorSideFrame.h"
#include "EditorToolContext.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>
#include <memory>

using namespace EditorTest;

namespace {

// Red is 180 everywhere while green and blue rise across and down, so any difference in red within
// a render comes from the light alone. The result depends only on the size, which lets a test
// build the same photo again as input for a reference render.
QImage lightbeamPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(180, 120 + (x * 60 / w), 90 + (y * 60 / h)));
    return image;
}

// An editor window with one photo open, and the basic mode registered for as long as it lives. The
// registration is static, shared by all windows, so each test makes its own editor and leaves
// nothing registered behind.
struct LightbeamEditor
{
    explicit LightbeamEditor(const QSize &size = QSize(600, 400))
    {
        // The factory has to be there before the window opens a photo, since the tool's panel
        // lives in the mode that it makes.
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(lightbeamPhoto(size.width(), size.height()));
    }
    ~LightbeamEditor()
    {
        // The window goes first, while the factory is still registered. Left to the member's own
        // destructor, it would outlive the registration.
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    // Opens the tool as a user does, by its button in the side frame. Null stands for a missing
    // button, another panel in the box or a panel that did not become active, so callers check the
    // result before using it.
    EditorPropertyLightbeam *open()
    {
        CoIconButton *button = area()->sideFrame()->toolButton(QStringLiteral("Lightbeam"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *panel = qobject_cast<EditorPropertyLightbeam *>(box()->currentWidget());
        return panel && panel->isActive() ? panel : nullptr;
    }
    std::unique_ptr<Window> window;
};

// Mouse events on the canvas at scene points, as the user's pointer makes them.
struct LightbeamMouse
{
    GraphicsView *view;
    // Viewport positions are whole pixels, so a scene point is rounded on the way; only at a zoom
    // of 1 do whole scene units survive unchanged.
    QPoint at(const QPointF &scene) const { return view->mapFromScene(scene); }
    // sendEvent() delivers before it returns, so the item's new state can be checked on the next
    // line without running the event loop.
    void send(QEvent::Type type, const QPointF &scene, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, at(scene), view->viewport()->mapToGlobal(at(scene)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Goes by way of the midpoint, so the item sees two moves and has to keep its grip between
    // them. As in Qt's own events, a move names no button of its own and carries the held one in
    // buttons.
    void drag(const QPointF &from, const QPointF &to, Qt::MouseButton button = Qt::LeftButton) const
    {
        send(QEvent::MouseButtonPress, from, button, button);
        const QPointF mid = (from + to) / 2;
        send(QEvent::MouseMove, mid, Qt::NoButton, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
};

double lightbeamDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The side handles at distance d from the centre, across the axis.
bool lightbeamSidesAcross(const EditorLightSelectItem *item, double d)
{
    const QPointF axis = item->header() - item->center();
    const QPointF l = item->left() - item->center(), r = item->right() - item->center();
    const double dot = axis.x() * l.x() + axis.y() * l.y();
    // Both sides must lie at distance d, at right angles to the axis and opposite each other. The
    // dot product grows with the axis, so its tolerance does too: an axis of 144 units allows
    // 1.44e-4.
    return std::abs(lightbeamDistance(item->left(), item->center()) - d) < 1e-6
           && std::abs(lightbeamDistance(item->right(), item->center()) - d) < 1e-6
           && std::abs(dot) < 1e-6 * qMax(1.0, std::hypot(axis.x(), axis.y())) && std::abs(l.x() + r.x()) < 1e-9
           && std::abs(l.y() + r.y()) < 1e-9;
}

// Waits for an image and for the task to end, because an image alone may be an earlier one that a
// running task is about to replace. After this the last action's parameters can be read.
bool lightbeamPreviewed(EditorPropertyLightbeam *panel)
{
    return LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }, 20000);
}

class TstLightbeamPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the other slots and skips them all if it fails.
    void initTestCase() { QVERIFY(loadTexts()); }

    void entryState()
    {
        LightbeamEditor e;
        QVERIFY(EditorPropertyFactory::contains(QStringLiteral("Lightbeam")));
        QCOMPARE(EditorPropertyFactory::titleKey(QStringLiteral("Lightbeam")), QStringLiteral("filter/spotlight"));
        EditorPropertyLightbeam *panel = e.open();
        QVERIFY(panel);
        QVERIFY(lightbeamPreviewed(panel));
        QCOMPARE(panel->featherBox()->value(), 75.0);
        QCOMPARE(panel->diffuseBox()->value(), 100.0);
        // The diffuse box is hidden but still has a value, and its 100 is sent with the other
        // parameters below.
        QVERIFY(panel->diffuseBox()->isHidden());
        QCOMPARE(panel->specularBox()->value(), 0.0);
        QCOMPARE(panel->shininessBox()->value(), 0.0);
        QCOMPARE(panel->ambientBox()->value(), 20.0);
        QCOMPARE(panel->ambientColorButton()->color(), QColor(Qt::white));
        QCOMPARE(panel->specularColorButton()->color(), QColor(Qt::white));
        QVERIFY(!(panel->flags() & EditorPropertyWidget::ViewCompareFlag));

        EditorLightSelectItem *item = panel->selectItem();
        QVERIFY(item->scene());
        // The photo is centred on the scene's origin, so scene x runs from −300 to 300 and y from
        // −200 to 200.
        QCOMPARE(item->rect(), QRectF(-300, -200, 600, 400));
        QCOMPARE(item->center(), QPointF(0, 0));
        // The header starts at 0.3 of each side: −300 + 0.3 × 600 = −120 and −200 + 0.3 × 400 =
        // −80.
        QCOMPARE(item->header(), QPointF(-120, -80));
        // The sides start at two thirds of the header's distance: 144.2 × 2 / 3 = 96.1. The left
        // one is the header's offset turned by a right angle and shortened, (−160 / 3, 80).
        QVERIFY(lightbeamSidesAcross(item, std::hypot(80.0, 160.0 / 3)));
        QCOMPARE(item->left(), QPointF(-160.0 / 3, 80));

        const QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("pad").toDouble(), 75.0);
        QCOMPARE(sent.value("diffuse").toDouble(), 100.0);
        QCOMPARE(sent.value("specular").toDouble(), 0.0);
        QCOMPARE(sent.value("shininess").toDouble(), 0.0);
        QCOMPARE(sent.value("ambient").toDouble(), 20.0);
        // Colours travel as unsigned ARGB numbers, so opaque white has all bits set.
        QCOMPARE(sent.value("ambientColor").toUInt(), 0xFFFFFFFFu);
        QCOMPARE(sent.value("specularColor").toUInt(), 0xFFFFFFFFu);
        const QVariantMap points = sent.value("pointparameters").toMap();
        QCOMPARE(points.value("centerpos").toPointF(), QPointF(0.5, 0.5));
        const QPointF header = points.value("headerpos").toPointF();
        QVERIFY(std::abs(header.x() - 0.3) < 1e-12 && std::abs(header.y() - 0.3) < 1e-12);
        // The side distance is sent as a fraction too, 96.1 / 600 or about 0.16, with the photo's
        // width of 600 as the unit.
        QVERIFY(std::abs(points.value("radius").toDouble() - std::hypot(80.0, 160.0 / 3) / 600) < 1e-12);
        // The preview is lit: the centre brighter than a corner that it darkened.
        const QImage preview = panel->currentImage();
        QVERIFY(qRed(preview.pixel(preview.width() / 2, preview.height() / 2)) > qRed(preview.pixel(2, preview.height() - 3)) + 40);
    }

    void handleDrags()
    {
        LightbeamEditor e;
        EditorPropertyLightbeam *panel = e.open();
        QVERIFY(panel);
        EditorLightSelectItem *item = panel->selectItem();
        // At 100 % a screen pixel is a scene unit, so the drags land exactly.
        panel->graphicsView()->setZoom(1.0);
        QVERIFY(lightbeamPreviewed(panel));
        const LightbeamMouse mouse{panel->graphicsView()};
        // Counts the signals from here on, so those sent while the panel opened are left out.
        QSignalSpy changed(item, &EditorLightSelectItem::changed);

        // The header far outside stops at 1.5 × the rectangle.
        mouse.drag(item->header(), QPointF(-2000, -2000));
        // The limit applies to each coordinate on its own: 1.5 × 300 = 450 and 1.5 × 200 = 300
        // from the middle.
        QCOMPARE(item->header(), QPointF(-450, -300));
        QVERIFY(changed.count() >= 2);
        // A longer axis does not widen the beam: the distance of 96.1 from the start is kept, and
        // the two thirds hold only on entry.
        QVERIFY(lightbeamSidesAcross(item, std::hypot(80.0, 160.0 / 3)));
        QVERIFY(lightbeamPreviewed(panel));
        // Outside the photo the fraction goes below 0: (−450 + 300) / 600 = −0.25, and (−300 +
        // 200) / 400 gives the same.
        QCOMPARE(panel->lastActionProperty().parameters().value("pointparameters").toMap().value("headerpos").toPointF(),
                 QPointF(-0.25, -0.25));

        // A side handle sets the distance; dragging the header keeps it across.
        mouse.drag(item->left(), item->center() + QPointF(0, 50));
        // Only the distance of the drop point counts. (0, 50) is not at right angles to the axis,
        // so the handle ends up 50 units out along the perpendicular instead of under the pointer.
        QVERIFY(lightbeamSidesAcross(item, 50));
        mouse.drag(item->header(), QPointF(200, -10));
        QCOMPARE(item->header(), QPointF(200, -10));
        QVERIFY(lightbeamSidesAcross(item, 50));

        // The centre stops at the image edge.
        mouse.drag(item->center(), QPointF(900, 30));
        // Only x is cut off, from 900 to 300; y follows the pointer. The header stays at (200,
        // −10) during this drag, which the next step starts from.
        QCOMPARE(item->center().x(), 300.0);
        QCOMPARE(item->center().y(), 30.0);

        // A right press off the handles moves the beam; past the edge the centre
        // stays on it and the header keeps its offset.
        mouse.drag(QPointF(0, 0), QPointF(-10, 20), Qt::RightButton);
        // The whole beam shifts by the drag's (−10, 20): the centre from (300, 30) and the header
        // from (200, −10).
        QCOMPARE(item->center(), QPointF(290, 50));
        QCOMPARE(item->header(), QPointF(190, 10));
        mouse.drag(QPointF(0, 0), QPointF(400, 0), Qt::RightButton);
        // The centre has only 10 units left before the edge, so the header also moves by 10 and
        // not by 400, and the offset of (−100, −40) holds.
        QCOMPARE(item->center(), QPointF(300, 50));
        QCOMPARE(item->header(), QPointF(200, 10));

        // A left press off the handles takes the header there at once.
        changed.clear();
        // Sends the press alone, without a move, to show that the header jumps on the press itself
        // and reports it exactly once.
        mouse.send(QEvent::MouseButtonPress, QPointF(-100, 150), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(item->header(), QPointF(-100, 150));
        QCOMPARE(changed.count(), 1);
        mouse.send(QEvent::MouseButtonRelease, QPointF(-100, 150), Qt::LeftButton, Qt::NoButton);
        QVERIFY(lightbeamSidesAcross(item, 50));
        // A press on the canvas never shows the unfiltered photo.
        QVERIFY(!(panel->flags() & EditorPropertyWidget::ViewCompareFlag));
    }

    void handleHitBoxes_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 0.25") << 0.25;
        QTest::newRow("zoom 4") << 4.0;
    }
    void handleHitBoxes()
    {
        QFETCH(double, zoom);
        LightbeamEditor e;
        EditorPropertyLightbeam *panel = e.open();
        QVERIFY(panel);
        EditorLightSelectItem *item = panel->selectItem();
        // The range is widened first, so that neither 0.25 nor 4 is cut to a narrower one.
        panel->graphicsView()->setZoomRange(0.1, 8);
        panel->graphicsView()->setZoom(zoom);
        // The item has to follow the view's zoom, because its hit boxes are measured in screen
        // pixels.
        QCOMPARE(item->zoom(), zoom);
        // Handles hundreds of units apart, so that every box stands alone.
        item->setRect(QRectF(-3000, -2000, 6000, 4000));
        const HandleDrawer small(HandleDrawer::Small), big(HandleDrawer::Big), move(HandleDrawer::Move);
        // The tests below step half a pixel inward, which needs a radius well above that to stay
        // within the box.
        QVERIFY(small.radius() > 1 && big.radius() > 1 && move.radius() > 1);
        // Just inside and just outside each box by half a screen pixel.
        auto in = [&](const HandleDrawer &d) { return (d.radius() - 0.5) / zoom; };
        // A box keeps its size on the screen, so its size in the scene shrinks as the zoom grows.
        // For a radius of 10, the inner point at 9.5 pixels is 38 units away at zoom 0.25 and
        // 2.375 at zoom 4.
        auto out = [&](const HandleDrawer &d) { return (d.radius() + 0.5) / zoom; };
        const QPointF mid = (item->center() + item->header()) / 2;
        // The codes are what findHandle() returns: 1 the header, 2 the centre, 3 the move handle
        // halfway between them, 4 left and 5 right, with 0 for no handle. The drawers are pointed
        // to, so they must outlive the table.
        const struct {
            QPointF at;
            const HandleDrawer *drawer;
            int code;
        } handles[] = {{item->header(), &small, 1}, {item->left(), &small, 4}, {item->right(), &small, 5},
                       {mid, &move, 3},            {item->center(), &big, 2}};
        for (const auto &h : handles) {
            const double i = in(*h.drawer), o = out(*h.drawer);
            QCOMPARE(item->findHandle(h.at), h.code);
            // The offset runs along a diagonal, so the point is about 1.41 times as far out as its
            // x or y. It hits because the boxes are square; a round test of the same radius would
            // miss it.
            QCOMPARE(item->findHandle(h.at + QPointF(i, -i)), h.code);
            QCOMPARE(item->findHandle(h.at + QPointF(-i, i)), h.code);
            QCOMPARE(item->findHandle(h.at + QPointF(o, 0)), 0);
            QCOMPARE(item->findHandle(h.at + QPointF(0, -o)), 0);
        }
        // Overlapping boxes (every handle within a unit of the centre): the header first.
        item->setParameters({{"centerpos", QPointF(0.5, 0.5)}, {"headerpos", QPointF(0.5 + 1.0 / 6000, 0.5)},
                             {"radius", 0.5 / 6000}});
        item->setRect(QRectF(-3000, -2000, 6000, 4000));
        QCOMPARE(item->header(), QPointF(1, 0));
        // The parameters put the header 1 / 6000 of the width from the centre, which is 1 unit.
        // The point asked for is the very middle of the move handle, and still the header wins.
        QCOMPARE(item->findHandle(QPointF(0.5, 0)), 1);
    }

    void leaveAndApply()
    {
        LightbeamEditor e;
        EditorPropertyLightbeam *panel = e.open();
        QVERIFY(panel);
        QVERIFY(lightbeamPreviewed(panel));
        // Without ambient light the parts that the beam does not reach turn black, which the check
        // of pixel (2, 2) below relies on.
        panel->ambientBox()->setValue(0);
        QVERIFY(lightbeamPreviewed(panel));
        QCOMPARE(panel->lastActionProperty().parameters().value("ambient").toDouble(), 0.0);
        // Kept before applying, so that the reference render gets exactly what the last preview
        // used.
        const QVariantMap sent = panel->lastActionProperty().parameters();
        const int before = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        // Applying is finished only when its undo step appears, so the test waits for the count
        // before it reads the photo.
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1; }, 20000));
        QVERIFY(!panel->isActive());
        // The panel object outlives its closing: it is inactive and its item has left the scene,
        // but both can still be asked.
        EditorLightSelectItem *item = panel->selectItem();
        QVERIFY(!item->scene());
        QCOMPARE(item->center(), QPointF(0, 0));
        // The applied photo is the render of the whole photo with the preview's
        // parameters: black beyond the header, which is where the preview put it.
        const QImage applied = EditorToolContext::of(e.area())->qImage();
        QCOMPARE(applied.size(), QSize(600, 400));
        QCOMPARE(qRed(applied.pixel(2, 2)), 0);
        FilterWorkerControllerHolder holder(2);
        FilterLightbeamWorker worker;
        // The worker is run directly on a freshly made photo, without the editor. The result takes
        // the applied photo's format so that the pixels compare like with like.
        const QImage expected =
            WorkerHarness::process(holder, &worker, lightbeamPhoto(600, 400), sent).image.convertToFormat(applied.format());
        int worst = 0;
        // Every seventh pixel each way gives 58 × 86 samples over the whole photo. Red is enough,
        // as it is constant in the source and shows the lighting alone; one level of difference is
        // allowed for rounding.
        for (int y = 0; y < 400; y += 7)
            for (int x = 0; x < 600; x += 7)
                worst = qMax(worst, std::abs(qRed(applied.pixel(x, y)) - qRed(expected.pixel(x, y))));
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));

        // Cancel adds nothing.
        panel = e.open();
        QVERIFY(panel);
        // Counted after the panel is open, so that the comparison covers the cancel alone.
        const int after = e.undoCount();
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(e.undoCount(), after);
        QVERIFY(!panel->selectItem()->scene());
    }
};

} // namespace

LV_TEST_CLASS(TstLightbeamPanel)
#include "tst_lightbeampanel.moc"
