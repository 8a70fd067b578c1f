// Opens the wave tool by its id in the editor tab's property box on a real display
// (the test runs it under Xvfb), the way the editor's tool list does: the panel
// with its centre picker over a thumbnail of the photo, beside the preview of the
// ripples on the canvas. Then the glass tile tool with its three pattern tabs, and
// the kaleidoscope and fisheye tools, each with its picker beside its preview.
// Saves one screenshot per tool and theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorEffectWidget.h"
#include "EditorPointSelectFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "GraphicsImageItem.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_effects_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    int failures = 0;
    for (const char *id : {"Wave", "GlassTile", "Kaleidoscope", "Fisheye"}) {
        const QString tool = QString::fromLatin1(id);
        if (!EditorPropertyFactory::contains(tool)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, id);
            ++failures;
            continue;
        }
        box->showPropertyWidget(tool);
        auto *panel = qobject_cast<EditorEffectWidget *>(box->currentWidget());
        for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
            settle(50);
        settle(400);
        if (!panel || panel->currentImage().isNull()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview\n", kProgram, id);
            ++failures;
        }
        EditorPointSelectFrame *picker = panel ? panel->pointSelectFrame() : nullptr;
        if (tool != QLatin1String("GlassTile")
            && (!picker || !picker->isReady() || picker->imageItem()->image().isNull() || !picker->isVisible())) {
            std::fprintf(stderr, "%s: \"%s\" shows no centre picker\n", kProgram, id);
            ++failures;
        }
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-%1-%2.png").arg(tool.toLower(), theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
