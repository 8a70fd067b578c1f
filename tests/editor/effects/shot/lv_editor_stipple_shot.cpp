// Opens the stipple tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb): the panel at mid detail in colour beside
// the photo redrawn as dots on the canvas. Saves one screenshot per theme into the
// folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyStipple.h"

#include <QButtonGroup>
#include <QCheckBox>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_stipple_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    const QString tool = QStringLiteral("Stipple");
    if (!EditorPropertyFactory::contains(tool)) {
        std::fprintf(stderr, "%s: no tool \"Stipple\" in the registry\n", kProgram);
        return 1;
    }
    int failures = 0;
    box->showPropertyWidget(tool);
    auto *panel = qobject_cast<EditorPropertyStipple *>(box->currentWidget());
    for (int i = 0; i < 400 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    settle(400);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the stipple tool shows no preview\n", kProgram);
        ++failures;
    } else if (panel->detailGroup()->checkedId() != 1 || !panel->colorBox()->isChecked()) {
        std::fprintf(stderr, "%s: the stipple tool is not at mid detail in colour\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-stipple-%1.png").arg(theme), kProgram))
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
