// Opens the preset tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), gives it a chain of three entries (colour
// balance, sharpen, vignette), waits for the chain's preview, opens the add popup
// and saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyPreset.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_preset_shot";

ActionProperty entry(const QVariantMap &parameters)
{
    ActionProperty property;
    property.mergeParameters(parameters);
    return property;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Preset"))) {
        std::fprintf(stderr, "%s: no tool \"Preset\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Preset"));
    auto *tool = qobject_cast<EditorPropertyPreset *>(box->currentWidget());
    for (int i = 0; i < 200 && !(tool && !tool->currentImage().isNull()); ++i)
        settle(50);
    if (!tool || tool->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the tool shows no preview\n", kProgram);
        return 1;
    }
    const QImage before = tool->currentImage();
    tool->addItem(QStringLiteral("ColorBalance"),
                  entry({{QStringLiteral("red1"), 35}, {QStringLiteral("blue1"), -30}, {QStringLiteral("red2"), 20}}));
    tool->addItem(QStringLiteral("Sharpen"), entry({{QStringLiteral("radius"), 3.0}, {QStringLiteral("amount"), 120}}));
    tool->addItem(QStringLiteral("Vignette"), entry({{QStringLiteral("amount"), 70}, {QStringLiteral("size"), 0}}));
    tool->updateImage();
    for (int i = 0; i < 200 && tool->currentImage().cacheKey() == before.cacheKey(); ++i)
        settle(50);
    settle(400);
    int failures = 0;
    if (tool->currentImage().cacheKey() == before.cacheKey()) {
        std::fprintf(stderr, "%s: the chain's preview did not come\n", kProgram);
        ++failures;
    }
    tool->addButton()->click();
    settle(400);
    if (!tool->popup() || !tool->popup()->isVisible()) {
        std::fprintf(stderr, "%s: the add popup is not shown\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-preset-%1.png").arg(theme), kProgram))
        ++failures;
    if (tool->popup())
        tool->popup()->close();
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
