// The Cutout tab's lasso and brush in the main window on a real display (the test
// runs it under Xvfb), per theme: an open multi-stroke lasso outline with its end
// handles and the Escape label, and a stripe erased by a brush stroke with the
// brush tab's options. Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"
#include "CutoutShot.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "CutoutBrushItem.h"
#include "CutoutControlFrame.h"
#include "CutoutImageItem.h"
#include "CutoutLassoItem.h"
#include "CutoutWidget.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_cutoutstrokes_shot";

struct Canvas
{
    CutoutWidget *tab;
    QPoint at(int x, int y) const
    {
        const QPointF scene = tab->imageItem()->boundingRect().topLeft() + QPointF(x, y);
        return tab->graphicsView()->mapFromScene(scene);
    }
    // A drag through photo pixels, with a few moves between each pair of points.
    void drag(const QList<QPoint> &pixels) const
    {
        QWidget *port = tab->graphicsView()->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(pixels.first().x(), pixels.first().y()));
        QPoint last = at(pixels.first().x(), pixels.first().y());
        for (int i = 1; i < pixels.size(); ++i)
            for (int step = 1; step <= 8; ++step) {
                const QPointF p = pixels.at(i - 1) + (pixels.at(i) - pixels.at(i - 1)) * (step / 8.0);
                last = at(qRound(p.x()), qRound(p.y()));
                QMouseEvent move(QEvent::MouseMove, last, port->mapToGlobal(last), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(port, &move);
            }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, last);
    }
    void chooseTool(const char *id) const
    {
        if (auto *button = tab->findChild<QWidget *>(QLatin1String(id) + QStringLiteral("TabButton")))
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

int shootTheme(const QString &out, const QString &theme)
{
    CutoutShot::CutoutShotWindow shot(theme, kProgram);
    CutoutWidget *tab = shot.tab;
    if (!tab)
        return 1;
    MainWindow &window = *shot.window;
    int failures = 0;
    if (auto *pattern = tab->findChild<BackgroundPatternButton *>(QStringLiteral("backgroundButton")))
        pattern->click();
    const Canvas canvas{tab};
    CutoutImageItem *item = tab->imageItem();
    CutoutControlFrame *panel = tab->controlFrame();

    // The lasso: two drags of an open outline around the ball, ends apart.
    canvas.chooseTool("lasso");
    if (auto *check = panel->findChild<QCheckBox *>(QStringLiteral("closePathCheck")))
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    canvas.drag({{660, 120}, {900, 200}, {1000, 420}});
    canvas.drag({{1000, 420}, {920, 640}, {660, 700}, {420, 600}});
    settle(600);
    CutoutLassoItem *lasso = panel->lassoItem();
    auto *label = panel->findChild<QLabel *>(QStringLiteral("lassoEscapeLabel"));
    if (lasso->undoCount() != 2 || lasso->path().isEmpty() || !label || !label->isVisible()) {
        std::fprintf(stderr, "%s: no open lasso outline with the Escape label\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/cutoutstrokes_lasso_%2.png").arg(out, theme), kProgram))
        ++failures;

    // The brush: one stroke across the lower part of the photo.
    canvas.chooseTool("brush");
    panel->brushSizeSlider()->setValue(24);
    canvas.drag({{80, 720}, {600, 690}, {1120, 730}});
    QElapsedTimer timer;
    timer.start();
    while (panel->brushItem()->isRunning() && timer.elapsed() < 20000)
        settle(20);
    settle(600);
    const QImage mask = item->maskImage().first;
    if (item->undoCount() != 1 || mask.isNull() || mask.constScanLine(700)[600] != 0
        || mask.constScanLine(300)[600] != 255 || !panel->brushSizeSlider()->isVisible()) {
        std::fprintf(stderr, "%s: the brush stroke did not erase its stripe\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/cutoutstrokes_brush_%2.png").arg(out, theme), kProgram))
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
