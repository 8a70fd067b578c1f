// Opens the light-leak tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape, picks the bundled light
// leak with a slider, a check box and a colour among its controls, and waits for
// the leak over the photo. Saves one screenshot per theme into the folder given as
// argument.
#include "LightEffectShot.h"

#include "EditorPropertyLightleak.h"

#include <QFrame>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lightleak_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    auto *panel = qobject_cast<EditorPropertyLightleak *>(
        LightEffectShot::openOn(editor, QStringLiteral("Lightleak"), QStringLiteral("Leak warm amber"), kProgram));
    if (!panel)
        return 1;
    int failures = 0;
    if (panel->separator()->isHidden() || panel->generatedWidgets().size() != 4) {
        std::fprintf(stderr, "%s: the amber leak's controls are not shown\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lightleak-%1.png").arg(theme), kProgram))
        ++failures;
    editor.area->propertyBox()->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
