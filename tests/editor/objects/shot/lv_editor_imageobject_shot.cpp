// Shows image objects on the editor's photo on a real display (the test runs it under
// Xvfb on a 1280 x 860 screen): a picture with a round clip and a drop shadow, turned
// a little; a picture masked by the bundle's heart shape and filled with a duo
// gradient; and a sticker (compiled into this program under ":/res/test/stickers"),
// the sticker selected on the object layer. Then the sticker with a drop shadow in a
// view of its own at 400 %. Saves two screenshots per theme into the folder given as
// argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorGradient.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectRubberBand.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QRadialGradient>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_imageobject_shot";

// A made-up photo: a sky, a sun and two hills.
QImage shotPicture(int w, int h, const QColor &sky, const QColor &hill)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, h);
    air.setColorAt(0, sky.lighter(140));
    air.setColorAt(1, sky);
    painter.fillRect(image.rect(), air);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 150));
    painter.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.14, h * 0.14);
    painter.setBrush(hill.lighter(120));
    painter.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.5, h * 0.45);
    painter.setBrush(hill);
    painter.drawEllipse(QPointF(w * 0.8, h * 1.1), w * 0.45, h * 0.5);
    return image;
}

EditorObjectImageItem *addPicture(EditorObjectControlItem *layer, const QImage &picture, const QPointF &centre,
    double width)
{
    auto *item = new EditorObjectImageItem(nullptr);
    item->loadImage(picture);
    const double height = width * picture.height() / picture.width();
    item->setRect(QRectF(-width / 2, -height / 2, width, height));
    item->setPos(centre);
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
    layer->enter();

    EditorObjectImageItem *rounded = addPicture(
        layer, shotPicture(1200, 800, QColor(60, 120, 200), QColor(40, 130, 60)), QPointF(-780, -380), 1100);
    rounded->setClipType(EditorObjectImageItem::RoundClip);
    rounded->setRoundAmount(35);
    rounded->setShadowMode(EditorObjectItem::DropShadow);
    rounded->setDropShadowLength(12);
    rounded->setDropShadowRadius(40);
    rounded->setDropShadowColor(QColor(0, 0, 0, 170));
    rounded->setAngle(-6);

    EditorObjectImageItem *heart = addPicture(
        layer, shotPicture(900, 900, QColor(200, 90, 60), QColor(120, 60, 30)), QPointF(650, -250), 900);
    heart->setDecorationMode(EditorObjectImageItem::ShapeDecoration);
    heart->setShapeFile(QStringLiteral(":/res/shapes/free/heart-01.svg"));
    EditorGradient gradient;
    gradient.setType(EditorGradient::Duo);
    gradient.setDuoColor0(QColor(255, 90, 150));
    gradient.setDuoColor1(QColor(120, 40, 220));
    gradient.setAngle(30);
    gradient.setEnabled(true);
    heart->setFillGradient(gradient);
    heart->setShadowMode(EditorObjectItem::DropShadow);
    heart->setDropShadowAngle(135);
    heart->setDropShadowRadius(20);

    auto *sticker = new EditorObjectImageItem(nullptr);
    const QSize natural = sticker->loadSticker(QStringLiteral(":/res/test/stickers/sun.svg"));
    sticker->setRect(QRectF(-200, -200, 400, 400));
    sticker->setPos(-150, 550);
    layer->addItem(sticker);
    layer->rubberBand()->selectItem(sticker, true);
    settle(700);

    if (natural != QSize(120, 120) || !sticker->isSticker()) {
        std::fprintf(stderr, "%s: the sticker did not load (%dx%d)\n", kProgram, natural.width(), natural.height());
        ++failures;
    }
    if (!heart->isShapeValid() || heart->shapeMask().isNull()) {
        std::fprintf(stderr, "%s: the heart shape did not load\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-imageobjects-%1.png").arg(theme), kProgram))
        ++failures;

    // 400 % (beyond the editor's own zoom range): the sticker alone in a view of its
    // own, its raster made at the object's size and scaled by the view.
    QWidget zoomed;
    zoomed.setObjectName(QStringLiteral("gallery"));
    zoomed.setGeometry(40, 40, 1000, 720);
    Gallery::applyStyle(&zoomed);
    auto *layout = new QVBoxLayout(&zoomed);
    auto *label = new QLabel(QStringLiteral("400 %"), &zoomed);
    layout->addWidget(label);
    auto *view = new GraphicsView(&zoomed);
    layout->addWidget(view);
    view->setZoomRange(0.01, 32);
    view->graphicsScene()->setSceneRect(-150, -100, 300, 200);
    view->graphicsScene()->setBackgroundBrush(QColor(52, 112, 72));
    auto *close = new EditorObjectImageItem(nullptr);
    close->loadSticker(QStringLiteral(":/res/test/stickers/sun.svg"));
    close->setRect(QRectF(-60, -60, 120, 120));
    close->setShadowMode(EditorObjectItem::DropShadow);
    close->setDropShadowRadius(30);
    view->graphicsScene()->addItem(close);
    zoomed.show();
    view->setZoom(4);
    view->centerOn(0, 0);
    settle(600);
    if (close->vectorRaster().size() != QSize(120, 120)) {
        std::fprintf(stderr, "%s: the sticker's raster is %dx%d at 400 %%\n", kProgram,
            close->vectorRaster().width(), close->vectorRaster().height());
        ++failures;
    }
    if (!Gallery::shoot(&zoomed, out + QStringLiteral("/editor-imageobject-sticker400-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
