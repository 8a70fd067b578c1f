// Shows drawing shapes on a real display (the test runs it under Xvfb on a 1280 x
// 860 screen): the editor's object mode draws a filled rounded rectangle and an
// outlined arrow with its shape buttons and the mouse, in colours set on the shape
// page beforehand, and shows the rectangle selected on the page; then the figure
// picker opened by the Figure button on its second category. Saves two
// screenshots per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectShapePropFrame.h"
#include "EditorObjectShapeVectorListPopup.h"
#include "EditorTopFrame.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_shapes_shot";

// Drags with the left button across the view from one picture point to another.
void dragOnPicture(GraphicsView *view, const QPointF &from, const QPointF &to)
{
    QWidget *port = view->viewport();
    const QPoint a = view->mapFromScene(from);
    const QPoint b = view->mapFromScene(to);
    QMouseEvent press(QEvent::MouseButtonPress, a, port->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    for (int step = 1; step <= 8; ++step) {
        const QPoint p = a + (b - a) * step / 8;
        QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, b, port->mapToGlobal(b), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(port, &release);
    settle(200);
}

CoIconButton *modeButton(const QList<CoIconButton *> &buttons, const char *property, const QString &value)
{
    for (CoIconButton *button : buttons)
        if (button->property(property).toString() == value || button->iconName() == value)
            return button;
    return nullptr;
}

// Draws one shape of a shape button after setting its colour and thickness on the page.
bool drawShape(EditorObjectMode *mode, const QString &type, const QColor &color, int thickness,
    const QRectF &picture)
{
    CoIconButton *button = modeButton(mode->shapeButtons(), "_type", type);
    if (!button || button->isHidden())
        return false;
    button->click();
    settle(300);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectShapePropFrame *page = dialog ? dialog->shapePropFrame() : nullptr;
    if (!page || !page->item())
        return false;
    CoBrush brush;
    brush.setColor(color);
    Q_EMIT page->brushButton()->brushChanged(brush);
    if (thickness > 0)
        page->thicknessSpinBox()->setValue(thickness);
    const int before = mode->objectLayer()->activeItemList(false).size();
    // picture is in fractions of the picture's rectangle.
    const QRectF image = mode->objectLayer()->imageRect();
    auto at = [&image](const QPointF &f) {
        return QPointF(image.left() + f.x() * image.width(), image.top() + f.y() * image.height());
    };
    dragOnPicture(mode->objectLayer()->graphicsView(), at(picture.topLeft()), at(picture.bottomRight()));
    return mode->objectLayer()->activeItemList(false).size() == before + 1;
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
    settle(300);
    if (!drawShape(mode, QStringLiteral("shape:roundedrect-fill"), QColor(250, 200, 60), 0,
            QRectF(0.12, 0.25, 0.38, 0.36))) {
        std::fprintf(stderr, "%s: no rounded rectangle was drawn\n", kProgram);
        return 1;
    }
    if (!drawShape(mode, QStringLiteral("shape:arrow"), QColor(230, 50, 80), 30, QRectF(0.6, 0.78, 0.28, -0.5))) {
        std::fprintf(stderr, "%s: no arrow was drawn\n", kProgram);
        return 1;
    }
    // Back to selecting; the rectangle selected shows on the page.
    EditorObjectControlItem *layer = mode->objectLayer();
    layer->setTouchMode(1);
    settle(200);
    const QList<EditorObjectItem *> items = layer->activeItemList(false);
    layer->clearSelection();
    layer->selectItem(items.first(), false);
    settle(500);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectShapePropFrame *page = dialog ? dialog->shapePropFrame() : nullptr;
    auto *rect = page ? qobject_cast<EditorObjectShapeItem *>(page->item()) : nullptr;
    if (!rect || rect->shapeType() != QLatin1String("roundedrect-fill") || !page->isVisible()
        || rect->brush().color() != QColor(250, 200, 60)) {
        std::fprintf(stderr, "%s: the shape page does not show the drawn rectangle\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-shapes-page-%1.png").arg(theme), kProgram))
        ++failures;

    CoIconButton *figure = nullptr;
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String("object_figure") && !button->isHidden())
            figure = button;
    if (!figure) {
        std::fprintf(stderr, "%s: the object mode offers no figures\n", kProgram);
        return failures + 1;
    }
    bool shot = false;
    QTimer::singleShot(600, [&] {
        EditorObjectShapeVectorListPopup *picker = page ? page->picker() : nullptr;
        if (!picker || !picker->isVisible()) {
            std::fprintf(stderr, "%s: the figure picker did not open\n", kProgram);
            return;
        }
        if (QAbstractButton *second = picker->categoryGroup()->button(1))
            second->click();
        settle(400);
        shot = Gallery::shootArea(editor.window.frameGeometry().united(picker->frameGeometry()),
            out + QStringLiteral("/editor-shapes-picker-%1.png").arg(theme), kProgram);
        picker->reject();
    });
    figure->click();
    settle(200);
    if (!shot)
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
