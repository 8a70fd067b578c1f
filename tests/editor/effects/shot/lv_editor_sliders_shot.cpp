// Opens the effect group of the basic mode's tool catalogue, then the newsprint
// tool from it, in the editor tab on a real display (the test runs it under Xvfb),
// beside its preview of a photo. Saves the catalogue and the panel per theme into
// the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_sliders_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorSideFrame *side = area->sideFrame();
    EditorPropertyBox *box = area->propertyBox();

    int failures = 0;
    CoIconButton *newsprint = side->toolButton(QStringLiteral("Newsprint"));
    EditorSideFrame_GroupFrame *effects = nullptr;
    for (auto *group : side->findChildren<EditorSideFrame_GroupFrame *>())
        if (newsprint && group->isAncestorOf(newsprint))
            effects = group;
    if (!newsprint || newsprint->isHidden() || !effects) {
        std::fprintf(stderr, "%s: the catalogue does not offer \"Newsprint\" in a group\n", kProgram);
        return 1;
    }
    if (!effects->titleButton()->isChecked())
        effects->titleButton()->click();
    settle(400);
    if (!newsprint->isVisible()) {
        std::fprintf(stderr, "%s: the effect group did not open\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-effects-catalogue-%1.png").arg(theme), kProgram))
        ++failures;

    newsprint->click();
    EditorPropertyWidget *widget = nullptr;
    for (int i = 0; i < 400; ++i) {
        widget = box->currentWidget();
        if (widget && !widget->currentImage().isNull())
            break;
        settle(50);
    }
    settle(400);
    if (!widget || widget->currentImage().isNull() || !box->isVisible()) {
        std::fprintf(stderr, "%s: \"Newsprint\" shows no preview or no box\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-newsprint-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
