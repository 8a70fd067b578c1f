// Shows the full-screen curves panel of the batch editor's curve step on a real
// display (the test runs it under Xvfb) over a window with a photo in its image
// item, restored with an S-curve at amount 80, and waits for the preview with the
// source and result histograms. Saves one screenshot per theme into the folder
// given as argument.
#include "WidgetGallery.h"

#include "CoSliderBox.h"
#include "Curve.h"
#include "EditorCurvePanel.h"
#include "EditorImageItem.h"
#include "GraphicsImageItem.h"

#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_curvepanel_shot";

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1200, 760);
    Gallery::applyStyle(&window);
    window.show();
    EditorImageItem item;
    item.setImage(Gallery::landscape(QSize(2400, 1600)));
    auto *panel = new EditorCurvePanel(&window, QMargins(), 0);
    panel->setImageItem(&item);
    Curve curve;
    curve.channel(0)->points.insert(64, 38);
    curve.channel(0)->points.insert(192, 218);
    panel->restore({{QStringLiteral("curve"), QVariant::fromValue(curve)}, {QStringLiteral("amount"), 80}});
    panel->showPanel();
    for (int i = 0; i < 300 && (panel->displayedImage().isNull() || panel->isTaskRunning()); ++i)
        settle(50);
    settle(500);
    int failures = 0;
    if (panel->displayedImage().isNull() || panel->displayedImage() == panel->sourcePreview()) {
        std::fprintf(stderr, "%s: the curve shows no preview\n", kProgram);
        ++failures;
    }
    if (panel->resultHistogram().count(0) == 0) {
        std::fprintf(stderr, "%s: the result histogram is empty\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-curvepanel-%1.png").arg(theme), kProgram))
        ++failures;
    panel->reject();
    settle(200);
    delete panel;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
