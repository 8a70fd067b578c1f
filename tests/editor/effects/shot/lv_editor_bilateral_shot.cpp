// Opens the bilateral tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), waits for its smoothed preview of a
// generated photo with noise, and opens its preset menu as a user does. Saves one
// screenshot per theme, window and menu, into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBilateral.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_bilateral_shot";

int shootTheme(const QString &out, const QString &theme)
{
    const QString id = QStringLiteral("Bilateral");
    if (!EditorPropertyFactory::contains(id)) {
        std::fprintf(stderr, "%s: no tool \"Bilateral\" in the registry\n", kProgram);
        return 1;
    }
    EditorShotWindow editor(EditorShotWindow::noisyLandscape(QSize(1800, 1200)));
    EditorPropertyBox *box = editor.area->propertyBox();
    box->showPropertyWidget(id);
    auto *panel = qobject_cast<EditorPropertyBilateral *>(box->currentWidget());
    for (int i = 0; i < 400 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the bilateral tool shows no preview\n", kProgram);
        return 1;
    }
    int failures = 0;
    if (panel->radiusBox()->value() != 40.0) {
        std::fprintf(stderr, "%s: the radius opens at %g, not 40\n", kProgram, panel->radiusBox()->value());
        ++failures;
    }
    if (panel->currentImage() == panel->sourceImage()) {
        std::fprintf(stderr, "%s: the preview is the photo unchanged\n", kProgram);
        ++failures;
    }
    settle(400);
    QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
    settle(300);
    QMenu *menu = panel->presetMenu();
    if (!menu || !menu->isVisible()) {
        std::fprintf(stderr, "%s: the bilateral tool opens no preset menu\n", kProgram);
        ++failures;
    }
    const QRect area = menu ? editor.window.frameGeometry().united(menu->frameGeometry())
                            : editor.window.frameGeometry();
    if (!Gallery::shootArea(area, out + QStringLiteral("/editor-bilateral-%1.png").arg(theme), kProgram))
        ++failures;
    if (menu)
        menu->hide();
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
