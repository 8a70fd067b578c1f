// Shows an adjustment mask on the editor tab's canvas on a real display (the test
// runs it under Xvfb): the bloom tool's panel with its mask controls in brush
// mode and a soft stroke painted with the mouse, shown in the mask view over the
// photo; then the same panel with a linear shape. Saves one screenshot of each per
// theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorMaskControlFrame.h"
#include "EditorMaskItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "GraphicsView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_mask_shot";

// Drags the mouse over the canvas through points of the photo's rectangle.
void drag(GraphicsView *view, EditorMaskItem *item, const QList<QPointF> &points)
{
    const QRectF rect = item->rect();
    const auto at = [&](const QPointF &p) { return view->mapFromScene(rect.topLeft() + p); };
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(points.first()));
    for (const QPointF &p : points) {
        const QPoint v = at(p);
        QMouseEvent move(QEvent::MouseMove, v, port->mapToGlobal(v), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        settle(10);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(points.last()));
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(2400, 1600));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Bloom"))) {
        std::fprintf(stderr, "%s: no tool \"Bloom\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Bloom"));
    EditorPropertyWidget *panel = box->currentWidget();
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull() && !editor.area->isWaiting()); ++i)
        settle(50);
    auto *frame = panel ? qobject_cast<EditorMaskControlFrame *>(panel->maskControl()) : nullptr;
    if (!frame) {
        std::fprintf(stderr, "%s: the bloom tool shows no mask controls\n", kProgram);
        return 1;
    }
    int failures = 0;
    frame->enableButton()->click();
    frame->modeButton(3)->click();
    frame->sizeSlider()->setValue(40);
    frame->hardnessSlider()->setValue(0);
    settle(300);
    EditorMaskItem *item = frame->maskItem();
    GraphicsView *view = editor.area->graphicsView();
    QList<QPointF> points;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        points << QPointF(500 + 1400 * t, 800 + 380 * std::sin(t * 2 * M_PI));
    }
    drag(view, item, points);
    for (int i = 0; i < 200 && (item->isStroking() || editor.area->isWaiting()); ++i)
        settle(50);
    const QImage bitmap = item->bitmapImage();
    if (bitmap.isNull() || qAlpha(bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2)) == 0) {
        std::fprintf(stderr, "%s: the stroke left no mask\n", kProgram);
        ++failures;
    }
    frame->showMaskButton()->click();
    const QPoint rest = view->mapFromScene(item->rect().center() + QPointF(0, item->rect().height() / 3));
    QTest::mouseMove(view->viewport(), rest);
    settle(400);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-mask-brush-%1.png").arg(theme), kProgram))
        ++failures;

    frame->modeButton(1)->click();
    QTest::mouseMove(view->viewport(), view->mapFromScene(item->rect().center()));
    settle(400);
    if (item->mode() != EditorMaskItem::ShapeMode || item->shapeMode() != 1) {
        std::fprintf(stderr, "%s: the linear shape was not chosen\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-mask-linear-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
