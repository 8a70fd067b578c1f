// Shows the decoration panel of the editor's basic mode on a real display (the test
// runs it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from
// the mode's Frame button: on the Frames tab with the second template applied, on
// the Shapes tab with the third shape, and on the Borders tab with rounded corners,
// a stroke and a shadow. Saves one screenshot per tab and theme into the folder
// given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorBasicMode.h"
#include "EditorBorderPropWidget.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationPropWidget.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "EditorShapePropWidget.h"
#include "CoWaitingWidget.h"

#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_decoration_shot";

bool clickCell(CoImageListWidget *list, int index)
{
    CoImageListWidgetPrivate::ListWidget *view = list->listWidget();
    if (view->cells.size() <= index)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cells.at(index).imageRect.center());
    return true;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    auto *mode = editor.window.findChild<EditorBasicMode *>();
    if (!mode || mode->frameButton()->isHidden()) {
        std::fprintf(stderr, "%s: the basic mode offers no Frame button\n", kProgram);
        return 1;
    }
    QTest::mouseClick(mode->frameButton(), Qt::LeftButton);
    EditorDecorationPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            panel = editor.window.findChild<EditorDecorationPanel *>();
            return panel && panel->isVisible() && !panel->waitingWidget()->isActive()
                   && !panel->workingItem()->qImage().isNull();
        },
        20000);
    if (!panel || panel->workingItem()->qImage().isNull()) {
        std::fprintf(stderr, "%s: the decoration panel did not open\n", kProgram);
        return 1;
    }
    int failures = 0;
    EditorDecorationPropWidget *tabs = panel->propWidget();
    EditorImageItem *item = panel->workingItem();

    // Frames: the second template, once its frame has reached the item.
    CoImageListWidget *frames = tabs->framePage()->frameList();
    if (!clickCell(frames, 1)
        || !Gallery::waitUntil([&] { return item->frameFile() == frames->filePath() && !item->frameImage().isNull(); },
                               20000)) {
        std::fprintf(stderr, "%s: no frame applied\n", kProgram);
        ++failures;
    }
    settle(800);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-decoration-frames-%1.png").arg(theme), kProgram))
        ++failures;

    // Shapes: the third shape of the list.
    QTest::mouseClick(tabs->tabButton(EditorDecorationPropWidget::ShapesTab), Qt::LeftButton);
    CoImageListWidget *shapes = tabs->shapePage()->shapeList();
    Gallery::waitUntil([&] { return !shapes->listWidget()->cells.isEmpty(); }, 5000);
    if (!clickCell(shapes, 2) || !item->isShapeValid()) {
        std::fprintf(stderr, "%s: no shape applied\n", kProgram);
        ++failures;
    }
    settle(800);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-decoration-shapes-%1.png").arg(theme), kProgram))
        ++failures;

    // Borders: rounded corners, a stroke and a shadow, once the shadow is made.
    QTest::mouseClick(tabs->tabButton(EditorDecorationPropWidget::BordersTab), Qt::LeftButton);
    auto *type = tabs->borderPage()->findChild<QAbstractButton *>(QStringLiteral("editor_border_roundstrokeshadow"));
    if (type)
        QTest::mouseClick(type, Qt::LeftButton);
    if (!type || !Gallery::waitUntil([&] { return !item->isShadowPending() && !item->shadowImage().isNull(); }, 20000)) {
        std::fprintf(stderr, "%s: no shadowed border\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-decoration-borders-%1.png").arg(theme), kProgram))
        ++failures;
    panel->reject();
    settle(400);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
