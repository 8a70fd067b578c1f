// Shows the resize tool, opened by its id through the tool registry, in the editor
// tab on a real display (the test runs it under Xvfb): a photo, the resize panel in
// the property box at the canvas's right edge with its sizes, slider, aspect lock
// and resampling, and its preset popup open below the preset button. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoPopup.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyResize.h"
#include "EditorWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_resize_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(1024, 768));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(QStringLiteral("Resize"));
    auto *panel = qobject_cast<EditorPropertyResize *>(box->currentWidget());
    for (int i = 0; i < 100 && !(panel && !panel->originalSizeLabel()->text().isEmpty()); ++i)
        settle(50);
    // The box has slid in before the preset button is pressed, as a user sees it.
    settle(600);
    if (panel)
        panel->presetButton()->click();
    settle(500);
    CoPopup *popup = panel ? panel->presetPopup() : nullptr;
    if (!panel || !box->isVisible() || !popup || !popup->isVisible()) {
        std::fprintf(stderr, "%s: the resize panel or its preset popup is not shown\n", kProgram);
        ++failures;
    }
    const QRect shot = popup ? window.frameGeometry().united(popup->frameGeometry()) : window.frameGeometry();
    if (!Gallery::shootArea(shot, out + QStringLiteral("/editor-resize-presets-%1.png").arg(theme), kProgram))
        ++failures;
    if (popup)
        popup->close();
    box->hidePropertyWidget();
    settle(100);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
