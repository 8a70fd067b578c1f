// The Collage tab in the main window on a real display (the test runs it under
// Xvfb), per theme: a four-region template filled with four photos, spacing 25 %
// and rounding 30, a text object selected with its property dialog open, and the
// chooser scrolled to group 4; then the same without the selection, showing the
// side panel. Saves the screenshots into the folder given.
#include "CollageShot.h"

#include "CoConfig.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateListFrame.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorWidget.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_collagetab_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QStringList files = CollageShot::photos(folder, 5100, kProgram);
    if (files.isEmpty())
        return 1;
    CollageShot::prepare(theme, folder.path());
    MainWindow window(false);
    CollageWidget *tab = CollageShot::showTab(window, kProgram);
    if (!tab)
        return 1;

    int failures = 0;
    CollageControlFrame *panel = tab->controlFrame();
    CollageTemplateListFrame *chooser = panel->templateList();
    const QString group = QStringLiteral("4");
    if (CollageShot::pickTemplate(tab, group, [](const CollageTemplate *) { return true; }) < 0) {
        std::fprintf(stderr, "%s: no template of group 4\n", kProgram);
        return 1;
    }
    QAbstractButton *groupButton = tab->findChild<QAbstractButton *>(QStringLiteral("indexButton4"));
    tab->loadFiles(files);
    tab->findChild<CoSliderBox *>(QStringLiteral("spacingSlider"))->setValue(25);
    tab->findChild<CoSliderBox *>(QStringLiteral("roundSlider"))->setValue(30);
    CollageGraphicsItem *item = tab->graphicsItem();
    int filled = 0;
    for (int i = 0; i < item->regionCount(); ++i)
        filled += item->regionImage(i).isNull() ? 0 : 1;
    if (item->regionCount() != 4 || filled != 4 || item->innerRound() != 30 ||
        item->spacing(QStringLiteral("%")) != 25) {
        std::fprintf(stderr, "%s: the collage is not four filled regions with spacing 25 and rounding 30\n",
                     kProgram);
        ++failures;
    }
    if (panel->scrollArea()->verticalScrollBar()->value() != chooser->offsetOfGroup(group) ||
        panel->indexButtons()->checkedButton() != groupButton) {
        std::fprintf(stderr, "%s: the chooser is not at group 4\n", kProgram);
        ++failures;
    }

    panel->propertyDialog()->createNewTextItem();
    EditorObjectControlItem *layer = tab->objectControlItem();
    settle(800);
    if (layer->selectedItemList().size() != 1 || !panel->existingPropertyDialog() ||
        !panel->existingPropertyDialog()->isVisible()) {
        std::fprintf(stderr, "%s: no selected text with its property dialog\n", kProgram);
        ++failures;
    }
    settle(1200);
    if (!Gallery::shoot(&window, QStringLiteral("%1/collagetab_%2.png").arg(out, theme), kProgram))
        ++failures;
    // The side panel without the dialog over it.
    layer->clearSelection();
    settle(600);
    if (!Gallery::shoot(&window, QStringLiteral("%1/collagetab_%2_panel.png").arg(out, theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return CollageShot::run(argc, argv, kProgram, shootTheme);
}
