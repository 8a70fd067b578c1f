// The Cutout tab in the main window on a real display (the test runs it under
// Xvfb), per theme: a generated photo whose background a magic-eraser click has
// removed, pending with Apply enabled, over the canvas pattern with the trim guide
// and the magic-eraser options. Saves the screenshots into the folder given as
// argument.
#include "WidgetGallery.h"
#include "CutoutShot.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CutoutControlFrame.h"
#include "CutoutFloodFillItem.h"
#include "CutoutGridItem.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QRadialGradient>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_cutouttab_shot";

int shootTheme(const QString &out, const QString &theme)
{
    CutoutShot::CutoutShotWindow shot(theme, kProgram);
    CutoutWidget *tab = shot.tab;
    if (!tab)
        return 1;
    MainWindow &window = *shot.window;

    int failures = 0;
    CutoutImageItem *item = tab->imageItem();
    CutoutFloodFillItem *eraser = tab->controlFrame()->floodFillItem();
    const QPoint click = tab->graphicsView()->mapFromScene(item->boundingRect().topLeft() + QPointF(20, 20));
    QTest::mouseClick(tab->graphicsView()->viewport(), Qt::LeftButton, {}, click);
    QElapsedTimer timer;
    timer.start();
    while ((eraser->runsInFlight() > 0 || item->maskPreview().first.isNull()) && timer.elapsed() < 20000)
        settle(20);
    const QImage preview = item->maskPreview().first;
    if (preview.isNull() || preview.constScanLine(20)[20] != 0 || preview.constScanLine(400)[660] != 255) {
        std::fprintf(stderr, "%s: the click did not remove the background\n", kProgram);
        ++failures;
    }
    if (!tab->controlFrame()->applyButton()->isEnabled() || !item->gridItem()->isVisible()) {
        std::fprintf(stderr, "%s: no pending result with Apply and the trim guide\n", kProgram);
        ++failures;
    }
    // The canvas behind the photo shows the theme's pattern.
    if (auto *pattern = tab->findChild<BackgroundPatternButton *>(QStringLiteral("backgroundButton")))
        pattern->click();
    settle(1200);
    if (!Gallery::shoot(&window, QStringLiteral("%1/cutouttab_%2.png").arg(out, theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
