// Shows the magnifier page and the object menu on a real display (the test runs it
// under Xvfb on a 1280 x 860 screen): the editor's object mode with a magnifier
// inserted by its button, its source point dragged off its centre and its page
// docked beside the photo; then a text object's menu open over the photo. Saves
// two screenshots per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectGlassPropFrame.h"
#include "EditorObjectMode.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"
#include "EditorTopFrame.h"

#include <QMenu>

#include <cstdio>
#include <memory>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_magnifier_shot";

CoIconButton *insertButton(EditorObjectMode *mode, const char *icon)
{
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String(icon) && !button->isHidden())
            return button;
    return nullptr;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no object mode\n", kProgram);
        return 1;
    }
    settle(300);
    CoIconButton *magnifierButton = insertButton(mode, "object_magnifier");
    if (!magnifierButton) {
        std::fprintf(stderr, "%s: the object mode offers no magnifier\n", kProgram);
        return 1;
    }
    magnifierButton->click();
    settle(500);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectControlItem *layer = mode->objectLayer();
    const QList<EditorObjectItem *> selection = layer->selectedItemList();
    auto *glass = selection.size() == 1 ? qobject_cast<EditorObjectGlassItem *>(selection.first()) : nullptr;
    if (!dialog || !glass || !dialog->isVisible() || !dialog->glassPropFrame()->isVisible()) {
        std::fprintf(stderr, "%s: the new magnifier is not shown on its page\n", kProgram);
        return 1;
    }
    // The source point a little up and left of the magnifier, as a user drags it.
    const QRectF placed = glass->mapRectToScene(glass->rect());
    glass->setInnerHandlePos(0, placed.center() - QPointF(placed.width() * 0.9, placed.height() * 0.5), 1, true);
    layer->syncSelection();
    settle(600);
    if (glass->shapeFile() != QLatin1String("basic-01") || !glass->isPositionChanged()) {
        std::fprintf(stderr, "%s: the magnifier is not a ring with a moved source\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-magnifier-page-%1.png").arg(theme), kProgram))
        ++failures;

    CoIconButton *textButton = insertButton(mode, "object_text");
    if (!textButton) {
        std::fprintf(stderr, "%s: the object mode offers no text\n", kProgram);
        return failures + 1;
    }
    textButton->click();
    settle(500);
    const QList<EditorObjectItem *> texts = layer->selectedItemList();
    std::unique_ptr<QMenu> menu(texts.size() == 1 ? dialog->createObjectContextMenu(texts, true) : nullptr);
    if (!menu) {
        std::fprintf(stderr, "%s: the text object has no menu\n", kProgram);
        return failures + 1;
    }
    menu->popup(editor.window.mapToGlobal(QPoint(420, 180)));
    if (!Gallery::waitUntil([&menu] { return menu->isVisible(); }, 2000)) {
        std::fprintf(stderr, "%s: the menu did not open\n", kProgram);
        return failures + 1;
    }
    settle(400);
    if (!Gallery::shootArea(editor.window.frameGeometry().united(menu->geometry()),
            out + QStringLiteral("/editor-magnifier-menu-%1.png").arg(theme), kProgram))
        ++failures;
    menu->close();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
