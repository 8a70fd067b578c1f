// The Collage tab's region editing in the main window on a real display (the test
// runs it under Xvfb), per theme: a four-region collage filled with photos, a
// corner held against its limit so that it shows red among the hover outlines,
// and the region panel open under region 2 with its temperature pop-up. Saves
// the screenshots into the folder given.
#include "CollageShot.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageRegionControlFrame.h"
#include "CollageRubberBand.h"
#include "CollageTemplate.h"
#include "CollageTemplateListFrame.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "CollageWidget.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_collageregion_shot";


// Presses on a movable node and pushes it ever further until a step is refused,
// which leaves the node marked as the blocking one while the button is held.
bool holdRefusedCorner(CollageWidget *tab)
{
    CollageTemplate *layout = tab->graphicsItem()->collageTemplate();
    GraphicsView *view = tab->graphicsView();
    const QPointF far[] = {QPointF(0, 2000), QPointF(0, -2000), QPointF(2000, 0), QPointF(-2000, 0)};
    for (int i = 0; i < layout->nodeCount(); ++i) {
        if (!layout->nodeAt(i)->movable())
            continue;
        for (const QPointF &direction : far) {
            const QPointF node = layout->nodeAt(i)->scaledPoint();
            CollageShot::mouse(view, QEvent::MouseMove, node, Qt::NoButton);
            if (tab->rubberBand()->nodeIndex() != i)
                continue;
            CollageShot::mouse(view, QEvent::MouseButtonPress, node, Qt::LeftButton);
            // Further and further: a step that cannot move the corner any more is refused.
            for (const double step : {0.05, 0.1, 0.2, 0.3, 0.4, 0.5}) {
                CollageShot::mouse(view, QEvent::MouseMove, node + direction * step, Qt::LeftButton);
                if (tab->rubberBand()->errorNodeIndex() == i)
                    return true;
            }
            CollageShot::mouse(view, QEvent::MouseButtonRelease, node, Qt::NoButton);
        }
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QStringList files = CollageShot::photos(folder, 6100, kProgram);
    if (files.isEmpty())
        return 1;
    CollageShot::prepare(theme, folder.path());
    MainWindow window(false);
    CollageWidget *tab = CollageShot::showTab(window, kProgram);
    if (!tab)
        return 1;
    QApplication::setActiveWindow(&window);
    int failures = 0;
    // A four-region template of the chooser with a movable corner.
    const int index = CollageShot::pickTemplate(tab, QStringLiteral("4"), [](const CollageTemplate *t) {
        for (int n = 0; n < t->nodeCount(); ++n)
            if (t->nodeAt(n)->movable())
                return t->regionCount() == 4;
        return false;
    });
    if (index < 0) {
        std::fprintf(stderr, "%s: no four-region template with a movable corner\n", kProgram);
        return 1;
    }
    CollageTemplateListFrame *chooser = tab->controlFrame()->templateList();
    CollageGraphicsItem *item = tab->graphicsItem();
    if (item->collageTemplate()->name() != chooser->templateAt(index)->name()) {
        std::fprintf(stderr, "%s: the chooser did not take the template\n", kProgram);
        ++failures;
    }
    tab->loadFiles(files);
    settle(600);
    int filled = 0;
    for (int i = 0; i < item->regionCount(); ++i)
        filled += item->regionImage(i).isNull() ? 0 : 1;
    if (item->regionCount() < 2 || filled < 2) {
        std::fprintf(stderr, "%s: the collage has no filled regions\n", kProgram);
        return 1;
    }
    // The panel with its pop-up first: the pop-up takes the pointer, so the
    // hover and the held corner come after it. The press hides the panel (the
    // pop-up is a window of its own and stays); it is shown again for the shot.
    CollageRegionControlFrame *frame = tab->regionControlFrame();
    CollageTemplateImageHolder *holder = item->collageTemplate()->regionAt(1)->imageHolder();
    holder->setParameter(QStringLiteral("Temperature"), 35);
    frame->showControl(1);
    settle(300);
    QTest::mouseClick(tab->findChild<CoIconButton *>(QStringLiteral("temperatureButton")), Qt::LeftButton);
    settle(300);
    if (!holdRefusedCorner(tab)) {
        std::fprintf(stderr, "%s: no corner could be held against its limit\n", kProgram);
        ++failures;
    }
    frame->showControl(1);
    settle(800);
    if (!frame->isVisible() || frame->regionIndex() != 1 || !frame->popup()->isVisible()
        || frame->popupSlider()->value() != 35 || !tab->rubberBand()->isHovered()
        || tab->rubberBand()->errorNodeIndex() < 0) {
        std::fprintf(stderr, "%s: the region panel with its pop-up is not shown over the outlines (%d %d %d %d %d %d)\n",
                     kProgram, frame->isVisible(), frame->regionIndex(), frame->popup()->isVisible(),
                     frame->popupSlider()->value(), tab->rubberBand()->isHovered(),
                     tab->rubberBand()->errorNodeIndex());
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/collageregion_%2.png").arg(out, theme), kProgram))
        ++failures;
    frame->popup()->hide();
    CollageShot::mouse(tab->graphicsView(), QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return CollageShot::run(argc, argv, kProgram, shootTheme);
}
