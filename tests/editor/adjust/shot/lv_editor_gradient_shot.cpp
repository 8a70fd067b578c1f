// Opens the gradient fill tool (radial, its centre moved on the thumbnail) and the
// gradient map tool, each by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) beside its preview. Saves one screenshot
// per tool and theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorPointSelectFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyGradientFill.h"
#include "EditorPropertyGradientMap.h"
#include "FilterWorkerRegistry.h"
#include "GraphicsView.h"

#include <QComboBox>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_gradient_shot";

// Polls up to 200 times until done accepts the parameters of the tool's last action, an image
// exists and no task runs. Checking the parameters keeps a preview left from earlier settings from
// passing as the new one. Returns false when the tries run out.
bool waitForGradientRun(EditorPropertyWidget *tool, const std::function<bool(const QVariantMap &)> &done)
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
Panel *openGradientTool(EditorArea *area, const QString &id)
{
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(id);
    // The cast gives null both when the box has no current widget and when it holds another type,
    // so callers must check the result.
    auto *tool = qobject_cast<Panel *>(box->currentWidget());
    if (!tool)
        std::fprintf(stderr, "%s: no tool %s\n", kProgram, qPrintable(id));
    return tool;
}

int shootTheme(const QString &out, const QString &theme)
{
    // The maker is static state of the widget class, set before the editor window exists and
    // cleared again at the end of this function.
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorPropertyBox *box = area->propertyBox();
    int failures = 0;
    // Captures the window once it has settled, then closes the tool so that the next one opens in
    // an empty box. A failed screenshot adds one to failures.
    auto shot = [&](const char *name) {
        settle(400);
        if (!Gallery::shoot(&window, out + QStringLiteral("/editor-%1-%2.png").arg(QLatin1String(name), theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    };

    if (auto *tool = openGradientTool<EditorPropertyGradientFill>(area, QStringLiteral("GradientFill"))) {
        // Lets the opening run finish before the style changes. This wait and the next only pace
        // the steps; the last one, after the click, decides success.
        waitForGradientRun(tool, [](const QVariantMap &p) { return p.contains("style"); });
        tool->styleBox()->setCurrentIndex(1);
        waitForGradientRun(tool, [](const QVariantMap &p) { return p.value("style") == "radialgradient"; });
        QWidget *viewport = tool->pointSelect()->view()->viewport();
        const QPoint middle = viewport->rect().center();
        // The click lands a fifth of the viewport left of and above its middle. In a viewport 200
        // pixels wide the middle is x = 99 and the click x = 59, about 0.3 of the width, well
        // under the 0.45 checked below.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          QPoint(middle.x() - viewport->width() / 5, middle.y() - viewport->height() / 5));
        if (!waitForGradientRun(tool, [](const QVariantMap &p) {
                return p.value("style") == "radialgradient"
                       && p.value("pointparameters").toMap().value("centerpos").toPointF().x() < 0.45;
            })) {
            std::fprintf(stderr, "%s: no radial preview with a moved centre\n", kProgram);
            ++failures;
        }
        shot("gradientfill");
    } else {
        // A tool that does not open counts as one failure, and the run goes on to the next tool.
        ++failures;
    }

    if (auto *tool = openGradientTool<EditorPropertyGradientMap>(area, QStringLiteral("GradientMap"))) {
        // No setting is changed here, so the first run that carries a gradientColor parameter is
        // enough.
        if (!waitForGradientRun(tool, [](const QVariantMap &p) { return p.contains("gradientColor"); })) {
            std::fprintf(stderr, "%s: no preview of the map\n", kProgram);
            ++failures;
        }
        shot("gradientmap");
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
