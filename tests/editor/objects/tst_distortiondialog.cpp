// The distortion dialog over shape, image and text objects: the warp group by kind
// and style, the angle shown, corners and sides dragged on the preview within the
// convexity and size limits, the wheel over the preview, Cancel and OK, the
// presets, the convexity test itself, and the dialog entered for the object pages.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectDistortion.h"
#include "EditorObjectDistortionDialog.h"
#include "EditorObjectDistortionItem.h"
#include "EditorObjectFilterItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGHolder.h"
#include "ObjectLayerFixture.h"
#include "TestModal.h"
#include "TextWarpFilter.h"

#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace
{

using DistortionItem = EditorObjectDistortionItem;

// A 200 x 100 shape at (150, 120) with a drop shadow, shown in a dialog of its own.
struct DistortionShapeDialog {
    // The item's rect is centred on its origin, so item points run from (-100, -50) to (100, 50).
    // Events are processed after show() so that at() maps through the view as it stands on screen.
    DistortionShapeDialog()
    {
        // Distortion and shadow are set before the dialog is built, because the dialog acts on the
        // object's state at construction: the shadow reads NoShadow as soon as it exists.
        object.reset(ObjectLayerTest::object(QPointF(150, 120), QRectF(-100, -50, 200, 100)));
        object->setDistortionEnabled(true);
        object->setShadowMode(EditorObjectItem::DropShadow);
        dialog = std::make_unique<EditorObjectDistortionDialog>(object.get(), nullptr);
        dialog->show();
        QCoreApplication::processEvents();
    }
    // The view pixel over an item point.
    QPoint at(const QPointF &itemPoint) const
    {
        // Goes from item to scene to viewport and ends on a whole pixel. That rounding is why
        // dragged positions are compared with a tolerance, while clamped ones can be compared
        // exactly.
        return dialog->view()->mapFromScene(dialog->canvasItem()->mapToScene(itemPoint));
    }
    // Delivers the event straight to the viewport, without the window system. The buttons argument
    // is the state after the event, so a drag move passes LeftButton and a release passes
    // NoButton.
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        QWidget *viewport = dialog->view()->viewport();
        // Qt reports the button that caused an event, and a move has none; the held button shows
        // only in buttons.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // Presses at from, moves through every point and releases at the last.
    void drag(const QPoint &from, const QList<QPoint> &through)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (const QPoint &p : through)
            mouse(QEvent::MouseMove, p, Qt::LeftButton);
        // With no points to pass through, the release falls on the press position, which makes the
        // drag a plain click.
        mouse(QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), Qt::NoButton);
    }
    // Corners are fractions of the item's rect, clockwise from the top left: 0 is (0, 0), 1 is (1,
    // 0), 2 is (1, 1) and 3 is (0, 1) when nothing is distorted.
    QPointF corner(int i) const { return dialog->perspetiveQuad().at(i); }
    // Declared before the dialog on purpose: members are destroyed in reverse order, so the
    // dialog, which was given a raw pointer to the object, goes first.
    std::unique_ptr<RectObjectItem> object;
    std::unique_ptr<EditorObjectDistortionDialog> dialog;
};

// Text with distortion enabled but no warp style chosen yet. The caller owns it and has to declare
// it before the dialog that edits it, so that it outlives the dialog.
std::unique_ptr<EditorObjectTextItem> distortionTextObject()
{
    auto text = std::make_unique<EditorObjectTextItem>(nullptr);
    text->setText(QStringLiteral("Warp me"));
    text->setTextHeight(40);
    text->setDistortionEnabled(true);
    text->setPos(200, 150);
    return text;
}

// Finds the style by the id stored as item data, not by its translated text. A failing QVERIFY
// returns from this helper only: the test is marked as failed, but the caller runs on with the
// style unchanged.
void chooseDistortionStyle(EditorObjectDistortionDialog *dialog, const QString &id)
{
    const int index = dialog->styleCombo()->findData(id);
    QVERIFY(index >= 0);
    dialog->styleCombo()->setCurrentIndex(index);
}

// Qt Test runs a slot once for every row its _data partner adds. The tests build their own objects
// and dialogs, so none relies on what another one left behind.
class TstDistortionDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, since they would run without the
    // bundle.
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void warpGroupIsForTextOnly_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("shape") << int(EditorObjectItem::ShapeItemType);
        QTest::newRow("image") << int(EditorObjectItem::ImageItemType);
    }

    void warpGroupIsForTextOnly()
    {
        QFETCH(int, type);
        RectObjectItem object(Qt::red, false, type);
        object.setRect(QRectF(-50, -50, 100, 100));
        EditorObjectDistortionDialog dialog(&object, nullptr);
        // isVisible() is false for any child of a window that isn't shown, so without show() the
        // check on the warp frame would pass for the wrong reason.
        dialog.show();
        QVERIFY(!dialog.warpFrame()->isVisible());
        QVERIFY(dialog.angleSlider()->isVisible());
        QCOMPARE(dialog.presetButtons().size(), 5);
    }

    // The controls that shape a warp have nothing to act on until a style is chosen, so only the
    // combo box and the help button may show inside the warp group.
    void textWithoutStyleShowsTheStyleComboAndHelpOnly()
    {
        auto text = distortionTextObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        dialog.show();
        QVERIFY(dialog.warpFrame()->isVisible());
        QCOMPARE(dialog.styleCombo()->currentIndex(), 0);
        QCOMPARE(dialog.styleCombo()->currentData().toString(), QString());
        QCOMPARE(dialog.styleCombo()->currentText(), QObject::tr("none"));
        QVERIFY(dialog.helpButton()->isVisible());
        QVERIFY(!dialog.orientationCombo()->isVisible());
        QVERIFY(!dialog.amountSlider()->isVisible());
        QVERIFY(!dialog.optionSlider()->isVisible());
        // "none", a separator, the fifteen styles and two separators among them.
        QCOMPARE(dialog.styleCombo()->count(), 1 + 1 + 15 + 2);
    }

    void choosingAStyleShowsItsControls()
    {
        auto text = distortionTextObject();
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        dialog.show();
        // Changing the combo index is enough: the dialog writes the style to the object at once,
        // without waiting for OK.
        chooseDistortionStyle(&dialog, QStringLiteral("Arch"));
        QVERIFY(text->distortion()->hasTextWarp());
        QCOMPARE(text->distortion()->textWarpFilter()->id(), QStringLiteral("Arch"));
        QVERIFY(dialog.amountSlider()->isVisible());
        QCOMPARE(dialog.amountSlider()->prefix(), QObject::tr("amount"));
        // The object had no style before, so 50 for the amount and 100 for the option are what a
        // freshly chosen Arch starts with.
        QCOMPARE(dialog.amountSlider()->value(), 50.0);
        QVERIFY(dialog.optionSlider()->isVisible());
        QCOMPARE(dialog.optionSlider()->prefix(), QObject::tr("filteroption/innerradius"));
        QCOMPARE(dialog.optionSlider()->value(), 100.0);
        QVERIFY(dialog.orientationCombo()->isVisible());
        // The preview's copy bends with the object.
        QCOMPARE(dialog.previewItem()->distortion()->textWarpFilter()->id(), QStringLiteral("Arch"));

        // A style without an option hides that slider.
        chooseDistortionStyle(&dialog, QStringLiteral("ArcLower"));
        QVERIFY(dialog.amountSlider()->isVisible());
        QVERIFY(!dialog.optionSlider()->isVisible());

        // Entry 1 is the vertical orientation. From here on the edits must reach the object, and
        // the amount is also checked on the preview's copy, which is a separate item.
        dialog.orientationCombo()->setCurrentIndex(1);
        QCOMPARE(text->distortion()->textWarpOrientation(), Qt::Vertical);
        dialog.amountSlider()->setValue(-30);
        QCOMPARE(text->distortion()->textWarpAmount(), -30);
        QCOMPARE(dialog.previewItem()->distortion()->textWarpAmount(), -30);

        chooseDistortionStyle(&dialog, QString());
        QVERIFY(!text->distortion()->hasTextWarp());
        QVERIFY(!dialog.amountSlider()->isVisible());
        QVERIFY(!dialog.optionSlider()->isVisible());
        QVERIFY(!dialog.orientationCombo()->isVisible());
    }

    // The warp is put on the object before the dialog is constructed, so this covers the opposite
    // direction: the controls must take their values from the object instead of from a style's
    // starting values.
    void openingOnAStyleSelectsIt()
    {
        auto text = distortionTextObject();
        text->distortion()->setTextWarpFilter(QStringLiteral("Flag"));
        text->distortion()->setTextWarpAmount(-20);
        text->distortion()->setTextWarpOrientation(Qt::Vertical);
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        dialog.show();
        QCOMPARE(dialog.styleCombo()->currentData().toString(), QStringLiteral("Flag"));
        QCOMPARE(dialog.amountSlider()->value(), -20.0);
        QCOMPARE(dialog.orientationCombo()->currentData().toInt(), int(Qt::Vertical));
        QVERIFY(dialog.amountSlider()->isVisible());
    }

    // Whole turns are removed until the angle lies within -180 to 180: 270 - 360 = -90, -190 + 360
    // = 170, 725 - 720 = 5. Both ends are kept with their sign, so -540 gives -180 while 180 stays
    // 180.
    void angleIsShownFolded_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("shown");
        QTest::newRow("270") << 270 << -90.0;
        QTest::newRow("-540") << -540 << -180.0;
        QTest::newRow("180") << 180 << 180.0;
        QTest::newRow("-190") << -190 << 170.0;
        QTest::newRow("725") << 725 << 5.0;
    }

    void angleIsShownFolded()
    {
        QFETCH(int, angle);
        QFETCH(double, shown);
        QCOMPARE(EditorObjectDistortionDialog::foldAngle(angle), shown);
        RectObjectItem object;
        object.setRect(QRectF(-50, -50, 100, 100));
        object.setAngle(angle);
        EditorObjectDistortionDialog dialog(&object, nullptr);
        // Compared with the folded angle the object reports, not with the row's value, so the
        // check holds even if the object stores the angle in another form than it was given.
        QCOMPARE(dialog.angleSlider()->value(), EditorObjectDistortionDialog::foldAngle(object.angle()));
    }

    void cornerStopsWhereTheQuadWouldStopBeingConvex()
    {
        DistortionShapeDialog f;
        const double zoom = f.dialog->view()->zoom();
        // Above a zoom of 1 a pixel covers less than one item unit, which is under 1/200 = 0.005
        // of the width. Pixel rounding therefore stays inside the 0.01 tolerance used below.
        QVERIFY(zoom > 1);
        // The top-left corner dragged right along the top edge, past the top-right one.
        const QPoint start = f.at(QPointF(-100, -50));
        const QPoint nearTopRight = f.at(QPointF(90, -50));
        f.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        f.mouse(QEvent::MouseMove, f.at(QPointF(0, -50)), Qt::LeftButton);
        // Item x 0 lies 100 units from the left edge of a rect 200 wide: 100 / 200 = 0.5. In the
        // same way x 90 below gives 190 / 200 = 0.95.
        QVERIFY(std::abs(f.corner(0).x() - 0.5) < 0.01);
        f.mouse(QEvent::MouseMove, nearTopRight, Qt::LeftButton);
        const QPointF lastValid = f.corner(0);
        QVERIFY(std::abs(lastValid.x() - 0.95) < 0.01);
        // Past the top-right corner it would sit on that corner (pinned to the edge),
        // then beyond it: the quad would fold, so it stays.
        f.mouse(QEvent::MouseMove, f.at(QPointF(160, -50)), Qt::LeftButton);
        QCOMPARE(f.corner(0), lastValid);
        // Pinned to the rect, this pointer position is (1, 0.3), since (-20 + 50) / 100 = 0.3.
        // That is on the right edge, in line with corners 1 and 2, so the move is refused as well.
        f.mouse(QEvent::MouseMove, f.at(QPointF(160, -20)), Qt::LeftButton);
        QCOMPARE(f.corner(0), lastValid);
        const QPolygonF quad = f.dialog->perspetiveQuad();
        // The quad holds fractions of the rect; toLocalPoint() turns a corner into item
        // coordinates before the convexity test.
        auto local = [&](int i) { return f.dialog->canvasItem()->toLocalPoint(quad.at(i)); };
        QVERIFY(DistortionItem::checkTransform(local(0), local(1), local(2), local(3)));
        // The object changes when the drag ends.
        QCOMPARE(f.object->perspectiveQuad().at(0), QPointF(0, 0));
        // The release happens over a refused position, yet the object and the preview's copy
        // receive the last valid corner, not the one under the pointer.
        f.mouse(QEvent::MouseButtonRelease, f.at(QPointF(160, -50)), Qt::NoButton);
        QCOMPARE(f.object->perspectiveQuad().at(0), lastValid);
        QCOMPARE(f.dialog->previewItem()->perspectiveQuad().at(0), lastValid);
    }

    void cornerKeepsItsDistanceToThePointer()
    {
        DistortionShapeDialog f;
        const double zoom = f.dialog->view()->zoom();
        // Pressed two screen pixels right of the corner's centre, moved ten right.
        const QPoint press = f.at(QPointF(-100, -50)) + QPoint(2, 0);
        f.drag(press, { press + QPoint(10, 0) });
        // Ten pixels are 10 / zoom item units, divided by the width of 200 to get a fraction. At a
        // zoom of 2 that is 5 / 200 = 0.025; a corner that jumped to the pointer would be at 12 /
        // 2 / 200 = 0.03.
        const double expected = (10 / zoom) / 200;
        QVERIFY2(std::abs(f.corner(0).x() - expected) < 0.002,
            qPrintable(QStringLiteral("%1 against %2").arg(f.corner(0).x()).arg(expected)));
        QVERIFY(std::abs(f.corner(0).y()) < 1e-9);
    }

    void cornerDraggedOutsideIsPinnedToTheEdge()
    {
        DistortionShapeDialog f;
        // The last point is 90 units above the rect. x still follows the pointer, (60 + 100) / 200
        // = 0.8, while y is held at 0, so the two axes are limited separately.
        f.drag(f.at(QPointF(100, -50)), { f.at(QPointF(80, -70)), f.at(QPointF(60, -140)) });
        QVERIFY(std::abs(f.corner(1).x() - 0.8) < 0.01);
        QCOMPARE(f.corner(1).y(), 0.0);
        // Outside on both axes at once, so both coordinates are clamped and the corner ends
        // exactly where it began.
        f.drag(f.at(QPointF(-100, 50)), { f.at(QPointF(-150, 90)) });
        QCOMPARE(f.corner(3), QPointF(0, 1));
    }

    void sideHandleResizesAboutTheCentre()
    {
        DistortionShapeDialog f;
        const QPointF centre = f.object->pos() + f.object->rect().center();
        // The opposite side moves as well, to keep the centre in place. A half width of 50
        // therefore means a width of 100, not the 150 that moving the right side alone would give.
        f.drag(f.at(QPointF(100, 0)), { f.at(QPointF(50, 0)) });
        QVERIFY(std::abs(f.dialog->canvasItem()->itemRectSize().width() - 100) < 1);
        QVERIFY(std::abs(f.object->rect().width() - 100) < 1);
        QCOMPARE(f.object->rect().height(), 100.0);
        // The rect and the position may both change in a resize, so the centre is compared as
        // their sum. Adding them directly is enough here because the object isn't rotated.
        QVERIFY(std::abs((f.object->pos() + f.object->rect().center() - centre).manhattanLength()) < 1e-9);
        // Left of the centre: as narrow as it gets.
        f.drag(f.at(QPointF(50, 0)), { f.at(QPointF(-30, 0)) });
        // Dragging past the centre neither mirrors the item nor makes its width zero or negative;
        // it stops at exactly 1, on the canvas, the object and the preview's copy alike.
        QCOMPARE(f.dialog->canvasItem()->itemRectSize().width(), 1.0);
        QCOMPARE(f.object->rect().width(), 1.0);
        QCOMPARE(f.dialog->previewItem()->rect().width(), 1.0);
    }

    void sideHandleStopsAtThePreview()
    {
        DistortionShapeDialog f;
        const QRectF limit = f.dialog->canvasItem()->itemMaxRect();
        // There must be room to grow beyond the present height of 100, otherwise reaching the
        // limit below would prove nothing.
        QVERIFY(limit.height() > 100);
        // The press is aimed at the bottom side's handle and the pointer then goes 2000 pixels
        // down, far beyond the preview, so the height has to come out as the limit itself.
        f.drag(f.at(QPointF(0, 50)), { f.at(QPointF(0, 48)) + QPoint(0, 2000) });
        QCOMPARE(f.dialog->canvasItem()->itemRectSize().height(), limit.height());
    }

    void wheelNeitherZoomsNorScrolls()
    {
        DistortionShapeDialog f;
        GraphicsView *view = f.dialog->view();
        const double zoom = view->zoom();
        const int h = view->horizontalScrollBar()->value();
        const int v = view->verticalScrollBar()->value();
        const QPoint at(300, 200);
        // The wheel is tried plain and with Ctrl, as a graphics view commonly scrolls with the one
        // and zooms with the other; both have to be swallowed.
        for (const Qt::KeyboardModifiers modifiers : { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier) }) {
            // 120 is one notch of an ordinary wheel, in eighths of a degree.
            QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(0, 120), QPoint(0, 120),
                Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        QCOMPARE(view->zoom(), zoom);
        QCOMPARE(view->horizontalScrollBar()->value(), h);
        QCOMPARE(view->verticalScrollBar()->value(), v);
    }

    void cancelRestoresTheStateAtOpening()
    {
        auto text = distortionTextObject();
        text->setAngle(30);
        text->setShadowMode(EditorObjectItem::DropShadow);
        // Taken before the dialog exists, because its constructor already switches the shadow off.
        // A later snapshot would hold NoShadow and miss whether the shadow comes back.
        const QVariantMap before = text->state(EditorObjectItem::StateType::Full);
        EditorObjectDistortionDialog dialog(text.get(), nullptr);
        // The dialog doesn't turn the object itself but asks for it through this signal. The test
        // plays the owner that carries the request out.
        connect(&dialog, &EditorObjectDistortionDialog::requestChangeAngle, text.get(),
            [&](double angle) { text->setAngle(int(angle)); });
        QSignalSpy angles(&dialog, &EditorObjectDistortionDialog::requestChangeAngle);
        QCOMPARE(text->shadowMode(), EditorObjectItem::NoShadow);
        // Set up before exec(), which blocks until the dialog is closed; the steps run inside its
        // event loop, and reject() at the end lets exec() return.
        whenModal<EditorObjectDistortionDialog>([](EditorObjectDistortionDialog *shown) {
            QTest::mouseClick(shown->presetButtons().at(3), Qt::LeftButton);
            chooseDistortionStyle(shown, QStringLiteral("Arch"));
            shown->angleSlider()->setValue(-45);
            // The middle of the right side, in item coordinates. Pulling that handle 20 pixels to
            // the left narrows the text by 40 / zoom units, as both sides move.
            const QPointF right(shown->canvasItem()->itemRectSize().width() / 2, 0);
            QWidget *viewport = shown->view()->viewport();
            const QPoint from = shown->view()->mapFromScene(shown->canvasItem()->mapToScene(right));
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, from - QPoint(20, 0), viewport->mapToGlobal(from - QPoint(20, 0)),
                Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(20, 0));
            shown->reject();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Everything had changed before the cancel.
        QVERIFY(angles.count() >= 2);
        // The first request comes from the slider and the last one, from cancelling, carries the
        // opening angle of 30. An owner that only follows the signal thus ends at the right angle
        // too.
        QCOMPARE(angles.at(0).at(0).toDouble(), -45.0);
        QCOMPARE(text->state(EditorObjectItem::StateType::Full), before);
        QCOMPARE(text->angle(), 30);
        QCOMPARE(angles.last().at(0).toDouble(), 30.0);
        QCOMPARE(text->shadowMode(), EditorObjectItem::DropShadow);
        QVERIFY(!text->distortion()->hasTextWarp());
    }

    void okKeepsTheChangesAndGivesTheShadowBack()
    {
        DistortionShapeDialog f;
        QCOMPARE(f.object->shadowMode(), EditorObjectItem::NoShadow);
        QSignalSpy angles(f.dialog.get(), &EditorObjectDistortionDialog::requestChangeAngle);
        // The fixture has already shown the dialog without modality. A visible window doesn't take
        // on a new modality, so it's hidden first and exec() shows it again as a modal one.
        f.dialog->hide();
        whenModal<EditorObjectDistortionDialog>([](EditorObjectDistortionDialog *shown) {
            QTest::mouseClick(shown->presetButtons().at(1), Qt::LeftButton);
            shown->accept();
        });
        QCOMPARE(f.dialog->exec(), int(QDialog::Accepted));
        QCOMPARE(f.object->perspectiveQuad(), EditorObjectDistortionDialog::presetQuad(1));
        QCOMPARE(f.dialog->perspetiveQuad(), EditorObjectDistortionDialog::presetQuad(1));
        QVERIFY(f.object->hasPerspectiveTransform());
        QCOMPARE(f.object->shadowMode(), EditorObjectItem::DropShadow);
        // Neither the preset nor OK may ask for an angle, since the slider wasn't touched.
        QCOMPARE(angles.count(), 0);
    }

    // Corners go clockwise from the top left. Each preset but the first cuts 0.2 from both ends of
    // one side: in row 1 the top runs from 0.2 to 0.8 and keeps 0.6 of its length.
    void presetsSetTheirQuads_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QPolygonF>("quad");
        QTest::newRow("none") << 0 << QPolygonF({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
        QTest::newRow("top narrowed") << 1 << QPolygonF({ { 0.2, 0 }, { 0.8, 0 }, { 1, 1 }, { 0, 1 } });
        QTest::newRow("bottom narrowed") << 2 << QPolygonF({ { 0, 0 }, { 1, 0 }, { 0.8, 1 }, { 0.2, 1 } });
        QTest::newRow("left shortened") << 3 << QPolygonF({ { 0, 0.2 }, { 1, 0 }, { 1, 1 }, { 0, 0.8 } });
        QTest::newRow("right shortened") << 4 << QPolygonF({ { 0, 0 }, { 1, 0.2 }, { 1, 0.8 }, { 0, 1 } });
    }

    void presetsSetTheirQuads()
    {
        QFETCH(int, row);
        QFETCH(QPolygonF, quad);
        DistortionShapeDialog f;
        // From another quad, so that the identity preset changes something too.
        f.drag(f.at(QPointF(100, 50)), { f.at(QPointF(60, 20)) });
        QTest::mouseClick(f.dialog->presetButtons().at(row), Qt::LeftButton);
        // The same quad has to arrive in three places: on the editing canvas, on the object and on
        // the preview's copy.
        QCOMPARE(f.dialog->perspetiveQuad(), quad);
        QCOMPARE(f.object->perspectiveQuad(), quad);
        QCOMPARE(f.dialog->previewItem()->perspectiveQuad(), quad);
        // Its icon is drawn: something blue on a transparent ground.
        const QImage icon = f.dialog->createPresetPixmap(quad, QSize(18, 18)).toImage();
        // The centre must be clear because the quad is drawn as an outline, not filled. The size
        // is read from the image, which may be larger than the 18 x 18 asked for on a scaled
        // display.
        QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2).alpha(), 0);
        int blue = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x)
                blue += qBlue(icon.pixel(x, y)) > 100 && qAlpha(icon.pixel(x, y)) > 100 ? 1 : 0;
        }
        // Counting pixels instead of comparing an exact picture leaves room for differences in
        // antialiasing.
        QVERIFY(blue > 20);
    }

    // A quad is valid where each edge and the next turn the same way, with a positive cross
    // product (y points down). The rectangle's first turn gives 20 * 10 - 0 * 0 = 200. Turned over
    // it gives 0 * 0 - 10 * 20 = -200, so a convex quad in reverse order fails too. Three points
    // in a line, or two on one point, give 0, which isn't enough.
    void convexityTest_data()
    {
        QTest::addColumn<QPolygonF>("quad");
        QTest::addColumn<bool>("valid");
        QTest::newRow("rectangle") << QPolygonF({ { -10, -5 }, { 10, -5 }, { 10, 5 }, { -10, 5 } }) << true;
        QTest::newRow("trapezium") << QPolygonF({ { -4, -5 }, { 4, -5 }, { 10, 5 }, { -10, 5 } }) << true;
        QTest::newRow("turned over") << QPolygonF({ { -10, -5 }, { -10, 5 }, { 10, 5 }, { 10, -5 } }) << false;
        QTest::newRow("crossed") << QPolygonF({ { -10, -5 }, { 10, -5 }, { -10, 5 }, { 10, 5 } }) << false;
        // Only the last corner turns the wrong way: its edges (-5, -8) and (-15, -2) give -5 * -2
        // - (-8 * -15) = -110.
        QTest::newRow("concave") << QPolygonF({ { -10, -5 }, { 10, -5 }, { 10, 5 }, { 5, -3 } }) << false;
        QTest::newRow("two corners on one point") << QPolygonF({ { 10, -5 }, { 10, -5 }, { 10, 5 }, { -10, 5 } })
                                                  << false;
        QTest::newRow("three in a line") << QPolygonF({ { -10, -5 }, { 0, -5 }, { 10, -5 }, { -10, 5 } }) << false;
        QTest::newRow("all on one point") << QPolygonF({ { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } }) << false;
    }

    void convexityTest()
    {
        QFETCH(QPolygonF, quad);
        QFETCH(bool, valid);
        QCOMPARE(DistortionItem::checkTransform(quad.at(0), quad.at(1), quad.at(2), quad.at(3)), valid);
    }

    void handlesAreFoundAndShowTheirCursor()
    {
        DistortionShapeDialog f;
        QWidget *viewport = f.dialog->view()->viewport();
        // Points are in item coordinates. The row without a handle comes last, so the cursor must
        // return to the arrow after a resize cursor was shown.
        const struct {
            QPointF point;
            int handle;
            Qt::CursorShape cursor;
        } cases[] = {
            { { -100, -50 }, DistortionItem::TopLeftCorner, Qt::SizeFDiagCursor },
            { { 100, -50 }, DistortionItem::TopRightCorner, Qt::SizeBDiagCursor },
            { { 0, 50 }, DistortionItem::BottomSide, Qt::SizeVerCursor },
            { { 100, 0 }, DistortionItem::RightSide, Qt::SizeHorCursor },
            { { 30, 20 }, DistortionItem::NoHandle, Qt::ArrowCursor },
        };
        for (const auto &c : cases) {
            QCOMPARE(f.dialog->canvasItem()->findHandle(c.point), c.handle);
            // A hover without any button held; the cursor is set on the viewport, which is where
            // it's read back.
            f.mouse(QEvent::MouseMove, f.at(c.point), Qt::NoButton);
            QCOMPARE(viewport->cursor().shape(), c.cursor);
        }
        // A press beside the handles changes nothing.
        f.drag(f.at(QPointF(30, 20)), { f.at(QPointF(60, 40)) });
        // The default quad and the full size together show that neither a corner nor a side was
        // caught.
        QCOMPARE(f.dialog->perspetiveQuad(), EditorObjectDistortionDialog::presetQuad(0));
        QCOMPARE(f.dialog->canvasItem()->itemRectSize(), QSizeF(200, 100));
    }

    void filterPreviewShowsThePhotoUnderTheObject()
    {
        IMG::Holder holder;
        // Red grows with x and green with y, from 0 to 255 across the photo, so a filter reading
        // from the wrong place would produce different colours.
        QImage ramp(400, 300, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ramp.setPixel(x, y, qRgb(x * 255 / 399, y * 255 / 299, 60));
        holder.setImage(ramp);
        GraphicsScene scene;
        // The scene takes ownership of the item. The holder is declared before the scene and the
        // dialog after it, so the dialog goes first, then the item, and the holder it points to
        // last.
        auto *item = new EditorObjectFilterItem(&holder, nullptr);
        scene.addItem(item);
        item->restoreState({ { "filter", "mosaic" }, { "rect", QRectF(-30, -20, 60, 40) } },
            EditorObjectItem::StateType::Full);
        item->setPos(90, -60);
        item->setAngle(20);
        item->sync();
        EditorObjectDistortionDialog dialog(item, nullptr);
        // Checked before the static_cast below, which would not notice an item of another type.
        QCOMPARE(dialog.previewItem()->type(), int(EditorObjectItem::FilterItemType));
        auto *copy = static_cast<EditorObjectFilterItem *>(dialog.previewItem());
        // The copy sits at the origin without rotation, although the object is at (90, -60) and
        // turned by 20 degrees. The equal images below show that it still renders the part of the
        // photo under the object.
        QCOMPARE(copy->pos(), QPointF(0, 0));
        QCOMPARE(copy->angle(), 0);
        copy->sync();
        // Without this check two null images would compare as equal and the test would pass with
        // nothing rendered.
        QVERIFY(!item->renderedImage().isNull());
        QCOMPARE(copy->renderedImage(), item->renderedImage());
    }

    void dialogIsEnteredForTheObjectPages()
    {
        const EditorObjectDialogRegistry::DistortionRunner &runner = EditorObjectDialogRegistry::distortionDialog();
        QVERIFY(runner);
        RectObjectItem object;
        object.setRect(QRectF(-50, -25, 100, 50));
        object.setDistortionEnabled(true);
        int enter = 0;
        int leave = 0;
        QList<double> angles;
        // QPointer becomes null when the dialog is deleted, which lets the test watch an object it
        // doesn't own.
        QPointer<EditorObjectDistortionDialog> seen;
        whenModal<EditorObjectDistortionDialog>([&](EditorObjectDistortionDialog *shown) {
            seen = shown;
            // Setting a slider's value from code presses nothing, so the signals around a mouse
            // drag are emitted by hand. Across the whole run enter and leave must each be called
            // exactly once.
            Q_EMIT shown->angleSlider()->sliderPressed();
            shown->angleSlider()->setValue(12);
            Q_EMIT shown->angleSlider()->sliderReleased();
            QTest::mouseClick(shown->presetButtons().at(2), Qt::LeftButton);
            shown->accept();
        });
        // Blocks until the accept() above, so the counters and the list captured by reference are
        // complete when it returns.
        const int result = runner(
            &object, nullptr, [&] { ++enter; }, [&] { ++leave; }, [&](double angle) { angles << angle; });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(enter, 1);
        QCOMPARE(leave, 1);
        // One value change gives one request, and accepting the dialog adds no second one.
        QCOMPARE(angles, QList<double>({ 12.0 }));
        QCOMPARE(object.perspectiveQuad(), EditorObjectDistortionDialog::presetQuad(2));
        // The dialog is deleted once the event loop runs again.
        QVERIFY(seen);
        // Runs the event loop until the pointer clears or the wait times out. Together with the
        // check before it, this shows that deletion is deferred past the runner's return.
        QTRY_VERIFY(!seen);
    }
};

} // namespace

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included here,
// after the definition it refers to.
LV_TEST_CLASS(TstDistortionDialog)
#include "tst_distortiondialog.moc"
