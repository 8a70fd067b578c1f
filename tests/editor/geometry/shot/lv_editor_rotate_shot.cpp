// Shows the rotate and straighten panels of the editor's basic mode on a real
// display (the test runs it under Xvfb on a 1280 x 860 screen): the rotate panel
// turned by 30 degrees without keeping the size, and the straighten panel at 5.25
// degrees, each over a 4000 x 3000 photo. Saves one screenshot of each per theme
// into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorRotatePanel.h"
#include "EditorRotatePreviewWidget.h"
#include "EditorSideFrame.h"
#include "EditorStraightenPanel.h"

#include <QCheckBox>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_rotate_shot";

template <class Panel>
Panel *openPanel(EditorShotWindow &editor, const QString &id)
{
    Q_EMIT editor.area->sideFrame()->menuSelected(id, QString());
    Panel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (Panel *p : editor.window.findChildren<Panel *>())
                if (p->isVisible() && !p->workingImage().isNull())
                    panel = p;
            return panel != nullptr;
        },
        20000);
    if (!panel)
        std::fprintf(stderr, "%s: the %s panel did not open\n", kProgram, qPrintable(id));
    return panel;
}

// Waits until the preview shows a result other than the working copy.
bool previewed(EditorAnglePanel *panel)
{
    const bool done = Gallery::waitUntil(
        [&] {
            const QImage shown = panel->previewWidget()->image();
            return !panel->isTaskRunning() && shown.cacheKey() != panel->workingImage().cacheKey();
        },
        20000);
    if (!done)
        std::fprintf(stderr, "%s: no preview\n", kProgram);
    settle(400);
    return done;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    int failures = 0;

    auto *rotate = openPanel<EditorRotatePanel>(editor, QStringLiteral("Rotate"));
    if (!rotate)
        return 1;
    // The copy of a 4000 x 3000 photo for a 1280 x 860 screen.
    if (rotate->workingImage().size() != QSize(1039, 779)) {
        std::fprintf(stderr, "%s: working copy of %d x %d\n", kProgram, rotate->workingImage().width(),
                     rotate->workingImage().height());
        ++failures;
    }
    QTest::mouseClick(rotate->keepSizeBox(), Qt::LeftButton);
    rotate->angleBox()->setValue(30);
    if (!previewed(rotate) || rotate->keepSizeBox()->isChecked()
        || rotate->previewWidget()->image().width() <= rotate->workingImage().width())
        ++failures;
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-rotate-panel-%1.png").arg(theme), kProgram))
        ++failures;
    rotate->reject();
    settle(400);

    auto *straighten = openPanel<EditorStraightenPanel>(editor, QStringLiteral("Straighten"));
    if (!straighten)
        return failures + 1;
    straighten->angleBox()->setValue(5.25);
    if (!previewed(straighten))
        ++failures;
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-straighten-panel-%1.png").arg(theme),
                        kProgram))
        ++failures;
    straighten->reject();
    settle(400);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
