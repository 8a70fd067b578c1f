// Opens the stained-glass tool and then the mosaic tool on pattern #2 by their ids
// in the editor tab's property box on a real display (the test runs it under
// Xvfb), each beside its preview on the canvas. Saves two screenshots per theme
// into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorArtisticPanels.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_artistic_shot";

// The preview of panel once it has one; false after 20 s.
bool artisticShotPreview(EditorEffectWidget *panel)
{
    for (int i = 0; i < 400 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    settle(400);
    return panel && !panel->currentImage().isNull();
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    int failures = 0;
    for (const char *tool : {"StainedGlass", "Mosaic"}) {
        if (!EditorPropertyFactory::contains(QString::fromLatin1(tool))) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, tool);
            return 1;
        }
    }

    box->showPropertyWidget(QStringLiteral("StainedGlass"));
    auto *glass = qobject_cast<EditorPropertyStainedGlass *>(box->currentWidget());
    if (!artisticShotPreview(glass)) {
        std::fprintf(stderr, "%s: the stained-glass tool shows no preview\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-stainedglass-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);

    box->showPropertyWidget(QStringLiteral("Mosaic"));
    auto *mosaic = qobject_cast<EditorPropertyMosaic *>(box->currentWidget());
    if (!artisticShotPreview(mosaic)) {
        std::fprintf(stderr, "%s: the mosaic tool shows no preview\n", kProgram);
        ++failures;
    } else {
        // Pattern #2 as a user picks it; the shot waits for its preview.
        const QImage square = mosaic->currentImage();
        mosaic->typeGroup()->button(1)->click();
        for (int i = 0; i < 400 && mosaic->currentImage() == square; ++i)
            settle(50);
        settle(400);
        if (mosaic->typeGroup()->checkedId() != 1 || mosaic->currentImage() == square) {
            std::fprintf(stderr, "%s: the mosaic tool is not on pattern #2\n", kProgram);
            ++failures;
        }
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-mosaic-%1.png").arg(theme), kProgram))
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
