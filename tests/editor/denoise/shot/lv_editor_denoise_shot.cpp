// Opens the noise reduction tool by its id in the editor tab's property box on a
// real display (the test runs it under Xvfb) over a landscape with strong colour
// noise, raises the luminance and colour noise sliders, and waits for the cleaned
// preview on the canvas. Saves one screenshot per theme into the folder given as
// argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyDenoise.h"
#include "EditorPropertyFactory.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_denoise_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(EditorShotWindow::noisyLandscape(QSize(1200, 800)));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Denoise"))) {
        std::fprintf(stderr, "%s: no tool \"Denoise\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Denoise"));
    auto *panel = qobject_cast<EditorPropertyDenoise *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the noise reduction shows no preview\n", kProgram);
        return 1;
    }
    panel->luminanceBox()->setValue(45);
    panel->colourBox()->setValue(60);
    auto sent = [&] {
        const QVariantMap p = panel->lastActionProperty().parameters();
        return p.value(QStringLiteral("lumThreshold")).toDouble() == 45
               && p.value(QStringLiteral("CbThreshold")).toDouble() == 60;
    };
    for (int i = 0; i < 400 && !sent(); ++i)
        settle(50);
    settle(600);
    int failures = 0;
    if (!sent()) {
        std::fprintf(stderr, "%s: the raised sliders were not previewed\n", kProgram);
        ++failures;
    }
    if (!panel->applyButton() || !panel->applyButton()->isEnabled()) {
        std::fprintf(stderr, "%s: apply is not enabled\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-denoise-%1.png").arg(theme), kProgram))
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
