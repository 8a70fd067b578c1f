// Opens the triangles tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a landscape, chooses high detail and
// white outlines, and waits for the low-poly preview on the canvas. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyTriangles.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_triangles_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Triangles"))) {
        std::fprintf(stderr, "%s: no tool \"Triangles\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Triangles"));
    auto *panel = qobject_cast<EditorPropertyTriangles *>(box->currentWidget());
    auto shown = [&](int detail, bool border) {
        const QVariantMap p = panel->lastActionProperty().parameters();
        return panel->runsInFlight() == 0 && !panel->currentImage().isNull() &&
               p.value(QStringLiteral("detail")).toInt() == detail &&
               p.value(QStringLiteral("border")).toBool() == border;
    };
    for (int i = 0; i < 600 && !(panel && shown(0, false)); ++i)
        settle(50);
    if (!panel || !shown(0, false)) {
        std::fprintf(stderr, "%s: the triangles show no preview\n", kProgram);
        return 1;
    }
    panel->detailButton(2)->click();
    for (int i = 0; i < 600 && !shown(2, false); ++i)
        settle(50);
    panel->bordersCheck()->click();
    for (int i = 0; i < 600 && !shown(2, true); ++i)
        settle(50);
    settle(600);
    int failures = 0;
    if (!shown(2, true)) {
        std::fprintf(stderr, "%s: high detail with outlines was not previewed\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-triangles-%1.png").arg(theme), kProgram))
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
