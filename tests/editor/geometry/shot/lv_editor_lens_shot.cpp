// Opens the lens-correction tool by its id in the editor tab's property box on a
// real display (the test runs it under Xvfb), sets the distortion to -40 and
// waits for the corrected preview with the guide grid over it; then the
// perspective tool tilted by -30 with its fill, the chromatic-aberration tool and
// the tiny planet with its extra rows shown, each beside its preview. Saves one
// screenshot per tool and theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorLensCorrectionItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyChromaticAberration.h"
#include "EditorPropertyLensCorrection.h"
#include "EditorPropertyPerspective.h"
#include "EditorPropertyTinyPlanet.h"

#include <cstdio>
#include <functional>
#include <utility>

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

    // The other three tools, each after one change of its own.
    const std::pair<const char *, std::function<void(EditorPropertyWidget *)>> others[] = {
        {"Perspective", [](EditorPropertyWidget *w) {
             static_cast<EditorPropertyPerspective *>(w)->horizontalBox()->setValue(-30);
         }},
        {"ChromaticAberration", [](EditorPropertyWidget *w) {
             static_cast<EditorPropertyChromaticAberration *>(w)->redCyanBox()->setValue(60);
         }},
        {"TinyPlanet", [](EditorPropertyWidget *w) { w->setMoreButtonChecked(true, 0); }},
    };
    for (const auto &other : others) {
        const QString id = QString::fromLatin1(other.first);
        if (!EditorPropertyFactory::contains(id)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, other.first);
            ++failures;
            continue;
        }
        box->showPropertyWidget(id);
        EditorPropertyWidget *widget = box->currentWidget();
        for (int i = 0; i < 200 && !(widget && !widget->currentImage().isNull()); ++i)
            settle(50);
        if (!widget || widget->currentImage().isNull()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview\n", kProgram, other.first);
            ++failures;
            continue;
        }
        other.second(widget);
        settle(1200);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-%1-%2.png").arg(id.toLower(), theme),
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
