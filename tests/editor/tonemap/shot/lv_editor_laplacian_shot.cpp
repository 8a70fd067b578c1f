// Opens the local Laplacian tool by its id in the editor tab's property box on
// a real display (the test runs it under Xvfb) over a landscape and waits for its
// preview, then the CLAHE tool with "more" open. Saves per theme into the folder
// given as argument: editor-locallaplacian-<theme>.png and
// editor-clahe-<theme>.png.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLocalContrast.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_laplacian_shot";

// Opens the tool and waits until its first run has finished and shows.
EditorPropertyWidget *shotOpen(EditorPropertyBox *box, const QString &id)
{
    if (!EditorPropertyFactory::contains(id)) {
        std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, qPrintable(id));
        return nullptr;
    }
    box->showPropertyWidget(id);
    EditorPropertyWidget *panel = box->currentWidget();
    for (int i = 0; i < 600 && !(panel && !panel->currentImage().isNull() && !panel->isTaskRunning()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the tool \"%s\" shows no preview\n", kProgram, qPrintable(id));
        return nullptr;
    }
    return panel;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(1200, 800));
    EditorPropertyBox *box = editor.area->propertyBox();
    int failures = 0;

    auto *laplacian = qobject_cast<EditorPropertyLocalLaplacian *>(shotOpen(box, QStringLiteral("LocalLaplacian")));
    if (!laplacian) {
        ++failures;
    } else {
        settle(800);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-locallaplacian-%1.png").arg(theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(300);
    }

    auto *clahe = qobject_cast<EditorPropertyCLAHE *>(shotOpen(box, QStringLiteral("CLAHE")));
    if (!clahe) {
        ++failures;
    } else {
        if (auto *more = clahe->findChild<CoIconButton *>(QStringLiteral("moreToggle")))
            more->setChecked(true);
        settle(800);
        if (!clahe->saturationBox()->isVisible() || !clahe->brightnessBox()->isVisible()) {
            std::fprintf(stderr, "%s: \"more\" does not show saturation and brightness\n", kProgram);
            ++failures;
        }
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-clahe-%1.png").arg(theme), kProgram))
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
