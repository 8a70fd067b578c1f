// Shows the light panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from the
// mode's Light button, on the light-leak tab with every thumbnail rendered and the
// first leak of the bundle chosen. Saves one screenshot per theme into the folder
// given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorBasicMode.h"
#include "EditorFilmLightLeakWidget.h"
#include "EditorFilmPanel.h"

#include <QLabel>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_light_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    auto *mode = editor.window.findChild<EditorBasicMode *>();
    if (!mode || mode->lightButton()->isHidden()) {
        std::fprintf(stderr, "%s: the basic mode offers no Light button\n", kProgram);
        return 1;
    }
    QTest::mouseClick(mode->lightButton(), Qt::LeftButton);
    EditorFilmPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            panel = editor.window.findChild<EditorFilmPanel *>();
            return panel && panel->isVisible() && !panel->previewImage().isNull();
        },
        20000);
    if (!panel || panel->previewImage().isNull()) {
        std::fprintf(stderr, "%s: the light panel did not open\n", kProgram);
        return 1;
    }
    int failures = 0;
    auto *tab = qobject_cast<EditorFilmLightLeakWidget *>(panel->currentTab());
    if (!tab || tab->lightLeaks().size() < 2) {
        std::fprintf(stderr, "%s: the light-leak tab lists no leaks\n", kProgram);
        return 1;
    }
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    const bool rendered = Gallery::waitUntil(
        [&] {
            if (tab->isTaskRunning() || tab->isTaskPending())
                return false;
            for (const EditorFilmLightLeakInfo &info : tab->lightLeaks())
                if (info.thumbnail.isNull())
                    return false;
            return panel->filterNameLabel()->text() == tab->lightLeaks().at(1).title;
        },
        30000);
    if (!rendered) {
        std::fprintf(stderr, "%s: thumbnails or the preview missing\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-light-panel-%1.png").arg(theme), kProgram))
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
