// Opens the light-leak tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape, picks the bundled light
// leak with a slider, a check box and a colour among its controls, and waits for
// the leak over the photo. Saves one screenshot per theme into the folder given as
// argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLightleak.h"

#include <QFrame>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lightleak_shot";

bool idle(EditorPropertyLightleak *panel)
{
    for (int i = 0; i < 400 && !(!panel->currentImage().isNull() && !panel->isTaskRunning()); ++i)
        settle(20);
    return !panel->currentImage().isNull();
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Lightleak"))) {
        std::fprintf(stderr, "%s: no tool \"Lightleak\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Lightleak"));
    auto *panel = qobject_cast<EditorPropertyLightleak *>(box->currentWidget());
    if (!panel || !idle(panel)) {
        std::fprintf(stderr, "%s: the light leak shows no preview\n", kProgram);
        return 1;
    }
    CoImageListWidgetPrivate::ListWidget *list = panel->list()->listWidget();
    int amber = -1;
    for (int i = 0; i < 200 && amber < 0; ++i) {
        for (int c = 0; c < list->cells.size(); ++c)
            if (list->cells.at(c).name == QLatin1String("Leak warm amber"))
                amber = c;
        if (amber < 0)
            settle(20);
    }
    if (amber < 0) {
        std::fprintf(stderr, "%s: the list has no leak-warm-amber entry\n", kProgram);
        return 1;
    }
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(amber).hitRect.center());
    settle(100);
    if (!idle(panel)) {
        std::fprintf(stderr, "%s: the amber leak shows no preview\n", kProgram);
        return 1;
    }
    int failures = 0;
    if (panel->separator()->isHidden() || panel->generatedWidgets().size() != 4) {
        std::fprintf(stderr, "%s: the amber leak's controls are not shown\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lightleak-%1.png").arg(theme), kProgram))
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
