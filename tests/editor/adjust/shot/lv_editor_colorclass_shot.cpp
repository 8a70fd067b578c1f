// Opens the selective colour tool (reds made less cyan and more yellow), the
// colour fill tool and the black-and-white tool with its tint ticked, each by its
// id in the editor tab's property box on a real display (the test runs it under
// Xvfb) beside its preview. Saves one screenshot per tool and theme into the
// folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoColorButton.h"
#include "CoSliderBox.h"
#include "EditorPropertyBWAdjust.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFill.h"
#include "EditorPropertySelectiveColor.h"
#include "FilterWorkerRegistry.h"

#include <QCheckBox>
#include <QComboBox>

#include <cstdio>
#include <functional>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_colorclass_shot";

// Waits until the tool has shown the result of its latest settings.
bool waitForRun(EditorPropertyWidget *tool, const std::function<bool(const QVariantMap &)> &done)
{
    for (int i = 0; i < 200; ++i) {
        if (done(tool->lastActionProperty().parameters()) && !tool->currentImage().isNull()
            && !tool->isTaskRunning())
            return true;
        settle(50);
    }
    return false;
}

template <class Panel>
Panel *openTool(EditorArea *area, const QString &id)
{
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(id);
    auto *tool = qobject_cast<Panel *>(box->currentWidget());
    if (!tool)
        std::fprintf(stderr, "%s: no tool %s\n", kProgram, qPrintable(id));
    return tool;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorPropertyBox *box = area->propertyBox();
    int failures = 0;
    auto shot = [&](const char *name) {
        settle(400);
        if (!Gallery::shoot(&window, out + QStringLiteral("/editor-%1-%2.png").arg(QLatin1String(name), theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    };

    if (auto *tool = openTool<EditorPropertySelectiveColor>(area, QStringLiteral("SelectiveColor"))) {
        waitForRun(tool, [](const QVariantMap &p) { return p.value("channel").toInt() == 9; });
        tool->inkBox(0)->setValue(-60);
        tool->inkBox(2)->setValue(45);
        if (!waitForRun(tool, [](const QVariantMap &p) { return p.value("yellow0").toInt() == 45; })) {
            std::fprintf(stderr, "%s: no preview of the reds\n", kProgram);
            ++failures;
        }
        shot("selectivecolor");
    } else {
        ++failures;
    }

    if (auto *tool = openTool<EditorPropertyFill>(area, QStringLiteral("Fill"))) {
        if (!waitForRun(tool, [](const QVariantMap &p) { return p.value("alpha").toInt() == 50; })) {
            std::fprintf(stderr, "%s: no preview of the fill\n", kProgram);
            ++failures;
        }
        shot("colorfill");
    } else {
        ++failures;
    }

    if (auto *tool = openTool<EditorPropertyBWAdjust>(area, QStringLiteral("BWAdjust"))) {
        waitForRun(tool, [](const QVariantMap &p) { return p.contains("red"); });
        tool->tintBox()->click();
        if (!waitForRun(tool, [](const QVariantMap &p) { return p.value("tint").toBool(); })
            || tool->colorButton()->isHidden()) {
            std::fprintf(stderr, "%s: no tinted preview\n", kProgram);
            ++failures;
        }
        shot("bwadjust");
    } else {
        ++failures;
    }
    EditorPropertyWidget::setHistogramWorkerMaker(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
