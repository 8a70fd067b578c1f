// Shows the editor in its object mode on a real display (the test runs it under Xvfb
// on a 1280 x 860 screen), the three modes in its bar, with objects of the plain test kind on the photo, each
// shot taken in the middle of a drag made with the mouse on the canvas: one object
// being turned by its rotate grip with the angle read-out, one resized by its
// corner to a square with the size markers, and one moved until the cyan line
// shows it level with another. Saves three screenshots per theme into the folder
// given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectRubberBandItems.h"
#include "EditorObjectSizeGuideItem.h"
#include "EditorTopFrame.h"
#include "GraphicsView.h"
#include "RectObjectItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_objectmode_shot";

RectObjectItem *addModeObject(EditorObjectControlItem *layer, const QColor &fill, const QString &label,
    const QPointF &centre, const QRectF &rect)
{
    auto *item = new RectObjectItem(fill, false, EditorObjectItem::ShapeItemType);
    item->label = label;
    item->setRect(rect);
    item->setPos(centre);
    layer->addItem(item);
    return item;
}

// The mouse on the canvas at scene points: a press, moves in steps, no release.
void pressAndDrag(GraphicsView *view, const QPointF &from, const QPointF &to)
{
    QWidget *port = view->viewport();
    const QPoint a = view->mapFromScene(from);
    const QPoint b = view->mapFromScene(to);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = a + (b - a) * i / 6;
        QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
    }
}

void release(GraphicsView *view, const QPointF &at)
{
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(at));
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no object mode\n", kProgram);
        return 1;
    }
    EditorObjectControlItem *layer = mode->objectLayer();
    GraphicsView *view = editor.area->graphicsView();
    const double zoom = view->zoom();
    EditorObjectRubberBand *band = layer->rubberBand();

    RectObjectItem *left = addModeObject(layer, QColor(220, 80, 40), QStringLiteral("one"), QPointF(-800, -300),
        QRectF(-300, -170, 600, 340));
    RectObjectItem *right = addModeObject(layer, QColor(40, 120, 210), QStringLiteral("two"), QPointF(500, 250),
        QRectF(-250, -150, 500, 300));
    settle(300);

    // Turning "two" by its grip, the pointer up and right of its centre.
    layer->selectItem(right, true);
    settle(200);
    const QPointF grip = band->rotateHandleItem()->scenePos();
    pressAndDrag(view, grip, right->pos() + QPointF(260, -450));
    settle(300);
    if (!band->angleItem()->isVisible() || right->rotation() == 0) {
        std::fprintf(stderr, "%s: the object did not turn (%g)\n", kProgram, right->rotation());
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-objectmode-rotate-%1.png").arg(theme), kProgram))
        ++failures;
    release(view, right->pos() + QPointF(260, -450));
    band->resetRotation();
    settle(200);

    // "one"'s bottom-right corner dragged to a few pixels off square.
    layer->selectItem(left, true);
    settle(200);
    const QPointF corner = left->mapToScene(left->rect().bottomRight());
    const QPointF square = left->mapToScene(left->rect().topLeft()) + QPointF(700, 700 + 2 / zoom);
    pressAndDrag(view, corner, square);
    settle(300);
    const QRectF sized = left->rect().normalized();
    if (!band->sizeGuide()->isVisible() || sized.width() != sized.height()) {
        std::fprintf(stderr, "%s: the corner drag was not squared (%g x %g)\n", kProgram, sized.width(),
            sized.height());
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-objectmode-resize-%1.png").arg(theme), kProgram))
        ++failures;
    release(view, square);
    settle(200);

    // "two" moved until its top is a few pixels off "one"'s top.
    layer->selectItem(right, true);
    settle(200);
    const QRectF target = left->sceneRectForGuide(left->rect());
    const QRectF from = right->sceneRectForGuide(right->rect());
    const QPointF start = right->pos();
    const QPointF end = start + QPointF(150, target.top() - from.top() + 2 / zoom);
    pressAndDrag(view, start, end);
    settle(300);
    EditorObjectAlignGuideItem *align = band->alignGuide();
    if (!align->isVisible() || align->lineList().isEmpty()) {
        std::fprintf(stderr, "%s: the moved object shows no alignment line\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-objectmode-move-%1.png").arg(theme), kProgram))
        ++failures;
    release(view, end);
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorBasicMode::registerModule();
    EditorObjectMode::registerModule();
    EditorBrushMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
