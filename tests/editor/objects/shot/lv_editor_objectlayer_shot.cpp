// Shows the editor's object layer on a real display (the test runs it under Xvfb on
// a 1280 x 860 screen): objects of a plain test kind added to the layer of the
// editor's photo, first one selected with its frame and resize handles, then three
// selected together in one axis-aligned frame. Saves two screenshots per theme into
// the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorImageItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectRubberBand.h"
#include "GraphicsView.h"
#include "RectObjectItem.h"

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_objectlayer_shot";

RectObjectItem *addObject(EditorObjectControlItem *layer, const QColor &fill, const QString &label,
    const QPointF &centre, double angle)
{
    auto *item = new RectObjectItem(fill, false, EditorObjectItem::ShapeItemType);
    item->label = label;
    item->setRect(QRectF(-300, -170, 600, 340));
    item->setPos(centre);
    item->setRotation(angle);
    item->setShadowRadius(EditorObjectItem::DropShadow, 14);
    item->setShadowOffset(EditorObjectItem::DropShadow, QPointF(30, 30));
    item->setShadowMode(EditorObjectItem::DropShadow);
    layer->addItem(item);
    return item;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    auto *layer = qobject_cast<EditorObjectControlItem *>(editor.area->objectControlItem());
    if (!layer) {
        std::fprintf(stderr, "%s: the editor has no object layer of the objects area\n", kProgram);
        return 1;
    }
    // As the object mode does when it is entered.
    layer->enter();
    const QRectF photo = editor.area->imageItem()->imageRect();
    const QPointF c = photo.center();
    RectObjectItem *left
        = addObject(layer, QColor(220, 80, 40), QStringLiteral("one"), c + QPointF(-800, -350), -8);
    RectObjectItem *middle
        = addObject(layer, QColor(40, 120, 210), QStringLiteral("two"), c + QPointF(150, 250), 12);
    RectObjectItem *right
        = addObject(layer, QColor(60, 150, 70), QStringLiteral("three"), c + QPointF(850, -300), 0);
    layer->selectItem(middle, true);
    settle(600);

    EditorObjectRubberBand *band = layer->rubberBand();
    if (!band->isVisible() || band->selectedItems().size() != 1) {
        std::fprintf(stderr, "%s: the frame does not show the one selected object\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(
            &editor.window, out + QStringLiteral("/editor-objectlayer-one-%1.png").arg(theme), kProgram))
        ++failures;

    layer->rubberBand()->selectItems({ left, middle, right });
    settle(400);
    if (band->selectedItems().size() != 3 || band->rotation() != 0) {
        std::fprintf(stderr, "%s: the three objects are not framed together\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(
            &editor.window, out + QStringLiteral("/editor-objectlayer-three-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
