// Opens the light beam tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape and waits for the first
// lit preview, the handle still showing from the entry. Saves one screenshot per
// theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorLightSelectItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLightbeam.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lightbeam_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Lightbeam"))) {
        std::fprintf(stderr, "%s: no tool \"Lightbeam\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Lightbeam"));
    auto *panel = qobject_cast<EditorPropertyLightbeam *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull() && !panel->isTaskRunning()); ++i)
        settle(20);
    int failures = 0;
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the light beam shows no preview\n", kProgram);
        return 1;
    }
    settle(300);
    if (!panel->selectItem()->scene() || !panel->selectItem()->isShowing()) {
        std::fprintf(stderr, "%s: the handle is not showing after entry\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lightbeam-%1.png").arg(theme), kProgram))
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
