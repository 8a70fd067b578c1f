// Shows shape objects on the editor's photo on a real display (the test runs it under
// Xvfb on a 1280 x 860 screen): every type with outlines and shadows (a gradient, a
// dashed ellipse, two figures compiled into this program under ":/res/test/figures"),
// a row of arrows with several heads, and a bent line of three segments selected with
// its inner handles. Saves one screenshot per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorGradient.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectShapeItem.h"

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_shapeobject_shot";
const QSizeF kPhoto(3000, 2000);

// Adds one shape with the settings common to all of them and returns it for further styling. The
// rect is laid around the item's origin, so a 340 x 240 box becomes (-170, -120, 340, 240) and its
// position is its centre.
EditorObjectShapeItem *addShape(EditorObjectControlItem *layer, const QString &type, const QPointF &centre,
    const QSizeF &size, const QColor &fill)
{
    auto *item = new EditorObjectShapeItem(type);
    item->setReferenceSize(kPhoto);
    item->setBrush(CoBrush(fill, QString(), 255));
    item->setRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
    item->setPos(centre);
    layer->addItem(item);
    return item;
}

// Gives back the number of failures. Only a missing layer ends it early; otherwise 18 shapes, the
// handle check and the shot could add up to 20.
int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(kPhoto.toSize());
    int failures = 0;
    // The layer is taken straight from the editor's area, not through the object mode, so it has
    // to be entered by hand below.
    auto *layer = qobject_cast<EditorObjectControlItem *>(editor.area->objectControlItem());
    if (!layer) {
        std::fprintf(stderr, "%s: the editor has no object layer of the objects area\n", kProgram);
        return 1;
    }
    layer->enter();
    QVector<EditorObjectShapeItem *> shapes;

    // The top row: boxes and ellipses, stroked and filled.
    const QSizeF box(340, 240);
    // The six boxes stand 480 apart and are 340 wide, which leaves 140 between neighbours for
    // strokes, outlines and shadows. The row spans 2740 of the photo's 3000.
    auto *rect = addShape(layer, QStringLiteral("rect"), QPointF(-1200, -650), box, QColor(255, 214, 60));
    rect->setStrokeWidth(40);
    rect->setStrokeCap(QStringLiteral("square"));
    rect->setOutlineEnabled(true);
    rect->setShadowMode(EditorObjectItem::DropShadow);
    rect->setDropShadowLength(60);
    rect->setDropShadowRadius(15);
    auto *filled = addShape(layer, QStringLiteral("rect-fill"), QPointF(-720, -650), box, QColor(40, 160, 220));
    filled->setOutlineEnabled(true);
    filled->setOutlineBrush(CoBrush(QColor(255, 255, 255), QString(), 255));
    filled->setShadowMode(EditorObjectItem::OuterShadow);
    filled->setOuterShadowLength(40);
    auto *rounded = addShape(layer, QStringLiteral("roundedrect"), QPointF(-240, -650), box, QColor(255, 255, 255));
    rounded->setStrokeWidth(30);
    rounded->setRound(60);
    rounded->setShadowMode(EditorObjectItem::OuterShadow);
    auto *roundedFill
        = addShape(layer, QStringLiteral("roundedrect-fill"), QPointF(240, -650), box, QColor(220, 40, 110));
    // The gradient is complete and enabled before it is handed to the shape. Its second colour is
    // the plain fill that the shape was created with.
    EditorGradient gradient;
    gradient.setType(EditorGradient::Duo);
    gradient.setDuoColor0(QColor(255, 214, 60));
    gradient.setDuoColor1(QColor(220, 40, 110));
    gradient.setAngle(90);
    gradient.setEnabled(true);
    roundedFill->setGradient(gradient);
    roundedFill->setShadowMode(EditorObjectItem::DropShadow);
    auto *ellipse = addShape(layer, QStringLiteral("ellipse"), QPointF(720, -650), box, QColor(255, 255, 255));
    ellipse->setStrokeWidth(25);
    ellipse->setStrokePattern(QStringLiteral("4:2"));
    ellipse->setOutlineEnabled(true);
    auto *disc = addShape(layer, QStringLiteral("ellipse-fill"), QPointF(1200, -650), box, QColor(90, 200, 120, 200));
    // Replaces the brush from addShape, which has 255 as its last value for every shape; this disc
    // is the one that gets 170.
    disc->setBrush(CoBrush(QColor(90, 200, 120), QString(), 170));
    disc->setOutlineEnabled(true);
    disc->setShadowMode(EditorObjectItem::DropShadow);
    disc->setDropShadowRadius(30);
    // Only shapes put in this list have their path checked at the end; one left out would be drawn
    // but not tested.
    shapes << rect << filled << rounded << roundedFill << ellipse << disc;

    // The middle row: arrows with their heads.
    const char *heads[] = { "", "stealth", "stealth_big", "angle60", "triangle60_open_big", "square_big", "diamond",
        "o_open_big" };
    // With a step of 370 the eight arrows are centred from -1300 to 1290, and their width of 260
    // leaves gaps of 110. A ninth would be centred at 1660, more than half the photo's width from
    // the middle, so a longer list needs a smaller step.
    double x = -1300;
    for (const char *head : heads) {
        auto *arrow = addShape(layer, QStringLiteral("arrow"), QPointF(x, -100), QSizeF(260, 200), QColor(255, 255, 255));
        arrow->setArrowType(QLatin1String(head));
        arrow->setStrokeWidth(30);
        arrow->setOutlineEnabled(true);
        arrow->setShadowMode(EditorObjectItem::DropShadow);
        shapes << arrow;
        x += 370;
    }

    // The bottom row: a bent line of three segments, figures and a curved arrow.
    auto *line = addShape(layer, QStringLiteral("line"), QPointF(-900, 550), QSizeF(900, 300), QColor(255, 214, 60));
    // The segment type comes before the handle moves, because handles 0 and 1 used below belong to
    // a line of this type.
    line->setLineSegmentType(QStringLiteral("segment3_curve"));
    line->setStrokeWidth(35);
    line->setOutlineEnabled(true);
    line->setShadowMode(EditorObjectItem::OuterShadow);
    // Each handle is moved from where it stands, so the bend does not depend on fixed coordinates.
    // The first goes up by 260 and the second down by 260, as y grows downwards, which bends the
    // line in two opposite directions.
    line->setInnerHandlePos(0, line->innerHandlePos(0) + QPointF(40, -260), 0, false);
    line->setInnerHandlePos(1, line->innerHandlePos(1) + QPointF(-40, 260), 0, false);
    auto *drop = addShape(layer, QStringLiteral("vector"), QPointF(0, 550), QSizeF(420, 420), QColor(255, 255, 255));
    drop->setShapeVectorFile(QStringLiteral(":/res/test/figures/drop.svg"));
    // Set again once the figure is loaded, so that the final size is 420 x 420 whatever loading
    // does to the rect. The heart below keeps the same order.
    drop->setRect(QRectF(-210, -210, 420, 420));
    drop->setStrokeWidth(25);
    drop->setShadowMode(EditorObjectItem::DropShadow);
    auto *heart
        = addShape(layer, QStringLiteral("vector-fill"), QPointF(560, 550), QSizeF(420, 420), QColor(220, 40, 110));
    heart->setShapeVectorFile(QStringLiteral(":/res/test/figures/heart.svg"));
    heart->setRect(QRectF(-210, -210, 420, 420));
    heart->setOutlineEnabled(true);
    heart->setShadowMode(EditorObjectItem::OuterShadow);
    auto *curved = addShape(layer, QStringLiteral("arrow"), QPointF(1150, 550), QSizeF(500, 380), QColor(40, 160, 220));
    curved->setArrowType(QStringLiteral("stealth_big"));
    curved->setStrokeWidth(30);
    // Pulling this handle 120 right and 120 up is what curves the arrow; those in the middle row
    // keep their handles untouched.
    curved->setInnerHandlePos(0, curved->innerHandlePos(0) + QPointF(120, -120), 0, false);
    curved->setShadowMode(EditorObjectItem::DropShadow);
    shapes << line << drop << heart << curved;

    // Selected after every shape has been added and styled, so the handles in the picture are at
    // their moved places.
    layer->rubberBand()->selectItem(line, true);
    settle(700);

    for (EditorObjectShapeItem *shape : shapes) {
        // Read after the wait, and each empty path is counted on its own, so one run names every
        // shape that failed.
        if (shape->paintCache().path.isEmpty()) {
            std::fprintf(stderr, "%s: the %s shape has no outline\n", kProgram, qPrintable(shape->shapeType()));
            ++failures;
        }
    }
    if (!line->innerHandleDrawer(1)) {
        std::fprintf(stderr, "%s: the line has no second inner handle\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-shapeobjects-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // The object mode need not be registered, as shootTheme never switches the top frame to it.
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
