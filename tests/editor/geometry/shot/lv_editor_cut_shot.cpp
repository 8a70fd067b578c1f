// Shows the scissor-cut panel of the editor's basic mode on a real display (the
// test runs it under Xvfb on a 1280 x 860 screen) over a 4000 x 3000 photo: a torn
// paper edge chosen from the list with a click, the gap widened to 20, the band
// view beside the cut result. Saves one screenshot per theme into the folder given
// as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorCutPanel.h"
#include "EditorSideFrame.h"

#include <QFileInfo>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_cut_shot";

bool waitForCut(EditorCutPanel *panel, const QImage &before)
{
    return Gallery::waitUntil(
        [&] { return !panel->isTaskRunning() && panel->resultImage().cacheKey() != before.cacheKey(); }, 20000);
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    Q_EMIT editor.area->sideFrame()->menuSelected(QStringLiteral("Cut"), QString());
    EditorCutPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (EditorCutPanel *p : editor.window.findChildren<EditorCutPanel *>())
                if (p->isVisible() && !p->resultImage().isNull() && !p->isTaskRunning())
                    panel = p;
            return panel != nullptr;
        },
        20000);
    if (!panel) {
        std::fprintf(stderr, "%s: the scissor-cut panel did not open\n", kProgram);
        return 1;
    }
    settle(400);
    int failures = 0;

    CoImageListWidget *list = panel->shapeList();
    int torn = -1;
    const QList<CoImageListWidgetPrivate::ImageListCell> &cells = list->listWidget()->cells;
    for (int i = 0; i < cells.size() && torn < 0; ++i)
        if (QFileInfo(cells.at(i).filePath).fileName() == QLatin1String("torn-02-s.svg"))
            torn = i;
    if (torn < 0) {
        std::fprintf(stderr, "%s: the torn paper edge is not in the list\n", kProgram);
        return failures + 1;
    }
    QImage before = panel->resultImage();
    QTest::mouseClick(list->listWidget(), Qt::LeftButton, Qt::NoModifier, cells.at(torn).hitRect.center());
    if (!waitForCut(panel, before)) {
        std::fprintf(stderr, "%s: no cut with the chosen shape\n", kProgram);
        ++failures;
    }
    before = panel->resultImage();
    panel->distanceBox()->setValue(20);
    if (!waitForCut(panel, before)) {
        std::fprintf(stderr, "%s: no cut with the wider gap\n", kProgram);
        ++failures;
    }
    // Every thumbnail loaded before the picture is taken.
    settle(1500);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-cut-panel-%1.png").arg(theme), kProgram))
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
