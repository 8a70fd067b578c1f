// Shows objects of a plain test kind on the editor's photo on a real display (the
// test runs it under Xvfb on a 1280 x 860 screen): one with a drop shadow, one with
// an outer shadow, one mirrored and turned, one bent by a perspective quad, each
// anchored to a corner of the photo. Saves one screenshot per theme into the folder
// given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorImageItem.h"
#include "GraphicsView.h"
#include "RectObjectItem.h"

#include <cmath>
#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_objectbase_shot";

RectObjectItem *addObject(EditorShotWindow &editor, const QColor &fill, const QString &label,
    EditorObjectItem::Anchor anchor, const QPointF &offset)
{
    auto *item = new RectObjectItem(fill);
    item->label = label;
    item->setZValue(100);
    editor.area->graphicsView()->scene()->addItem(item);
    item->setRect(QRectF(-330, -190, 660, 380));
    item->setAnchorRefRect(editor.area->imageItem()->imageRect());
    item->setAnchorAndOffset(anchor, offset);
    return item;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;

    RectObjectItem *drop = addObject(
        editor, QColor(220, 80, 40), QStringLiteral("drop"), EditorObjectItem::TopLeft, QPointF(220, 200));
    drop->setShadowRadius(EditorObjectItem::DropShadow, 18);
    drop->setShadowOffset(EditorObjectItem::DropShadow, QPointF(50, 50));
    drop->setShadowMode(EditorObjectItem::DropShadow);

    RectObjectItem *outer = addObject(editor, QColor(40, 120, 210), QStringLiteral("outer"),
        EditorObjectItem::TopRight, QPointF(-220, 200));
    outer->setShadowRadius(EditorObjectItem::OuterShadow, 24);
    outer->setShadowLength(EditorObjectItem::OuterShadow, 20);
    outer->setShadowMode(EditorObjectItem::OuterShadow);

    // The anchor point counts the stored width, negative here, so the offset makes
    // up for it.
    RectObjectItem *mirrored = addObject(editor, QColor(60, 150, 70), QStringLiteral("mirrored"),
        EditorObjectItem::BottomLeft, QPointF(920, -220));
    mirrored->setRect(QRectF(330, -190, -660, 380));
    mirrored->setAnchorRefRect(mirrored->anchorRefRect());
    mirrored->setRotation(-12);
    mirrored->setShadowRadius(EditorObjectItem::DropShadow, 14);
    mirrored->setShadowOffset(EditorObjectItem::DropShadow, QPointF(50, 40));
    mirrored->setShadowMode(EditorObjectItem::DropShadow);

    RectObjectItem *bent = addObject(editor, QColor(150, 60, 170), QStringLiteral("perspective"),
        EditorObjectItem::BottomRight, QPointF(-220, -200));
    bent->setPerspectiveQuad(
        QPolygonF({ QPointF(0.12, 0.1), QPointF(0.92, 0), QPointF(1, 1), QPointF(0, 0.85) }));
    bent->setDistortionEnabled(true);
    settle(600);

    for (RectObjectItem *item : { drop, outer, mirrored }) {
        if (item->shadowImage().isNull()) {
            std::fprintf(stderr, "%s: the %s object painted no shadow\n", kProgram, qPrintable(item->label));
            ++failures;
        }
    }
    const QPolygonF corners = mirrored->paintedCorners;
    if (corners.size() < 2 || !(corners.at(0).x() > corners.at(1).x())) {
        std::fprintf(stderr, "%s: the mirrored object was painted the right way round\n", kProgram);
        ++failures;
    }
    if (bent->paintedCorners.size() < 2
        || std::abs(bent->paintedCorners.at(0).y() - bent->paintedCorners.at(1).y()) < 1) {
        std::fprintf(stderr, "%s: the perspective quad left its object square\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(
            &editor.window, out + QStringLiteral("/editor-objectbase-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
