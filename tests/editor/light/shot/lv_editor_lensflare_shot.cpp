// Opens the lens-flare tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape, picks the bundled light
// effect with a light-shape control, waits for its flare over the photo and opens
// the light-shape popup of its generated controls. Saves one screenshot per theme
// into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorFilmShapePicker.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLensFlare.h"
#include "LensflareEngine.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lensflare_shot";

bool idle(EditorPropertyLensFlare *panel)
{
    for (int i = 0; i < 400 && !(!panel->currentImage().isNull() && !panel->isTaskRunning()); ++i)
        settle(20);
    return !panel->currentImage().isNull();
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("LensFlare"))) {
        std::fprintf(stderr, "%s: no tool \"LensFlare\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("LensFlare"));
    auto *panel = qobject_cast<EditorPropertyLensFlare *>(box->currentWidget());
    if (!panel || !idle(panel)) {
        std::fprintf(stderr, "%s: the lens flare shows no preview\n", kProgram);
        return 1;
    }
    // The effect with a light-shape control, chosen with the mouse.
    CoImageListWidgetPrivate::ListWidget *list = panel->list()->listWidget();
    int lamp = -1;
    for (int i = 0; i < 200 && lamp < 0; ++i) {
        for (int c = 0; c < list->cells.size(); ++c)
            if (list->cells.at(c).name == QLatin1String("wall"))
                lamp = c;
        if (lamp < 0)
            settle(20);
    }
    if (lamp < 0) {
        std::fprintf(stderr, "%s: the list has no lamp-wall effect\n", kProgram);
        return 1;
    }
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(lamp).hitRect.center());
    settle(100);
    if (!idle(panel)) {
        std::fprintf(stderr, "%s: the lamp effect shows no preview\n", kProgram);
        return 1;
    }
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
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
