// Shows the film panel of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen) over a 3000 x 2000 photo, opened from the
// mode's Film button: on the Overlays tab with an overlay of the bundle hovered and
// previewed, and on the Dirt & scratches tab with black dirt chosen and a dirt
// picture selected. Saves two screenshots per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoImageLoader.h"
#include "EditorBasicMode.h"
#include "EditorFilmDirtWidget.h"
#include "EditorFilmOverlayWidget.h"
#include "EditorFilmPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_filmtabs_shot";

template <typename Tab>
Tab *openTab(EditorFilmPanel *panel)
{
    for (int i = 0; i < panel->tabCount(); ++i) {
        if (auto *tab = qobject_cast<Tab *>(panel->tab(i))) {
            QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
            return tab;
        }
    }
    return nullptr;
}

// The tab has listed its pictures, loaded every cell's picture and shown the
// preview of the entry named title.
bool shown(EditorFilmPanel *panel, EditorFilmContentListWidget *tab, const QString &title)
{
    return Gallery::waitUntil(
        [&] {
            const auto &cells = tab->list()->listWidget()->cells;
            if (cells.size() < 2 || tab->isTaskRunning() || tab->isTaskPending()
                || tab->painter()->loader()->isBusy())
                return false;
            return panel->filterNameLabel()->text() == title;
        },
        30000);
}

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

    auto *overlays = openTab<EditorFilmOverlayWidget>(panel);
    if (!overlays || !Gallery::waitUntil([&] { return overlays->list()->listWidget()->cells.size() > 2; }, 10000)) {
        std::fprintf(stderr, "%s: the overlays tab lists no overlays\n", kProgram);
        return 1;
    }
    CoImageListWidgetPrivate::ListWidget *list = overlays->list()->listWidget();
    const auto &hovered = list->cells.at(2);
    const QPoint at = hovered.hitRect.center();
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
    if (!shown(panel, overlays, hovered.name)) {
        std::fprintf(stderr, "%s: the hovered overlay was not previewed\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-film-overlays-%1.png").arg(theme), kProgram))
        ++failures;

    auto *dirt = openTab<EditorFilmDirtWidget>(panel);
    if (!dirt || !Gallery::waitUntil([&] { return dirt->list()->listWidget()->cells.size() > 2; }, 10000)) {
        std::fprintf(stderr, "%s: the dirt tab lists no pictures\n", kProgram);
        return failures + 1;
    }
    QTest::mouseClick(dirt->typeGroup()->button(EditorFilmDirtWidget::Black), Qt::LeftButton);
    list = dirt->list()->listWidget();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(2).hitRect.center());
    if (!shown(panel, dirt, list->cells.at(2).name)) {
        std::fprintf(stderr, "%s: the chosen dirt was not previewed\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-film-dirt-%1.png").arg(theme), kProgram))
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
