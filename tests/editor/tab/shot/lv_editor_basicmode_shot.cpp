// Shows the basic mode of the editor tab on a real display (the test runs it under
// Xvfb): its bar with the tool catalogue beside the photo, every group of the
// catalogue expanded, and the quick menu popup over the canvas; saves one
// screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "EditorBasicMode.h"
#include "EditorQuickMenuPopup.h"
#include "EditorSideFrame.h"

#include <QApplication>
#include <QScrollArea>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_basicmode_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(2400, 1600));
    QWidget &window = editor.window;
    EditorSideFrame *side = editor.area->sideFrame();
    int failures = 0;
    if (!side->isVisible()) {
        std::fprintf(stderr, "%s: the tool catalogue is not shown\n", kProgram);
        return 1;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-basicmode-%1.png").arg(theme), kProgram))
        ++failures;

    const QList<EditorSideFrame_GroupFrame *> groups = side->findChildren<EditorSideFrame_GroupFrame *>();
    for (EditorSideFrame_GroupFrame *group : groups)
        if (group->isVisible())
            group->titleButton()->click();
    settle(300);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-catalogue-expanded-%1.png").arg(theme), kProgram))
        ++failures;
    // The rest of the column, scrolled to its end.
    if (auto *scroll = side->findChild<QScrollArea *>()) {
        scroll->ensureVisible(0, scroll->widget()->height());
        settle(300);
        if (!Gallery::shoot(&window, out + QStringLiteral("/editor-catalogue-end-%1.png").arg(theme), kProgram))
            ++failures;
    }

    side->quickMenuButton()->click();
    settle(400);
    EditorQuickMenuPopup *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<EditorQuickMenuPopup *>(w))
            if (p->isVisible())
                popup = p;
    if (!popup) {
        std::fprintf(stderr, "%s: the quick menu did not open\n", kProgram);
        return failures + 1;
    }
    const QRect area = window.frameGeometry().united(popup->frameGeometry());
    if (!Gallery::shootArea(area, out + QStringLiteral("/editor-quickmenu-%1.png").arg(theme), kProgram))
        ++failures;
    popup->close();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
