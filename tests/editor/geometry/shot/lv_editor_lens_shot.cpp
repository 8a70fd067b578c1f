// Opens the lens-correction tool by its id in the editor tab's property box on a
// real display (the test runs it under Xvfb), sets the distortion to -40 and
// waits for the corrected preview with the guide grid over it. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorLensCorrectionItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLensCorrection.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lens_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    const QString tool = QStringLiteral("LensCorrection");
    if (!EditorPropertyFactory::contains(tool)) {
        std::fprintf(stderr, "%s: no tool \"LensCorrection\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(tool);
    auto *panel = qobject_cast<EditorPropertyLensCorrection *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the lens correction shows no preview\n", kProgram);
        return 1;
    }
    panel->distortionBox()->setValue(-40);
    for (int i = 0; i < 200 && panel->lastActionProperty().value(QStringLiteral("distortion")).toInt() != -40; ++i)
        settle(50);
    settle(800);
    int failures = 0;
    if (panel->lastActionProperty().value(QStringLiteral("distortion")).toInt() != -40) {
        std::fprintf(stderr, "%s: the distortion did not reach the worker\n", kProgram);
        ++failures;
    }
    if (!panel->gridItem() || !panel->gridItem()->isVisible() || !panel->gridItem()->scene()) {
        std::fprintf(stderr, "%s: no grid over the photo\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lenscorrection-%1.png").arg(theme), kProgram))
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
