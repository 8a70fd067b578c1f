// Opens the curves tool with an S curve on RGB, then the levels tool with its
// histogram and moved black point, gamma and white point, each by its id in the
// editor tab's property box beside its preview on a real display (the test runs it
// under Xvfb). Saves two screenshots per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorCurveFrame.h"
#include "EditorLevelFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyCurve.h"
#include "EditorPropertyLevel.h"
#include "FilterWorkerRegistry.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QSpinBox>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_curves_shot";

// Waits until the tool has shown a result and no task runs.
bool waitForRun(EditorPropertyWidget *tool)
{
    settle(200);
    return Gallery::waitUntil([&] { return !tool->isTaskRunning() && !tool->currentImage().isNull(); }, 10000);
}

void clickCurve(EditorCurveFrame *frame, int x, int y)
{
    const QPoint at = frame->contentsRect().topLeft() + QPoint(12, 12)
                      + QPoint(qRound(frame->log2phyX(x)), qRound(frame->log2phyY(y)));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, frame->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &event);
    }
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorPropertyBox *box = editor.area->propertyBox();

    int failures = 0;
    box->showPropertyWidget(QStringLiteral("Curve"));
    auto *curves = qobject_cast<EditorPropertyCurve *>(box->currentWidget());
    if (!curves || !waitForRun(curves)) {
        std::fprintf(stderr, "%s: no curves tool or no first preview\n", kProgram);
        return 1;
    }
    clickCurve(curves->curveFrame(), 64, 40);
    clickCurve(curves->curveFrame(), 192, 218);
    if (!waitForRun(curves) || !curves->curveFrame()->isModified()) {
        std::fprintf(stderr, "%s: the S curve did not take\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-curves-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);

    box->showPropertyWidget(QStringLiteral("Level"));
    auto *levels = qobject_cast<EditorPropertyLevel *>(box->currentWidget());
    if (!levels || !waitForRun(levels) || levels->isHistogramNeeded()) {
        std::fprintf(stderr, "%s: no levels tool or no histogram\n", kProgram);
        return failures + 1;
    }
    levels->levelFrame()->inputLowSpinBox()->setValue(20);
    levels->levelFrame()->inputHighSpinBox()->setValue(230);
    levels->levelFrame()->gammaSpinBox()->setValue(1.25);
    if (!waitForRun(levels))
        ++failures;
    settle(400);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-levels-%1.png").arg(theme), kProgram))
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
