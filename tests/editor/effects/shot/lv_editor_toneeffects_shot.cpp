// Opens the threshold tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), switches it to the fixed level as a user
// does and opens its "more" part, and waits for the black and white preview on the
// canvas, with Otsu's level in the level box. Saves one screenshot per theme into
// the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorToneEffectPanels.h"

#include <QCheckBox>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_toneeffects_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Threshold"))) {
        std::fprintf(stderr, "%s: no tool \"Threshold\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Threshold"));
    auto *panel = qobject_cast<EditorPropertyThreshold *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the threshold shows no preview\n", kProgram);
        return 1;
    }
    panel->adaptiveBox()->click();
    panel->setMoreButtonChecked(true, -1);
    for (int i = 0; i < 200 && panel->levelBox()->value() <= 1; ++i)
        settle(50);
    settle(400);
    int failures = 0;
    if (panel->levelBox()->isHidden() || panel->levelBox()->value() <= 1) {
        std::fprintf(stderr, "%s: the fixed level shows no Otsu level\n", kProgram);
        ++failures;
    }
    if (panel->denoiseBox()->isHidden() || panel->blurBox()->isHidden()) {
        std::fprintf(stderr, "%s: the more part is folded\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-threshold-%1.png").arg(theme), kProgram))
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
