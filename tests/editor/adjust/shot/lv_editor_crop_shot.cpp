// Shows the crop tool, opened by its id through the tool registry, in the editor
// tab on a real display (the test runs it under Xvfb): a rectangle with its thirds,
// size label and handles over the veiled photo; a circular crop whose corners
// preview a pattern fill; and the perspective quad with its guides. Saves one
// screenshot per crop and theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "EditorArea.h"
#include "EditorCropRubberBand.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyCrop.h"

#include <QCheckBox>
#include <QStandardItemModel>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_crop_shot";

EditorPropertyCrop *openCrop(EditorPropertyBox *box)
{
    box->showPropertyWidget(QStringLiteral("Crop"));
    auto *panel = qobject_cast<EditorPropertyCrop *>(box->currentWidget());
    for (int i = 0; i < 100 && !(panel && panel->ratioModel()->rowCount() > 0 && panel->rubberBand()->scene()); ++i)
        settle(50);
    // The box has slid in, as a user sees it.
    settle(600);
    return panel;
}

int shootTheme(const QString &out, const QString &theme)
{
    // The fill libraries the program registers at start.
    CoBrush::useShippedLibraries();
    EditorShotWindow editor(QSize(1024, 768));
    int failures = 0;
    EditorPropertyBox *box = editor.area->propertyBox();
    EditorPropertyCrop *panel = openCrop(box);
    if (!panel || !box->isVisible()) {
        std::fprintf(stderr, "%s: the crop panel is not shown\n", kProgram);
        return 1;
    }
    EditorCropRubberBand *band = panel->rubberBand();

    band->setRect(QRect(QPoint(180, 140), QPoint(819, 599)));
    settle(300);
    if (!panel->applyButton()->isEnabled()) {
        std::fprintf(stderr, "%s: a drawn rectangle leaves apply disabled\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-crop-rectangle-%1.png").arg(theme), kProgram))
        ++failures;

    CoBrush pattern(QColor(40, 90, 160), QString(), 255);
    pattern.setType(CoBrush::Pattern);
    pattern.setPattern(CoBrush::defaultPattern());
    panel->circularCheckBox()->click();
    panel->brushButton()->setBrush(pattern);
    band->setBackgroundBrush(pattern);
    band->setRect(QRect(QPoint(260, 120), QPoint(759, 619)));
    settle(400);
    if (band->mode() != EditorCropRubberBand::CircularMode) {
        std::fprintf(stderr, "%s: the circular box does not switch the crop\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-crop-circular-%1.png").arg(theme), kProgram))
        ++failures;

    panel->perspectiveCheckBox()->click();
    settle(400);
    if (band->mode() != EditorCropRubberBand::PerspectiveMode || !band->quadValid) {
        std::fprintf(stderr, "%s: no valid perspective quad\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-crop-perspective-%1.png").arg(theme),
                        kProgram))
        ++failures;
    band->setBackgroundTransparent();
    box->hidePropertyWidget();
    settle(100);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
