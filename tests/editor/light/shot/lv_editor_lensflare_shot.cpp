// Opens the lens-flare tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape, picks the bundled light
// effect with a light-shape control, waits for its flare over the photo and opens
// the light-shape popup of its generated controls. Saves one screenshot per theme
// into the folder given as argument.
#include "LightEffectShot.h"

#include "EditorFilmShapePicker.h"
#include "EditorPropertyLensFlare.h"
#include "LensflareEngine.h"

#include <QApplication>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lensflare_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The effect with a light-shape control.
    EditorPropertyLightEffect *panel =
        LightEffectShot::openOn(editor, QStringLiteral("LensFlare"), QStringLiteral("wall"), kProgram);
    if (!panel)
        return 1;
    EditorFilmLightShapeButton *shape = nullptr;
    for (const QVariant &control : panel->controls())
        if (auto *b = qobject_cast<EditorFilmLightShapeButton *>(LensflareEngine::controlWidget(control.toMap())))
            shape = b;
    int failures = 0;
    if (!shape) {
        std::fprintf(stderr, "%s: no light-shape button among the generated controls\n", kProgram);
        return 1;
    }
    QTest::mouseClick(shape, Qt::LeftButton);
    settle(600);
    bool popup = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        popup = popup || (qobject_cast<EditorFilmLightShapeListPopup *>(w) && w->isVisible());
    if (!popup) {
        std::fprintf(stderr, "%s: the light-shape popup did not open\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lensflare-%1.png").arg(theme), kProgram))
        ++failures;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<EditorFilmLightShapeListPopup *>(w))
            p->close();
    editor.area->propertyBox()->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
