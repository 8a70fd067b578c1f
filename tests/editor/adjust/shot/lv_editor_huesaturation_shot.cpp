// Opens the hue and saturation tool by its id in the editor tab's property box on
// a real display (the test runs it under Xvfb), switched to the reds channel with
// its hue-range slider and a stronger, shifted red, beside its preview and the
// source and result histograms. Saves one screenshot per theme into the folder
// given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoHueSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyHueSaturation.h"
#include "FilterWorkerRegistry.h"
#include "HistogramFrame.h"

#include <QComboBox>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_huesaturation_shot";

// Waits until the tool has shown the result of its latest settings.
bool waitForRun(EditorPropertyHueSaturation *tool, const QString &key, int value)
{
    for (int i = 0; i < 200; ++i) {
        if (tool->lastActionProperty().parameters().value(key).toInt() == value && !tool->currentImage().isNull())
            return true;
        settle(50);
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(QStringLiteral("HueSaturatioin"));
    auto *tool = qobject_cast<EditorPropertyHueSaturation *>(box->currentWidget());
    if (!tool) {
        std::fprintf(stderr, "%s: no hue and saturation tool\n", kProgram);
        return 1;
    }
    // The controls take their starting values once the working copy is ready.
    if (!waitForRun(tool, QStringLiteral("channel"), 7))
        std::fprintf(stderr, "%s: no first preview\n", kProgram);
    tool->channelBox()->setCurrentIndex(1);
    tool->hueBox()->setValue(-25);
    tool->saturationBox()->setValue(60);
    if (!waitForRun(tool, QStringLiteral("saturation1"), 60) || tool->hueRangeSlider()->isHidden()
        || !area->histogramFrame()->isVisible()) {
        std::fprintf(stderr, "%s: no preview of the reds, no hue range or no histogram\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-huesaturation-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    EditorPropertyWidget::setHistogramWorkerMaker(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
