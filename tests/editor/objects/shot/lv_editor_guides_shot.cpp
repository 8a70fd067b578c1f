// Shows the object guides and magnifiers on the editor's photo on a real display
// (the test runs it under Xvfb on a 1280 x 860 screen): an object of the plain test
// kind moved level with another and onto the picture's centre line, with the cyan
// alignment lines, one squared by the
// size guide with its two dimension markers, and two magnifiers (a ringed circle and
// a soft-edged one) loaded from a project list. The selection frame's guides are
// driven through their own interface, as a drag drives them. Saves one screenshot
// per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorImageItem.h"
#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectSizeGuideItem.h"
#include "GraphicsView.h"
#include "RectObjectItem.h"

#include <cmath>
#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_guides_shot";

RectObjectItem *addGuideObject(EditorObjectControlItem *layer, const QColor &fill, const QString &label,
    const QPointF &centre, const QRectF &rect)
{
    auto *item = new RectObjectItem(fill, false, EditorObjectItem::ShapeItemType);
    item->label = label;
    item->setRect(rect);
    item->setPos(centre);
    layer->addItem(item);
    return item;
}

// A magnifier entry of a project list; a source point given fixes it in the scene.
QVariantMap glassEntry(const QPointF &centre, const QString &shape, int zoom, int stroke,
    const QPointF &source = QPointF(), bool fixed = false)
{
    return QVariantMap { { QStringLiteral("objectType"), QStringLiteral("glass") },
        { QStringLiteral("rect"), QRectF(-260, -260, 520, 520) }, { QStringLiteral("pos"), centre },
        { QStringLiteral("scale"), zoom }, { QStringLiteral("shapeFile"), shape },
        { QStringLiteral("strokeWidth"), stroke }, { QStringLiteral("strokeColor"), 0xFFFFFFFFu },
        { QStringLiteral("position"), source }, { QStringLiteral("positionChanged"), fixed } };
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
    layer->enter();
    const double zoom = editor.area->graphicsView()->zoom();

    // Two magnifiers as a project brings them back.
    // Two magnifiers as a project brings them back: a ringed one over the hill's
    // edge, and a soft-edged one in the sky whose source point was dragged to the sun.
    layer->loadProject(QVariantList { glassEntry(QPointF(-200, 330), QStringLiteral("basic-01"), 250, 30),
        glassEntry(QPointF(-1000, -680), QStringLiteral("basic-02"), 200, 60, QPointF(590, -100), true) });
    int glasses = 0;
    for (EditorObjectItem *item : layer->activeItemList(true))
        glasses += qobject_cast<EditorObjectGlassItem *>(item) ? 1 : 0;
    if (glasses != 2) {
        std::fprintf(stderr, "%s: %d magnifiers came back from the project, not 2\n", kProgram, glasses);
        ++failures;
    }

    RectObjectItem *still = addGuideObject(layer, QColor(220, 80, 40), QStringLiteral("one"), QPointF(-800, -300),
        QRectF(-300, -170, 600, 340));
    RectObjectItem *moving = addGuideObject(layer, QColor(40, 120, 210), QStringLiteral("two"),
        QPointF(0, -100), QRectF(-250, -150, 500, 300));
    RectObjectItem *square = addGuideObject(layer, QColor(60, 150, 70), QStringLiteral("three"),
        QPointF(780, 430), QRectF(-200, -200, 400, 406));
    layer->clearSelection();

    // The selection frame's own guides, at the view's zoom.
    layer->rubberBand()->updateHandleItems();
    EditorObjectAlignGuideItem *align = layer->rubberBand()->alignGuide();
    EditorObjectSizeGuideItem *size = layer->rubberBand()->sizeGuide();

    // A drag that leaves "two" a few screen pixels off "one"'s middle row and off the
    // picture's vertical centre line.
    align->start(moving, true);
    const QRectF onto = still->sceneRectForGuide(still->rect());
    QPointF pos(250 + 2 / zoom, onto.center().y() + 2 / zoom);
    align->adjustPosition(pos);
    moving->setPos(pos);
    align->updateLines(false);
    const QRectF placed = moving->sceneRectForGuide(moving->rect());
    if (!align->isVisible() || align->lineList().size() < 2 || std::abs(placed.left()) > 1e-6
        || std::abs(placed.center().y() - onto.center().y()) > 1e-6) {
        std::fprintf(stderr, "%s: the moved object did not snap (%g, %g; %d lines)\n", kProgram, placed.left(),
            placed.center().y() - onto.center().y(), int(align->lineList().size()));
        ++failures;
    }

    // A resize of "three" at its bottom-right corner, a few pixels off square.
    size->start(square, true);
    QRectF r = square->rect();
    if (!size->adjustRect(r, Qt::AlignBottom | Qt::AlignRight) || r.width() != r.height()) {
        std::fprintf(stderr, "%s: the size guide did not square the object\n", kProgram);
        ++failures;
    }
    square->setRect(r);
    size->updateRect();
    settle(600);

    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-guides-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
