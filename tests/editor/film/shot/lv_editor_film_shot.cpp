// Shows the film panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from the
// mode's Film button, on the Film tab with every thumbnail rendered and the cinema
// look chosen. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "EditorBasicMode.h"
#include "EditorFilmCurveWidget.h"
#include "EditorFilmPanel.h"

#include <QLabel>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_film_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    auto *mode = editor.window.findChild<EditorBasicMode *>();
    if (!mode || mode->filmButton()->isHidden()) {
        std::fprintf(stderr, "%s: the basic mode offers no Film button\n", kProgram);
        return 1;
    }
    QTest::mouseClick(mode->filmButton(), Qt::LeftButton);
    EditorFilmPanel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            panel = editor.window.findChild<EditorFilmPanel *>();
            return panel && panel->isVisible() && !panel->previewImage().isNull();
        },
        20000);
    if (!panel || panel->previewImage().isNull()) {
        std::fprintf(stderr, "%s: the film panel did not open\n", kProgram);
        return 1;
    }
    int failures = 0;
    auto *tab = static_cast<EditorFilmCurveWidget *>(panel->currentTab());
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
    const bool rendered = Gallery::waitUntil(
        [&] {
            if (tab->isTaskRunning() || tab->isTaskPending())
                return false;
            for (const EditorFilmCurveInfo &info : tab->curves())
                if (info.thumbnail.isNull())
                    return false;
            return panel->filterNameLabel()->text() == tab->curves().at(1).title;
        },
        30000);
    if (!rendered) {
        std::fprintf(stderr, "%s: thumbnails or the preview missing\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-film-panel-%1.png").arg(theme), kProgram))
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
