// Shows the layer panel and the distortion dialog on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen): the editor's object mode with a text, an
// SVG image and a hidden shape listed in the layer panel left of the canvas, then
// the distortion dialog open on the text with the Arch warp style. Saves two
// screenshots per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorImageItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectDistortion.h"
#include "EditorObjectDistortionDialog.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectLayerFrame.h"
#include "EditorObjectLayer_Model.h"
#include "EditorObjectMode.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectTextItem.h"
#include "EditorTopFrame.h"

#include <QComboBox>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_layers_shot";
// The photo and each object's reference size share this one value, so a change here keeps the two
// in step. The rects and offsets in shootTheme are plain numbers and would not follow it.
const QSizeF kPhoto(3000, 2000);

// The raw string ends at the first closing bracket followed by a double quote, so an attribute
// such as a transform ending in that pair would cut it short. The petals lie 50 from the middle
// with radius 42, which spans 8 to 192 and stays inside the 200 wide view box.
const char kFlowerSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">
<g fill="#f06a8a"><circle cx="100" cy="50" r="42"/><circle cx="150" cy="100" r="42"/>
<circle cx="100" cy="150" r="42"/><circle cx="50" cy="100" r="42"/></g>
<circle cx="100" cy="100" r="34" fill="#ffd23c" stroke="#c07a10" stroke-width="6"/></svg>)";

// Gives back the number of failures. Without a layer panel it stops at once with 1, while later
// checks only count, so both pictures are still attempted.
int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(kPhoto.toSize());
    int failures = 0;
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode || !mode->layerButton() || mode->layerButton()->isHidden()) {
        std::fprintf(stderr, "%s: the object mode offers no layer panel\n", kProgram);
        return 1;
    }
    EditorObjectControlItem *layer = mode->objectLayer();
    const QPointF c = editor.area->imageItem()->imageRect().center();

    // Each object's rect is laid around its own origin, so the position is its centre. The shape,
    // 700 wide and 700 left of the photo's centre, reaches from 1050 to 350 left of it.
    auto *shape = new EditorObjectShapeItem(QStringLiteral("roundedrect-fill"));
    shape->setReferenceSize(kPhoto);
    shape->setBrush(CoBrush(QColor(40, 160, 220), QString(), 255));
    shape->setRect(QRectF(-350, -250, 700, 500));
    shape->setPos(c + QPointF(-700, 300));
    layer->addItem(shape);

    auto *image = new EditorObjectImageItem(nullptr);
    image->setReferenceSize(kPhoto);
    image->loadSvg(QByteArray(kFlowerSvg));
    image->setRect(QRectF(-300, -300, 600, 600));
    image->setPos(c + QPointF(800, 350));
    layer->addItem(image);

    auto *text = new EditorObjectTextItem(nullptr);
    text->setReferenceSize(kPhoto);
    text->setText(QStringLiteral("Summer"));
    text->setTextHeight(360);
    text->setPos(c + QPointF(0, -450));
    text->setDistortionEnabled(true);
    layer->addItem(text);

    // The hidden shape must still have its row: the check below expects three rows, with the text,
    // selected here before the panel opens, as the current one.
    layer->setVisibilityOfItem(shape, false);
    layer->selectItem(text, true);
    mode->layerButton()->click();
    settle(600);

    auto *panel = qobject_cast<EditorObjectLayerFrame *>(mode->layerFrame());
    if (!panel || !panel->isVisible() || panel->model()->rowCount() != 3 || panel->currentItem() != text) {
        std::fprintf(stderr, "%s: the layer panel does not list the three objects\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-layers-panel-%1.png").arg(theme), kProgram))
        ++failures;

    // Declared after the editor, so it is destroyed first; the parent window then has no child on
    // the stack left to delete.
    EditorObjectDistortionDialog dialog(text, &editor.window);
    // findData gives -1 when the style is missing, which clears the combo; the check after the
    // wait reports it.
    const int arch = dialog.styleCombo()->findData(QStringLiteral("Arch"));
    dialog.styleCombo()->setCurrentIndex(arch);
    dialog.show();
    // Moved only once shown, when the layout has given the dialog the size that is halved here.
    dialog.move(editor.window.geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    settle(800);
    if (arch < 0 || !text->distortion()->hasTextWarp() || !dialog.amountSlider()->isVisible()) {
        std::fprintf(stderr, "%s: the dialog does not bend the text\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-layers-distortion-%1.png").arg(theme), kProgram))
        ++failures;
    dialog.reject();
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the shots because shootTheme switches the top frame to the object mode.
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
